// The unit cost of sold goods as SQL pieces: the sums per product, the chain of averages, and the
// combination of grouped passes, so each ledger table is read once however many sums a query needs.
#include "data/UUnitCost.h"

#include <algorithm>

SqlPiece &SqlPiece::add(const QString &text, const QVariantList &bound)
{
    sql += text;
    values << bound;
    return *this;
}

SqlPiece &SqlPiece::add(const SqlPiece &other) { return add(other.sql, other.values); }

namespace CostSum {
const QString PeriodQty = QStringLiteral("in1_q"), PeriodAmount = QStringLiteral("in1_m");
const QString EndQty = QStringLiteral("in2_q"), EndAmount = QStringLiteral("in2_m");
const QString NetQty = QStringLiteral("inw_q"), NetAmount = QStringLiteral("inw_m");
const QString PositiveQty = QStringLiteral("in3_q"), PositiveAmount = QStringLiteral("in3_m");
const QString AllPositiveQty = QStringLiteral("inall3_q"), AllPositiveAmount = QStringLiteral("inall3_m");
const QString SoldQty = QStringLiteral("out1_q"), SoldAmount = QStringLiteral("out1_m");
}

namespace {

const QString KeyColumns = QStringLiteral("商品大类, 商品名称, 商品规格, 商品编码");
// The ledger's texts compare without regard to case; a grouping on an expression would not.
const QString KeyGroup = QStringLiteral("商品大类 COLLATE NOCASE, 商品名称 COLLATE NOCASE, "
                                        "商品规格 COLLATE NOCASE, 商品编码 COLLATE NOCASE");

SqlConditions both(const SqlConditions &a, const SqlConditions &b)
{
    SqlConditions c = a;
    c.parts << b.parts;
    c.values << b.values;
    return c;
}

SqlConditions positive(const QString &column)
{
    SqlConditions c;
    c.add(column + QStringLiteral(" > 0"));
    return c;
}

} // namespace

CostRounding CostRoundingFor(CostUser user)
{
    using F = SumForm;
    switch (user) {
    case CostUser::ProductProfit:
        return { F::RoundedOrZero, F::RoundedOrZero, F::RoundedOrZero, F::RoundedOrZero, F::RoundedOrZero, F::RoundedOrZero };
    case CostUser::CustomerProfit:
    case CostUser::StaffPerformance:
    case CostUser::BusinessProfit:
        return { F::Plain, F::Plain, F::Rounded, F::Plain, F::RoundedOrZero, F::Plain };
    case CostUser::StaffCommission:
        break;
    }
    return { F::Plain, F::Plain, F::Plain, F::Plain, F::OrZero, F::Plain };
}

SqlPiece ConditionalSum(SumForm form, const QString &column, const SqlConditions &when)
{
    // Counting a null quantity as 0 keeps a group that has rows apart from one that has none,
    // which a left join of a grouped subquery leaves null.
    const bool orZero = form == SumForm::OrZero || form == SumForm::RoundedOrZero;
    const bool rounded = form == SumForm::Rounded || form == SumForm::RoundedOrZero;
    const QString value = orZero ? QStringLiteral("ifnull(%1, 0)").arg(column) : column;
    SqlPiece p;
    p.add(rounded ? QStringLiteral("round(sum(") : QStringLiteral("sum("));
    if (when.parts.isEmpty()) {
        p.add(value);
    } else {
        p.add(QStringLiteral("CASE WHEN ") + when.parts.join(QStringLiteral(" AND ")), when.values);
        p.add(QStringLiteral(" THEN ") + value + QStringLiteral(" END"));
    }
    p.add(rounded ? QStringLiteral("), 4)") : QStringLiteral(")"));
    return p;
}

