// Customer profit and staff sales performance: one master row per customer or per operator and
// the goods-out rows under it, each costed by the unit cost chain of a table built once per query.
#pragma once

#include "analysis/UStockProfit.h"
#include "data/ULookup.h"
#include "data/UUnitCost.h"

#include <QString>
#include <QStringList>
#include <QVariant>

// Whose master rows a sheet shows: the goods-out rows' 客户 or 出库人.
enum class ProfitBy { Customer, Staff };

struct ProfitRequest {
    ProfitBy by = ProfitBy::Customer;
    ProductKey product;       // the four product boxes as typed
    QString customer;         // the customer box as typed
    QString operatorName;     // the operator box as typed
    StockPeriod period;
    QString warehouse;        // the warehouse box as typed
    bool allParties = false;  // a preset runs: the customer and operator boxes are left out
};

struct ProfitCaptions {
    QString periodKind;       // 日期, "9月", "2015年", 时间段 or 所有时间
    QString periodCaption;    // "9月8日", "2015-01-01至2015-01-31", else periodKind
    QString caption;          // the sheet's caption and print title
};
ProfitCaptions ProfitCaptionsOf(const ProfitRequest &request);

// The TEMP table of one sheet's unit costs; its rows stay until that sheet's next query.
QString CostTableName(ProfitBy by);
// Builds the sheet's unit cost table for the request, one row per product key (单件成本), and the
// master's sums per customer or operator from it.
void BuildProfitTables(const ProfitRequest &request);

// The master rows of the tables built last, highest profit first (customers) or by operator descending (staff).
SqlPiece MasterStatement(const ProfitRequest &request);
// The goods-out rows of the request with cost and profit, newest first; with `party` only the
// rows of that customer or operator (a null value: the rows without one).
SqlPiece DetailStatement(const ProfitRequest &request);
SqlPiece DetailStatement(const ProfitRequest &request, const QVariant &party);

// The field that links detail rows to their master row: 客户 or 员工.
QString PartyField(ProfitBy by);
