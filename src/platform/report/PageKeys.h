// The keys of the page viewers: the report preview and the list printer's preview.
#pragma once

#include <functional>

class QWidget;

namespace PageKeys {

// Binds, wherever the focus is in `window`: PageDown and PageUp to the page after and before the
// one `current` gives, Home and End (also with Ctrl) to the first and the last of `count` pages.
// `show` is given the page wanted and keeps it within the pages there are.
void bind(QWidget *window, std::function<int()> current, std::function<int()> count, std::function<void(int)> show);

} // namespace PageKeys
