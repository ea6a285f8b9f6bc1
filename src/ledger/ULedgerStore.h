// Storing and deleting ledger rows: the checks of an entry in their order, the code ownership,
// the partner added with the row, the return set-off, and the delete of chosen rows.
#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariantList>

// A row as it is stored. A return's quantity and total are given positive; the store negates
// them and splits the total into refund and set-off.
struct LedgerRow {
    bool purchase = true;
    bool returns = false;
    QString cls, name, spec, code;
    double price = 0, count = 0, total = 0, paid = 0, arrears = 0;
    QString op;
    QDate day;
    QString warehouse, partner, memo;
};

// The entry panel as typed: texts of the boxes and of the arrears label.
struct LedgerEntry {
    bool purchase = true;
    bool returns = false;
    bool paidShown = true;     // the paid panel is on screen
    QString cls, name, spec, code;
    QString price, count, total, paid, arrears;
    QDate day;                 // not valid when the date box cannot read its text
    QString dayText;           // the date box's text as typed
    QString op, warehouse, partner, memo;
    // An edit's amounts as the boxes showed them from the stored row: kept as they are, even
    // with more than four decimals from old books, while the clerk leaves them unchanged.
    QStringList stored;
};

// The outcome of the checks. The total and paid texts are those after an empty total got
// price × quantity and an empty paid box the total; they stay filled even when a later check refuses.
struct EntryCheck {
    QString refusal;           // the first failed check's message; empty when the entry passes
    bool focusPaid = false;    // the refusal sends the focus to the paid box
    bool focusDate = false;    // or to the date box
    QString total, paid, arrears;
    LedgerRow row;
    bool ok() const { return refusal.isEmpty(); }
};
EntryCheck CheckLedgerEntry(const LedgerEntry &entry);

// True when the code belongs to another class or name in the goods-in rows. An edited row may
// keep a code that only it holds, whatever it now calls the product.
bool CodeTakenByOther(const QString &code, const QString &cls, const QString &name, const QString &editedId = QString());

// Stores the row (a new one, or over `editedId`), adding its partner to KhGHS when unknown,
// all in one transaction. A failure is reported as "数据处理失败！" and stores nothing.
bool StoreLedgerRow(const LedgerRow &row, const QString &editedId = QString());

// The question before deleting the rows with these ids. Rows that carry a paid amount or arrears
// name them and the partners whose accounts lose them ("该记录已付 90 元、欠款 150 元，删除后不再计入客甲的账目"),
// a return its refund and set-off; the plain question follows on its own line, and stands alone
// when every row has neither.
QString DeleteQuestion(bool purchase, const QVariantList &ids);

// Deletes the rows with these ids in one transaction; a failure, or no row deleted, is
// reported as "数据处理失败！" and deletes nothing.
bool DeleteLedgerRows(bool purchase, const QVariantList &ids);
