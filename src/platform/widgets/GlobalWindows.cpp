// The one list of the run's global windows and their teardown.
#include "widgets/GlobalWindows.h"

#include <QList>

namespace GlobalWindows {

namespace {

struct Entry {
    QPointer<QObject> window;
    QObject *made;
    std::function<void(QObject *)> clear;
};

QList<Entry> &entries()
{
    static QList<Entry> list;
    return list;
}

} // namespace

void record(QObject *window, std::function<void(QObject *)> clear)
{
    entries().append({ window, window, std::move(clear) });
}

void tearDown()
{
    // Taken out first: a window's destructor may make or record another.
    while (!entries().isEmpty()) {
        Entry entry = entries().takeLast();
        entry.clear(entry.made);
        delete entry.window.data();
    }
}

int alive()
{
    int n = 0;
    for (const Entry &e : entries())
        n += e.window ? 1 : 0;
    return n;
}

} // namespace GlobalWindows
