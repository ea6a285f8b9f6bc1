// Tests of the list printer: what it takes from a grid, how it pages a list (titles, page
// texts, footer, scaling, wrapping), and that the PDF, printer and preview outputs come out.
#include "grid/DataGrid.h"
#include "prompt/Prompt.h"
#include "report/GridPrinter.h"
#include "report/GridPrinterPreview.h"
#include "report/OutputProgress.h"
#include "report/ScaledText.h"
#include "DrawnTexts.h"
#include "TestSupport.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QScrollArea>
#include <QSqlDatabase>
#include <QStandardPaths>
#include <QTableView>
#include <QtTest>

namespace {
// Builds an in-memory SQLite table of ListRows goods in initTestCase and reads it through a
// DataGrid, while most other tests hand layoutGridPages a GridPrintData they build themselves and
// check the boxes it places. Layouts are checked by box kind, row, column and rectangle in
// millimetres, using the boxesOf filters and the inside test. Rendered output is checked by
// drawing onto a DrawnTexts device, which records each drawn run. PDF output is checked by
// counting page objects in the written file. Prompt::answerNextFile answers the next file dialog
// ahead of time, and OutputProgress::setHook scripts when a long output stops.
const QString Conn = QStringLiteral("gridPrinterTest");
const int ListRows = 300; // rows for several printed pages

using Kind = GridPrintBox::Kind;

// Returns the page's boxes of one kind in the order the page holds them, so indexes such as
// cells[i] and cells[i + 2] keep the row-by-row, column-by-column order of the layout.
QList<GridPrintBox> boxesOf(const GridPrintPage &page, Kind kind)
{
    QList<GridPrintBox> out;
    for (const GridPrintBox &b : page.boxes) {
        if (b.kind == kind)
            out.append(b);
    }
    return out;
}

// Joins the boxes of one kind from every page, first page first, so cells from different pages can
// be indexed as one list.
QList<GridPrintBox> boxesOf(const GridPrintLayout &layout, Kind kind)
{
    QList<GridPrintBox> out;
    for (const GridPrintPage &p : layout.pages)
        out += boxesOf(p, kind);
    return out;
}

// A list of the given rows with three plain columns; texts as given for the first column.
GridPrintData plainData(int rows, const QStringList &titles = { QStringLiteral("品名"), QStringLiteral("数量"),
                                                                 QStringLiteral("金额") })
{
    GridPrintData d;
    d.titles = titles;
    // Every column starts 80 wide, so a test that needs other widths overwrites d.widths after
    // this call.
    for (int c = 0; c < titles.size(); ++c)
        d.widths.append(80);
    for (int r = 0; r < rows; ++r) {
        QList<GridPrintCell> cells;
        for (int c = 0; c < titles.size(); ++c)
            cells.append({ QStringLiteral("r%1c%2").arg(r).arg(c), c == 0 ? Qt::AlignLeft : Qt::AlignRight });
        d.rows.append(cells);
    }
    return d;
}

GridPrintOptions a5Options()
{
    GridPrintOptions o;
    // A5 paper of 148 x 210 mm with 10 mm on every side; pagingRepeatsTitlesAndNumbersPages checks
    // that the layout reports this paper size back.
    o.pageLayout = gridPageLayout(QSizeF(148, 210), QMarginsF(10, 10, 10, 10));
    // A fixed date, so "&[Date]" always expands to "2024-03-05" and the expected texts can be
    // written out in full.
    o.date = QDate(2024, 3, 5);
    return o;
}

// A visible column with a field, a title and a width, 80 unless given; a '|' in the title makes it
// a two-level title.
GridColumn col(const QString &field, const QString &title, int width = 80)
{
    GridColumn c;
    c.field = field;
    c.title = title;
    c.width = width;
    return c;
}

bool inside(const QRectF &outer, const QRectF &inner)
{
    // Edges may cross by up to 1e-6 mm, so rounding in the layout's sums of heights and widths
    // does not fail a box that ends exactly on the body's edge.
    return inner.left() >= outer.left() - 1e-6 && inner.right() <= outer.right() + 1e-6
           && inner.top() >= outer.top() - 1e-6 && inner.bottom() <= outer.bottom() + 1e-6;
}

// The first line of a page's boxes that is not drawn whole between its box's sides at the given resolution.
QString lineDrawnOutside(const GridPrintLayout &layout, int page, int dpi)
{
    // Draws the page at the given resolution and collects what was drawn. Each box's millimetre
    // rectangle is scaled to pixels, and every line of the box is expected to fit between that
    // rectangle's left and right sides. The result is empty when every line fits.
    DrawnTexts device(layout.paperMm, dpi);
    {
        // The painter lives in its own block so it ends, and the drawing is finished, before the
        // device's runs are read below.
        QPainter painter(&device);
        renderGridPage(painter, layout.pages.at(page), device.pxPerMm());
    }
    // The same pixels-per-millimetre factor the page was rendered with, so the expected rectangles
    // match the drawn ones at 96 and at 300 dpi alike.
    const double k = device.pxPerMm();
    QList<ExpectedText> expected;
    for (const GridPrintBox &b : layout.pages.at(page).boxes)
        for (const QString &line : b.lines)
            expected << ExpectedText{ QString(), line, QRectF(b.rect.x() * k, b.rect.y() * k, b.rect.width() * k, b.rect.height() * k),
                                      ExpectedText::Within::Sides };
    return textDrawnOutside(device.runs(), expected);
}

// Counts the pages of a written PDF. It returns -1 when the file cannot be opened or does not
// begin with the "%PDF" header, so a missing or failed output never compares equal to a page
// count.
int pdfPageCount(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray bytes = f.readAll();
    if (!bytes.startsWith("%PDF"))
        return -1;
    // The negative lookahead keeps "/Type /Pages", the page-tree node, from being counted as a
    // page; only the leaf page objects match.
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?![a-zA-Z])"));
    return int(QString::fromLatin1(bytes).count(page));
}
}

class TstGridPrinter : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void pageTextMarks_data();
    void pageTextMarks();
    void takesWhatTheGridShows();
    void pagingRepeatsTitlesAndNumbersPages();
    void twoLevelTitlesSpanTheirColumns();
    void footerFollowsTheLastRow();
    void columnsScaleToThePage_data();
    void columnsScaleToThePage();
    void longTextStretchesItsRow();
    void figuresPrintWholeOrAsHashes_data();
    void figuresPrintWholeOrAsHashes();
    void figuresTakeRoomFromOtherColumns();
    void narrowTitleTakesSpareWidth();
    void listGivesEachColumnItsRoom_data();
    void listGivesEachColumnItsRoom();
    void previewTurnsThePage();
    void scaledTextDrawsAsMeasured();
    void writesPdfAndPrinterPages();
    void previewShowsPagesAndExports();
    void previewKeysTurnPages();
    void previewShowsAnyPageWhole();
    void longListShowsProgressAndStops();

private:
    // The test's own home folder; outputs such as list.pdf are written under it through
    // m_home->file.
    std::unique_ptr<TestHome> m_home;
    // Returns a new grid that the caller owns; every caller wraps it in a std::unique_ptr.
    DataGrid *makeGrid();
};

