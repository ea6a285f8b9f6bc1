// Handlers that run when a control gets or loses the keyboard focus.
// A focus change caused by a popup of the control itself is not an exit.
#include "keys/FocusHooks.h"

#include <QEvent>
#include <QFocusEvent>
#include <QWidget>

namespace {

class FocusFilter : public QObject
{
public:
    FocusFilter(QWidget *w, QEvent::Type type, std::function<void()> handler)
        : QObject(w), m_type(type), m_handler(std::move(handler))
    {
        w->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == m_type && static_cast<QFocusEvent *>(event)->reason() != Qt::PopupFocusReason)
            m_handler();
        return false;
    }

private:
    QEvent::Type m_type;
    std::function<void()> m_handler;
};

} // namespace

namespace FocusHooks {

void onEnter(QWidget *w, std::function<void()> handler) { new FocusFilter(w, QEvent::FocusIn, std::move(handler)); }
void onExit(QWidget *w, std::function<void()> handler) { new FocusFilter(w, QEvent::FocusOut, std::move(handler)); }

} // namespace FocusHooks
