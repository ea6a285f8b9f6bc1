// The print host and the bills: bill numbers, header memos, the page-begin and printed events,
// and a bill printed from the sales list.
#include "Books.h"
#include "SheetFixture.h"
#include "LedgerSheets.h"

#include "data/Usettings.h"
#include "db/Db.h"
#include "grid/DataGrid.h"
#include "data/Udjdy.h"
#include "ledger/ULedgerSheet.h"

#include <QApplication>
#include <QPrinter>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

namespace {

ReportObject memo(const QString &name, const QString &text, double y = 0)
{
    ReportObject o;
    o.name = name;
    o.text = text;
    o.rect = QRectF(0, y, 80, 6);
    return o;
}

// A small bill: a heading with the host's memos, one line per row, the partner's phone.
ReportTemplate billTemplate()
{
    ReportBand title;
    title.name = "ReportTitle1";
    title.type = ReportBand::Type::ReportTitle;
    title.height = 40;
    title.objects = { memo("mcaption", "商品销售单"), memo("mcaption1", "", 6), memo("MMDJH", "", 12), memo("KDRQ", "", 18),
                      memo("mkdr", "", 24), memo("mwqqk", "", 30), memo("Mljqk", "", 34) };
    ReportBand rows;
    rows.name = "MasterData1";
    rows.type = ReportBand::Type::MasterData;
    rows.height = 6;
    rows.dataset = "RMDBDataSet1";
    rows.objects = { memo("line", "[RMDBDataSet1.\"商品名称\"] [RMDBDataSet1.\"合计\"]") };
    ReportPage page;
    page.paper = QSizeF(210, 148);
    page.bands = { title, rows };
    ReportTemplate t;
    t.pages << page;
    return t;
}

} // namespace

// The stand-in main window with the sheets these tests drive.
using Host = HostWith<LedgerSheets>;

class TestBill : public QObject
{
    Q_OBJECT

    SheetFixture<Host> f;

private slots:
    void init() { f.openBooks(); }
    void cleanup()
    {
        fpreview().RMDBDataSet1.clear();
        fpreview().RMDBDataSet2.clear();
        f.closeAll();
    }

    // The counter suffix of a bill number is read per prefix digit and per day. The first sales
    // number of the day ends in 001, and the first purchase number starts with 2 instead of 1.
    // After 998 and 999 the next is 1000, so the suffix widens instead of wrapping. The row from
    // the day before, the row with letters after the day and the row with no counter are not
    // counted. With 1000 stored the next is 1001, so suffixes are compared as numbers, not as
    // text, where 999 would sort above 1000.
    void billNumbers()
    {
        const QDate day(2026, 12, 12);
        QCOMPARE(NextBillNo(true, day), QStringLiteral("1261212001"));
        QCOMPARE(NextBillNo(false, day), QStringLiteral("2261212001"));
        Db::exec("INSERT INTO ypck (单据号) VALUES ('1261212998'), ('1261212999'), ('1261211500'), ('1261212ABC'), ('1261212')");
        QCOMPARE(NextBillNo(true, day), QStringLiteral("12612121000"));
        Db::exec("INSERT INTO ypck (单据号) VALUES ('12612121000')");
        QCOMPARE(NextBillNo(true, day), QStringLiteral("12612121001"));
        QCOMPARE(NextBillNo(false, day), QStringLiteral("2261212001"));
        QCOMPARE(BillDateText("1261212001"), QStringLiteral("开单日期:26年12月12日"));
    }

    // Only a number in the program's own form, meaning a prefix digit, six day digits and a
    // counter of three or more digits naming a real day, gives the date. Every other number,
    // including an empty one, falls back to the row's date. That date may be a date string, a
    // QDate or a date-time string. With no row date the year, month and day fields stay empty.
    void billDateFromTheNumberOrTheRow_data()
    {
        QTest::addColumn<QString>("no");
        QTest::addColumn<QVariant>("rowDate");
        QTest::addColumn<QString>("shown");
        QTest::newRow("ours: the day it was first given") << "1261212001" << QVariant("2027-01-05") << "开单日期:26年12月12日";
        QTest::newRow("ours past 999 a day") << "22612121000" << QVariant("2027-01-05") << "开单日期:26年12月12日";
        QTest::newRow("imported") << "RK00130" << QVariant("2026-01-30") << "开单日期:26年01月30日";
        QTest::newRow("twelve characters of another program") << "XS20261201-7" << QVariant(QDate(2026, 12, 1)) << "开单日期:26年12月01日";
        QTest::newRow("our form, no such day") << "1240230001" << QVariant("2024-02-28") << "开单日期:24年02月28日";
        QTest::newRow("none, as a template without a number shows") << "" << QVariant("2026-01-30 08:15:00") << "开单日期:26年01月30日";
        QTest::newRow("imported without a date") << "RK00130" << QVariant() << "开单日期:年月日";
    }

