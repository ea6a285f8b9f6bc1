// The stock per warehouse sheet's query on the large books spread over twenty warehouses:
// the warehouse list, the grouped passes, the table the grid shows and the grid's first screen.
#include "BenchWarehouseStock.h"

#include "BenchData.h"

#include "Errors.h"
#include "analysis/UWarehouseStock.h"
#include "data/U_database.h"
#include "data/Udataconn.h"
#include "db/Db.h"
#include "grid/DataGrid.h"
#include "prompt/Prompt.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

// Must match the name BenchData writes, since the copy carries the source's version.
const QString VersionFile = QStringLiteral("bench-data-version");

using BenchData::note;

// Empty when the mark is absent or unreadable; the content is trimmed, so a trailing newline does
// not matter.
QByteArray versionOf(const QString &folder)
{
    QFile mark(folder + QLatin1Char('/') + VersionFile);
    return mark.open(QIODevice::ReadOnly) ? mark.readAll().trimmed() : QByteArray();
}

// Closes any open connection first, so the program's start-up opens the database of the given
// folder. Any recorded message, or a connection left closed, throws.
void openOn(const QString &folder)
{
    Udataconn::close();
    qputenv("TALLBOOK_HOME", QFile::encodeName(folder));
    Prompt::startRecording();
    U_database::PrepareDatabase();
    const QStringList texts = Prompt::texts();
    Prompt::stopRecording();
    if (!texts.isEmpty() || !Udataconn::adoConn().isOpen())
        throw DbError(QStringLiteral("cannot open %1: %2").arg(Udataconn::databasePath(), texts.join(QStringLiteral("; "))));
}

// A copy of the books whose rows are dealt round twenty warehouses, made when the books change.
QString twentyWarehouseCopy(qint64 rows)
{
    const QString source = BenchData::folderFor(rows);
    const QString folder = source + QStringLiteral("-20w");
    // The copy is reused only while it carries the source's non-empty version and its database
    // file exists. A source without a mark always leads to a fresh copy, which throws when the
    // source database is absent.
    const QByteArray version = versionOf(source);
    if (!version.isEmpty() && versionOf(folder) == version
        && QFile::exists(folder + QLatin1Char('/') + Udataconn::DatabaseFileName))
        return folder;
    note(QStringLiteral("spreading the books over twenty warehouses in %1").arg(folder));
    // The shared connection is closed so the source database is not open while it is copied.
    Udataconn::close();
    const QString scratch = folder + QStringLiteral(".part");
    // A leftover scratch folder is removed first, since QFile::copy does not overwrite an existing
    // file.
    QDir(scratch).removeRecursively();
    if (!QDir().mkpath(scratch)
        || !QFile::copy(source + QLatin1Char('/') + Udataconn::DatabaseFileName, scratch + QLatin1Char('/') + Udataconn::DatabaseFileName))
        throw FileError(QStringLiteral("cannot copy the books into %1").arg(scratch));
    openOn(scratch);
    for (const char *pragma : { "PRAGMA journal_mode=OFF", "PRAGMA synchronous=OFF" }) {
        Db::Query q(QString::fromLatin1(pragma));
        q.exec();
    }
    // Each row's warehouse becomes the name prefix plus ID % 20 + 1, so ID 41 goes to warehouse 2.
    Db::exec(QStringLiteral("UPDATE ypRk SET 仓库 = '仓库' || (ID % 20 + 1)"));
    Db::exec(QStringLiteral("UPDATE ypck SET 仓库 = '仓库' || (ID % 20 + 1)"));
    // The outgoing warehouse is always seven on from the incoming one, modulo 20, so no transfer
    // stays in one warehouse: ID 13 moves from 1 into 14.
    Db::exec(QStringLiteral("UPDATE ckdb SET 调入仓库 = '仓库' || (ID % 20 + 1), 调出仓库 = '仓库' || ((ID + 7) % 20 + 1)"));
    // Closed before the mark is written and the folder renamed, with the mark written last. A
    // folder cut short therefore fails the version test and is made again.
    Udataconn::close();
    QFile mark(scratch + QLatin1Char('/') + VersionFile);
    if (!mark.open(QIODevice::WriteOnly) || mark.write(version + '\n') < 0)
        throw FileError(QStringLiteral("cannot write %1").arg(mark.fileName()));
    mark.close();
    QDir(folder).removeRecursively();
    if (!QDir().rename(scratch, folder))
        throw FileError(QStringLiteral("cannot rename %1 to %2").arg(scratch, folder));
    return folder;
}

} // namespace

void benchWarehouseStock(qint64 rows, const QString &size, int repeat)
{
    // The shared connection stays on the twenty-warehouse copy after this run.
    openOn(twentyWarehouseCopy(rows));
    std::vector<double> times;
    for (int i = 0; i < repeat; ++i) {
        QElapsedTimer timer;
        timer.start();
        const std::clock_t cpu = std::clock();
        // What the sheet's "显示所有商品库存(F7)" does with every warehouse ticked.
        WarehouseStockRequest request;
        request.allProducts = true;
        request.warehouses = WarehousesOnBooks();
        DataGrid grid;
        grid.clear();
        const WarehouseStock stock = ComputeWarehouseStock(request);
        // One timer gives three split times, one each after the sums, the stored table and the
        // grid's first screen; the note prints their differences.
        const double computed = double(timer.nsecsElapsed()) / 1e6;
        const WarehouseStockTable table = StoreWarehouseStock(stock, false);
        const double stored = double(timer.nsecsElapsed()) / 1e6;
        QList<GridColumn> columns;
        for (int c = 0; c < stock.warehouses.size(); ++c) {
            GridColumn col;
            col.field = WarehouseStockField(c);
            col.footer = GridColumn::Footer::Sum;
            columns << col;
        }
        grid.setColumns(columns);
        // The grid reads the stored table through the connection the table result names, with no
        // bound values.
        grid.setQuery(table.sql, {}, table.db);
        const int shown = grid.rowCount();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
        // Exactly twenty warehouses are expected, because the copy deals every row over twenty
        // names.
        if (stock.warehouses.size() != 20 || shown == 0)
            throw AppError(QStringLiteral("stock per warehouse found %1 warehouses and %2 rows")
                               .arg(stock.warehouses.size())
                               .arg(stock.rows.size()));
        // The processor time beside it tells a busy machine from a slow query.
        note(QStringLiteral("  stock_per_warehouse #%1: %2 products, %3 ms (sums %4, table %5, grid %6), %7 ms of processor time")
                .arg(i + 1)
                .arg(stock.rows.size())
                .arg(times.back(), 0, 'f', 1)
                .arg(computed, 0, 'f', 1)
                .arg(stored - computed, 0, 'f', 1)
                .arg(times.back() - stored, 0, 'f', 1)
                .arg(double(std::clock() - cpu) * 1000 / CLOCKS_PER_SEC, 0, 'f', 1));
        grid.clear();
    }
    BenchData::printMedian(QStringLiteral("stock_per_warehouse_20w_") + size, times);
}
