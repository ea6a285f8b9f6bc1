// Handlers that run when a control gets or loses the keyboard focus, as entry fields
// that check or recompute their value on entering and leaving need.
#pragma once

#include <QObject>
#include <functional>

class QWidget;

namespace FocusHooks {

void onEnter(QWidget *w, std::function<void()> handler);
void onExit(QWidget *w, std::function<void()> handler);

} // namespace FocusHooks