void TstGridPrinter::initTestCase()
{
    // The home folder is made before anything else, so every later test can write its files into
    // it.
    m_home = std::make_unique<TestHome>();
    // A named connection to a memory database, which lives only as long as the connection stays
    // open; the Db helpers are then pointed at it by name.
    QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), Conn);
    d.setDatabaseName(QStringLiteral(":memory:"));
    QVERIFY(d.open());
    Db::setDefaultConnectionName(Conn);
    Db::exec(QStringLiteral("CREATE TABLE goods (id INTEGER PRIMARY KEY, name TEXT, qin REAL, qout REAL, "
                            "amount REAL, secret TEXT, ok INTEGER)"));
    // A recursive CTE counts x from 1 to ListRows and inserts one row for each x. qin is x * 0.5,
    // qout is 1, amount is 0.1 and ok is x % 2, so ok is 1 on odd ids and 0 on even ones. For x =
    // 300 this gives the name "货品300" and qin 150.
    Db::exec(QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < %1) "
                            "INSERT INTO goods SELECT x, '货品' || x, x * 0.5, 1, 0.1, 'hidden', x % 2 FROM c")
                 .arg(ListRows));
}

void TstGridPrinter::cleanupTestCase()
{
    // database(Conn, false) gives a handle without opening it; the temporary handle is gone by the
    // end of the statement. That matters because removeDatabase warns about a connection still in
    // use while any handle exists.
    QSqlDatabase::database(Conn, false).close();
    QSqlDatabase::removeDatabase(Conn);
    m_home.reset();
}

DataGrid *TstGridPrinter::makeGrid()
{
    auto *grid = new DataGrid;
    GridColumn name = col(QStringLiteral("name"), QStringLiteral("品名"), 120);
    name.footer = GridColumn::Footer::Text;
    name.footerText = QStringLiteral("合计");
    // A hidden column placed between the two "数量" columns; takesWhatTheGridShows expects the
    // printed data to leave it out.
    GridColumn hidden = col(QStringLiteral("secret"), QStringLiteral("数量|密"));
    hidden.visible = false;
    GridColumn qin = col(QStringLiteral("qin"), QStringLiteral("数量|进货"));
    qin.footer = GridColumn::Footer::Sum;
    GridColumn amount = col(QStringLiteral("amount"), QStringLiteral("金额"));
    amount.footer = GridColumn::Footer::Sum;
    GridColumn ok = col(QStringLiteral("ok"), QStringLiteral("审核"), 40);
    ok.checkBox = true;
    // Columns in grid order: name, qin, secret (hidden), qout, amount, ok. Without the hidden one
    // the printed indexes are 0 = name, 1 = qin, 2 = qout, 3 = amount, 4 = ok.
    grid->setColumns({ name, qin, hidden, col(QStringLiteral("qout"), QStringLiteral("数量|出货")), amount, ok });
    grid->setQuery(QStringLiteral("SELECT * FROM goods ORDER BY id"));
    return grid;
}

void TstGridPrinter::pageTextMarks_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    // Given page 3 of 12, "&[Page]" becomes 3 and "&[Pages]" becomes 12.
    QTest::newRow("page of pages") << QStringLiteral("第&[Page]页 共&[Pages]页") << QStringLiteral("第3页 共12页");
    QTest::newRow("date") << QStringLiteral("打印日期：&[Date]") << QStringLiteral("打印日期：2024-03-05");
    // Marks are matched without regard to case, and each occurrence is replaced, not only the
    // first.
    QTest::newRow("repeated, any case") << QStringLiteral("&[page]/&[PAGES] &[Page]") << QStringLiteral("3/12 3");
    // Neither an unknown mark such as "&[Time]" nor "& [Page]" with a space is a mark, so the text
    // comes back unchanged.
    QTest::newRow("no marks") << QStringLiteral("&[Time] & [Page]") << QStringLiteral("&[Time] & [Page]");
}

void TstGridPrinter::pageTextMarks()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    // The expected strings in the data rows assume date 2024-03-05, page 3 and 12 pages, as passed
    // here.
    QCOMPARE(gridPageText(text, QDate(2024, 3, 5), 3, 12), expected);
}

void TstGridPrinter::takesWhatTheGridShows()
{
    std::unique_ptr<DataGrid> grid(makeGrid());
    // Reads titles, widths, rows and footer from the grid as shown; the hidden column is absent
    // from every list.
    const GridPrintData d = GridPrintData::fromGrid(*grid);

    // The hidden column is left out, so the two "数量" columns become neighbours.
    QCOMPARE(d.titles, (QStringList{ "品名", "数量|进货", "数量|出货", "金额", "审核" }));
    // The widths as the grid shows them, at its font.
    const double k = DataGrid::widthScale(grid->view()->fontMetrics());
    // The expected widths scale the grid's own widths by its font's factor and round them, for
    // example qRound(120 * k) for the name column.
    QList<double> shown;
    for (int w : { 120, 80, 80, 80, 40 })
        shown << qRound(w * k);
    QCOMPARE(d.widths, shown);
    QCOMPARE(d.rows.size(), ListRows);
    const QList<GridPrintCell> &last = d.rows.last();
    // The last row is id 300: name "货品300", qin 300 * 0.5 = 150 and amount 0.1.
    QCOMPARE(last[0].text, QStringLiteral("货品300"));
    QCOMPARE(last[1].text, QStringLiteral("150"));
    QCOMPARE(last[3].text, QStringLiteral("0.1"));
    QCOMPARE(last[0].alignment, Qt::AlignLeft);
    QCOMPARE(last[1].alignment, Qt::AlignRight);
    // A check-box column prints "√" when set and an empty text when not. Row 0 is id 1, so ok = 1;
    // row 1 is id 2, so ok = 0.
    QCOMPARE(d.rows[0][4].text, QStringLiteral("√"));
    QCOMPARE(d.rows[1][4].text, QString());

    // One footer cell for each printed column, hidden ones left out.
    QCOMPARE(d.footer.size(), 5);
    QCOMPARE(d.footer[0].text, QStringLiteral("合计"));
    QCOMPARE(d.footer[1].text, grid->footerText(QStringLiteral("qin")));
    // qin sums 0.5 * (1 + ... + 300) = 0.5 * 45150 = 22575, which is the same text the grid's own
    // footer shows.
    QCOMPARE(d.footer[1].text, QStringLiteral("22575"));
    // amount sums 300 * 0.1 = 30, and the footer cell keeps the column's right alignment.
    QCOMPARE(d.footer[3].text, QStringLiteral("30"));
    QCOMPARE(d.footer[3].alignment, Qt::AlignRight);
    // qout has no footer, so its footer cell is empty.
    QCOMPARE(d.footer[2].text, QString());

    // An empty list shows no footer, and prints none.
    grid->setQuery(QStringLiteral("SELECT * FROM goods WHERE id < 0"));
    // With no rows the titles are still read, all 5 visible ones, but the footer is dropped.
    const GridPrintData empty = GridPrintData::fromGrid(*grid);
    QVERIFY(empty.rows.isEmpty());
    QVERIFY(empty.footer.isEmpty());
    QCOMPARE(empty.titles.size(), 5);
}