QList<NamedSum> PurchaseSums(const UnitCostSpec &spec)
{
    const CostRounding r = CostRoundingFor(spec.user);
    const QString qty = QStringLiteral("入库数量"), total = QStringLiteral("合计");
    const SqlConditions inW3 = both(positive(qty), spec.warehouse);
    using namespace CostSum;
    return {
        { PeriodQty, ConditionalSum(r.period, qty, spec.period) },
        { PeriodAmount, ConditionalSum(SumForm::Plain, total, spec.period) },
        { EndQty, ConditionalSum(r.upToEnd, qty, spec.periodEnd) },
        { EndAmount, ConditionalSum(SumForm::Plain, total, spec.periodEnd) },
        { NetQty, ConditionalSum(r.allTime, qty, spec.warehouse) },
        { NetAmount, ConditionalSum(SumForm::Plain, total, spec.warehouse) },
        // Only groups whose positive sum is above 0 count; a sum of 0 is rejected by the chain
        // just as a missing group is, so no group filter is needed.
        { PositiveQty, ConditionalSum(r.warehousePositive, qty, inW3) },
        { PositiveAmount, ConditionalSum(SumForm::Plain, total, inW3) },
        { AllPositiveQty, ConditionalSum(r.allPositive, qty, positive(qty)) },
        { AllPositiveAmount, ConditionalSum(SumForm::Plain, total, positive(qty)) },
    };
}

QList<NamedSum> SoldSums(const UnitCostSpec &spec)
{
    const CostRounding r = CostRoundingFor(spec.user);
    return { { CostSum::SoldQty, ConditionalSum(r.sold, QStringLiteral("出库数量"), spec.sold) },
             { CostSum::SoldAmount, ConditionalSum(SumForm::Plain, QStringLiteral("合计"), spec.sold) } };
}

QString CostChain(const QList<CostStep> &steps, const QString &soldQty)
{
    QString expr = QStringLiteral("0");
    for (auto it = steps.crbegin(); it != steps.crend(); ++it) {
        const QString &q = it->qty;
        const QString test = it->notBelowSold
            ? QStringLiteral("(%1 IS NULL) OR (%1 = 0) OR (%1 < %2)").arg(q, soldQty)
            : QStringLiteral("%1 = 0 OR %1 IS NULL").arg(q);
        expr = QStringLiteral("iif(%1, %2, %3 / %4)").arg(test, expr, it->amount, q);
    }
    return expr;
}

QString UnitCostExpression(const QString &qualifier)
{
    using namespace CostSum;
    const QString &p = qualifier;
    return CostChain({ { p + PeriodQty, p + PeriodAmount, true },
                       { p + EndQty, p + EndAmount, true },
                       { p + NetQty, p + NetAmount },
                       { p + PositiveQty, p + PositiveAmount },
                       { p + AllPositiveQty, p + AllPositiveAmount } },
                     p + SoldQty);
}

SqlPiece CombineProductPasses(const QList<ProductPass> &passes)
{
    QStringList aliases;
    for (const ProductPass &pass : passes)
        for (const NamedSum &s : pass.sums)
            aliases << s.alias;

    SqlPiece p;
    p.add(QStringLiteral("SELECT ") + KeyColumns);
    for (const QString &a : aliases)
        p.add(QStringLiteral(", max(%1) AS %1").arg(a));
    p.add(QStringLiteral(" FROM ("));
    for (int i = 0; i < passes.size(); ++i) {
        const ProductPass &pass = passes[i];
        p.add(i ? QStringLiteral(" UNION ALL SELECT ") : QStringLiteral("SELECT ")).add(KeyColumns);
        // Every branch lists every alias, in one order, so the union lines them up.
        for (const QString &a : aliases) {
            auto own = std::find_if(pass.sums.begin(), pass.sums.end(), [&](const NamedSum &s) { return s.alias == a; });
            p.add(QStringLiteral(", "));
            if (own != pass.sums.end())
                p.add(own->expr);
            else
                p.add(QStringLiteral("NULL"));
            p.add(QStringLiteral(" AS ") + a);
        }
        p.add(QStringLiteral(" FROM ") + pass.table + QStringLiteral(" GROUP BY ") + KeyColumns);
    }
    p.add(QStringLiteral(") GROUP BY ") + KeyGroup);
    return p;
}

SqlPiece UnitCostTable(const UnitCostSpec &spec)
{
    const SqlPiece combined = CombineProductPasses({ { QStringLiteral("ypRk"), PurchaseSums(spec) },
                                                     { QStringLiteral("ypck"), SoldSums(spec) } });
    SqlPiece p;
    p.add(QStringLiteral("SELECT ") + KeyColumns + QStringLiteral(", ") + UnitCostExpression()
          + QStringLiteral(" AS 单件成本, %1 AS 出库数量1, %2 AS 出库金额1 FROM (").arg(CostSum::SoldQty, CostSum::SoldAmount));
    p.add(combined);
    p.add(QStringLiteral(")"));
    return p;
}
