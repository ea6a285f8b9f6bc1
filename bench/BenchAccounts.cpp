// The repayment window and the arrears statistics on the large books.
#include "BenchAccounts.h"
#include "BenchData.h"

#include "Errors.h"
#include "accounts/UGHSqkhk.h"
#include "accounts/UHK.h"
#include "db/Db.h"
#include "grid/DataGrid.h"

#include <QComboBox>
#include <QDate>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

using BenchData::note;
using BenchData::printMedian;

} // namespace

// The repayment window opened on a customer with ten thousand open rows, and a repayment that
// settles all of them. The customer's rows are copied from stored sales inside a transaction that
// is rolled back at the end, so the kept books stay as they were.
void benchRepayment(const QString &size, int repeat)
{
    Db::Transaction scratch;
    const QString customer = QStringLiteral("欠款大户");
    Db::exec(QStringLiteral("INSERT INTO ypck (商品大类, 商品名称, 商品规格, 商品编码, 出库单价, 出库数量, 合计, 已付金额, 欠款金额, 客户, "
                            "出库人, 出库日期, 仓库) SELECT 商品大类, 商品名称, 商品规格, 商品编码, 出库单价, 出库数量, 合计, 0, 合计, ?, "
                            "出库人, 出库日期, 仓库 FROM ypck WHERE 合计 > 0 LIMIT 10000"),
             { customer });
    TFrmHK window;
    window.UserDisplayName = QStringLiteral("超级用户");
    std::vector<double> times;
    for (int i = 0; i < repeat; ++i) {
        Db::Transaction untouched;
        QElapsedTimer timer;
        timer.start();
        window.FormShow();
        window.PartnerBox->setEditText(customer);
        window.PartnerPicked();
        const int rows = window.Grid->rowCount();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
        if (rows == 0)
            throw AppError(QStringLiteral("the repayment window opened empty"));
    }
    printMedian(QStringLiteral("repayment_open_") + size, times);

    Repayment r;
    r.date = QDate(2026, 1, 1);
    r.handler = QStringLiteral("超级用户");
    Db::Query open(QStringLiteral("SELECT ID, 欠款金额 FROM ypck WHERE 客户 = ? AND 欠款金额 > 0 ORDER BY 商品编码, 商品规格, ID"),
                   { customer });
    open.exec();
    double sum = 0;
    while (open.next()) {
        r.rows << RepaymentRow{ open.value(0).toLongLong(), customer, open.value(1).toDouble(), true };
        sum += open.value(1).toDouble();
    }
    r.amountText = QString::number(sum, 'f', 4);
    times.clear();
    for (int i = 0; i < repeat; ++i) {
        Db::Transaction untouched;
        QElapsedTimer timer;
        timer.start();
        const int logged = SettleRepayment(RepaymentSideOf(false), r);
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
        if (logged != r.rows.size())
            throw AppError(QStringLiteral("the repayment settled %1 of %2 rows").arg(logged).arg(r.rows.size()));
    }
    note(QStringLiteral("  repayment_settle: %1 rows").arg(r.rows.size()));
    printMedian(QStringLiteral("repayment_settle_10k"), times);
}

// The arrears of every customer, and one customer's open rows as opening its master row reads them.
void benchArrears(const QString &size, int repeat)
{
    const ArrearsSide &side = ArrearsSideOf(false);
    std::vector<double> master, detail;
    QString partner;
    for (int i = 0; i < repeat; ++i) {
        QElapsedTimer timer;
        timer.start();
        DataGrid grid;
        const KeptQuery q = ArrearsMaster(side, SqlConditions());
        grid.setQuery(q.sql, q.values);
        grid.fetchAll();
        master.push_back(double(timer.nsecsElapsed()) / 1e6);
        if (grid.isEmpty())
            throw AppError(QStringLiteral("no customer owes anything"));
        partner = grid.value(i % grid.rowCount(), side.partnerColumn).toString();
        timer.restart();
        DataGrid rows;
        const KeptQuery d = ArrearsDetail(side, SqlConditions(), &partner);
        rows.setQuery(d.sql, d.values);
        detail.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    printMedian(QStringLiteral("arrears_master_") + size, master);
    printMedian(QStringLiteral("arrears_detail_") + size, detail);
}
