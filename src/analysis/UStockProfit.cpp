// The stock and profit query, computed set-based: each ledger table is read in grouped passes with
// conditional sums, the small per-product results are combined, and the costs come from the chain.
#include "analysis/UStockProfit.h"

#include "data/UPeriodSelector.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>

namespace {

const QString AllWarehouses = QStringLiteral("所有仓库");

// Aliases of the sums that only this query reads.
const QString InAllQty = QStringLiteral("inall_q"), InAllAmount = QStringLiteral("inall_m");
// The goods-out sums come in two kinds: over every row (outall) and over the warehouse's rows
// (outw). Each pair of transfer sums has a second sum whose name ends in 1, which also keeps only
// the period's transfer dates.
const QString OutAllQty = QStringLiteral("outall_q"), OutAllAmount = QStringLiteral("outall_m");
const QString OutWQty = QStringLiteral("outw_q"), OutWAmount = QStringLiteral("outw_m");
const QString TransferInQty = QStringLiteral("tin_q"), TransferInPeriodQty = QStringLiteral("tin1_q");
const QString TransferOutQty = QStringLiteral("tout_q"), TransferOutPeriodQty = QStringLiteral("tout1_q");

// The caller passes the warehouse text already trimmed, so a name typed with outer blanks still
// matches the stored name.
SqlConditions equals(const QString &column, const QString &value)
{
    SqlConditions c;
    // A null text would bind NULL, and the empty box means the empty name.
    c.add(column + QStringLiteral(" = ?"), { value.isNull() ? QStringLiteral("") : value });
    return c;
}

// A sum that comes back NULL counts as 0 in the stock arithmetic below, so one missing sum does
// not turn the whole stock into NULL.
QString nz(const QString &column) { return QStringLiteral("ifnull(%1, 0)").arg(column); }

// Stock in the warehouse is its net purchases, plus transfers in, less its goods out, less
// transfers out, rounded to `places`. For example, 10 + 3 - 4 - 2 gives 7.
QString warehouseStock(int places)
{
    return RoundedValue(QStringLiteral("%1 + %2 - %3 - %4").arg(nz(CostSum::NetQty), nz(TransferInQty), nz(OutWQty), nz(TransferOutQty)),
                        places);
}

// Stock over all warehouses counts only purchases less goods out. Transfer sums are not part of
// it.
QString allStock(int places)
{
    return RoundedValue(QStringLiteral("%1 - %2").arg(nz(InAllQty), nz(OutAllQty)), places);
}

// Surrounding blanks are dropped before the wildcards are added, so " abc " becomes "%abc%". An
// empty box becomes "%%", which matches any text that is not NULL.
QString likeValue(const QString &typed) { return QLatin1Char('%') + typed.trimmed() + QLatin1Char('%'); }

// The four boxes are tested untrimmed, so a box holding only blanks still counts as text.
bool anyText(const ProductKey &k)
{
    return !k.cls.isEmpty() || !k.name.isEmpty() || !k.spec.isEmpty() || !k.code.isEmpty();
}

// The period caption is prefixed with the warehouse text as typed, and the sales caption starts
// out equal to it. The warehouse caption is 所有仓库 itself, or the name with every blank removed (" 一
// 号 " gives "一号"). An empty box leaves the warehouse caption empty. The customer and operator
// texts enter the filter caption only when not all products are listed.
StockProfitCaptions captionsOf(const StockProfitRequest &r)
{
    StockProfitCaptions c;
    const PeriodWords words = PeriodWordsOf(r.period);
    c.periodKind = words.kind;
    c.periodCaption = r.warehouse + words.caption;
    c.salesPeriodCaption = c.periodCaption;
    if (!r.allProducts)
        c.filterCaption = r.customer.trimmed() + r.operatorName.trimmed();
    if (!r.warehouse.isEmpty()) {
        const QString w = r.warehouse.trimmed();
        if (w == AllWarehouses) {
            c.warehouseCaption = AllWarehouses;
        } else {
            for (const QChar ch : r.warehouse)
                if (!ch.isSpace())
                    c.warehouseCaption += ch;
        }
    }
    return c;
}

// The rows each sum counts.
struct RowFilters {
    bool all = false;         // 所有仓库: every row, so each transfer counts both in and out
    bool periodInW = false;   // the period sums follow only a named warehouse
    // For 所有仓库 these three stay empty, so none of them adds a condition to its pass or sum.
    SqlConditions inW, transferIn, transferOut;
    // For all time the date sets stay empty, so the period sums cover every date. `sold` is the
    // goods-out period plus the customer and operator tests.
    SqlConditions inPeriod, inUntilEnd, outPeriod, transferPeriod, sold;
};

RowFilters rowFiltersOf(const StockProfitRequest &r)
{
    RowFilters f;
    // Warehouse conditions: a name counts its own rows, an empty box the rows without a name,
    // 所有仓库 every row.
    const bool named = !r.warehouse.isEmpty();
    const QString w = r.warehouse.trimmed();
    // Only a non-empty box whose trimmed text is 所有仓库 means every warehouse. An empty box goes on
    // to match rows whose warehouse is "".
    f.all = named && w == AllWarehouses;
    if (!f.all) {
        f.inW = equals(QStringLiteral("仓库"), w);
        f.transferIn = equals(QStringLiteral("调入仓库"), w);
        f.transferOut = equals(QStringLiteral("调出仓库"), w);
    }
    // With an empty box the period sums count every row.
    f.periodInW = named && !f.all;

    const StockPeriod &p = r.period;
    // PurchasedBeforeEnd supplies the up-to-end purchase condition, which is applied only when the
    // period is limited.
    if (p.item != TPeriodSelector::AllTime) {
        f.inPeriod.addRange(QStringLiteral("入库日期"), p.range);
        f.outPeriod.addRange(QStringLiteral("出库日期"), p.range);
        f.transferPeriod.addRange(QStringLiteral("调拨日期"), p.range);
        f.inUntilEnd = PurchasedBeforeEnd(p);
    }

    // The copy is taken before the customer and operator tests are added, so `outPeriod` keeps
    // only the date range.
    f.sold = f.outPeriod;
    if (!r.allProducts) {
        if (!r.customer.isEmpty())
            f.sold.add(QStringLiteral("客户 LIKE ?"), { likeValue(r.customer) });
        if (!r.operatorName.isEmpty())
            f.sold.add(QStringLiteral("出库人 LIKE ?"), { likeValue(r.operatorName) });
    }
    return f;
}

// Each ledger table is read by a pass over all its rows and, unless every row is in the
// warehouse, by a pass over the warehouse's rows alone, which an index led by the warehouse
// reads without touching the others; a sum goes with the pass whose rows it counts.
QList<ProductPass> productPasses(const RowFilters &f, const CostRounding &form)
{
    // `pass` looks for a pass with the same table and the same condition text and values, and
    // appends a new one only when none exists. With an empty box or 所有仓库, `periodRows` equals
    // `none`, so the period sums join the all-rows pass. Under 所有仓库, `inW` is empty too, so each
    // ledger table ends up read in a single pass.
    QList<ProductPass> passes;
    auto pass = [&](const QString &table, const SqlConditions &rows) -> QList<NamedSum> & {
        for (ProductPass &pp : passes)
            if (pp.table == table && pp.rows.parts == rows.parts && pp.rows.values == rows.values)
                return pp.sums;
        passes << ProductPass{ table, rows, {} };
        return passes.last().sums;
    };
    using namespace CostSum;
    // Period rows follow the warehouse only when a warehouse is named.
    const SqlConditions none, &periodRows = f.periodInW ? f.inW : none;
    const QString inQty = QStringLiteral("入库数量"), outQty = QStringLiteral("出库数量"), total = QStringLiteral("合计");
    // Purchases: all rows give the all-warehouse sums, and the warehouse rows give the net sums,
    // rounded as `form.allTime` says. The period and up-to-end sums carry their own date
    // conditions inside the sum.
    pass(QStringLiteral("ypRk"), none) << Sum(InAllQty, SumForm::RoundedOrZero, inQty) << Sum(InAllAmount, SumForm::Plain, total);
    pass(QStringLiteral("ypRk"), f.inW) << Sum(NetQty, form.allTime, inQty) << Sum(NetAmount, SumForm::Plain, total);
    pass(QStringLiteral("ypRk"), periodRows)
        << Sum(PeriodQty, form.period, inQty, f.inPeriod) << Sum(PeriodAmount, SumForm::Plain, total, f.inPeriod)
        << Sum(EndQty, form.upToEnd, inQty, f.inUntilEnd) << Sum(EndAmount, SumForm::Plain, total, f.inUntilEnd);
    // The goods-out sums follow the same three passes. `sold` also carries the customer and
    // operator tests, so it counts only the matching sales.
    pass(QStringLiteral("ypck"), none) << Sum(OutAllQty, SumForm::RoundedOrZero, outQty) << Sum(OutAllAmount, SumForm::Plain, total);
    pass(QStringLiteral("ypck"), f.inW) << Sum(OutWQty, SumForm::RoundedOrZero, outQty) << Sum(OutWAmount, SumForm::Plain, total);
    pass(QStringLiteral("ypck"), periodRows) << Sum(SoldQty, form.sold, outQty, f.sold) << Sum(SoldAmount, SumForm::Plain, total, f.sold);
    const QString moved = QStringLiteral("调拨数量");
    // Transfers are read only over all rows. The warehouse and period conditions sit inside each
    // sum, so one pass yields in, out and both period sums.
    pass(QStringLiteral("ckdb"), none) << Sum(TransferInQty, SumForm::OrZero, moved, f.transferIn)
                                       << Sum(TransferInPeriodQty, SumForm::OrZero, moved, f.transferIn.with(f.transferPeriod))
                                       << Sum(TransferOutQty, SumForm::OrZero, moved, f.transferOut)
                                       << Sum(TransferOutPeriodQty, SumForm::OrZero, moved, f.transferOut.with(f.transferPeriod));
    return passes;
}

// The passes' sums per product, with t3 and tw. The steps over positive purchases come last in
// every chain and are reached only when a product has no net purchases, so they are looked up for
// those products alone: t3 over all warehouses, tw in the warehouse and then t3.
SqlPiece productSums(const QList<ProductPass> &passes, const RowFilters &f, const CostRounding &form)
{
    using namespace CostSum;
    // Each alias is looked up across the passes and combined into one value per product.
    const QString netAll = CombinedSum(passes, InAllQty), netW = CombinedSum(passes, NetQty);
    SqlPiece t3;
    // With no purchases anywhere, t3 is 0. When all-warehouse or warehouse net purchases are 0 or
    // missing, the positive-purchase step over all warehouses applies, falling back on 0.
    // Otherwise the CASE has no ELSE, so t3 is NULL.
    t3.add(QStringLiteral("CASE WHEN %1 IS NULL THEN 0 WHEN %1 = 0 OR %2 = 0 OR %2 IS NULL THEN ").arg(netAll, netW));
    t3.add(PositivePurchaseStep(form.allPositive, SqlConditions(), QStringLiteral("x"), SqlPiece().add(QStringLiteral("0"))));
    t3.add(QStringLiteral(" END"));
    SqlPiece tw;
    // tw is looked up only when the warehouse's net purchases are 0 or missing. It takes the
    // warehouse's positive purchases and falls back on t3.
    tw.add(QStringLiteral("CASE WHEN %1 = 0 OR %1 IS NULL THEN ").arg(netW));
    tw.add(PositivePurchaseStep(form.warehousePositive, f.inW, QStringLiteral("x"), t3));
    tw.add(QStringLiteral(" END"));
    // t3 and tw become extra per-product columns beside the combined sums, and the cost chains
    // below read them.
    return CombineProductPasses(passes, { { QStringLiteral("t3"), t3 }, { QStringLiteral("tw"), tw } });
}

// The 31 fields over the sums: costs by their chains, then stocks, profits and the rate.
SqlPiece selectOver(const SqlPiece &sums)
{
    using namespace CostSum;
    // The all-warehouse cost ends in t3 and the warehouse cost in tw. The period cost chain tries
    // period purchases, then purchases up to the end, and ends in the warehouse cost ac_w.
    const QString acAll = CostChain({ { InAllQty, InAllAmount } }, QString(), QStringLiteral("t3"));
    const QString acW = CostChain({ { NetQty, NetAmount } }, QString(), QStringLiteral("tw"));
    const QString uc = CostChain({ { PeriodQty, PeriodAmount, true }, { EndQty, EndAmount, true } }, SoldQty, QStringLiteral("ac_w"));
    // With no goods out from the warehouse, the profit is the whole goods-out amount. Otherwise it
    // is that amount less ac_w times the quantity.
    const QString profitW = QStringLiteral("iif(%1 = 0, %2, exact_diff(%2, ac_w * %1))").arg(OutWQty, OutWAmount);
    // Warehouse profit is divided by the absolute goods-out amount, rounded to 3 places, then
    // scaled. For example, 25 / 200 gives 0.125, so the rate is 12.5. With no amount the rate is
    // 0.
    const QString rate = QStringLiteral("iif(%1 = 0, 0, round(p_w / abs(%1), 3) * 100)").arg(OutWAmount);
    // Amounts are seldom whole; quantities mostly are.
    auto r2 = [](const QString &x) { return QStringLiteral("round(%1, 2)").arg(x); };
    auto r4 = [](const QString &x) { return RoundedValue(x, 4); };

    // The select is nested because each level reads aliases made by the level inside it. The
    // innermost adds ac_all and ac_w; the next derives uc, p_w and both stocks from them; the
    // outermost derives rate from p_w. One select list cannot read its own aliases.
    SqlPiece s;
    s.add(QStringLiteral("SELECT 商品大类, 商品名称, 商品规格, 商品编码, "
                         "%1 AS 累计进货数量, %2 AS 仓库进货数量, %3 AS 进货数量, "
                         "%4 AS 累计进货金额, %5 AS 仓库进货金额, %6 AS 进货金额, ")
              .arg(InAllQty, NetQty, PeriodQty, r2(InAllAmount), r2(NetAmount), r2(PeriodAmount)));
    s.add(QStringLiteral("%1 AS 仓库调入数量, %2 AS 调入数量, "
                         "%3 AS 累计出货数量, %4 AS 仓库出货数量, %5 AS 出货数量, "
                         "%6 AS 累计出货金额, %7 AS 仓库出货金额, %8 AS 出货金额, "
                         "%9 AS 仓库调出数量, ")
              .arg(r4(TransferInQty), r4(TransferInPeriodQty), OutAllQty, OutWQty, SoldQty, r2(OutAllAmount), r2(OutWAmount),
                   r2(SoldAmount), r4(TransferOutQty)));
    s.add(QStringLiteral("%1 AS 调出数量, ").arg(r4(TransferOutPeriodQty)));
    // The rate reads as the engine's Str() wrote it: a blank before a number that is not negative.
    s.add(QStringLiteral("st_all AS 所有仓库累计库存数, %1 AS 所有仓库累计库存金额, "
                         "st_w AS 仓库库存数, %2 AS 仓库库存金额, "
                         "CASE WHEN rate IS NULL THEN NULL ELSE iif(rate >= 0, ' ', '') || printf('%.15g', rate + 0.0) || '%' END "
                         "AS 利润率, ")
              .arg(r2(QStringLiteral("st_all * ac_all")), r2(QStringLiteral("st_w * ac_w"))));
    // The all-warehouse profit follows the same rule as the warehouse profit, using ac_all and the
    // all-rows goods out.
    s.add(QStringLiteral("ac_all * %1 AS 累计销售成本, ac_w * %2 AS 仓库销售成本, "
                         "iif(%1 = 0, %3, exact_diff(%3, ac_all * %1)) AS 累计利润, p_w AS 仓库利润, "
                         "uc * %4 AS 销售成本, exact_diff(%5, uc * %4) AS 利润 ")
              .arg(OutAllQty, OutWQty, OutAllAmount, SoldQty, SoldAmount));
    s.add(QStringLiteral("FROM (SELECT *, %1 AS rate FROM (SELECT *, %2 AS uc, %3 AS p_w, %4 AS st_all, %5 AS st_w FROM "
                         "(SELECT *, %6 AS ac_all, %7 AS ac_w FROM (")
              .arg(rate, uc, profitW, allStock(4), warehouseStock(4), acAll, acW));
    s.add(sums);
    // The closing WHERE lets addListedProducts append its " AND ..." tests. The caller then
    // appends ORDER BY after them.
    s.add(QStringLiteral(")))) WHERE (1 = 1)"));
    return s;

}

// Which products are listed: those with activity in the period and warehouse, those the product
// boxes match, or those of the ticked stock signs.
void addListedProducts(SqlPiece &s, const StockProfitRequest &r, bool allWarehouses)
{
    using namespace CostSum;
    // A ticked stock sign replaces the activity test. With all products and no sign, every product
    // is listed.
    const bool anySign = r.stockAboveZero || r.stockZero || r.stockBelowZero;
    // With a customer or operator, only products sold or transferred out in the period are kept.
    // With no product text, any activity in the period keeps a product. With product text there is
    // no activity test.
    if (!r.allProducts && !anySign) {
        if (!r.customer.isEmpty() || !r.operatorName.isEmpty())
            s.add(QStringLiteral(" AND (%1 <> 0 OR %2 <> 0 OR %3 <> 0)").arg(SoldQty, SoldAmount, TransferOutPeriodQty));
        else if (!anyText(r.product))
            s.add(QStringLiteral(" AND (%1 <> 0 OR %2 <> 0 OR %3 <> 0 OR %4 <> 0 OR %5 <> 0 OR %6 <> 0)")
                      .arg(PeriodQty, PeriodAmount, SoldQty, SoldAmount, TransferInPeriodQty, TransferOutPeriodQty));
    }
    if (!r.allProducts) {
        // The class, name and code tests stand even for empty boxes, so a product without one of
        // them is listed only among all products.
        s.add(QStringLiteral(" AND 商品大类 LIKE ? AND 商品名称 LIKE ?"), { likeValue(r.product.cls), likeValue(r.product.name) });
        if (!r.product.spec.isEmpty())
            s.add(QStringLiteral(" AND 商品规格 LIKE ?"), { likeValue(r.product.spec) });
        s.add(QStringLiteral(" AND 商品编码 LIKE ?"), { likeValue(r.product.code) });
    }
    if (anySign) {
        // The sign tests read the stock at 3 places: over all warehouses for 所有仓库, otherwise in
        // the warehouse. Several ticked signs are joined with OR.
        const QString stock = allWarehouses ? allStock(3) : warehouseStock(3);
        QStringList tests;
        if (r.stockAboveZero)
            tests << stock + QStringLiteral(" > 0");
        if (r.stockZero)
            tests << stock + QStringLiteral(" = 0");
        if (r.stockBelowZero)
            tests << stock + QStringLiteral(" < 0");
        s.add(QStringLiteral(" AND (") + tests.join(QStringLiteral(" OR ")) + QStringLiteral(")"));
    }
}

} // namespace

