// The unit cost of the goods sold in a period: one grouped pass over the goods-out rows sold, and
// the goods-in rows of just those products, found and summed through the product key's index.
#include "data/USoldUnitCost.h"

namespace {

// A quantity sum of the chain taken to four places where its user's rounding says so; taking a
// rounded sum to four places again changes nothing.
SqlPiece formed(const NamedSum &s, const CostRounding &r)
{
    using namespace CostSum;
    const QList<QPair<QString, SumForm>> forms{ { PeriodQty, r.period }, { EndQty, r.upToEnd }, { NetQty, r.allTime },
                                                { PositiveQty, r.warehousePositive }, { AllPositiveQty, r.allPositive },
                                                { SoldQty, r.sold } };
    for (const auto &f : forms) {
        if (f.first == s.alias && (f.second == SumForm::Rounded || f.second == SumForm::RoundedOrZero)) {
            SqlPiece p;
            p.add(QStringLiteral("round(")).add(s.expr).add(QStringLiteral(", 4)"));
            return p;
        }
    }
    return s.expr;
}

} // namespace

SqlPiece SoldUnitCostTable(const UnitCostSpec &spec, const QList<NamedSum> &soldExtra)
{
    using namespace CostSum;
    const CostRounding rounding = CostRoundingFor(spec.user);
    // The goods-out conditions select the rows of the pass, so its sums count every row they see.
    UnitCostSpec everySold = spec;
    everySold.sold = SqlConditions();
    QList<NamedSum> soldSums = SoldSums(everySold);
    soldSums << soldExtra;
    const QString key = ProductKeyText();

    // The sold products first, once, each named by its key text, which compares as the key
    // columns do (without case, a missing specification meeting a missing one). Their goods-in
    // rows are then read through the key-text index in its order, product after product, so
    // each product's sums are formed as its rows go by, with nothing to sort.
    SqlPiece p;
    p.add(QStringLiteral("WITH sold AS MATERIALIZED (SELECT ") + key
          + QStringLiteral(" AS g, 商品大类 AS k1, 商品名称 AS k2, 商品规格 AS k3, 商品编码 AS k4"));
    for (const NamedSum &s : soldSums)
        p.add(QStringLiteral(", ")).add(formed(s, rounding)).add(QStringLiteral(" AS ") + s.alias);
    p.add(QStringLiteral(" FROM ypck WHERE (1 = 1)"));
    p.add(spec.sold.joined(), spec.sold.values);
    // Grouped by the key text, the pass reads the key-text index in order with nothing to sort.
    // Extra sums read columns that index lacks; those passes keep the grouping by the columns, so
    // their amounts are added in the order they always were.
    p.add(soldExtra.isEmpty() ? QStringLiteral(" GROUP BY 1) ")
                              : QStringLiteral(" GROUP BY 商品大类, 商品名称, 商品规格, 商品编码) "));

    p.add(QStringLiteral("SELECT k1 AS 商品大类, k2 AS 商品名称, k3 AS 商品规格, k4 AS 商品编码, ") + UnitCostExpression()
          + QStringLiteral(" AS 单件成本, %1 AS 出库数量1, %2 AS 出库金额1").arg(SoldQty, SoldAmount));
    for (const NamedSum &s : soldExtra)
        p.add(QStringLiteral(", ") + s.alias);
    p.add(QStringLiteral(" FROM sold LEFT JOIN (SELECT ") + key + QStringLiteral(" AS bought_g"));
    for (const NamedSum &s : PurchaseSums(spec))
        p.add(QStringLiteral(", ")).add(formed(s, rounding)).add(QStringLiteral(" AS ") + s.alias);
    p.add(QStringLiteral(" FROM ypRk WHERE ") + key + QStringLiteral(" IN (SELECT g FROM sold) GROUP BY 1) ON bought_g = g"));
    return p;
}
