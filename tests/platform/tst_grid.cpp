// Tests of the data grid: lists of any length, title-click sorting with bound values, footer sums,
// multi-level titles, columns, selection and failing queries.
#include "GridClicks.h"
#include "grid/DataGrid.h"
#include "grid/GridHeader.h"
#include "grid/GridParts.h"
#include "prompt/Prompt.h"

#include <QElapsedTimer>
#include <QHeaderView>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolTip>
#include <QtTest>

#include <sqlite3.h>

namespace {
const QString Conn = QStringLiteral("gridTest");

// What "at once" allows in a test: the speed itself is the benchmark's to measure, and the
// sanitizer build runs several times slower while every test runs beside the others.
#ifdef __SANITIZE_ADDRESS__
constexpr qint64 AtOnceMs = 4000;
#else
constexpr qint64 AtOnceMs = 1000;
#endif

// How many rows the statements have read through passes() since it was last set to 0.
qint64 g_passes = 0;
void countPass(sqlite3_context *context, int, sqlite3_value **)
{
    ++g_passes;
    sqlite3_result_int(context, 1);
}

QVariantList column(const DataGrid &grid, const QString &field)
{
    QVariantList values;
    for (int row = 0; row < grid.rowCount(); ++row)
        values.append(grid.value(row, field));
    return values;
}

GridColumn col(const QString &field, const QString &title, int width = -1)
{
    GridColumn c;
    c.field = field;
    c.title = title;
    c.width = width;
    return c;
}

QString describe(const TitleCell &c)
{
    return QStringLiteral("%1:%2:%3-%4:%5%6")
        .arg(c.level)
        .arg(c.rows)
        .arg(c.first)
        .arg(c.last)
        .arg(c.text, c.own ? QStringLiteral("") : QStringLiteral("*"));
}

void showGrid(DataGrid &grid)
{
    grid.resize(480, 320);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
}

// Clicks a title of the grid at the given fraction of the header's height.
void clickTitle(DataGrid &grid, int column, double atHeight = 0.85, Qt::KeyboardModifiers mods = {})
{
    QHeaderView *header = grid.view()->horizontalHeader();
    const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                    int(header->height() * atHeight));
    QTest::mouseClick(header->viewport(), Qt::LeftButton, mods, at);
}

}

class TstGrid : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void titleCells_data();
    void titleCells();
    void longListsOpenAtOnceInBoundedMemory();
    void longListSortsAsSqliteDoes();
    void longListWithoutKeyReadsRowsByPlace();
    void longListSumsOnAReopenedConnection();
    void deletedRowsLeaveListAndSums();
    void thirteenDigitSumsAreExact();
    void titleClickSortsAlternatelyWithBoundValues();
    void groupCellClickDoesNotSort();
    void wrappedTitlesShowWholeInATallerHeader();
    void sortByUnknownFieldThrowsAndKeepsState();
    void footerSumsWithOneStatement();
    void footerLeavesLastRowVisible();
    void columnsMapFieldsTitlesWidthsAndValues();
    void selectionAndRowSignals();
    void footerFromFetchedRows();
    void cellColourFollowsTheRow();
    void reloadKeepsSortAndRow();
    void clearReleasesTheQuery();
    void failingQueryThrowsAndKeepsGrid();
    void frozenColumnsStayAtTheLeft();
    void cutValueReadsWholeInItsTooltip();
    void tableWidthsShowValuesWhole();
    void choiceByClickHoldsThroughASort();
    void keyMoveChoosesTheRow_data();
    void keyMoveChoosesTheRow();
};

void TstGrid::initTestCase()
{
    Prompt::startRecording();
    QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), Conn);
    d.setDatabaseName(QStringLiteral(":memory:"));
    QVERIFY(d.open());
    sqlite3 *handle = *static_cast<sqlite3 *const *>(d.driver()->handle().constData());
    QCOMPARE(sqlite3_create_function(handle, "passes", 0, SQLITE_UTF8, nullptr, countPass, nullptr, nullptr), SQLITE_OK);
    Db::setDefaultConnectionName(Conn);
    Db::exec(QStringLiteral("CREATE TABLE people (id INTEGER PRIMARY KEY, name TEXT, city TEXT, amount REAL, vip INTEGER)"));
    const QList<QVariantList> rows = {
        { 1, QStringLiteral("O'Neil"), QStringLiteral("北京"), 0.1, 1 },
        { 2, QStringLiteral("Brown"), QStringLiteral("上海"), 0.2, 0 },
        { 3, QStringLiteral("Adams"), QStringLiteral("北京"), 12.5, 0 },
        { 4, QStringLiteral("Clark"), QStringLiteral("广州"), 1000000.25, 1 },
        { 5, QStringLiteral("Young"), QStringLiteral("北京"), QVariant(), 0 },
    };
    for (const QVariantList &r : rows)
        Db::exec(QStringLiteral("INSERT INTO people VALUES (?, ?, ?, ?, ?)"), r);
    Db::exec(QStringLiteral("CREATE TABLE big (n INTEGER, v REAL)"));
    Db::exec(QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 200000) "
                            "INSERT INTO big SELECT x, x * 0.5 FROM c"));
    Db::exec(QStringLiteral("CREATE UNIQUE INDEX big_n ON big (n)"));
}

void TstGrid::cleanupTestCase()
{
    QSqlDatabase::database(Conn, false).close();
    QSqlDatabase::removeDatabase(Conn);
    Prompt::stopRecording();
}

void TstGrid::titleCells_data()
{
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<QStringList>("cells"); // level:rows:first-last:text, "*" marks a group cell

    QTest::newRow("one level") << QStringList{ "a", "b" } << QStringList{ "0:1:0-0:a", "0:1:1-1:b" };
    QTest::newRow("shared top, lone title spans both rows")
        << QStringList{ "金额|进", "金额|出", "备注" }
        << QStringList{ "0:1:0-1:金额*", "0:2:2-2:备注", "1:1:0-0:进", "1:1:1-1:出" };
    QTest::newRow("same top not adjacent")
        << QStringList{ "A|x", "B|y", "A|z" }
        << QStringList{ "0:1:0-0:A*", "0:1:1-1:B*", "0:1:2-2:A*", "1:1:0-0:x", "1:1:1-1:y", "1:1:2-2:z" };
    QTest::newRow("plain title equal to a neighbour's top is not merged")
        << QStringList{ "A|x", "A" } << QStringList{ "0:1:0-0:A*", "0:2:1-1:A", "1:1:0-0:x" };
    QTest::newRow("three levels")
        << QStringList{ "A|B|x", "A|B|y", "A|C|z", "w" }
        << QStringList{ "0:1:0-2:A*", "0:3:3-3:w", "1:1:0-1:B*", "1:1:2-2:C*", "2:1:0-0:x", "2:1:1-1:y", "2:1:2-2:z" };
}

void TstGrid::titleCells()
{
    QFETCH(QStringList, titles);
    QFETCH(QStringList, cells);
    QStringList got;
    for (const TitleCell &c : ::titleCells(titles))
        got.append(describe(c));
    QCOMPARE(got, cells);
}