void TstGridPrinter::pagingRepeatsTitlesAndNumbersPages()
{
    GridPrintData d = plainData(120);
    // A footer of three cells to match the three columns; the third is a default cell.
    d.footer = { { QStringLiteral("合计"), Qt::AlignLeft }, { QStringLiteral("99"), Qt::AlignRight }, {} };
    GridPrintOptions o = a5Options();
    o.title = QStringLiteral("进货明细");
    o.textBefore = QStringLiteral("仓库：总仓");
    o.textAfter = QStringLiteral("制表人：张三");
    o.pageHeader.right = QStringLiteral("&[Date]");
    o.pageFooter.center = QStringLiteral("第&[Page]页 共&[Pages]页");

    // The layout splits the 120 rows over as many A5 pages as they need.
    const GridPrintLayout layout = layoutGridPages(d, o);
    const int pages = int(layout.pages.size());
    QVERIFY2(pages >= 3, qPrintable(QString::number(pages)));
    QCOMPARE(layout.paperMm, QSizeF(148, 210));

    // The row expected next; it carries over from page to page, so any row that is skipped,
    // repeated or split makes a comparison fail.
    int nextRow = 0;
    for (int p = 0; p < pages; ++p) {
        const GridPrintPage &page = layout.pages[p];
        const QList<GridPrintBox> titles = boxesOf(page, Kind::ColumnTitle);
        const QList<GridPrintBox> cells = boxesOf(page, Kind::Cell);
        QCOMPARE(titles.size(), 3);
        QVERIFY(!cells.isEmpty());
        // The titles stand above the page's first row.
        for (const GridPrintBox &t : titles)
            QVERIFY(t.rect.bottom() <= cells.first().rect.top() + 1e-6);
        // Rows follow on without a gap or a repeat, every row whole on one page.
        for (int i = 0; i < cells.size(); i += 3) {
            // Each row has three cells in column order, so the first and third cells of a group
            // must carry the same row. A row split across a page break would break this.
            QCOMPARE(cells[i].row, nextRow);
            QCOMPARE(cells[i + 2].row, nextRow);
            ++nextRow;
        }
        // Everything except the page header and footer must lie inside the body rectangle between
        // the margins.
        for (const GridPrintBox &b : page.boxes) {
            if (b.kind != Kind::PageHeader && b.kind != Kind::PageFooter)
                QVERIFY2(inside(layout.bodyMm, b.rect), qPrintable(b.text));
        }
        const QList<GridPrintBox> footer = boxesOf(page, Kind::PageFooter);
        QCOMPARE(footer.size(), 1);
        QCOMPARE(footer[0].text, QStringLiteral("第%1页 共%2页").arg(p + 1).arg(pages));
        QCOMPARE(footer[0].alignment, Qt::AlignHCenter);
        // The page footer lies below the body and the page header lies above it.
        QVERIFY(footer[0].rect.top() >= layout.bodyMm.bottom());
        const QList<GridPrintBox> header = boxesOf(page, Kind::PageHeader);
        QCOMPARE(header.size(), 1);
        QCOMPARE(header[0].text, QStringLiteral("2024-03-05"));
        QVERIFY(header[0].rect.bottom() <= layout.bodyMm.top());
        // The title and the text before print only on the first page; the text after prints only
        // on the last.
        QCOMPARE(boxesOf(page, Kind::Title).size(), p == 0 ? 1 : 0);
        QCOMPARE(boxesOf(page, Kind::TextBefore).size(), p == 0 ? 1 : 0);
        QCOMPARE(boxesOf(page, Kind::TextAfter).size(), p == pages - 1 ? 1 : 0);
    }
    // After the last page all 120 rows have been seen exactly once.
    QCOMPARE(nextRow, 120);

    const GridPrintPage &first = layout.pages.first();
    // On the first page the order from top to bottom is title, text before, then column titles.
    QVERIFY(boxesOf(first, Kind::Title)[0].rect.bottom() <= boxesOf(first, Kind::TextBefore)[0].rect.top());
    QVERIFY(boxesOf(first, Kind::TextBefore)[0].rect.bottom() <= boxesOf(first, Kind::ColumnTitle)[0].rect.top());
    const GridPrintPage &lastPage = layout.pages.last();
    // On the last page the list's footer row comes before the text after.
    QVERIFY(boxesOf(lastPage, Kind::Footer)[0].rect.bottom() <= boxesOf(lastPage, Kind::TextAfter)[0].rect.top());
}

void TstGridPrinter::twoLevelTitlesSpanTheirColumns()
{
    // Five columns give seven title boxes: "品名" and "单价" on one level, the group "数量" over "进货"
    // and "出货", and the group "金额" over its own "进货".
    const GridPrintData d = plainData(2, { "品名", "数量|进货", "数量|出货", "单价", "金额|进货" });
    const GridPrintLayout layout = layoutGridPages(d, a5Options());
    QCOMPARE(layout.pages.size(), 1);
    const QList<GridPrintBox> titles = boxesOf(layout, Kind::ColumnTitle);
    // Finds a title by text and first column; both are needed because "进货" appears under columns 1
    // and 4. A default box comes back when none matches.
    auto find = [&](const QString &text, int column) {
        for (const GridPrintBox &b : titles) {
            if (b.text == text && b.column == column)
                return b;
        }
        return GridPrintBox();
    };
    const GridPrintBox name = find("品名", 0);
    const GridPrintBox qty = find("数量", 1);
    const GridPrintBox qin = find("进货", 1);
    const GridPrintBox qout = find("出货", 2);
    const GridPrintBox price = find("单价", 3);
    const GridPrintBox money = find("金额", 4);
    QCOMPARE(titles.size(), 7);

    // "数量" stands over both of its columns; "金额" is a group of its own though it has one column.
    QCOMPARE(qty.lastColumn, 2);
    QCOMPARE(qty.level, 0);
    QCOMPARE(qty.rect.left(), qin.rect.left());
    QCOMPARE(qty.rect.right(), qout.rect.right());
    QCOMPARE(qin.rect.top(), qty.rect.bottom());
    QCOMPARE(qin.level, 1);
    // A group with one column ends at its own column, 4.
    QCOMPARE(money.lastColumn, 4);
    // One-level titles reach down through both rows.
    QCOMPARE(name.rect.top(), qty.rect.top());
    QCOMPARE(name.rect.bottom(), qin.rect.bottom());
    QCOMPARE(price.rect.height(), name.rect.height());
    // The first row of cells starts under the titles, each cell under its column.
    const QList<GridPrintBox> cells = boxesOf(layout, Kind::Cell);
    // With rows of three cells, cells[0] is row 0 column 0 and cells[2] is row 0 column 2, the
    // column under "出货".
    QCOMPARE(cells[0].rect.top(), name.rect.bottom());
    QCOMPARE(cells[2].rect.left(), qout.rect.left());
    QCOMPARE(cells[2].rect.width(), qout.rect.width());
}

void TstGridPrinter::footerFollowsTheLastRow()
{
    // 200 rows, enough for more than one A5 page.
    GridPrintData d = plainData(200);
    d.footer = { { QStringLiteral("合计"), Qt::AlignLeft }, {}, { QStringLiteral("1234.5"), Qt::AlignRight } };
    const GridPrintLayout many = layoutGridPages(d, a5Options());
    QVERIFY(many.pages.size() > 1);
    // No page before the last has a footer row.
    for (int p = 0; p + 1 < many.pages.size(); ++p)
        QVERIFY(boxesOf(many.pages[p], Kind::Footer).isEmpty());
    const GridPrintPage &last = many.pages.last();
    const QList<GridPrintBox> footer = boxesOf(last, Kind::Footer);
    QCOMPARE(footer.size(), 3);
    QCOMPARE(footer[2].text, QStringLiteral("1234.5"));
    QCOMPARE(footer[2].alignment, Qt::AlignRight);
    // The footer cells are drawn with frames like the cells above them.
    QVERIFY(footer[2].framed);
    // The footer begins exactly where the last row of cells ends, with no gap.
    QCOMPARE(footer[0].rect.top(), boxesOf(last, Kind::Cell).last().rect.bottom());

    // Rows that fill the first page exactly push the footer to a page of its own, under repeated titles.
    const int perPage = int(boxesOf(many.pages.first(), Kind::Cell).size()) / 3;
    // perPage is the number of rows that fill the first page, so this list fills page 1 exactly
    // and leaves no room for the footer there.
    GridPrintData full = plainData(perPage);
    full.footer = d.footer;
    const GridPrintLayout layout = layoutGridPages(full, a5Options());
    // The footer alone fills a second page, which still repeats the three column titles above it.
    QCOMPARE(layout.pages.size(), 2);
    QCOMPARE(boxesOf(layout.pages[0], Kind::Cell).size(), perPage * 3);
    QVERIFY(boxesOf(layout.pages[0], Kind::Footer).isEmpty());
    QCOMPARE(boxesOf(layout.pages[1], Kind::ColumnTitle).size(), 3);
    QCOMPARE(boxesOf(layout.pages[1], Kind::Footer).size(), 3);
}

