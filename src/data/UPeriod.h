// Date conditions of every list and query: half-open ranges on the stored date texts,
// which hold for "yyyy-MM-dd" and "yyyy-MM-dd HH:mm:ss" alike and can use an index.
#pragma once

#include <QDate>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariantList>

struct DateRange {
    QDate from;   // first day inside
    QDate to;     // first day after
    bool isValid() const { return from.isValid() && to.isValid(); }
};

DateRange YearRange(int year);
DateRange MonthRange(int year, int month);
DateRange DayRange(const QDate &day);

// The stored form of a date.
QString DateText(const QDate &date);

// Conditions of a statement and their bound values, in order.
struct SqlConditions {
    QStringList parts;
    QVariantList values;
    void add(const QString &condition, const QVariantList &bound = {});
    // column >= from AND column < to
    void addRange(const QString &column, const DateRange &range);
    // The column holds the typed text (trimmed), matched as typed: "%" and "_" are no wildcards.
    void addContains(const QString &column, const QString &typed);
    QString joined() const;   // " AND a AND b", or empty
    // These conditions and then `more`'s, as one set.
    SqlConditions with(const SqlConditions &more) const;
};

// The record range of a menu item: 0 all, 1 today, 2 this month, 3 this year, 4 last month,
// 5 last year, as the year and month-or-day texts of the list load. Other indexes mean all.
QPair<QString, QString> RecordRangeArgs(int index, const QDate &today);
