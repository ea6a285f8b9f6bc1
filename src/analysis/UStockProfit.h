// The stock and profit query: one row per product with its goods-in, goods-out and transfer
// figures, stock, cost of goods sold and profit, and the captions that its titles and reports print.
#pragma once

#include "data/UUnitCost.h"
#include "data/ULookup.h"
#include "data/UPeriod.h"

#include <QDate>
#include <QString>
#include <QStringList>

class TPeriodSelector;

// The chosen period: the selector's item (TPeriodSelector::Item) with its dates.
struct StockPeriod {
    int item = 4;      // 所有时间
    DateRange range;   // inside the period; unused for all time
    QDate lastDay;     // the typed "to" day of a range of days
};

struct StockProfitRequest {
    ProductKey product;     // the four product boxes as typed
    QString customer;       // Com_kh2
    QString operatorName;   // Com_chr2
    bool stockAboveZero = false, stockZero = false, stockBelowZero = false;   // AKCCX items
    StockPeriod period;
    QString warehouse;      // comckkc as typed
    bool allProducts = false;   // AllProductsQuery
};

// A period's word for the column titles ("9月", "所有时间", ...) and its caption ("9月8日",
// "2015-01-01至2015-01-31", else the word).
struct PeriodWords {
    QString kind;
    QString caption;
};
PeriodWords PeriodWordsOf(const StockPeriod &period);

// The goods-in rows dated before a period's end: the day after the typed "to" day of a range of
// days, else the end of the period; no row when that end is not known. Not for all time.
SqlConditions PurchasedBeforeEnd(const StockPeriod &period);

// The texts of one run that the titles and the reports print.
struct StockProfitCaptions {
    QString periodKind;
    QString periodCaption;
    QString salesPeriodCaption;
    QString filterCaption;
    QString warehouseCaption;
};

struct StockProfitQuery {
    SqlPiece statement;
    StockProfitCaptions captions;
};

// Reads the period from the selector; throws AppError when a typed month or year is not a number.
StockPeriod StockPeriodOf(const TPeriodSelector &selector);

// The object names of a period selector's parts on one sheet; a null name leaves that part's.
struct PeriodPartNames {
    const char *day, *month, *year, *from, *to, *prompt, *yearPanel, *rangePanel;
};
void NamePeriodParts(TPeriodSelector &selector, const PeriodPartNames &names);

StockProfitQuery BuildStockProfitQuery(const StockProfitRequest &request);

// The 31 fields of the result, in the statement's order.
const QStringList &StockProfitFields();
// The two-level grid title of a field ("upper|lower"); empty for the product key.
QString StockProfitTitle(const QString &field, const StockProfitCaptions &captions);
