// Tests of the report engine: expressions and capital amounts, paging with repeated headers,
// sums per band, page and report, master/detail, the page events, template files and exports.
#include "Errors.h"
#include "DrawnTexts.h"
#include "TestSupport.h"
#include "XlsxRead.h"
#include "prompt/Prompt.h"
#include "db/Db.h"
#include "report/Code128.h"
#include "report/OutputProgress.h"
#include "report/Report.h"
#include "report/ReportExpr.h"
#include "report/ReportPreview.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QThread>
#include <QtTest>
#include <numeric>

namespace {

// Link names for datasets: memo expressions refer to fields as RMDBDataSet1."field", and
// setDataSet binds a dataset under that name.
const QString Link1 = QStringLiteral("RMDBDataSet1");
const QString Link2 = QStringLiteral("RMDBDataSet2");

// Builds a text memo at x, y in the band, of w by h millimetres. The tests leave every other
// property at its default unless they set it.
ReportObject memo(const QString &name, const QString &text, double x = 0, double y = 0, double w = 40, double h = 6)
{
    ReportObject o;
    o.name = name;
    o.text = text;
    o.rect = QRectF(x, y, w, h);
    return o;
}

// An empty dataset leaves the band unbound. Such a band prints once instead of once per row, as
// groupsAndStretchedBands checks.
ReportBand band(const QString &name, ReportBand::Type type, double height, const QList<ReportObject> &objects,
                const QString &dataset = QString())
{
    ReportBand b;
    b.name = name;
    b.type = type;
    b.height = height;
    b.objects = objects;
    b.dataset = dataset;
    return b;
}

// Builds a template of one page with the given paper in millimetres and the same margin on all
// four sides.
ReportTemplate onePage(const QList<ReportBand> &bands, QSizeF paper = QSizeF(210, 297), double margin = 10)
{
    ReportTemplate t;
    ReportPage p;
    p.paper = paper;
    p.margins = QMarginsF(margin, margin, margin, margin);
    p.bands = bands;
    t.pages << p;
    return t;
}

// The texts of a page's memos in drawing order.
QStringList texts(const Report &r, int page)
{
    QStringList out;
    for (const TextBox &b : r.textBoxes(page))
        out << b.text;
    return out;
}

// Returns the nth box with that name on the page, counting from 0, or a default TextBox when fewer
// match.
TextBox box(const Report &r, int page, const QString &name, int nth = 0)
{
    for (const TextBox &b : r.textBoxes(page))
        if (b.name == name && nth-- == 0)
            return b;
    return {};
}

// Ten goods rows: 数量 1..10, 合计 = 数量 * 1.5.
ReportDataSet goods()
{
    // Over all ten rows 数量 sums to 55 and 合计 to 82.5, the figures the paging test expects in its
    // summary.
    ReportDataSet ds({ QStringLiteral("品名"), QStringLiteral("数量"), QStringLiteral("合计") });
    for (int i = 1; i <= 10; ++i)
        ds.appendRow({ QStringLiteral("货%1").arg(i), i, i * 1.5 });
    return ds;
}

} // namespace

class TstReport : public QObject
{
    Q_OBJECT

private slots:
    void currToBigNum_data();
    void currToBigNum();
    void memoExpressions_data();
    void memoExpressions();
    void tooComplexExpressionsAreRefused();
    void preparationReportsProgressAndStops();
    void pagingRepeatsHeadersAndSumsPerPageAndReport();
    void masterDetailSumsPerMasterAndReport();
    void groupsAndStretchedBands();
    void pageBeginSeesNextRowAndPrintedOnlyOnPrint();
    void datasetFromQueryWithFilterAndMasterLink();
    void streamedRowsPrintAsRowsInMemory();
    void stretchedHeightsAreTheFontsOwn_data();
    void stretchedHeightsAreTheFontsOwn();
    void stretchedRowsPrintTheirTextsAtTheirOwnSize_data();
    void stretchedRowsPrintTheirTextsAtTheirOwnSize();
    void numbersKeepTheirStoredDecimals_data();
    void numbersKeepTheirStoredDecimals();
    void sumsPrintWhatTheRowsHold();
    void textsThatDoNotFitPrintWhole_data();
    void textsThatDoNotFitPrintWhole();
    void previewShowsItsFirstPageAndStopsWhenClosed();
    void previewTurnsEveryPageWhileLayingOut();
    void previewKeysTurnPages();
    void templateRoundTripAndLoading();
    void exportsWriteFiles();
    void excelKeepsCodesAndFitsNumbers_data();
    void excelKeepsCodesAndFitsNumbers();
    void excelShowsTitlesAndHeadersWhole();
    void previewPagesExportsAndDesign();
    void outputShowsProgressAndStops_data();
    void outputShowsProgressAndStops();
    void code128Table();
};

// An amount with no jiao or fen ends in 整, and zeros inside a group or across groups read as a
// single 零. The value is rounded to the fen first, so 2.999 becomes 3.00 and reads 叁元整.
void TstReport::currToBigNum_data()
{
    QTest::addColumn<double>("amount");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << 0.0 << QStringLiteral("零元整");
    QTest::newRow("fen only") << 0.05 << QStringLiteral("伍分");
    QTest::newRow("jiao only") << 0.5 << QStringLiteral("伍角");
    QTest::newRow("ten") << 10.0 << QStringLiteral("拾元整");
    QTest::newRow("zero inside, jiao") << 1001.5 << QStringLiteral("壹仟零壹元伍角");
    QTest::newRow("zero jiao before fen") << 1.05 << QStringLiteral("壹元零伍分");
    QTest::newRow("hundred million") << 100000000.0 << QStringLiteral("壹亿元整");
    QTest::newRow("zero group") << 100000001.0 << QStringLiteral("壹亿零壹元整");
    QTest::newRow("ten inside") << 100010.0 << QStringLiteral("拾万零壹拾元整");
    QTest::newRow("all places") << 123456789.12 << QStringLiteral("壹亿贰仟叁佰肆拾伍万陆仟柒佰捌拾玖元壹角贰分");
    QTest::newRow("negative") << -1001.5 << QStringLiteral("负壹仟零壹元伍角");
    QTest::newRow("rounds to the fen") << 2.999 << QStringLiteral("叁元整");
}

void TstReport::currToBigNum()
{
    QFETCH(double, amount);
    QFETCH(QString, text);
    QCOMPARE(ReportExpr::currToBigNum(amount), text);
}

// Text outside brackets prints as it stands; each bracket is an expression evaluated against the
// single row 螺丝, 3, 4.5. A missing field prints empty, or 0 inside arithmetic. A bracket with bad
// syntax prints nothing while the literals around it stay. An unclosed bracket stays literal text.
void TstReport::memoExpressions_data()
{
    QTest::addColumn<QString>("memoText");
    QTest::addColumn<QString>("shown");
    QTest::newRow("literal only") << QStringLiteral("合计：") << QStringLiteral("合计：");
    QTest::newRow("field with literal") << QStringLiteral("数量[RMDBDataSet1.\"数量\"]件") << QStringLiteral("数量3件");
    // 7/2 gives 3.5, so division is not integer division.
    QTest::newRow("precedence and parentheses") << QStringLiteral("[1+2*3] [(1+2)*3] [-2*-3] [7/2]") << QStringLiteral("7 9 6 3.5");
    // As a double, 0.1*3 is 0.30000000000000004; the printed 0.3 drops that noise.
    QTest::newRow("binary noise hidden") << QStringLiteral("[0.1*3]") << QStringLiteral("0.3");
    QTest::newRow("text joins") << QStringLiteral("[RMDBDataSet1.\"品名\" + '-' + 'x']") << QStringLiteral("螺丝-x");
    // A comparison prints as True or False.
    QTest::newRow("comparison") << QStringLiteral("[RMDBDataSet1.\"数量\" >= 3][2<>2]") << QStringLiteral("TrueFalse");
    // An expression may hold brackets nested inside it.
    QTest::newRow("nested brackets") << QStringLiteral("[Sum([RMDBDataSet1.\"数量\"])]") << QStringLiteral("3");
    // The Sum over the single row is 4.5, which reads in capitals as 肆元伍角.
    QTest::newRow("capitals of a sum") << QStringLiteral("[CurrToBigNum(Sum(RMDBDataSet1.\"合计\"))]") << QStringLiteral("肆元伍角");
    QTest::newRow("missing field") << QStringLiteral("a[RMDBDataSet1.\"没有\"]b") << QStringLiteral("ab");
    QTest::newRow("missing link") << QStringLiteral("[RMDBDataSet9.\"数量\"]") << QString();
    QTest::newRow("missing field in arithmetic") << QStringLiteral("[RMDBDataSet1.\"没有\"*2]") << QStringLiteral("0");
    QTest::newRow("division by zero") << QStringLiteral("[1/0]") << QString();
    QTest::newRow("bad syntax shows nothing") << QStringLiteral("x[1+]y") << QStringLiteral("xy");
    QTest::newRow("unclosed bracket stays text") << QStringLiteral("a[1+2") << QStringLiteral("a[1+2");
    QTest::newRow("bracket inside quotes") << QStringLiteral("['[x]']") << QStringLiteral("[x]");
    QTest::newRow("unknown function") << QStringLiteral("[Nope(1)]") << QString();
    QTest::newRow("page number") << QStringLiteral("第[Page#]页") << QStringLiteral("第1页");
}

void TstReport::memoExpressions()
{
    QFETCH(QString, memoText);
    QFETCH(QString, shown);
    // With a single row, a Sum equals that row's own value and everything lands on page 1.
    ReportDataSet ds({ QStringLiteral("品名"), QStringLiteral("数量"), QStringLiteral("合计") });
    ds.appendRow({ QStringLiteral("螺丝"), 3, 4.5 });
    Report r;
    r.setTemplate(onePage({ band(QStringLiteral("MasterData1"), ReportBand::MasterData, 8, { memo(QStringLiteral("m"), memoText) }, Link1) }));
    r.setDataSet(Link1, &ds);
    r.prepare();
    QCOMPARE(texts(r, 0), QStringList{ shown });
}

void TstReport::tooComplexExpressionsAreRefused()
{
    const QString terms = QStringLiteral("1+").repeated(2000000) + QStringLiteral("1");
    // Each of these must be refused by parse with an error that starts with TooComplex: 300000
    // nested parentheses, 300000 unary minus signs, two million terms, and thirty thousand terms.
    const QStringList hostile = {
        QString(300000, QLatin1Char('(')) + QStringLiteral("1") + QString(300000, QLatin1Char(')')),
        QString(300000, QLatin1Char('-')) + QStringLiteral("1"),
        terms,
        QStringLiteral("1+").repeated(30000) + QStringLiteral("1"),
    };
    for (const QString &expression : hostile) {
        QString error;
        QVERIFY(!ReportExpr::parse(expression, &error));
        QVERIFY2(error.startsWith(ReportExpr::TooComplex), qPrintable(error));
    }
    // What real memos hold is well inside the limits.
    ReportDataSet none({ QStringLiteral("x") });
    // The context answers every field, sum and variable with an invalid QVariant. The expressions
    // below use none of them, so only the arithmetic is evaluated.
    struct : ReportExpr::Context {
        QVariant field(const QString &, const QString &) override { return {}; }
        QVariant sum(const ReportExpr::NodePtr &, const QString &) override { return {}; }
        QVariant variable(const QString &) override { return {}; }
    } context;
    // 500 ones add to 500, and 50 nested levels still give 2*3 = 6. The refused sizes above
    // therefore lie beyond these.
    const QString many = QStringLiteral("1+").repeated(499) + QStringLiteral("1");
    QCOMPARE(ReportExpr::evaluate(ReportExpr::parse(many), context).toDouble(), 500.0);
    const QString deep = QString(50, QLatin1Char('(')) + QStringLiteral("2*3") + QString(50, QLatin1Char(')'));
    QCOMPARE(ReportExpr::evaluate(ReportExpr::parse(deep), context).toDouble(), 6.0);

    // A template that holds such a memo stops with a message instead of printing or crashing.
    ReportDataSet ds({ QStringLiteral("品名") });
    ds.appendRow({ QStringLiteral("螺丝") });
    Report r;
    r.setTemplate(onePage({ band(QStringLiteral("MasterData1"), ReportBand::MasterData, 8,
                                 { memo(QStringLiteral("m"), QLatin1Char('[') + terms + QLatin1Char(']')) }, Link1) }));
    r.setDataSet(Link1, &ds);
    // prepare must throw AppError with 报表模板太复杂 in its text; reaching QFAIL means it laid the memo
    // out.
    try {
        r.prepare();
        QFAIL("a template too complex was prepared");
    } catch (const AppError &e) {
        QVERIFY2(e.text().contains(QStringLiteral("报表模板太复杂")), qPrintable(e.text()));
    }
}