void TstGrid::longListsOpenAtOnceInBoundedMemory()
{
    // Keyed or not, a list of any length opens knowing its count and reads any row at once.
    for (const bool keyed : { true, false }) {
        DataGrid grid;
        if (keyed)
            grid.setKeyField(QStringLiteral("n"));
        grid.setColumns({ col("n", "n"), col("v", "v") });
        QList<GridColumn> columns = grid.columns();
        columns[1].footer = GridColumn::Footer::Sum;
        grid.setColumns(columns);
        QElapsedTimer timer;
        timer.start();
        grid.setQuery(QStringLiteral("SELECT n, v FROM big WHERE v > ?"), { 0 });
        QVERIFY2(timer.elapsed() < AtOnceMs, qPrintable(QString::number(timer.elapsed())));
        QCOMPARE(grid.rowCount(), 200000);
        // Without a key the list reads by place the rows it does not hold.
        QCOMPARE(grid.canFetchMore(), !keyed);
        QCOMPARE(grid.footerText(QStringLiteral("v")), QStringLiteral("10000050000"));
        QCOMPARE(grid.value(150000, QStringLiteral("n")).toInt(), 150001);
        QCOMPARE(grid.value(199999, QStringLiteral("v")).toDouble(), 100000.0);
        QVERIFY(!grid.value(200000, QStringLiteral("n")).isValid());

        // Rows read far apart are let go again: what is held stays bounded however far one reads.
        for (int row = 0; row < 200000; row += 97)
            QCOMPARE(grid.value(row, QStringLiteral("n")).toInt(), row + 1);
        QVERIFY2(grid.heldRows() <= 10000, qPrintable(QString::number(grid.heldRows())));
        if (!keyed)
            continue;

        // The last row and a chosen row far down are reached at once after a sort.
        grid.setCurrentRow(3);
        timer.restart();
        grid.sortBy(QStringLiteral("v"), Qt::DescendingOrder);
        QCOMPARE(grid.currentValue(QStringLiteral("n")).toInt(), 4);
        QCOMPARE(grid.currentRow(), 199996);
        QCOMPARE(grid.selectedRows(), QList<int>{ 199996 });
        QCOMPARE(grid.value(0, QStringLiteral("n")).toInt(), 200000);
        QVERIFY2(timer.elapsed() < AtOnceMs, qPrintable(QString::number(timer.elapsed())));
        // The sums stay those of the whole list.
        QCOMPARE(grid.footerText(QStringLiteral("v")), QStringLiteral("10000050000"));
        // Choosing by another field finds the rows with one statement.
        grid.selectByValues(QStringLiteral("v"), { 10, 99999.5 }, 10);
        QCOMPARE(grid.selectedRows(), (QList<int>{ 1, 199980 }));
        QCOMPARE(grid.currentRow(), 199980);
    }
}

void TstGrid::longListSortsAsSqliteDoes()
{
    // A keyed list orders its keys itself: nulls, numbers, texts by the column's collation and
    // blobs as SQLite orders them, equal values newest key first.
    Db::exec(QStringLiteral("CREATE TABLE mixed (id INTEGER PRIMARY KEY, folded TEXT COLLATE NOCASE, plain TEXT, "
                            "trimmed TEXT COLLATE RTRIM, amount REAL)"));
    Db::exec(QStringLiteral(
        "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 7000) "
        "INSERT INTO mixed SELECT x * 3, "
        "CASE x % 9 WHEN 0 THEN NULL WHEN 1 THEN 'abc' WHEN 2 THEN 'ABD' WHEN 3 THEN 'Abc' WHEN 4 THEN x % 50 "
        "WHEN 5 THEN 2.5 WHEN 6 THEN x'00ff' WHEN 7 THEN '北京' || (x % 7) ELSE 'z' || x END, "
        "CASE x % 4 WHEN 0 THEN 'b' WHEN 1 THEN 'B' WHEN 2 THEN 'a' ELSE NULL END, "
        "CASE x % 3 WHEN 0 THEN 'x  ' WHEN 1 THEN 'x' ELSE 'w ' END, "
        "CASE x % 5 WHEN 0 THEN NULL WHEN 1 THEN x ELSE (x % 97) * 0.5 END FROM c"));
    // A long list and a short one, with a column more or less.
    for (const QString &list : { QStringLiteral("SELECT id, folded, plain, trimmed, amount, amount * 2 AS twice FROM mixed ORDER BY id"),
                                 QStringLiteral("SELECT id, folded, plain, trimmed, amount FROM mixed WHERE id < 9000 ORDER BY id") }) {
        DataGrid grid;
        grid.setKeyField(QStringLiteral("id"));
        grid.setQuery(list);
        for (const QString &field : grid.fields().mid(1)) {
            for (const Qt::SortOrder order : { Qt::AscendingOrder, Qt::DescendingOrder }) {
                const QString direction = order == Qt::AscendingOrder ? QStringLiteral(" ASC") : QStringLiteral(" DESC");
                grid.sortBy(field, order);
                Db::Query q(QStringLiteral("SELECT id FROM (%1) ORDER BY \"%2\"%3, id DESC").arg(list, field, direction));
                q.exec();
                int row = 0;
                while (q.next()) {
                    if (grid.value(row, QStringLiteral("id")) != q.value(0))
                        QFAIL(qPrintable(QStringLiteral("%1%2: row %3 holds %4, SQLite puts %5 there")
                                             .arg(field, direction).arg(row)
                                             .arg(grid.value(row, QStringLiteral("id")).toString(), q.value(0).toString())));
                    ++row;
                }
                QCOMPARE(row, grid.rowCount());
            }
        }
        QVERIFY(grid.heldRows() <= 10000);
    }
    Db::exec(QStringLiteral("DROP TABLE mixed"));
}

// A long list without a key reads its first rows when it opens and the others by their place as
// they are wanted, and still sums, sorts, reaches its end and finds chosen rows as when read whole.
void TstGrid::longListWithoutKeyReadsRowsByPlace()
{
    Db::exec(QStringLiteral("CREATE TABLE plain (id INTEGER PRIMARY KEY, name TEXT, v REAL)"));
    Db::exec(QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 5000) "
                            "INSERT INTO plain SELECT x, 'n' || (x % 37), 12345678.91 FROM c"));
    const QString list = QStringLiteral("SELECT id, name, v FROM plain WHERE id > ? ORDER BY id DESC");
    DataGrid grid;
    GridColumn v = col("v", "v");
    v.footer = GridColumn::Footer::Sum;
    grid.setColumns({ col("id", "id"), col("name", "name"), v });
    showGrid(grid);
    grid.setQuery(list, { 0 });
    QCOMPARE(grid.rowCount(), 5000);
    QVERIFY2(grid.heldRows() < 2500, qPrintable(QString::number(grid.heldRows())));
    QVERIFY(grid.canFetchMore());
    // Summed apart from the rows, the total keeps its low digits: a plain sum reads 61728394550.0077.
    QCOMPARE(grid.footerText("v"), QStringLiteral("61728394550"));
    for (int row = 4999; row >= 0; row -= 7)
        QCOMPARE(grid.value(row, "id").toInt(), 5000 - row);

    // Ctrl+End reaches the last row and chooses it; rows far down are found by their values.
    QTest::keyClick(grid.view(), Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(grid.currentRow(), 4999);
    QCOMPARE(grid.selectedValues("id"), QVariantList{ 1 });
    grid.selectByValues(QStringLiteral("id"), { 3, 40 }, 3);
    QCOMPARE(grid.selectedRows(), (QList<int>{ 4960, 4997 }));
    QCOMPARE(grid.currentRow(), 4997);

    // A title click orders it as SQLite does; the sums stay; no sort takes it back to its own order.
    clickTitle(grid, 1);
    QCOMPARE(grid.sortField(), QStringLiteral("name"));
    QVariantList sorted;
    Db::Query q(QStringLiteral("SELECT id FROM (%1) ORDER BY name").arg(list), { 0 });
    q.exec();
    while (q.next())
        sorted << q.value(0);
    QCOMPARE(column(grid, "id"), sorted);
    QCOMPARE(grid.footerText("v"), QStringLiteral("61728394550"));
    grid.sortBy(QString(), Qt::AscendingOrder);
    QCOMPARE(grid.value(4999, "id").toInt(), 1);
    GridColumn name = col("name", "name");
    name.footer = GridColumn::Footer::Text;
    grid.setColumns({ col("id", "id"), name, v, col("v", "again") });
    QCOMPARE(grid.footerText("v"), QStringLiteral("61728394550"));

    // Those who read every row (a printout) hold them all at once.
    grid.fetchAll();
    QVERIFY(!grid.canFetchMore());
    QCOMPARE(grid.heldRows(), 5000);
    QCOMPARE(grid.value(4998, "id").toInt(), 2);

    // A grouped list would group again for every read by place, in the table's order or sorted:
    // it is read whole, in one pass.
    for (const auto &[groups, rows] : { std::pair{ "id", 5000 }, std::pair{ "id % 3000", 3000 } }) {
        g_passes = 0;
        grid.setQuery(QStringLiteral("SELECT %1 AS id, count(*) AS name, sum(v) AS v FROM plain WHERE passes() > 0 GROUP BY %1")
                          .arg(QLatin1String(groups)));
        QCOMPARE(grid.rowCount(), rows);
        QCOMPARE(grid.heldRows(), rows);
        QCOMPARE(g_passes, 5000);
    }
    Db::exec(QStringLiteral("DROP TABLE plain"));
}

