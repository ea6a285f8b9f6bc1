// The unit cost of sold goods: the chain of average purchase prices behind every profit figure,
// built as SQL pieces for one grouped pass over the goods-in table and one over the goods-out table.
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

// The sum of `column` over the rows of a group that meet `when` (all rows when it is empty).
SqlPiece ConditionalSum(SumForm form, const QString &column, const SqlConditions &when);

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

// A column of a pass grouped by product.
struct NamedSum {
    QString alias;
    SqlPiece expr;
};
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
// The nested conditional of the steps in order, ending in 0.
QString CostChain(const QList<CostStep> &steps, const QString &soldQty);
// The whole chain over the aliases above, each prefixed with `qualifier` (e.g. "g.").
QString UnitCostExpression(const QString &qualifier = QString());

// The grouped passes combined into one row per product key (keys compared as the columns do).
struct ProductPass {
    QString table;
    QList<NamedSum> sums;
};
// SELECT the four key columns and every alias of every pass; a product missing from a pass has
// nulls in its columns, as a left join of grouped subqueries would give.
SqlPiece CombineProductPasses(const QList<ProductPass> &passes);

// Every product key of the goods-in and goods-out tables with its unit cost (单件成本) and its
// sold quantity and amount (出库数量1, 出库金额1), in one statement.
SqlPiece UnitCostTable(const UnitCostSpec &spec);
