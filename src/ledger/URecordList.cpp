// The record lists of the purchase and sales sheets: statement, caption, footer and layout.
// Every value goes into the statement bound; dates are half-open ranges.
#include "ledger/URecordList.h"

#include "data/UPeriod.h"
#include "ledger/ULedgerSide.h"

namespace {

// Turns the side's UTF-8 name literals into QString so they can be joined with the rest of the
// statement text.
QString u(const char *s) { return QString::fromUtf8(s); }

} // namespace

RecordList BuildRecordList(const RecordListSpec &spec)
{
    const LedgerSide &side = Side(spec.purchase);
    // Only mode 2 lists returns; modes 0 and 1 both build a goods list.
    const bool returns = spec.mode == 2;
    RecordList list;

    QStringList select{ QStringLiteral("ID AS id"), u("商品大类"), u("商品名称"), u("商品规格"), u("商品编码") };
    if (!returns) {
        // A goods list renames the side's stored columns to its goods aliases, for example 入库日期 AS
        // 进货日期 on the purchase side.
        select << u(side.dateColumn) + " AS " + u(side.goodsDate) << u(side.qtyColumn) + " AS " + u(side.goodsQty)
               << u(side.priceColumn) + " AS " + u(side.goodsPrice) << u("合计") << u("已付金额") << u("欠款金额")
               << u(side.partnerColumn) << u(side.operatorColumn) + " AS " + u(side.goodsOperator) << u("仓库") << u("单据号") << u("备注");
    } else {
        // Returns are stored with a negative quantity and total, so abs() shows them positive
        // under the 退货 names.
        select << u(side.dateColumn) + " AS 退货日期" << "abs(" + u(side.qtyColumn) + ") AS 退货数量" << u(side.priceColumn) + " AS 退货单价"
               << u("abs(合计) AS 退货合计") << u(side.partnerColumn) << u(side.operatorColumn) + " AS 退货人";
        // Each side places the raw quantity and total at a different position, matching its own
        // return layout file. Both are selected a second time without an alias.
        if (spec.purchase)
            select << u("仓库") << u("单据号") << u(side.qtyColumn) << u("合计");
        else
            select << u(side.qtyColumn) << u("合计") << u("仓库") << u("单据号");
        select << u("备注") << u("已付金额") << u("欠款金额");
    }

    // A return list keeps only negative quantities. A goods list keeps quantities of zero and
    // above only when goodsOnly is set; otherwise it shows goods and returns together.
    SqlConditions where;
    if (returns)
        where.add(u(side.qtyColumn) + " < 0");
    else if (spec.goodsOnly)
        where.add(u(side.qtyColumn) + " >= 0");
    if (!spec.ownOperator.isEmpty())
        where.add(u(side.operatorColumn) + " = ?", { spec.ownOperator });

    // 采购进货记录, 采购进货和退货记录, 采购退货记录, and the same of sales.
    list.word = returns ? u(side.returnTitle) + QStringLiteral("记录")
                        : u(side.goodsTitle) + (spec.goodsOnly ? QStringLiteral("记录") : QStringLiteral("和退货记录"));
    const QString &year = spec.year;
    const QString &md = spec.monthOrDay;
    // A search replaces the date range entirely, but it still keeps the sign and operator
    // conditions added above.
    if (spec.search) {
        where = where.with(spec.conditions);
        list.caption = QStringLiteral("查询结果合计");
        list.footer = list.caption;
    } else if (year == QLatin1String("0")) {
        list.caption = QStringLiteral("全部") + list.word + QStringLiteral("合计");
        list.footer = list.caption;
    } else if (md == QLatin1String("0")) {
        where.addRange(u(side.dateColumn), YearRange(year.toInt()));
        list.caption = year + QStringLiteral("年") + list.word + QStringLiteral("合计");
        // The purchase footer drops the list word and reads only "<year>年合计"; the sales footer
        // repeats the caption.
        list.footer = spec.purchase ? year + QStringLiteral("年合计") : list.caption;
    } else if (!md.contains(QLatin1Char('-'))) {
        where.addRange(u(side.dateColumn), MonthRange(year.toInt(), md.toInt()));
        list.caption = year + QStringLiteral("年") + md + QStringLiteral("月") + list.word + QStringLiteral("合计");
        list.footer = list.caption;
    } else {
        // monthOrDay "9-8" gives month "9" and day "8", so the day's range and a caption with
        // 9月8日.
        const QString month = md.section(QLatin1Char('-'), 0, 0);
        const QString day = md.section(QLatin1Char('-'), 1, 1);
        where.addRange(u(side.dateColumn), DayRange(QDate(year.toInt(), month.toInt(), day.toInt())));
        list.caption = year + QStringLiteral("年") + month + QStringLiteral("月") + day + QStringLiteral("日") + list.word
                       + QStringLiteral("合计");
        list.footer = list.caption;
    }

    // The fixed (1=1) gives the appended conditions a start even when none were added. The newest
    // ID comes first.
    list.query.sql = QStringLiteral("SELECT %1 FROM %2 WHERE (1=1)%3 ORDER BY ID DESC, %4 DESC")
                         .arg(select.join(QStringLiteral(", ")), u(side.table), where.joined(), u(side.dateColumn));
    // The bound values follow the order in which the conditions were added, which matches their ?
    // placeholders.
    list.query.values = where.values;

    for (const QString &expr : select) {
        // A column's field is the alias after " AS ", or otherwise the whole expression:
        // "abs(出库数量) AS 退货数量" becomes 退货数量.
        GridColumn c = gridColumn(expr.contains(QLatin1String(" AS ")) ? expr.section(QStringLiteral(" AS "), 1) : expr, -1);
        // A return list keeps paid and arrears out of sight; its raw quantity and total are
        // hidden by the sheet after the layout file.
        c.visible = !(returns && (c.field == u("已付金额") || c.field == u("欠款金额")));
        list.columns << c;
    }
    // The layout file follows the list kind, not the search or date range.
    list.layoutFile = u(returns ? side.returnLayout : side.goodsLayout);
    return list;
}

const QList<int> &RecordListWidths()
{
    // Fifteen widths, by column position; the fourteenth is BillNumberWidth.
    static const QList<int> widths{ 100, 120, 110, 94, 75, 50, 50, 55, 55, 50, 60, 50, 60, BillNumberWidth, 110 };
    return widths;
}