    // The bill's date comes from the number only where the number is one of the program's own.
    void billDateFromTheNumberOrTheRow()
    {
        QFETCH(QString, no);
        QFETCH(QVariant, rowDate);
        QFETCH(QString, shown);
        QCOMPARE(BillDateText(no, rowDate), shown);
    }

    // The sold row keeps its imported number, so the printed page shows that number and not
    // DefaultBillNo. The date comes from the row.
    void billOfAnImportedNumberShowsTheRowsDate()
    {
        Books::sell().name("笔").total(10).partner("甲").bill("RK00130").on("2026-01-30").noWarehouse().add();
        Tfpreview &h = fpreview();
        h.RMReport1.setTemplate(billTemplate());
        // The date column is renamed to 出货日期, the name under which the date shown here is read.
        // The partner data set is emptied so only the rows set matter.
        h.RMDBDataSet1.setQuery("SELECT ID AS id, 商品名称, 合计, 客户, 单据号, 出库日期 AS 出货日期 FROM ypck", {});
        h.RMDBDataSet2.clear();
        // SalesMode 1 with PurchaseMode 0 makes the report a sales bill, the case in which a bill
        // number and date are filled in.
        h.SalesMode = 1;
        h.PurchaseMode = 0;
        h.DefaultBillNo = "1261212001";
        // prepare lays the pages out, and textBoxes(0) gives the first page's finished text. The
        // check therefore sees what prints, not the template's memo text.
        h.RMReport1.prepare();
        QStringList texts;
        for (const TextBox &b : h.RMReport1.textBoxes(0))
            texts << b.text;
        QVERIFY2(texts.contains("单据号:RK00130") && texts.contains("开单日期:26年01月30日"), qPrintable(texts.join('|')));
        // The host is shared by every test, so the sales mode and the bill number are put back for
        // the tests that follow.
        h.SalesMode = 0;
        h.DefaultBillNo.clear();
    }

    // Each call of fillHeaderMemos reads the settings again. A company name written between calls
    // is put in front of the caption, and an address alone gives mcaption1 with a leading space.
    // Adding a phone puts it first, followed by three spaces and the address.
    void headerMemos()
    {
        Tfpreview &h = fpreview();
        h.RMReport1.setTemplate(billTemplate());
        h.fillHeaderMemos("商品销售单", "张三");
        QCOMPARE(h.RMReport1.memoText("mcaption"), QStringLiteral("商品销售单"));   // no company name: kept
        QCOMPARE(h.RMReport1.memoText("mkdr"), QStringLiteral("开单人：张三"));
        // The settings are written to the same ini path the host reads. Each write therefore shows
        // on the next fillHeaderMemos call, with no restart of the host.
        IniFile ini(Usettings::iniPath());
        ini.writeString("Sys", "top1", "好邻居");
        ini.writeString("Sys", "top3", "杭州");
        h.fillHeaderMemos("商品销售单", "张三");
        QCOMPARE(h.RMReport1.memoText("mcaption"), QStringLiteral("好邻居商品销售单"));
        QCOMPARE(h.RMReport1.memoText("mcaption1"), QStringLiteral(" 地址：杭州"));
        ini.writeString("Sys", "top2", "123");
        h.fillHeaderMemos("商品销售单", "张三");
        QCOMPARE(h.RMReport1.memoText("mcaption1"), QStringLiteral("电话：123   地址：杭州"));
    }

    // The same bill must come out whether the rows are copied into the data set in memory or read
    // by the data set from the statement itself.
    void printedBillNumbersItsRows_data()
    {
        QTest::addColumn<bool>("streamed");
        QTest::newRow("rows in memory") << false;
        QTest::newRow("rows read from the statement") << true;
    }

