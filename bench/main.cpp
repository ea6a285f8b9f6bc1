// The benchmark program: times what the user waits for when a ledger list opens, or on each
// keystroke in an entry panel, on large books. Prints one "bench <operation> median_ms=<x>" line per
// operation on stdout; progress goes to stderr.
#include "BenchAccounts.h"
#include "BenchCommission.h"
#include "BenchData.h"
#include "BenchWarehouseStock.h"

#include "Errors.h"
#include "accounts/UExcelImport.h"
#include "shell/MainState.h"
#include "accounts/UIncome.h"
#include "data/UPartners.h"
#include "accounts/Uckdb.h"
#include "analysis/UStockProfit.h"
#include "data/Udataconn.h"
#include "db/Db.h"
#include "excel/Workbook.h"
#include "grid/DataGrid.h"
#include "data/ULookup.h"
#include "ledger/URecordList.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <random>
#include <vector>

#include <xlsxwriter.h>

namespace {

using BenchData::note;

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

using BenchData::median;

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

// What a keystroke looks up: a product with a partner of its table, a supplier with a day, a
// customer, a warehouse and a piece of a class name, all taken from stored rows.
struct Probe {
    bool purchase = true;   // whose table the product and its partner come from
    QString code, model, partner, supplier, customer, warehouse, piece;
    QDate day;
};

struct StoredRow {
    QString code, model, partner;
    QDate day;
};

// One random row of the goods-in or goods-out table.
StoredRow randomRow(bool purchase, qint64 lastId, std::mt19937_64 &rng)
{
    const qint64 id = std::uniform_int_distribution<qint64>(1, qMax<qint64>(1, lastId))(rng);
    Db::Query q(purchase ? QStringLiteral("SELECT 商品编码, ifnull(商品规格, ''), 供货商, 入库日期 FROM ypRk WHERE ID = ?")
                         : QStringLiteral("SELECT 商品编码, ifnull(商品规格, ''), 客户, 出库日期 FROM ypck WHERE ID = ?"),
                { id });
    q.exec();
    if (!q.next())
        throw AppError(QStringLiteral("no ledger row %1 to draw an input from").arg(id));
    return { q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
             QDate::fromString(q.value(3).toString().left(10), Qt::ISODate) };
}

std::vector<Probe> drawProbes(int count)
{
    std::mt19937_64 rng(7);
    const QStringList warehouses{ QStringLiteral("总仓库"), QStringLiteral("一号仓库"), QStringLiteral("二号仓库"),
                                  QStringLiteral("门市仓库"), QStringLiteral("城东仓库"), QStringLiteral("所有仓库") };
    const QStringList classes = DistinctValues(QStringLiteral("ypRk"), QStringLiteral("商品大类"));
    if (classes.isEmpty())
        throw AppError(QStringLiteral("the books hold no product class"));
    const qint64 lastIn = Db::scalar(QStringLiteral("SELECT max(ID) FROM ypRk")).toLongLong();
    const qint64 lastOut = Db::scalar(QStringLiteral("SELECT max(ID) FROM ypck")).toLongLong();
    auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
    std::vector<Probe> probes;
    for (int i = 0; i < count; ++i) {
        const StoredRow in = randomRow(true, lastIn, rng);
        const StoredRow out = randomRow(false, lastOut, rng);
        Probe p;
        p.purchase = i % 2 == 0;
        const StoredRow &own = p.purchase ? in : out;
        p.code = own.code;
        p.model = own.model;
        // Half the time the partner of the product's own row, half the time a partner of another
        // row, who mostly never dealt in it, as while typing.
        p.partner = (i / 2) % 2 ? own.partner : randomRow(p.purchase, p.purchase ? lastIn : lastOut, rng).partner;
        p.supplier = in.partner;
        p.day = in.day;
        p.customer = out.partner;
        p.warehouse = warehouses[pick(int(warehouses.size()))];
        const QString cls = classes[pick(int(classes.size()))];
        p.piece = cls.mid(pick(int(cls.size())), 1);
        probes.push_back(p);
    }
    return probes;
}

// Times one lookup per probe and prints the median of a single call.
void benchCalls(const QString &operation, const std::vector<Probe> &probes, const std::function<bool(const Probe &)> &call)
{
    std::vector<double> times;
    int answered = 0;
    for (const Probe &p : probes) {
        QElapsedTimer timer;
        timer.start();
        answered += call(p) ? 1 : 0;
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    // Lookups that all came back empty would time nothing worth knowing.
    if (answered == 0)
        throw AppError(QStringLiteral("%1 found nothing for any of its inputs").arg(operation));
    note(QStringLiteral("  %1: %2 calls, %3 answered").arg(operation).arg(times.size()).arg(answered));
    std::printf("bench %s median_ms=%.3f\n", operation.toUtf8().constData(), median(times));
    std::fflush(stdout);
}

void benchLookups(const QString &size, int calls)
{
    const std::vector<Probe> probes = drawProbes(calls);
    benchCalls(QStringLiteral("stock_label_") + size, probes,
               [](const Probe &p) { return ProductStock(p.code, p.model, p.warehouse).has_value(); });
    benchCalls(QStringLiteral("price_step_") + size, probes,
               [](const Probe &p) { return LastPriceStep(p.purchase, p.code, p.model, p.partner).has_value(); });
    benchCalls(QStringLiteral("customer_note_") + size, probes, [](const Probe &p) {
        return !CustomerArrearsNote(p.customer).isEmpty();
    });
    benchCalls(QStringLiteral("setoff_sum_") + size, probes,
               [](const Probe &p) { return PartnerArrearsUntil(true, p.supplier, p.day, QString()) != 0; });
    // The transfer window's lookups on each keystroke of its code box.
    benchCalls(QStringLiteral("transfer_code_") + size, probes,
               [](const Probe &p) { return TransferCodeProducts(p.code).has_value(); });
    benchCalls(QStringLiteral("transfer_price_") + size, probes,
               [](const Probe &p) { return !TransferPrice(p.warehouse, p.code, p.model).isEmpty(); });
    benchCalls(QStringLiteral("transfer_stock_label_") + size, probes, [](const Probe &p) {
        return !TransferStockLabel(p.warehouse, p.code, p.model, true).red;
    });
    benchCalls(QStringLiteral("typing_aid_") + size, probes, [](const Probe &p) {
        return !Matching(DistinctValues(QStringLiteral("ypRk"), QStringLiteral("商品大类")), p.piece).isEmpty();
    });
}

// Runs a statement and reads every row, as a grid filling itself would; returns the row count.
qint64 readAll(const QString &sql, const QVariantList &values = {})
{
    Db::Query q(sql, values);
    q.exec();
    qint64 rows = 0;
    while (q.next()) {
        q.value(0);
        ++rows;
    }
    return rows;
}

void printMedian(const QString &operation, const std::vector<double> &times)
{
    std::printf("bench %s median_ms=%.1f\n", operation.toUtf8().constData(), median(times));
    std::fflush(stdout);
}

// The stock and profit query of the sheet's month preset, every product in one warehouse, beside
// the floor that no correct answer can beat: one plain pass summing each table's quantities per product.
// The two take turns, so that a change in the machine's load meets both alike.
void benchStockProfit(const QString &size, int repeat)
{
    StockProfitRequest request;
    request.allProducts = true;
    request.warehouse = QStringLiteral("一号仓库");
    request.period = { 1, MonthRange(2022, 6), {} };   // by month
    const StockProfitQuery query = BuildStockProfitQuery(request);
    const QStringList floor{
        QStringLiteral("SELECT 商品大类, 商品名称, 商品规格, 商品编码, sum(入库数量) FROM ypRk GROUP BY 商品大类, 商品名称, 商品规格, 商品编码"),
        QStringLiteral("SELECT 商品大类, 商品名称, 商品规格, 商品编码, sum(出库数量) FROM ypck GROUP BY 商品大类, 商品名称, 商品规格, 商品编码"),
        QStringLiteral("SELECT 商品大类, 商品名称, 商品规格, 商品编码, sum(调拨数量) FROM ckdb GROUP BY 商品大类, 商品名称, 商品规格, 商品编码"),
    };
    std::vector<double> times, floorTimes;
    for (int i = 0; i < repeat; ++i) {
        QElapsedTimer timer;
        timer.start();
        const qint64 rows = readAll(query.statement.sql, query.statement.values);
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
        if (rows == 0)
            throw AppError(QStringLiteral("the stock and profit query found no product"));
        note(QStringLiteral("  stock_profit #%1: %2 rows, %3 ms").arg(i + 1).arg(rows).arg(times.back(), 0, 'f', 1));

        timer.restart();
        qint64 floorRows = 0;
        for (const QString &sql : floor)
            floorRows += readAll(sql);
        floorTimes.push_back(double(timer.nsecsElapsed()) / 1e6);
        note(QStringLiteral("  stock_floor #%1: %2 rows, %3 ms").arg(i + 1).arg(floorRows).arg(floorTimes.back(), 0, 'f', 1));
    }
    printMedian(QStringLiteral("stock_profit_month_") + size, times);
    printMedian(QStringLiteral("stock_floor_") + size, floorTimes);
}

// The partner list of a kind with 10,000 partners, opened and searched as the sheet does; the
// partners are added for the run only and rolled back.
void benchPartners(int repeat)
{
    Db::Transaction scratch;
    Db::Query add(QStringLiteral("INSERT INTO KhGHS (Peocode, Peotype, PeoTel, PeoAddr, Peoywy, PeoMemo) VALUES (?, '1', ?, ?, ?, ?)"));
    for (int i = 0; i < 10000; ++i) {
        add.bind(QStringLiteral("客户%1").arg(i)).bind(QStringLiteral("138%1").arg(i, 8, 10, QLatin1Char('0')))
            .bind(QStringLiteral("城东路%1号").arg(i % 500)).bind(QStringLiteral("员工%1").arg(i % 20))
            .bind(QString()).exec();
    }
    const QList<GridColumn> columns = Partners::ListColumns(1);
    for (const auto &[operation, search] : { std::pair{ QStringLiteral("partner_list_10k"), QString() },
                                              std::pair{ QStringLiteral("partner_search_10k"), QStringLiteral("路12号") } }) {
        const KeptQuery query = Partners::ListQuery(1, std::nullopt, search);
        std::vector<double> times;
        for (int i = 0; i < repeat; ++i) {
            QElapsedTimer timer;
            timer.start();
            DataGrid grid;
            grid.setColumns(columns);
            grid.setQuery(query.sql, query.values);
            if (grid.rowCount() == 0)
                throw AppError(operation + QStringLiteral(" listed no partner"));
            times.push_back(double(timer.nsecsElapsed()) / 1e6);
        }
        printMedian(operation, times);
    }
}

// The income and expense list of a month and the grouped sums of a year on 100,000 entries, as
// the sheet opens them; the entries are added for the run only and rolled back.
void benchIncome(int repeat)
{
    Db::Transaction scratch;
    const QStringList activities = Income::ActivityTexts();
    Db::Query add(QStringLiteral("INSERT INTO zjsz (日期, 活动名称, 往来单位, 金额, 经手人, 仓库, 备注) VALUES (?, ?, ?, ?, ?, '总仓库', '')"));
    const QDate first(2020, 1, 1);
    for (int i = 0; i < 100000; ++i) {
        const QString activity = activities[i % activities.size()];
        add.bind(DateText(first.addDays(i % 1800))).bind(activity).bind(QStringLiteral("单位%1").arg(i % 300))
            .bind(Income::StoredAmount(activity, 10 + i % 97)).bind(QStringLiteral("员工%1").arg(i % 20)).exec();
    }
    Income::QueryRequest month;
    month.period = MonthRange(2022, 6);
    Income::QueryRequest year;
    year.period = YearRange(2022);
    year.grouped = true;
    year.periodWord = QStringLiteral("2022年");
    for (const auto &[operation, request] : { std::pair{ QStringLiteral("income_list_100k"), month },
                                              std::pair{ QStringLiteral("income_grouped_100k"), year } }) {
        const Income::QueryResult result = Income::BuildQuery(request);
        QList<GridColumn> columns(2);
        columns[0].field = QStringLiteral("活动名称");
        columns[1].field = result.grouped ? result.amountTitle : QStringLiteral("金额");
        columns[1].footer = GridColumn::Footer::Sum;
        std::vector<double> times;
        for (int i = 0; i < repeat; ++i) {
            QElapsedTimer timer;
            timer.start();
            DataGrid grid;
            grid.setColumns(columns);
            grid.setQuery(result.query.sql, result.query.values);
            if (grid.rowCount() == 0 || grid.footerText(columns[1].field).isEmpty())
                throw AppError(operation + QStringLiteral(" found no entry"));
            times.push_back(double(timer.nsecsElapsed()) / 1e6);
        }
        printMedian(operation, times);
    }
}

// A sales workbook of 10,000 rows read and imported as the import window does, from the file
// to the committed rows; each run's rows are rolled back.
void benchImport(int repeat)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sales.xlsx"));
    lxw_workbook *wb = workbook_new(QFile::encodeName(path).constData());
    lxw_worksheet *ws = workbook_add_worksheet(wb, nullptr);
    const char *titles[] = { "商品大类", "商品名称", "商品规格", "商品编码", "出货数量", "出货单价", "出货日期", "客户", "仓库", "备注" };
    for (int c = 0; c < 10; ++c)
        worksheet_write_string(ws, 0, lxw_col_t(c), titles[c], nullptr);
    for (int r = 1; r <= 10000; ++r) {
        worksheet_write_string(ws, lxw_row_t(r), 0, QStringLiteral("大类%1").arg(r % 20).toUtf8().constData(), nullptr);
        worksheet_write_string(ws, lxw_row_t(r), 1, QStringLiteral("商品%1").arg(r % 500).toUtf8().constData(), nullptr);
        worksheet_write_string(ws, lxw_row_t(r), 2, "规格", nullptr);
        worksheet_write_number(ws, lxw_row_t(r), 3, 6901234500000.0 + r % 500, nullptr);
        worksheet_write_number(ws, lxw_row_t(r), 4, 1 + r % 9, nullptr);
        worksheet_write_number(ws, lxw_row_t(r), 5, 2.5 + r % 7, nullptr);
        worksheet_write_string(ws, lxw_row_t(r), 6, "2022/6/15", nullptr);
        worksheet_write_string(ws, lxw_row_t(r), 7, QStringLiteral("客户%1").arg(r % 300).toUtf8().constData(), nullptr);
        worksheet_write_string(ws, lxw_row_t(r), 8, QStringLiteral("仓库%1").arg(r % 5).toUtf8().constData(), nullptr);
        worksheet_write_string(ws, lxw_row_t(r), 9, "批量导入", nullptr);
    }
    if (workbook_close(wb) != LXW_NO_ERROR)
        throw AppError(QStringLiteral("the import workbook could not be written"));
    MainState state;
    state.SalesMode = 1;
    const ImportTarget target = TargetFor(ImportSource::Sales, state);
    std::vector<double> times;
    for (int i = 0; i < repeat; ++i) {
        Db::Transaction scratch;
        QElapsedTimer timer;
        timer.start();
        const ImportOutcome out = RunImport(Workbook::readFirstSheet(path), target, path);
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
        if (out.kind != ImportOutcome::Kind::Complete || out.written != 10000)
            throw AppError(QStringLiteral("import_10k wrote %1 rows: %2").arg(out.written).arg(out.message));
    }
    printMedian(QStringLiteral("import_10k"), times);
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

// The sales statistics sheets (SalesStatsBench.cpp).
void benchSalesStatistics(const QString &size, int repeat);
// The customer profit sheet (ProfitBench.cpp).
void benchProfit(const QString &size, int repeat);
// The purchase report of 30,000 to 300,000 rows, and the bill designer (BenchReport.cpp).
void benchLedgerReport(int repeat);
void benchDesigner(int repeat);
// The windows from the opener until the data shows (BenchWindows.cpp).
void benchWindows(qint64 rows, const QString &size, int repeat);

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Times the opening of the ledger lists and the entry panels' lookups on generated books."));
    parser.addHelpOption();
    parser.addOption({ QStringLiteral("rows"), QStringLiteral("Ledger rows in all, half in and half out."),
                       QStringLiteral("N"), QStringLiteral("1000000") });
    parser.addOption({ QStringLiteral("repeat"), QStringLiteral("Timed openings per list."), QStringLiteral("K"),
                       QStringLiteral("7") });
    parser.addOption({ QStringLiteral("calls"), QStringLiteral("Timed calls per lookup, each with other inputs."),
                       QStringLiteral("C"), QStringLiteral("200") });
    parser.addOption({ QStringLiteral("stock-rows"),
                       QStringLiteral("Also time the stock and profit query and its floor on books of N ledger rows "
                                      "(e.g. 5000000; generated on first use, which takes minutes). May be repeated."),
                       QStringLiteral("N") });
    parser.addOption({ QStringLiteral("only"),
                       QStringLiteral("Time only the groups whose name holds this text (list, lookups, stock_profit, "
                                      "sales_stats, customer_profit, partners, income, import, warehouse_stock, profit_summaries, "
                                      "repayment, arrears, ledger_report, window_designer)."),
                       QStringLiteral("TEXT") });
    parser.process(app);
    const QString only = parser.value(QStringLiteral("only"));
    const auto wanted = [&](const char *group) { return QLatin1String(group).contains(only); };
    const qint64 rows = positive(parser, QStringLiteral("rows"));
    const int repeat = int(qMin<qint64>(positive(parser, QStringLiteral("repeat")), 1000));
    const int calls = int(qMin<qint64>(positive(parser, QStringLiteral("calls")), 100000));
    QList<qint64> stockRows;
    for (const QString &n : parser.values(QStringLiteral("stock-rows"))) {
        bool ok = false;
        stockRows << n.toLongLong(&ok);
        if (!ok || stockRows.last() <= 0) {
            note(QStringLiteral("--stock-rows wants a positive whole number, not '%1'").arg(n));
            return 2;
        }
    }

    try {
        BenchData::prepare(rows);
        const QString size = BenchData::sizeName(rows);
        if (wanted("list")) {
            benchListOpen(QStringLiteral("list_open_") + size, true, repeat);
            benchListOpen(QStringLiteral("sales_list_open_") + size, false, repeat);
        }
        if (wanted("lookups"))
            benchLookups(size, calls);
        if (wanted("stock_profit"))
            benchStockProfit(size, repeat);
        if (wanted("sales_stats"))
            benchSalesStatistics(size, repeat);
        if (wanted("customer_profit"))
            benchProfit(size, repeat);
        if (wanted("partners"))
            benchPartners(repeat);
        if (wanted("income"))
            benchIncome(repeat);
        if (wanted("import"))
            benchImport(repeat);
        if (wanted("warehouse_stock"))
            benchWarehouseStock(rows, size, repeat);
        if (wanted("profit_summaries"))
            benchProfitSummaries(size, repeat);
        if (wanted("repayment"))
            benchRepayment(size, repeat);
        if (wanted("arrears"))
            benchArrears(size, repeat);
        if (wanted("ledger_report"))
            benchLedgerReport(qMin(repeat, 3));
        if (wanted("window_designer"))
            benchDesigner(qMin(repeat, 3));
        if (wanted("windows"))
            benchWindows(rows, size, qMin(repeat, 3));
        // How the stock query grows with the books, beside its floor on the same books.
        for (const qint64 n : stockRows) {
            BenchData::prepare(n);
            benchStockProfit(BenchData::sizeName(n), repeat);
        }
    } catch (const AppError &e) {
        note(QStringLiteral("bench failed: ") + e.text());
        return 1;
    }
    // Closing lets SQLite tidy its journal away instead of leaving it beside the kept file.
    Udataconn::close();
    return 0;
}