void TstReport::preparationReportsProgressAndStops()
{
    ReportDataSet ds({ QStringLiteral("品名") });
    for (int i = 0; i < 3000; ++i)
        ds.appendRow({ QStringLiteral("货%1").arg(i) });
    Report r;
    r.setTemplate(onePage({ band(QStringLiteral("MasterData1"), ReportBand::MasterData, 8,
                                 { memo(QStringLiteral("m"), QStringLiteral("[RMDBDataSet1.\"品名\"]")) }, Link1) }));
    r.setDataSet(Link1, &ds);
    QList<qint64> seen;
    // The handler gets the rows done and the total, and returns whether to go on. It is called at
    // row 0 and at every 500th row, so 3000 rows give 0 to 2500 in six calls.
    r.setProgressHandler([&seen](qint64 done, qint64 total) {
        seen << done;
        return total == 3000;
    });
    r.prepare();
    QCOMPARE(seen, (QList<qint64>{ 0, 500, 1000, 1500, 2000, 2500 }));
    const int pages = r.pageCount();
    QVERIFY(pages > 1);

    // A stop halfway throws and gives back every page made so far.
    seen.clear();
    // Returning false at row 1000 stops preparation with ReportCancelled. The pages made so far
    // are released, so pageCount is 0 and prepared is false.
    r.setProgressHandler([&seen](qint64 done, qint64) {
        seen << done;
        return done < 1000;
    });
    QVERIFY_THROWS_EXCEPTION(ReportCancelled, r.prepare());
    QCOMPARE(seen.last(), 1000);
    QCOMPARE(r.pageCount(), 0);
    QVERIFY(!r.prepared());

    // A page count made of page variables alone is written when the page is read: one pass.
    ReportTemplate counted = r.reportTemplate();
    // Adds a second memo at x 30 holding the total page count; its text is the second on each
    // page.
    counted.pages[0].bands[0].objects << memo(QStringLiteral("p"), QStringLiteral("共[TotalPages#]页"), 30);
    r.setTemplate(counted);
    seen.clear();
    QList<int> ready;
    // The page-ready handler gets each page's number, counting from 1, once per page, so its last
    // call equals the page count.
    r.setPageReadyHandler([&ready](int page) { ready << page; });
    r.setProgressHandler([&seen](qint64 done, qint64 total) {
        seen << done;
        return total == 3000;
    });
    // The total is filled in when a page is read, so preparation takes one pass: the same six
    // progress calls as without the count.
    r.prepare();
    QCOMPARE(seen, (QList<qint64>{ 0, 500, 1000, 1500, 2000, 2500 }));
    QCOMPARE(ready.size(), pages);
    QCOMPARE(ready.last(), pages);
    QVERIFY(r.prepared());
    QCOMPARE(texts(r, 0).at(1), QStringLiteral("共%1页").arg(pages));
    QCOMPARE(texts(r, pages - 1).at(1), QStringLiteral("共%1页").arg(pages));

    // A count beside a field takes it from a first pass that finds the page breaks only.
    counted.pages[0].bands[0].objects.last().text = QStringLiteral("[RMDBDataSet1.\"品名\"]/[TotalPages#]");
    r.setTemplate(counted);
    seen.clear();
    ready.clear();
    r.prepare();
    QCOMPARE(seen.size(), 12);
    QCOMPARE(ready.size(), pages);
    QCOMPARE(texts(r, 0).at(1), QStringLiteral("货0/%1").arg(pages));
    // An empty function turns the page-ready handler off again.
    r.setPageReadyHandler({});
}

void TstReport::pagingRepeatsHeadersAndSumsPerPageAndReport()
{
    // Body room per page: 60 - 2*5 margins - 8 footer - 10 header - 6 column header = 26 mm, three rows of 8 mm.
    ReportObject amount = memo(QStringLiteral("je"), QStringLiteral("[RMDBDataSet1.\"合计\"]"), 40, 0, 30, 8);
    // The format shows 1.5 as 1.50 and 3 as 3.00 in the expected page texts.
    amount.numberFormat = QStringLiteral("#,##0.00");
    const ReportTemplate t = onePage(
        {
            band(QStringLiteral("PageFooter1"), ReportBand::PageFooter, 8,
                 { memo(QStringLiteral("ys"), QStringLiteral("本页[Sum(RMDBDataSet1.\"数量\")]")) }),
            band(QStringLiteral("PageHeader1"), ReportBand::PageHeader, 10,
                 { memo(QStringLiteral("mcaption"), QStringLiteral("标题 [Page#]/[TotalPages#]")) }),
            band(QStringLiteral("ColumnHeader1"), ReportBand::ColumnHeader, 6, { memo(QStringLiteral("lt"), QStringLiteral("品名")) }),
            band(QStringLiteral("MasterData1"), ReportBand::MasterData, 8,
                 { memo(QStringLiteral("pm"), QStringLiteral("[Line#].[RMDBDataSet1.\"品名\"]"), 0, 0, 40, 8), amount }, Link1),
            band(QStringLiteral("Summary1"), ReportBand::ReportSummary, 8,
                 { memo(QStringLiteral("hj"), QStringLiteral("[Sum([RMDBDataSet1.\"数量\"])] [Sum(RMDBDataSet1.\"合计\", MasterData1)]")) }),
        },
        QSizeF(100, 60), 5);
    ReportDataSet ds = goods();
    Report r;
    r.setTemplate(t);
    r.setDataSet(Link1, &ds);
    r.prepare();

    // Ten rows at three a page fill pages 1 to 3 with rows 1 to 9. Page 4 holds row 10 and the 8
    // mm summary, which fits in the 18 mm left below that row.
    QCOMPARE(r.pageCount(), 4);
    // The footer's Sum restarts on each page: 1+2+3 = 6 on page 1 and 4+5+6 = 15 on page 2. Line#
    // counts rows across the whole report.
    QCOMPARE(texts(r, 0), (QStringList{ "标题 1/4", "品名", "1.货1", "1.50", "2.货2", "3.00", "3.货3", "4.50", "本页6" }));
    QCOMPARE(texts(r, 1), (QStringList{ "标题 2/4", "品名", "4.货4", "6.00", "5.货5", "7.50", "6.货6", "9.00", "本页15" }));
    // The last row and the summary share page 4.
    QCOMPARE(texts(r, 3), (QStringList{ "标题 4/4", "品名", "10.货10", "15.00", "55 82.5", "本页10" }));
    // Bands stack from the top margin; the footer sits on the bottom margin.
    QCOMPARE(box(r, 0, "mcaption").rect, QRectF(5, 5, 40, 6));
    // The first row's top is 5 + 10 + 6 = 21, the third row's is 21 + 2 * 8 = 37, and the footer's
    // is 60 - 5 - 8 = 47.
    QCOMPARE(box(r, 0, "pm").rect.top(), 21.0);
    QCOMPARE(box(r, 0, "pm", 2).rect.top(), 37.0);
    QCOMPARE(box(r, 0, "ys").rect.top(), 47.0);

    // Preparing again starts afresh: same pages, no sums carried over.
    r.prepare();
    QCOMPARE(texts(r, 3).last(), QStringLiteral("本页10"));

    // A band that forces a new page after each row (one bill per page), and an unbound link prints nothing.
    ReportTemplate perRow = t;
    // newPage on the data band breaks after every row. That gives ten pages, the last holding row
    // 10 together with the summary.
    perRow.pages[0].bands[3].newPage = true;
    r.setTemplate(perRow);
    r.prepare();
    QCOMPARE(r.pageCount(), 10);
    QCOMPARE(texts(r, 9), (QStringList{ "标题 10/10", "品名", "10.货10", "15.00", "55 82.5", "本页10" }));
    // With no dataset the data band prints no rows: one page whose sums are all 0.
    r.setDataSet(Link1, nullptr);
    r.prepare();
    QCOMPARE(texts(r, 0), (QStringList{ "标题 1/1", "品名", "0 0", "本页0" }));
}

void TstReport::masterDetailSumsPerMasterAndReport()
{
    // Four named customers; two more rows, added below, are master rows of their own.
    ReportDataSet customers({ QStringLiteral("客户") });
    for (const char *c : { "甲", "乙", "丙", "Amy" })
        customers.appendRow({ QString::fromUtf8(c) });
    // A missing name and an empty one are two masters, each with its own rows.
    customers.appendRow({ QVariant() });
    customers.appendRow({ QStringLiteral("") });
    ReportDataSet sales({ QStringLiteral("客户"), QStringLiteral("合计") });
    sales.appendRow({ QStringLiteral("乙"), 5 });
    sales.appendRow({ QStringLiteral("甲"), 1 });
    sales.appendRow({ QStringLiteral("甲"), 2.5 });
    sales.appendRow({ QStringLiteral("丁"), 100 }); // no master row: never printed
    // Names link as the books compare them: ASCII letters without regard to case, others exactly.
    sales.appendRow({ QStringLiteral("AMY"), 7 });
    sales.appendRow({ QStringLiteral("amy"), 1 });
    sales.appendRow({ QStringLiteral("ÄMY"), 50 });
    sales.appendRow({ QStringLiteral(""), 2 });
    sales.appendRow({ QVariant(), 1 });

    // The detail band is linked to its master by 客户 on both sides. Each master row prints its
    // matching detail rows, then the detail footer with their Sum.
    ReportBand detail = band(QStringLiteral("DetailData1"), ReportBand::DetailData, 6,
                             { memo(QStringLiteral("mx"), QStringLiteral("  [RMDBDataSet2.\"合计\"]")) }, Link2);
    detail.masterField = QStringLiteral("客户");
    detail.detailField = QStringLiteral("客户");
    const ReportTemplate t = onePage({
        band(QStringLiteral("MasterData1"), ReportBand::MasterData, 6, { memo(QStringLiteral("kh"), QStringLiteral("[RMDBDataSet1.\"客户\"]")) }, Link1),
        detail,
        band(QStringLiteral("DetailFooter1"), ReportBand::DetailFooter, 6, { memo(QStringLiteral("xj"), QStringLiteral("小计[Sum(RMDBDataSet2.\"合计\")]")) }),
        band(QStringLiteral("Summary1"), ReportBand::ReportSummary, 6,
             { memo(QStringLiteral("zj"), QStringLiteral("总计[Sum(RMDBDataSet2.\"合计\", DetailData1)] 客户数[Sum(1, MasterData1)]")) }),
    });
    Report r;
    r.setTemplate(t);
    r.setDataSet(Link1, &customers);
    r.setDataSet(Link2, &sales);
    r.prepare();
    // 甲 takes 1 + 2.5 = 3.5 and 乙 takes 5. 丙 has no rows and still prints 小计0. Amy takes AMY and
    // amy (8) but not ÄMY. The missing name takes the missing row (1) and the empty name the empty
    // one (2). The total is 3.5 + 5 + 8 + 1 + 2 = 19.5, and Sum(1, MasterData1) counts the 6
    // masters.
    const QStringList expected{ "甲", "  1", "  2.5", "小计3.5", "乙", "  5", "小计5", "丙", "小计0",
                                "Amy", "  7", "  1", "小计8", "", "  1", "小计1", "", "  2", "小计2", "总计19.5 客户数6" };
    QCOMPARE(texts(r, 0), expected);

    // The same through the dataset's own master link instead of the band's keys.
    ReportTemplate byDataset = t;
    byDataset.pages[0].bands[1].masterField.clear();
    byDataset.pages[0].bands[1].detailField.clear();
    // With the band's fields cleared, the dataset's own setMaster must give the same pages.
    sales.setMaster(&customers, QStringLiteral("客户"), QStringLiteral("客户"));
    r.setTemplate(byDataset);
    r.prepare();
    QCOMPARE(texts(r, 0), expected);
}

