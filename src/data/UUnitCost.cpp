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

const QStringList KeyColumns{ QStringLiteral("商品大类"), QStringLiteral("商品名称"), QStringLiteral("商品规格"),
                              QStringLiteral("商品编码") };
const QString KeyList = KeyColumns.join(QStringLiteral(", "));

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

bool isRounded(SumForm form) { return form == SumForm::Rounded || form == SumForm::RoundedOrZero; }

// Where a sum lands in the combined passes: the pass and the value column of its rows.
struct Slot {
    int pass = -1, column = -1;
};

Slot slotOf(const QList<ProductPass> &passes, const QString &alias)
{
    for (int i = 0; i < passes.size(); ++i)
        for (int j = 0; j < passes[i].sums.size(); ++j)
            if (passes[i].sums[j].alias == alias)
                return { i, j };
    return {};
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

QString RoundedValue(const QString &x, int places)
{
    // A whole number is its own rounding; "+ 0.0" gives the real that round() would return.
    return QStringLiteral("iif((%1) = CAST((%1) AS INTEGER), (%1) + 0.0, round(%1, %2))").arg(x, QString::number(places));
}

QString ProductKeyText()
{
    // quote() keeps the four texts apart whatever they hold and tells null from empty; lower()
    // folds exactly the letters that the columns' NOCASE collation folds.
    return QStringLiteral("quote(lower(商品大类)) || quote(lower(商品名称)) || quote(lower(商品规格)) || quote(lower(商品编码))");
}

NamedSum Sum(const QString &alias, SumForm form, const QString &column, const SqlConditions &when)
{
    // Counting a null quantity as 0 keeps a group that has rows apart from one that has none,
    // which a left join of a grouped subquery leaves null.
    const bool orZero = form == SumForm::OrZero || form == SumForm::RoundedOrZero;
    NamedSum s;
    s.alias = alias;
    s.rounded = isRounded(form);
    // Money adds up exactly at the books' unit; quantities keep the engine's sum and its rounding.
    const QString sum = column == QLatin1String("合计") ? QStringLiteral("exact_sum(%1)") : QStringLiteral("sum(%1)");
    s.expr.add(sum.arg(orZero ? QStringLiteral("ifnull(%1, 0)").arg(column) : column));
    if (!when.parts.isEmpty())
        s.expr.add(QStringLiteral(" FILTER (WHERE ") + when.parts.join(QStringLiteral(" AND ")) + QStringLiteral(")"),
                   when.values);
    return s;
}

QList<NamedSum> PurchaseSums(const UnitCostSpec &spec)
{
    const CostRounding r = CostRoundingFor(spec.user);
    const QString qty = QStringLiteral("入库数量"), total = QStringLiteral("合计");
    const SqlConditions inW3 = both(positive(qty), spec.warehouse);
    using namespace CostSum;
    return {
        Sum(PeriodQty, r.period, qty, spec.period),
        Sum(PeriodAmount, SumForm::Plain, total, spec.period),
        Sum(EndQty, r.upToEnd, qty, spec.periodEnd),
        Sum(EndAmount, SumForm::Plain, total, spec.periodEnd),
        Sum(NetQty, r.allTime, qty, spec.warehouse),
        Sum(NetAmount, SumForm::Plain, total, spec.warehouse),
        // Only groups whose positive sum is above 0 count; a sum of 0 is rejected by the chain
        // just as a missing group is, so no group filter is needed.
        Sum(PositiveQty, r.warehousePositive, qty, inW3),
        Sum(PositiveAmount, SumForm::Plain, total, inW3),
        Sum(AllPositiveQty, r.allPositive, qty, positive(qty)),
        Sum(AllPositiveAmount, SumForm::Plain, total, positive(qty)),
    };
}

QList<NamedSum> SoldSums(const UnitCostSpec &spec)
{
    const CostRounding r = CostRoundingFor(spec.user);
    return { Sum(CostSum::SoldQty, r.sold, QStringLiteral("出库数量"), spec.sold),
             Sum(CostSum::SoldAmount, SumForm::Plain, QStringLiteral("合计"), spec.sold) };
}

QString CostChain(const QList<CostStep> &steps, const QString &soldQty, const QString &last)
{
    QString expr = last;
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

SqlPiece PositivePurchaseStep(SumForm form, const SqlConditions &rows, const QString &owner, const SqlPiece &otherwise)
{
    const NamedSum qty = Sum(QStringLiteral("q"), form, QStringLiteral("入库数量"));
    SqlPiece p;
    p.add(QStringLiteral("(SELECT iif(q = 0 OR q IS NULL, ")).add(otherwise).add(QStringLiteral(", m / q) FROM (SELECT "));
    p.add(qty.rounded ? QStringLiteral("round(%1, 4)").arg(qty.expr.sql) : qty.expr.sql);
    p.add(QStringLiteral(" AS q, sum(合计) AS m FROM ypRk WHERE "));
    // IS, so that a product whose key has an empty (null) column finds its own rows.
    QStringList same;
    for (const QString &c : KeyColumns)
        same << QStringLiteral("%1 IS %2.%1").arg(c, owner);
    p.add(same.join(QStringLiteral(" AND ")) + QStringLiteral(" AND 入库数量 > 0"));
    p.add(rows.joined(), rows.values);
    p.add(QStringLiteral("))"));
    return p;
}

QString CombinedSum(const QList<ProductPass> &passes, const QString &alias)
{
    const Slot s = slotOf(passes, alias);
    if (s.pass < 0)
        return QStringLiteral("NULL");
    // A product has at most one row in each pass, so the sum is the pass's own value.
    const QString v = QStringLiteral("sum(s%1) FILTER (WHERE tag = %2)").arg(s.column).arg(s.pass);
    return passes[s.pass].sums[s.column].rounded ? RoundedValue(v, 4) : v;
}

SqlPiece CombineProductPasses(const QList<ProductPass> &passes, const QList<NamedSum> &extra)
{
    int width = 0;
    for (const ProductPass &pass : passes)
        width = std::max(width, int(pass.sums.size()));

    const QString key = ProductKeyText();
    SqlPiece p;
    // The key columns come from the product's row of lowest tag: with min() the only min() or
    // max() of the select, the engine takes its other columns from that row. A pass over part of
    // the rows that an earlier pass reads in full leaves its keys out, since that pass names all
    // its products.
    p.add(QStringLiteral("SELECT ") + KeyList + QStringLiteral(", min(tag) AS named_by"));
    for (const ProductPass &pass : passes)
        for (const NamedSum &s : pass.sums)
            p.add(QStringLiteral(", %1 AS %2").arg(CombinedSum(passes, s.alias), s.alias));
    for (const NamedSum &e : extra)
        p.add(QStringLiteral(", ")).add(e.expr).add(QStringLiteral(" AS ") + e.alias);
    p.add(QStringLiteral(" FROM ("));
    for (int i = 0; i < passes.size(); ++i) {
        const ProductPass &pass = passes[i];
        // Each pass fills the first value columns of its rows, so the rows stay narrow whatever
        // the number of sums in all; the tag tells whose sums they are.
        p.add(i ? QStringLiteral(" UNION ALL SELECT ") : QStringLiteral("SELECT "));
        const bool named = std::none_of(passes.begin(), passes.begin() + i, [&](const ProductPass &earlier) {
            return earlier.table == pass.table && earlier.rows.parts.isEmpty();
        });
        p.add(key + QStringLiteral(" AS g, ")
              + (named ? KeyList : QStringLiteral("NULL AS 商品大类, NULL AS 商品名称, NULL AS 商品规格, NULL AS 商品编码"))
              + QStringLiteral(", %1 AS tag").arg(i));
        for (int j = 0; j < width; ++j) {
            p.add(QStringLiteral(", "));
            if (j < pass.sums.size())
                p.add(pass.sums[j].expr);
            else
                p.add(QStringLiteral("NULL"));
            p.add(QStringLiteral(" AS s%1").arg(j));
        }
        p.add(QStringLiteral(" FROM ") + pass.table);
        if (!pass.rows.parts.isEmpty())
            p.add(QStringLiteral(" WHERE ") + pass.rows.parts.join(QStringLiteral(" AND ")), pass.rows.values);
        // The tables' key-text indexes serve the passes in key order.
        p.add(QStringLiteral(" GROUP BY ") + key);
    }
    p.add(QStringLiteral(") AS x GROUP BY g"));
    return p;
}

SqlPiece UnitCostTable(const UnitCostSpec &spec)
{
    const SqlPiece combined = CombineProductPasses(
        { { QStringLiteral("ypRk"), {}, PurchaseSums(spec) }, { QStringLiteral("ypck"), {}, SoldSums(spec) } });
    SqlPiece p;
    p.add(QStringLiteral("SELECT ") + KeyList + QStringLiteral(", ") + UnitCostExpression()
          + QStringLiteral(" AS 单件成本, %1 AS 出库数量1, %2 AS 出库金额1 FROM (").arg(CostSum::SoldQty, CostSum::SoldAmount));
    p.add(combined);
    p.add(QStringLiteral(")"));
    return p;
}
