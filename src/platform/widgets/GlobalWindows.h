// The windows that live for the whole run behind a global pointer: each is made once through
// here, and all are destroyed together at the end, the newest first.
#pragma once

#include <QObject>
#include <QPointer>
#include <functional>
#include <utility>

namespace GlobalWindows {

// Records a window made for a global pointer; `clear` empties that pointer when it still holds it.
void record(QObject *window, std::function<void(QObject *)> clear);

// The window behind `slot`, made with the given arguments when there is none yet.
template<class T, class... Args>
T *make(T *&slot, Args &&...args)
{
    if (!slot) {
        slot = new T(std::forward<Args>(args)...);
        T **where = &slot;
        record(slot, [where](QObject *window) {
            if (*where == window)
                *where = nullptr;
        });
    }
    return slot;
}

// Destroys every recorded window that still exists, in the reverse order of their making, and
// empties their pointers. A window destroyed earlier, by its parent or by hand, is passed over.
void tearDown();

// How many recorded windows still exist.
int alive();

} // namespace GlobalWindows