void TstReport::groupsAndStretchedBands()
{
    // Two rows of 一库 and one of 二库 form two groups.
    ReportDataSet ds({ QStringLiteral("仓库"), QStringLiteral("数量"), QStringLiteral("备注") });
    ds.appendRow({ QStringLiteral("一库"), 1, QString() });
    ds.appendRow({ QStringLiteral("一库"), 2, QStringLiteral("很长的备注文字，需要折成好几行才能放得下，所以这一行会变高") });
    ds.appendRow({ QStringLiteral("二库"), 4, QString() });
    ReportObject note = memo(QStringLiteral("bz"), QStringLiteral("[RMDBDataSet1.\"备注\"]"), 20, 0, 20, 6);
    ReportObject qty = memo(QStringLiteral("sl"), QStringLiteral("[RMDBDataSet1.\"数量\"]"), 0, 0, 20, 6);
    qty.frames = ReportObject::AllSides;
    ReportBand data = band(QStringLiteral("MasterData1"), ReportBand::MasterData, 6, { qty, note }, Link1);
    // stretch lets the data band grow taller to hold wrapped text.
    data.stretch = true;
    ReportBand header = band(QStringLiteral("GroupHeader1"), ReportBand::GroupHeader, 6, { memo(QStringLiteral("ck"), QStringLiteral("[RMDBDataSet1.\"仓库\"]")) });
    // The group header prints whenever this value differs from the row before. The group footer
    // closes the group with its own Sum: 1 + 2 = 3 for 一库 and 4 for 二库.
    header.condition = QStringLiteral("RMDBDataSet1.\"仓库\"");
    Report r;
    r.setTemplate(onePage({ header, data,
                            band(QStringLiteral("GroupFooter1"), ReportBand::GroupFooter, 6, { memo(QStringLiteral("xj"), QStringLiteral("小计[Sum(RMDBDataSet1.\"数量\")]")) }) }));
    r.setDataSet(Link1, &ds);
    r.prepare();
    QCOMPARE(texts(r, 0), (QStringList{ "一库", "1", "", "2", ds.valueAt(1, QStringLiteral("备注")).toString(), "小计3", "二库", "4", "", "小计4" }));
    // The wrapped note makes its row taller; the framed cell beside it grows along, and the next band moves down.
    const TextBox tall = box(r, 0, "bz", 1);
    // The second row's note wraps to more than 10 mm. The framed quantity cell takes the same
    // height, and the footer starts at its bottom. The first row, whose note is empty, keeps its 6
    // mm.
    QVERIFY2(tall.rect.height() > 10, qPrintable(QString::number(tall.rect.height())));
    QCOMPARE(box(r, 0, "sl", 1).rect.height(), tall.rect.height());
    QCOMPARE(box(r, 0, "xj").rect.top(), tall.rect.bottom());
    QCOMPARE(box(r, 0, "bz", 0).rect.height(), 6.0);

    // A band without data prints once, closed by its group's footer.
    ReportTemplate once = r.reportTemplate();
    // With the data band unbound and a constant condition '总', there is one group and the band
    // prints once.
    once.pages[0].bands[1].dataset.clear();
    once.pages[0].bands[0].condition = QStringLiteral("'总'");
    once.pages[0].bands[0].objects[0].text = QStringLiteral("总");
    once.pages[0].bands[1].objects = { memo(QStringLiteral("x"), QStringLiteral("行")) };
    once.pages[0].bands[2].objects[0].text = QStringLiteral("完");
    r.setTemplate(once);
    r.prepare();
    QCOMPARE(texts(r, 0), (QStringList{ "总", "行", "完" }));
}

void TstReport::pageBeginSeesNextRowAndPrintedOnlyOnPrint()
{
    // Two rows; the second row's number is empty, so the handler below fills one in.
    ReportDataSet ds({ QStringLiteral("单据号") });
    ds.appendRow({ QStringLiteral("1240501001") });
    ds.appendRow({ QString() });
    ReportBand data = band(QStringLiteral("MasterData1"), ReportBand::MasterData, 6, { memo(QStringLiteral("x"), QStringLiteral("行")) }, Link1);
    // newPage gives one page per row, so page 2 begins with the second row.
    data.newPage = true;
    Report r;
    r.setTemplate(onePage({ band(QStringLiteral("PageHeader1"), ReportBand::PageHeader, 6,
                                 { memo(QStringLiteral("MMDJH"), QStringLiteral("单据号:")), memo(QStringLiteral("KDRQ"), QString(), 50) }),
                            data }));
    r.setDataSet(Link1, &ds);
    QList<int> begun;
    int printed = 0;
    // Runs before each page is laid out, with page numbers from 1. At that moment the dataset's
    // current row is the row that page begins with. The handler rewrites the header memos through
    // setMemoText.
    r.setPageBeginHandler([&](int page) {
        begun << page;
        QString n = ds.value(QStringLiteral("单据号")).toString();
        if (n.isEmpty())
            n = QStringLiteral("1240501002");
        r.setMemoText(QStringLiteral("MMDJH"), QStringLiteral("单据号:") + n);
        // For 1240501001, mid(1,2), mid(3,2) and mid(5,2) give 24, 05 and 01, so the memo reads
        // 开单日期:24年05月01日.
        r.setMemoText(QStringLiteral("KDRQ"), QStringLiteral("开单日期:%1年%2月%3日").arg(n.mid(1, 2), n.mid(3, 2), n.mid(5, 2)));
    });
    r.setPrintedHandler([&] { ++printed; });
    // setMemoText returns false for a name that no memo has.
    QVERIFY(!r.setMemoText(QStringLiteral("nosuch"), QStringLiteral("x")));
    r.prepare();
    QCOMPARE(begun, (QList<int>{ 1, 2 }));
    QCOMPARE(texts(r, 0).mid(0, 2), (QStringList{ "单据号:1240501001", "开单日期:24年05月01日" }));
    QCOMPARE(texts(r, 1).first(), QStringLiteral("单据号:1240501002"));

    QTemporaryDir dir;
    // Exporting to PDF does not call the printed handler; print calls it once.
    r.exportPdf(dir.filePath("a.pdf"));
    QCOMPARE(printed, 0);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath("printed.pdf"));
    QVERIFY(r.print(printer));
    QCOMPARE(printed, 1);
    // The printer writes its PDF to a file that is not empty.
    QVERIFY(QFileInfo(dir.filePath("printed.pdf")).size() > 0);

    // The first page begins with the first row however the rows come and however often the
    // pages are made: from a statement, again after a print, and after a pass that counts pages.
    {
        // An in-memory SQLite database becomes the default connection, so the statement yields the
        // same two rows as kept.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("beginTest"));
        db.setDatabaseName(QStringLiteral(":memory:"));
        QVERIFY(db.open());
        Db::setDefaultConnectionName(QStringLiteral("beginTest"));
        Db::exec(QStringLiteral("CREATE TABLE t (单据号 TEXT, 仓库 TEXT)"));
        Db::exec(QStringLiteral("INSERT INTO t VALUES ('1240501001', '总仓库'), ('', '门市部')"));
        ReportDataSet streamed;
        streamed.setQuery(QStringLiteral("SELECT * FROM t ORDER BY rowid"), {});
        ReportDataSet kept({ QStringLiteral("单据号"), QStringLiteral("仓库") });
        kept.appendRow({ QStringLiteral("1240501001"), QStringLiteral("总仓库") });
        kept.appendRow({ QString(), QStringLiteral("门市部") });
        ReportTemplate t = r.reportTemplate();
        t.pages[0].bands[0].objects << memo(QStringLiteral("store"), QStringLiteral("仓库：[RMDBDataSet1.\"仓库\"]"), 100);
        // Two forms of page count are tried. The count alone needs one pass. The count beside a
        // field needs the first pass that finds page breaks, as preparationReportsProgressAndStops
        // shows.
        for (const QString &count : { QStringLiteral("共[TotalPages#]页"), QStringLiteral("[RMDBDataSet1.\"仓库\"]共[TotalPages#]页") }) {
            t.pages[0].bands[0].objects.last().text = QStringLiteral("仓库：[RMDBDataSet1.\"仓库\"]") + count;
            for (ReportDataSet *set : { &kept, &streamed }) {
                // The handler reads the current row of whichever set is bound, so both sources are
                // checked the same way.
                r.setPageBeginHandler([&r, set](int) {
                    QString n = set->value(QStringLiteral("单据号")).toString();
                    if (n.isEmpty())
                        n = QStringLiteral("1240501002");
                    r.setMemoText(QStringLiteral("MMDJH"), QStringLiteral("单据号:") + n);
                    r.setMemoText(QStringLiteral("KDRQ"), QStringLiteral("开单日期:%1年%2月%3日").arg(n.mid(1, 2), n.mid(3, 2), n.mid(5, 2)));
                });
                r.setTemplate(t);
                r.setDataSet(Link1, set);
                // The second prepare checks that laying out again starts once more from the first
                // row.
                for (int run = 0; run < 2; ++run) {
                    r.prepare();
                    QCOMPARE(texts(r, 0).mid(0, 2), (QStringList{ "单据号:1240501001", "开单日期:24年05月01日" }));
                    // The store memo's text must begin with its own row's 仓库: 总仓库 on page 1 and
                    // 门市部 on page 2.
                    QVERIFY2(texts(r, 0).at(2).startsWith(QStringLiteral("仓库：总仓库")), qPrintable(texts(r, 0).at(2)));
                    QVERIFY2(texts(r, 1).at(2).startsWith(QStringLiteral("仓库：门市部")), qPrintable(texts(r, 1).at(2)));
                }
            }
        }
        // Binds ds to the link again before kept and streamed go out of scope at the end of this
        // block, and resets the default connection.
        r.setDataSet(Link1, &ds);
        Db::setDefaultConnectionName(QString());
    }
    // The connection is removed after the block, once db and the datasets using it are destroyed,
    // because QSqlDatabase warns when a removed connection is still in use.
    QSqlDatabase::removeDatabase(QStringLiteral("beginTest"));
}

void TstReport::datasetFromQueryWithFilterAndMasterLink()
{
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("reportTest"));
        db.setDatabaseName(QStringLiteral(":memory:"));
        QVERIFY(db.open());
        QSqlQuery q(db);
        QVERIFY(q.exec(QStringLiteral("CREATE TABLE t (id INTEGER, 客户 TEXT, 合计 REAL)")));
        QVERIFY(q.exec(QStringLiteral("INSERT INTO t VALUES (1, '甲', 1.5), (2, '乙', 2), (3, '甲', NULL)")));
        QVERIFY(q.exec(QStringLiteral("SELECT * FROM t ORDER BY id")));
        q.next(); // a query already past its first row is read from the start
        ReportDataSet ds;
        ds.fill(q);
        QCOMPARE(ds.fields(), (QStringList{ "id", "客户", "合计" }));
        // sourceCount counts every row read, filtered or not, and the current row starts at 0.
        QCOMPARE(ds.sourceCount(), 3);
        QCOMPARE(ds.current(), 0);
        QCOMPARE(ds.value(QStringLiteral("合计")).toDouble(), 1.5);
        // An unknown field gives an invalid QVariant.
        QVERIFY(!ds.value(QStringLiteral("没有")).isValid());

        ds.setFilter([](const ReportDataSet::Row &row) { return row.value(QStringLiteral("id")).toInt() != 1; });
        // visibleRows lists the source indexes of rows that pass the filter. id 1 is row 0, so
        // rows 1 and 2 remain, and first() moves to row 1.
        QCOMPARE(ds.visibleRows(), (QList<int>{ 1, 2 }));
        QVERIFY(ds.first());
        QCOMPARE(ds.current(), 1);

        ReportDataSet master({ QStringLiteral("客户") });
        master.appendRow({ QStringLiteral("甲") });
        ds.setMaster(&master, QStringLiteral("客户"), QStringLiteral("客户"));
        // The master's current row is 甲, so only rows of 甲 pass the link: row 2 with the filter,
        // and rows 0 and 2 without it.
        QCOMPARE(ds.visibleRows(), (QList<int>{ 2 })); // filter and link together
        ds.clearFilter();
        QCOMPARE(ds.visibleRows(), (QList<int>{ 0, 2 }));
        // A master with no current row (-1) lets no detail row through.
        master.setCurrent(-1);
        QCOMPARE(ds.visibleRows(), QList<int>());
    }
    QSqlDatabase::removeDatabase(QStringLiteral("reportTest"));
}

