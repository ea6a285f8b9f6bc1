// Date conditions of every list and query as half-open ranges on the stored date texts.
// A year, month or day is never tested with functions on the column.
#include "data/UPeriod.h"

#include "data/ULists.h"

DateRange YearRange(int year) { return { QDate(year, 1, 1), QDate(year + 1, 1, 1) }; }

DateRange MonthRange(int year, int month)
{
    const QDate first(year, month, 1);
    return { first, first.addMonths(1) };
}

DateRange DayRange(const QDate &day) { return { day, day.addDays(1) }; }

QString DateText(const QDate &date)
{
    // The day after 9999-12-31 has a five-digit year and would sort before every stored day: the
    // end of a range reaching it sorts after them all.
    if (date.year() > 9999)
        return QStringLiteral("9999-12-31~");
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

void SqlConditions::add(const QString &condition, const QVariantList &bound)
{
    parts << condition;
    values << bound;
}

void SqlConditions::addContains(const QString &column, const QString &typed)
{
    add(column + QStringLiteral(" LIKE ? ESCAPE '\\'"), { ContainsPattern(typed.trimmed()) });
}

void SqlConditions::addRange(const QString &column, const DateRange &range)
{
    // An impossible date yields an empty range rather than a list without a date condition.
    if (!range.isValid()) {
        add(QStringLiteral("1 = 0"));
        return;
    }
    add(QStringLiteral("%1 >= ? AND %1 < ?").arg(column), { DateText(range.from), DateText(range.to) });
}

SqlConditions SqlConditions::with(const SqlConditions &more) const
{
    SqlConditions c = *this;
    c.parts << more.parts;
    c.values << more.values;
    return c;
}

QString SqlConditions::joined() const
{
    QString text;
    for (const QString &p : parts)
        text += QStringLiteral(" AND ") + p;
    return text;
}

QPair<QString, QString> RecordRangeArgs(int index, const QDate &today)
{
    const QString y = QString::number(today.year());
    const QString m = QString::number(today.month());
    switch (index) {
    case 1:
        return { y, m + QLatin1Char('-') + QString::number(today.day()) };
    case 2:
        return { y, m };
    case 3:
        return { y, QStringLiteral("0") };
    case 4: {
        const QDate last = today.addMonths(-1);
        return { QString::number(last.year()), QString::number(last.month()) };
    }
    case 5:
        return { QString::number(today.year() - 1), QStringLiteral("0") };
    default:
        return { QStringLiteral("0"), QStringLiteral("0") };
    }
}
