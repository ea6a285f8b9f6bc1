// The unit cost of the goods sold in a period: one grouped pass over the goods-out rows sold, and
// the goods-in rows of just those products, found and summed through the product key's index.
#include "data/USoldUnitCost.h"

#include <algorithm>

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

// Whether `whole` ends with the conditions of `part` and their values, as `with` joins them.
bool endsWith(const SqlConditions &whole, const SqlConditions &part)
{
    const auto tail = [](const auto &all, const auto &end) {
        return all.size() >= end.size() && std::equal(end.cbegin(), end.cend(), all.cend() - end.size());
    };
    return tail(whole.parts, part.parts) && tail(whole.values, part.values);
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
          + QStringLiteral(" AS g, 商品大类, 商品名称, 商品规格, 商品编码"));
    for (const NamedSum &s : soldSums)
        p.add(QStringLiteral(", ")).add(formed(s, rounding)).add(QStringLiteral(" AS ") + s.alias);
    p.add(QStringLiteral(" FROM ypck WHERE (1 = 1)"));
    p.add(spec.sold.joined(), spec.sold.values);
    // Grouped by the key text, the pass reads the key-text index in order with nothing to sort.
    // Extra sums read columns that index lacks; those passes keep the grouping by the columns, so
    // their amounts are added in the order they always were.
    p.add(soldExtra.isEmpty() ? QStringLiteral(" GROUP BY 1) ")
                              : QStringLiteral(" GROUP BY 商品大类, 商品名称, 商品规格, 商品编码) "));

    // With a warehouse chosen, every sum but the last step's counts goods-in rows of that
    // warehouse only: the pass reads just those, and the last step, which few products reach,
    // looks up the product's positive purchases in all warehouses when it is reached.
    QList<NamedSum> bought = PurchaseSums(spec);
    QString chain = UnitCostExpression();
    const bool inWarehouse = !spec.warehouse.parts.isEmpty() && endsWith(spec.period, spec.warehouse)
                             && endsWith(spec.periodEnd, spec.warehouse);
    if (inWarehouse) {
        bought.erase(std::remove_if(bought.begin(), bought.end(),
                                    [](const NamedSum &s) {
                                        return s.alias == AllPositiveQty || s.alias == AllPositiveAmount;
                                    }),
                     bought.end());
        const SqlPiece allWarehouses = PositivePurchaseStep(rounding.allPositive, {}, QStringLiteral("sold"),
                                                            SqlPiece().add(QStringLiteral("0")));
        chain = CostChain({ { PeriodQty, PeriodAmount, true },
                            { EndQty, EndAmount, true },
                            { NetQty, NetAmount },
                            { PositiveQty, PositiveAmount } },
                          SoldQty, allWarehouses.sql);
    }

    p.add(QStringLiteral("SELECT sold.商品大类, sold.商品名称, sold.商品规格, sold.商品编码, ") + chain
          + QStringLiteral(" AS 单件成本, %1 AS 出库数量1, %2 AS 出库金额1").arg(SoldQty, SoldAmount));
    for (const NamedSum &s : soldExtra)
        p.add(QStringLiteral(", ") + s.alias);
    p.add(QStringLiteral(" FROM sold LEFT JOIN (SELECT ") + key + QStringLiteral(" AS bought_g"));
    for (const NamedSum &s : bought)
        p.add(QStringLiteral(", ")).add(formed(s, rounding)).add(QStringLiteral(" AS ") + s.alias);
    p.add(QStringLiteral(" FROM ypRk WHERE ") + key + QStringLiteral(" IN (SELECT g FROM sold)"));
    if (inWarehouse)
        p.add(spec.warehouse.joined(), spec.warehouse.values);
    p.add(QStringLiteral(" GROUP BY 1) ON bought_g = g"));
    return p;
}
