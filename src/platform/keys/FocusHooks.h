// Handlers that run when a control gets or loses the keyboard focus, as entry fields
// that check or recompute their value on entering and leaving need.
#pragma once

#include <QObject>
#include <functional>

class QWidget;

namespace FocusHooks {

// `windowReturn`: whether the control's window becoming active again counts as entering it.
void onEnter(QWidget *w, std::function<void()> handler, bool windowReturn = true);
// Not when the control loses the focus because it is being destroyed: the handler's window may be gone.
void onExit(QWidget *w, std::function<void()> handler);

} // namespace FocusHooks
