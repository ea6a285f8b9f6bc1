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
        QCOMPARE(cells.value("A2").value, QString("名称 仓库"));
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