void TstGridPrinter::columnsScaleToThePage_data()
{
    QTest::addColumn<int>("columns");
    QTest::addColumn<double>("widthPx");
    QTest::addColumn<bool>("fit");
    QTest::addColumn<bool>("fills");
    QTest::addColumn<bool>("fontShrinks");
    // 20 columns at 100 px with the first at 200 px: 21 * 100 * 25.4 / 96 = 555.6 mm, far wider
    // than the page. The columns shrink to fit, and the font shrinks too, whether or not
    // fitToPageWidth is set.
    QTest::newRow("wide grid shrinks") << 20 << 100.0 << true << true << true;
    // 2 columns at 120 and 60 px make 180 px, or 47.6 mm. With fitToPageWidth they grow to fill
    // the body while the font keeps its size.
    QTest::newRow("narrow grid grows") << 2 << 60.0 << true << true << false;
    // Without fitToPageWidth a narrow grid keeps its own 47.6 mm.
    QTest::newRow("narrow grid kept") << 2 << 60.0 << false << false << false;
    QTest::newRow("wide grid shrinks anyway") << 20 << 100.0 << false << true << true;
    // 200 columns still fill the page; the font shrinks but never below 6 pt, as the test asserts.
    QTest::newRow("very wide grid, smallest font") << 200 << 100.0 << true << true << true;
}

void TstGridPrinter::columnsScaleToThePage()
{
    QFETCH(int, columns);
    QFETCH(double, widthPx);
    QFETCH(bool, fit);
    QFETCH(bool, fills);
    QFETCH(bool, fontShrinks);

    QStringList titles;
    for (int c = 0; c < columns; ++c)
        titles.append(QStringLiteral("列%1").arg(c));
    GridPrintData d = plainData(3, titles);
    // Column 0 is twice as wide as each other column, so the total is columns + 1 widths and the
    // 2:1 ratio is checked after scaling.
    for (int c = 0; c < columns; ++c)
        d.widths[c] = c == 0 ? 2 * widthPx : widthPx;
    GridPrintOptions o = a5Options();
    o.fitToPageWidth = fit;
    const GridPrintLayout layout = layoutGridPages(d, o);

    double total = 0;
    for (double w : layout.columnWidthsMm)
        total += w;
    // Screen pixels at 96 per inch turned into millimetres, for the case where the grid is not
    // scaled.
    const double natural = (columns + 1) * widthPx * 25.4 / 96;
    QCOMPARE(layout.columnWidthsMm.size(), columns);
    QVERIFY(qAbs(total - (fills ? layout.bodyMm.width() : natural)) < 1e-6);
    // The proportions of the screen stay.
    QVERIFY(qAbs(layout.columnWidthsMm[0] - 2 * layout.columnWidthsMm[1]) < 1e-6);
    const QList<GridPrintBox> cells = boxesOf(layout, Kind::Cell);
    // The last cell's right edge, measured from the body's left edge, equals the sum of the column
    // widths, so no gap or overlap builds up from column to column.
    QCOMPARE(cells.last().rect.right() - layout.bodyMm.left(), total);
    const double pt = cells.first().font.pointSizeF();
    // The font shrinks only when the columns had to be narrowed below their own widths.
    QCOMPARE(pt < o.font.pointSizeF(), fontShrinks);
    QVERIFY(pt >= 6.0);
}

// A warehouse column as narrow as its numbers: on a page with room beside the grid its title
// prints on one line; on a page without, the grid still fits the page.
void TstGridPrinter::narrowTitleTakesSpareWidth()
{
    GridPrintData d = plainData(2, { QStringLiteral("品名"), QStringLiteral("A1south"), QStringLiteral("东区仓库") });
    // Two 12-wide columns; the test expects the spare room on the page beside them to keep their
    // titles on one line.
    d.widths = { 80, 12, 12 };
    for (const GridPrintBox &b : boxesOf(layoutGridPages(d, a5Options()), Kind::ColumnTitle))
        QVERIFY2(b.lines.size() == 1, qPrintable(b.lines.join(QLatin1Char('|'))));

    // With the first column 1000 wide there is no spare room; the title boxes must still end
    // inside the body, within 0.01 mm.
    d.widths = { 1000, 12, 12 };
    const GridPrintLayout full = layoutGridPages(d, a5Options());
    double right = 0;
    for (const GridPrintBox &b : boxesOf(full, Kind::ColumnTitle))
        right = qMax(right, b.rect.right());
    QVERIFY(right <= full.bodyMm.right() + 0.01);
}

void TstGridPrinter::longTextStretchesItsRow()
{
    GridPrintData d = plainData(3);
    // One character repeated 60 times, then "末", too long for one line in an 80-wide column; the
    // joined lines must give back the whole text.
    const QString longText = QString(60, QChar(0x8D27)) + QStringLiteral("末");
    d.rows[1][0].text = longText;
    d.rows[2][1].text = QStringLiteral("甲\n乙");
    const GridPrintLayout layout = layoutGridPages(d, a5Options());
    const QList<GridPrintBox> cells = boxesOf(layout, Kind::Cell);
    QCOMPARE(cells.size(), 9);

    const GridPrintBox plain = cells[0];
    // cells[3] is row 1, column 0, the cell with the long text.
    const GridPrintBox wrapped = cells[3];
    QCOMPARE(plain.lines.size(), 1);
    QVERIFY(wrapped.lines.size() > 2);
    QCOMPARE(wrapped.lines.join(QString()), longText);
    // The box is at least as tall as its lines at lineHeight each.
    QVERIFY(wrapped.rect.height() >= wrapped.lines.size() * wrapped.lineHeight);
    QVERIFY(wrapped.rect.height() > 2 * plain.rect.height());
    // The whole row takes the height of its tallest cell.
    QCOMPARE(cells[4].rect.height(), wrapped.rect.height());
    // cells[5] is row 1, column 2, so it starts where the wrapped cell starts; cells[6] begins row
    // 2 just under it.
    QCOMPARE(cells[5].rect.top(), wrapped.rect.top());
    QCOMPARE(cells[6].rect.top(), wrapped.rect.bottom());
    // Line breaks of the text are kept.
    QCOMPARE(cells[7].lines, (QStringList{ "甲", "乙" }));
    QVERIFY(cells[7].rect.height() > plain.rect.height());

    // A number too wide for its column takes room from the wide ones and keeps one line at its size.
    GridPrintData narrow = plainData(1);
    // The third column is narrow while the first two are wide. The second gets a long left-aligned
    // word that is not a figure, and the third gets a right-aligned number.
    narrow.widths = { 200, 200, 50 };
    narrow.rows[0][1].text = QStringLiteral("长文字不是数字");
    narrow.rows[0][1].alignment = Qt::AlignLeft;
    narrow.rows[0][2].text = QStringLiteral("1234567.89");
    const QList<GridPrintBox> row = boxesOf(layoutGridPages(narrow, a5Options()), Kind::Cell);
    // The number stays on one line, at the font size of column 0, in a row only as tall as a plain
    // one.
    QCOMPARE(row[2].lines, QStringList{ "1234567.89" });
    QCOMPARE(row[2].font.pointSizeF(), row[0].font.pointSizeF());
    QCOMPARE(row[2].rect.height(), plain.rect.height());
}

