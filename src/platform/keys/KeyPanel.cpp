// The key table and Enter chain of a panel, and the filter that gives amount fields the plain
// form of what is typed or pasted.
#include "keys/KeyPanel.h"
#include "prompt/Guard.h"
#include "prompt/Prompt.h"
#include "text/NumberText.h"

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QWidget>

namespace {

bool isEnter(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

bool isAncestorOf(const QObject *ancestor, const QObject *obj)
{
    for (const QObject *p = obj->parent(); p; p = p->parent()) {
        if (p == ancestor)
            return true;
    }
    return false;
}

// The combo box a control belongs to: the control itself, or the combo whose line edit it is.
QComboBox *owningCombo(QObject *obj)
{
    if (auto *combo = qobject_cast<QComboBox *>(obj))
        return combo;
    if (auto *edit = qobject_cast<QLineEdit *>(obj)) {
        auto *combo = qobject_cast<QComboBox *>(edit->parentWidget());
        if (combo && combo->lineEdit() == edit)
            return combo;
    }
    return nullptr;
}

// An editable combo would add the typed text to its list on Enter, which the user never asked for.
bool enterWouldAddItem(QObject *obj)
{
    const QComboBox *combo = owningCombo(obj);
    return combo && combo->isEditable() && combo->insertPolicy() != QComboBox::NoInsert;
}

QLineEdit *lineEditOf(QObject *obj)
{
    if (auto *edit = qobject_cast<QLineEdit *>(obj))
        return edit;
    if (auto *combo = qobject_cast<QComboBox *>(obj))
        return combo->lineEdit();
    return nullptr;
}

// Backspace, Delete, Tab and Ctrl shortcuts carry control characters or nothing; they edit, not type.
bool typesText(const QKeyEvent *ke)
{
    if ((ke->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) == Qt::ControlModifier)
        return false;
    const QString text = ke->text();
    for (const QChar c : text) {
        if (c.category() != QChar::Other_Control)
            return true;
    }
    return false;
}

} // namespace

KeyPanel::KeyPanel(QObject *parent)
    : QObject(parent)
{
}

void KeyPanel::addControl(QWidget *w)
{
    if (w)
        watch(w);
}

void KeyPanel::addControls(const QList<QWidget *> &ws)
{
    for (QWidget *w : ws)
        addControl(w);
}

void KeyPanel::bind(int key, std::function<void()> handler)
{
    if (key == Qt::Key_Enter)
        key = Qt::Key_Return;
    // A key is a button press: a failure under it reaches the user like one under a click.
    m_table.insert(key, [handler = std::move(handler)] { Guard::run(handler); });
}

void KeyPanel::chain(QWidget *from, QWidget *to)
{
    if (!from || !to)
        return;
    watch(from);
    if (!m_watched.contains(to)) {
        m_watched.insert(to);
        connect(to, &QObject::destroyed, this, [this](QObject *o) { forget(o); });
    }
    m_next.insert(from, to);
}

void KeyPanel::chain(const QList<QWidget *> &ws)
{
    for (int i = 0; i + 1 < ws.size(); ++i)
        chain(ws.at(i), ws.at(i + 1));
}

void KeyPanel::watch(QWidget *w)
{
    // Installing twice is harmless: Qt keeps one entry per filter.
    w->installEventFilter(this);
    if (!m_watched.contains(w)) {
        m_watched.insert(w);
        connect(w, &QObject::destroyed, this, [this](QObject *o) { forget(o); });
    }
}

void KeyPanel::forget(QObject *obj)
{
    m_watched.remove(obj);
    m_next.remove(obj);
    for (auto it = m_next.begin(); it != m_next.end();) {
        if (it.value() == obj)
            it = m_next.erase(it);
        else
            ++it;
    }
}

// A field that is disabled or hidden at the moment is passed over, as the user could not type there.
QWidget *KeyPanel::focusTarget(QWidget *to) const
{
    QSet<QWidget *> seen;
    while (to && !seen.contains(to)) {
        if (to->isEnabled() && to->isVisibleTo(to->window()))
            return to;
        seen.insert(to);
        to = m_next.value(to);
    }
    return nullptr;
}

bool KeyPanel::eventFilter(QObject *obj, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QObject::eventFilter(obj, event);

    auto *ke = static_cast<QKeyEvent *>(event);
    const int key = ke->key() == Qt::Key_Enter ? Qt::Key_Return : ke->key();

    // A key the control ignored climbs to its parents; a watched parent must not run it twice.
    if (event == m_lastEvent && m_lastTarget && isAncestorOf(obj, m_lastTarget))
        return false;

    const auto found = m_table.constFind(key);
    const bool hasChain = key == Qt::Key_Return && m_next.contains(obj);
    if (found == m_table.cend() && !hasChain)
        return false;

    QPointer<QObject> alive(obj);
    if (found != m_table.cend()) {
        m_lastEvent = event;
        m_lastTarget = obj;
        // A copy, since the handler may bind keys anew; it may also close the window and
        // delete the control or this panel with it.
        const std::function<void()> handler = found.value();
        QPointer<KeyPanel> self(this);
        handler();
        if (!alive) {
            event->accept();
            return true;
        }
        if (!self || key != Qt::Key_Return) {
            // A combo box would also open its list on F4 and cover the answer; the handler was the key's work.
            const bool inCombo = qobject_cast<QComboBox *>(obj) || (obj->parent() && qobject_cast<QComboBox *>(obj->parent()));
            if (self && inCombo && key >= Qt::Key_F2 && key <= Qt::Key_F12) {
                event->accept();
                return true;
            }
            return false;
        }
    }

    QWidget *target = focusTarget(m_next.value(obj));
    if (!target)
        return false;
    // Losing the focus ends editing, and a slot on that may delete the control.
    target->setFocus(Qt::TabFocusReason);
    if (!alive) {
        event->accept();
        return true;
    }
    // The control still gets its Enter (returnPressed stays useful), but the key goes no
    // further: a dialog would otherwise press its default button, or the button just focused.
    if (!enterWouldAddItem(obj))
        obj->event(event);
    event->accept();
    return true;
}

AmountFilter::AmountFilter(QWidget *field, QWidget *next)
    : QObject(field)
    , m_field(field)
    , m_next(next)
{
    field->installEventFilter(this);
    QLineEdit *edit = lineEditOf(field);
    // Keys usually reach an editable combo itself, but its line edit may be addressed directly.
    if (edit && edit != field)
        edit->installEventFilter(this);
    // A drop would put text in past the checks of a paste.
    field->setAcceptDrops(false);
    if (edit)
        edit->setAcceptDrops(false);
}

QString AmountFilter::normalise(const QString &text)
{
    return NumberText::plainAmountText(text);
}

QString AmountFilter::fieldName() const
{
    // The caption beside the box names it as the screen does, also after a mode changed it.
    const QWidget *edit = lineEditOf(m_field);
    const QList<QLabel *> labels = m_field->window()->findChildren<QLabel *>();
    for (const QLabel *label : labels) {
        if (label->buddy() != m_field && (!edit || label->buddy() != edit))
            continue;
        // A caption spaced out to line up with its neighbours ("合        计") is one word in a message.
        QString name = label->text().remove(QLatin1Char('&'));
        name.removeIf([](QChar c) { return c.isSpace(); });
        while (name.endsWith(QChar(0xFF1A)) || name.endsWith(QLatin1Char(':')))
            name.chop(1);
        if (!name.isEmpty())
            return name;
    }
    return QStringLiteral("该输入框");
}

void AmountFilter::paste(QClipboard::Mode mode)
{
    QLineEdit *edit = lineEditOf(m_field);
    if (!edit || edit->isReadOnly())
        return;
    const QString text = normalise(QGuiApplication::clipboard()->text(mode)).trimmed();
    if (text.isEmpty())
        return;
    if (!fits(edit, text)) {
        Prompt::inform(tooLong(edit) + QStringLiteral("粘贴的内容过长，未粘贴！"));
        return;
    }
    edit->insert(text);
}

bool AmountFilter::fits(const QLineEdit *edit, const QString &text)
{
    return edit->text().size() - edit->selectedText().size() + text.size() <= edit->maxLength();
}

QString AmountFilter::tooLong(const QLineEdit *edit) const
{
    return QStringLiteral("%1最多可输入%2个字符，").arg(fieldName()).arg(edit->maxLength());
}

namespace {
// The keys a box dropped in a row, kept on the box until a key fits or one is erased.
const char *const DroppedKeys = "amountFilterDropped";
}

bool AmountFilter::refuseTyped(QLineEdit *edit, const QString &text)
{
    if (!edit || edit->isReadOnly() || fits(edit, text)) {
        if (edit)
            edit->setProperty(DroppedKeys, QVariant());
        return false;
    }
    // The box would drop the key without a word, and keep a shorter number than the clerk typed.
    // Every key dropped in a row is named, not only the last.
    const QString keys = edit->property(DroppedKeys).toString() + text;
    edit->setProperty(DroppedKeys, keys);
    Prompt::tip(edit, tooLong(edit) + QStringLiteral("多输入的\"%1\"未录入！").arg(keys));
    return true;
}

bool AmountFilter::showContextMenu(QLineEdit *edit, const QPoint &globalPos)
{
    QMenu *menu = edit->createStandardContextMenu();
    if (!menu)
        return false;
    // The menu's paste is the action wired to the edit's paste; it is rewired to ours.
    for (QAction *action : menu->actions()) {
        const bool wired = QObject::disconnect(action, &QAction::triggered, edit, &QLineEdit::paste)
                           || QObject::disconnect(action, SIGNAL(triggered()), edit, SLOT(paste()))
                           || QObject::disconnect(action, SIGNAL(triggered(bool)), edit, SLOT(paste()));
        if (!wired)
            continue;
        action->setObjectName(QStringLiteral("edit-paste"));
        connect(action, &QAction::triggered, this, [this] { Guard::run([this] { paste(); }); });
    }
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(globalPos);
    return true;
}

bool AmountFilter::eventFilter(QObject *obj, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto *ke = static_cast<QKeyEvent *>(event);
        if (isEnter(ke->key())) {
            if (m_next && m_next->isEnabled())
                m_next->setFocus(Qt::TabFocusReason);
            return false;
        }
        // A new key makes the last tip at the box stale; the box's own check may give another.
        const bool erases = ke->key() == Qt::Key_Backspace || ke->key() == Qt::Key_Delete;
        if (typesText(ke) || erases)
            Prompt::clearTip(lineEditOf(obj));
        if (QLineEdit *edit = lineEditOf(obj); erases && edit)
            edit->setProperty(DroppedKeys, QVariant());
        if (ke->matches(QKeySequence::Paste)) {
            Guard::run([this] { paste(); });
            event->accept();
            return true;
        }
        if (!typesText(ke))
            return false;
        const QString typed = ke->text();
        const QString plain = normalise(typed);
        QLineEdit *edit = lineEditOf(obj);
        if (refuseTyped(edit, plain)) {
            event->accept();
            return true;
        }
        if (plain == typed || !edit || edit->isReadOnly())
            return false;
        edit->insert(plain);
        event->accept();
        return true;
    }
    case QEvent::InputMethod: {
        auto *im = static_cast<QInputMethodEvent *>(event);
        const QString commit = im->commitString();
        const QString plain = normalise(commit);
        if (!plain.isEmpty() && refuseTyped(lineEditOf(obj), plain)) {
            // The commit is dropped whole, the preedit text with it.
            QInputMethodEvent dropped;
            QCoreApplication::sendEvent(obj, &dropped);
            event->accept();
            return true;
        }
        if (plain == commit)
            return false;
        // Sent again with the commit made plain, so that the preedit text and the replacement
        // range are handled by the field as usual; the plain event passes this filter.
        QInputMethodEvent filtered(im->preeditString(), im->attributes());
        filtered.setCommitString(plain, im->replacementStart(), im->replacementLength());
        QCoreApplication::sendEvent(obj, &filtered);
        event->accept();
        return true;
    }
    case QEvent::ContextMenu:
        if (QLineEdit *edit = lineEditOf(obj))
            return showContextMenu(edit, static_cast<QContextMenuEvent *>(event)->globalPos());
        break;
    case QEvent::MouseButtonRelease:
        // The selection's middle-button paste goes the way of any other paste.
        if (static_cast<QMouseEvent *>(event)->button() == Qt::MiddleButton && QGuiApplication::clipboard()->supportsSelection()) {
            Guard::run([this] { paste(QClipboard::Selection); });
            event->accept();
            return true;
        }
        break;
    default:
        break;
    }
    return QObject::eventFilter(obj, event);
}
