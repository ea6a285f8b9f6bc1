// The benchmark program: times what the user waits for when a ledger list opens on large books.
// Prints one "bench <operation> median_ms=<x>" line per operation on stdout; progress goes to stderr.
#include "BenchData.h"

#include "Errors.h"
#include "data/Udataconn.h"
#include "grid/DataGrid.h"
#include "ledger/URecordList.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

void note(const QString &text)
{
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    std::fflush(stderr);
}

// The list's columns as the sheet shows them: the caption under the first column, sums under
// the total and the quantity.
QList<GridColumn> columnsWithFooters(const RecordList &list, bool purchase)
{
    const QString qty = purchase ? QStringLiteral("进货数量") : QStringLiteral("出货数量");
    QList<GridColumn> columns = list.columns;
    for (GridColumn &c : columns) {
        if (c.field == QStringLiteral("合计") || c.field == qty) {
            c.footer = GridColumn::Footer::Sum;
        } else if (c.field == QStringLiteral("商品大类")) {
            c.footer = GridColumn::Footer::Text;
            c.footerText = list.footer;
        }
    }
    return columns;
}

// One opening: a new grid, its columns, the query with its sums, and the first screen of rows.
double openOnce(const RecordList &list, const QList<GridColumn> &columns)
{
    QElapsedTimer timer;
    timer.start();
    DataGrid grid;
    grid.setColumns(columns);
    grid.setQuery(list.query.sql, list.query.values);
    const int rows = grid.rowCount();
    const QString total = grid.footerText(QStringLiteral("合计"));
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    // An empty list or a missing sum would make the figure meaningless.
    if (rows == 0 || total.isEmpty())
        throw AppError(QStringLiteral("the list opened empty (rows %1, total '%2')").arg(rows).arg(total));
    return ms;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

void benchListOpen(const QString &operation, bool purchase, int repeat)
{
    RecordListSpec spec;
    spec.purchase = purchase;
    const RecordList list = BuildRecordList(spec);
    const QList<GridColumn> columns = columnsWithFooters(list, purchase);
    std::vector<double> times;
    for (int i = 0; i < repeat; ++i) {
        times.push_back(openOnce(list, columns));
        note(QStringLiteral("  %1 #%2: %3 ms").arg(operation).arg(i + 1).arg(times.back(), 0, 'f', 1));
    }
    std::printf("bench %s median_ms=%.1f\n", operation.toUtf8().constData(), median(times));
    std::fflush(stdout);
}

qint64 positive(const QCommandLineParser &parser, const QString &name)
{
    bool ok = false;
    const qint64 n = parser.value(name).toLongLong(&ok);
    if (!ok || n <= 0) {
        note(QStringLiteral("--%1 wants a positive whole number, not '%2'").arg(name, parser.value(name)));
        std::exit(2);
    }
    return n;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Times the opening of the ledger lists on generated books."));
    parser.addHelpOption();
    parser.addOption({ QStringLiteral("rows"), QStringLiteral("Ledger rows in all, half in and half out."),
                       QStringLiteral("N"), QStringLiteral("1000000") });
    parser.addOption({ QStringLiteral("repeat"), QStringLiteral("Timed runs per operation."), QStringLiteral("K"),
                       QStringLiteral("7") });
    parser.process(app);
    const qint64 rows = positive(parser, QStringLiteral("rows"));
    const int repeat = int(qMin<qint64>(positive(parser, QStringLiteral("repeat")), 1000));

    try {
        BenchData::prepare(rows);
        const QString size = BenchData::sizeName(rows);
        benchListOpen(QStringLiteral("list_open_") + size, true, repeat);
        benchListOpen(QStringLiteral("sales_list_open_") + size, false, repeat);
    } catch (const AppError &e) {
        note(QStringLiteral("bench failed: ") + e.text());
        return 1;
    }
    // Closing lets SQLite tidy its journal away instead of leaving it beside the kept file.
    Udataconn::close();
    return 0;
}