// A long list's sums come from an aggregate a connection is given once; a connection closed and
// opened again, which SQLite may well put where the old one was, is given it anew.
void TstGrid::longListSumsOnAReopenedConnection()
{
    {
        QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("reopened"));
        other.setDatabaseName(QStringLiteral(":memory:"));
        DataGrid grid;
        GridColumn v = col("v", "v");
        v.footer = GridColumn::Footer::Sum;
        grid.setColumns({ v });
        for (int round = 0; round < 3; ++round) {
            QVERIFY(other.open());
            Db::exec(QStringLiteral("CREATE TABLE t (v REAL)"), {}, other);
            Db::exec(QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 3000) "
                                    "INSERT INTO t SELECT 0.5 FROM c"),
                     {}, other);
            grid.setQuery(QStringLiteral("SELECT v FROM t"), {}, other);
            QVERIFY(grid.canFetchMore());
            QCOMPARE(grid.footerText("v"), QStringLiteral("1500"));
            grid.clear();
            other.close();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("reopened"));
}

void TstGrid::deletedRowsLeaveListAndSums()
{
    // A deleted row at hand leaves the list and its sums as a reload would show them; one not at
    // hand, or a list without keys, reloads.
    Db::exec(QStringLiteral("CREATE TABLE gone (id INTEGER PRIMARY KEY, v REAL, w INTEGER)"));
    Db::exec(QStringLiteral("INSERT INTO gone SELECT n, v, CASE WHEN n % 3 = 0 THEN NULL ELSE n END FROM big"));
    for (const bool keyed : { true, false }) {
        DataGrid grid;
        if (keyed)
            grid.setKeyField(QStringLiteral("id"));
        GridColumn v = col("v", "v");
        v.footer = GridColumn::Footer::Sum;
        GridColumn w = col("w", "w");
        w.footer = GridColumn::Footer::Sum;
        grid.setColumns({ col("id", "id"), v, w });
        showGrid(grid);
        grid.setQuery(QStringLiteral("SELECT id, v, w FROM gone WHERE id > ? AND passes() > 0 ORDER BY id DESC"), { 10 });
        grid.sortBy(QStringLiteral("v"), Qt::AscendingOrder);
        QCOMPARE(grid.value(0, "id").toInt(), 11);
        grid.view()->scrollTo(grid.view()->model()->index(0, 0));
        QCoreApplication::processEvents();
        const QVariantList ids = keyed ? QVariantList{ 12, 15 } : QVariantList{ 12, 15, 13 };
        for (const QVariant &id : ids)
            Db::exec(QStringLiteral("DELETE FROM gone WHERE id = ?"), { id });
        g_passes = 0;
        grid.dropDeleted(ids);
        QCoreApplication::processEvents();
        // The keyed list read no more than the rows it shows again.
        QVERIFY2(keyed ? g_passes < 1000 : g_passes > 100000, qPrintable(QString::number(g_passes)));
        QCOMPARE(grid.rowCount(), Db::scalar(QStringLiteral("SELECT count(*) FROM gone WHERE id > 10")).toInt());
        QCOMPARE(grid.value(0, "id").toInt(), 11);
        QCOMPARE(grid.value(1, "id").toInt(), keyed ? 13 : 14);
        for (const char *field : { "v", "w" })
            QCOMPARE(grid.footerText(field), Db::scalar(QStringLiteral("SELECT sum(%1) FROM gone WHERE id > 10").arg(field)).toString());
        // Only the first rows were at hand: a far one makes the list read again.
        if (keyed) {
            Db::exec(QStringLiteral("DELETE FROM gone WHERE id = 199999"));
            grid.dropDeleted({ 199999 });
            QCOMPARE(grid.rowCount(), Db::scalar(QStringLiteral("SELECT count(*) FROM gone WHERE id > 10")).toInt());
            QCOMPARE(grid.footerText("v"), Db::scalar(QStringLiteral("SELECT sum(v) FROM gone WHERE id > 10")).toString());
        }
    }
    Db::exec(QStringLiteral("DROP TABLE gone"));
}

// Footers of amounts up to thirteen digits are exact at 1/10000 and show no noise, read whole,
// by keys or by place, and after a row is deleted.
void TstGrid::thirteenDigitSumsAreExact()
{
    Db::exec(QStringLiteral("CREATE TABLE owed (id INTEGER PRIMARY KEY, v REAL)"));
    Db::exec(QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 3000) "
                            "INSERT INTO owed SELECT x, CASE x % 3 WHEN 0 THEN 123456789012.34 WHEN 1 THEN 987654321098.76 "
                            "ELSE 941677778787.82 END FROM c"));
    const struct {
        const char *key;
        int rows, decimals;
        const char *sum, *afterDelete;
    } cases[] = {
        { "", 3, 2, "2052788888898.92", "1111111110111.1" },
        { "id", 3, -1, "2052788888898.92", "1111111110111.1" },
        { "id", 3000, 4, "2052788888898920", "2051847211120132.2" },
        { "", 3000, -1, "2052788888898920", "2051847211120132.2" },
    };
    for (const auto &c : cases) {
        DataGrid grid;
        grid.setKeyField(QString::fromLatin1(c.key));
        GridColumn v = col("v", "v");
        v.footer = GridColumn::Footer::Sum;
        v.maxDecimals = c.decimals;
        grid.setColumns({ col("id", "id"), v });
        showGrid(grid);
        grid.setQuery(QStringLiteral("SELECT id, v FROM owed WHERE id <= ? ORDER BY id"), { c.rows });
        QCOMPARE(grid.rowCount(), c.rows);
        QCOMPARE(grid.footerText("v"), QString::fromLatin1(c.sum));
        Db::exec(QStringLiteral("DELETE FROM owed WHERE id = 2"));
        grid.dropDeleted({ 2 });
        QCOMPARE(grid.footerText("v"), QString::fromLatin1(c.afterDelete));
        Db::exec(QStringLiteral("INSERT INTO owed VALUES (2, 941677778787.82)"));
    }
    // Sixteen digits, every one held by the books: a twelve-digit amount with four decimals.
    Db::exec(QStringLiteral("DELETE FROM owed"));
    Db::exec(QStringLiteral("INSERT INTO owed VALUES (1, 60), (2, 37.037), (3, 999999999585.6544)"));
    for (int decimals : { -1, 4 }) {
        DataGrid grid;
        GridColumn v = col("v", "v");
        v.footer = GridColumn::Footer::Sum;
        v.maxDecimals = decimals;
        grid.setColumns({ col("id", "id"), v });
        showGrid(grid);
        grid.setQuery(QStringLiteral("SELECT id, v FROM owed ORDER BY id"));
        QCOMPARE(grid.footerText("v"), QStringLiteral("999999999682.6914"));
    }
    Db::exec(QStringLiteral("DROP TABLE owed"));
}

