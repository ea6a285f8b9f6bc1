// The business-profit summary and the staff commission of a month over all warehouses, each read
// to its last row as its grid would, with the processor time beside the wait.
#include "BenchCommission.h"
#include "BenchData.h"

#include "Errors.h"
#include "accounts/UBusinessProfit.h"
#include "accounts/UYGTC.h"
#include "db/Db.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

using BenchData::note;

// Runs the statement repeat times and reads every row, as a grid would, recording wall-clock
// milliseconds per run; each run must give at least wantRows rows and a non-null value in at least
// one of columns 2 to 5.
void timeStatement(const QString &operation, const SqlPiece &s, int repeat, qint64 wantRows)
{
    std::vector<double> times;
    for (int i = 0; i < repeat; ++i) {
        QElapsedTimer timer;
        timer.start();
        // std::clock counts processor time for the whole process, so a large gap between it and
        // the wall time means waiting rather than computing.
        const std::clock_t cpu = std::clock();
        Db::Query q(s.sql, s.values);
        q.exec();
        qint64 rows = 0;
        bool any = false;
        while (q.next()) {
            ++rows;
            // Only columns 2 through 5 are checked as figures, so rows that hold nothing but the
            // first two columns still fail.
            for (int c = 2; c < 6; ++c)
                any = any || !q.value(c).isNull();
        }
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
        // A result without figures would time nothing worth knowing.
        if (rows < wantRows || !any)
            throw AppError(QStringLiteral("%1 gave %2 rows without figures").arg(operation).arg(rows));
        note(QStringLiteral("  %1 #%2: %3 rows, %4 ms, %5 ms of processor time")
                .arg(operation)
                .arg(i + 1)
                .arg(rows)
                .arg(times.back(), 0, 'f', 1)
                .arg(double(std::clock() - cpu) * 1000 / CLOCKS_PER_SEC, 0, 'f', 1));
    }
    // The median of all runs is printed, so one slow run does not move the result.
    BenchData::printMedian(operation, times);
}

} // namespace

void benchProfitSummaries(const QString &size, int repeat)
{
    // Never committed, so the rows added below vanish when it goes out of scope at the end.
    Db::Transaction scratch;
    // A shop's other income and expense and its repayments over the years of the books.
    const QStringList activities{ QStringLiteral("经营鼓励资金(经营收入)"), QStringLiteral("员工工资(经营支出)"),
                                  QStringLiteral("房租(经营支出)"), QStringLiteral("银行存款(银行存入)"),
                                  QStringLiteral("车辆交通(日常支出)") };
    const QStringList staff{ QStringLiteral("张伟"), QStringLiteral("李娜"), QStringLiteral("王强"), QStringLiteral("刘洋"),
                             QStringLiteral("超级用户") };
    const QStringList warehouses{ QStringLiteral("总仓库"), QStringLiteral("一号仓库"), QStringLiteral("二号仓库") };
    Db::Query entry(QStringLiteral("INSERT INTO zjsz (日期, 活动名称, 往来单位, 金额, 经手人, 仓库, 备注) VALUES (?, ?, '', ?, ?, ?, '')"));
    Db::Query repayment(QStringLiteral("INSERT INTO hkjl (HKDH, PeoHYcode, HKRQ, HKJE, HDLX, JSR) VALUES ('', ?, ?, ?, ?, ?)"));
    const QDate first(2019, 1, 1);
    // Row i of both tables falls on first plus i % 2900 days, and cycles activity, staff and
    // warehouse by i. For example, i = 7 gives activity 2, staff 2, warehouse 1 and amount 17,
    // negated when the activity's name holds the tested substring. Repayments cycle over 300
    // partner names with amounts from 20 to 519, and alternate their kind with the parity of i.
    for (int i = 0; i < 50000; ++i) {
        const QString day = DateText(first.addDays(i % 2900));
        const QString &activity = activities[i % activities.size()];
        entry.bind(day).bind(activity).bind(activity.contains(QStringLiteral("支出")) ? -double(10 + i % 90) : double(10 + i % 90))
            .bind(staff[i % staff.size()]).bind(warehouses[i % warehouses.size()]).exec();
        repayment.bind(QStringLiteral("单位%1").arg(i % 300)).bind(day).bind(double(20 + i % 500))
            .bind(i % 2 ? QStringLiteral("客户还款") : QStringLiteral("还供货商款")).bind(staff[(i / 3) % staff.size()]).exec();
    }

    // One calendar month, whose endBefore is the range's own end.
    ProfitPeriod month;
    month.range = MonthRange(2022, 6);
    month.endBefore = month.range->to;
    const QString all = QStringLiteral("所有仓库");
    timeStatement(QStringLiteral("business_summary_month_") + size, BuildBusinessProfit({ month, all }), repeat, 1);
    // The summary must give at least one row and the commission at rate 0.05 at least four.
    timeStatement(QStringLiteral("commission_month_") + size, Commission::Build({ Commission::Profit, 0.05, month, all }),
                  repeat, 4);
}
