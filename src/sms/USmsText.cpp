// Phone lists of the mass SMS window: whole numbers compared, the typed text kept as typed.
#include "sms/USmsText.h"

#include <QSet>

namespace SmsText {

namespace {

// Besides the ASCII comma, the full-width comma U+FF0C and every character QChar::isSpace accepts
// all count as separators.
bool isSeparator(QChar c)
{
    return c == QLatin1Char(',') || c == QChar(0xFF0C) || c.isSpace();
}

struct Span {
    int from, to;  // [from, to)
};

// Each pass skips a run of separators and then takes the run that follows it, keeping only
// non-empty spans. For example, " 138,,139 " gives [1,4) and [6,9).
QList<Span> entries(const QString &list)
{
    QList<Span> out;
    int i = 0;
    const int n = list.size();
    while (i < n) {
        while (i < n && isSeparator(list.at(i)))
            ++i;
        const int from = i;
        while (i < n && !isSeparator(list.at(i)))
            ++i;
        if (i > from)
            out.append({ from, i });
    }
    return out;
}

} // namespace

QStringList Numbers(const QString &list)
{
    QStringList out;
    for (const Span &s : entries(list))
        out.append(list.mid(s.from, s.to - s.from));
    return out;
}

bool HasNumber(const QString &list, const QString &number)
{
    return !number.isEmpty() && Numbers(list).contains(number);
}

// Duplicates are not checked here; callers decide with HasNumber or with their own set.
QString AddNumber(const QString &list, const QString &number)
{
    if (list.isEmpty() || isSeparator(list.back()))
        return list + number;
    return list + QLatin1Char(',') + number;
}

// Only the first equal entry goes. For "a,b,c", removing b cuts [2,4) to give "a,c". Removing c
// reaches the end, so the comma before it goes instead, giving "a,b".
QString RemoveNumber(const QString &list, const QString &number)
{
    for (const Span &s : entries(list)) {
        if (list.mid(s.from, s.to - s.from) != number)
            continue;
        int from = s.from;
        int to = s.to;
        while (to < list.size() && isSeparator(list.at(to)))
            ++to;
        if (to == list.size())
            while (from > 0 && isSeparator(list.at(from - 1)))
                --from;
        return list.left(from) + list.mid(to);
    }
    return list;
}

// With the default size, 450 numbers give three batches of 200, 200 and 50.
QStringList Batches(const QString &list, int size)
{
    const QStringList numbers = Numbers(list);
    QStringList out;
    for (int i = 0; i < numbers.size(); i += size)
        out.append(numbers.mid(i, size).join(QLatin1Char(',')));
    return out;
}

// Only the length is checked, not whether the characters are digits.
bool IsMobile(const QString &trimmed)
{
    return trimmed.size() == 11;
}

// A ticked row is skipped, since its number is already in the list. The first sighting of a mobile
// goes into the list and each later sighting goes into duplicates. So three unticked rows with the
// same mobile leave it once in the list and twice in duplicates.
Collected CollectAllPhones(const QList<PartnerPhone> &rows, const QString &duplicates)
{
    Collected c{ QString(), duplicates };
    QSet<QString> seen;
    for (const PartnerPhone &row : rows) {
        const QString mobile = row.mobile.trimmed();
        if (!IsMobile(mobile) || row.ticked)
            continue;
        if (seen.contains(mobile)) {
            c.duplicates = AddNumber(c.duplicates, mobile);
        } else {
            seen.insert(mobile);
            c.list = AddNumber(c.list, mobile);
        }
    }
    return c;
}

// For example, 2026-03-01 at 08:05:00 gives "20260301080500".
QString ScheduleTime(const QDate &date, const QTime &time)
{
    return date.toString(QStringLiteral("yyyyMMdd")) + time.toString(QStringLiteral("HHmmss"));
}

} // namespace SmsText