// Parts given a null name keep the object name they already have.
void NamePeriodParts(TPeriodSelector &selector, const PeriodPartNames &names)
{
    const std::pair<QWidget *, const char *> parts[] = {
        { selector.DayEdit, names.day },   { selector.MonthBox, names.month },         { selector.YearBox, names.year },
        { selector.FromEdit, names.from }, { selector.ToEdit, names.to },              { selector.Prompt, names.prompt },
        { selector.YearPanel, names.yearPanel }, { selector.RangePanel, names.rangePanel },
    };
    for (const auto &[part, name] : parts)
        if (name)
            part->setObjectName(QString::fromLatin1(name));
}

// The end is exclusive. For a date range it is the day after the To date; for other periods it is
// the range's end. An invalid end, as an all-time period may give, matches no purchase row.
SqlConditions PurchasedBeforeEnd(const StockPeriod &period)
{
    SqlConditions c;
    const QDate end = period.item == TPeriodSelector::ByRange ? period.lastDay.addDays(1) : period.range.to;
    if (end.isValid())
        c.add(QStringLiteral("入库日期 < ?"), { DateText(end) });
    else
        c.add(QStringLiteral("1 = 0"));
    return c;
}

// The range stays default-constructed when the selector gives none. The last day is read from the
// To edit for every kind of period.
StockPeriod StockPeriodOf(const TPeriodSelector &selector)
{
    StockPeriod p;
    p.item = selector.item();
    if (const auto range = selector.period())
        p.range = *range;
    p.lastDay = selector.ToEdit->date();
    return p;
}

