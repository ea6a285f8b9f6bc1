// The windows as the staff feel them: from pressing the opener (or the key) until the data
// shows, on a copy of the million-row books in the real main window on the offscreen platform.
#include "BenchData.h"
#include "GridClicks.h"

#include "Errors.h"
#include "app/tallbook.h"
#include "data/U_database.h"
#include "data/Udataconn.h"
#include "data/Usettings.h"
#include "db/Db.h"
#include "grid/DataGrid.h"
#include "ini/IniFile.h"
#include "ledger/ULedgerSheet.h"
#include "prompt/Prompt.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <vector>

namespace {

using BenchData::note;

// The memory the process holds now, in MB, as the system counts it.
double residentMb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024;
    return -1;
}

// The grids of a window that show rows, looked at as the user sees them.
bool showsRows(QWidget *window)
{
    if (!window)
        return false;
    bool any = false;
    for (DataGrid *grid : window->findChildren<DataGrid *>()) {
        if (!grid->isVisibleTo(window))
            continue;
        if (grid->rowCount() > 0)
            any = true;
    }
    return any;
}

// Paints what the window shows now, as the screen would, so reading the visible rows is timed too.
void paint(QWidget *window)
{
    QCoreApplication::processEvents();
    window->repaint();
}

// A press that opens a modal window: timed until the window shows its rows, then closed.
double timeModal(const std::function<void()> &press)
{
    QElapsedTimer timer;
    double ms = -1;
    QTimer poll;
    poll.setInterval(0);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!dialog || ms >= 0 || !showsRows(dialog))
            return;
        paint(dialog);
        ms = double(timer.nsecsElapsed()) / 1e6;
        poll.stop();
        dialog->reject();
    });
    poll.start();
    timer.start();
    press();
    if (ms < 0)
        throw AppError(QStringLiteral("the window closed without showing rows"));
    return ms;
}

// A press that shows a sheet of the main window (or changes the one shown): timed until it paints.
double timeSheet(TFrm_dudizuzuva *w, const std::function<void()> &press, const std::function<bool()> &shows = {})
{
    QElapsedTimer timer;
    timer.start();
    press();
    paint(w);
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    if (shows ? !shows() : !showsRows(w->currentSheet()))
        throw AppError(QStringLiteral("the sheet shows no rows"));
    return ms;
}

void report(const QString &operation, int repeat, const std::function<double()> &once)
{
    std::vector<double> times;
    for (int i = 0; i < repeat; ++i) {
        times.push_back(once());
        note(QStringLiteral("  %1 #%2: %3 ms").arg(operation).arg(i + 1).arg(times.back(), 0, 'f', 1));
    }
    BenchData::printMedian(operation, times);
}


void clickTitle(DataGrid *grid, const QString &title)
{
    QHeaderView *header = grid->view()->horizontalHeader();
    for (int c = 0; c < header->count(); ++c) {
        if (header->isSectionHidden(c) || grid->view()->model()->headerData(c, Qt::Horizontal).toString() != title)
            continue;
        grid->view()->scrollTo(grid->view()->model()->index(qMax(0, grid->view()->rowAt(0)), c));
        const QPoint at(header->sectionViewportPosition(c) + header->sectionSize(c) / 2, header->height() * 4 / 5);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
        return;
    }
    throw AppError(QStringLiteral("no title ") + title);
}

TLedgerSheet *purchaseSheet(TFrm_dudizuzuva *w)
{
    for (TLedgerSheet *s : w->findChildren<TLedgerSheet *>())
        if (s->Purchase)
            return s;
    throw AppError(QStringLiteral("no purchase sheet"));
}

