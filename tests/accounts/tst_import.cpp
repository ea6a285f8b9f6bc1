// The Excel import and its reports: the header scan, the required columns, the per-row rules of
// each target, the run undone whole on a bad row, the report window, and the import reached
// from a sheet with a workbook the test writes.
#include "TestBooks.h"

#include "HostDouble.h"
#include "ModalAction.h"
#include "accounts/UDRBG.h"
#include "accounts/UDREXECEL.h"
#include "accounts/UExcelImport.h"
#include "accounts/UPartnerSheet.h"
#include "accounts/Uckdb.h"
#include "data/OLEExpExcel.h"
#include "data/U_database.h"
#include "data/Udataconn.h"
#include "db/Db.h"
#include "excel/Workbook.h"
#include "grid/DataGrid.h"
#include "prompt/Prompt.h"

#include <QDate>
#include <QLabel>
#include <QTimer>
#include <QFile>
#include <QLineEdit>
#include <QPdfWriter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QtTest>

#include <xlsxwriter.h>

namespace {

using Rows = QList<QStringList>;

// Turns text rows into an in-memory sheet with 1-based rows and columns, so rows[0][0] lands in
// row 1, column 1. Only the cells given are set, so rows of different lengths are fine. Each cell
// is made with the second Cell member false; badValuesAbortTheRun sets it true to make "#DIV/0!"
// an error cell, which the import reports as 错误值 rather than as text.
Workbook::Sheet sheetOf(const Rows &rows)
{
    Workbook::Sheet s;
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size(); ++c)
            s.set(r + 1, c + 1, Workbook::Cell{ rows[r][c], false });
    return s;
}

// Builds the main state the target is chosen from. Only the purchase mode, the sales mode and the
// partner type are set; the rest keep MainState's defaults.
MainState stateWith(int purchaseMode, int salesMode, int partnerType = 0)
{
    MainState s;
    s.PurchaseMode = purchaseMode;
    s.SalesMode = salesMode;
    s.PartnerType = partnerType;
    return s;
}

// Passes one mode as both the purchase and the sales mode, so a single number picks the same kind
// of entry for either source. For example, 2 selects 采购退货 for Purchase and 销售退货 for Sales. The
// partner type is a separate argument that defaults to 0.
ImportTarget target(ImportSource source, int mode = 1, int partnerType = 0)
{
    return TargetFor(source, stateWith(mode, mode, partnerType));
}

// Today's date as yyyy-MM-dd, the value ledgerRows expects in 出库日期 when the sheet has no date
// column.
QString today() { return QDate::currentDate().toString("yyyy-MM-dd"); }

// Reads a query as a list of texts. The queries join their fields with '|', so each text holds a
// whole row and one QCOMPARE checks every field at once.
QStringList column(const QString &sql)
{
    return Db::texts(sql);
}

// A purchase workbook as a user would make it: a title, a blank row, the titles in row 3 in
// an order of their own, the code once as text and once as a number, one real date cell.
void writePurchaseWorkbook(const QString &path)
{
    // The path goes through QFile::encodeName because libxlsxwriter takes a local 8-bit file name,
    // and the name here is Chinese.
    lxw_workbook *wb = workbook_new(QFile::encodeName(path).constData());
    lxw_worksheet *ws = workbook_add_worksheet(wb, "进货");
    // This format makes the first row's date a real date cell, shown as yyyy-mm-dd. The second row
    // gives its date as the text "2015/9/10", so the import has to handle both forms.
    lxw_format *dateFormat = workbook_add_format(wb);
    format_set_num_format(dateFormat, "yyyy-mm-dd");
    // The sheet title sits in row 1, row 2 is left blank, and the titles are in row 3. The import
    // must therefore search the first rows for its titles rather than assume row 1.
    worksheet_write_string(ws, 0, 0, "本月进货单", nullptr);
    const char *titles[] = { "商品编码", "商品名称", "商品大类", "商品规格", "进货数量", "进货单价", "进货日期", "仓库", "备注" };
    // The titles are in an order the import's field list does not use, so columns are matched by
    // title, not by position.
    for (int c = 0; c < 9; ++c)
        worksheet_write_string(ws, 2, lxw_col_t(c), titles[c], nullptr);
    // The code is written as text so its leading zeros survive; the expected ypRk row keeps
    // "001234".
    worksheet_write_string(ws, 3, 0, "001234", nullptr);
    worksheet_write_string(ws, 3, 1, "铅笔", nullptr);
    worksheet_write_string(ws, 3, 2, "文具", nullptr);
    worksheet_write_string(ws, 3, 3, "HB", nullptr);
    worksheet_write_number(ws, 3, 4, 10, nullptr);
    worksheet_write_number(ws, 3, 5, 1.5, nullptr);
    // lxw_datetime holds year, month, day, hour, minute and second, so this is 8 September 2015 at
    // midnight. It is stored as 2015-09-08 with no time part.
    lxw_datetime day = { 2015, 9, 8, 0, 0, 0 };
    worksheet_write_datetime(ws, 3, 6, &day, dateFormat);
    worksheet_write_string(ws, 3, 7, "分店", nullptr);
    // A 13-digit code written as a number must come back as "6901234567890", with no decimal point
    // and no exponent.
    worksheet_write_number(ws, 4, 0, 6901234567890.0, nullptr);
    worksheet_write_string(ws, 4, 1, "牛奶", nullptr);
    worksheet_write_string(ws, 4, 2, "食品", nullptr);
    // This row has no model cell. The expected row shows an empty 商品规格, unlike
    // emptyCodeAbortsTheRun, where an empty model reads back as null.
    worksheet_write_number(ws, 4, 4, 3, nullptr);
    worksheet_write_number(ws, 4, 5, 4.2, nullptr);
    worksheet_write_string(ws, 4, 6, "2015/9/10", nullptr);
    worksheet_write_string(ws, 4, 7, "总仓库", nullptr);
    // The apostrophe must reach the database unchanged; purchaseWorkbook reads 备注 back as "O'Brien
    // 送". The first row has no note, so that query returns exactly this one value.
    worksheet_write_string(ws, 4, 8, "O'Brien 送", nullptr);
    // Nothing is on disk until workbook_close writes and frees the workbook, so callers may read
    // the path only after this returns.
    workbook_close(wb);
}


// Every row of a table as SQLite quotes its values, without the counter: a round trip must
// give back the same values of the same types. A workbook cannot tell an empty text from no
// value (the program reads both alike), so those count as one.
QStringList rowsOf(const QString &table)
{
    QStringList columns;
    for (const QString &c : Db::texts(QStringLiteral("SELECT name FROM pragma_table_info('%1') WHERE pk = 0").arg(table)))
        columns << QStringLiteral("quote(nullif(\"%1\", ''))").arg(c);
    // Rows are ordered by rowid, which is the order they were written in. A reimport must
    // therefore also keep the order.
    return Db::texts(QStringLiteral("SELECT %1 FROM \"%2\" ORDER BY rowid").arg(columns.join("||'|'||"), table));
}

} // namespace