void TstReport::streamedRowsPrintAsRowsInMemory()
{
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("streamTest"));
        db.setDatabaseName(QStringLiteral(":memory:"));
        QVERIFY(db.open());
        Db::setDefaultConnectionName(QStringLiteral("streamTest"));
        Db::exec(QStringLiteral("CREATE TABLE t (id INTEGER, 品名 TEXT, 合计 REAL)"));
        {
            // The transaction makes the 1200 inserts a single commit.
            Db::Transaction tx;
            for (int i = 1; i <= 1200; ++i)
                Db::exec(QStringLiteral("INSERT INTO t VALUES (?, ?, ?)"), { i, QStringLiteral("货%1").arg(i), i * 0.25 });
            tx.commit();
        }
        // Only ids above 100 are selected, newest first: 1100 rows where row i holds id 1200 - i.
        const QString sql = QStringLiteral("SELECT id, 品名, 合计 FROM t WHERE id > ? ORDER BY id DESC");
        ReportDataSet streamed;
        streamed.setQuery(sql, { 100 });
        // The fields are known right after setQuery, although no row has been counted yet.
        QCOMPARE(streamed.fields(), (QStringList{ "id", "品名", "合计" }));
        QVERIFY(streamed.streamed());
        QCOMPARE(streamed.sourceCount(), 0); // nothing read yet
        Db::Query all(sql, { 100 });
        all.exec();
        ReportDataSet kept;
        kept.fill(all.raw());
        QCOMPARE(kept.sourceCount(), 1100);

        // Rows read forward, then an earlier one, then past the last.
        QCOMPARE(streamed.valueAt(500, QStringLiteral("id")).toInt(), 700);
        // Row 500 holds id 1200 - 500 = 700 and row 3 holds id 1197. Reading at 1100, one past the
        // last row, gives an invalid value and leaves the count at all 1100 rows.
        QCOMPARE(streamed.valueAt(3, QStringLiteral("品名")).toString(), QStringLiteral("货1197"));
        QVERIFY(!streamed.valueAt(1100, QStringLiteral("id")).isValid());
        QCOMPARE(streamed.sourceCount(), 1100);
        // A jump from far before the end to past it leaves no stale row behind for the last one.
        streamed.setQuery(sql, { 100 });
        // setQuery again starts over. After the jump past the end, rows 1099 and 1098 must still
        // give ids 101 and 102.
        QCOMPARE(streamed.valueAt(3, QStringLiteral("id")).toInt(), 1197);
        QVERIFY(!streamed.valueAt(5000, QStringLiteral("id")).isValid());
        QCOMPARE(streamed.valueAt(1099, QStringLiteral("id")).toInt(), 101);
        QCOMPARE(streamed.valueAt(1098, QStringLiteral("id")).toInt(), 102);

        // The same report of both: per page, per report, with a filter, and the page count.
        ReportBand footer = band(QStringLiteral("PageFooter1"), ReportBand::PageFooter, 6,
                                 { memo(QStringLiteral("pf"), QStringLiteral("[Sum(RMDBDataSet1.\"合计\")] 第[Page#]/[TotalPages#]页"), 0, 0, 80) });
        // The same layout is used for both sources: one row memo, a summary with a row count and a
        // total, and a page footer.
        const ReportTemplate t = onePage({ band(QStringLiteral("MasterData1"), ReportBand::MasterData, 6,
                                                { memo(QStringLiteral("v"), QStringLiteral("[Line#] [RMDBDataSet1.\"品名\"] [RMDBDataSet1.\"合计\"]")) }, Link1),
                                           band(QStringLiteral("ReportSummary1"), ReportBand::ReportSummary, 6,
                                                { memo(QStringLiteral("s"), QStringLiteral("[Sum(1)]条 [Sum(RMDBDataSet1.\"合计\")]")) }),
                                           footer });
        // Odd ids from 101 to 1199 are 550 rows, whose 合计 add to 550 * 650 * 0.25 = 89375.
        auto odd = [](const ReportDataSet::Row &row) { return row.value(QStringLiteral("id")).toInt() % 2 == 1; };
        for (bool filtered : { false, true }) {
            streamed.setFilter(filtered ? ReportDataSet::Filter(odd) : nullptr);
            kept.setFilter(filtered ? ReportDataSet::Filter(odd) : nullptr);
            Report a, b;
            a.setTemplate(t);
            b.setTemplate(t);
            a.setDataSet(Link1, &streamed);
            b.setDataSet(Link1, &kept);
            QList<qint64> totals;
            a.setProgressHandler([&totals](qint64, qint64 total) {
                totals << total;
                return true;
            });
            a.prepare();
            b.prepare();
            QVERIFY(a.pageCount() > 1);
            QCOMPARE(a.pageCount(), b.pageCount());
            for (int p = 0; p < a.pageCount(); ++p)
                QCOMPARE(texts(a, p), texts(b, p));
            QCOMPARE(totals.first(), qint64(-1)); // a statement's rows are counted as they come
            const QStringList last = texts(a, a.pageCount() - 1);
            // All 1100 rows, ids 101 to 1200, add to 1301 * 550 * 0.25 = 178887.5, the figure
            // expected without the filter.
            QVERIFY2(last.contains(filtered ? QStringLiteral("550条 89375") : QStringLiteral("1100条 178887.5")), qPrintable(last.join('|')));
        }

        // setQuery runs the statement at once, so an unknown column throws DbError there.
        QVERIFY_THROWS_EXCEPTION(DbError, streamed.setQuery(QStringLiteral("SELECT nosuch FROM t"), {}));
        Db::setDefaultConnectionName(QString());
    }
    QSqlDatabase::removeDatabase(QStringLiteral("streamTest"));
}

void TstReport::stretchedHeightsAreTheFontsOwn_data()
{
    QTest::addColumn<double>("width");
    QTest::newRow("narrow") << 15.0;
    QTest::newRow("code") << 22.0;
    QTest::newRow("name") << 27.0;
    QTest::newRow("wide") << 60.0;
}

// Heights taken from known shapes of text (short ASCII, short Chinese, digits of one length) are
// the heights the font gives each text.
void TstReport::stretchedHeightsAreTheFontsOwn()
{
    QFETCH(double, width);
    const QStringList samples{ QString(), QStringLiteral("12.50"), QStringLiteral("6900000004355"), QStringLiteral("6900000009640"),
                               QStringLiteral("12345678901234567890123"), QStringLiteral("温州鑫源商行"), QStringLiteral("2.5平方"),
                               QStringLiteral("一二三四五六七八九十一二三四五"), QStringLiteral("a sentence of words that wraps somewhere"),
                               QStringLiteral("（全角）"), QStringLiteral("Ünïcödé"), QStringLiteral("中\n二行") };
    ReportDataSet ds({ QStringLiteral("t") });
    for (const QString &s : samples)
        ds.appendRow({ s });
    ReportObject m = memo(QStringLiteral("m"), QStringLiteral("[RMDBDataSet1.\"t\"]"), 0, 0, width, 3);
    m.fontSize = 7.5;
    // A 3 mm stretched band: each row grows to its own text's height.
    ReportBand data = band(QStringLiteral("MasterData1"), ReportBand::MasterData, 3, { m }, Link1);
    data.stretch = true;
    Report r;
    // 2000 mm paper holds every row on one page.
    r.setTemplate(onePage({ data }, QSizeF(210, 2000)));
    r.setDataSet(Link1, &ds);
    r.prepare();
    QCOMPARE(r.pageCount(), 1);

    // 10000 dots per metre is 10 dots per millimetre, so a size measured on this device in dots,
    // divided by 10, is in millimetres.
    QImage device(1, 1, QImage::Format_RGB32);
    device.setDotsPerMeterX(10000);
    device.setDotsPerMeterY(10000);
    QFont font(m.fontFamily);
    font.setPointSizeF(m.fontSize);
    const QFontMetricsF fm(font, &device);
    const QList<TextBox> boxes = r.textBoxes(0);
    QCOMPARE(boxes.size(), samples.size());
    for (int i = 0; i < samples.size(); ++i) {
        // The text is measured at the memo width less 1 mm. The expected height adds 0.6 mm to the
        // text's height and is never less than the band's 3 mm.
        const QRectF need = fm.boundingRect(QRectF(0, 0, (width - 1) * 10, 1e6), int(m.alignment) | Qt::TextWordWrap, samples.at(i));
        QCOMPARE(boxes.at(i).text, samples.at(i));
        QVERIFY2(qFuzzyCompare(boxes.at(i).rect.height(), qMax(3.0, need.height() / 10 + 0.6)), qPrintable(samples.at(i)));
    }
}

void TstReport::stretchedRowsPrintTheirTextsAtTheirOwnSize_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<QString>("text");
    const QString wqy = QStringLiteral("WenQuanYi Zen Hei");
    QTest::newRow("Chinese, two lines") << wqy << QStringLiteral("不锈钢内六角圆柱头螺丝钉加长型");
    QTest::newRow("mixed, two lines") << wqy << QStringLiteral("镀锌膨胀螺栓套装 M8 加长款");
    // An empty family leaves the memo on the default font.
    QTest::newRow("words, two lines") << QString() << QStringLiteral("Stainless hex socket cap screw long");
    QTest::newRow("three lines") << wqy << QStringLiteral("备注：这是一条比较长的备注，用来看看换行后三行的样子");
}

// A row stretched to a wrapped text's lines holds them at the memo's own size on every device:
// the text is not shrunk for the room its own row was given.
void TstReport::stretchedRowsPrintTheirTextsAtTheirOwnSize()
{
    QFETCH(QString, family);
    QFETCH(QString, text);
    ReportDataSet ds({ QStringLiteral("t") });
    ds.appendRow({ text });
    ReportObject m = memo(QStringLiteral("m"), QStringLiteral("[RMDBDataSet1.\"t\"]"), 0, 0, 27, 6);
    m.fontFamily = family;
    m.fontSize = 7.5;
    m.wordWrap = true;
    ReportBand data = band(QStringLiteral("MasterData1"), ReportBand::MasterData, 6, { m }, Link1);
    data.stretch = true;
    Report r;
    r.setTemplate(onePage({ data }));
    r.setDataSet(Link1, &ds);
    r.prepare();
    // The first placed object is the memo, carrying its stretched rect.
    const ReportObject placed = r.pageObjects(0).first();
    QVERIFY2(placed.rect.height() > 6, "the text should need more than one line");
    // fitMemo keeps the memo's own 7.5 pt, so the wrapped text is not shrunk to fit the row.
    QCOMPARE(fitMemo(placed).font.pointSizeF(), 7.5);
    for (int dpi : { 96, 300, 1200 }) {
        // memoDrawnOutside must give an empty result at each of the three resolutions; on failure
        // its text is shown with the dpi.
        const QString outside = memoDrawnOutside(r, 0, dpi);
        QVERIFY2(outside.isEmpty(), qPrintable(QStringLiteral("%1 dpi: %2").arg(dpi).arg(outside)));
    }
}

void TstReport::numbersKeepTheirStoredDecimals_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("shown");
    // The format's decimals are a minimum. 0.0125 keeps its four decimals and 2.125 its three.
    QTest::newRow("money keeps two") << "0.00" << 100.0 << "100.00";
    QTest::newRow("price of four decimals") << "0.00" << 0.0125 << "0.0125";
    QTest::newRow("three decimals") << "0.00" << 2.125 << "2.125";
    // A double's noise is not shown: 0.1 + 0.2 gives 0.30, while 10/3 shows four decimals, 3.3333.
    QTest::newRow("noise beyond the unit") << "0.00" << 0.1 + 0.2 << "0.30";
    QTest::newRow("computed beyond the unit") << "0.00" << 10.0 / 3 << "3.3333";
    QTest::newRow("negative") << "0.00" << -0.0125 << "-0.0125";
    // Thousands separators group the whole part while the third decimal still prints.
    QTest::newRow("separators") << "#,##0.00" << 1234567.125 << "1,234,567.125";
    // A format of 0 still shows the half in 2.5.
    QTest::newRow("whole format, part quantity") << "0" << 2.5 << "2.5";
    QTest::newRow("four decimals asked") << "0.0000" << 1.5 << "1.5000";
    QTest::newRow("ten digits") << "0.00" << 1000000000.5 << "1000000000.50";
    QTest::newRow("thirteen digits") << "0.00" << 2052788888898.92 << "2052788888898.92";
    QTest::newRow("thirteen digits, four asked") << "0.0000" << 1060123456789.05 << "1060123456789.0500";
    QTest::newRow("thirteen digits and noise") << "0.00" << 2052788888898.9199 << "2052788888898.92";
    QTest::newRow("twelve digits, four held") << "0.00" << 876543210987.6543 << "876543210987.6543";
}

// A format gives the fewest decimals: 8000 x 0.0125 = 100.00 never prints as 8000 x 0.01.
void TstReport::numbersKeepTheirStoredDecimals()
{
    QFETCH(QString, format);
    QFETCH(double, value);
    QFETCH(QString, shown);
    ReportDataSet ds({ QStringLiteral("v") });
    ds.appendRow({ value });
    ReportObject m = memo(QStringLiteral("m"), QStringLiteral("[RMDBDataSet1.\"v\"]"));
    m.numberFormat = format;
    Report r;
    r.setTemplate(onePage({ band(QStringLiteral("MasterData1"), ReportBand::MasterData, 8, { m }, Link1) }));
    r.setDataSet(Link1, &ds);
    r.prepare();
    QCOMPARE(texts(r, 0), QStringList{ shown });
}