void TstGrid::titleClickSortsAlternatelyWithBoundValues()
{
    DataGrid grid;
    showGrid(grid);
    QSignalSpy titles(&grid, &DataGrid::titleClicked);
    QSignalSpy loads(&grid, &DataGrid::loaded);
    // A trailing comment and semicolon must survive being wrapped for the sort.
    grid.setQuery(QStringLiteral("SELECT id, name, amount FROM people WHERE name = ? OR city = ? -- list\n;"),
                  { QStringLiteral("O'Neil"), QStringLiteral("北京") });
    QCOMPARE(column(grid, "id"), (QVariantList{ 1, 3, 5 }));

    clickTitle(grid, 1);
    QCOMPARE(grid.sortField(), QStringLiteral("name"));
    QCOMPARE(grid.sortOrder(), Qt::AscendingOrder);
    QCOMPARE(column(grid, "name"), (QVariantList{ "Adams", "O'Neil", "Young" }));
    QCOMPARE(grid.currentRow(), 0);

    clickTitle(grid, 1);
    QCOMPARE(grid.sortOrder(), Qt::DescendingOrder);
    QCOMPARE(column(grid, "name"), (QVariantList{ "Young", "O'Neil", "Adams" }));

    clickTitle(grid, 1);
    QCOMPARE(grid.sortOrder(), Qt::AscendingOrder);

    // Another column starts ascending again.
    clickTitle(grid, 0);
    QCOMPARE(grid.sortField(), QStringLiteral("id"));
    QCOMPARE(grid.sortOrder(), Qt::AscendingOrder);
    QCOMPARE(column(grid, "id"), (QVariantList{ 1, 3, 5 }));

    QCOMPARE(titles.size(), 4);
    QCOMPARE(titles.last().first().toString(), QStringLiteral("id"));
    QCOMPARE(loads.size(), 5);
    QVERIFY(Prompt::texts().isEmpty());

    // A new query drops the sort.
    grid.setQuery(QStringLiteral("SELECT id, name FROM people ORDER BY id DESC"));
    QCOMPARE(grid.sortField(), QString());
    QCOMPARE(column(grid, "id"), (QVariantList{ 5, 4, 3, 2, 1 }));
}

void TstGrid::groupCellClickDoesNotSort()
{
    DataGrid grid;
    grid.setColumns({ col("name", "客户|名称"), col("city", "客户|城市"), col("amount", "金额") });
    showGrid(grid);
    grid.setQuery(QStringLiteral("SELECT name, city, amount FROM people"));
    QSignalSpy titles(&grid, &DataGrid::titleClicked);

    QVERIFY(grid.view()->horizontalHeader()->height() >= 2 * grid.view()->horizontalHeader()->fontMetrics().height());
    clickTitle(grid, 1, 0.2); // on the shared "客户" cell
    QCOMPARE(grid.sortField(), QString());
    QCOMPARE(titles.size(), 0);

    clickTitle(grid, 1, 0.85); // on "城市"
    QCOMPARE(grid.sortField(), QStringLiteral("city"));
    clickTitle(grid, 2, 0.2); // a single-level title fills both rows
    QCOMPARE(grid.sortField(), QStringLiteral("amount"));
    QCOMPARE(titles.size(), 2);
}

void TstGrid::wrappedTitlesShowWholeInATallerHeader()
{
    // A group over two short titles, a long Chinese title and a Latin word, each wider than its column.
    const QString longTitle = QStringLiteral("不允许删除修改已录入的采购记录和销售记录（只允许增加记录）");
    const QString word = QStringLiteral("Membershipstatus");
    DataGrid plain, wrapping;
    for (DataGrid *grid : { &plain, &wrapping }) {
        grid->setColumns({ col("name", "客户|名称"), col("city", "客户|城市"), col("amount", longTitle), col("vip", word) });
        showGrid(*grid);
        grid->setQuery(QStringLiteral("SELECT name, city, amount, vip FROM people"));
    }
    auto *one = static_cast<TitleHeader *>(plain.view()->horizontalHeader());
    auto *many = static_cast<TitleHeader *>(wrapping.view()->horizontalHeader());
    const int oneLineHeight = one->height();
    many->setTitlesWrap(true);
    for (TitleHeader *header : { one, many }) {
        header->resizeSection(2, 90);
        header->resizeSection(3, 40);
    }
    QCoreApplication::processEvents();

    // Not asked, a header keeps its one-line titles, cut with "…", and its height.
    QCOMPARE(one->height(), oneLineHeight);
    QCOMPARE(one->titleLines(2).size(), 1);
    QVERIFY(one->titleLines(2).first().endsWith(QStringLiteral("…")));

    // Asked, every title shows whole, each line within its column, the header tall enough for all.
    const QFontMetrics metrics = many->fontMetrics();
    const auto checkWhole = [&](const char *when) {
        for (const auto &[column, title] : { std::pair{ 0, QStringLiteral("名称") }, std::pair{ 2, longTitle }, std::pair{ 3, word } }) {
            const QStringList lines = many->titleLines(column);
            QVERIFY2(lines.join(QString()) == title, qPrintable(QStringLiteral("%1: %2").arg(when, lines.join(QLatin1Char('/')))));
            // A Chinese line may stand taller than the font's own line, in the font that supplies its characters.
            int tall = 0;
            for (const QString &line : lines) {
                QVERIFY2(metrics.horizontalAdvance(line) <= many->sectionSize(column), qPrintable(line));
                tall += qMax(metrics.height(), metrics.boundingRect(line).height());
            }
            QVERIFY2(tall <= many->height(), when);
        }
    };
    checkWhole("wrapped");
    QVERIFY(many->titleLines(2).size() > 2);
    QVERIFY(many->titleLines(3).size() > 1); // a word longer than its column breaks inside
    QCOMPARE(many->titleLines(0).size(), 1);

    // A narrower column makes the header taller at once; a wider one gives the height back.
    const int before = many->height();
    many->resizeSection(2, 60);
    QCoreApplication::processEvents();
    QVERIFY(many->height() > before);
    checkWhole("narrowed");
    many->resizeSection(2, many->narrowestWidth(longTitle, 3));
    QCoreApplication::processEvents();
    QCOMPARE(many->titleLines(2).size(), 3);
    many->resizeSection(2, many->narrowestWidth(longTitle, 3) - 6);
    QVERIFY(many->titleLines(2).size() > 3);

    // The group keeps the top row alone: a click there does not sort, one on a title under it does.
    QHeaderView *header = wrapping.view()->horizontalHeader();
    const int x = header->sectionViewportPosition(1) + header->sectionSize(1) / 2;
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, 3));
    QCOMPARE(wrapping.sortField(), QString());
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() - 3));
    QCOMPARE(wrapping.sortField(), QStringLiteral("city"));
}

void TstGrid::sortByUnknownFieldThrowsAndKeepsState()
{
    DataGrid grid;
    grid.setQuery(QStringLiteral("SELECT id, name FROM people"));
    grid.sortBy(QStringLiteral("name"), Qt::DescendingOrder);
    QVERIFY_THROWS_EXCEPTION(DbError, grid.sortBy(QStringLiteral("nosuch"), Qt::AscendingOrder));
    QCOMPARE(grid.sortField(), QStringLiteral("name"));
    QCOMPARE(grid.value(0, "name").toString(), QStringLiteral("Young"));

    // An empty field goes back to the query's own order.
    grid.sortBy(QString(), Qt::AscendingOrder);
    QCOMPARE(column(grid, "id"), (QVariantList{ 1, 2, 3, 4, 5 }));
}