void TstGridPrinter::figuresPrintWholeOrAsHashes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("columns"); // of equal width, each showing the text
    QTest::addColumn<int>("alignment");
    QTest::addColumn<QString>("printed"); // own, smaller, hashes or wrapped
    // Equal columns of 80 each. More columns make each narrower on the upright A5 page, so 3, 6
    // and 12 columns test a fit, a shrink and the 5 pt floor.
    QTest::newRow("figure that fits") << "1110.00" << 3 << int(Qt::AlignRight) << "own";
    QTest::newRow("ten-digit amount") << "1000000000.50" << 6 << int(Qt::AlignRight) << "smaller";
    QTest::newRow("figure too wide at the floor") << "1000000000.50" << 12 << int(Qt::AlignRight) << "hashes";
    // A minus sign and thousands separators still count as a figure, so the text prints as hashes
    // rather than wrapping.
    QTest::newRow("grouped figure too wide") << "-1,000,000,000.50" << 12 << int(Qt::AlignRight) << "hashes";
    // Right-aligned words are not a figure; they wrap across lines and never turn into hashes.
    QTest::newRow("words too wide") << "长文字不是数字长文字不是数字" << 12 << int(Qt::AlignRight) << "wrapped";
    // A long run of digits aligned left is treated as text and wraps.
    QTest::newRow("code on the left") << "6901234567892" << 12 << int(Qt::AlignLeft) << "wrapped";
}

// A figure shrinks to 5 pt at the least and then shows as "####", never split or cut; every line
// is drawn whole inside its cell on the preview's and the PDF's resolution.
void TstGridPrinter::figuresPrintWholeOrAsHashes()
{
    QFETCH(QString, text);
    QFETCH(int, columns);
    QFETCH(int, alignment);
    QFETCH(QString, printed);
    GridPrintData d;
    QList<GridPrintCell> row;
    for (int c = 0; c < columns; ++c) {
        d.titles << QStringLiteral("列%1").arg(c);
        d.widths << 80;
        row << GridPrintCell{ text, Qt::Alignment(alignment) };
    }
    d.rows << row;
    GridPrintOptions o = a5Options();
    // Keeps the page upright, so a wide list cannot turn to landscape and gain room.
    o.landscapeWhenNeeded = false;
    const GridPrintLayout layout = layoutGridPages(d, o);
    const GridPrintBox cell = boxesOf(layout, Kind::Cell).last();
    const GridPrintBox title = boxesOf(layout, Kind::ColumnTitle).last();
    QCOMPARE(cell.text, text);
    // The title's font stands for the size the cell has when it is not shrunk.
    const double own = title.font.pointSizeF();
    if (printed == QLatin1String("own")) {
        QCOMPARE(cell.lines, QStringList{ text });
        QCOMPARE(cell.font.pointSizeF(), own);
    } else if (printed == QLatin1String("smaller")) {
        QCOMPARE(cell.lines, QStringList{ text });
        QVERIFY(cell.font.pointSizeF() < own && cell.font.pointSizeF() >= 5);
    } else if (printed == QLatin1String("hashes")) {
        QCOMPARE(cell.lines.size(), 1);
        // At least two characters, every one of them '#'.
        QVERIFY2(cell.lines.first().size() >= 2 && cell.lines.first() == QString(cell.lines.first().size(), QLatin1Char('#')),
                 qPrintable(cell.lines.first()));
    } else {
        QVERIFY(cell.lines.size() > 1);
        QCOMPARE(cell.lines.join(QString()), text);
    }
    // Both the preview's 96 dpi and the PDF's 300 dpi are tried, since the same millimetre layout
    // can draw at different widths at different resolutions.
    for (int dpi : { 96, 300 }) {
        const QString outside = lineDrawnOutside(layout, 0, dpi);
        QVERIFY2(outside.isEmpty(), qPrintable(QStringLiteral("%1 dpi: %2").arg(dpi).arg(outside)));
    }
}

// A narrow column of large figures takes the room they need from columns with room to spare,
// so the figures print whole where the page has the room.
void TstGridPrinter::figuresTakeRoomFromOtherColumns()
{
    GridPrintData d = plainData(2);
    // Column 2 starts only 30 wide; the two 200-wide columns have room to give it.
    d.widths = { 200, 200, 30 };
    d.rows[0][2].text = QStringLiteral("-12345678901.25");
    d.footer = { { QStringLiteral("合计"), Qt::AlignLeft }, { QString(), Qt::AlignLeft }, { QStringLiteral("-12345678900.75"), Qt::AlignRight } };
    const GridPrintLayout layout = layoutGridPages(d, a5Options());
    const QList<GridPrintBox> cells = boxesOf(layout, Kind::Cell);
    // Both the cell and the footer figure stay whole on one line at 5 pt or more.
    QCOMPARE(cells[2].lines, QStringList{ "-12345678901.25" });
    QCOMPARE(boxesOf(layout, Kind::Footer)[2].lines, QStringList{ "-12345678900.75" });
    QVERIFY(cells[2].font.pointSizeF() >= 5);
    // The columns still fill the page between its margins; the others keep room for their own texts.
    QCOMPARE(cells[2].rect.right(), layout.bodyMm.right());
    QCOMPARE(cells[0].lines, QStringList{ "r0c0" });
}

// A list as the shop prints it: the partner list's phone numbers beside empty columns, or the
// business summary's columns of eleven-digit figures, or twelve-digit ones with four decimals and
// thirteen-digit sums.
GridPrintData shopList(const QString &kind)
{
    GridPrintData d;
    if (kind == QLatin1String("partners")) {
        // 15 columns. The indexes tested below are 3 and 4 for the phone columns and 6, 7, 8, 9,
        // 13 and 14 for the columns left empty in every row.
        d.titles = QStringList{ "简称", "联系人", "公司名", "联系电话", "手机", "通讯地址", "电子邮箱", "传真", "网址",
                                "邮编", "性别", "职务", "业务员", "QQ/MSN", "备注" };
        for (int r = 0; r < 40; ++r) {
            QList<GridPrintCell> row;
            // The mobile number is "139" followed by the row number padded to 8 digits, for
            // example 13900000007 for row 7.
            for (const QString &t : QStringList{ QStringLiteral("客户%1").arg(24960 + r), "张三", "杭州某某贸易有限公司",
                                                 "0571-88886666", QStringLiteral("139%1").arg(r, 8, 10, QLatin1Char('0')),
                                                 "浙江省杭州市西湖区文三路100号", "", "", "", "", "男", "经理", "超级用户", "", "" })
                row.append({ t, Qt::AlignLeft });
            d.rows.append(row);
        }
        // Every column starts at 80, so any difference in the laid-out widths comes from the
        // contents.
        d.widths = QList<double>(d.titles.size(), 80);
        return d;
    }
    // "twelve digits" has 8 columns, "nine columns" has 9, and any other kind, such as "figures",
    // has 11. The first column holds the month.
    const int columns = kind == QLatin1String("twelve digits") ? 8 : kind == QLatin1String("nine columns") ? 9 : 11;
    // Every figure column gets the same value, and the footer gets a longer sum, so the widest
    // text sets the room each column needs.
    const QString value = kind == QLatin1String("twelve digits") ? QStringLiteral("999999999999.9999") : QStringLiteral("12345678901.25");
    const QString sum = kind == QLatin1String("twelve digits") ? QStringLiteral("-9999999999999.9999") : QStringLiteral("24691357802.50");
    for (int c = 0; c < columns; ++c) {
        d.titles.append(c == 0 ? QStringLiteral("月份") : QStringLiteral("收入%1").arg(c));
        d.widths.append(c == 0 ? 60 : 80);
    }
    for (int r = 0; r < 2; ++r) {
        QList<GridPrintCell> row{ { QStringLiteral("2026-%1").arg(r + 1), Qt::AlignLeft } };
        for (int c = 1; c < columns; ++c)
            row.append({ value, Qt::AlignRight });
        d.rows.append(row);
    }
    d.footer.append({ QStringLiteral("合计"), Qt::AlignLeft });
    for (int c = 1; c < columns; ++c)
        d.footer.append({ sum, Qt::AlignRight });
    return d;
}

