// The record lists of the purchase and sales sheets: statement, caption, footer and layout.
// Every value goes into the statement bound; dates are half-open ranges.
#include "ledger/URecordList.h"

#include "data/UPeriod.h"

namespace {

struct Names {
    const char *table, *date, *qty, *price, *partner, *op;
    const char *goodsDate, *goodsQty, *goodsPrice, *goodsOp;
    const char *goodsWord, *bothWord, *returnWord;
};

const Names PurchaseNames{ "ypRk", "入库日期", "入库数量", "入库单价", "供货商", "入库人",
                           "进货日期", "进货数量", "进货单价", "进货人",
                           "采购进货记录", "采购进货和退货记录", "采购退货记录" };
const Names SalesNames{ "ypck", "出库日期", "出库数量", "出库单价", "客户", "出库人",
                        "出货日期", "出货数量", "出货单价", "出货人",
                        "销售出货记录", "销售出货和退货记录", "销售退货记录" };

QString u(const char *s) { return QString::fromUtf8(s); }

} // namespace

RecordList BuildRecordList(const RecordListSpec &spec)
{
    const Names &n = spec.purchase ? PurchaseNames : SalesNames;
    const bool returns = spec.mode == 2;
    RecordList list;

    QStringList select{ QStringLiteral("ID AS id"), u("商品大类"), u("商品名称"), u("商品规格"), u("商品编码") };
    if (!returns) {
        select << u(n.date) + " AS " + u(n.goodsDate) << u(n.qty) + " AS " + u(n.goodsQty)
               << u(n.price) + " AS " + u(n.goodsPrice) << u("合计") << u("已付金额") << u("欠款金额")
               << u(n.partner) << u(n.op) + " AS " + u(n.goodsOp) << u("仓库") << u("单据号") << u("备注");
    } else {
        select << u(n.date) + " AS 退货日期" << "abs(" + u(n.qty) + ") AS 退货数量" << u(n.price) + " AS 退货单价"
               << u("abs(合计) AS 退货合计") << u(n.partner) << u(n.op) + " AS 退货人";
        if (spec.purchase)
            select << u("仓库") << u("单据号") << u(n.qty) << u("合计");
        else
            select << u(n.qty) << u("合计") << u("仓库") << u("单据号");
        select << u("备注") << u("已付金额") << u("欠款金额");
    }

    SqlConditions where;
    if (returns)
        where.add(u(n.qty) + " < 0");
    else if (spec.goodsOnly)
        where.add(u(n.qty) + " >= 0");
    if (!spec.ownOperator.isEmpty())
        where.add(u(n.op) + " = ?", { spec.ownOperator });

    list.word = u(returns ? n.returnWord : spec.goodsOnly ? n.goodsWord : n.bothWord);
    const QString &year = spec.year;
    const QString &md = spec.monthOrDay;
    if (spec.search) {
        where.parts << spec.conditions.parts;
        where.values << spec.conditions.values;
        list.caption = QStringLiteral("查询结果合计");
        list.footer = list.caption;
    } else if (year == QLatin1String("0")) {
        list.caption = QStringLiteral("全部") + list.word + QStringLiteral("合计");
        list.footer = list.caption;
    } else if (md == QLatin1String("0")) {
        where.addRange(u(n.date), YearRange(year.toInt()));
        list.caption = year + QStringLiteral("年") + list.word + QStringLiteral("合计");
        list.footer = spec.purchase ? year + QStringLiteral("年合计") : list.caption;
    } else if (!md.contains(QLatin1Char('-'))) {
        where.addRange(u(n.date), MonthRange(year.toInt(), md.toInt()));
        list.caption = year + QStringLiteral("年") + md + QStringLiteral("月") + list.word + QStringLiteral("合计");
        list.footer = list.caption;
    } else {
        const QString month = md.section(QLatin1Char('-'), 0, 0);
        const QString day = md.section(QLatin1Char('-'), 1, 1);
        where.addRange(u(n.date), DayRange(QDate(year.toInt(), month.toInt(), day.toInt())));
        list.caption = year + QStringLiteral("年") + month + QStringLiteral("月") + day + QStringLiteral("日") + list.word
                       + QStringLiteral("合计");
        list.footer = list.caption;
    }

    list.query.sql = QStringLiteral("SELECT %1 FROM %2 WHERE (1=1)%3 ORDER BY ID DESC, %4 DESC")
                         .arg(select.join(QStringLiteral(", ")), u(n.table), where.joined(), u(n.date));
    list.query.values = where.values;

    for (const QString &expr : select) {
        GridColumn c;
        c.field = expr.contains(QLatin1String(" AS ")) ? expr.section(QStringLiteral(" AS "), 1) : expr;
        c.title = c.field;
        // A return list keeps paid and arrears out of sight; its raw quantity and total are
        // hidden by the sheet after the layout file.
        c.visible = !(returns && (c.field == u("已付金额") || c.field == u("欠款金额")));
        list.columns << c;
    }
    list.layoutFile = spec.purchase ? (returns ? QStringLiteral("cgthcolumn.ini") : QStringLiteral("cgjhcolumn.ini"))
                                    : (returns ? QStringLiteral("xsthcolumn.ini") : QStringLiteral("xschcolumn.ini"));
    return list;
}

QPair<QString, QString> RecordRangeArgs(int index, const QDate &today)
{
    const QString y = QString::number(today.year());
    const QString m = QString::number(today.month());
    switch (index) {
    case 1:
        return { y, m + QLatin1Char('-') + QString::number(today.day()) };
    case 2:
        return { y, m };
    case 3:
        return { y, QStringLiteral("0") };
    case 4: {
        const QDate last = today.addMonths(-1);
        return { QString::number(last.year()), QString::number(last.month()) };
    }
    case 5:
        return { QString::number(today.year() - 1), QStringLiteral("0") };
    default:
        return { QStringLiteral("0"), QStringLiteral("0") };
    }
}

const QList<int> &RecordListWidths()
{
    static const QList<int> widths{ 100, 120, 110, 94, 75, 50, 50, 55, 55, 50, 60, 50, 60, 60, 110 };
    return widths;
}
