// Small pieces that every window is built from: controls carrying their given names,
// and the row of buttons at the foot of a dialog.
#pragma once

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QTextCursor>
#include <QVBoxLayout>
#include <initializer_list>

namespace Forms {

// Gives a control its name, so tests and the keyboard tables find it.
template <class W> W *named(W *w, const QString &name)
{
    w->setObjectName(name);
    return w;
}

inline QPushButton *button(QWidget *parent, const char *name, const QString &caption)
{
    return named(new QPushButton(caption, parent), QString::fromLatin1(name));
}

// A box that takes typing but never adds what was typed to its list; 0 leaves its width to the layout.
inline QComboBox *editCombo(QWidget *parent, const QString &name, int minimumWidth = 0, const QStringList &items = {})
{
    auto *box = named(new QComboBox(parent), name);
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    if (minimumWidth > 0)
        box->setMinimumWidth(minimumWidth);
    box->addItems(items);
    return box;
}

// A caption and its box, which takes the spare width, then the buttons that act on it, in one row.
inline QHBoxLayout *captionedRow(QWidget *parent, const QString &caption, QWidget *box,
                                 std::initializer_list<QWidget *> after = {})
{
    auto *row = new QHBoxLayout;
    auto *label = new QLabel(caption, parent);
    label->setBuddy(box);
    row->addWidget(label);
    row->addWidget(box, 1);
    for (QWidget *w : after)
        row->addWidget(w);
    return row;
}

// Captions and their boxes in pairs of grid columns; each caption is its box's buddy, so the box
// is announced and reached by its caption.
class CaptionGrid
{
public:
    // `pairsPerRow` pairs fill a row before `add` goes on to the next one.
    explicit CaptionGrid(QGridLayout *grid, int pairsPerRow = 1) : m_grid(grid), m_pairs(pairsPerRow) {}
    QGridLayout *layout() const { return m_grid; }

    // The pair in the next free place.
    void add(QLabel *caption, QWidget *box)
    {
        place(m_next / m_pairs, m_next % m_pairs, caption, box);
        ++m_next;
    }
    // The pair at that row and pair column.
    void place(int row, int pair, QLabel *caption, QWidget *box)
    {
        caption->setBuddy(box);
        m_grid->addWidget(caption, row, pair * 2);
        m_grid->addWidget(box, row, pair * 2 + 1);
    }

private:
    QGridLayout *m_grid;
    int m_pairs;
    int m_next = 0;
};

inline QLabel *caption(QWidget *parent, const char *text) { return new QLabel(QString::fromUtf8(text), parent); }

// A multi-line box that keeps at most `max` characters; typing or pasting past it is cut and the
// cursor stays where it was.
inline void limitLength(QPlainTextEdit *edit, int max)
{
    QObject::connect(edit, &QPlainTextEdit::textChanged, edit, [edit, max] {
        const QString text = edit->toPlainText();
        if (text.size() <= max)
            return;
        QTextCursor cursor = edit->textCursor();
        const int position = qMin(cursor.position(), max);
        edit->setPlainText(text.left(max));
        cursor = edit->textCursor();
        cursor.setPosition(position);
        edit->setTextCursor(cursor);
    });
}

// Buttons side by side at the right.
inline QHBoxLayout *buttonRow(std::initializer_list<QWidget *> buttons)
{
    auto *row = new QHBoxLayout;
    row->addStretch();
    for (QWidget *b : buttons)
        row->addWidget(b);
    return row;
}

// Shows a stored value whole. A box's length limit holds back typing, never a value it shows
// (a cut value would be written back by an edit of another field); the limit returns as soon as
// the box holds no more than it allows.
inline void showWhole(QLineEdit *box, const QString &text)
{
    const char *const key = "typingLimit";
    if (!box->property(key).isValid()) {
        box->setProperty(key, box->maxLength());
        QObject::connect(box, &QLineEdit::textChanged, box, [box, key](const QString &now) {
            const int limit = box->property(key).toInt();
            if (now.size() <= limit && box->maxLength() != limit)
                box->setMaxLength(limit);
        });
    }
    box->setMaxLength(qMax(box->property(key).toInt(), int(text.size())));
    box->setText(text);
}

// The body of a list window's search panel: a read-only hint over 查询内容, its box and the buttons.
inline void hintedFindRow(QWidget *panel, QPlainTextEdit *hint, QLineEdit *box, std::initializer_list<QWidget *> buttons)
{
    hint->setReadOnly(true);
    hint->setMaximumHeight(40);
    auto *layout = new QVBoxLayout(panel);
    layout->addWidget(hint);
    layout->addLayout(captionedRow(panel, QStringLiteral("查询内容"), box, buttons));
}

// A sheet of the main window fills its page, edge to edge.
inline void fillPage(QWidget *page, QWidget *sheet)
{
    auto *pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->addWidget(sheet);
}

// A named text box that takes no more than `maxLength` characters; 0 leaves Qt's own limit.
inline QLineEdit *lineEdit(QWidget *parent, const char *name, int maxLength = 0)
{
    auto *box = named(new QLineEdit(parent), QString::fromLatin1(name));
    if (maxLength > 0)
        box->setMaxLength(maxLength);
    return box;
}

// Enter in a dialog's box presses none of its push buttons: Qt's dialogs would press the first
// one, whatever it does. Called once the dialog's buttons are all made.
inline void noAutoDefault(QWidget *dialog)
{
    for (QPushButton *b : dialog->findChildren<QPushButton *>())
        b->setAutoDefault(false);
}

} // namespace Forms