void TstGridPrinter::listGivesEachColumnItsRoom_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<bool>("mayTurn");
    QTest::addColumn<int>("orientation");
    QTest::newRow("partner list") << "partners" << true << int(QPageLayout::Portrait);
    QTest::newRow("eleven figure columns turn") << "figures" << true << int(QPageLayout::Landscape);
    QTest::newRow("figures squeezed on an upright page") << "nine columns" << false << int(QPageLayout::Portrait);
    QTest::newRow("twelve digits and four decimals") << "twelve digits" << true << int(QPageLayout::Landscape);
}

// Figures print whole at 5 pt or more, codes and phone numbers on one line, empty columns keep
// room for their titles only, and a list whose figures would be squeezed turns to landscape.
void TstGridPrinter::listGivesEachColumnItsRoom()
{
    QFETCH(QString, list);
    QFETCH(bool, mayTurn);
    QFETCH(int, orientation);
    const GridPrintData d = shopList(list);
    // Default options, not a5Options, so the paper and margins are the defaults and only
    // landscapeWhenNeeded varies.
    GridPrintOptions o;
    o.landscapeWhenNeeded = mayTurn;
    const GridPrintLayout layout = layoutGridPages(d, o);
    // The layout and gridPrintOrientation must agree, since the preview and the printer may ask
    // for the orientation without laying out.
    QCOMPARE(int(layout.orientation), orientation);
    QCOMPARE(int(gridPrintOrientation(d, o)), orientation);
    // The paper size turns with the orientation: wider than tall only in landscape.
    QCOMPARE(layout.paperMm.width() > layout.paperMm.height(), orientation == int(QPageLayout::Landscape));
    for (const GridPrintBox &b : boxesOf(layout, Kind::Cell) + boxesOf(layout, Kind::Footer)) {
        // Right alignment marks a figure, as in shopList; the phone and mobile numbers are found
        // by their first digits.
        const bool figure = b.alignment & Qt::AlignRight;
        const bool code = b.text.startsWith(QLatin1String("139")) || b.text.startsWith(QLatin1String("0571"));
        if (figure || code)
            QVERIFY2(b.lines == QStringList{ b.text }, qPrintable(b.text + QLatin1String(" as ") + b.lines.join(QLatin1Char('|'))));
        if (figure)
            QVERIFY2(b.font.pointSizeF() >= 5, qPrintable(QString::number(b.font.pointSizeF())));
    }
    if (list == QLatin1String("partners")) {
        // The empty columns (电子邮箱, 传真, 网址, 邮编, QQ/MSN, 备注) gave way to the phone numbers.
        const double natural = layout.bodyMm.width() / d.titles.size();
        for (int c : { 6, 7, 8, 9, 13, 14 })
            QVERIFY2(layout.columnWidthsMm[c] < natural, qPrintable(d.titles[c]));
        for (int c : { 3, 4 })
            QVERIFY2(layout.columnWidthsMm[c] > natural, qPrintable(d.titles[c]));
    }
    for (int dpi : { 96, 300 }) {
        // The last page is drawn; a line that does not fit shows the squeeze whatever the
        // orientation.
        const QString outside = lineDrawnOutside(layout, int(layout.pages.size()) - 1, dpi);
        QVERIFY2(outside.isEmpty(), qPrintable(QStringLiteral("%1 dpi: %2").arg(dpi).arg(outside)));
    }
}

// The preview opens in the orientation the list was laid out in and lays it out again on the
// other; printing and export follow what is shown.
void TstGridPrinter::previewTurnsThePage()
{
    // The 11-column figure list, which listGivesEachColumnItsRoom expects to turn to landscape.
    GridPrinter printer(shopList(QStringLiteral("figures")));
    GridPrinterPreview preview(printer);
    auto *box = preview.findChild<QComboBox *>(QStringLiteral("Combo_orientation"));
    // The combo box shows the orientation the list was laid out in, landscape, and the page widget
    // is wider than tall.
    QCOMPARE(box->currentText(), QStringLiteral("横向"));
    QCOMPARE(preview.orientation(), QPageLayout::Landscape);
    auto *page = preview.findChild<QWidget *>(QStringLiteral("previewPage"));
    QVERIFY(page->width() > page->height());

    // Turning lays the list out again: the combo box follows and the page widget becomes taller
    // than wide.
    QVERIFY(preview.setOrientation(QPageLayout::Portrait));
    QCOMPARE(box->currentText(), QStringLiteral("纵向"));
    QVERIFY(page->width() < page->height());
    // Answers the save dialog that the PDF button opens.
    Prompt::answerNextFile(m_home->file(QStringLiteral("upright.pdf")));
    preview.findChild<QPushButton *>(QStringLiteral("Button_pdf"))->click();
    QFile pdf(m_home->file(QStringLiteral("upright.pdf")));
    QVERIFY(pdf.open(QIODevice::ReadOnly));
    // 595 pt is the width of A4 portrait, so the export used the upright layout that was shown,
    // not the landscape one the list opened with.
    QVERIFY(pdf.readAll().contains("/MediaBox [0 0 595")); // A4 upright, in points
}

// Drawn on a screen's resolution, a line takes the width it measures at ten times its size on a
// fine raster, at every size a cell may take; drawn plainly, the rounded pixel size of its font
// would make it a few per cent wider or narrower, past the edge of a cell measured to fit it.
void TstGridPrinter::scaledTextDrawsAsMeasured()
{
    const QString text = QStringLiteral("-999999999999.9999 合计");
    QImage fine(1, 1, QImage::Format_RGB32);
    fine.setDotsPerMeterX(47244); // 1200 dpi
    fine.setDotsPerMeterY(47244);
    const double fineDpi = 47244 * 0.0254;
    double worst = 0;
    for (int tenths = 50; tenths <= 120; tenths += 3) {
        QFont font = QGuiApplication::font();
        font.setPointSizeF(tenths / 10.0);
        font.setHintingPreference(QFont::PreferNoHinting);
        const double mm = QFontMetricsF(ScaledText::scaledUp(font), &fine).horizontalAdvance(text) / ScaledText::Scale / fineDpi * 25.4;
        DrawnTexts device(QSizeF(120, 20), 96);
        const double k = device.pxPerMm();
        {
            QPainter painter(&device);
            ScaledText::draw(painter, QRectF(10 * k, 5 * k, mm * k, 6 * k), font, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip, text);
        }
        QString drawn;
        double left = 1e9, right = -1e9;
        for (const DrawnTexts::Run &run : device.runs()) {
            drawn += run.text;
            left = qMin(left, run.rect.left());
            right = qMax(right, run.rect.right());
        }
        QCOMPARE(drawn, text);
        worst = qMax(worst, qAbs((right - left) / (mm * k) - 1));
        QVERIFY2(qAbs(left - 10 * k) < 0.5, qPrintable(QString::number(left)));
    }
    // Drawn plainly, this text is up to 6 % off at some sizes; drawn scaled, within 0.6 %.
    QVERIFY2(worst < 0.015, qPrintable(QString::number(worst)));
}