    // There are three rows. The first two belong to a partner whose name holds a single quote: one
    // has no number and one has its own number. The third has another partner. The id filter keeps
    // rows 1 and 2, so the third is not on the bill.
    void printedBillNumbersItsRows()
    {
        QFETCH(bool, streamed);
        Books::sell().name("笔").total(10).partner("O'Neil").bill("").noWarehouse().add();
        Books::sell().name("纸").total(5).partner("O'Neil").bill("1261201007").noWarehouse().add();
        Books::sell().name("墨").total(3).partner("别人").bill("").noWarehouse().add();
        Books::partner("O'Neil", "1").phone("555").add();
        Books::partner("别人", "1").phone("666").add();
        Tfpreview &h = fpreview();
        h.RMReport1.setTemplate(billTemplate());
        const QString sql = "SELECT ID AS id, 商品名称, 合计, 客户, 单据号 FROM ypck ORDER BY ID";
        if (streamed) {
            h.RMDBDataSet1.setQuery(sql, {});
        } else {
            Db::Query rows(sql);
            rows.exec();
            h.RMDBDataSet1.fill(rows.raw());
        }
        // The filter decides which rows are printed. Row 3 stays outside it, so printing must
        // leave its empty number alone.
        h.RMDBDataSet1.setFilter([](const ReportDataSet::Row &r) { return r.value("id").toInt() <= 2; });
        Db::Query partners("SELECT * FROM KhGHS WHERE Peotype = '1'");
        partners.exec();
        // The partner data set gets every partner of type 1. Preparing narrows it to the first
        // printed row's partner, which the checks below rely on.
        h.RMDBDataSet2.fill(partners.raw());
        h.SalesMode = 1;
        h.PurchaseMode = 0;
        // DefaultBillNo is the next free sales number for today. prepare shows it in MMDJH behind
        // the 单据号: label.
        h.DefaultBillNo = NextBillNo(true, QDate::currentDate());
        h.RMReport1.prepare();
        QVERIFY(h.RMReport1.memoText("MMDJH").startsWith("单据号:1"));
        // The partner block is the first row's partner, a name with a quote included.
        QCOMPARE(h.RMDBDataSet2.visibleRows().size(), 1);
        QCOMPARE(h.RMDBDataSet2.value("PeoTel").toString(), QStringLiteral("555"));

        // A high-resolution printer writing a PDF into a temporary directory lets print run with
        // no printer device.
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        QTemporaryDir dir;
        printer.setOutputFileName(dir.filePath("bill.pdf"));
        QVERIFY(h.RMReport1.print(printer));
        // Printing stores the bill number only in printed rows whose number was empty. Row 1 gets
        // DefaultBillNo, row 2 keeps its own number, and row 3, outside the filter, stays empty.
        QCOMPARE(Db::texts("SELECT 单据号 FROM ypck ORDER BY ID"),
                 QStringList({ h.DefaultBillNo, "1261201007", "" }));

        // A report that is no bill writes nothing.
        Db::exec("UPDATE ypck SET 单据号 = '' WHERE ID = 1");
        // With SalesMode back at 0 the same print leaves row 1's cleared number empty.
        h.SalesMode = 0;
        QVERIFY(h.RMReport1.print(printer));
        QCOMPARE(Db::scalar("SELECT 单据号 FROM ypck WHERE ID = 1").toString(), QString());
    }