void TstGrid::footerSumsWithOneStatement()
{
    DataGrid grid;
    GridColumn label = col("name", "名称");
    label.footer = GridColumn::Footer::Text;
    label.footerText = QStringLiteral("合计");
    GridColumn amount = col("amount", "金额");
    amount.footer = GridColumn::Footer::Sum;
    GridColumn ids = col("id", "编号");
    ids.footer = GridColumn::Footer::Sum;
    grid.setColumns({ label, amount, ids });
    showGrid(grid);

    const QString sql = QStringLiteral("SELECT id, name, amount FROM people WHERE city = ? OR name = ?");
    const QVariantList values{ QStringLiteral("北京"), QStringLiteral("Clark") };
    grid.setQuery(sql, values);
    const double expected = Db::scalar(QStringLiteral("SELECT sum(amount) FROM (") + sql + QStringLiteral(")"), values).toDouble();
    QCOMPARE(grid.footerText("amount"), QString::number(expected, 'g', 15));
    QCOMPARE(grid.footerText("amount"), QStringLiteral("1000012.85"));
    QCOMPARE(grid.footerText("id"), QStringLiteral("13"));
    QCOMPARE(grid.footerText("name"), QStringLiteral("合计"));
    QVERIFY(grid.isFooterShown());

    // Sorting changes no sum.
    grid.sortBy(QStringLiteral("amount"), Qt::DescendingOrder);
    QCOMPARE(grid.footerText("amount"), QStringLiteral("1000012.85"));

    // An ordered list sums the same; a LIMIT after the order still limits the sum.
    grid.setQuery(QStringLiteral("SELECT id, name, amount FROM people WHERE name <> 'x' ORDER BY amount DESC, (id)"));
    QCOMPARE(grid.footerText("id"), QStringLiteral("15"));
    grid.setQuery(QStringLiteral("SELECT id, name, amount FROM people ORDER BY id DESC LIMIT 2"));
    QCOMPARE(grid.footerText("id"), QStringLiteral("9"));
    grid.setQuery(QStringLiteral("SELECT id, name, amount FROM people WHERE name <> 'ORDER BY id LIMIT 1' ORDER BY id"));
    QCOMPARE(grid.footerText("id"), QStringLiteral("15"));

    // 0.1 + 0.2 shows as the short text, not 0.30000000000000004.
    grid.setQuery(QStringLiteral("SELECT id, name, amount FROM people WHERE id <= ?"), { 2 });
    QCOMPARE(grid.footerText("amount"), QStringLiteral("0.3"));

    grid.setQuery(QStringLiteral("SELECT id, name, amount FROM people WHERE name = ?"), { QStringLiteral("nobody") });
    QVERIFY(grid.isEmpty());
    QVERIFY(!grid.isFooterShown());

    // The sums come from the pass that reads the rows: a dear statement runs once, short or long.
    grid.setColumns({ label, amount, ids });
    for (const auto &[key, rows] : { std::pair{ QString(), 5 }, std::pair{ QStringLiteral("n"), 200000 } }) {
        DataGrid counted;
        counted.setKeyField(key);
        GridColumn v = col("v", "v");
        v.footer = GridColumn::Footer::Sum;
        counted.setColumns({ col("n", "n"), v });
        g_passes = 0;
        counted.setQuery(rows == 5 ? QStringLiteral("SELECT id AS n, amount AS v FROM people WHERE passes() > 0")
                                   : QStringLiteral("SELECT n, v FROM big WHERE passes() > 0"));
        QCOMPARE(counted.rowCount(), rows);
        QVERIFY2(g_passes <= rows + counted.heldRows(), qPrintable(QString::number(g_passes)));
        const QString sum = counted.footerText("v");
        QVERIFY(!sum.isEmpty());
        // A window that sets the same columns again before its next query reads nothing for them.
        GridColumn wider = v;
        wider.width = 120;
        g_passes = 0;
        counted.setColumns({ col("n", "n"), wider });
        QCOMPARE(g_passes, 0);
        QCOMPARE(counted.footerText("v"), sum);
    }

    // Without footers on the columns there is no footer row.
    grid.setColumns({ col("id", "编号") });
    grid.setQuery(QStringLiteral("SELECT id FROM people"));
    QVERIFY(!grid.isFooterShown());
}

void TstGrid::footerLeavesLastRowVisible()
{
    DataGrid grid;
    GridColumn n = col("n", "n");
    n.footer = GridColumn::Footer::Sum;
    grid.setColumns({ n });
    showGrid(grid);
    grid.setQuery(QStringLiteral("SELECT n FROM big WHERE n <= ?"), { 60 });
    QVERIFY(grid.isFooterShown());
    QCOMPARE(grid.footerText("n"), QStringLiteral("1830"));
    grid.setCurrentRow(59);
    QTableView *view = grid.view();
    QTest::qWait(0);
    const QRect last = view->visualRect(view->model()->index(59, 0));
    QVERIFY(view->viewport()->rect().contains(last));
    // The footer sits under the rows, not over them.
    const GridFooter *footer = view->findChild<GridFooter *>();
    QVERIFY(footer && footer->isVisible());
    QVERIFY(footer->height() > 0);
    QVERIFY(footer->geometry().top() > view->viewport()->geometry().bottom());
    QVERIFY(view->contentsRect().contains(footer->geometry()));
}