// A fresh TestBooks is made for each test in init and released in cleanup. home->file gives the
// paths used for written workbooks, exports and the PDF.
class TestImport : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestBooks> home;

    // ypRk rows in ID order, one text each. Null model and warehouse read as empty, while null
    // paid and owed amounts read as '-'. That keeps a row without payments apart from one paid 0.
    // Numbers show in SQLite's real form, such as 10.0.
    QStringList yprk()
    {
        return column("SELECT 商品大类||'|'||商品名称||'|'||ifnull(商品规格,'')||'|'||商品编码||'|'||入库日期||'|'||入库数量||'|'"
                      "||入库单价||'|'||合计||'|'||ifnull(已付金额,'-')||'|'||ifnull(欠款金额,'-')||'|'||ifnull(仓库,'')"
                      " FROM ypRk ORDER BY ID");
    }

private slots:
    // Runs before each test, so every test starts with new books.
    void init()
    {
        home = std::make_unique<TestBooks>();
    }

    // Releases this test's books before the next test's init runs.
    void cleanup()
    {
        home.reset();
    }

    // The opener's targets: a ledger sheet in no mode imports goods, never the last target.
    void targets_data()
    {
        // Columns: the source and mode the target is chosen by, then the expected title, whether
        // the import is a ledger import, whether returns are negated, and the field memo, where
        // (*) marks a required title.
        QTest::addColumn<int>("source");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("ledger");
        QTest::addColumn<bool>("negate");
        QTest::addColumn<QString>("memo");
        // The four product titles begin every goods target and are all required.
        const QString goods = "商品大类(*),商品名称(*),商品规格(*),商品编码(*),";
        // Mode 1 of Purchase is 采购进货: a ledger import with payment columns and no negation.
        QTest::newRow("purchase") << int(ImportSource::Purchase) << 1 << "采购进货" << true << false
                                  << goods + "进货日期,进货数量(*),进货单价(*),合计,已付金额,欠款金额,供货商,仓库,进货人,单据号,备注";
        // Mode 0 gives the same target as mode 1, so a purchase sheet with no mode set still
        // imports goods.
        QTest::newRow("purchase, no mode") << int(ImportSource::Purchase) << 0 << "采购进货" << true << false
                                           << goods + "进货日期,进货数量(*),进货单价(*),合计,已付金额,欠款金额,供货商,仓库,进货人,单据号,备注";
        // Mode 2 gives the return target. It negates the entries and has no 已付金额 or 欠款金额 columns.
        QTest::newRow("purchase return") << int(ImportSource::Purchase) << 2 << "采购退货" << true << true
                                         << goods + "退货日期,退货数量(*),退货单价(*),合计,供货商,仓库,退货人,单据号,备注";
        QTest::newRow("sales return") << int(ImportSource::Sales) << 2 << "销售退货" << true << true
                                      << goods + "退货日期,退货数量(*),退货单价(*),合计,客户,仓库,退货人,单据号,备注";
        // Income ignores the mode, is not a ledger import, and has no required title.
        QTest::newRow("income") << int(ImportSource::Income) << 0 << "收入支出" << false << false
                                << "日期,活动名称,往来单位,金额,经手人,仓库,备注";
        // For Partners the third state value picks the kind; 2 gives the 供货商 list, whose short
        // name is the only required title.
        QTest::newRow("suppliers") << int(ImportSource::Partners) << 2 << "供货商清单" << false << false
                                   << "供货商简称(*),主联系人,公司名,联系电话,手机,电子邮箱,传真,通讯地址,邮编,性别,职务,QQMSN,网址,业务员,备注";
        // Transfers put the two warehouses and the date first, then quantity and price, then the
        // product fields.
        QTest::newRow("transfers") << int(ImportSource::Transfers) << 0 << "仓库调拨" << false << false
                                   << "调出仓库,调入仓库,调拨日期,调拨数量(*),调拨单价(*),商品大类(*),商品名称(*),商品规格(*),商品编码(*),经手人,备注";
    }

    // State is built with the mode in all three places, so for Partners the mode also serves as
    // the partner kind.
    void targets()
    {
        QFETCH(int, source);
        QFETCH(int, mode);
        QFETCH(QString, title);
        QFETCH(bool, ledger);
        QFETCH(bool, negate);
        QFETCH(QString, memo);
        const ImportTarget t = TargetFor(ImportSource(source), stateWith(mode, mode, mode));
        QCOMPARE(t.TargetTitle, title);
        QCOMPARE(t.LedgerImport, ledger);
        QCOMPARE(t.NegateReturns, negate);
        // FieldMemo writes the titles in field order, joined by commas, each required one followed
        // by (*).
        QCOMPARE(FieldMemo(t.Fields), memo);
        // The select runs, so the sample workbook can be written from it.
        Db::exec(SampleSQL(t));
    }

    // Titles in rows 1 to 5 only; missing required columns stop the run before anything is written.
    void stops_data()
    {
        // Each row gives a sheet whose titles cannot be used and the exact message the run stops
        // with.
        QTest::addColumn<int>("source");
        QTest::addColumn<int>("mode");
        QTest::addColumn<Rows>("rows");
        QTest::addColumn<QString>("message");
        // Six titles that would be enough if the import found them where they stand.
        const QStringList goods{ "商品大类", "商品名称", "商品规格", "商品编码", "进货数量", "进货单价" };
        const QString tail = "，请先在EXCEL中增加此列名后，再重新导入";
        // Five one-cell rows push the full titles into row 6. The scan covers rows 1 to 5 only, so
        // no title row is found at all.
        QTest::newRow("titles in row 6") << int(ImportSource::Purchase) << 1
                                         << Rows{ { "a" }, { "b" }, { "c" }, { "d" }, { "e" }, goods, { "x" } }
                                         << "EXCEL中缺少要导入的表格对应的列名(标题行)，请先在EXCEL中增加列名(标题行)后，再重新导入";
        // 商品规格 is missing. The message puts this title in quotes; the next case's 进货数量 appears
        // without them.
        QTest::newRow("no model") << int(ImportSource::Purchase) << 1
                                  << Rows{ { "商品大类", "商品名称", "商品编码", "进货数量", "进货单价" } }
                                  << "EXCEL中缺少列名\"商品规格\"" + tail;
        QTest::newRow("no quantity") << int(ImportSource::Purchase) << 1
                                     << Rows{ { "商品大类", "商品名称", "商品规格", "商品编码", "进货单价" } }
                                     << "EXCEL中缺少列名进货数量" + tail;
        // 价格 does not stand in for 出货单价: a title that only differs from the required one counts as
        // missing.
        QTest::newRow("no price") << int(ImportSource::Sales) << 1
                                  << Rows{ { "商品大类", "商品名称", "商品规格", "商品编码", "出货数量", "价格" } }
                                  << "EXCEL中缺少列名\"出货单价\"" + tail;
        // Partner kind 3 asks for 往来单位简称, the general short name, rather than 客户简称 or 供货商简称.
        QTest::newRow("no short name") << int(ImportSource::Partners) << 3 << Rows{ { "主联系人", "手机" } }
                                       << "EXCEL中缺少列名往来单位简称" + tail;
    }

    // Source, mode and partner kind all come from the one mode column.
    void stops()
    {
        QFETCH(int, source);
        QFETCH(int, mode);
        QFETCH(Rows, rows);
        QFETCH(QString, message);
        // "/x.xlsx" is only the name the report would carry; no file is read, since the sheet is
        // already in memory.
        const ImportOutcome out = RunImport(sheetOf(rows), target(ImportSource(source), mode, mode), "/x.xlsx");
        QCOMPARE(int(out.kind), int(ImportOutcome::Kind::Stopped));
        QCOMPARE(out.message, message);
        // A stopped run writes no report either, so DRBG stays empty.
        QCOMPARE(Db::scalar("SELECT count(*) FROM DRBG").toInt(), 0);
    }

    // The workbook as the user made it: titles in row 3, codes kept exactly, both date forms,
    // defaults, payment columns filled, a new warehouse added and the main warehouse never.
    void purchaseWorkbook()
    {
        const QString path = home->file("进货.xlsx");
        writePurchaseWorkbook(path);
        const Workbook::Sheet sheet = Workbook::readFirstSheet(path);
        QList<int> positions;
        // The progress callback records each position and returns true to go on;
        // cancelKeepsNothing shows that returning false stops the run.
        const ImportOutcome out = RunImport(sheet, target(ImportSource::Purchase), path,
                                            [&](const ImportProgress &p) {
                                                positions << p.position;
                                                return true;
                                            });
        QCOMPARE(int(out.kind), int(ImportOutcome::Kind::Complete));
        QCOMPARE(out.message, QStringLiteral("导入完成"));
        // Without payment columns the whole total counts as paid, for example 10 × 1.5 = 15 paid
        // and 0 owed. The empty warehouse cell falls back to 总仓库.
        QCOMPARE(yprk(), (QStringList{ "文具|铅笔|HB|001234|2015-09-08|10.0|1.5|15.0|15.0|0.0|分店",
                                       "食品|牛奶||6901234567890|2015-09-10|3.0|4.2|12.6|12.6|0.0|总仓库" }));
        QCOMPARE(column("SELECT 备注 FROM ypRk WHERE 备注 IS NOT NULL"), QStringList{ "O'Brien 送" });
        // 分店 is added to the warehouse list as new. 总仓库 is not, although the second row names it.
        QCOMPARE(column("SELECT 仓库名称 FROM ckxx"), QStringList{ "分店" });
        // A complete run leaves one report row naming the file and counting 2 successes and 0
        // failures.
        QCOMPARE(column("SELECT 导入报告 FROM DRBG"), QStringList{ "导入" + path + "文件,成功2条,失败0条." });
        // One step per exact title, a hundred per row.
        QCOMPARE(positions.last(), 9 + 2 * 100);
    }

    // The same workbook saved as .xls by a spreadsheet program gives the same rows.
    void sameRowsFromXls()
    {
        // QFINDTESTDATA looks for the file near the test's sources and gives an empty string if it
        // is absent, so the QVERIFY makes a missing file fail here with a clear cause.
        const QString xls = QFINDTESTDATA("workbooks/purchase.xls");
        QVERIFY(!xls.isEmpty());
        const ImportOutcome out = RunImport(Workbook::readFirstSheet(xls), target(ImportSource::Purchase), xls);
        QCOMPARE(int(out.kind), int(ImportOutcome::Kind::Complete));
        QCOMPARE(yprk(), (QStringList{ "文具|铅笔|HB|001234|2015-09-08|10.0|1.5|15.0|15.0|0.0|分店",
                                       "食品|牛奶||6901234567890|2015-09-10|3.0|4.2|12.6|12.6|0.0|总仓库" }));
    }

    // Totals and payments of goods rows; returns negated; defaults for empty cells.
    void ledgerRows_data()
    {
        // stored is 出库数量|出库单价|合计|已付金额|欠款金额 from ypck, with '-' for a null payment.
        QTest::addColumn<int>("source");
        QTest::addColumn<int>("mode");
        QTest::addColumn<Rows>("rows");
        QTest::addColumn<QString>("stored");
        const QStringList key{ "商品大类", "商品名称", "商品规格", "商品编码" };
        // Quantity 2 at 50 gives a total of 100, all of it paid when no payment column is given.
        QTest::newRow("sales: total and payment from quantity and price")
            << int(ImportSource::Sales) << 1 << Rows{ key + QStringList{ "出货数量", "出货单价" }, { "a", "b", "", "c", "2", "50" } }
            << "2.0|50.0|100.0|100.0|0.0";
        // Only 欠款金额 is given, so paid is total minus owed: 100 − 30 = 70.
        QTest::newRow("sales: arrears given")
            << int(ImportSource::Sales) << 1
            << Rows{ key + QStringList{ "出货数量", "出货单价", "欠款金额" }, { "a", "b", "", "c", "2", "50", "30" } }
            << "2.0|50.0|100.0|70.0|30.0";
        // Only 已付金额 is given, so owed is total minus paid: 100 − 20 = 80.
        QTest::newRow("sales: paid given")
            << int(ImportSource::Sales) << 1
            << Rows{ key + QStringList{ "出货数量", "出货单价", "已付金额" }, { "a", "b", "", "c", "2", "50", "20" } }
            << "2.0|50.0|100.0|20.0|80.0";
        // A return turns quantity 5 into −5 and the given total 12 into −12. The total is kept as
        // written, not recomputed as 15, and both payments stay null.
        QTest::newRow("sales return: quantity and total negated")
            << int(ImportSource::Sales) << 2
            << Rows{ key + QStringList{ "退货数量", "退货单价", "合计" }, { "a", "b", "", "c", "5", "3", "12" } }
            << "-5.0|3.0|-12.0|-|-";
        // A quantity that is already negative is not flipped again. With no total given, it is
        // computed as −5 × 3 = −15.
        QTest::newRow("sales return: a minus stays one")
            << int(ImportSource::Sales) << 2 << Rows{ key + QStringList{ "退货数量", "退货单价" }, { "a", "b", "", "c", "-5", "3" } }
            << "-5.0|3.0|-15.0|-|-";
        // Full-width digits and a full-width point are read as 125 and 0.5, giving a total of
        // 62.5.
        QTest::newRow("full-width text, as typed")
            << int(ImportSource::Sales) << 1 << Rows{ key + QStringList{ "出货数量", "出货单价" }, { "a", "b", "", "c", "１２５", "０．５" } }
            << "125.0|0.5|62.5|62.5|0.0";
        // 0.125 × 0.125 = 0.015625, stored as 0.0156: the total keeps four decimals.
        QTest::newRow("total to the unit, as the sheet makes it")
            << int(ImportSource::Sales) << 1 << Rows{ key + QStringList{ "出货数量", "出货单价" }, { "a", "b", "", "c", "0.125", "0.125" } }
            << "0.125|0.125|0.0156|0.0156|0.0";
        // Empty quantity and price cells count as 0, so every amount comes out 0.
        QTest::newRow("empty quantity and price are 0")
            << int(ImportSource::Sales) << 1 << Rows{ key + QStringList{ "出货数量", "出货单价" }, { "a", "b", "", "c", "", "" } }
            << "0.0|0.0|0.0|0.0|0.0";
    }

    // No sheet here has a date column, so every row takes today's date; the 出库日期 check depends on
    // that.
    void ledgerRows()
    {
        QFETCH(int, source);
        QFETCH(int, mode);
        QFETCH(Rows, rows);
        QFETCH(QString, stored);
        const ImportOutcome out = RunImport(sheetOf(rows), target(ImportSource(source), mode), "/x.xlsx");
        QCOMPARE(int(out.kind), int(ImportOutcome::Kind::Complete));
        QCOMPARE(column("SELECT 出库数量||'|'||出库单价||'|'||合计||'|'||ifnull(已付金额,'-')||'|'||ifnull(欠款金额,'-') FROM ypck"),
                 QStringList{ stored });
        QCOMPARE(column("SELECT 出库日期 FROM ypck"), QStringList{ today() });
    }

    // Empty class and name become 未知, an empty model stays empty; an empty code in row 7
    // after four written rows undoes the run whole, the warehouse it added included.
    void emptyCodeAbortsTheRun()
    {
        // Sheet row 1 is a title and row 2 holds the titles. The four generated rows fill sheet
        // rows 3 to 6, so the appended bad row is sheet row 7.
        Rows rows{ { "进货单" }, { "商品大类", "商品名称", "商品规格", "商品编码", "进货数量", "进货单价", "仓库" } };
        for (int i = 0; i < 4; ++i)
            rows << QStringList{ "", "", "", QString::number(100 + i), "1", "2", "新仓" };
        // Class and name are given but the code is empty, which stops the run, while empty class
        // and name in earlier rows do not.
        rows << QStringList{ "文具", "笔", "", "", "1", "2" };
        const ImportOutcome out = RunImport(sheetOf(rows), target(ImportSource::Purchase), "/x.xlsx");
        // Aborted differs from Stopped: rows were already written and had to be undone.
        QCOMPARE(int(out.kind), int(ImportOutcome::Kind::Aborted));
        QCOMPARE(out.message, QStringLiteral("检测到EXCEL第7行记录商品编码为空,导入取消,请在EXCEL中输入好后再导入;"));
        QCOMPARE(Db::scalar("SELECT count(*) FROM ypRk").toInt(), 0);
        // 新仓, added for the earlier rows, is gone as well, so the warehouse list was undone with
        // the rows.
        QCOMPARE(Db::scalar("SELECT count(*) FROM ckxx").toInt(), 0);
        // An aborted run still leaves a report row. The cause goes to 未知详情, which begins with a
        // space, and 失败详情 is empty.
        QCOMPARE(column("SELECT 导入报告||'|'||未知详情||'|'||失败详情 FROM DRBG"),
                 QStringList{ "导入不成功,EXCEL第7行有空白的商品编码| EXCEL第7行记录商品编码为空,导入取消,请在EXCEL中输入好后再导入;|" });

        // Without the bad row the run completes. DISTINCT folds the four stored rows into one,
        // showing 未知 for class and name and null for the model.
        rows.removeLast();
        RunImport(sheetOf(rows), target(ImportSource::Purchase), "/x.xlsx");
        QCOMPARE(column("SELECT DISTINCT 商品大类||'|'||商品名称||'|'||ifnull(商品规格,'-') FROM ypRk"), QStringList{ "未知|未知|-" });
    }

    // A value its field cannot take stops the run with the row and the field named; nothing stays.
    void badValuesAbortTheRun_data()
    {
        // cell replaces one value in the second data row (sheet row 3); column is its 1-based
        // position: 4 code, 5 quantity, 6 price, 7 date. error marks an error cell.
        QTest::addColumn<QString>("cell");
        QTest::addColumn<int>("column");
        QTest::addColumn<bool>("error");
        QTest::addColumn<QString>("report");
        QTest::addColumn<QString>("detail");
        QTest::newRow("text quantity") << "五" << 5 << false << "导入不成功,EXCEL第3行的进货数量不正确"
                                       << " EXCEL第3行记录进货数量\"五\"不是数字,导入取消,请在EXCEL中改好后再导入;";
        QTest::newRow("not a date") << "2015-13-40" << 7 << false << "导入不成功,EXCEL第3行的进货日期不正确"
                                    << " EXCEL第3行记录进货日期\"2015-13-40\"不是日期,导入取消,请在EXCEL中改好后再导入;";
        // 31 characters is one more than the 30 a code may hold.
        QTest::newRow("code too long") << QString(31, 'x') << 4 << false << "导入不成功,EXCEL第3行的商品编码不正确"
                                       << " EXCEL第3行记录商品编码\"" + QString(31, 'x') + "\"超过30个字,导入取消,请在EXCEL中改好后再导入;";
        // A long text is named by its start, so the message still fits the screen.
        QTest::newRow("very long text") << QString(5000, 'x') << 4 << false << "导入不成功,EXCEL第3行的商品编码不正确"
                                        << " EXCEL第3行记录商品编码\"" + QString(40, 'x') + "…\"超过30个字,导入取消,请在EXCEL中改好后再导入;";
        QTest::newRow("error cell") << "#DIV/0!" << 6 << true << "导入不成功,EXCEL第3行的进货单价不正确"
                                    << " EXCEL第3行记录进货单价是错误值#DIV/0!,导入取消,请在EXCEL中改好后再导入;";
        // Amounts are read by the boxes' rule, a number cell (its text) as a text cell.
        QTest::newRow("exponent") << "1e5" << 6 << false << "导入不成功,EXCEL第3行的进货单价不正确"
                                  << " EXCEL第3行记录进货单价\"1e5\"不是数字,导入取消,请在EXCEL中改好后再导入;";
        // The integer part may have at most 12 digits; this one has 30.
        QTest::newRow("thirty digits") << "123456789012345000000000000000" << 6 << false << "导入不成功,EXCEL第3行的进货单价不正确"
                                       << " EXCEL第3行记录进货单价\"123456789012345000000000000000\"整数部分超过12位,导入取消,请在EXCEL中改好后再导入;";
        // Prices may have at most four decimals; 12.34567 has five.
        QTest::newRow("five decimals") << "12.34567" << 6 << false << "导入不成功,EXCEL第3行的进货单价不正确"
                                       << " EXCEL第3行记录进货单价\"12.34567\"小数部分超过4位,导入取消,请在EXCEL中改好后再导入;";
        QTest::newRow("negative") << "-5" << 5 << false << "导入不成功,EXCEL第3行的进货数量不正确"
                                  << " EXCEL第3行记录进货数量\"-5\"不能为负数,导入取消,请在EXCEL中改好后再导入;";
        // 999999999999 is a valid 12-digit quantity, but at price 2 the total is 1999999999998,
        // which has 13 digits. The run names 合计 and not the quantity.
        QTest::newRow("product too large") << "999999999999" << 5 << false << "导入不成功,EXCEL第3行的合计不正确"
                                           << " EXCEL第3行记录合计(单价×数量)整数部分超过12位,导入取消,请在EXCEL中改好后再导入;";
    }

    // The first data row is valid, so the count of zero shows that it was undone along with the
    // refused row.
    void badValuesAbortTheRun()
    {
        QFETCH(QString, cell);
        QFETCH(int, column);
        QFETCH(bool, error);
        QFETCH(QString, report);
        QFETCH(QString, detail);
        Workbook::Sheet sheet = sheetOf({ { "商品大类", "商品名称", "商品规格", "商品编码", "进货数量", "进货单价", "进货日期" },
                                          { "a", "b", "c", "d", "1", "2", "2015-9-8" },
                                          { "a", "b", "c", "e", "1", "2", "2015.9.8" } });
        // Overwrites one cell of sheet row 3, which is why every message names 第3行.
        sheet.set(3, column, Workbook::Cell{ cell, error });
        const ImportOutcome out = RunImport(sheet, target(ImportSource::Purchase), "/x.xlsx");
        QCOMPARE(int(out.kind), int(ImportOutcome::Kind::Aborted));
        QCOMPARE(out.report, report);
        QCOMPARE(out.unknownDetail, detail);
        QCOMPARE(Db::scalar("SELECT count(*) FROM ypRk").toInt(), 0);
    }

    // A list the program exported comes back: its own total row, and its titles repeated on a
    // later page, are passed over and named in the report; paid and owed must make up the total.
    void exportedListComesBack()
    {
        // The titles as the program's own export writes them, with 序号 first.
        const QStringList titles{ "序号", "进货日期", "商品大类", "商品名称", "商品规格", "商品编码", "进货数量", "进货单价", "合计", "已付金额", "欠款金额" };
        // Sheet rows: 1 title, 2 the header line, 3 titles, 4 first entry, 5 titles repeated, 6
        // second entry, 7 the export's total row, 8 the arrears line.
        const Rows rows{ { "采购进货报表" },
                         { "开单人：", "", "", "", "", "", "", "", "", "", "", "打印日期：2026-03-01" },
                         titles,
                         { "1", "2026-01-05", "文具", "铅笔", "HB", "QB", "100", "1.5", "150", "150", "0" },
                         titles,
                         { "2", "2026-01-06", "文具", "橡皮", "", "XP", "10", "0.8", "8", "5", "3" },
                         { "合计（共 2 条记录）", "", "", "", "", "", "110", "", "158", "155", "3" },
                         // The export puts the arrears figures in columns of their own.
                         { "供货商往期欠款：", "", "", "", "", "", "", "", "", "", "", "0" } };
        // The report names the total row and the repeated title row as skipped. It says nothing of
        // the header line or the arrears line, which are passed over without mention.
        const ImportOutcome out = RunImport(sheetOf(rows), target(ImportSource::Purchase), "/e.xlsx");
        // QVERIFY2 prints the run's message if it did not complete.
        QVERIFY2(out.kind == ImportOutcome::Kind::Complete, qPrintable(out.message));
        QCOMPARE(out.report, QStringLiteral("导入/e.xlsx文件,成功2条,失败0条.EXCEL第7行为导出的合计行,未导入.重复的标题行1行,未导入."));
        QCOMPARE(column("SELECT 商品编码||'|'||入库数量||'|'||入库单价||'|'||合计||'|'||已付金额||'|'||欠款金额 FROM ypRk ORDER BY ID"),
                 (QStringList{ "QB|100.0|1.5|150.0|150.0|0.0", "XP|10.0|0.8|8.0|5.0|3.0" }));

        // Amounts that do not add up are refused, and nothing of the workbook stays.
        Db::exec("DELETE FROM ypRk");
        // wrong[5] is sheet row 6 (the XP entry); index 10 is 欠款金额. Paid 5 plus owed 4 makes 9,
        // which is not the total of 8.
        Rows wrong = rows;
        wrong[5][10] = "4";
        const ImportOutcome refused = RunImport(sheetOf(wrong), target(ImportSource::Purchase), "/e.xlsx");
        QCOMPARE(refused.message, QStringLiteral("检测到EXCEL第6行记录已付金额加欠款金额不等于合计,导入取消,请在EXCEL中改好后再导入;"));
        // Index 9 is 已付金额. Paid 9 is more than the total of 8, and that check is reported instead
        // of the sum mismatch.
        wrong[5][9] = "9";
        QCOMPARE(RunImport(sheetOf(wrong), target(ImportSource::Purchase), "/e.xlsx").message,
                 QStringLiteral("检测到EXCEL第6行记录已付金额大于合计,导入取消,请在EXCEL中改好后再导入;"));
        // Both refusals leave ypRk empty; the first entry of each run was undone as well.
        QCOMPARE(Db::scalar("SELECT count(*) FROM ypRk").toInt(), 0);
    }

    // An exact title wins over one that merely shares 日期; 数量 and 日期 alone feed their fields.
    void exactTitleWins()
    {
        // Both sheets go to sales in mode 1.
        const ImportTarget sales = target(ImportSource::Sales);
        // 出货日期 matches exactly and wins over 付款日期, which also contains 日期; the stored date is
        // 2015-01-02.
        RunImport(sheetOf({ { "商品大类", "商品名称", "商品规格", "商品编码", "出货数量", "出货单价", "出货日期", "付款日期" },
                            { "a", "b", "c", "1", "1", "1", "2015-01-02", "2016-03-04" } }),
                  sales, "/x.xlsx");
        // Without exact titles, 数量 alone fills the quantity and 日期 alone fills the date, and the
        // date keeps its time of day.
        RunImport(sheetOf({ { "商品大类", "商品名称", "商品规格", "商品编码", "数量", "出货单价", "日期" },
                            { "a", "b", "c", "2", "7", "1", "2017-05-06 08:09:10" } }),
                  sales, "/x.xlsx");
        QCOMPARE(column("SELECT 出库日期||'|'||出库数量 FROM ypck ORDER BY ID"),
                 (QStringList{ "2015-01-02|1.0", "2017-05-06 08:09:10|7.0" }));
    }

    // Partners: the kind's existing short names are skipped and counted, other kinds' are not.
    void partnerDuplicates()
    {
        // 老王 already exists as kind 1, and Acme as kind 2.
        Db::exec("INSERT INTO KhGHS (Peocode, Peotype, PeoContPeoname) VALUES ('老王', '1', '王五'), ('Acme', '2', '')");
        // The target is partner kind 1, so only kind-1 short names count as duplicates.
        const ImportOutcome out = RunImport(sheetOf({ { "客户简称", "主联系人", "手机" },
                                                      { "老王", "王六", "139" },
                                                      { "Acme", "", "" },
                                                      { "新客", "赵", "" },
                                                      { "新客", "钱", "" } }),
                                            target(ImportSource::Partners, 1, 1), "/p.xlsx");
        QCOMPARE(int(out.kind), int(ImportOutcome::Kind::Complete));
        QCOMPARE(out.report, QStringLiteral("导入/p.xlsx文件,成功2条,失败2条."));
        // The skipped 老王 row names the contact already stored, 王五, not the sheet's 王六. The second
        // 新客 (sheet row 5) repeats one added by this run, and its detail names 赵 from row 4.
        QCOMPARE(out.failDetail, QStringLiteral("EXCEL第2行记录,客户简称:\"老王\" 主联系人:\"王五\",此联系人已存在,不导入"
                                                "EXCEL第5行记录,客户简称:\"新客\" 主联系人:\"赵\",此联系人已存在,不导入"));
        // Acme is added again as kind 1, and each 新客 is stored once: two successes and two
        // failures.
        QCOMPARE(column("SELECT Peocode||'|'||Peotype FROM KhGHS ORDER BY PeoId"),
                 (QStringList{ "老王|1", "Acme|2", "Acme|1", "新客|1" }));
    }

    // Income rows are stored as written: no sign rule, no partner added; Yes/No words stay text.
    void incomeAsWritten()
    {
        // The amount keeps its minus sign and 是 stays text.
        RunImport(sheetOf({ { "日期", "活动名称", "往来单位", "金额", "备注" }, { "2015/9/8", "房租", "物业", "-50", "是" } }),
                  target(ImportSource::Income), "/i.xlsx");
        QCOMPARE(column("SELECT 日期||'|'||活动名称||'|'||往来单位||'|'||金额||'|'||备注 FROM zjsz"),
                 QStringList{ "2015-09-08|房租|物业|-50.0|是" });
        // 物业 is not added as a partner by an income import.
        QCOMPARE(Db::scalar("SELECT count(*) FROM KhGHS").toInt(), 0);
    }

    // A row the books themselves refuse stops the run, named by its row and the cause in the user's words.
    void refusedRowSaysWhy()
    {
        // The trigger makes the books refuse any zjsz row whose 活动名称 is 拒. Here that is the second
        // data row, sheet row 3.
        Db::exec("CREATE TRIGGER refuse BEFORE INSERT ON zjsz WHEN new.活动名称 = '拒' BEGIN SELECT RAISE(ABORT, 'no'); END");
        const ImportOutcome out = RunImport(sheetOf({ { "日期", "活动名称", "金额" }, { "2015/9/8", "房租", "5" }, { "2015/9/9", "拒", "6" } }),
                                            target(ImportSource::Income), "/i.xlsx");
        QCOMPARE(int(out.kind), int(ImportOutcome::Kind::Aborted));
        QCOMPARE(out.message, QStringLiteral("检测到EXCEL第3行记录无法写入(数据不符合数据库的要求),导入取消;"));
        // The first row, accepted before the refusal, is undone with it.
        QCOMPARE(Db::scalar("SELECT count(*) FROM zjsz").toInt(), 0);
    }

    // The workbook of each writer (see tests/platform/tst_workbook.cpp for how each was made)
    // gives the same rows to the purchase and to the income and expense import.
    void everyWriterImports_data()
    {
        // Each file name is both the row's name and the workbook read from ../platform/workbooks.
        QTest::addColumn<QString>("file");
        for (const char *f : { "openpyxl.xlsx", "libreoffice.xlsx", "libreoffice.ods", "xlsxwriter.xlsx",
                               "xlsxwriter-constant.xlsx", "excel-shapes.xlsx" })
            QTest::newRow(f) << QString::fromLatin1(f);
    }

    void everyWriterImports()
    {
        QFETCH(QString, file);
        const QString path = QFINDTESTDATA("../platform/workbooks/" + file);
        QVERIFY(!path.isEmpty());
        const Workbook::Sheet sheet = Workbook::readFirstSheet(path);
        // The same sheet first goes to the purchase import.
        ImportOutcome out = RunImport(sheet, target(ImportSource::Purchase), path);
        QCOMPARE(out.message, QStringLiteral("导入完成"));
        QCOMPARE(yprk(), (QStringList{ "文具|铅笔|HB|001234|2015-09-08|10.0|1.5|15.0|15.0|0.0|分店",
                                       "食品|牛奶||6901234567890|2015-09-10|3.0|4.2|12.6|12.6|0.0|总仓库" }));
        // The same sheet then goes to the income import, which takes its own titles from it. Those
        // rows are checked separately in zjsz.
        out = RunImport(sheet, target(ImportSource::Income), path);
        QCOMPARE(out.message, QStringLiteral("导入完成"));
        QCOMPARE(column("SELECT 日期||'|'||活动名称||'|'||往来单位||'|'||金额||'|'||仓库||'|'||ifnull(备注,'') FROM zjsz ORDER BY ID"),
                 (QStringList{ "2015-09-08|房租|物业|-50.0|分店|O'Brien 送", "2015-09-10 13:45:30|销售收入|张记|1234.5|总仓库|" }));
    }

    // Each target's sample workbook (EXCEL参考样式, written by the program's own export) holds
    // the target's one row, and imports back into the same row.
    void samplesImportBack_data()
    {
        // seed is one row written straight into table; the export of the sample and its reimport
        // must give it back unchanged.
        QTest::addColumn<int>("source");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("seed");
        // %1 is the column prefix (入库 or 出库) and %2 the partner column (供货商 or 客户).
        const QString goods = "(商品大类, 商品名称, 商品规格, 商品编码, %1日期, %1数量, %1单价, 合计, 已付金额, 欠款金额, %2, 仓库, %1人, 单据号, 备注)";
        QTest::newRow("purchase") << int(ImportSource::Purchase) << 1 << "ypRk"
                                  << "INSERT INTO ypRk " + goods.arg("入库", "供货商")
                                         + " VALUES ('文具', '铅笔', 'HB', '001234', '2015-09-08', 10, 1.5, 15, 10, 5, '宏达', '分店', '张三', '2150908001', 'O''Brien')";
        // A return is stored with a negative quantity and total and null payments, and its date
        // keeps a time.
        QTest::newRow("purchase return") << int(ImportSource::Purchase) << 2 << "ypRk"
                                         << "INSERT INTO ypRk " + goods.arg("入库", "供货商")
                                                + " VALUES ('文具', '铅笔', '', '0012', '2015-09-08 10:11:12', -2, 1.5, -3, NULL, NULL, '宏达', '总仓库', '张三', NULL, NULL)";
        QTest::newRow("sales") << int(ImportSource::Sales) << 1 << "ypck"
                               << "INSERT INTO ypck " + goods.arg("出库", "客户")
                                      + " VALUES ('食品', '牛奶', '1L', '6901234567890', '2015-09-10', 3, 4.2, 12.6, 0, 12.6, '张记', '分店', '李四', NULL, '欠')";
        QTest::newRow("sales return") << int(ImportSource::Sales) << 2 << "ypck"
                                      << "INSERT INTO ypck " + goods.arg("出库", "客户")
                                             + " VALUES ('食品', '牛奶', '1L', '6901234567890', '2015-09-10', -1, 4.2, -4.2, NULL, NULL, '张记', '分店', '李四', NULL, NULL)";
        QTest::newRow("income") << int(ImportSource::Income) << 0 << "zjsz"
                                << "INSERT INTO zjsz (日期, 活动名称, 往来单位, 金额, 经手人, 仓库, 备注) VALUES "
                                   "('2015-09-08 13:45:30', '房租', '物业', -50.5, '张三', '分店', '九月')";
        // One row for each partner kind from 1 to 3, each seeding KhGHS with that Peotype.
        for (int kind = 1; kind <= 3; ++kind)
            QTest::newRow(qPrintable(QString("partners %1").arg(kind)))
                << int(ImportSource::Partners) << kind << "KhGHS"
                << QString("INSERT INTO KhGHS (Peocode, Peotype, PeoContPeoname, PeoCompanyname, PeoTel, Peomobil, PeoEmail, Peofax, "
                           "PeoAddr, Peopostcode, Peosex, Peojob, PeoQQ, Peowww, Peoywy, PeoMemo) VALUES ('张记', '%1', '张三', "
                           "'张记商行', '010-6201234', '013800138000', 'z@x.cn', '0106201235', '北京', '010020', '男', '经理', "
                           "'12345', 'x.cn', '李四', '老客户')")
                       .arg(kind);
        QTest::newRow("transfers") << int(ImportSource::Transfers) << 0 << "ckdb"
                                   << "INSERT INTO ckdb (调出仓库, 调入仓库, 调拨日期, 调拨数量, 调拨单价, 商品大类, 商品名称, 商品规格, 商品编码, 经手人, 备注) "
                                      "VALUES ('总仓库', '分店', '2015-09-08', 4, 2.25, '文具', '铅笔', 'HB', '001234', '张三', '补货')";
    }

    // The round trip compares every column's value and type except the counter.
    void samplesImportBack()
    {
        QFETCH(int, source);
        QFETCH(int, mode);
        QFETCH(QString, table);
        QFETCH(QString, seed);
        // The seeds name 分店, which is listed in ckxx before the seed row is written.
        Db::exec("INSERT INTO ckxx (仓库名称) VALUES ('分店')");
        Db::exec(seed);
        const QStringList before = rowsOf(table);
        // The sample is built from the table, which holds exactly this one row.
        QCOMPARE(before.size(), 1);

        QWidget parent;
        // The import window is created under a parent widget that lives only for this test.
        TFrmDREXECEL window(&parent);
        window.setTarget(target(ImportSource(source), mode, mode));
        QStringList opened;
        // The hook's lambda holds a reference to opened, a local list. The hook is cleared right
        // after the export so nothing later calls it once the list is gone.
        TOLEExcel::setTestHook(home->file("export"), [&](const QString &file) { opened << file; });
        window.SampleClick();
        TOLEExcel::setTestHook(QString(), {});
        // One workbook per sample click.
        QCOMPARE(opened.size(), 1);

        // The table is emptied, so after the import it holds only the row read back.
        Db::exec("DELETE FROM \"" + table + "\"");
        const ImportOutcome out = RunImport(Workbook::readFirstSheet(opened[0]), target(ImportSource(source), mode, mode), opened[0]);
        QCOMPARE(out.message, QStringLiteral("导入完成"));
        // Exactly one row was written.
        QCOMPARE(out.written, 1);
        QCOMPARE(rowsOf(table), before);
    }

    // The transfer list's export, rows of the list as shown, imports back into the same rows.
    void transferListImportsBack()
    {
        Db::exec("INSERT INTO ckxx (仓库名称) VALUES ('分店'), ('北仓')");
        // Two transfers dated today, the second with a time, so the list's default period should
        // be enough; AllRecordsClick makes sure both are shown.
        Db::exec("INSERT INTO ckdb (调出仓库, 调入仓库, 调拨日期, 调拨数量, 调拨单价, 商品大类, 商品名称, 商品规格, 商品编码, 经手人, 备注) VALUES "
                 "('总仓库', '分店', ?, 4, 2.25, '文具', '铅笔', 'HB', '001234', '超级用户', '补货'), "
                 "('北仓', '分店', ?, 0.5, 0, '食品', '牛奶', '', '6901234567890', '张三', NULL)",
                 { today(), today() + " 08:30:00" });
        // The rows as stored, to compare with the rows the reimport writes.
        const QStringList before = rowsOf("ckdb");
        HostDouble host("超级用户");
        host.show();
        // The window is freed at the end of the test.
        auto *window = new TFrmCKDB(host);
        QStringList opened;
        TOLEExcel::setTestHook(home->file("export"), [&](const QString &file) { opened << file; });
        window->AllRecordsClick();
        window->ExportClick();
        TOLEExcel::setTestHook(QString(), {});
        QCOMPARE(opened.size(), 1);
        Db::exec("DELETE FROM ckdb");
        const ImportOutcome out = RunImport(Workbook::readFirstSheet(opened[0]), target(ImportSource::Transfers), opened[0]);
        QCOMPARE(out.message, QStringLiteral("导入完成"));
        QStringList after = rowsOf("ckdb");
        // The list shows the newest first.
        std::reverse(after.begin(), after.end());
        QCOMPARE(after, before);
        delete window;
    }

    // A run stopped from its progress keeps nothing and writes no report; so does 取消 in the
    // window while the workbook is still being read.
    void cancelKeepsNothing()
    {
        // Fifty rows all naming the new warehouse 新仓.
        Rows rows{ { "商品大类", "商品名称", "商品规格", "商品编码", "进货数量", "进货单价", "仓库" } };
        for (int i = 0; i < 50; ++i)
            rows << QStringList{ "文具", "笔", "", QString::number(i), "1", "2", "新仓" };
        int calls = 0;
        // The callback stops the run at the first progress call, from the fifth on, that reports
        // at least ten rows stored. Rows have therefore been written, and must be undone, before
        // the stop.
        const ImportOutcome out = RunImport(sheetOf(rows), target(ImportSource::Purchase), "/x.xlsx",
                                            [&](const ImportProgress &p) { return ++calls < 5 || p.rowsStored < 10; });
        QCOMPARE(int(out.kind), int(ImportOutcome::Kind::Cancelled));
        QCOMPARE(out.message, QStringLiteral("导入已取消，没有导入任何记录。"));
        QCOMPARE(Db::scalar("SELECT count(*) FROM ypRk").toInt(), 0);
        // 新仓, added by the stored rows, is undone too.
        QCOMPARE(Db::scalar("SELECT count(*) FROM ckxx").toInt(), 0);
        // A cancelled run writes no report.
        QCOMPARE(Db::scalar("SELECT count(*) FROM DRBG").toInt(), 0);

        const QString path = home->file("进货.xlsx");
        writePurchaseWorkbook(path);
        QWidget parent;
        TFrmDREXECEL window(&parent);
        window.setTarget(target(ImportSource::Purchase));
        window.show();
        // The next file dialog answers with this path.
        Prompt::answerNextFile(path);
        window.ChooseClick();
        // The zero-delay timer fires once ImportClick lets events run while reading. 取消 is enabled
        // and 关闭 disabled at that point, and 取消 is clicked.
        QTimer::singleShot(0, &window, [&] {
            QVERIFY(window.CancelButton->isEnabled());
            QVERIFY(!window.CloseButton->isEnabled());
            window.CancelButton->click();
        });
        Prompt::clearRecords();
        window.ImportClick();
        QCOMPARE(Prompt::texts(), QStringList{ "导入已取消，没有导入任何记录。" });
        QCOMPARE(window.lastOutcome().kind, ImportOutcome::Kind::Cancelled);
        // After the cancel, 导入 and 关闭 are enabled again and 取消 is disabled.
        QVERIFY(window.ImportButton->isEnabled() && !window.CancelButton->isEnabled() && window.CloseButton->isEnabled());
        QCOMPARE(Db::scalar("SELECT count(*) FROM ypRk").toInt(), 0);
        QCOMPARE(Db::scalar("SELECT count(*) FROM DRBG").toInt(), 0);
    }

    // The report window: an empty table, the details of a run, the order within one second, the
    // delete and the print, whose lines stand apart by the font's height.
    void reportWindow()
    {
        QWidget parent;
        TFrmDRBG window(&parent);
        // With no reports, the details stay empty and 删除 only says the table is empty.
        window.LoadList();
        QVERIFY(window.DetailMemo->toPlainText().isEmpty());
        window.DeleteClick();
        QCOMPARE(Prompt::texts(), QStringList{ "当前表记录为空。" });
        Prompt::clearRecords();

        // Two reports share one second, and the one written later must list first.
        ImportReports::Write("2015-09-08 10:00:00", "导入/a.xlsx文件,成功3条,失败0条.", "", "");
        ImportReports::Write("2015-09-08 10:00:00", "导入/b.xlsx文件,成功1条,失败2条.", "", "甲乙");
        // An older report from the previous day, with an unknown-detail text and no failure text.
        ImportReports::Write("2015-09-07 10:00:00", "导入不成功,EXCEL第7行有空白的商品编码", " 原因", "");
        window.LoadList();
        // The list opens on the newest report. The details show its time, its report, the unknown
        // detail line and, because 失败详情 is not empty, the failure reasons.
        QCOMPARE(window.DetailMemo->toPlainText(),
                 QStringLiteral("导入时间:2015-09-08 10:00:00\n导入/b.xlsx文件,成功1条,失败2条.\n\n\n失败记录原因:甲乙"));
        // Row 1 is the a.xlsx report. With both detail texts empty its details end after the
        // report and two newlines, with no failure line.
        window.ReportGrid->setCurrentRow(1);
        window.RowClick(1);
        QCOMPARE(window.DetailMemo->toPlainText(), QStringLiteral("导入时间:2015-09-08 10:00:00\n导入/a.xlsx文件,成功3条,失败0条.\n\n"));

        const QString pdf = home->file("report.pdf");
        {
            // The writer sits in its own scope, so the PDF is finished before its size is checked.
            QPdfWriter writer(pdf);
            TFrmDRBG::setPrintDevice(&writer);
            window.PrintClick();
            TFrmDRBG::setPrintDevice(nullptr);
        }
        QVERIFY(QFile(pdf).size() > 0);
        QVERIFY(Prompt::texts().isEmpty());
        {
            // A writer to a folder that does not exist makes printing fail, which the window
            // reports.
            QPdfWriter nowhere("/nonexistent-folder/report.pdf");
            TFrmDRBG::setPrintDevice(&nowhere);
            window.PrintClick();
            TFrmDRBG::setPrintDevice(nullptr);
        }
        QCOMPARE(Prompt::texts(), QStringList{ "打印失败，请检查打印机！" });
        Prompt::clearRecords();

        // The next confirmation is answered yes.
        Prompt::answerNext(true);
        window.DeleteClick();
        QCOMPARE(Prompt::texts(), (QStringList{ "您确定要删除这条记录吗？！", "删除记录成功！" }));
        // The deletion removed the a.xlsx report the list stood on, keeping b and the older one.
        QCOMPARE(column("SELECT 导入报告 FROM DRBG ORDER BY ID"),
                 (QStringList{ "导入/b.xlsx文件,成功1条,失败2条.", "导入不成功,EXCEL第7行有空白的商品编码" }));
        // The details follow the row the list now stands on.
        QCOMPARE(window.DetailMemo->toPlainText().section('\n', 1, 1), QStringLiteral("导入不成功,EXCEL第7行有空白的商品编码"));
    }

    // From the partner sheet's key to the reloaded list: the file chosen, the run, the report
    // shown, the window closed with OK. An unreadable file is reported and changes nothing.
    void fromThePartnerSheet()
    {
        HostDouble host("超级用户");
        auto *sheet = new TPartnerSheet(host, host.page(Page::Partners));
        host.show();
        // Opening the customer list makes the import's partner kind 1, which the stored Peotype
        // confirms.
        host.open(Opener::Customers);
        Prompt::clearRecords();

        // A file with an xlsx name but text contents, which the workbook reader refuses.
        const QString bad = home->file("坏.xlsx");
        QFile f(bad);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("not a workbook");
        f.close();
        const QString good = home->file("客户.xlsx");
        lxw_workbook *wb = workbook_new(QFile::encodeName(good).constData());
        lxw_worksheet *ws = workbook_add_worksheet(wb, nullptr);
        worksheet_write_string(ws, 0, 0, "客户简称", nullptr);
        worksheet_write_string(ws, 0, 1, "联系电话", nullptr);
        worksheet_write_string(ws, 1, 0, "张记", nullptr);
        // The phone is written as a number and must be stored as 13800138000.
        worksheet_write_number(ws, 1, 1, 13800138000.0, nullptr);
        workbook_close(wb);

        bool reportShown = false;
        // This step runs in the import window once sheet->ImportClick shows it; run.ran() confirms
        // that it ran.
        ModalAction run([&](QDialog *d) {
            auto *window = qobject_cast<TFrmDREXECEL *>(d);
            QVERIFY(window);
            QCOMPARE(window->FieldsMemo->toPlainText().section(',', 0, 0), QStringLiteral("客户简称(*)"));
            // Importing before choosing a file only prompts for one.
            window->ImportClick();
            Prompt::answerNextFile(bad);
            window->ChooseClick();
            // The unreadable file is reported and 导入 stays enabled for another try.
            window->ImportClick();
            QVERIFY(window->ImportButton->isEnabled());
            Prompt::answerNextFile(good);
            window->ChooseClick();
            // A nested step for the report window the good run opens: the window must show with
            // its list hidden and the run's counts in the details.
            ModalAction report([&](QDialog *r) {
                auto *reports = qobject_cast<TFrmDRBG *>(r);
                reportShown = reports && reports->ReportGrid->isHidden()
                              && reports->DetailMemo->toPlainText().contains("成功1条,失败0条.");
            }, "TFrmDRBG");
            window->ImportClick();
        });
        // Opens the import window, whose step drives the whole run.
        sheet->ImportClick();
        QVERIFY(run.ran());
        QVERIFY(reportShown);
        const QString filter = "Excel文件 (*.xls *.xlsx *.ods)";
        // Each file choice also records the dialog's filter, so the prompts alternate between
        // messages and the filter text.
        QCOMPARE(Prompt::texts(), (QStringList{ "请先选择您要导入的EXCEL文件", filter,
                                                "无法读取该EXCEL文件：文件不是EXCEL工作簿（.xls、.xlsx 或 .ods）", filter,
                                                "导入完成" }));
        QCOMPARE(column("SELECT Peocode||'|'||PeoTel||'|'||Peotype FROM KhGHS"), QStringList{ "张记|13800138000|1" });
        // The sheet's list was reloaded and shows the one imported customer.
        QCOMPARE(sheet->Grid->rowCount(), 1);
    }
};

QTEST_MAIN(TestImport)
#include "tst_import.moc"
