// Other income and expense: the six activity types, activity names and their stored text, the
// sign rule of an entry, writing an entry with its partner, and the query panel's statements.
#pragma once

#include "data/UPeriod.h"
#include "shell/MainState.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>

namespace Income {

// The six activity types, in the order they are shown.
const QStringList &ActivityTypes();
// The text an entry stores for an activity: 名称(类型).
QString ActivityText(const QString &name, const QString &type);
// An entry is an expense when its activity text holds 支出; its amount is stored negated.
bool IsExpense(const QString &activityText);
double StoredAmount(const QString &activityText, double typed);
double ShownAmount(const QString &activityText, double stored);

// The activity list, all types or one; or by a piece of the name over all types.
KeptQuery ActivityList(const QString &type = QString());
KeptQuery ActivitySearch(const QString &piece);
// Every activity as 名称(类型), in table order; and the types in use.
QStringList ActivityTexts();
QStringList ActivityTypesInUse();
// True when another activity (not `exceptId`) has this name under this type.
bool ActivityTaken(const QString &name, const QString &type, const QString &exceptId = QString());
// Throw DbError when the database refuses or the activity to rewrite is gone.
qint64 AddActivity(const QString &name, const QString &type, const QString &note);
void UpdateActivity(const QString &id, const QString &name, const QString &type, const QString &note);

// One income or expense entry as typed.
struct Entry {
    QDate date;
    QString activity;   // 名称(类型) or any text typed
    QString partner;
    double amount = 0;  // as typed: the magnitude
    QString handler;
    QString warehouse;
    QString note;
};
// Stores the entry, adding an unknown partner as an other trading partner, all in one
// transaction; with an id the entry of that id is rewritten. Throws DbError when the books refuse
// or the entry is gone, and then nothing is stored.
void StoreEntry(const Entry &entry, const QString &id = QString());

// The full list, newest first; only the rows of `ownHandler` when given.
KeptQuery EntryList(const std::optional<QString> &ownHandler, bool ordered = true);

// What the query panel asks for.
struct QueryRequest {
    enum Kind { AllIncome = 0, AllExpense = 1, Both = 2, OneActivity = 3, OneType = 4 };
    int kind = Both;
    bool grouped = false;             // 归类统计: sums per activity (kinds 0 to 2 only)
    std::optional<DateRange> period;  // none: all time
    QString periodWord;               // 5月, 2024年, 日期, 时间段, or empty
    QString amountTitle;              // the grouped sums' column title
    QString partner, handler, warehouse, activity, type;
    std::optional<QString> ownHandler;
};
struct QueryResult {
    KeptQuery query;
    bool grouped = false;
    QString amountTitle;
};
QueryResult BuildQuery(const QueryRequest &request);

} // namespace Income