// The order matters: addListedProducts appends to the WHERE that selectOver ends with, and the
// ORDER BY must come after every appended test.
StockProfitQuery BuildStockProfitQuery(const StockProfitRequest &r)
{
    const RowFilters rows = rowFiltersOf(r);
    const CostRounding form = CostRoundingFor(CostUser::ProductProfit);
    SqlPiece s = selectOver(productSums(productPasses(rows, form), rows, form));
    addListedProducts(s, r, rows.all);
    s.add(QStringLiteral(" ORDER BY 商品大类 COLLATE NOCASE, 商品名称 COLLATE NOCASE, 商品规格 COLLATE NOCASE, "
                         "商品编码 COLLATE NOCASE"));
    return { s, captionsOf(r) };
}

// The order matches the aliases of selectOver's SELECT list, one entry per column.
const QStringList &StockProfitFields()
{
    static const QStringList fields{
        QStringLiteral("商品大类"), QStringLiteral("商品名称"), QStringLiteral("商品规格"), QStringLiteral("商品编码"),
        QStringLiteral("累计进货数量"), QStringLiteral("仓库进货数量"), QStringLiteral("进货数量"),
        QStringLiteral("累计进货金额"), QStringLiteral("仓库进货金额"), QStringLiteral("进货金额"),
        QStringLiteral("仓库调入数量"), QStringLiteral("调入数量"),
        QStringLiteral("累计出货数量"), QStringLiteral("仓库出货数量"), QStringLiteral("出货数量"),
        QStringLiteral("累计出货金额"), QStringLiteral("仓库出货金额"), QStringLiteral("出货金额"),
        QStringLiteral("仓库调出数量"), QStringLiteral("调出数量"),
        QStringLiteral("所有仓库累计库存数"), QStringLiteral("所有仓库累计库存金额"),
        QStringLiteral("仓库库存数"), QStringLiteral("仓库库存金额"), QStringLiteral("利润率"),
        QStringLiteral("累计销售成本"), QStringLiteral("仓库销售成本"), QStringLiteral("累计利润"),
        QStringLiteral("仓库利润"), QStringLiteral("销售成本"), QStringLiteral("利润"),
    };
    return fields;
}