void TstGridPrinter::writesPdfAndPrinterPages()
{
    std::unique_ptr<DataGrid> grid(makeGrid());
    // A printer built from the grid; options() is changed in place and layout() reflects the new
    // title and page footer.
    GridPrinter printer(*grid);
    printer.options().title = QStringLiteral("进货明细");
    printer.options().pageFooter.right = QStringLiteral("第&[Page]页/共&[Pages]页");
    const int pages = int(printer.layout().pages.size());
    // 300 grid rows make more than five pages at the default paper size.
    QVERIFY(pages > 5);

    const QString pdf = m_home->file(QStringLiteral("list.pdf"));
    QVERIFY(printer.exportPdf(pdf));
    QCOMPARE(pdfPageCount(pdf), pages);
    // Writing into a folder that does not exist fails to begin painting; the warning is expected
    // so the test does not fail on it.
    QTest::ignoreMessage(QtWarningMsg, "QPainter::begin(): Returned false");
    QVERIFY(!printer.exportPdf(m_home->file(QStringLiteral("no/such/folder/list.pdf"))));

    // The printer path lays out on the printer's own paper and prints its page range.
    QPrinter device(QPrinter::HighResolution);
    device.setOutputFormat(QPrinter::PdfFormat);
    device.setOutputFileName(m_home->file(QStringLiteral("printed.pdf")));
    device.setPageLayout(gridPageLayout(QSizeF(210, 297)));
    device.setPrintRange(QPrinter::PageRange);
    // Pages 2 to 3 of the range, so exactly 2 pages are written.
    device.setFromTo(2, 3);
    QVERIFY(printer.print(&device));
    QCOMPARE(pdfPageCount(m_home->file(QStringLiteral("printed.pdf"))), 2);
}

void TstGridPrinter::previewShowsPagesAndExports()
{
    GridPrinter printer(plainData(120));
    // Assigning options() replaces every option, paper and date included.
    printer.options() = a5Options();
    GridPrinterPreview preview(printer);
    QCOMPARE(preview.windowTitle(), QStringLiteral("打印预览"));
    QStringList captions;
    // Each button is found by object name; a missing one fails with its name.
    for (const char *name : { "Button_print", "Button_pdf", "Button_zoomIn", "Button_zoomOut", "Button_first", "Button_prev",
                              "Button_next", "Button_last", "Button_close" }) {
        auto *b = preview.findChild<QPushButton *>(QLatin1String(name));
        QVERIFY2(b, name);
        captions.append(b->text());
    }
    QCOMPARE(captions, (QStringList{ "打印", "导出PDF", "放大", "缩小", "首页", "上一页", "下一页", "末页", "关闭" }));
    // The preview shows as many pages as the printer's layout holds.
    QCOMPARE(preview.pageCount(), printer.layout().pages.size());
    auto *label = preview.findChild<QLabel *>(QStringLiteral("Label_page"));
    QCOMPARE(label->text(), QStringLiteral("第 1 / %1 页").arg(preview.pageCount()));

    preview.show();
    QVERIFY(QTest::qWaitForWindowExposed(&preview));
    auto *page = preview.findChild<QWidget *>(QStringLiteral("previewPage"));
    const int width = page->width();
    // Zooming in widens the page widget, and zooming out once brings back the exact width.
    preview.findChild<QPushButton *>(QStringLiteral("Button_zoomIn"))->click();
    QVERIFY(page->width() > width);
    preview.findChild<QPushButton *>(QStringLiteral("Button_zoomOut"))->click();
    QCOMPARE(page->width(), width);
    // Painting a page at another zoom must not fail.
    page->grab();

    // The buttons turn the pages and keep within them.
    const int last = preview.pageCount() - 1;
    // Each click and the page expected after it. "next" on the last page and "prev" on the first
    // keep the page where it is.
    const QList<QPair<const char *, int>> clicks{ { "Button_next", 1 }, { "Button_next", 2 }, { "Button_prev", 1 },
                                                  { "Button_last", last }, { "Button_next", last }, { "Button_first", 0 },
                                                  { "Button_prev", 0 } };
    for (const auto &click : clicks) {
        preview.findChild<QPushButton *>(QLatin1String(click.first))->click();
        QCOMPARE(preview.currentPage(), click.second);
        QCOMPARE(label->text(), QStringLiteral("第 %1 / %2 页").arg(click.second + 1).arg(last + 1));
    }

    // Clears earlier records so only this export's dialog is counted.
    Prompt::clearRecords();
    // Answered without an extension; the export adds ".pdf", as the file read back shows.
    Prompt::answerNextFile(m_home->file(QStringLiteral("preview")));
    preview.findChild<QPushButton *>(QStringLiteral("Button_pdf"))->click();
    QCOMPARE(pdfPageCount(m_home->file(QStringLiteral("preview.pdf"))), preview.pageCount());
    QCOMPARE(Prompt::records().size(), 1);
    QCOMPARE(Prompt::records()[0].kind, Prompt::Kind::SaveFile);
    // The save dialog opens in the documents folder, or in the home folder when the platform has
    // none.
    QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (documents.isEmpty())
        documents = QDir::homePath();
    QCOMPARE(Prompt::records()[0].detail, documents);

    // Close hides the preview.
    preview.findChild<QPushButton *>(QStringLiteral("Button_close"))->click();
    QVERIFY(!preview.isVisible());
}

void TstGridPrinter::previewKeysTurnPages()
{
    GridPrinter printer(plainData(200));
    printer.options() = a5Options();
    GridPrinterPreview preview(printer);
    // A fixed size; the window must be active below so that a widget has the keyboard focus.
    preview.resize(1366, 700);
    preview.show();
    QVERIFY(QTest::qWaitForWindowActive(&preview));
    const int last = preview.pageCount() - 1;
    QVERIFY(last >= 3);
    // Each key turns to its page, whatever button has the focus.
    preview.findChild<QPushButton *>(QStringLiteral("Button_zoomIn"))->setFocus();
    // PageDown past the last page and PageUp before the first stay put; End and Home, with or
    // without Ctrl, go to the last and the first page.
    const QList<QPair<QKeyCombination, int>> steps{
        { Qt::Key_PageDown, 1 }, { Qt::Key_PageDown, 2 }, { Qt::Key_PageUp, 1 }, { Qt::Key_End, last },
        { Qt::Key_PageDown, last }, { Qt::Key_Home, 0 }, { Qt::Key_PageUp, 0 },
        { QKeyCombination(Qt::ControlModifier, Qt::Key_End), last }, { Qt::Key_PageUp, last - 1 },
        { QKeyCombination(Qt::ControlModifier, Qt::Key_Home), 0 },
    };
    for (const auto &step : steps) {
        // Keys are sent to whichever widget has the focus, as a user's key press would be.
        QTest::keyClick(QApplication::focusWidget(), step.first.key(), step.first.keyboardModifiers());
        QCOMPARE(preview.currentPage(), step.second);
    }
}