// A Sum is exact at the books' unit and prints no digit a double does not hold: 20,000 rows of
// 275.80 add to 5516000.00 (a plain sum reads 5515999.99999794), and three 13-digit arrears
// to 2052788888898.92 (the double's own decimals read .9199).
void TstReport::sumsPrintWhatTheRowsHold()
{
    const struct {
        QList<double> rows;
        int repeat;
        const char *shown;
    } cases[] = {
        { { 275.8 }, 20000, "5516000.00" },
        { { 123456789012.34, 987654321098.76, 941677778787.82 }, 1, "2052788888898.92" },
        { { -999999999999.99, 999999999999.99, 0.01 }, 1, "0.01" },
    };
    for (const auto &c : cases) {
        ReportDataSet ds({ QStringLiteral("v") });
        for (int i = 0; i < c.repeat; ++i)
            for (double v : c.rows)
                ds.appendRow({ v });
        ReportObject total = memo(QStringLiteral("hj"), QStringLiteral("[Sum(RMDBDataSet1.\"v\")]"));
        total.numberFormat = QStringLiteral("0.00");
        Report r;
        // A data band of 0.01 mm with no objects walks every row for the Sum while taking almost
        // no room. The total prints on the last page.
        r.setTemplate(onePage({ band(QStringLiteral("MasterData1"), ReportBand::MasterData, 0.01, {}, Link1),
                                band(QStringLiteral("Summary1"), ReportBand::ReportSummary, 8, { total }) }));
        r.setDataSet(Link1, &ds);
        r.prepare();
        QCOMPARE(texts(r, r.pageCount() - 1).last(), QString::fromLatin1(c.shown));
    }
}

void TstReport::textsThatDoNotFitPrintWhole_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<double>("width");
    QTest::addColumn<int>("alignment");
    QTest::addColumn<bool>("wrap");
    QTest::addColumn<QString>("drawn"); // own, smaller, floor or hashes
    // The drawn column holds the expected outcome: own size, smaller, floor, or hashes.
    const int right = Qt::AlignRight | Qt::AlignVCenter, centre = Qt::AlignCenter, left = Qt::AlignLeft | Qt::AlignVCenter;
    QTest::newRow("amount that fits") << QVariant(1110.0) << 25.0 << right << true << "own";
    QTest::newRow("ten-digit amount") << QVariant(1000000000.5) << 21.0 << right << true << "smaller";
    QTest::newRow("ten-digit amount, no wrapping") << QVariant(1000000000.5) << 21.0 << right << false << "smaller";
    QTest::newRow("bill number in the middle") << QVariant(QStringLiteral("RK20261201-37")) << 16.0 << centre << true << "smaller";
    // A number still too wide at the smallest size is drawn as #.
    QTest::newRow("number too wide at the floor") << QVariant(1000000000.5) << 9.0 << right << true << "hashes";
    QTest::newRow("code too wide at the floor") << QVariant(QStringLiteral("6901234567892")) << 9.0 << left << true << "floor";
    QTest::newRow("words in a short memo") << QVariant(QStringLiteral("浙江省永康市五金城B区12号五金机电市场东门")) << 40.0 << left << true << "smaller";
    // Forty copies of one character in a 20 mm memo are too long even at the floor size.
    QTest::newRow("text too long at the floor") << QVariant(QString(40, QChar(0x8D27))) << 20.0 << left << true << "floor";
}

// A value wider than its memo shrinks until it fits, down to 5 pt; below that a number shows as
// "####" and a text wraps. Preview, PDF and printer resolutions draw it whole inside its box.
void TstReport::textsThatDoNotFitPrintWhole()
{
    QFETCH(QVariant, value);
    QFETCH(double, width);
    QFETCH(int, alignment);
    QFETCH(bool, wrap);
    QFETCH(QString, drawn);
    ReportDataSet ds({ QStringLiteral("v") });
    ds.appendRow({ value });
    // A framed 9 pt memo 6.5 mm tall at x 10. Its width varies by row.
    ReportObject m = memo(QStringLiteral("m"), QStringLiteral("[RMDBDataSet1.\"v\"]"), 10, 0, width, 6.5);
    m.numberFormat = QStringLiteral("0.00");
    m.fontSize = 9;
    m.alignment = Qt::Alignment(alignment);
    m.wordWrap = wrap;
    m.frames = ReportObject::AllSides;
    // The next memo starts exactly at the first memo's right edge.
    ReportObject after = memo(QStringLiteral("after"), QStringLiteral("下一格"), 10 + width, 0, 20, 6.5);
    Report r;
    r.setTemplate(onePage({ band(QStringLiteral("MasterData1"), ReportBand::MasterData, 6.5, { m, after }, Link1) }));
    r.setDataSet(Link1, &ds);
    r.prepare();
    const ReportObject placed = r.pageObjects(0).first();
    const QString text = placed.text;
    // number is set exactly when the value is a double; the text values here are codes and words.
    QCOMPARE(placed.number, value.typeId() == QMetaType::Double);

    // fitMemo gives the font, text and flags chosen to draw the placed memo.
    const MemoFit fit = fitMemo(placed);
    const double size = fit.font.pointSizeF();
    // own keeps 9 pt. smaller lies between FloorPt and 9 pt with the text unchanged. floor sits at
    // FloorPt with a wrapping flag. Otherwise the whole text must be two or more # signs.
    if (drawn == QLatin1String("own")) {
        QCOMPARE(size, 9.0);
    } else if (drawn == QLatin1String("smaller")) {
        QVERIFY2(size < 9 && size >= MemoFit::FloorPt, qPrintable(QString::number(size)));
        QCOMPARE(fit.text, text);
    } else if (drawn == QLatin1String("floor")) {
        QCOMPARE(size, MemoFit::FloorPt);
        QCOMPARE(fit.text, text);
        QVERIFY(fit.flags & (Qt::TextWordWrap | Qt::TextWrapAnywhere));
    } else {
        QVERIFY2(fit.text.size() >= 2 && fit.text == QString(fit.text.size(), QLatin1Char('#')), qPrintable(fit.text));
    }
    for (int dpi : { 96, 144, 300, 1200 }) {
        const QString outside = memoDrawnOutside(r, 0, dpi);
        QVERIFY2(outside.isEmpty(), qPrintable(QStringLiteral("%1 dpi: %2").arg(dpi).arg(outside)));
    }
}

void TstReport::previewShowsItsFirstPageAndStopsWhenClosed()
{
    // 60000 rows keep the layout running long enough for the checks below to see it unfinished.
    ReportDataSet ds({ QStringLiteral("品名") });
    for (int i = 0; i < 60000; ++i)
        ds.appendRow({ QStringLiteral("货%1").arg(i) });
    Report r;
    r.setTemplate(onePage({ band(QStringLiteral("MasterData1"), ReportBand::MasterData, 8,
                                 { memo(QStringLiteral("m"), QStringLiteral("[RMDBDataSet1.\"品名\"]")) }, Link1),
                            band(QStringLiteral("PageFooter1"), ReportBand::PageFooter, 6,
                                 { memo(QStringLiteral("p"), QStringLiteral("第[Page#]页 共[TotalPages#]页"), 0, 0, 60) }) }));
    r.setDataSet(Link1, &ds);

    // A whole report: the first page shows while the rest is laid out, and the count ends final.
    {
        ReportPreview preview(r);
        int shownWith = 0;
        QTimer watch;
        watch.setInterval(0);
        // The zero-interval timer runs between layout steps. It records the page count at the
        // moment the page view first holds a picture.
        connect(&watch, &QTimer::timeout, [&] {
            if (!shownWith && !preview.findChild<QLabel *>(QStringLiteral("PageView"))->pixmap().isNull())
                shownWith = r.pageCount();
        });
        watch.start();
        preview.show();
        QTRY_VERIFY(r.prepared());
        // The first page showed while at least one page, but not all of them, had been laid out.
        QVERIFY(shownWith >= 1 && shownWith < r.pageCount());
        // Once layout is done, the label and page 1's footer both carry the final count.
        QCOMPARE(preview.findChild<QLabel *>(QStringLiteral("Label_page"))->text(), QStringLiteral("第 1 / %1 页").arg(r.pageCount()));
        QCOMPARE(texts(r, 0).last(), QStringLiteral("第1页 共%1页").arg(r.pageCount()));
    }

    // Closed halfway: the work stops and its pages are given back.
    r.releasePages();
    // releasePages drops the pages, so this preview lays the report out again from the start.
    ReportPreview preview(r);
    int pagesAtClose = 0;
    QTimer closer;
    closer.setInterval(0);
    connect(&closer, &QTimer::timeout, [&] {
        // While layout runs and some pages exist, the print button is disabled; rejecting the
        // preview at that point must stop the work.
        if (preview.preparing() && r.pageCount() > 0 && !pagesAtClose) {
            pagesAtClose = r.pageCount();
            QVERIFY(!preview.findChild<QPushButton *>(QStringLiteral("Button_print"))->isEnabled());
            preview.reject();
        }
    });
    closer.start();
    preview.show();
    QTRY_VERIFY(!preview.isVisible());
    QVERIFY(pagesAtClose > 0);
    QVERIFY(!preview.preparing());
    QVERIFY(!r.prepared());
    // Closing halfway leaves no pages, and the report is not prepared.
    QCOMPARE(r.pageCount(), 0);
}

namespace {

// A click as the window system gives it: a press and a release queued to the window at a spot of
// it, delivered whenever the window next reads its events, to whatever is there then.
void postClick(QWidget *top, QPoint at)
{
    // The events go to the QWindow in its own coordinates, as the window system delivers them.
    // They reach whatever widget lies at that spot when they are processed.
    QWindow *window = top->windowHandle();
    const QPointF global = window->mapToGlobal(at);
    QCoreApplication::postEvent(window, new QMouseEvent(QEvent::MouseButtonPress, at, global, Qt::LeftButton,
                                                        Qt::LeftButton, Qt::NoModifier));
    QCoreApplication::postEvent(window, new QMouseEvent(QEvent::MouseButtonRelease, at, global, Qt::LeftButton,
                                                        Qt::NoButton, Qt::NoModifier));
}

// A long list of short pages with their count, as the list reports print it.
ReportTemplate longList()
{
    // 100 x 50 mm paper with 5 mm margins, so a page holds only a few rows.
    return onePage({ band(QStringLiteral("MasterData1"), ReportBand::MasterData, 8,
                          { memo(QStringLiteral("m"), QStringLiteral("[RMDBDataSet1.\"品名\"]")) }, Link1),
                     band(QStringLiteral("PageFooter1"), ReportBand::PageFooter, 6,
                          { memo(QStringLiteral("p"), QStringLiteral("第 [Page#] 页 共 [TotalPages#] 页"), 0, 0, 60) }) },
                   QSizeF(100, 50), 5);
}

} // namespace

void TstReport::previewTurnsEveryPageWhileLayingOut()
{
    ReportDataSet ds({ QStringLiteral("品名") });
    for (int i = 0; i < 40000; ++i)
        ds.appendRow({ QStringLiteral("货%1").arg(i) });
    Report r;
    r.setTemplate(longList());
    r.setDataSet(Link1, &ds);
    // Pages come at most a thousand a second, so the clicks below meet a layout still running.
    r.setPageBeginHandler([](int) { QThread::usleep(1000); });
    ReportPreview preview(r);
    // A fixed size keeps each button where its spot is taken below.
    preview.resize(1366, 700);
    auto *first = preview.findChild<QPushButton *>(QStringLiteral("Button_first"));
    auto *prev = preview.findChild<QPushButton *>(QStringLiteral("Button_prev"));
    auto *next = preview.findChild<QPushButton *>(QStringLiteral("Button_next"));
    auto *last = preview.findChild<QPushButton *>(QStringLiteral("Button_last"));
    QVERIFY(first && prev && next && last);
    QCOMPARE(QStringList({ first->text(), prev->text(), next->text(), last->text() }), QStringList({ "首页", "上一页", "下一页", "末页" }));

    // The clicks come from a timer, which the layout's own pauses serve while it runs. The pointer
    // stays where each button was when the clicking began, near its left edge, while the page
    // count beside the buttons grows.
    QPoint atFirst, atPrev, atNext, atLast;
    // A point 3 px right of a button's left edge, at half its height, in preview coordinates.
    auto spot = [&](QPushButton *b) { return b->mapTo(&preview, QPoint(3, b->height() / 2)); };
    enum Phase { Waiting, OneByOne, Steady, ToLast, ToFirst, Closing };
    Phase phase = Waiting;
    // posted counts clicks in the current phase, and ticks counts timer calls since the last step.
    // The -1 values show a phase that was never reached.
    int posted = 0, ticks = 0, oneByOne = -1, steady = -1, pagesBefore = 0, onLast = -1, pagesAfter = 0, onFirst = -1;
    bool duringLayout = false;
    QTimer clicker;
    clicker.setInterval(5);
    connect(&clicker, &QTimer::timeout, [&] {
        ++ticks;
        switch (phase) {
        case Waiting:
            // Clicking starts once more than 60 pages exist, so later pages can be turned to. The
            // click spots stay fixed from here on.
            if (preview.preparing() && r.pageCount() > 60) {
                atFirst = spot(first), atPrev = spot(prev), atNext = spot(next), atLast = spot(last);
                phase = OneByOne;
                ticks = 0;
            }
            break;
        case OneByOne: // a click, and the next once its page shows
            // A click is posted only when the shown page equals the clicks so far, so each page
            // shows before the next click. After 12 clicks, or 100 ticks without progress, the
            // page reached is recorded.
            if (preview.currentPage() == posted && posted < 12) {
                postClick(&preview, atNext);
                ++posted;
                ticks = 0;
            } else if ((preview.currentPage() == 12 && posted == 12) || ticks > 100) {
                oneByOne = preview.currentPage();
                phase = Steady;
                posted = 0;
            }
            break;
        case Steady: // two at a time, faster than pages are drawn: 40 forward, 10 back
            // Two clicks per 5 ms tick, 40 forward then 10 back, must end on page 12 + 40 - 10 =
            // 42.
            for (int twice = 0; twice < 2 && posted < 50; ++twice, ++posted)
                postClick(&preview, posted < 40 ? atNext : atPrev);
            if (posted == 50) {
                phase = ToLast;
                ticks = 0;
            }
            break;
        case ToLast:
            // Ten ticks let the clicks settle. Then the page and the count laid out so far are
            // noted and 末页 is clicked; ten ticks later the page reached and the new count are
            // noted.
            if (ticks == 10) {
                steady = preview.currentPage();
                pagesBefore = r.pageCount();
                postClick(&preview, atLast);
            } else if (ticks == 20) {
                onLast = preview.currentPage();
                pagesAfter = r.pageCount();
                phase = ToFirst;
                ticks = 0;
                postClick(&preview, atFirst);
            }
            break;
        case ToFirst:
            // 首页 must give page 0. Whether layout is still running is noted before the preview
            // closes.
            if (ticks == 10) {
                onFirst = preview.currentPage();
                duringLayout = preview.preparing();
                phase = Closing;
                preview.reject();
            }
            break;
        case Closing:
            break;
        }
    });
    clicker.start();
    preview.show();
    // Allows up to a minute for the phases and the close.
    QTRY_VERIFY_WITH_TIMEOUT(phase == Closing && !preview.isVisible(), 60000);
    QVERIFY2(duringLayout, "the clicks should come while the pages are laid out");
    QCOMPARE(oneByOne, 12);
    QCOMPARE(steady, 12 + 40 - 10);
    // 末页 goes to the last page laid out so far, 首页 back to the first.
    QVERIFY2(onLast >= pagesBefore - 1 && onLast < pagesAfter,
             qPrintable(QStringLiteral("%1, laid out %2 to %3").arg(onLast).arg(pagesBefore).arg(pagesAfter)));
    QCOMPARE(onFirst, 0);
}

