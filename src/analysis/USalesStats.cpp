// Sales statistics as set-based statements: the goods-out rows of the period are summed once per
// month, day or person, and the period rows come from a fixed list, not from the ledger.
#include "analysis/USalesStats.h"

#include "Errors.h"
#include "data/ULists.h"
#include "shell/Names.h"

#include <QDate>

#include <optional>

const QString AllYearsText = QStringLiteral("所有年");
const QString AllMonthsText = QStringLiteral("所有月份");

namespace {

// "所有仓库" puts no condition; any other text, the empty one included, names the warehouse.
void addWarehouse(SqlConditions &where, const QString &warehouse)
{
    if (warehouse == Names::AllWarehouses)
        return;
    where.add(QStringLiteral("仓库 = ?"), { warehouse.isNull() ? QStringLiteral("") : warehouse });
}

std::optional<int> numberIn(const QString &text, int low, int high)
{
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    if (!ok || n < low || n > high)
        return std::nullopt;
    return n;
}

int yearOrThrow(const QString &text)
{
    if (const auto y = numberIn(text, 1, 9999))
        return *y;
    throw AppError(QStringLiteral("年份输入有误,应为合法的数字值"));
}

// The rows 1..count, listed only while the goods-out table has a row, with the goods-out and
// return sums of each joined on: `part` is the strftime format of the period's number.
SqlPiece periodTable(const QString &label, int count, const QString &part, int places, const SqlConditions &where)
{
    QStringList rows;
    for (int n = 1; n <= count; ++n)
        rows << QStringLiteral("(%1)").arg(n);
    const QString money = QStringLiteral("round(ifnull(s.summoney, 0), %1)").arg(places);
    const QString back = QStringLiteral("round(ifnull(s.tkmoney, 0), %1)").arg(places);
    SqlPiece p;
    p.add(QStringLiteral("WITH tabmonth(a) AS (VALUES %1) ").arg(rows.join(QLatin1Char(','))));
    // The sum of the two rounded amounts is rounded once more, so no binary residue shows.
    p.add(QStringLiteral("SELECT tabmonth.a AS %1, round(%2 + %3, %5) AS 实际销售金额, %2 AS 销售出货金额, %3 AS 销售退货金额 "
                         "FROM tabmonth LEFT JOIN (SELECT CAST(strftime('%4', 出库日期) AS INTEGER) AS b, "
                         "exact_sum(CASE WHEN 出库数量 >= 0 THEN 合计 END) AS summoney, "
                         "exact_sum(CASE WHEN 出库数量 < 0 THEN 合计 END) AS tkmoney "
                         "FROM ypck WHERE (1 = 1)")
              .arg(label, money, back, part, QString::number(places)));
    p.add(where.joined(), where.values);
    p.add(QStringLiteral(" GROUP BY b) AS s ON tabmonth.a = s.b "
                         "WHERE EXISTS (SELECT 1 FROM ypck) ORDER BY tabmonth.a"));
    return p;
}

} // namespace

int DaysInMonth(int year, int month)
{
    return QDate(year, month, 1).daysInMonth();
}

SqlPiece MonthlySalesStatement(const QString &year, const QString &warehouse)
{
    SqlConditions where;
    if (const auto y = numberIn(year, 1, 9999))
        where.addRange(QStringLiteral("出库日期"), YearRange(*y));
    else
        where.add(QStringLiteral("1 = 0"));
    addWarehouse(where, warehouse);
    return periodTable(QStringLiteral("月份"), 12, QStringLiteral("%m"), 2, where);
}

SqlPiece DailySalesStatement(const QString &year, const QString &month, const QString &warehouse)
{
    const int y = yearOrThrow(year);
    const auto m = numberIn(month, 1, 12);
    if (!m)
        throw AppError(QStringLiteral("月份输入有误,应为合法的数字值"));
    SqlConditions where;
    where.addRange(QStringLiteral("出库日期"), MonthRange(y, *m));
    addWarehouse(where, warehouse);
    return periodTable(QStringLiteral("日"), DaysInMonth(y, *m), QStringLiteral("%d"), 3, where);
}

QString MonthlyChartTitle(const QString &year) { return year + QStringLiteral("年各月销售额统计"); }

QString DailyChartTitle(const QString &year, const QString &month)
{
    return year + QStringLiteral("年") + month + QStringLiteral("月各日销售额统计");
}

SqlPiece ShareSalesStatement(ShareBy by, const QString &year, const QString &month, const QString &warehouse)
{
    SqlConditions where;
    if (year != AllYearsText) {
        const auto y = numberIn(year, 1, 9999);
        if (!y) {
            where.add(QStringLiteral("1 = 0"));
        } else if (month == AllMonthsText) {
            where.addRange(QStringLiteral("出库日期"), YearRange(*y));
        } else if (const auto m = numberIn(month, 1, 12)) {
            where.addRange(QStringLiteral("出库日期"), MonthRange(*y, *m));
        } else {
            // A month that is none matches no row, as a comparison with its text would.
            where.add(QStringLiteral("1 = 0"));
        }
    }
    addWarehouse(where, warehouse);

    const QString person = by == ShareBy::Staff ? QStringLiteral("出库人") : QStringLiteral("客户");
    const QString title = by == ShareBy::Staff ? QStringLiteral("员工") : QStringLiteral("客户");
    SqlPiece p;
    // A total of 0 (or of no amounts at all) gives every row its whole share. The share is rounded
    // before it is written, and + 0.0 turns a rounded -0 into 0: a tiny return reads 0.00%.
    p.add(QStringLiteral("SELECT b.person AS %1, b.金额 AS 销售金额, "
                         "CASE WHEN ifnull(a.合计1, 0) = 0 THEN '100.00%' "
                         "ELSE printf('%.2f%%', round(b.金额 * 100.0 / a.合计1, 2) + 0.0) END AS 所占百分比 "
                         "FROM (SELECT %2 AS person, ifnull(exact_sum(合计), 0) AS 金额 FROM ypck WHERE (1 = 1)")
              .arg(title, PartySpelling(person)));
    p.add(where.joined(), where.values);
    p.add(QStringLiteral(" GROUP BY ypck.%1) AS b, (SELECT exact_sum(合计) AS 合计1 FROM ypck WHERE (1 = 1)").arg(person));
    p.add(where.joined(), where.values);
    p.add(QStringLiteral(") AS a ORDER BY b.person COLLATE NOCASE"));
    return p;
}

QString ShareChartTitle(ShareBy by, const QString &year, const QString &month, const QString &warehouse)
{
    const QString tail = by == ShareBy::Staff ? QStringLiteral("各员工销售成绩统计") : QStringLiteral("客户销售统计");
    // 所有年 and 所有月份 already end in their unit.
    const QString yearText = year == AllYearsText ? year : year + QStringLiteral("年");
    if (month == AllMonthsText)
        return yearText + month + warehouse + tail;
    return yearText + month + QStringLiteral("月") + warehouse + tail;
}
