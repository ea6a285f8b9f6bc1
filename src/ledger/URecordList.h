// The record lists of the purchase and sales sheets: their statement, caption and footer for a
// range of dates, and the record-range menu.
#pragma once

#include "shell/MainState.h"
#include "grid/DataGrid.h"
#include "data/UPeriod.h"

#include <QDate>
#include <QList>
#include <QPair>
#include <QString>

struct RecordListSpec {
    bool purchase = true;
    int mode = 1;              // 0 and 1 list goods, 2 lists returns
    bool goodsOnly = true;     // "仅显示…进货/出货记录": hide the returns from a goods list
    QString ownOperator;       // only rows entered by this display name; empty for all
    QString year = QStringLiteral("0");        // "0" all dates
    QString monthOrDay = QStringLiteral("0");  // "0" the year, "9" a month, "9-8" a day
    // A search: these conditions take the place of the date range, captioned "查询结果合计".
    bool search = false;
    SqlConditions conditions;
};

struct RecordList {
    KeptQuery query;
    QString word;              // 采购进货记录, 采购退货记录, …
    QString caption;           // caption of the list's group box
    QString footer;            // footer under column 1
    QList<GridColumn> columns; // the columns before the layout file is applied
    QString layoutFile;        // cgjhcolumn.ini, cgthcolumn.ini, xschcolumn.ini, xsthcolumn.ini
};

RecordList BuildRecordList(const RecordListSpec &spec);

// Widths of columns 1 to 15 of the record lists.
const QList<int> &RecordListWidths();
// The width of 单据号 in the tables' units: ten digits and the cell's margins.
constexpr int BillNumberWidth = 75;
