// Sales statistics: the sales of a year month by month or of a month day by day, and the sales
// of a period split among the staff or the customers, each as one set-based statement.
#pragma once

#include "data/UUnitCost.h"

#include <QString>

// Number of days of a month, leap years by the Gregorian rule.
int DaysInMonth(int year, int month);

// 月份 (1 to 12), 实际销售金额, 销售出货金额, 销售退货金额, amounts to 2 places. A year that is no
// number matches no row, so the months show zeros. No rows at all while the goods-out table is empty.
SqlPiece MonthlySalesStatement(const QString &year, const QString &warehouse);
// 日 (1 to the last day of the month) and the same amounts to 3 places. Throws AppError when the
// year or the month is not one.
SqlPiece DailySalesStatement(const QString &year, const QString &month, const QString &warehouse);

QString MonthlyChartTitle(const QString &year);
QString DailyChartTitle(const QString &year, const QString &month);

// Whose share of the sales a sheet shows.
enum class ShareBy { Staff, Customer };

extern const QString AllYearsText;    // 所有年
extern const QString AllMonthsText;   // 所有月份

// 员工 or 客户, 销售金额 and 所占百分比 ("60.00%"; "100.00%" for each when the total is 0), for
// a year and month, a whole year (所有月份) or all time (所有年).
SqlPiece ShareSalesStatement(ShareBy by, const QString &year, const QString &month, const QString &warehouse);
QString ShareChartTitle(ShareBy by, const QString &year, const QString &month, const QString &warehouse);
