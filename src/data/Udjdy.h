// The print host that every bill and report goes through: the report, its two dataset links,
// the header memos, the bill numbers and the events at each page and after printing.
#pragma once

#include "report/Report.h"

#include <QDate>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <functional>

class QWidget;

class Tfpreview
{
public:
    Report RMReport1;
    ReportDataSet RMDBDataSet1;   // the rows printed
    ReportDataSet RMDBDataSet2;   // the partner of a bill, or a detail list

    QString DefaultBillNo;        // the number for printed rows that have none
    int PurchaseMode = 0;         // 1 goods-in bill, 2 purchase-return bill, 0 none
    int SalesMode = 0;            // 1 goods-out bill, 2 sales-return bill, 0 none

    Tfpreview();

    // The template from the program folder, else the copy shipped with the program. A missing
    // file is named in a message and gives false: the report would print the last template.
    bool loadTemplate(const QString &fileName);
    // mcaption, mcaption1 and mkdr from the print header settings, the title and the issuer.
    void fillHeaderMemos(const QString &title, const QString &issuer);
    bool billMode() const;

    void RMReport1BeginPage(int page);
    void RMReport1PrintReportEvent();

    // The engine's preview; `design` opens the designer from it. Its pages are given back when it closes.
    void showPreview(QWidget *parent, std::function<void()> design = {});
    // Lets go of the rows, the partners and the pages of the last print.
    void release();
};

// Created on first use and kept to the end.
Tfpreview &fpreview();

struct MainState;

// The printed rows: the rows chosen by id, or else every row of the list's statement.
struct PrintedRows {
    QVariantList ids;
    QString sql;
    QVariantList values;
};
// mwqqk (the partner's arrears without the printed rows) and Mljqk (in total), when the
// template holds them.
void FillArrearsMemos(Report &report, const QString &table, const QString &partnerColumn, const QString &partner,
                      const PrintedRows &printed);
// The captions, values and totals of the stock columns, from the captions of the last stock query.
void FillStockMemos(Report &report, const MainState &state);

// A report of a list: the rows of its statement, or those the filter keeps.
struct ReportPrintJob {
    QString file;
    QString title;
    QString sql;
    QVariantList values;
    ReportDataSet::Filter filter;     // the rows chosen in the list; empty prints all
    QString table;                    // ledger reports: the partner's arrears
    QString partnerColumn;
    QString partner;
    QVariantList excludedIds;
};
// Loads the template, fills the memos and shows the preview; the host prints no bill.
void ReportPrint(const ReportPrintJob &job, const MainState &state, QWidget *parent);

// The ids of the rows a list statement gives, for the arrears without the printed rows.
QVariantList IdsOf(const ReportDataSet &rows);

// Runs a piece of work when it goes out of scope, whatever happened before; its own error is shown.
class AfterPrint
{
public:
    explicit AfterPrint(std::function<void()> work) : m_work(std::move(work)) {}
    ~AfterPrint();
    AfterPrint(const AfterPrint &) = delete;
    AfterPrint &operator=(const AfterPrint &) = delete;

private:
    std::function<void()> m_work;
};

// The next bill number of the day: "1" (sales) or "2" (purchases), yymmdd, and one more than the
// largest sequence of the day already stored, at least three digits.
QString NextBillNo(bool sales, const QDate &today);
// "开单日期:" with the year, month and day of a bill number of the program's own form (its
// characters 2-7), or else of the row's own date; with no digits when neither gives a day.
QString BillDateText(const QString &billNo, const QVariant &rowDate = QVariant());