// The purchase list: its opening, a title sort with a row clicked, Ctrl+End and a delete.
void benchPurchaseList(TFrm_dudizuzuva *w, qint64 ledgerRows, const QString &size, int repeat)
{
    TLedgerSheet *sheet = purchaseSheet(w);
    DataGrid *grid = sheet->Grid;
    report(QStringLiteral("window_purchase_list_") + size, repeat, [&] {
        // Another sheet in between, so the press opens the list afresh.
        w->open(Opener::SalesGoods);
        paint(w);
        return timeSheet(w, [&] { w->open(Opener::PurchaseGoods); }, [&] { return grid->rowCount() > 0; });
    });
    note(QStringLiteral("  the purchase list holds %1 rows").arg(grid->rowCount()));
    // The goods-in half of the books.
    const QString half = BenchData::sizeName(ledgerRows / 2);

    report(QStringLiteral("window_sort_") + half, repeat, [&] {
        clickRow(grid, 2);
        const QVariant chosen = grid->currentValue(QStringLiteral("id"));
        const double ms = timeSheet(w, [&] { clickTitle(grid, QStringLiteral("商品名称")); });
        if (grid->sortField() != QStringLiteral("商品名称") || grid->currentValue(QStringLiteral("id")) != chosen)
            throw AppError(QStringLiteral("the sort lost the clicked row"));
        return ms;
    });

    report(QStringLiteral("window_last_row_") + half, repeat, [&] {
        w->open(Opener::PurchaseGoods);
        paint(w);
        grid->view()->setFocus();
        const double ms = timeSheet(w, [&] { QTest::keyClick(grid->view(), Qt::Key_End, Qt::ControlModifier); });
        if (grid->currentRow() != grid->rowCount() - 1 || grid->currentValue(QStringLiteral("id")).isNull())
            throw AppError(QStringLiteral("Ctrl+End did not reach the last row"));
        return ms;
    });

    Prompt::startRecording();
    report(QStringLiteral("window_delete_") + half, repeat, [&] {
        clickRow(grid, 5);
        const int before = grid->rowCount();
        Prompt::answerNext(true);
        const double ms = timeSheet(w, [&] { QTest::keyClick(grid->view(), Qt::Key_F3); });
        if (grid->rowCount() != before - 1)
            throw AppError(QStringLiteral("the delete left %1 of %2 rows: %3").arg(grid->rowCount()).arg(before).arg(Prompt::texts().join(QLatin1Char('|'))));
        return ms;
    });
    Prompt::stopRecording();
    note(QStringLiteral("  memory after the sorts and deletes: %1 MB, %2 rows held")
             .arg(residentMb(), 0, 'f', 0)
             .arg(grid->heldRows()));
}

} // namespace

void benchWindows(qint64 ledgerRows, const QString &size, int repeat)
{
    // The windows write settings and the delete removes rows: they work on a copy of the books.
    const QString source = BenchData::folderFor(ledgerRows);
    QTemporaryDir copy;
    if (!copy.isValid())
        throw FileError(QStringLiteral("no folder for a copy of the books"));
    Udataconn::close();
    note(QStringLiteral("copying %1 for the windows").arg(source));
    for (const QString &file : QDir(source).entryList(QDir::Files))
        if (!QFile::copy(source + QLatin1Char('/') + file, copy.path() + QLatin1Char('/') + file))
            throw FileError(QStringLiteral("cannot copy ") + file);
    qputenv("TALLBOOK_HOME", QFile::encodeName(copy.path()));
    U_database::PrepareDatabase();
    {
        // The commission window opens on all time.
        IniFile ini(Usettings::iniPath());
        ini.writeInteger("Sys", "RBYGTCSJD", 4);
    }

    auto *w = new TFrm_dudizuzuva(QStringLiteral("超级用户"));
    Frm_dudizuzuva = w;
    w->resize(1366, 768);
    w->show();
    paint(w);

    try {
        benchPurchaseList(w, ledgerRows, size, repeat);

        const struct {
            const char *name;
            Opener opener;
            bool modal;
        } openings[] = {
            { "window_stock_", Opener::StockView, false },
            { "window_stock_profit_", Opener::ProductProfit, false },
            { "window_stock_per_warehouse_", Opener::WarehouseStock, false },
            { "window_monthly_sales_", Opener::MonthlySales, false },
            { "window_daily_sales_", Opener::DailySales, false },
            { "window_staff_sales_", Opener::StaffSales, false },
            { "window_customer_sales_", Opener::CustomerSales, false },
            { "window_arrears_", Opener::CustomerArrears, true },
            { "window_commission_all_", Opener::StaffCommission, true },
            { "window_business_summary_", Opener::IncomeExpense, false },
        };
        for (const auto &o : openings) {
            report(QLatin1String(o.name) + size, repeat, [&] {
                // Another sheet in between, so each press opens the window afresh.
                w->open(Opener::SalesGoods);
                paint(w);
                return o.modal ? timeModal([&] { w->open(o.opener); }) : timeSheet(w, [&] { w->open(o.opener); });
            });
        }

        // The profit sheets' all-time preset, F6 on their master list.
        for (const auto &[name, opener] : { std::pair{ "window_customer_profit_all_", Opener::CustomerProfit },
                                            std::pair{ "window_staff_profit_all_", Opener::StaffProfit } }) {
            report(QLatin1String(name) + size, repeat, [&, opener = opener] {
                w->open(opener);
                paint(w);
                DataGrid *master = nullptr;
                for (DataGrid *g : w->currentSheet()->findChildren<DataGrid *>())
                    if (!master && g->isVisibleTo(w->currentSheet()))
                        master = g;
                if (!master)
                    throw AppError(QStringLiteral("no list on the profit sheet"));
                master->view()->setFocus();
                return timeSheet(w, [&] { QTest::keyClick(master->view(), Qt::Key_F6); });
            });
        }
    } catch (...) {
        delete w;
        Frm_dudizuzuva = nullptr;
        Udataconn::close();
        throw;
    }
    delete w;
    Frm_dudizuzuva = nullptr;
    Udataconn::close();
}
