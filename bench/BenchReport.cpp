// The purchase report of the goods list printed to the preview, as the sheet's report button
// does, for growing numbers of rows: the first page as the clerk sees it, the whole report laid
// out, and beside it the floor that no preparation can beat (the statement run and every band's
// texts made, with no measuring, placing or drawing). The time per row must stay the same as the
// rows grow. Also the bill designer opened on the 500,000-row list, as 设计报表(F10) does.
#include "Errors.h"
#include "grid/DataGrid.h"
#include "ledger/ULedgerPrint.h"
#include "ledger/URecordList.h"
#include "data/Udjdy.h"
#include "report/ReportDesigner.h"
#include "report/ReportPreview.h"
#include "shell/MainState.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

double median(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

ReportPrintJob purchaseReport(const RecordList &list, qint64 rows)
{
    ReportPrintJob job;
    job.file = QStringLiteral("cgbb.chm");
    job.title = QStringLiteral("采购进货报表");
    job.sql = QStringLiteral("SELECT * FROM (%1) LIMIT %2").arg(list.query.sql).arg(rows);
    job.values = list.query.values;
    job.table = QStringLiteral("ypRk");
    job.partnerColumn = QStringLiteral("供货商");
    return job;
}

// Prints the report and closes its preview once its first page is drawn (firstPage) or once
// every page is laid out; returns the milliseconds until then, and the pages laid out.
double printOnce(const ReportPrintJob &job, bool firstPage, int *pages)
{
    const MainState state;
    QElapsedTimer timer;
    double ms = -1;
    QTimer closer;
    closer.setInterval(0);
    QObject::connect(&closer, &QTimer::timeout, [&] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            auto *preview = qobject_cast<ReportPreview *>(w);
            if (!preview || !preview->isVisible())
                continue;
            const auto *view = preview->findChild<QLabel *>(QStringLiteral("PageView"));
            const bool drawn = view && !view->pixmap().isNull();
            if (ms < 0 && (firstPage ? drawn : preview->report().prepared())) {
                ms = double(timer.nsecsElapsed()) / 1e6;
                *pages = preview->report().pageCount();
                preview->reject();
            }
        }
    });
    closer.start();
    timer.start();
    ReportPrint(job, state, nullptr);
    if (ms < 0)
        throw AppError(QStringLiteral("the ledger report showed no page"));
    return ms;
}

// The statement run and every band's texts made over all rows, as the report button would.
double floorOnce(const ReportPrintJob &job)
{
    const MainState state;
    QElapsedTimer timer;
    timer.start();
    Tfpreview &host = fpreview();
    host.PurchaseMode = 0;
    host.SalesMode = 0;
    host.RMDBDataSet1.setQuery(job.sql, job.values);
    if (!host.loadTemplate(job.file))
        throw AppError(QStringLiteral("no template ") + job.file);
    FillStockMemos(host.RMReport1, state);
    host.fillHeaderMemos(job.title, state.UserDisplayName);
    host.RMReport1.makeTexts();
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    host.release();
    return ms;
}

} // namespace

void benchLedgerReport(int repeat)
{
    RecordListSpec spec;
    spec.purchase = true;
    const RecordList list = BuildRecordList(spec);
    for (const qint64 rows : { 30000, 100000, 300000 }) {
        const ReportPrintJob job = purchaseReport(list, rows);
        std::vector<double> first, whole, floor;
        int pages = 0;
        // The three take turns, so that a change in the machine's load meets them alike.
        for (int i = 0; i < repeat; ++i) {
            int shown = 0;
            first.push_back(printOnce(job, true, &shown));
            whole.push_back(printOnce(job, false, &pages));
            floor.push_back(floorOnce(job));
            std::fprintf(stderr, "  ledger_report %lld rows #%d: first page %.0f ms, %d pages %.0f ms, floor %.0f ms\n", rows, i + 1,
                         first.back(), pages, whole.back(), floor.back());
        }
        const double ms = median(whole), floorMs = median(floor);
        if (rows == 300000) {
            std::printf("bench ledger_report_first_page_%lldk median_ms=%.1f\n", rows / 1000, median(first));
            std::printf("bench ledger_report_floor_%lldk median_ms=%.1f us_per_row=%.1f\n", rows / 1000, floorMs, floorMs * 1000 / rows);
        }
        std::printf("bench ledger_report_%lldk median_ms=%.1f us_per_row=%.1f floor_ratio=%.2f\n", rows / 1000, ms, ms * 1000 / rows,
                    ms / floorMs);
        std::fflush(stdout);
    }
}

void benchDesigner(int repeat)
{
    RecordListSpec spec;
    spec.purchase = true;
    const RecordList list = BuildRecordList(spec);
    DataGrid grid;
    grid.setColumns(list.columns);
    grid.setQuery(QStringLiteral("SELECT * FROM (%1) LIMIT 500000").arg(list.query.sql), list.query.values);
    const MainState state;
    std::vector<double> times;
    for (int i = 0; i < repeat; ++i) {
        LedgerPrintSource source;
        source.purchase = true;
        source.mode = 1;
        source.grid = &grid;
        source.state = &state;
        source.refresh = [] {};
        QElapsedTimer timer;
        double ms = -1;
        QTimer closer;
        closer.setInterval(0);
        QObject::connect(&closer, &QTimer::timeout, [&] {
            if (auto *designer = qobject_cast<ReportDesigner *>(QApplication::activeModalWidget()); designer && designer->isVisible()) {
                if (ms < 0)
                    ms = double(timer.nsecsElapsed()) / 1e6;
                designer->reject();
            }
        });
        closer.start();
        timer.start();
        DesignLedgerBill(source);
        if (ms < 0)
            throw AppError(QStringLiteral("the designer did not show"));
        times.push_back(ms);
        std::fprintf(stderr, "  window_designer_500k #%d: %.0f ms\n", i + 1, ms);
    }
    std::printf("bench window_designer_500k median_ms=%.1f\n", median(times));
    std::fflush(stdout);
}
