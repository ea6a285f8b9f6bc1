/*
 * Binds the page keys as shortcuts of the window. Each key works out its page from the callbacks
 * when it is pressed, so the keys follow the current page and count as they change.
 */
#include "report/PageKeys.h"

#include "prompt/Guard.h"

#include <QKeySequence>
#include <QList>
#include <QPair>
#include <QShortcut>
#include <QWidget>

namespace PageKeys {

void bind(QWidget *window, std::function<int()> current, std::function<int()> count, std::function<void(int)> show)
{
    const auto first = [] { return 0; };
    // With no pages this is -1, which show must keep within range.
    const auto last = [count] { return count() - 1; };
    const QList<QPair<QKeySequence, std::function<int()>>> keys{
        { QKeySequence(Qt::Key_PageDown), [current] { return current() + 1; } },
        { QKeySequence(Qt::Key_PageUp), [current] { return current() - 1; } },
        { QKeySequence(Qt::Key_Home), first },
        { QKeySequence(Qt::CTRL | Qt::Key_Home), first },
        { QKeySequence(Qt::Key_End), last },
        { QKeySequence(Qt::CTRL | Qt::Key_End), last },
    };
    // Each shortcut is a child of the window and goes with it.
    for (const auto &key : keys)
        Guard::connect(new QShortcut(key.first, window), &QShortcut::activated, window,
                       [show, page = key.second] { show(page()); });
}

} // namespace PageKeys
