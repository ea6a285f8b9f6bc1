// The record lists' statements, captions and ranges, the layout files, and the amounts logic.
#include "Books.h"
#include "TestBooks.h"

#include "data/U_database.h"
#include "data/Udataconn.h"
#include "db/Db.h"
#include "grid/GridLayout.h"
#include "data/UAmounts.h"
#include "data/ULists.h"
#include "ledger/URecordList.h"
#include "prompt/Prompt.h"
#include "text/NumberText.h"

#include <QFile>
#include <QtTest>

namespace {

// Field names of the list's columns, in display order.
QStringList fieldsOf(const RecordList &list)
{
    QStringList f;
    for (const GridColumn &c : list.columns)
        f << c.field;
    return f;
}

// Runs the list's own statement with its bound values and collects the first column as ids, in the
// order the statement returns them.
QList<qlonglong> ids(const RecordList &list)
{
    QList<qlonglong> out;
    Db::Query q(list.query.sql, list.query.values);
    q.exec();
    while (q.next())
        out << q.value(0).toLongLong();
    return out;
}

} // namespace

class TestRecordList : public QObject
{
    Q_OBJECT
private slots:
    // RecordRangeArgs maps a menu index and today's date to a year and a month or month-day. "0"
    // means no limit, and a day is written as "9-8" without padding.
    void rangesOfTheMenu_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QString>("year");
        QTest::addColumn<QString>("monthOrDay");
        QTest::newRow("all") << 0 << QDate(2015, 9, 8) << "0" << "0";
        QTest::newRow("today") << 1 << QDate(2015, 9, 8) << "2015" << "9-8";
        QTest::newRow("this month") << 2 << QDate(2015, 9, 8) << "2015" << "9";
        QTest::newRow("this year") << 3 << QDate(2015, 9, 8) << "2015" << "0";
        // In January the previous month wraps to December of the previous year.
        QTest::newRow("last month in January") << 4 << QDate(2016, 1, 15) << "2015" << "12";
        QTest::newRow("last month in March") << 4 << QDate(2016, 3, 15) << "2016" << "2";
        QTest::newRow("last year") << 5 << QDate(2016, 3, 15) << "2015" << "0";
        // An index outside the menu behaves like "all".
        QTest::newRow("unknown index") << 9 << QDate(2016, 3, 15) << "0" << "0";
    }

    void rangesOfTheMenu()
    {
        QFETCH(int, index);
        QFETCH(QDate, today);
        QFETCH(QString, year);
        QFETCH(QString, monthOrDay);
        const auto args = RecordRangeArgs(index, today);
        QCOMPARE(args.first, year);
        QCOMPARE(args.second, monthOrDay);
    }

    void captionsAndFooters_data()
    {
        QTest::addColumn<bool>("purchase");
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("goodsOnly");
        QTest::addColumn<QString>("year");
        QTest::addColumn<QString>("md");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("footer");
        // Mode 1 lists goods and mode 2 lists returns, and goodsOnly false adds the returns into
        // one list. The footer equals the caption except in the purchase-year row, where it is
        // shortened.
        QTest::newRow("all goods") << true << 1 << true << "0" << "0" << "全部采购进货记录合计" << "全部采购进货记录合计";
        QTest::newRow("purchase year") << true << 1 << true << "2015" << "0" << "2015年采购进货记录合计" << "2015年合计";
        QTest::newRow("sales year") << false << 1 << true << "2015" << "0" << "2015年销售出货记录合计" << "2015年销售出货记录合计";
        QTest::newRow("month, both") << true << 1 << false << "2015" << "9" << "2015年9月采购进货和退货记录合计"
                                     << "2015年9月采购进货和退货记录合计";
        QTest::newRow("day, returns") << false << 2 << true << "2015" << "9-8" << "2015年9月8日销售退货记录合计"
                                      << "2015年9月8日销售退货记录合计";
    }

    void captionsAndFooters()
    {
        QFETCH(bool, purchase);
        QFETCH(int, mode);
        QFETCH(bool, goodsOnly);
        QFETCH(QString, year);
        QFETCH(QString, md);
        QFETCH(QString, caption);
        QFETCH(QString, footer);
        RecordListSpec spec;
        spec.purchase = purchase;
        spec.mode = mode;
        spec.goodsOnly = goodsOnly;
        spec.year = year;
        spec.monthOrDay = md;
        const RecordList list = BuildRecordList(spec);
        QCOMPARE(list.caption, caption);
        QCOMPARE(list.footer, footer);
    }

    void columnsOfEachList()
    {
        RecordListSpec spec;
        // The default spec is the purchase goods list with 16 columns, id first.
        QCOMPARE(fieldsOf(BuildRecordList(spec)),
                 QStringList({ "id", "商品大类", "商品名称", "商品规格", "商品编码", "进货日期", "进货数量", "进货单价", "合计",
                               "已付金额", "欠款金额", "供货商", "进货人", "仓库", "单据号", "备注" }));
        spec.mode = 2;
        const RecordList purchaseReturns = BuildRecordList(spec);
        QCOMPARE(fieldsOf(purchaseReturns),
                 QStringList({ "id", "商品大类", "商品名称", "商品规格", "商品编码", "退货日期", "退货数量", "退货单价", "退货合计",
                               "供货商", "退货人", "仓库", "单据号", "入库数量", "合计", "备注", "已付金额", "欠款金额" }));
        // The purchase return list has 18 columns, and its last two, paid and arrears, are hidden.
        QVERIFY(!purchaseReturns.columns[16].visible && !purchaseReturns.columns[17].visible);
        QCOMPARE(purchaseReturns.layoutFile, QStringLiteral("cgthcolumn.ini"));
        spec.purchase = false;
        // On the sales side the return list puts the customer where the supplier was and the
        // goods-out quantity among columns 9 to 14.
        QCOMPARE(fieldsOf(BuildRecordList(spec)).mid(9, 6),
                 QStringList({ "客户", "退货人", "出库数量", "合计", "仓库", "单据号" }));
    }

    void rowsOfEachList()
    {
        TestBooks home;
        // id: 1 goods in Sept 2015, 2 return 8 Sept 2015, 3 goods Jan 2016 by another operator, 4 goods 31 Aug 2015 late.
        Books::buy().qty(5).total(50).by("张三").on("2015-09-01").noWarehouse().add();
        Books::purchaseReturn().qty(2).total(20).by("张三").on("2015-09-08").noWarehouse().add();
        Books::buy().qty(3).total(30).by("李四").on("2016-01-02").noWarehouse().add();
        Books::buy().qty(1).total(10).by("张三").on("2015-08-31 23:59:59").noWarehouse().add();
        RecordListSpec spec;
        // Rows come in descending id, not by date: row 4 has the earliest date but is listed
        // first.
        QCOMPARE(ids(BuildRecordList(spec)), QList<qlonglong>({ 4, 3, 1 }));
        spec.goodsOnly = false;
        QCOMPARE(ids(BuildRecordList(spec)), QList<qlonglong>({ 4, 3, 2, 1 }));
        spec.year = "2015";
        spec.monthOrDay = "9";
        // With goodsOnly false, the September list holds both the goods row and the return row.
        QCOMPARE(ids(BuildRecordList(spec)), QList<qlonglong>({ 2, 1 }));
        spec.monthOrDay = "9-8";
        QCOMPARE(ids(BuildRecordList(spec)), QList<qlonglong>({ 2 }));
        spec.monthOrDay = "8";
        // 23:59:59 on 31 August still falls in August.
        QCOMPARE(ids(BuildRecordList(spec)), QList<qlonglong>({ 4 }));
        spec.monthOrDay = "0";
        spec.ownOperator = "李四";
        // 李四's only row is dated 2016, so his list for 2015 is empty.
        QCOMPARE(ids(BuildRecordList(spec)), QList<qlonglong>());
        spec.year = "2016";
        QCOMPARE(ids(BuildRecordList(spec)), QList<qlonglong>({ 3 }));
        // A return list shows positive quantities and totals.
        spec = RecordListSpec();
        spec.mode = 2;
        Db::Query q(BuildRecordList(spec).query.sql, BuildRecordList(spec).query.values);
        q.exec();
        QVERIFY(q.next());
        QCOMPARE(q.value("退货数量").toDouble(), 2.0);
        QCOMPARE(q.value("退货合计").toDouble(), 20.0);
        QVERIFY(!q.next());
    }

    void layoutFileIsWrittenAndRestored()
    {
        TestHome home;
        const RecordList list = BuildRecordList(RecordListSpec());
        // The default list is expected to hide the id column and to give columns 1 and 15 widths
        // of 100 and 110. The first call writes the layout file into the cknewcolumn folder under
        // home.
        QList<GridColumn> cols = GridLayoutFile(list.columns, list.layoutFile, RecordListWidths());
        QVERIFY(!cols[0].visible);
        QCOMPARE(cols[1].width, 100);
        QCOMPARE(cols[15].width, 110);
        const QString path = home.file("cknewcolumn/cgjhcolumn.ini");
        QVERIFY(QFile::exists(path));

        // A width edited in the file comes back; a deleted file is written again with the defaults.
        cols[2].width = 321;
        // A width saved into the file is read back on the next load.
        GridLayout::save(path, cols);
        QCOMPARE(GridLayoutFile(list.columns, list.layoutFile, RecordListWidths())[2].width, 321);
        // The defaults written are the tables' widths, which the grid fits to its font; a file
        // written without that mark holds the pixels its user saw and keeps them.
        QVERIFY(!GridLayoutFile(list.columns, list.layoutFile, RecordListWidths())[2].pixelWidth);
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QByteArray text = f.readAll();
            f.close();
            // Deleting the tableWidth mark makes the file read as one holding the pixels its user
            // saw.
            text.replace("\"tableWidth\": true,", "");
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(text);
        }
        const QList<GridColumn> older = GridLayoutFile(list.columns, list.layoutFile, RecordListWidths());
        QVERIFY(older[2].pixelWidth);
        QCOMPARE(older[2].width, 321);
        QFile::remove(path);
        // Once the file is deleted, the default width of 120 comes back and the file is written
        // again.
        QCOMPARE(GridLayoutFile(list.columns, list.layoutFile, RecordListWidths())[2].width, 120);
        QVERIFY(QFile::exists(path));

        QFile bad(path);
        QVERIFY(bad.open(QIODevice::WriteOnly));
        bad.write("not a layout");
        bad.close();
        // An unreadable file is named in the error box; the list gets the default layout and the file stays.
        Prompt::clearRecords();
        const QList<GridColumn> fallback = GridLayoutFile(list.columns, list.layoutFile, RecordListWidths());
        QCOMPARE(fallback.size(), list.columns.size());
        QCOMPARE(fallback[2].width, 120);
        QCOMPARE(Prompt::records().size(), 1);
        QCOMPARE(Prompt::records()[0].kind, Prompt::Kind::Error);
        QVERIFY(Prompt::records()[0].text.contains(path));
        QFile kept(path);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("not a layout"));
        // A file without a column is no layout either.
        QVERIFY(kept.remove());
        QVERIFY(bad.open(QIODevice::WriteOnly));
        bad.write("{\"columns\": []}");
        bad.close();
        // An empty column list is rejected like unreadable text. The error count reaches 2 because
        // the records were not cleared since the first error.
        QCOMPARE(GridLayoutFile(list.columns, list.layoutFile, RecordListWidths()).size(), list.columns.size());
        QCOMPARE(Prompt::records().size(), 2);
    }

    void arrearsLabel_data()
    {
        QTest::addColumn<QString>("total");
        QTest::addColumn<QString>("paid");
        QTest::addColumn<QString>("label");
        // The label is the total minus paid, rounded half-to-even to four places on the decimal
        // text. Overpaying shows 0, an empty paid returns the third argument unchanged, and text
        // that is no plain amount gives an empty label.
        QTest::newRow("paid in full") << "100" << "100" << "0";
        QTest::newRow("overpaid") << "100" << "100.5" << "0";
        QTest::newRow("part paid") << "100" << "60" << "40";
        QTest::newRow("quarter") << "100" << "0.25" << "99.75";
        // 0.03125 keeps the even 2 and gives 0.0312, while 0.09375 rounds up to the even 8 and
        // gives 0.0938.
        QTest::newRow("half to even, down") << "0.03125" << "0" << "0.0312";
        QTest::newRow("half to even, up") << "0.09375" << "0" << "0.0938";
        QTest::newRow("no float noise") << "0.3" << "0.1" << "0.2";
        // Sixteen significant digits survive exactly: 123456789012.3456 - 0.0001 =
        // 123456789012.3455.
        QTest::newRow("sixteen digits") << "123456789012.3456" << "0.0001" << "123456789012.3455";
        QTest::newRow("paid empty") << "10" << "" << "keep";
        // A text that is no amount shows no arrears: a figure there would be of another amount.
        QTest::newRow("paid negative") << "10" << "-5" << "";
        QTest::newRow("total not a number") << "1.2.3" << "1" << "";
        QTest::newRow("total in exponent form") << "1e5" << "2" << "";
        QTest::newRow("total too long to print") << "123456789012345678901234567890" << "2" << "";
    }

    void arrearsLabel()
    {
        QFETCH(QString, total);
        QFETCH(QString, paid);
        QFETCH(QString, label);
        QCOMPARE(ArrearsLabel(total, paid, "keep"), label);
    }

    void numberText()
    {
        // format drops trailing zeros and hides arithmetic noise, so 0.1 * 3 prints as 0.3 and
        // 1e15 prints without an exponent.
        QCOMPARE(NumberText::format(0.1 * 3), QStringLiteral("0.3"));
        QCOMPARE(NumberText::format(12.5 * 8), QStringLiteral("100"));
        QCOMPARE(NumberText::format(1e15), QStringLiteral("1000000000000000"));
        QCOMPARE(NumberText::format(0.00001), QStringLiteral("0.00001"));
        QCOMPARE(NumberText::format(-2.5), QStringLiteral("-2.5"));
        // A stored value reads back as itself; arithmetic noise on a short number stays hidden.
        const struct { double value; const char *text; } whole[] = {
            { 123456789012.3456, "123456789012.3456" }, { -123456789012.3456, "-123456789012.3456" },
            { 1234567890123.4568, "1234567890123.4568" },
            { 0.12345678901234567, "0.12345678901234566" }, { 12345678901234567.0, "12345678901234568" },
            { 1e20, "100000000000000000000" }, { 0.1 * 3, "0.3" }, { 1234.56 + 1e-12, "1234.56" },
            { 0.3333333333, "0.3333333333" }, { -0.0, "0" }, { 0.00001, "0.00001" },
        };
        for (const auto &c : whole) {
            QCOMPARE(NumberText::whole(c.value), QString::fromLatin1(c.text));
            // These two values print as their short text, which does not read back as the same
            // double, so only the others are checked for a round trip.
            if (c.value != 0.1 * 3 && c.value != 1234.56 + 1e-12)
                QCOMPARE(NumberText::whole(c.value).toDouble(), c.value);
        }
        double v = 0;
        // parse trims surrounding spaces, and it refuses a trailing dot and "inf".
        QVERIFY(NumberText::parse(" 12.5 ", &v) && v == 12.5);
        QVERIFY(!NumberText::parse("12.5.", &v));
        QVERIFY(!NumberText::parse("inf", &v));
    }
};

QTEST_MAIN(TestRecordList)
#include "tst_recordlist.moc"