// A title reads as "group|caption", a two-level header. A field with no entry, such as the four
// product fields, comes back as its own name.
QString StockProfitTitle(const QString &field, const StockProfitCaptions &c)
{
    const QString &wh = c.warehouseCaption, &period = c.periodCaption;
    const QString sales = c.filterCaption + c.salesPeriodCaption;
    const struct {
        const char16_t *field;
        QString title;
    } titles[] = {
        { u"累计进货数量", QStringLiteral("进货统计|所有仓库累计进货数") },
        { u"累计进货金额", QStringLiteral("进货统计|所有仓库累计进货金额") },
        { u"累计出货数量", QStringLiteral("销售统计|所有仓库累计出货数") },
        { u"累计出货金额", QStringLiteral("销售统计|所有仓库累计出货金额") },
        { u"所有仓库累计库存数", QStringLiteral("库存统计|所有仓库累计库存数") },
        { u"所有仓库累计库存金额", QStringLiteral("库存统计|所有仓库累计库存金额") },
        { u"累计利润", QStringLiteral("利润统计|所有仓库累计利润") },
        { u"累计销售成本", QStringLiteral("销售成本统计|所有仓库累计销售成本") },
        { u"仓库进货数量", QStringLiteral("进货统计|") + wh + QStringLiteral("进货数") },
        { u"仓库进货金额", QStringLiteral("进货统计|") + wh + QStringLiteral("进货金额") },
        { u"进货数量", QStringLiteral("进货统计|") + period + QStringLiteral("进货数") },
        { u"进货金额", QStringLiteral("进货统计|") + period + QStringLiteral("进货金额") },
        { u"仓库调入数量", QStringLiteral("仓库调拨-调入统计|") + wh + QStringLiteral("累计调入数") },
        { u"调入数量", QStringLiteral("仓库调拨-调入统计|") + period + QStringLiteral("调入数量") },
        { u"仓库出货数量", QStringLiteral("销售统计|") + wh + QStringLiteral("出货数") },
        { u"仓库出货金额", QStringLiteral("销售统计|") + wh + QStringLiteral("出货金额") },
        { u"出货数量", QStringLiteral("销售统计|") + sales + QStringLiteral("出货数") },
        { u"出货金额", QStringLiteral("销售统计|") + sales + QStringLiteral("出货金额") },
        { u"仓库调出数量", QStringLiteral("仓库调拨-调出统计|") + wh + QStringLiteral("累计调出数") },
        { u"调出数量", QStringLiteral("仓库调拨-调出统计|") + period + QStringLiteral("调出数量") },
        { u"仓库库存数", QStringLiteral("库存统计|") + wh + QStringLiteral("库存数") },
        { u"仓库库存金额", QStringLiteral("库存统计|") + wh + QStringLiteral("库存金额") },
        { u"利润率", QStringLiteral("利润统计|利润率") },
        { u"仓库利润", QStringLiteral("利润统计|") + wh + QStringLiteral("利润") },
        { u"利润", QStringLiteral("利润统计|") + sales + QStringLiteral("利润") },
        { u"销售成本", QStringLiteral("销售成本统计|") + c.filterCaption + period + QStringLiteral("销售成本") },
        { u"仓库销售成本", QStringLiteral("销售成本统计|") + wh + QStringLiteral("仓库累计销售成本") },
    };
    for (const auto &t : titles)
        if (field == QString::fromUtf16(t.field))
            return t.title;
    return field;
}

// Month and year periods set no caption, so the caption falls back to the kind, for example "3月".
// Day periods get "3月5日", and date ranges end at the To date rather than at the range's end.
PeriodWords PeriodWordsOf(const StockPeriod &p)
{
    PeriodWords w;
    switch (p.item) {
    case TPeriodSelector::ByDay:
        w.kind = QStringLiteral("日期");
        w.caption = QStringLiteral("%1月%2日").arg(p.range.from.month()).arg(p.range.from.day());
        break;
    case TPeriodSelector::ByMonth:
        w.kind = QString::number(p.range.from.month()) + QStringLiteral("月");
        break;
    case TPeriodSelector::ByYear:
        w.kind = QString::number(p.range.from.year()) + QStringLiteral("年");
        break;
    case TPeriodSelector::ByRange:
        w.kind = QStringLiteral("时间段");
        w.caption = DateText(p.range.from) + QStringLiteral("至") + DateText(p.lastDay);
        break;
    default:
        w.kind = QStringLiteral("所有时间");
    }
    if (w.caption.isEmpty())
        w.caption = w.kind;
    return w;
}
