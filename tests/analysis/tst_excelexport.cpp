// The Excel export: the layout above and below the table, which fields go out and in which form,
// the grid's shown columns, and every failure said aloud. Workbooks are read back, never opened.
#include "Books.h"
#include "TestBooks.h"
#include "XlsxRead.h"

#include "data/OLEExpExcel.h"
#include "data/U_database.h"
#include "data/Udataconn.h"
#include "db/Db.h"
#include "grid/DataGrid.h"
#include "prompt/Prompt.h"
#include "report/Report.h"

#include <QtTest>
#include <memory>

class TestExcelExport : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestBooks> home;
    QStringList opened;

    QString exportOf(const QString &sql, TOLEExcel &x)
    {
        x.Visible = true;
        if (!x.Connect() || !x.ExportDataSet(sql))
            return QString();
        return x.writtenFile();
    }

private slots:
    void init()
    {
        home = std::make_unique<TestBooks>();
        opened.clear();
        TOLEExcel::setTestHook(home->file("export"), [this](const QString &file) { opened << file; });
        Prompt::clearRecords();
    }

    void cleanup()
    {
        TOLEExcel::setTestHook(QString(), {});
        home.reset();
    }

    // Title in B, the blocks in A, C and E, a blank row, the headings, the rows, the footer below.
    void dataSetLayoutAndValues()
    {
        Db::exec("INSERT INTO ckxx (仓库名称, 联系电话, 默认仓库) VALUES ('北仓', '0571', 1), ('南仓', NULL, 0)");
        TOLEExcel x;
        x.Title = QStringList{ "仓库清单", "第二行" };
        x.PageHeader.LeftText = QStringList{ "左1", "左2" };
        x.PageHeader.RightText = QStringList{ "右1" };
        x.PageFooter.CenterText = QStringList{ "页脚" };
        const QString file = exportOf("SELECT ID, 1 AS PeoId, 2 AS peoid, '00123' AS 商品编码, 12.5 AS 数量, "
                                      "'2016-01-05' AS 出货日期, 仓库名称, 联系电话, 默认仓库 FROM ckxx ORDER BY ID",
                                      x);
        QVERIFY(!file.isEmpty());
        QCOMPARE(opened, QStringList{ file });
        QVERIFY(Prompt::texts().isEmpty());
        const auto cells = XlsxRead::firstSheet(file);
        QCOMPARE(cells.value("B1").value, QString("仓库清单"));
        QCOMPARE(cells.value("B2").value, QString("第二行"));
        QCOMPARE(cells.value("A3").value, QString("左1"));
        QCOMPARE(cells.value("A4").value, QString("左2"));
        QCOMPARE(cells.value("E3").value, QString("右1"));
        QVERIFY(!cells.contains("A5"));
        // "ID" and "peoid" stay out; "PeoId" goes, the case decides.
        QStringList headings;
        for (const char *c : { "A", "B", "C", "D", "E", "F", "G", "H" })
            headings << cells.value(QString(c) + "6").value;
        QCOMPARE(headings, QStringList({ "PeoId", "商品编码", "数量", "出货日期", "仓库名称", "联系电话", "默认仓库", "" }));
        const auto code = cells.value("B7");
        QCOMPARE(code.kind, QString("s"));
        QCOMPARE(code.value, QString("00123"));
        QVERIFY(code.textFormat);
        QCOMPARE(cells.value("C7").kind, QString("n"));
        QCOMPARE(cells.value("C7").value, QString("12.5"));
        QCOMPARE(cells.value("D7").kind, QString("s"));
        QCOMPARE(cells.value("D7").value, QString("2016-01-05"));
        QVERIFY(cells.value("D7").textFormat);
        QVERIFY(cells.value("F7").textFormat);
        QCOMPARE(cells.value("G7").value, QString("是"));
        QCOMPARE(cells.value("G8").value, QString("否"));
        QVERIFY(!cells.contains("F8"));
        QCOMPARE(cells.value("C9").value, QString("页脚"));
    }

    // No rows and no header lines: the title, one blank row, the headings, the footer right below.
    void emptyDataSet()
    {
        TOLEExcel x;
        x.Title = QStringList{ "空表" };
        x.PageFooter.LeftText = QStringList{ "合计" };
        const auto cells = XlsxRead::firstSheet(exportOf("SELECT 仓库名称 FROM ckxx", x));
        QCOMPARE(cells.value("B1").value, QString("空表"));
        QVERIFY(!cells.contains("A2"));
        QCOMPARE(cells.value("A3").value, QString("仓库名称"));
        QCOMPARE(cells.value("A4").value, QString("合计"));
    }

    // The grid's shown columns under their titles, in the order its title click gave the rows.
    void gridExport()
    {
        Books::warehouse("北仓").note("007").isDefault(true).add();
        Books::warehouse("南仓").note("").isDefault(false).add();
        DataGrid grid;
        auto col = [](const char *field, const char *title, bool visible = true, bool check = false) {
            GridColumn c;
            c.field = field;
            c.title = title;
            c.visible = visible;
            c.checkBox = check;
            return c;
        };
        grid.setColumns({ col("ID", "ID", false), col("仓库名称", "名称|仓库"), col("备注", "备注"), col("默认仓库", "默认", true, true),
                          col("商品编码", "编码") });
        grid.setQuery("SELECT ID, 仓库名称, 备注, 默认仓库, '0012' AS 商品编码 FROM ckxx");
        grid.sortBy("仓库名称", Qt::AscendingOrder);
        TOLEExcel x;
        x.Visible = true;
        QVERIFY(x.Connect());
        QVERIFY(x.ExportGrid(grid));
        const auto cells = XlsxRead::firstSheet(x.writtenFile());
        QCOMPARE(cells.value("A2").value, QString("名称\n仓库"));
        QCOMPARE(cells.value("D2").value, QString("编码"));
        QCOMPARE(cells.value("A3").value, QString("北仓"));   // 北 sorts before 南
        QCOMPARE(cells.value("B3").value, QString("007"));
        QCOMPARE(cells.value("C3").kind, QString("b"));
        QCOMPARE(cells.value("C3").value, QString("1"));
        QCOMPARE(cells.value("C4").value, QString("0"));
        QCOMPARE(cells.value("D3").value, QString("0012"));
        QVERIFY(cells.value("D3").textFormat);
        QVERIFY(!cells.contains("E3"));
    }

    // Every column as wide as its title and its widest value as shown; money with the decimals it
    // holds (at least two, at most four, whole amounts too), the noise of a sum left out; whole
    // quantities plain.
    void widthsAndNumberFormats()
    {
        TOLEExcel x;
        x.Title = QStringList{ "库存查看" };
        const QString file = exportOf("SELECT 1 AS n, 3 AS 数量, 100 AS 库存金额, 12.3457 AS 单价, 740740734.0600052 AS 合计, "
                                      "'办公用品类商品' AS 商品名称, 20261201001 AS 单据号, 130 AS 销售退货金额 "
                                      "UNION ALL SELECT 2, 1234567890123, 1234567890123.5, 0.5, 0.1 * 3, '笔', 7, 0 "
                                      "UNION ALL SELECT 3, -5, 2052788888898.9199, 999999999999.99, -12.345, NULL, NULL, -130 "
                                      "UNION ALL SELECT 4, -1.23456789012346e29, NULL, NULL, NULL, NULL, NULL, NULL ORDER BY 1",
                                      x);
        const auto cells = XlsxRead::firstSheet(file);
        const auto widths = XlsxRead::firstSheetWidths(file);
        const struct {
            const char *ref, *value, *format;
        } numbers[] = {
            { "B4", "3", "0" },                  { "B5", "1234567890123", "0" },     { "B6", "-5", "0" },
            { "C4", "100", "0.00" },             { "C5", "1234567890123.5", "0.00" }, { "C6", "2052788888898.92", "0.00" },
            { "D4", "12.3457", "0.0000" },       { "D5", "0.5", "0.0000" },           { "D6", "999999999999.99", "0.0000" },
            { "E4", "740740734.06", "0.000" },   { "E5", "0.3", "0.000" },            { "E6", "-12.345", "0.000" },
            // Money of whole amounts keeps two decimals; a quantity of whole numbers none.
            { "H4", "130", "0.00" },             { "H6", "-130", "0.00" },
        };
        for (const auto &n : numbers) {
            const XlsxRead::Cell c = cells.value(n.ref);
            // The file keeps 16 digits, "740740734.0599999": the same double as 740740734.06.
            QVERIFY2(c.kind == "n" && QString::number(c.value.toDouble(), 'g', 15) == n.value && c.format == n.format,
                     qPrintable(QString(n.ref) + ": " + c.kind + " " + c.value + " " + c.format));
        }
        // A bill number is text even when the statement gives a number.
        QCOMPARE(cells.value("G4").kind, QString("s"));
        QCOMPARE(cells.value("G4").value, QString("20261201001"));
        QVERIFY(cells.value("G4").textFormat);
        // Wide enough for a 30-digit figure an old import stored, "2052788888898.92", "999999999999.9900" and the name;
        // a column of short values as wide as its title; none at the default width.
        const struct {
            const char *column;
            QString widest;
        } fits[] = { { "B", "-123456789012346000000000000000" }, { "C", "2052788888898.92" }, { "D", "999999999999.9900" },
                     { "E", "740740734.060" }, { "F", "办公用品类商品" }, { "G", "20261201001" }, { "A", "n" } };
        for (const auto &f : fits) {
            double chars = 0;
            for (const QChar ch : f.widest)
                chars += ch.unicode() < 0x2e80 ? 1 : 2;
            QVERIFY2(widths.value(f.column) >= chars + 1 && widths.value(f.column) < chars * 1.25 + 3,
                     qPrintable(QString(f.column) + ": " + QString::number(widths.value(f.column))));
        }
    }

    // A grid: its columns' decimals as it shows them, its dates and check boxes, widths of titles and values.
    void gridWidthsAndFormats()
    {
        Books::warehouse("北仓").note("13800138000").isDefault(true).add();
        DataGrid grid;
        GridColumn cost = gridColumn("销售成本", 80);
        cost.title = "本年累计销售统计|销售成本";
        cost.maxDecimals = 2;
        GridColumn tick = gridColumn("默认仓库", 40);
        tick.checkBox = true;
        GridColumn tel = gridColumn("备注", 80);
        tel.title = "联系电话";
        tel.field = "联系电话";
        grid.setColumns({ gridColumn("仓库名称", 80), cost, tick, gridColumn("盘点日期", 80), tel });
        grid.setQuery("SELECT 仓库名称, 1234567890.6667 AS 销售成本, 默认仓库, '2026-12-01' AS 盘点日期, 备注 AS 联系电话 FROM ckxx");
        TOLEExcel x;
        QVERIFY(x.Connect());
        QVERIFY(x.ExportGrid(grid));
        const auto cells = XlsxRead::firstSheet(x.writtenFile());
        const auto widths = XlsxRead::firstSheetWidths(x.writtenFile());
        // A title of two levels takes two lines of its cell, the column as wide as the longer.
        QCOMPARE(cells.value("B2").value, QString("本年累计销售统计\n销售成本"));
        QVERIFY(cells.value("B2").wrap);
        QVERIFY2(widths.value("B") >= 16 + 1 && widths.value("B") < 25, qPrintable(QString::number(widths.value("B"))));
        QCOMPARE(cells.value("B3").value, QString("1234567890.6667"));
        QCOMPARE(cells.value("B3").format, QString("0.00"));
        QCOMPARE(cells.value("C3").kind, QString("b"));
        QCOMPARE(cells.value("D3").format, QString("yyyy-mm-dd"));
        QCOMPARE(cells.value("E3").value, QString("13800138000"));
        QVERIFY(cells.value("E3").textFormat);
        QVERIFY2(widths.value("B") >= QString("1234567890.67").size() + 1, qPrintable(QString::number(widths.value("B"))));
        QVERIFY2(widths.value("D") >= 10 + 1, qPrintable(QString::number(widths.value("D"))));
        QVERIFY2(widths.value("C") >= 8 + 1, qPrintable(QString::number(widths.value("C")))); // its title, 默认仓库
    }

    // One rule says which columns hold codes: the books' own names stay text in a report's export
    // and in a list's, whatever their values look like.
    void oneRuleOfTextColumns()
    {
        const QString sql = "SELECT 20261201001 AS HKDH, 20261202 AS djh, 13800138000 AS Peomobil, 57188886666 AS PeoTel, "
                            "6901234567892 AS 商品编码, 5 AS 数量";
        TOLEExcel x;
        const auto listCells = XlsxRead::firstSheet(exportOf(sql, x));
        ReportDataSet ds;
        ds.setQuery(sql, {});
        Report r;
        ReportTemplate t;
        ReportPage page;
        page.paper = QSizeF(210, 297);
        ReportBand band;
        band.name = "MasterData1";
        band.type = ReportBand::MasterData;
        band.height = 6;
        band.dataset = "RMDBDataSet1";
        const QStringList fields{ "HKDH", "djh", "Peomobil", "PeoTel", "商品编码", "数量" };
        for (int i = 0; i < fields.size(); ++i) {
            ReportObject o;
            o.name = QString("m%1").arg(i);
            o.text = QString("[RMDBDataSet1.\"%1\"]").arg(fields[i]);
            o.rect = QRectF(30 * i, 0, 30, 6);
            band.objects << o;
        }
        page.bands << band;
        t.pages << page;
        r.setTemplate(t);
        r.setDataSet("RMDBDataSet1", &ds);
        r.prepare();
        const QString reportFile = home->file("r.xlsx");
        r.exportXlsx(reportFile);
        const auto reportCells = XlsxRead::firstSheet(reportFile);
        const char *columns = "ABCDEF";
        for (int i = 0; i < fields.size(); ++i) {
            const bool text = fields[i] != "数量";
            const XlsxRead::Cell list = listCells.value(QString(columns[i]) + "3");
            const XlsxRead::Cell report = reportCells.value(QString(columns[i]) + "1");
            QVERIFY2((list.kind == "s") == text && list.textFormat == text, qPrintable(fields[i] + " list: " + list.kind));
            QVERIFY2((report.kind == "s") == text && report.textFormat == text, qPrintable(fields[i] + " report: " + report.kind));
        }
        QCOMPARE(reportCells.value("A1").value, QString("20261201001"));
    }

    // Failures are said: a file that cannot be made, more rows than a sheet holds, a closed hand-over.
    void failuresAreReported()
    {
        TOLEExcel blocked;
        QFile wall(home->file("wall"));
        QVERIFY(wall.open(QIODevice::WriteOnly));
        wall.close();
        blocked.FileName = home->file("wall/x.xlsx");
        QVERIFY(!blocked.Connect());
        QVERIFY(!blocked.ExportDataSet("SELECT 1"));
        QVERIFY(Prompt::lastText().startsWith("无法创建文件夹："));

        Prompt::clearRecords();
        TOLEExcel huge;
        QVERIFY(huge.Connect());
        QVERIFY(!huge.ExportDataSet("WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 1048574) SELECT x FROM n"));
        QVERIFY(Prompt::lastText().contains("超过了EXCEL工作表的最大行数"));
        QVERIFY(!QFile::exists(huge.writtenFile()));

        // Without the hook's folder, a file name given by the caller is where the workbook goes;
        // a folder in its place cannot be written.
        Prompt::clearRecords();
        TOLEExcel onFolder;
        QDir().mkpath(home->file("taken.xlsx"));
        onFolder.FileName = home->file("taken.xlsx");
        QVERIFY(onFolder.Connect());
        QVERIFY(!onFolder.ExportDataSet("SELECT 1 AS a"));
        QCOMPARE(Prompt::texts().size(), 1);
        QVERIFY(opened.isEmpty());
    }
};

QTEST_MAIN(TestExcelExport)
#include "tst_excelexport.moc"