// Ten thousand pages show as one: the page in view has the paper's size at the zoom, its top at
// the top of the view, and draws its own rows and page number, as the first page of a short list does.
void TstGridPrinter::previewShowsAnyPageWhole()
{
    GridPrintOptions o;
    // A 100 x 30 mm page with 3 mm margins leaves room for only two rows, so 20000 rows need at
    // least 10000 pages.
    o.pageLayout = gridPageLayout(QSizeF(100, 30), QMarginsF(3, 3, 3, 3));
    o.pageFooter.right = QStringLiteral("&[Page]/&[Pages]");
    o.landscapeWhenNeeded = false;
    GridPrinter one(plainData(1));
    one.options() = o;
    // A one-row list on the same paper gives the page widget's size at the default zoom, for
    // comparison below.
    GridPrinterPreview short_(one);
    const QSize paper = short_.findChild<QWidget *>(QStringLiteral("previewPage"))->size();

    GridPrinter printer(plainData(20000)); // two rows a page
    printer.options() = o;
    const GridPrintLayout layout = printer.layout();
    const int pages = int(layout.pages.size());
    QVERIFY2(pages >= 10000, qPrintable(QString::number(pages)));
    // The layout is passed in as well, so the preview uses these same pages and their indexes
    // match layout.pages.
    GridPrinterPreview preview(printer, layout);
    preview.resize(1000, 600);
    preview.show();
    QVERIFY(QTest::qWaitForWindowExposed(&preview));
    auto *view = preview.findChild<QScrollArea *>();
    auto *page = preview.findChild<QWidget *>(QStringLiteral("previewPage"));
    // End goes to the last page, PageUp to the one before it, and Home to the first.
    for (int key : { int(Qt::Key_End), int(Qt::Key_PageUp), int(Qt::Key_Home) }) {
        QTest::keyClick(&preview, Qt::Key(key));
        QApplication::processEvents();
        const int at = preview.currentPage();
        QCOMPARE(at, key == Qt::Key_End ? pages - 1 : key == Qt::Key_PageUp ? pages - 2 : 0);
        // The page widget has the size of one paper at the zoom, however many pages there are.
        QCOMPARE(page->size(), paper);
        // The page's top lies in the visible area, less than 20 px below the view's top.
        const QPoint top = page->mapTo(view->viewport(), QPoint(0, 0));
        QVERIFY2(top.y() >= 0 && top.y() < 20, qPrintable(QString::number(top.y())));
        // Renders the widget at its logical dpi and joins the drawn runs with '|', so whole texts
        // such as "r5c0|" can be searched for.
        DrawnTexts drawn(layout.paperMm, page->logicalDpiX());
        page->render(&drawn);
        QString texts;
        for (const DrawnTexts::Run &run : drawn.runs())
            texts += run.text + QLatin1Char('|');
        const int row = boxesOf(layout.pages[at], Kind::Cell).last().row;
        // The page number "page/pages" and the last row of that page's cells are both drawn, so
        // the widget shows the page in view.
        QVERIFY2(texts.contains(QStringLiteral("%1/%2|").arg(at + 1).arg(pages)), qPrintable(texts));
        QVERIFY2(texts.contains(QStringLiteral("r%1c0|").arg(row)), qPrintable(texts));
    }
    // Turned, the preview stays at the rows being read.
    preview.showPage(5000);
    const int first = boxesOf(layout.pages[5000], Kind::Cell).first().row;
    QVERIFY(preview.setOrientation(QPageLayout::Landscape));
    QVERIFY(preview.currentPage() > 0);
    QVERIFY(preview.orientation() == QPageLayout::Landscape);
    // Lays out the landscape pages the same way the preview does, to find which rows sit on the
    // page it now shows.
    printer.options().pageLayout.setOrientation(QPageLayout::Landscape);
    const GridPrintLayout turned = printer.layout();
    QList<int> rows;
    for (const GridPrintBox &b : boxesOf(turned.pages[preview.currentPage()], Kind::Cell))
        rows << b.row;
    QVERIFY2(rows.contains(first), qPrintable(QString::number(first)));
}

void TstGridPrinter::longListShowsProgressAndStops()
{
    // 900 rows on A5 make more than ten pages.
    GridPrinter printer(plainData(900));
    printer.options() = a5Options();
    const int pages = int(printer.layout().pages.size());
    QVERIFY(pages > 10);
    QStringList steps;
    int stopAt = 0;
    // Records each progress text. Returning false stops the output: here that happens when the
    // count reaches stopAt. Since the recorded counts start at 1, a stopAt of 0 never stops.
    OutputProgress::setHook([&](const QString &text, int done, int) {
        steps << text;
        return done != stopAt;
    });
    const QString folder = m_home->file(QStringLiteral("long"));
    QVERIFY(QDir().mkpath(folder));

    // The preview's layout counts rows; stopped, no preview opens.
    {
        ModalAnswerer answerer;
        // The layout reports every 32 rows, so stopping at 64 gives two steps: 32 and 64.
        stopAt = 64;
        printer.preview();
        QCOMPARE(steps, (QStringList{ "正在排版：第 32 / 900 行", "正在排版：第 64 / 900 行" }));
        // A count of 0 shows that no modal dialog was answered, because the stopped layout opened
        // none.
        QCOMPARE(answerer.count(), 0);
    }

    // The export counts pages; stopped, it leaves no file and no message, and whole it writes every page.
    GridPrinterPreview preview(printer);
    Prompt::clearRecords();
    // First stop at page 3, which writes nothing; then 0, which lets the export write every page.
    for (int stop : { 3, 0 }) {
        steps.clear();
        stopAt = stop;
        Prompt::answerNextFile(folder + QStringLiteral("/list.pdf"));
        preview.findChild<QPushButton *>(QStringLiteral("Button_pdf"))->click();
        // Each page gives one step, so a stop at 3 gives 3 steps and a full run gives one step per
        // page.
        QCOMPARE(steps.size(), stop ? stop : pages);
        QCOMPARE(steps.last(), QStringLiteral("正在导出PDF：第 %1 / %2 页").arg(steps.size()).arg(pages));
        // A stopped export leaves the folder empty; the full one leaves list.pdf alone.
        QCOMPARE(QDir(folder).entryList(QDir::Files), stop ? QStringList() : QStringList{ "list.pdf" });
    }
    QCOMPARE(pdfPageCount(folder + QStringLiteral("/list.pdf")), pages);
    // One save dialog for each export and no other message.
    QCOMPARE(Prompt::records().size(), 2); // the two file dialogs

    // A print stopped sends no further page.
    QPrinter device(QPrinter::HighResolution);
    device.setOutputFormat(QPrinter::PdfFormat);
    device.setOutputFileName(folder + QStringLiteral("/printed.pdf"));
    // A5 paper, the same as the options, so the print keeps the page count used in the messages.
    device.setPageLayout(a5Options().pageLayout);
    steps.clear();
    stopAt = 2;
    OutputProgress progress(QStringLiteral("正在打印"));
    // A stop at page 2 makes print return false after two steps.
    QVERIFY(!printer.print(&device, progress.hook()));
    QCOMPARE(steps, (QStringList{ QStringLiteral("正在打印：第 1 / %1 页").arg(pages), QStringLiteral("正在打印：第 2 / %1 页").arg(pages) }));
    // Laid out again on the printer's paper, with its own progress; stopped there, no page is sent.
    steps.clear();
    stopAt = 32;
    // A second progress object for the layout, counting rows, which print reports through when it
    // lays out again on the device's paper.
    OutputProgress layout(QStringLiteral("正在排版"), nullptr, QStringLiteral("行"));
    // A stop at 32 rows ends the layout, so print returns false before any page step is recorded.
    QVERIFY(!printer.print(&device, progress.hook(), layout.hook()));
    QCOMPARE(steps, QStringList{ "正在排版：第 32 / 900 行" });
    // Clears the hook so later code runs without the scripted stops.
    OutputProgress::setHook({});
}

// Creates the QApplication that the preview windows and fonts need, then runs every private slot
// in order.
QTEST_MAIN(TstGridPrinter)
#include "tst_gridprinter.moc"