void TstReport::previewKeysTurnPages()
{
    ReportDataSet ds({ QStringLiteral("品名") });
    for (int i = 0; i < 60; ++i)
        ds.appendRow({ QStringLiteral("货%1").arg(i) });
    Report r;
    r.setTemplate(longList());
    r.setDataSet(Link1, &ds);
    ReportPreview preview(r);
    preview.show();
    // The window must be active for key events to reach its focus widget.
    QVERIFY(QTest::qWaitForWindowActive(&preview));
    QTRY_VERIFY(r.prepared());
    QVERIFY(r.pageCount() > 3);
    const int lastPage = r.pageCount() - 1;
    // Whatever has the focus: the zoom box and the page buttons keep no page key for themselves.
    for (const char *focus : { "Combo_zoom", "Button_next" }) {
        QWidget *w = preview.findChild<QWidget *>(QLatin1String(focus));
        w->setFocus();
        const double zoom = preview.zoom();
        // Each pair is a key and the page that must show after it. PageDown on the last page and
        // PageUp on the first leave the page unchanged.
        const QList<QPair<QKeyCombination, int>> steps{
            { Qt::Key_PageDown, 1 }, { Qt::Key_PageDown, 2 }, { Qt::Key_PageUp, 1 }, { Qt::Key_End, lastPage },
            { Qt::Key_PageDown, lastPage }, { Qt::Key_Home, 0 }, { Qt::Key_PageUp, 0 },
            { QKeyCombination(Qt::ControlModifier, Qt::Key_End), lastPage },
            { QKeyCombination(Qt::ControlModifier, Qt::Key_Home), 0 },
        };
        for (const auto &step : steps) {
            QTest::keyClick(QApplication::focusWidget(), step.first.key(), step.first.keyboardModifiers());
            QCOMPARE(preview.currentPage(), step.second);
        }
        // No step may have changed the zoom, even with the focus in the zoom box.
        QCOMPARE(preview.zoom(), zoom);
    }
}

void TstReport::templateRoundTripAndLoading()
{
    TestHome home;
    ReportTemplate t = onePage({}, QSizeF(241, 93.1), 4.5);
    // A landscape page; size() below shows how it reads back.
    t.pages[0].orientation = QPageLayout::Landscape;
    ReportBand b = band(QStringLiteral("DetailData1"), ReportBand::DetailData, 7.5, {}, Link2);
    b.stretch = b.newPage = b.printOnEveryPage = true;
    b.masterField = QStringLiteral("客户");
    b.detailField = QStringLiteral("客户名");
    b.condition = QStringLiteral("RMDBDataSet1.\"仓库\"");
    // The text keeps leading and trailing spaces, a line break and the characters < & >, all of
    // which must survive the round trip.
    ReportObject m = memo(QStringLiteral("Memo32"), QStringLiteral("  第一行 <&>\n[CurrToBigNum(Sum(RMDBDataSet1.\"合计\"))]  "), 1.25, 2, 30, 5);
    m.bold = m.italic = m.underline = true;
    m.fontSize = 10.5;
    m.alignment = Qt::AlignRight | Qt::AlignBottom;
    m.wordWrap = false;
    m.frames = ReportObject::LeftSide | ReportObject::BottomSide;
    m.frameWidth = 0.5;
    m.color = Qt::red;
    m.fill = QColor(QStringLiteral("#eeeeee"));
    m.numberFormat = QStringLiteral("0.00");
    m.dateFormat = QStringLiteral("yyyy年MM月dd日");
    ReportObject line;
    line.kind = ReportObject::Line;
    line.rect = QRectF(0, 7, 100, 0);
    ReportObject pic;
    pic.kind = ReportObject::Picture;
    pic.rect = QRectF(0, 0, 10, 10);
    {
        // The picture holds the bytes of a 4 x 4 blue PNG, which are compared byte for byte after
        // loading.
        QImage img(4, 4, QImage::Format_RGB32);
        img.fill(Qt::blue);
        QBuffer buf(&pic.image);
        buf.open(QIODevice::WriteOnly);
        img.save(&buf, "PNG");
    }
    ReportObject code;
    code.kind = ReportObject::Barcode;
    code.name = QStringLiteral("tm");
    code.text = QStringLiteral("[RMDBDataSet1.\"商品编码\"]");
    code.rect = QRectF(50, 0, 40, 10);
    ReportObject rect;
    rect.kind = ReportObject::Rect;
    rect.rect = QRectF(1, 1, 2, 2);
    b.objects = { m, line, pic, code, rect };
    t.pages[0].bands << b;

    const QString path = home.file(QStringLiteral("XSDJ.chm"));
    t.save(path);
    const ReportTemplate back = ReportTemplate::load(path);
    // Saving and loading must give identical XML, so every property set above survives.
    QCOMPARE(back.toXml(), t.toXml());
    const ReportPage &p = back.pages.at(0);
    QCOMPARE(p.paper, QSizeF(241, 93.1));
    // With landscape orientation, size() gives the paper's sides swapped: 241 x 93.1 reads as 93.1
    // x 241.
    QCOMPARE(p.size(), QSizeF(93.1, 241));
    QCOMPARE(p.margins, QMarginsF(4.5, 4.5, 4.5, 4.5));
    const ReportBand &rb = p.bands.at(0);
    QVERIFY(rb.stretch && rb.newPage && rb.printOnEveryPage);
    QCOMPARE(rb.type, ReportBand::DetailData);
    QCOMPARE(rb.detailField, QStringLiteral("客户名"));
    QCOMPARE(rb.condition, b.condition);
    const ReportObject &rm = rb.objects.at(0);
    QCOMPARE(rm.text, m.text);
    QCOMPARE(rm.rect, m.rect);
    QCOMPARE(rm.alignment, m.alignment);
    QCOMPARE(rm.frames, m.frames);
    QCOMPARE(rm.fill, m.fill);
    QCOMPARE(rm.color, m.color);
    QVERIFY(rm.bold && rm.italic && rm.underline && !rm.wordWrap);
    QCOMPARE(rb.objects.at(2).image, pic.image);
    QCOMPARE(rb.objects.at(3).kind, ReportObject::Barcode);

    // Loading: a missing file keeps what the report held, the shipped copy stands in for the program's,
    // and a save then goes to the program folder.
    Report r;
    QVERIFY(r.load(path));
    // hasMemo matches a name without regard to case and does not find a barcode by its name.
    QVERIFY(r.hasMemo(QStringLiteral("memo32")));
    QVERIFY(!r.hasMemo(QStringLiteral("tm"))); // a barcode is no memo
    // A missing file returns false and keeps the loaded template and its file name.
    QVERIFY(!r.load(home.file(QStringLiteral("none.chm"))));
    QVERIFY(r.hasMemo(QStringLiteral("Memo32")));
    QCOMPARE(r.fileName(), path);
    QDir().mkdir(home.file(QStringLiteral("prog")));
    // XSDJ.chm is not in the prog folder, so it is taken from the second folder. save then writes
    // into the prog folder.
    QVERIFY(r.loadFrom(QStringLiteral("XSDJ.chm"), home.file(QStringLiteral("prog")), home.path()));
    QVERIFY(r.setMemoText(QStringLiteral("Memo32"), QStringLiteral("[CurrToBigNum(1)]")));
    r.save();
    QCOMPARE(r.fileName(), home.file(QStringLiteral("prog/XSDJ.chm")));
    // The saved file holds the memo text set just before the save.
    QCOMPARE(ReportTemplate::load(r.fileName()).findObject(QStringLiteral("Memo32"))->text, QStringLiteral("[CurrToBigNum(1)]"));
    // A name found in neither folder gives false.
    QVERIFY(!r.loadFrom(QStringLiteral("CGDJ.chm"), home.file(QStringLiteral("prog")), home.path()));

    // A file that is no template is an error, and the report keeps its template.
    QFile bad(home.file(QStringLiteral("bad.chm")));
    QVERIFY(bad.open(QIODevice::WriteOnly));
    // Truncated XML, which cannot be parsed as a template.
    bad.write("<report><page><band name='x'");
    bad.close();
    // A file that fails to parse throws FileError and leaves the current template in place.
    QVERIFY_THROWS_EXCEPTION(FileError, r.load(bad.fileName()));
    QVERIFY(r.hasMemo(QStringLiteral("Memo32")));
    // Saving into a folder that does not exist throws FileError too.
    QVERIFY_THROWS_EXCEPTION(FileError, t.save(home.file(QStringLiteral("no/such/dir/x.chm"))));
}

void TstReport::exportsWriteFiles()
{
    ReportDataSet ds = goods();
    ReportObject code;
    code.kind = ReportObject::Barcode;
    code.text = QStringLiteral("[RMDBDataSet1.\"品名\"]");
    code.rect = QRectF(50, 0, 40, 8);
    ReportObject framed = memo(QStringLiteral("sl"), QStringLiteral("[RMDBDataSet1.\"数量\"]"), 0, 0, 20, 8);
    framed.frames = ReportObject::AllSides;
    Report r;
    // 100 x 50 mm paper with 5 mm margins leaves 40 mm: five 8 mm rows a page, so ten rows make
    // two pages.
    r.setTemplate(onePage({ band(QStringLiteral("MasterData1"), ReportBand::MasterData, 8,
                                 { framed, memo(QStringLiteral("pm"), QStringLiteral("[RMDBDataSet1.\"品名\"]"), 20, 0, 30, 8), code }, Link1) },
                          QSizeF(100, 50), 5));
    r.setDataSet(Link1, &ds);
    r.prepare();
    QCOMPARE(r.pageCount(), 2);

    QTemporaryDir dir;
    r.exportPdf(dir.filePath("r.pdf"));
    QFile pdf(dir.filePath("r.pdf"));
    QVERIFY(pdf.open(QIODevice::ReadOnly));
    // A PDF starts with %PDF-. An xlsx file is a zip archive and starts with PK.
    QVERIFY(pdf.read(5) == "%PDF-");
    r.exportXlsx(dir.filePath("r.xlsx"));
    QFile xlsx(dir.filePath("r.xlsx"));
    QVERIFY(xlsx.open(QIODevice::ReadOnly));
    QVERIFY(xlsx.read(2) == "PK");
    QVERIFY_THROWS_EXCEPTION(FileError, r.exportPdf(dir.filePath("no/r.pdf")));
    QVERIFY_THROWS_EXCEPTION(FileError, r.exportXlsx(dir.filePath("no/r.xlsx")));

    // Pages paint something: the framed cell's border and the barcode's bars.
    QImage img(400, 200, QImage::Format_RGB32);
    img.setDotsPerMeterX(4000); // 4 pixels to the millimetre
    img.setDotsPerMeterY(4000);
    img.fill(Qt::white);
    {
        QPainter p(&img);
        r.renderPage(p, 0);
    }
    // x 20 px is 5 mm, the margin where the framed cell's left side lies. y 21 px is 5.25 mm,
    // inside the first row.
    QCOMPARE(QColor(img.pixel(20, 21)), QColor(Qt::black)); // left side of the first cell
    int dark = 0;
    // The barcode spans 55 to 95 mm, which is 220 to 380 px. At y 30 px, 7.5 mm down and within
    // the first row, more than 20 dark pixels show its bars.
    for (int x = 220; x < 380; ++x)
        dark += qGray(img.pixel(x, 30)) < 128;
    QVERIFY2(dark > 20, qPrintable(QString::number(dark)));
}

