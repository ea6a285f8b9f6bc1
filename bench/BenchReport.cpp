// The purchase report of the goods list printed to the preview, as the sheet's report button
// does, for growing numbers of rows: the time per row must stay the same as the rows grow.
#include "Errors.h"
#include "ledger/URecordList.h"
#include "ledger/Udjdy.h"
#include "report/ReportPreview.h"
#include "shell/MainState.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

void benchLedgerReport(int repeat)
{
    RecordListSpec spec;
    spec.purchase = true;
    const RecordList list = BuildRecordList(spec);
    const MainState state;
    for (const qint64 rows : { 30000, 100000, 300000 }) {
        ReportPrintJob job;
        job.file = QStringLiteral("cgbb.chm");
        job.title = QStringLiteral("采购进货报表");
        job.sql = QStringLiteral("SELECT * FROM (%1) LIMIT %2").arg(list.query.sql).arg(rows);
        job.values = list.query.values;
        job.table = QStringLiteral("ypRk");
        job.partnerColumn = QStringLiteral("供货商");
        std::vector<double> times;
        int pages = 0;
        for (int i = 0; i < repeat; ++i) {
            // The preview is closed as soon as it shows: its first page is drawn by then.
            QTimer closer;
            closer.setInterval(20);
            QObject::connect(&closer, &QTimer::timeout, [&pages] {
                for (QWidget *w : QApplication::topLevelWidgets())
                    if (auto *preview = qobject_cast<ReportPreview *>(w); preview && preview->isVisible()) {
                        pages = fpreview().RMReport1.pageCount();
                        preview->reject();
                    }
            });
            closer.start();
            QElapsedTimer timer;
            timer.start();
            ReportPrint(job, state, nullptr);
            times.push_back(double(timer.nsecsElapsed()) / 1e6);
            std::fprintf(stderr, "  ledger_report %lld rows #%d: %d pages, %.0f ms\n", rows, i + 1, pages, times.back());
        }
        if (pages == 0)
            throw AppError(QStringLiteral("the ledger report showed no page"));
        std::sort(times.begin(), times.end());
        const double median = times[times.size() / 2];
        std::printf("bench ledger_report_%lldk median_ms=%.1f us_per_row=%.1f\n", rows / 1000, median, median * 1000 / rows);
        std::fflush(stdout);
    }
}
