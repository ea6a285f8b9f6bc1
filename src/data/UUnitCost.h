// The unit cost of sold goods: the chain of average purchase prices behind every profit figure,
// built as SQL pieces for grouped passes over the ledger tables and their combination per product.
#pragma once

#include "data/UPeriod.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QVariantList>

// A piece of SQL and the values of its placeholders, in the order they appear.
struct SqlPiece {
    QString sql;
    QVariantList values;
    SqlPiece &add(const QString &text, const QVariantList &bound = {});
    SqlPiece &add(const SqlPiece &other);
};

// The five queries that put a unit cost on sold goods; they differ only in how sums are formed.
enum class CostUser { ProductProfit, CustomerProfit, StaffPerformance, BusinessProfit, StaffCommission };

// How a quantity sum is formed before the chain tests it. "OrZero" gives 0 for a product whose
// counted rows all lack a quantity; a product without counted rows stays null either way.
enum class SumForm { Plain, Rounded, RoundedOrZero, OrZero };

struct CostRounding {
    SumForm period, upToEnd, allTime, warehousePositive, allPositive, sold;
};
CostRounding CostRoundingFor(CostUser user);

// round(x, places) with the engine's result; a whole number, as most quantities are, skips the
// formatting and parsing that round() goes through for every value.
QString RoundedValue(const QString &x, int places);

// One text per product key that two rows share exactly when their four key columns are equal as
// the ledger compares them (ASCII letters folded, null apart from empty): a grouping on it reads
// one value per row instead of four. The ledger's key-text indexes are built on this expression.
QString ProductKeyText();

// Row conditions of one evaluation, each set joined by AND; an empty set counts every row.
struct UnitCostSpec {
    CostUser user = CostUser::ProductProfit;
    SqlConditions warehouse;   // goods-in rows in the chosen warehouse
    SqlConditions period;      // goods-in rows inside the period
    SqlConditions periodEnd;   // goods-in rows up to the end of the period
    SqlConditions sold;        // goods-out rows sold in the period under the caller's filters
};

// Aliases of the sums that the chain reads.
namespace CostSum {
extern const QString PeriodQty, PeriodAmount;       // 入库数量1, 入库金额1
extern const QString EndQty, EndAmount;             // 入库数量2, 入库金额2
extern const QString NetQty, NetAmount;             // 累计入库数量, 累计入库金额 in the warehouse
extern const QString PositiveQty, PositiveAmount;   // 入库数量3, 入库金额3 in the warehouse
extern const QString AllPositiveQty, AllPositiveAmount;   // the same over all warehouses
extern const QString SoldQty, SoldAmount;           // 出库数量1, 出库金额1
}

// A column of a pass grouped by product: the sum of `column` over the pass's rows that meet a
// condition, rounded to 4 places once combined when its form says so.
struct NamedSum {
    QString alias;
    SqlPiece expr;
    bool rounded = false;
};
NamedSum Sum(const QString &alias, SumForm form, const QString &column, const SqlConditions &when = {});

// Every goods-in sum of the chain, for a pass over ypRk.
QList<NamedSum> PurchaseSums(const UnitCostSpec &spec);
// The sold quantity and amount, for a pass over ypck.
QList<NamedSum> SoldSums(const UnitCostSpec &spec);

// One step of the chain: the average amount/qty applies unless qty is null or 0, or, for the
// period steps, less than the sold quantity. A comparison with a null sold quantity rejects nothing.
struct CostStep {
    QString qty, amount;
    bool notBelowSold = false;
};
// The nested conditional of the steps in order, ending in `last` when every step is rejected.
QString CostChain(const QList<CostStep> &steps, const QString &soldQty, const QString &last = QStringLiteral("0"));
// The whole chain over the aliases above, each prefixed with `qualifier` (e.g. "g.").
QString UnitCostExpression(const QString &qualifier = QString());

// The chain's step over positive purchases, looked up for the one product whose key columns
// `owner` holds (a table alias): the average of the goods-in rows with a positive quantity that
// meet `rows`, unless their quantity sum is 0 or null, and then `otherwise`. A statement that
// reaches this step for few products reads their rows only, instead of summing every product.
SqlPiece PositivePurchaseStep(SumForm form, const SqlConditions &rows, const QString &owner, const SqlPiece &otherwise);

// A grouped pass over one ledger table (ypRk, ypck or ckdb, whose key-text indexes serve it): the
// rows it reads and the sums it forms per product.
struct ProductPass {
    QString table;
    SqlConditions rows;
    QList<NamedSum> sums;
};
// The combined value of a sum, for the columns of CombineProductPasses (null for a product that
// the pass does not meet, as a left join of a grouped subquery would give).
QString CombinedSum(const QList<ProductPass> &passes, const QString &alias);
// SELECT the four key columns, every sum of every pass under its alias and the `extra` columns,
// one row per product key (keys compared as the columns do), in no particular order. The
// passes' rows are reachable as "x" from the extra columns.
SqlPiece CombineProductPasses(const QList<ProductPass> &passes, const QList<NamedSum> &extra = {});

// Every product key of the goods-in and goods-out tables with its unit cost (单件成本) and its
// sold quantity and amount (出库数量1, 出库金额1), in one statement.
SqlPiece UnitCostTable(const UnitCostSpec &spec);
