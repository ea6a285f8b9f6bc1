// Handlers that run when a control gets or loses the keyboard focus.
// Focus that goes to a popup or to another window (a message box) is not an exit, nor is the
// focus that a control loses as it is destroyed.
#include "keys/FocusHooks.h"

#include <QEvent>
#include <QFocusEvent>
#include <QWidget>

namespace {

class FocusFilter : public QObject
{
public:
    FocusFilter(QWidget *w, QEvent::Type type, std::function<void()> handler, bool windowReturn)
        : QObject(w), m_type(type), m_handler(std::move(handler)), m_windowReturn(windowReturn), m_class(w->metaObject())
    {
        w->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != m_type)
            return false;
        // A control that loses the focus because it is being destroyed is no longer of its own
        // class; the window whose state the handler writes is then going or gone.
        if (watched->metaObject() != m_class)
            return false;
        // The window coming back counts as entering: the control may have been given the focus
        // before its window was active. Its window losing the focus is no exit.
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        const bool awayAndBack = reason == Qt::ActiveWindowFocusReason && (m_type == QEvent::FocusOut || !m_windowReturn);
        if (reason != Qt::PopupFocusReason && !awayAndBack)
            m_handler();
        return false;
    }

private:
    QEvent::Type m_type;
    std::function<void()> m_handler;
    bool m_windowReturn;
    const QMetaObject *m_class;
};

} // namespace

namespace FocusHooks {

void onEnter(QWidget *w, std::function<void()> handler, bool windowReturn)
{
    new FocusFilter(w, QEvent::FocusIn, std::move(handler), windowReturn);
}

void onExit(QWidget *w, std::function<void()> handler) { new FocusFilter(w, QEvent::FocusOut, std::move(handler), false); }

} // namespace FocusHooks
