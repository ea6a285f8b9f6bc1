// Times the customer profit sheet on the benchmark's books: every customer of all time (the unit
// cost table and the master list), then the rows of single customers as their master rows open.
#include "Errors.h"
#include "analysis/UProfitLists.h"
#include "data/UPeriodSelector.h"
#include "db/Db.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

qint64 readAll(const SqlPiece &p, QVariantList *firsts = nullptr)
{
    Db::Query q(p.sql, p.values);
    q.exec();
    qint64 rows = 0;
    while (q.next()) {
        const QVariant v = q.value(0);
        if (firsts)
            *firsts << v;
        ++rows;
    }
    return rows;
}

void printMedian(const QString &operation, std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    const size_t n = times.size();
    const double median = n % 2 ? times[n / 2] : (times[n / 2 - 1] + times[n / 2]) / 2;
    std::printf("bench %s median_ms=%.1f\n", operation.toUtf8().constData(), median);
    std::fflush(stdout);
}

} // namespace

void benchProfit(const QString &size, int repeat)
{
    ProfitRequest r;
    r.by = ProfitBy::Customer;
    r.allParties = true;
    r.period.item = TPeriodSelector::AllTime;
    r.warehouse = QStringLiteral("所有仓库");
    std::vector<double> times;
    QVariantList customers;
    for (int i = 0; i < repeat; ++i) {
        customers.clear();
        QElapsedTimer timer;
        timer.start();
        BuildCostTable(r);
        const qint64 rows = readAll(MasterStatement(r), &customers);
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
        if (rows == 0)
            throw AppError(QStringLiteral("customer profit listed no customer"));
        std::fprintf(stderr, "  customer_profit_all #%d: %lld customers, %.1f ms\n", i + 1, rows, times.back());
    }
    printMedian(QStringLiteral("customer_profit_all_") + size, times);

    times.clear();
    // Customers spread over the list, each opened as its master row would be.
    const int step = std::max(1, int(customers.size()) / 25);
    qint64 detailRows = 0;
    for (int i = 0; i < customers.size(); i += step) {
        QElapsedTimer timer;
        timer.start();
        detailRows += readAll(DetailStatement(r, customers.at(i)));
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    if (detailRows == 0)
        throw AppError(QStringLiteral("no customer's rows were found"));
    std::fprintf(stderr, "  customer_detail: %zu customers, %lld rows\n", times.size(), detailRows);
    printMedian(QStringLiteral("customer_detail_") + size, times);
}