void TstReport::excelKeepsCodesAndFitsNumbers_data()
{
    QTest::addColumn<bool>("streamed"); // the rows read from the statement as they print, as the lists print
    QTest::newRow("rows in memory") << false;
    QTest::newRow("rows of a statement") << true;
}

void TstReport::excelKeepsCodesAndFitsNumbers()
{
    QFETCH(bool, streamed);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("xlsxTest"));
    db.setDatabaseName(QStringLiteral(":memory:"));
    QVERIFY(db.open());
    Db::setDefaultConnectionName(QStringLiteral("xlsxTest"));
    {
        // 货号 says nothing by its name: that it is text in the books keeps it text.
        Db::exec(QStringLiteral("CREATE TABLE t (id INTEGER, 商品编码 VARCHAR(30), 单据号 VARCHAR(20), 手机 VARCHAR(20), 货号 VARCHAR(20), "
                                "数量 FLOAT, 合计 FLOAT)"));
        // The rows hold codes with leading zeros, a bill number with letters, values written like
        // 1E5, and amounts of up to thirteen whole digits.
        const QList<QVariantList> rows{
            { 1, "6901234567892", "20261201001", "13800138000", "12345", 3, 45000000.0 },
            { 2, "0690123456789", "RK20261201-37", "", "007", 2.5, 1000000000.5 },
            { 3, "P00", "1E5", "", "1e5", 1, 0.0 },
            { 4, "P01", "", "", "", 1, 1009095855026.175 },
        };
        for (const QVariantList &row : rows)
            Db::exec(QStringLiteral("INSERT INTO t VALUES (?, ?, ?, ?, ?, ?, ?)"), row);
    }
    const QString sql = QStringLiteral("SELECT * FROM t ORDER BY id");
    ReportDataSet ds;
    // A streamed dataset reads rows from the statement as they print; otherwise every row is read
    // first.
    if (streamed) {
        ds.setQuery(sql, {});
    } else {
        Db::Query q(sql);
        q.exec();
        ds.fill(q.raw());
    }
    // Columns as narrow as on a list report's paper.
    auto cell = [](const QString &name, const QString &field, double x, double w) {
        return memo(name, QStringLiteral("[RMDBDataSet1.\"%1\"]").arg(field), x, 0, w, 6);
    };
    ReportObject total = memo(QStringLiteral("hj"), QStringLiteral("[Sum(RMDBDataSet1.\"合计\")]"), 95, 0, 19, 7);
    total.numberFormat = QStringLiteral("0.00");
    ReportObject amount = cell(QStringLiteral("v7"), QStringLiteral("合计"), 95, 19);
    amount.numberFormat = QStringLiteral("0.00");
    Report r;
    r.setTemplate(onePage({ band(QStringLiteral("MasterData1"), ReportBand::MasterData, 6,
                                 { cell(QStringLiteral("v1"), QStringLiteral("商品编码"), 0, 22), cell(QStringLiteral("v2"), QStringLiteral("单据号"), 22, 20),
                                   cell(QStringLiteral("v3"), QStringLiteral("手机"), 42, 18), cell(QStringLiteral("v4"), QStringLiteral("货号"), 60, 15),
                                   cell(QStringLiteral("v5"), QStringLiteral("数量"), 75, 20), amount },
                                 Link1),
                            band(QStringLiteral("ReportSummary1"), ReportBand::ReportSummary, 7,
                                 { memo(QStringLiteral("t"), QStringLiteral("合计"), 0, 0, 95, 7), total }) },
                          QSizeF(297, 210)));
    r.setDataSet(Link1, &ds);
    r.prepare();
    QTemporaryDir dir;
    r.exportXlsx(dir.filePath("r.xlsx"));
    // Each cell reference maps to its kind ("s" for text, "n" for number), its value, its format
    // and its alignment.
    const auto cells = XlsxRead::firstSheet(dir.filePath("r.xlsx"));

    // Codes, bill numbers and phone numbers are text whatever they look like; amounts are numbers
    // shown with the report's decimals.
    const QList<QPair<QString, QString>> texts{
        { "A1", "6901234567892" }, { "A2", "0690123456789" }, { "A3", "P00" },
        { "B1", "20261201001" }, { "B2", "RK20261201-37" }, { "B3", "1E5" },
        { "C1", "13800138000" }, { "D1", "12345" }, { "D2", "007" }, { "D3", "1e5" }, { "A5", "合计" },
    };
    // Each listed cell must be text with a text format. A5, the summary label 合计, is text without
    // one.
    for (const auto &t : texts) {
        const XlsxRead::Cell c = cells.value(t.first);
        QVERIFY2(c.kind == "s" && c.value == t.second && (c.textFormat || t.first == "A5"),
                 qPrintable(t.first + ": " + c.kind + " " + c.value));
    }
    // E1 holds 3 with format 0 and E2 holds 2.5 with 0.0. F5 is the sum of F1 to F4: 45000000 +
    // 1000000000.5 + 0 + 1009095855026.175 = 1010140855026.675.
    const QList<std::tuple<QString, QString, QString>> numbers{
        { "E1", "3", "0" }, { "E2", "2.5", "0.0" }, { "F1", "45000000", "0.00" },
        { "F2", "1000000000.5", "0.00" }, { "F3", "0", "0.00" },
        // Sixteen digits that the double holds are a number still, so a sum in the sheet counts them.
        { "F4", "1009095855026.175", "0.000" }, { "F5", "1010140855026.675", "0.000" },
    };
    for (const auto &[ref, value, format] : numbers) {
        const XlsxRead::Cell c = cells.value(ref);
        QVERIFY2(c.kind == "n" && c.value == value && c.format == format, qPrintable(ref + ": " + c.kind + " " + c.value + " " + c.format));
    }
    // Wide enough for the widest value and the total, and for a code of thirteen digits: a
    // spreadsheet shows 1010140855026.675, not ### or 1E+12.
    const auto widths = XlsxRead::firstSheetWidths(dir.filePath("r.xlsx"));
    // Each width exceeds its widest text by at least one character: 18 for the total's 17
    // characters, and 14 for the 13-digit code.
    QVERIFY2(widths.value("F") >= QStringLiteral("1010140855026.675").size() + 1, qPrintable(QString::number(widths.value("F"))));
    QVERIFY2(widths.value("A") >= QStringLiteral("6901234567892").size() + 1, qPrintable(QString::number(widths.value("A"))));
    // A column as wide as its paper keeps that width.
    QVERIFY2(widths.value("E") >= 20 / 1.9 && widths.value("E") < 20 / 1.9 + 1, qPrintable(QString::number(widths.value("E"))));

    // ds is cleared, db closed and the handle reset before removeDatabase, which warns while any
    // handle to the connection remains.
    ds.clear();
    db.close();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("xlsxTest"));
}

// A title or header line wider than the sheet's first column is written over the columns its paper
// width covers, keeping its alignment, on one line; one that its row's next memo leaves too little
// room wraps in a row tall enough; merged ranges never overlap.
void TstReport::excelShowsTitlesAndHeadersWhole()
{
    ReportDataSet ds = goods();
    const QString title = QStringLiteral("鑫源五金商店销售出货报表");
    const QString issuer = QStringLiteral("开单人：超级用户");
    const QString printed = QStringLiteral("打印时间：2026-12-13 10:00:00");
    const QString note = QStringLiteral("备注：本表金额含往期欠款，请于月底前结清全部款项");
    auto placed = [](ReportObject o, double size, Qt::Alignment alignment) {
        o.fontSize = size;
        o.alignment = alignment | Qt::AlignVCenter;
        return o;
    };
    // The amount memo at x 8 with width 52 ends at 60 mm, across the columns that start at 8 and
    // 38.
    ReportObject owed = placed(memo(QStringLiteral("owed"), QStringLiteral("1000000120.50"), 8, 14, 52), 9, Qt::AlignRight);
    owed.numberFormat = QStringLiteral("0.00");
    Report r;
    r.setTemplate(onePage({ band(QStringLiteral("ReportTitle1"), ReportBand::ReportTitle, 18,
                                 { placed(memo(QStringLiteral("mcaption"), title, 0, 0, 277, 9), 16, Qt::AlignHCenter),
                                   placed(memo(QStringLiteral("mkdr"), issuer, 0, 11, 90), 9, Qt::AlignLeft),
                                   placed(memo(QStringLiteral("mPrinted"), printed, 187, 11, 90), 9, Qt::AlignRight) }),
                            // The first column is as narrow as a list's 序号.
                            band(QStringLiteral("MasterData1"), ReportBand::MasterData, 6,
                                 { memo(QStringLiteral("no"), QStringLiteral("[Line#]"), 0, 0, 8), memo(QStringLiteral("pm"), QStringLiteral("[RMDBDataSet1.\"品名\"]"), 8, 0, 30),
                                   memo(QStringLiteral("sl"), QStringLiteral("[RMDBDataSet1.\"数量\"]"), 38, 0, 22), memo(QStringLiteral("hj"), QStringLiteral("[RMDBDataSet1.\"合计\"]"), 60, 0, 25) },
                                 Link1),
                            // A note whose paper width runs under the page number beside it, and a
                            // label narrower than its text beside an amount over two columns.
                            band(QStringLiteral("ReportSummary1"), ReportBand::ReportSummary, 21,
                                 { placed(memo(QStringLiteral("note"), note, 0, 0, 85), 9, Qt::AlignLeft),
                                   placed(memo(QStringLiteral("page"), QStringLiteral("第1页 共1页"), 38, 0, 60), 9, Qt::AlignHCenter),
                                   placed(memo(QStringLiteral("owedTitle"), QStringLiteral("往期欠款："), 0, 14, 8), 9, Qt::AlignLeft), owed }) },
                          QSizeF(297, 210)));
    r.setDataSet(Link1, &ds);
    r.prepare();
    QCOMPARE(r.pageCount(), 1);
    QTemporaryDir dir;
    const QString path = dir.filePath("r.xlsx");
    r.exportXlsx(path);
    // Cells, merged ranges and row heights are read back from the written file.
    const auto cells = XlsxRead::firstSheet(path);
    const QStringList merges = XlsxRead::firstSheetMerges(path);
    const auto heights = XlsxRead::firstSheetRowHeights(path);

    // Columns A..E start at 0, 8, 38, 60 and 187 mm; rows 1-2 the title band, 3-12 the goods,
    // 13 the note, 14 the amount owed.
    const struct {
        const char *ref, *range;
        QString text, horizontal;
        bool wrap;
    } expected[] = {
        { "A1", "A1:E1", title, "center", false },
        { "A2", "A2:D2", issuer, "left", false }, // up to the print time
        { "E2", "", printed, "right", false },    // its own column is as wide as it on paper
        { "A13", "A13:B13", note, "left", true }, // up to the page number, too narrow for one line
        { "C13", "C13:D13", QStringLiteral("第1页 共1页"), "center", false },
        { "A14", "", QStringLiteral("往期欠款："), "left", true },
    };
    // Each expected cell is checked for its text kind, value, horizontal alignment and wrap. A
    // non-empty range must be among the merges; an empty one means no merge starts at that cell.
    for (const auto &e : expected) {
        const XlsxRead::Cell c = cells.value(e.ref);
        QVERIFY2(c.kind == "s" && c.value == e.text && c.horizontal == e.horizontal && c.wrap == e.wrap,
                 qPrintable(QStringLiteral("%1: %2 %3 %4 wrap %5").arg(e.ref, c.kind, c.value, c.horizontal).arg(c.wrap)));
        QVERIFY2(*e.range ? merges.contains(e.range) : !merges.join(' ').contains(QString(e.ref) + ':'), e.ref);
    }
    // A wrapped text gets the lines it needs.
    QVERIFY2(heights.value(13) >= 2 * 9, qPrintable(QString::number(heights.value(13))));
    // Row 13 must be at least two and row 14 at least three times the 9 pt font size.
    QVERIFY2(heights.value(14) >= 3 * 9, qPrintable(QString::number(heights.value(14))));
    // An amount over two columns stays a number with its format.
    const XlsxRead::Cell amount = cells.value("B14");
    // B14 holds the number with format 0.00 and spans B14:C14, the columns from 8 to 60 mm that
    // its memo covers.
    QVERIFY2(amount.kind == "n" && amount.value == "1000000120.5" && amount.format == "0.00" && merges.contains("B14:C14"),
             qPrintable(amount.kind + " " + amount.value + " " + amount.format));

    // No cell lies in two merged ranges, and none but a range's first holds a value.
    QHash<QString, QString> owner;
    for (const QString &range : merges) {
        // Every range must lie in a single row. Its columns are walked letter by letter, which
        // holds for the single-letter columns A to E here.
        const QStringList ends = range.split(':');
        const int row = ends.first().mid(1).toInt();
        QCOMPARE(ends.last().mid(1).toInt(), row);
        for (QChar col = ends.first().at(0); col <= ends.last().at(0); col = QChar(col.unicode() + 1)) {
            const QString ref = col + QString::number(row);
            QVERIFY2(!owner.contains(ref), qPrintable(ref + " in " + owner.value(ref) + " and " + range));
            owner.insert(ref, range);
            // Only a range's first cell may hold a value.
            QVERIFY2(ref == ends.first() || cells.value(ref).value.isEmpty(), qPrintable(ref));
        }
    }
}

