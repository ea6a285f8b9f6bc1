// The keyboard mechanism of every panel: F2..F12 and Esc run the handler of the panel's button
// (also while the button is disabled; the key still reaches the control), Enter walks a fixed
// chain of fields, and amount fields accept only what an amount can hold.
#pragma once

#include <QClipboard>
#include <QObject>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QSet>
#include <functional>

class QLineEdit;
class QPoint;
class QWidget;

class KeyPanel : public QObject
{
    Q_OBJECT
public:
    explicit KeyPanel(QObject *parent = nullptr);

    // Controls whose key-downs go to this panel's table.
    void addControl(QWidget *w);
    void addControls(const QList<QWidget *> &ws);
    // Qt::Key_F2..Qt::Key_F12, Qt::Key_Escape, or Qt::Key_Return (Enter and the keypad's Enter both match).
    // The handler runs guarded: a thrown error becomes the standard error box.
    void bind(int key, std::function<void()> handler);
    // Enter in `from` moves the focus to `to` (the key is not dropped).
    void chain(QWidget *from, QWidget *to);
    // Convenience: chain(ws[i], ws[i+1]) for each i.
    void chain(const QList<QWidget *> &ws);

protected:
    bool eventFilter(QObject *obj, QEvent *event) override;

private:
    void watch(QWidget *w);
    void forget(QObject *obj);
    QWidget *focusTarget(QWidget *to) const;

    QHash<int, std::function<void()>> m_table;
    QHash<QObject *, QWidget *> m_next;
    QSet<QObject *> m_watched;
    // The last key whose handler ran, so that a watched parent does not run it again.
    const QEvent *m_lastEvent = nullptr;
    QPointer<QObject> m_lastTarget;
};

// Amount fields take what is typed or pasted as it is, save that full-width digits, point and
// minus (a Chinese input method in full-width mode, and its full stop "。") become their plain
// forms; the box's own check then reads it as a number or refuses it. A paste longer than the box
// allows is refused with a message naming the box, never cut; a key that does not fit is refused
// in the same words, in a tip at the box that leaves it the focus. Enter moves along the chain given.
// Installs itself on the field.
class AmountFilter : public QObject
{
    Q_OBJECT
public:
    explicit AmountFilter(QWidget *field, QWidget *next = nullptr);
    void setNext(QWidget *next) { m_next = next; }

    // The plain form of typed or pasted text.
    static QString normalise(const QString &text);
    // What the paste key, the context menu's paste and the middle button do: the clipboard's
    // text, normalised and without blanks around it, in place of the selection.
    void paste(QClipboard::Mode mode = QClipboard::Clipboard);

protected:
    bool eventFilter(QObject *obj, QEvent *event) override;

private:
    QString fieldName() const;
    static bool fits(const QLineEdit *edit, const QString &text);
    // "…最多可输入N个字符，", the start of both refusals of a text too long for the box.
    QString tooLong(const QLineEdit *edit) const;
    // A typed key or input-method commit that does not fit: refused with a tip at the box.
    bool refuseTyped(QLineEdit *edit, const QString &text);
    bool showContextMenu(QLineEdit *edit, const QPoint &globalPos);

    QWidget *m_field;
    QWidget *m_next;
};