void TstGrid::columnsMapFieldsTitlesWidthsAndValues()
{
    DataGrid grid;
    // With no columns every field shows under its own name, at the default width.
    grid.setQuery(QStringLiteral("SELECT id, name AS 姓名 FROM people"));
    QAbstractItemModel *model = grid.view()->model();
    QCOMPARE(model->columnCount(), 2);
    QCOMPARE(model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("姓名"));
    QCOMPARE(model->headerData(1, Qt::Horizontal, Qt::ToolTipRole).toString(), QStringLiteral("姓名"));  // a cut title reads whole
    // Widths are the column tables' units, at the grid's font.
    const auto px = [&](int units) { return qRound(units * DataGrid::widthScale(grid.view()->fontMetrics())); };
    QCOMPARE(grid.view()->columnWidth(0), px(64));

    GridColumn hidden = col("id", "编号");
    hidden.visible = false;
    GridColumn vip = col("vip", "VIP", 40);
    vip.checkBox = true;
    grid.setColumns({ col("amount", "金额", 90), hidden, vip, col("missing", "无") });
    grid.setQuery(QStringLiteral("SELECT id, name, amount, vip FROM people ORDER BY id"));

    QCOMPARE(model->columnCount(), 4);
    QCOMPARE(grid.view()->columnWidth(0), px(90));
    QVERIFY(grid.view()->isColumnHidden(1));
    QCOMPARE(grid.view()->columnWidth(2), px(40));
    // Numbers as the shortest text, never in the locale's grouping nor cut to 6 digits; null as nothing.
    const auto shown = [&](int row, int column) {
        const QModelIndex index = model->index(row, column);
        return qobject_cast<QStyledItemDelegate *>(grid.view()->itemDelegate())
            ->displayText(index.data(), QLocale(QLocale::Chinese, QLocale::China));
    };
    QCOMPARE(shown(3, 0), QStringLiteral("1000000.25"));
    QCOMPARE(shown(0, 0), QStringLiteral("0.1"));
    // A stored amount of more than 15 digits shows whole; the noise of arithmetic does not show.
    DataGrid numbers;
    numbers.setQuery(QStringLiteral("SELECT 123456789012.3456 AS v UNION ALL SELECT 0.1 * 3 UNION ALL SELECT 1e20"));
    QAbstractItemModel *numberModel = numbers.view()->model();
    QCOMPARE(numberModel->index(0, 0).data().toString(), QStringLiteral("123456789012.3456"));
    QCOMPARE(numberModel->index(1, 0).data().toString(), QStringLiteral("0.3"));
    QCOMPARE(numberModel->index(2, 0).data().toString(), QStringLiteral("100000000000000000000"));
    QVERIFY(model->index(4, 0).data().toString().isEmpty());
    QCOMPARE(model->index(0, 2).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    QCOMPARE(model->index(1, 2).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    QVERIFY(!model->index(0, 3).data().isValid());
    // Fields that are hidden or not shown at all are still readable.
    QCOMPARE(grid.value(2, "id").toInt(), 3);
    QCOMPARE(grid.value(2, "NAME").toString(), QStringLiteral("Adams"));

    // A width the user dragged stays through a reload and shows in columns().
    grid.view()->horizontalHeader()->resizeSection(0, 120);
    grid.reload();
    QCOMPARE(grid.view()->columnWidth(0), 120);
    QCOMPARE(grid.columns().first().width, 120);
    QVERIFY(grid.columns().first().pixelWidth);

    grid.clearColumns();
    QCOMPARE(model->columnCount(), 4);
    QCOMPARE(model->headerData(3, Qt::Horizontal).toString(), QStringLiteral("vip"));
}

void TstGrid::selectionAndRowSignals()
{
    DataGrid grid;
    showGrid(grid);
    grid.setQuery(QStringLiteral("SELECT id, name FROM people ORDER BY id"));
    QSignalSpy clicks(&grid, &DataGrid::cellClicked);
    QCOMPARE(grid.currentRow(), 0);

    clickRow(grid, 3);
    clickRow(grid, 1, Qt::ControlModifier);
    QCOMPARE(grid.selectedRows(), (QList<int>{ 1, 3 }));
    QCOMPARE(grid.currentRow(), 1);
    QCOMPARE(grid.currentValue("name").toString(), QStringLiteral("Brown"));
    clickRow(grid, 4, Qt::ControlModifier);
    clickRow(grid, 3, Qt::ControlModifier); // a second ctrl-click takes the row out again
    QCOMPARE(grid.selectedRows(), (QList<int>{ 1, 4 }));
    clickRow(grid, 0);
    clickRow(grid, 2, Qt::ShiftModifier);
    QCOMPARE(grid.selectedRows(), (QList<int>{ 0, 1, 2 }));
    QCOMPARE(grid.selectedValues("id"), (QVariantList{ 1, 2, 3 }));
    QCOMPARE(clicks.size(), 6);
    QCOMPARE(clicks.last().first().toInt(), 2);

    // A key that moves the row counts as choosing it; setting the row from code does not.
    QTest::keyClick(grid.view(), Qt::Key_Down);
    QCOMPARE(clicks.size(), 7);
    QCOMPARE(clicks.last().first().toInt(), 3);
    // The row a key reaches is the one chosen, the last and first rows too: a delete after
    // Ctrl+End must not take a row chosen before and now out of sight.
    const QList<QPair<QKeySequence, int>> moves = { { QKeySequence(Qt::CTRL | Qt::Key_End), 4 },
                                                    { QKeySequence(Qt::CTRL | Qt::Key_Home), 0 },
                                                    { QKeySequence(Qt::Key_PageDown), 4 },
                                                    { QKeySequence(Qt::Key_PageUp), 0 } };
    // They move up and down only: the columns that name the row stay in sight.
    const int column = grid.view()->currentIndex().column();
    for (const auto &[keys, row] : moves) {
        QTest::keySequence(grid.view(), keys);
        QCOMPARE(grid.currentRow(), row);
        QCOMPARE(grid.view()->currentIndex().column(), column);
        QCOMPARE(grid.selectedRows(), QList<int>{ row });
        QCOMPARE(clicks.last().first().toInt(), row);
    }
    QCOMPARE(clicks.size(), 11);
    grid.setCurrentRow(0);
    QCOMPARE(clicks.size(), 11);
    QCOMPARE(grid.selectedRows(), (QList<int>{ 0 }));
    grid.setCurrentRow(99);
    QCOMPARE(grid.currentRow(), 0);
    grid.setCurrentRow(-1);
    QCOMPARE(grid.currentRow(), -1);

    // Ctrl+End and Ctrl+Home choose the row they reach, as a plain move does: a delete that
    // follows acts on that row, not on the one clicked before.
    clickRow(grid, 1);
    QTest::keyClick(grid.view(), Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(grid.currentRow(), 4);
    QCOMPARE(grid.selectedValues("id"), (QVariantList{ 5 }));
    QTest::keyClick(grid.view(), Qt::Key_Home, Qt::ControlModifier);
    QCOMPARE(grid.selectedValues("id"), (QVariantList{ 1 }));
    QCOMPARE(clicks.last().first().toInt(), 0);
}

void TstGrid::footerFromFetchedRows()
{
    DataGrid grid;
    GridColumn n = col("n", "n");
    n.footer = GridColumn::Footer::Sum;
    GridColumn v = col("v", "v");
    v.footer = GridColumn::Footer::Sum;
    grid.setColumns({ n, v });
    grid.setQuery(QStringLiteral("SELECT n, v FROM big WHERE n <= ?"), { 1000 });
    QCOMPARE(grid.footerText("n"), QStringLiteral("500500"));
    QCOMPARE(grid.footerText("v"), QStringLiteral("250250"));
    // New columns on an open list add up the rows already there.
    grid.setColumns({ v });
    QCOMPARE(grid.footerText("v"), QStringLiteral("250250"));
}

void TstGrid::cellColourFollowsTheRow()
{
    DataGrid grid;
    grid.setQuery(QStringLiteral("SELECT id, name, amount FROM people ORDER BY id"));
    grid.setCellColor([&grid](int row, const QString &field) {
        return field == QLatin1String("amount") && grid.value(row, "amount").toDouble() < 1 ? QColor(Qt::red) : QColor();
    });
    const QAbstractItemModel *m = grid.view()->model();
    QCOMPARE(m->index(0, 2).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
    QVERIFY(!m->index(0, 1).data(Qt::ForegroundRole).isValid());
    QVERIFY(!m->index(2, 2).data(Qt::ForegroundRole).isValid());
}

void TstGrid::reloadKeepsSortAndRow()
{
    DataGrid grid;
    grid.setQuery(QStringLiteral("SELECT id, name FROM people WHERE id <> ?"), { 99 });
    grid.sortBy(QStringLiteral("name"), Qt::DescendingOrder);
    grid.setCurrentRow(2);
    Db::exec(QStringLiteral("INSERT INTO people (id, name) VALUES (6, 'Zed')"));
    grid.reload();
    Db::exec(QStringLiteral("DELETE FROM people WHERE id = 6"));
    QCOMPARE(grid.sortField(), QStringLiteral("name"));
    QCOMPARE(grid.value(0, "name").toString(), QStringLiteral("Zed"));
    QCOMPARE(grid.currentRow(), 2);
    QCOMPARE(grid.values(), (QVariantList{ 99 }));
}

void TstGrid::clearReleasesTheQuery()
{
    Db::exec(QStringLiteral("CREATE TABLE scratch AS SELECT n FROM big WHERE n <= 1000"));
    DataGrid grid;
    grid.setColumns({ col("n", "n") });
    grid.setQuery(QStringLiteral("SELECT n FROM scratch"));
    grid.sortBy(QStringLiteral("n"), Qt::DescendingOrder);
    // No read stays open on the tables between loads, so they can be dropped while shown.
    QCOMPARE(grid.rowCount(), 1000);
    Db::exec(QStringLiteral("DROP TABLE scratch"));

    grid.clear();
    QVERIFY(grid.isEmpty());
    QVERIFY(grid.sql().isEmpty());
    QVERIFY(grid.sortField().isEmpty());
    QCOMPARE(grid.view()->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("n"));
}

void TstGrid::failingQueryThrowsAndKeepsGrid()
{
    DataGrid grid;
    grid.setQuery(QStringLiteral("SELECT id FROM people"));
    QVERIFY_THROWS_EXCEPTION(DbError, grid.setQuery(QStringLiteral("SELECT id FROM nosuch")));
    try {
        grid.setQuery(QStringLiteral("SELEC id FROM people"));
        QFAIL("no error");
    } catch (const DbError &e) {
        QVERIFY(e.text().contains(QStringLiteral("syntax")));
    }
    QCOMPARE(grid.sql(), QStringLiteral("SELECT id FROM people"));
    QCOMPARE(grid.rowCount(), 5);

    // A closed connection is an error, not an empty list.
    QSqlDatabase closed = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("gridClosed"));
    QVERIFY_THROWS_EXCEPTION(DbError, grid.setQuery(QStringLiteral("SELECT 1"), {}, closed));
    closed = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("gridClosed"));
}

// A value its column cuts shows whole under the pointer, in a frozen column too; a value shown
// whole leaves the pointer to the grid's own hint.
void TstGrid::cutValueReadsWholeInItsTooltip()
{
    DataGrid grid;
    grid.setToolTip(QStringLiteral("按 CTRL 或 SHIFT 键实现隔行选取多条记录"));
    grid.setColumns({ col("id", "id", 60), col("name", "name", 90), col("city", "city", 200) });
    showGrid(grid);
    grid.setQuery(QStringLiteral("SELECT id, name || name || name AS name, city FROM people ORDER BY id"));
    GridView *view = static_cast<GridView *>(grid.view());
    const auto tipAt = [&](QTableView *on, int row, int column) {
        QToolTip::hideText();
        const QRect cell = on->visualRect(on->model()->index(row, column));
        QHelpEvent help(QEvent::ToolTip, cell.center(), on->viewport()->mapToGlobal(cell.center()));
        QCoreApplication::sendEvent(on->viewport(), &help);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    const QString name = grid.value(0, "name").toString();
    QCOMPARE(name, QStringLiteral("O'NeilO'NeilO'Neil"));
    // Whole at first; cut once the user narrows the column.
    view->horizontalHeader()->resizeSection(1, view->fontMetrics().horizontalAdvance(name) + 20);
    QVERIFY(tipAt(view, 0, 1) != name);
    view->horizontalHeader()->resizeSection(1, 40);
    QCOMPARE(tipAt(view, 0, 1), name);
    QVERIFY(tipAt(view, 0, 2) != QStringLiteral("北京"));
    // The same in a frozen column.
    grid.setFrozenColumns(2);
    view->frozenView()->horizontalHeader()->resizeSection(1, 40);
    QCOMPARE(tipAt(view->frozenView(), 1, 1), grid.value(1, "name").toString());
}

void TstGrid::frozenColumnsStayAtTheLeft()
{
    DataGrid grid;
    GridColumn id = col("id", "id", 60), name = col("name", "name", 90), city = col("city", "地区|city", 200),
               amount = col("amount", "地区|amount", 200), vip = col("vip", "vip", 200);
    id.footer = GridColumn::Footer::Text;
    id.footerText = QStringLiteral("合计");
    amount.footer = GridColumn::Footer::Sum;
    grid.setColumns({ id, name, city, amount, vip });
    grid.setFrozenColumns(2);
    showGrid(grid);
    grid.setQuery(QStringLiteral("SELECT * FROM people ORDER BY id"));
    GridView *view = static_cast<GridView *>(grid.view());
    QTableView *frozen = view->frozenView();
    QVERIFY(frozen && frozen->isVisible());
    QCOMPARE(frozen->model(), view->model());
    QCOMPARE(frozen->selectionModel(), view->selectionModel());
    QVERIFY(!frozen->isColumnHidden(1) && frozen->isColumnHidden(2) && frozen->isColumnHidden(4));
    const double k = DataGrid::widthScale(grid.view()->fontMetrics());
    QCOMPARE(frozen->width(), qRound(60 * k) + qRound(90 * k));
    // Both title rows, over the same rows as the grid's, whatever the scroll.
    QCOMPARE(frozen->horizontalHeader()->height(), view->horizontalHeader()->height());
    view->horizontalScrollBar()->setValue(view->horizontalScrollBar()->maximum());
    QVERIFY(view->horizontalScrollBar()->value() > 0);
    QCOMPARE(frozen->geometry().left(), view->viewport()->geometry().left());
    QCOMPARE(frozen->verticalScrollBar()->value(), view->verticalScrollBar()->value());

    // A click on a frozen cell is a click on its row; a width dragged there holds for the grid.
    QSignalSpy clicked(&grid, &DataGrid::cellClicked);
    QTest::mouseClick(frozen->viewport(), Qt::LeftButton, {}, frozen->visualRect(frozen->model()->index(2, 1)).center());
    QCOMPARE(clicked.count(), 1);
    QCOMPARE(clicked.first().first().toInt(), 2);
    QCOMPARE(grid.currentRow(), 2);
    frozen->horizontalHeader()->resizeSection(1, 120);
    QCOMPARE(view->columnWidth(1), 120);
    QCOMPARE(frozen->width(), qRound(60 * k) + 120);

    // A title click on a frozen column sorts the grid.
    const QPoint at(frozen->horizontalHeader()->sectionViewportPosition(1) + 20, frozen->horizontalHeader()->height() - 4);
    QTest::mouseClick(frozen->horizontalHeader()->viewport(), Qt::LeftButton, {}, at);
    QCOMPARE(grid.sortField(), QStringLiteral("name"));
    QCOMPARE(grid.value(0, "name").toString(), QStringLiteral("Adams"));

    grid.setFrozenColumns(0);
    QVERIFY(!frozen->isVisible());
}


// The column tables' widths were measured in a smaller font: at the program's font (and a larger
// one) a date, a six-figure amount, an operator's name, a shop's name, a rate, a footer total or caption and two-level
// titles still show whole; widths from a layout file or a drag are kept as they are.
void TstGrid::tableWidthsShowValuesWhole()
{
    // What a title says of its values is the program's to say: here the values this test shows.
    DataGrid::setWidestValueRule([](const QString &title) {
        static const QHash<QString, QString> widest{ { QStringLiteral("出货日期"), QStringLiteral("2026-12-12") },
                                                     { QStringLiteral("发送时间"), QStringLiteral("2026-12-12 23:59:59") },
                                                     { QStringLiteral("合计"), QStringLiteral("-123456.78") },
                                                     { QStringLiteral("出货人"), QStringLiteral("超级用户") },
                                                     { QStringLiteral("利润率"), QStringLiteral("-1000.00%") },
                                                     { QStringLiteral("总仓库12月出货金额"), QStringLiteral("-123456.78") },
                                                     { QStringLiteral("客户"), QStringLiteral("城东农贸批发市场") } };
        return widest.value(title);
    });
    Db::exec(QStringLiteral("CREATE TABLE ledger (day TEXT, stamp TEXT, total REAL, who TEXT, rate TEXT, qty REAL, partner TEXT)"));
    Db::exec(QStringLiteral("INSERT INTO ledger VALUES ('2026-12-12', '2026-12-12 23:59:59', -123456.78, '超级用户', '-100.5%', 3, '城东农贸批发市场'), "
                            "('2026-01-01', '2026-01-01 08:00:00', 987654.32, '李强', ' 12.3%', 4, 'Amy')"));
    const auto tableColumn = [](const char *field, const char *title, int width, GridColumn::Footer footer = GridColumn::Footer::None) {
        GridColumn c = col(QString::fromLatin1(field), QString::fromUtf8(title), width);
        c.footer = footer;
        return c;
    };
    for (const int points : { 0, 14 }) {
        DataGrid grid;
        if (points > 0) {
            QFont f = grid.font();
            f.setPointSize(points);
            grid.setFont(f);
        }
        GridColumn caption = tableColumn("who", "出货人", 50, GridColumn::Footer::Text);
        caption.footerText = QStringLiteral("全部调拨记录合计");
        GridColumn kept = tableColumn("qty", "数量", 45);
        kept.pixelWidth = true;
        grid.setColumns({ tableColumn("day", "出货日期", 62), tableColumn("stamp", "发送时间", 100),
                          tableColumn("total", "合计", 50, GridColumn::Footer::Sum), caption,
                          tableColumn("rate", "利润统计|利润率", 50),
                          tableColumn("total", "销售统计|总仓库12月出货金额", 50, GridColumn::Footer::Sum),
                          tableColumn("partner", "客户", 60), kept });
        showGrid(grid);
        grid.setQuery(QStringLiteral("SELECT * FROM ledger"));
        QTableView *view = grid.view();
        const QFontMetrics fm = view->fontMetrics();
        QVERIFY(DataGrid::widthScale(fm) >= 1.0);
        const auto *delegate = qobject_cast<QStyledItemDelegate *>(view->itemDelegate());
        for (int column = 0; column < 7; ++column) {
            int widest = fm.horizontalAdvance(grid.footerText(grid.columns()[column].field));
            for (int row = 0; row < 2; ++row)
                widest = qMax(widest, fm.horizontalAdvance(delegate->displayText(view->model()->index(row, column).data(), QLocale())));
            const QString title = view->model()->headerData(column, Qt::Horizontal).toString().section('|', -1);
            widest = qMax(widest, title.contains(QStringLiteral("总仓库")) ? view->horizontalHeader()->fontMetrics().horizontalAdvance(title) : 0);
            QVERIFY2(view->columnWidth(column) >= widest + 6,
                     qPrintable(QStringLiteral("%1pt column %2: %3 < %4").arg(points).arg(column).arg(view->columnWidth(column)).arg(widest)));
        }
        QCOMPARE(view->columnWidth(7), 45);
        // A dragged width holds through a reload; the others keep their fit.
        view->horizontalHeader()->resizeSection(0, 40);
        grid.reload();
        QCOMPARE(view->columnWidth(0), 40);
        QVERIFY(grid.columns()[0].pixelWidth);
    }
    Db::exec(QStringLiteral("DROP TABLE ledger"));
    DataGrid::setWidestValueRule({});
}

// A list whose edits act on the clicked row: nothing chosen after a query, and a sort keeps what
// was chosen instead of putting its own first row forward.
void TstGrid::choiceByClickHoldsThroughASort()
{
    DataGrid grid;
    grid.setKeyField(QStringLiteral("id"));
    grid.setChosenByClickOnly(true);
    grid.setQuery(QStringLiteral("SELECT id, name FROM people"));
    QVERIFY(grid.rowCount() > 2);
    QCOMPARE(grid.currentRow(), -1);
    QVERIFY(grid.selectedRows().isEmpty());
    // Footers or widths set on the shown list (as a window does once it sees rows) choose nothing either.
    GridColumn name = col("name", "name");
    name.footer = GridColumn::Footer::Text;
    grid.setColumns({ col("id", "id"), name });
    QCOMPARE(grid.currentRow(), -1);
    QVERIFY(grid.selectedRows().isEmpty());

    grid.setCurrentRow(1);
    grid.setColumns({ col("id", "id"), name, col("city", "city") });
    QCOMPARE(grid.currentRow(), 1);
    const QVariant chosen = grid.currentValue(QStringLiteral("id"));
    for (const Qt::SortOrder order : { Qt::AscendingOrder, Qt::DescendingOrder }) {
        grid.sortBy(QStringLiteral("name"), order);
        QCOMPARE(grid.currentValue(QStringLiteral("id")), chosen);
        QCOMPARE(grid.selectedValues(QStringLiteral("id")), QVariantList{ chosen });
    }
}

void TstGrid::keyMoveChoosesTheRow_data()
{
    QTest::addColumn<bool>("clicked");       // row 2 clicked first; otherwise nothing chosen
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<int>("reached");        // -1: the last row
    QTest::addColumn<QList<int>>("chosen");  // -1: the last row

    const Qt::KeyboardModifiers ctrl(Qt::ControlModifier);
    QTest::newRow("ctrl+end") << true << int(Qt::Key_End) << ctrl << -1 << QList<int>{ -1 };
    QTest::newRow("ctrl+end with nothing chosen") << false << int(Qt::Key_End) << ctrl << -1 << QList<int>{ -1 };
    QTest::newRow("ctrl+home") << true << int(Qt::Key_Home) << ctrl << 0 << QList<int>{ 0 };
    QTest::newRow("ctrl+down") << true << int(Qt::Key_Down) << ctrl << 3 << QList<int>{ 3 };
    QTest::newRow("page down") << true << int(Qt::Key_PageDown) << Qt::KeyboardModifiers() << -2 << QList<int>{ -2 };
    QTest::newRow("down with nothing chosen") << false << int(Qt::Key_Down) << Qt::KeyboardModifiers() << 0 << QList<int>{ 0 };
    QTest::newRow("shift+down adds the row") << true << int(Qt::Key_Down) << Qt::KeyboardModifiers(Qt::ShiftModifier) << 3
                                             << QList<int>{ 2, 3 };
    QTest::newRow("ctrl+shift+end adds the rows") << true << int(Qt::Key_End) << (ctrl | Qt::ShiftModifier) << -1
                                                  << QList<int>{ 2, -1 };
}

// A row reached by a key is chosen as a click chooses it, on a list of any length, and the row
// signal comes once the choice is made, so a delete or an edit acts on what the list highlights.
void TstGrid::keyMoveChoosesTheRow()
{
    QFETCH(bool, clicked);
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(int, reached);
    QFETCH(QList<int>, chosen);

    DataGrid grid;
    grid.setKeyField(QStringLiteral("n"));
    grid.setColumns({ col("n", "n", 200), col("v", "v", 200), col("n", "again", 200) });
    showGrid(grid);
    grid.setQuery(QStringLiteral("SELECT n, v FROM big ORDER BY n"));
    const int last = grid.rowCount() - 1;
    QCOMPARE(last, 199999);
    int column = 0;
    if (clicked) {
        clickRow(grid, 2);
        QCOMPARE(grid.selectedRows(), QList<int>{ 2 });
        column = grid.view()->currentIndex().column();
    } else {
        grid.selectByValues(QStringLiteral("n"), {});
        QCOMPARE(grid.currentRow(), -1);
    }

    QList<QPair<int, QList<int>>> signalled;
    connect(&grid, &DataGrid::cellClicked, &grid, [&](int row) { signalled.append({ row, grid.selectedRows() }); });
    QTest::keyClick(grid.view(), Qt::Key(key), modifiers);

    const int row = grid.currentRow();
    if (reached == -1)
        reached = last;
    else if (reached == -2)
        QVERIFY(row > 3 && row < last);   // a page on, wherever the page ends
    if (reached >= 0)
        QCOMPARE(row, reached);
    for (int &r : chosen)
        r = r == -1 ? last : r == -2 ? row : r;
    const QList<int> selected = grid.selectedRows();
    const QList<int> wanted = chosen.size() == 2 ? [&] {
        QList<int> range;
        for (int r = chosen[0]; r <= chosen[1]; ++r)
            range << r;
        return range;
    }() : chosen;
    QCOMPARE(selected, wanted);
    QCOMPARE(grid.selectedValues(QStringLiteral("n")).constLast().toInt(), wanted.constLast() + 1);
    QCOMPARE(signalled.size(), 1);
    QCOMPARE(signalled[0].first, row);
    QCOMPARE(signalled[0].second, wanted);
    // The cursor keeps its column: the list does not jump sideways to reach a row.
    QCOMPARE(grid.view()->currentIndex().column(), column);
}

QTEST_MAIN(TstGrid)
#include "tst_grid.moc"