    void anyNumberOfPrintedRows()
    {
        // More rows than SQLite takes bound values in one statement (250,000 in this build).
        const int printed = 250001;
        // One recursive statement inserts all 250001 rows, each owing 1 under the same partner
        // with an empty number. This puts the count past the limit the following calls must
        // handle.
        Db::exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                                "INSERT INTO ypck (商品名称, 客户, 欠款金额, 单据号) SELECT '笔', '甲', 1, '' FROM n")
                     .arg(printed));
        Books::sell().name("纸").partner("甲").owed(5).bill("").noWarehouse().add();
        Books::sell().name("墨").partner("甲").owed(2.5).bill("").noWarehouse().add();
        Tfpreview &h = fpreview();
        h.RMReport1.setTemplate(billTemplate());
        Db::Query rows("SELECT ID AS id FROM ypck WHERE 商品名称 = '笔'");
        rows.exec();
        // The data set holds only the ids of those rows. clearFilter makes IdsOf return every one
        // of them.
        h.RMDBDataSet1.fill(rows.raw());
        h.RMDBDataSet1.clearFilter();
        const QVariantList ids = IdsOf(h.RMDBDataSet1);
        QCOMPARE(ids.size(), printed);

        // Arrears before the bill leave out the printed ids. Only the two rows added by Books
        // count: 5 + 2.5 = 7.50. The 250001 printed rows of 1 each do not count.
        FillArrearsMemos(h.RMReport1, "ypck", "客户", "甲", PrintedRows{ ids, {}, {} });
        QCOMPARE(h.RMReport1.memoText("mwqqk"), QStringLiteral("7.50"));

        h.SalesMode = 1;
        h.DefaultBillNo = QStringLiteral("1261212001");
        // The printed event stores DefaultBillNo in every printed id. The two other rows of the
        // partner keep their empty numbers.
        h.RMReport1PrintReportEvent();
        QCOMPARE(Db::scalar("SELECT count(*) FROM ypck WHERE 单据号 = '1261212001'").toInt(), printed);
        QCOMPARE(Db::scalar("SELECT count(*) FROM ypck WHERE 单据号 = ''").toInt(), 2);
        h.SalesMode = 0;
        h.DefaultBillNo.clear();
    }

    // The arrears on a bill keep every decimal the books hold: .245 is not rounded to .24 or .25.
    void arrearsMemosKeepTheirDecimals()
    {
        // 3383437034.065 + 543.0 + 0.18 = 3383437577.245. An empty PrintedRows leaves nothing out,
        // so the total arrears and the arrears before the bill are the same full sum.
        for (const double owed : { 3383437034.065, 0.18, 543.0 })
            Books::sell().name("纸").partner("乙").owed(owed).bill("").noWarehouse().add();
        Tfpreview &h = fpreview();
        h.RMReport1.setTemplate(billTemplate());
        FillArrearsMemos(h.RMReport1, "ypck", "客户", "乙", PrintedRows{});
        QCOMPARE(h.RMReport1.memoText("Mljqk"), QStringLiteral("3383437577.245"));
        QCOMPARE(h.RMReport1.memoText("mwqqk"), QStringLiteral("3383437577.245"));
    }

    void billFromTheSalesList()
    {
        // All three rows are under one partner, owing 5, 0 and 3. Total arrears are 8.
        Books::sell().name("笔").code("B").qty(1).total(10).paid(5).owed(5).partner("老王").on("2026-01-01").noWarehouse().add();
        Books::sell().name("纸").code("Z").qty(1).total(4).paid(4).owed(0).partner("老王").on("2026-01-02").noWarehouse().add();
        Books::sell().name("墨").code("M").qty(1).total(3).paid(0).owed(3).partner("老王").on("2026-01-03").noWarehouse().add();
        Host *w = f.openWindow();
        w->open(Opener::SalesGoods);
        TLedgerSheet *s = w->SalesSheet;
        // The sheet looks for XSDJ.chm in the user's home first. The Report lives in its own block
        // so it is gone before the sheet loads the file it saved.
        QDir().mkpath(f.home->file(""));
        {
            Report r;
            r.setTemplate(billTemplate());
            r.save(f.home->file("XSDJ.chm"));
        }
        // Two rows chosen: the bill holds them; the arrears before it leave them out.
        clickRow(s->Grid, 0);
        clickRow(s->Grid, 1, Qt::ControlModifier);
        QCOMPARE(s->Grid->selectedRows().size(), 2);
        int printedRows = 0;
        // A zero-time single shot runs once the modal preview's event loop has started, so it
        // counts the rows while the preview is open. The ModalAnswerer then closes that preview.
        QTimer::singleShot(0, [&] { printedRows = int(fpreview().RMDBDataSet1.visibleRows().size()); });
        ModalAnswerer closePreview;
        s->BillPrintClick();
        QVERIFY(closePreview.count() >= 1);
        QCOMPARE(printedRows, 2);
        Tfpreview &h = fpreview();
        // Mljqk is every arrears of the partner, 5 + 0 + 3. mwqqk leaves out the two chosen rows,
        // which leaves 5.
        QCOMPARE(h.RMReport1.memoText("Mljqk"), QStringLiteral("8.00"));
        QCOMPARE(h.RMReport1.memoText("mwqqk"), QStringLiteral("5.00"));   // without the two rows (墨 3, 纸 0)
        // The host's number still equals the next free one, so no row carries it yet after the
        // preview was shown and closed.
        QCOMPARE(h.DefaultBillNo, NextBillNo(true, QDate::currentDate()));

        // Without a choice the whole list is the bill, and none of it counts as arrears before.
        {
            ModalAnswerer close;
            s->BillPrintClick();
        }
        // With the whole list on the bill, nothing is left before it, so mwqqk is 0.00 while the
        // total stays 8.00.
        QCOMPARE(h.RMReport1.memoText("mwqqk"), QStringLiteral("0.00"));
        QCOMPARE(h.RMReport1.memoText("Mljqk"), QStringLiteral("8.00"));

        // The designer's preview prints no bill: the number of the last bill print is gone.
        {
            ModalAnswerer close;
            s->BillDesignClick();
        }
        // After the designer closes, both the bill number and the two data sets are emptied.
        QVERIFY(h.DefaultBillNo.isEmpty());
        QVERIFY(h.RMDBDataSet1.fields().isEmpty() && h.RMDBDataSet2.fields().isEmpty());

        // A report prints the rows in the order the list shows them.
        s->Grid->sortBy("合计", Qt::AscendingOrder);
        QStringList order;
        QTimer::singleShot(0, [&] {
            ReportDataSet &rows = fpreview().RMDBDataSet1;
            for (int r : rows.visibleRows())
                order << rows.valueAt(r, "商品名称").toString();
        });
        {
            ModalAnswerer close;
            s->ReportPrintClick();
        }
        QCOMPARE(order, QStringList({ "墨", "纸", "笔" }));
        // Once the preview closes the host holds neither the list's rows nor the pages.
        QVERIFY(fpreview().RMDBDataSet1.fields().isEmpty());
        QCOMPARE(fpreview().RMReport1.pageCount(), 0);

        // A missing template is named, and nothing is printed with the one held before.
        QFile::remove(f.home->file("XSDJ.chm"));
        QFile::rename(QCoreApplication::applicationDirPath() + "/templates/XSDJ.chm",
                      QCoreApplication::applicationDirPath() + "/templates/XSDJ.chm.away");
        Prompt::clearRecords();
        s->BillPrintClick();
        QFile::rename(QCoreApplication::applicationDirPath() + "/templates/XSDJ.chm.away",
                      QCoreApplication::applicationDirPath() + "/templates/XSDJ.chm");
        QCOMPARE(Prompt::texts(), QStringList{ "找不到打印模板文件：XSDJ.chm" });
    }

    // One clicked row is a bill of one row, under that row's partner with that partner's arrears.
    void oneClickedRowIsItsOwnBill()
    {
        Books::sell().name("笔").code("B").qty(1).total(10).paid(5).owed(5).partner("老王").on("2026-01-01").noWarehouse().add();
        Books::sell().name("纸").code("Z").qty(1).total(4).paid(0).owed(4).partner("小李").on("2026-01-02").noWarehouse().add();
        Books::sell().name("墨").code("M").qty(1).total(3).paid(0).owed(3).partner("小李").on("2026-01-03").noWarehouse().add();
        Books::partner("老王", "1").phone("111").add();
        Books::partner("小李", "1").phone("222").add();
        Host *w = f.openWindow();
        w->open(Opener::SalesGoods);
        TLedgerSheet *s = w->SalesSheet;
        // Grid order does not follow insertion, so the row is found by its name before it is
        // clicked.
        int row = -1;
        for (int r = 0; r < s->Grid->rowCount(); ++r)
            if (s->Grid->value(r, "商品名称").toString() == QStringLiteral("纸"))
                row = r;
        clickRow(s->Grid, row);
        QStringList printed;
        QString partnerBlock;
        QTimer::singleShot(0, [&] {
            ReportDataSet &rows = fpreview().RMDBDataSet1;
            for (int r : rows.visibleRows())
                printed << rows.valueAt(r, "商品名称").toString();
            Report &report = fpreview().RMReport1;
            // prepare runs inside the open preview, so the first page's text boxes show the
            // partner block that goes with the clicked row.
            report.prepare();
            for (const TextBox &box : report.textBoxes(0))
                partnerBlock += box.text + QLatin1Char('|');
        });
        {
            ModalAnswerer close;
            s->BillPrintClick();
        }
        QCOMPARE(printed, QStringList{ "纸" });
        // The page's partner block is the row's partner, as the rows are read from the list's statement.
        QVERIFY2(partnerBlock.contains(QStringLiteral("小李")) && partnerBlock.contains(QStringLiteral("222")),
                 qPrintable(partnerBlock));
        // The clicked row's partner owes 4 + 3 = 7 in all. Without the printed row, 3 is left
        // before the bill.
        QCOMPARE(fpreview().RMReport1.memoText("Mljqk"), QStringLiteral("7.00"));
        QCOMPARE(fpreview().RMReport1.memoText("mwqqk"), QStringLiteral("3.00"));
    }

    // The papers are those of the sheet whose button was pressed, whatever the modes another opener left.
    void printsTakeTheSideOfTheirSheet_data()
    {
        // Each row sets the modes that another opener could leave behind. Every print below must
        // still come out as a purchase paper.
        QTest::addColumn<int>("purchaseMode");
        QTest::addColumn<int>("salesMode");
        QTest::newRow("after a refused 销售出货") << 1 << 1;
        QTest::newRow("after a refused 员工提成") << 0 << 0;
    }

    void printsTakeTheSideOfTheirSheet()
    {
        QFETCH(int, purchaseMode);
        QFETCH(int, salesMode);
        // A bought row and a sold row are added, with partners of type 2 and type 1. The purchase
        // sheet must print only the bought row.
        Books::buy().name("进的笔").code("B").qty(1).total(10).paid(10).owed(0).partner("晨光").on("2026-01-01").noWarehouse().add();
        Books::sell().name("卖的笔").code("B").qty(1).total(12).paid(12).owed(0).partner("老王").on("2026-01-02").noWarehouse().add();
        Books::partner("晨光", "2").add();
        Books::partner("老王", "1").add();
        Host *w = f.openWindow();
        w->open(Opener::PurchaseGoods);
        TLedgerSheet *p = w->PurchaseSheet;
        // Setting the window's shared modes before the click copies a leftover state. The host's
        // own modes must still come out as purchase 1 and sales 0.
        w->S.PurchaseMode = purchaseMode;
        w->S.SalesMode = salesMode;
        Tfpreview &h = fpreview();
        QStringList printed;
        bool designShown = false;
        // look runs while a preview is modal. It records the printed names and whether the
        // preview's Button_design is visible. If no modal widget is active, the flag is left as it
        // was.
        auto look = [&] {
            printed.clear();
            for (int r : h.RMDBDataSet1.visibleRows())
                printed << h.RMDBDataSet1.valueAt(r, "商品名称").toString();
            if (auto *preview = QApplication::activeModalWidget())
                if (auto *design = preview->findChild<QPushButton *>("Button_design"))
                    designShown = !design->isHidden();
        };
        QTimer::singleShot(0, look);
        {
            ModalAnswerer close;
            p->BillPrintClick();
            QVERIFY(close.count() >= 1);
        }
        QCOMPARE(printed, QStringList{ "进的笔" });
        QCOMPARE(h.RMReport1.memoText("mcaption"), QStringLiteral("商品采购单"));
        QCOMPARE(h.PurchaseMode, 1);
        QCOMPARE(h.SalesMode, 0);
        // A purchase bill number starts with the prefix digit 2.
        QVERIFY(h.DefaultBillNo.startsWith("2"));

        // The report has its 设计 button like every preview.
        w->S.PurchaseMode = purchaseMode;
        w->S.SalesMode = salesMode;
        printed.clear();
        QTimer::singleShot(0, look);
        {
            ModalAnswerer close;
            p->ReportPrintClick();
            QVERIFY(close.count() >= 1);
        }
        QCOMPARE(printed, QStringList{ "进的笔" });
        QVERIFY(designShown);

        // The designer gets the chosen rows and the partners, as the bill does.
        w->S.PurchaseMode = purchaseMode;
        w->S.SalesMode = salesMode;
        // The added bought row gives the list two rows. After RangeItemClick(0), one row is
        // clicked, so the designer must show one row and one partner.
        Books::buy().name("进的纸").code("Z").qty(1).total(5).paid(5).owed(0).partner("晨光").on("2026-01-03").noWarehouse().add();
        p->RangeItemClick(0);
        clickRow(p->Grid, 0);
        int partners = 0;
        printed.clear();
        QTimer::singleShot(0, [&] {
            look();
            partners = int(h.RMDBDataSet2.visibleRows().size());
        });
        {
            ModalAnswerer close;
            p->BillDesignClick();
            QVERIFY(close.count() >= 1);
        }
        QCOMPARE(printed.size(), 1);
        QCOMPARE(partners, 1);
    }
};

// QTEST_MAIN creates the application object and runs each private slot in turn, calling init
// before each test and cleanup after it.
QTEST_MAIN(TestBill)
#include "tst_bill.moc"
