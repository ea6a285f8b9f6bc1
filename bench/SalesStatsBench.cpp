// Times the four sales statistics sheets on the benchmark's books: a year's months, a month's
// days, and a year split among the staff and among the customers, all warehouses.
#include "BenchData.h"
#include "Errors.h"
#include "analysis/USalesStats.h"
#include "db/Db.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

void benchSalesStatistics(const QString &size, int repeat)
{
    const QString all = QStringLiteral("所有仓库");
    const struct {
        const char *name;
        SqlPiece statement;
    } screens[] = {
        { "monthly_sales_", MonthlySalesStatement(QStringLiteral("2022"), all) },
        { "daily_sales_", DailySalesStatement(QStringLiteral("2022"), QStringLiteral("6"), all) },
        { "staff_sales_", ShareSalesStatement(ShareBy::Staff, QStringLiteral("2022"), AllMonthsText, all) },
        { "customer_sales_", ShareSalesStatement(ShareBy::Customer, QStringLiteral("2022"), AllMonthsText, all) },
    };
    for (const auto &screen : screens) {
        const QString operation = QString::fromLatin1(screen.name) + size;
        std::vector<double> times;
        for (int i = 0; i < repeat; ++i) {
            QElapsedTimer timer;
            timer.start();
            // Every row read, as the grid and the chart do.
            Db::Query q(screen.statement.sql, screen.statement.values);
            q.exec();
            qint64 rows = 0;
            while (q.next()) {
                q.value(0);
                ++rows;
            }
            times.push_back(double(timer.nsecsElapsed()) / 1e6);
            if (rows == 0)
                throw AppError(operation + QStringLiteral(" found no row"));
            std::fprintf(stderr, "  %s #%d: %lld rows, %.1f ms\n", operation.toUtf8().constData(), i + 1, rows, times.back());
        }
        BenchData::printMedian(operation, times);
    }
}