void TstReport::previewPagesExportsAndDesign()
{
    TestHome home;
    ReportDataSet ds = goods();
    Report r;
    // 100 x 45 mm paper with 5 mm margins leaves 35 mm, four 8 mm rows a page, so ten rows make
    // three pages.
    r.setTemplate(onePage({ band(QStringLiteral("MasterData1"), ReportBand::MasterData, 8,
                                 { memo(QStringLiteral("pm"), QStringLiteral("[RMDBDataSet1.\"品名\"]")) }, Link1) },
                          QSizeF(100, 45), 5));
    r.setDataSet(Link1, &ds);
    QStringList opened;
    // The file opener receives each exported path; here it only collects them.
    ReportPreview::setFileOpener([&](const QString &path) { opened << path; });
    int begun = 0;
    r.setPageBeginHandler([&](int) { ++begun; });

    ReportPreview preview(r);
    QTRY_VERIFY(r.prepared()); // laid out once the window answers
    QCOMPARE(r.pageCount(), 3);
    auto *label = preview.findChild<QLabel *>(QStringLiteral("Label_page"));
    QCOMPARE(label->text(), QStringLiteral("第 1 / 3 页"));
    // Three clicks from page 0 stop at page 2, the last page.
    preview.findChild<QPushButton *>(QStringLiteral("Button_next"))->click();
    preview.findChild<QPushButton *>(QStringLiteral("Button_next"))->click();
    preview.findChild<QPushButton *>(QStringLiteral("Button_next"))->click();
    QCOMPARE(preview.currentPage(), 2);
    QVERIFY(!preview.findChild<QLabel *>(QStringLiteral("PageView"))->pixmap().isNull());

    // The answer has no suffix; the PDF export adds .pdf, as the opened path shows.
    Prompt::answerNextFile(home.file(QStringLiteral("out")));
    preview.findChild<QPushButton *>(QStringLiteral("Button_pdf"))->click();
    Prompt::answerNextFile(home.file(QStringLiteral("out.xlsx")));
    preview.findChild<QPushButton *>(QStringLiteral("Button_xlsx"))->click();
    QCOMPARE(opened, (QStringList{ home.file(QStringLiteral("out.pdf")), home.file(QStringLiteral("out.xlsx")) }));
    QVERIFY(QFile::exists(opened.at(0)) && QFile::exists(opened.at(1)));
    Prompt::answerNextFile(QString()); // cancelled: nothing written or opened
    preview.findChild<QPushButton *>(QStringLiteral("Button_pdf"))->click();
    QCOMPARE(opened.size(), 2);

    // Design re-prepares, so what the designer changed shows at once.
    QVERIFY(preview.findChild<QPushButton *>(QStringLiteral("Button_design"))->isHidden());
    // The handler makes the band 20 mm tall, so a 35 mm page holds one row and the ten rows make
    // ten pages. Preparing again calls the page-begin handler once for each.
    preview.setDesignHandler([&] { r.reportTemplate().pages[0].bands[0].height = 20; });
    QVERIFY(!preview.findChild<QPushButton *>(QStringLiteral("Button_design"))->isHidden());
    begun = 0;
    preview.findChild<QPushButton *>(QStringLiteral("Button_design"))->click();
    QCOMPARE(r.pageCount(), 10);
    QCOMPARE(begun, 10);
    // After the re-prepare the preview stays on the same page, 2.
    QCOMPARE(preview.currentPage(), 2);
    QCOMPARE(label->text(), QStringLiteral("第 3 / 10 页"));
    // The save dialogs open in the documents folder, where the Excel export of a list writes too.
    QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // When no documents folder is known, the home folder is expected instead.
    if (documents.isEmpty())
        documents = QDir::homePath();
    // Every record here must be a save dialog whose detail is that folder.
    for (const Prompt::Record &rec : Prompt::records()) {
        QVERIFY2(rec.kind == Prompt::Kind::SaveFile, qPrintable(rec.text));
        QCOMPARE(rec.detail, documents);
    }
    // The opener is static, so it is reset for the tests that follow.
    ReportPreview::setFileOpener(nullptr);
}

void TstReport::outputShowsProgressAndStops_data()
{
    QTest::addColumn<QString>("button"); // Button_pdf, Button_xlsx, or empty for a print
    QTest::addColumn<QString>("task");
    QTest::addColumn<int>("stopAt");     // the page after which 取消 is chosen; 0 never
    QTest::addColumn<bool>("closeWindow"); // the preview is closed instead of 取消
    QTest::newRow("pdf whole") << QStringLiteral("Button_pdf") << QStringLiteral("正在导出PDF") << 0 << false;
    QTest::newRow("pdf stopped") << QStringLiteral("Button_pdf") << QStringLiteral("正在导出PDF") << 3 << false;
    QTest::newRow("excel whole") << QStringLiteral("Button_xlsx") << QStringLiteral("正在导出Excel") << 0 << false;
    QTest::newRow("excel stopped on its second sheet") << QStringLiteral("Button_xlsx") << QStringLiteral("正在导出Excel") << 12 << false;
    QTest::newRow("pdf stopped by closing the preview") << QStringLiteral("Button_pdf") << QStringLiteral("正在导出PDF") << 2 << true;
    QTest::newRow("print whole") << QString() << QStringLiteral("正在打印") << 0 << false;
    QTest::newRow("print stopped") << QString() << QStringLiteral("正在打印") << 2 << false;
}

void TstReport::outputShowsProgressAndStops()
{
    QFETCH(QString, button);
    QFETCH(QString, task);
    QFETCH(int, stopAt);
    QFETCH(bool, closeWindow);
    TestHome home;
    ReportDataSet ds({ QStringLiteral("品名") });
    // 200 rows at five per 40 mm page give 40 pages.
    for (int i = 0; i < 200; ++i)
        ds.appendRow({ QStringLiteral("货%1").arg(i) });
    Report r;
    r.setTemplate(onePage({ band(QStringLiteral("MasterData1"), ReportBand::MasterData, 8,
                                 { memo(QStringLiteral("pm"), QStringLiteral("[RMDBDataSet1.\"品名\"]")) }, Link1) },
                          QSizeF(100, 50), 5));
    r.setDataSet(Link1, &ds);
    int printed = 0;
    r.setPrintedHandler([&] { ++printed; });
    QStringList opened;
    ReportPreview::setFileOpener([&](const QString &path) { opened << path; });

    ReportPreview preview(r);
    preview.show();
    QTRY_VERIFY(r.prepared());
    const int pages = r.pageCount();
    QVERIFY(pages > 20);

    QStringList steps;
    int enabledMeanwhile = 0, totals = 0;
    // The hook is called once per page with its notice, the pages done and the total. Returning
    // false asks the output to stop.
    OutputProgress::setHook([&](const QString &text, int done, int total) {
        if (steps.isEmpty() || steps.last() != text) // the last page's notice stays while the file is written out
            steps << text;
        // Counts the calls whose total differs from the page count; none may.
        totals += total != pages;
        // The pages may not be started again meanwhile.
        enabledMeanwhile += !button.isEmpty() && preview.findChild<QPushButton *>(button)->isEnabled();
        // With closeWindow the preview is closed at stopAt while the hook returns true, so closing
        // the window alone must stop the output.
        if (done == stopAt && closeWindow)
            preview.reject();
        return done != stopAt || closeWindow;
    });
    const QString folder = home.file(QStringLiteral("out"));
    QVERIFY(QDir().mkpath(folder));
    const QString path = folder + (button == QStringLiteral("Button_xlsx") ? QStringLiteral("/list.xlsx") : QStringLiteral("/list.pdf"));
    {
        // A file of that name from before stays as it was when the new one is stopped.
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    // A print goes through print with the progress dialog's hook. Exports go through the preview's
    // buttons, with the file name queued as the dialog's answer.
    if (button.isEmpty()) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        OutputProgress progress(task, &preview);
        try {
            QVERIFY(r.print(printer, progress.hook()));
            QVERIFY(!stopAt);
        } catch (const ReportCancelled &) {
            QVERIFY(stopAt);
        }
    } else {
        Prompt::answerNextFile(path);
        preview.findChild<QPushButton *>(button)->click();
    }
    OutputProgress::setHook({});
    ReportPreview::setFileOpener(nullptr);

    // Pages reached are stopAt when stopped, otherwise all of them; the notices must come one per
    // page.
    const int done = stopAt ? stopAt : pages;
    QCOMPARE(steps.size(), done);
    QCOMPARE(totals, 0);
    QCOMPARE(enabledMeanwhile, 0);
    QCOMPARE(steps.first(), QStringLiteral("%1：第 1 / %2 页").arg(task).arg(pages));
    QCOMPARE(steps.last(), QStringLiteral("%1：第 %2 / %3 页").arg(task).arg(done).arg(pages));
    // Nothing half-written stays in the folder, under the chosen name or any other.
    QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{ QFileInfo(path).fileName() });
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray head = file.read(5);
    if (button.isEmpty()) {
        QCOMPARE(printed, stopAt ? 0 : 1); // a print that was stopped is not counted as printed
    } else if (stopAt) {
        // A stopped export leaves the earlier content in place and opens nothing.
        QCOMPARE(head, QByteArray("old"));
        QVERIFY(opened.isEmpty());
        QVERIFY(Prompt::texts().size() == 1); // the file dialog only: a stop is no error
    } else {
        QCOMPARE(head.left(2), button == QStringLiteral("Button_pdf") ? QByteArray("%P") : QByteArray("PK"));
        QCOMPARE(opened, QStringList{ path });
    }
    // Closing hides the preview. Otherwise the export button works again once output ends.
    if (closeWindow) {
        QTRY_VERIFY(!preview.isVisible());
    } else if (!button.isEmpty()) {
        QVERIFY(preview.isVisible());
        QVERIFY(preview.findChild<QPushButton *>(button)->isEnabled());
    }
}

void TstReport::code128Table()
{
    // Every symbol is eleven modules wide and no two are alike, so a reader tells them apart.
    QSet<QString> seen;
    // All 106 values, 0 to 105, are checked.
    for (int v = 0; v <= 105; ++v) {
        const QVector<int> p = Code128::pattern(v);
        QCOMPARE(p.size(), 6);
        QCOMPARE(std::accumulate(p.begin(), p.end(), 0), 11);
        QString key;
        for (int w : p)
            key += QString::number(w);
        seen.insert(key);
    }
    QCOMPARE(seen.size(), 106);
    // Start B, data in set B, check value = (104 + sum of position * value) mod 103.
    QCOMPARE(Code128::values(QStringLiteral("AB")), (QVector<int>{ 104, 33, 34, (104 + 33 + 2 * 34) % 103 }));
    // For AB the check value is (104 + 33 + 68) % 103 = 205 % 103 = 102. 中 is outside set B and is
    // dropped, giving (104 + 33) % 103 = 34.
    QCOMPARE(Code128::values(QStringLiteral("中A")), (QVector<int>{ 104, 33, (104 + 33) % 103 }));
    const QVector<int> w = Code128::widths(QStringLiteral("AB"));
    // Start, A, B and the check are four symbols of 11 modules each. The 13 modules left are the
    // stop pattern, which Code 128 makes 13 modules wide.
    QCOMPARE(std::accumulate(w.begin(), w.end(), 0), 4 * 11 + 13);
}

QTEST_MAIN(TstReport)
#include "tst_report.moc"
