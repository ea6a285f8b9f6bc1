// The keyboard mechanism of every panel: F2..F12 and Esc run the handler of the panel's button
// (also while the button is disabled; the key still reaches the control), Enter walks a fixed
// chain of fields, and amount fields accept only what an amount can hold.
#pragma once

#include <QObject>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QSet>
#include <functional>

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

// Amount fields: digits, ".", Backspace, Delete and Enter; the full stop "。" of an input method
// becomes "."; Enter moves along the chain given. Installs itself on the field.
class AmountFilter : public QObject
{
    Q_OBJECT
public:
    explicit AmountFilter(QWidget *field, QWidget *next = nullptr);
    void setNext(QWidget *next) { m_next = next; }

protected:
    bool eventFilter(QObject *obj, QEvent *event) override;

private:
    QWidget *m_next;
};
