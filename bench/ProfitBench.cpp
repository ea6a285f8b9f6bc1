// Times the customer profit and staff performance sheets on the benchmark's books: every customer
// (and every operator) of all time, the unit cost and party sums tables and the master list,
// then the rows of single customers as their master rows open.
#include "BenchData.h"
#include "Errors.h"
#include "analysis/UProfitLists.h"
#include "data/UPeriodSelector.h"
#include "db/Db.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

// Reads every row; `parties` collects the master rows' customers or operators.
qint64 readAll(const SqlPiece &p, const QString &partyField = QString(), QVariantList *parties = nullptr)
{
    Db::Query q(p.sql, p.values);
    q.exec();
    qint64 rows = 0;
    while (q.next()) {
        if (parties)
            *parties << q.value(partyField);
        ++rows;
    }
    return rows;
}

void printMedian(const QString &operation, const std::vector<double> &times, const std::vector<double> &cpu)
{
    BenchData::printMedian(operation, times);
    std::fprintf(stderr, "  %s processor median_ms=%.1f\n", operation.toUtf8().constData(), BenchData::median(cpu));
}

double cpuMs(std::clock_t since) { return double(std::clock() - since) * 1000 / CLOCKS_PER_SEC; }

// The all-time preset of one sheet; returns the master rows' parties.
QVariantList timeAllTime(ProfitBy by, const QString &operation, int repeat)
{
    ProfitRequest r;
    r.by = by;
    r.allParties = true;
    r.period.item = TPeriodSelector::AllTime;
    r.warehouse = QStringLiteral("所有仓库");
    std::vector<double> times, cpu;
    QVariantList parties;
    for (int i = 0; i < repeat; ++i) {
        parties.clear();
        QElapsedTimer timer;
        timer.start();
        const std::clock_t started = std::clock();
        BuildProfitTables(r);
        const double built = double(timer.nsecsElapsed()) / 1e6;
        const qint64 rows = readAll(MasterStatement(r), PartyField(by), &parties);
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
        cpu.push_back(cpuMs(started));
        if (rows == 0)
            throw AppError(operation + QStringLiteral(" listed nobody"));
        std::fprintf(stderr, "  %s #%d: %lld rows, %.1f ms (tables %.1f ms), processor %.1f ms\n",
                     operation.toUtf8().constData(), i + 1, rows, times.back(), built, cpu.back());
    }
    printMedian(operation, times, cpu);
    return parties;
}

} // namespace

void benchProfit(const QString &size, int repeat)
{
    timeAllTime(ProfitBy::Staff, QStringLiteral("staff_profit_all_") + size, repeat);
    const QVariantList customers = timeAllTime(ProfitBy::Customer, QStringLiteral("customer_profit_all_") + size, repeat);

    // Customers spread over the list, each opened as its master row would be, on the cost table
    // of the query above.
    ProfitRequest r;
    r.by = ProfitBy::Customer;
    r.allParties = true;
    r.period.item = TPeriodSelector::AllTime;
    r.warehouse = QStringLiteral("所有仓库");
    std::vector<double> times, cpu;
    const int step = std::max(1, int(customers.size()) / 25);
    qint64 detailRows = 0;
    for (int i = 0; i < customers.size(); i += step) {
        QElapsedTimer timer;
        timer.start();
        const std::clock_t started = std::clock();
        detailRows += readAll(DetailStatement(r, customers.at(i)));
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
        cpu.push_back(cpuMs(started));
    }
    if (detailRows == 0)
        throw AppError(QStringLiteral("no customer's rows were found"));
    std::fprintf(stderr, "  customer_detail: %zu customers, %lld rows\n", times.size(), detailRows);
    printMedian(QStringLiteral("customer_detail_") + size, times, cpu);
}
