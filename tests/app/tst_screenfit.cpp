// Every window and dialog the program opens fits a 1366x768 screen with a task bar: the main
// window with all its sheets, each window its openers show, and the dialogs opened from inside them.
#include "Books.h"
#include "TestBooks.h"

#include "accounts/UDRBG.h"
#include "accounts/UDREXECEL.h"
#include "accounts/UFrmWLDW.h"
#include "accounts/UGHSqkhk.h"
#include "accounts/UHK.h"
#include "accounts/UHdlx.h"
#include "accounts/Uckgl.h"
#include "app/about.h"
#include "app/tallbook.h"
#include "app/uniLogin.h"
#include "data/U_database.h"
#include "data/UGssz.h"
#include "data/UXTsz.h"
#include "data/Udataconn.h"
#include "data/Ukcdd.h"
#include "db/Db.h"
#include "grid/DataGrid.h"
#include "grid/GridHeader.h"
#include "grid/GridParts.h"
#include "grid/MasterDetailGrid.h"
#include "data/FindCodedb.h"
#include "data/JHFindCode.h"
#include "data/UJMCSSZ.h"
#include "data/ULists.h"
#include "report/GridPrinter.h"
#include "report/GridPrinterPreview.h"
#include "report/Report.h"
#include "report/ReportDesigner.h"
#include "report/ReportPreview.h"
#include "shell/Openers.h"
#include "sms/UCYDX.h"
#include "sms/UQFDXPT.h"
#include "widgets/GlobalWindows.h"

#include <QCheckBox>
#include <QDate>
#include <QDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QToolTip>
#include <QtTest>

namespace {

// A window's inside on that screen: the task bar, a title bar and the frame's borders taken off.
constexpr int TaskBar = 40, TitleBar = 30, Border = 4;
// 1366 - 2 × 4 = 1358 wide and 768 - 40 - 30 - 4 = 694 high. Only one border comes off the height,
// because the title bar stands in for the top one.
const QSize Inside(1366 - 2 * Border, 768 - TaskBar - TitleBar - Border);

QString tooBig(QWidget *w)
{
    // Each dimension takes the largest of the current size, the minimum size and the minimum size
    // hint, so a window resized below what its layout needs is still judged at its need. A dialog
    // sized 800x600 with a 900x720 hint reports 900x720 and fails on 720 > 694.
    const QSize size = w->size().expandedTo(w->minimumSize()).expandedTo(w->minimumSizeHint());
    if (size.width() <= Inside.width() && size.height() <= Inside.height())
        return {};
    // The message gives the class, the object name and the measured size, and is empty when both
    // dimensions fit.
    return QStringLiteral("%1 (%2): %3x%4")
        .arg(QString::fromLatin1(w->metaObject()->className()), w->objectName())
        .arg(size.width())
        .arg(size.height());
}

QString shownTooBig(QWidget *w)
{
    // Showing the widget and handling the pending events lets the layouts settle before measuring.
    // Hiding it afterwards keeps it out of the next widget's way.
    w->show();
    QCoreApplication::processEvents();
    const QString problem = tooBig(w);
    w->hide();
    return problem;
}

// Where the last shown column of a grid ends, in its viewport's pixels.
int columnsEnd(DataGrid *grid)
{
    // The result is the largest right edge among the visible sections. sectionViewportPosition
    // already allows for horizontal scrolling, so the result can be compared with the viewport
    // width. It is 0 when no section is shown.
    QHeaderView *header = grid->view()->horizontalHeader();
    int end = 0;
    for (int i = 0; i < header->count(); ++i)
        if (!header->isSectionHidden(i))
            end = qMax(end, header->sectionViewportPosition(i) + header->sectionSize(i));
    return end;
}

// Gives the first model column whose horizontal header text equals the title, or -1 when none
// does.
int sectionOf(DataGrid *grid, const QString &title)
{
    QAbstractItemModel *model = grid->view()->model();
    for (int i = 0; i < model->columnCount(); ++i)
        if (model->headerData(i, Qt::Horizontal).toString() == title)
            return i;
    return -1;
}

// The figures of a list that its columns cut: every number in the cells and the footer.
QStringList cutFigures(DataGrid *grid)
{
    // The pattern matches an optional minus sign, digits and an optional fraction. Text with
    // separators, spaces, a plus sign or an exponent is not counted as a figure.
    static const QRegularExpression number(QStringLiteral("^-?[0-9]+(\\.[0-9]+)?$"));
    QTableView *view = grid->view();
    const QFontMetrics metrics = view->fontMetrics();
    // The view draws a cell's text inside its margins and the grid line; the footer inside 3 and 4 pixels.
    const int cellMargins = 2 * (view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1) + 1;
    // columns.value(c) gives a default GridColumn with an empty field for a model column past the
    // grid's own list, so such a column still reports, under an empty name.
    const QList<GridColumn> columns = grid->columns();
    QStringList cut;
    for (int c = 0; c < view->model()->columnCount(); ++c) {
        if (view->isColumnHidden(c))
            continue;
        const int width = view->columnWidth(c);
        for (int r = 0; r < view->model()->rowCount(); ++r) {
            const QString text = view->model()->index(r, c).data().toString();
            // A figure is cut when its advance plus the margins exceeds the column width: a
            // 60-pixel figure needs at least 67 pixels.
            if (number.match(text).hasMatch() && metrics.horizontalAdvance(text) + cellMargins > width)
                cut << QStringLiteral("%1 row %2: %3 in %4").arg(columns.value(c).field).arg(r).arg(text).arg(width);
        }
        const QString footer = grid->footerText(columns.value(c).field);
        if (number.match(footer).hasMatch() && metrics.horizontalAdvance(footer) + 7 > width)
            cut << QStringLiteral("%1 footer: %2 in %3").arg(columns.value(c).field, footer).arg(width);
    }
    return cut;
}

// The titles of a list its header does not show whole (the part under a group title): cut to
// "…", a line wider than the column, or more lines than the header has room for.
QStringList cutTitles(DataGrid *grid)
{
    // The horizontal header must be a TitleHeader. A full title may carry group titles before '|',
    // and only the part after the last '|' is what titleLines wraps.
    auto *header = qobject_cast<TitleHeader *>(grid->view()->horizontalHeader());
    const QFontMetrics metrics = header->fontMetrics();
    const int pad = 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    QStringList cut;
    for (int c = 0; c < header->count(); ++c) {
        const QString full = header->model()->headerData(c, Qt::Horizontal).toString();
        const QString title = full.section(QLatin1Char('|'), -1);
        const QStringList lines = header->titleLines(c);
        // A Chinese line may stand taller than the font's own line, in the font that supplies its characters.
        int widest = 0, tall = int(full.count(QLatin1Char('|'))) * metrics.height();
        for (const QString &line : lines) {
            widest = qMax(widest, metrics.horizontalAdvance(line));
            tall += qMax(metrics.height(), metrics.boundingRect(line).height());
        }
        // A visible title is cut when its lines joined do not give back the title (elided or
        // dropped text), when its widest line plus the header margins exceeds the section, or when
        // all the lines need more height than the header has.
        if (!header->isSectionHidden(c)
            && (lines.join(QString()) != title || widest + pad > header->sectionSize(c) || tall > header->height()))
            cut << title;
    }
    return cut;
}

} // namespace

// init and cleanup give each test function its own TestBooks, created before it and destroyed
// after it.
class TestScreenFit : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestBooks> home;

private slots:
    void init()
    {
        home = std::make_unique<TestBooks>();
    }

    void cleanup()
    {
        home.reset();
    }

    void mainWindowAndEveryOpenedWindowFit()
    {
        // The main window is made through GlobalWindows and checked at its shown size. The stacked
        // pages make that size cover its largest sheet.
        GlobalWindows::make(Frm_dudizuzuva, QStringLiteral("超级用户"));
        TFrm_dudizuzuva *w = Frm_dudizuzuva;
        w->show();
        QCoreApplication::processEvents();
        QStringList problems;
        // The stack of pages is as large as its largest sheet, so this covers every sheet.
        if (const QString p = tooBig(w); !p.isEmpty())
            problems << p;

        // Each modal window an opener shows is measured, then closed.
        QTimer watch;
        // A modal dialog's exec runs its own event loop, in which this timer keeps firing. Every
        // 10 ms the lambda measures the active modal dialog and rejects it, which hands control
        // back to the opener that showed it.
        watch.setInterval(10);
        int seen = 0;
        connect(&watch, &QTimer::timeout, [&] {
            if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
                // seen counts the modal dialogs met, and must exceed 5 at the end, so that a watch
                // which never fired cannot pass unnoticed.
                ++seen;
                if (const QString p = tooBig(dialog); !p.isEmpty())
                    problems << p;
                dialog->reject();
            }
        });
        watch.start();
        for (const OpenerRule &rule : OpenerTable()) {
            // Skipping OnlineUpdate keeps the run off the network.
            if (rule.opener == Opener::OnlineUpdate)
                continue; // goes to the network
            w->open(rule.opener);
            QCoreApplication::processEvents();
            // Non-modal top-level windows an opener left visible are measured and then closed, so
            // the next opener starts beside the main window alone. Open menus are passed over.
            for (QWidget *top : QApplication::topLevelWidgets()) {
                if (top != w && top->isVisible() && !top->inherits("QMenu")) {
                    if (const QString p = tooBig(top); !p.isEmpty())
                        problems << p;
                    top->close();
                }
            }
        }
        QVERIFY(seen > 5);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QStringLiteral("; "))));
    }

    // At 1366x768 every value of these lists shows whole, or the column takes the free width.
    void listsShowTheirValues()
    {
        // Day 15 of the current month puts every row below inside this month's lists, whatever
        // today's date is.
        const QString month = QDate::currentDate().toString(QStringLiteral("yyyy-MM-15"));
        // The ten-digit bill number 2261213016 is the width the bill column is checked against
        // further on.
        Db::exec(QStringLiteral("INSERT INTO ypRk (商品大类, 商品名称, 商品规格, 商品编码, 入库数量, 合计, 入库日期, 仓库, 单据号) "
                                "VALUES ('电视', '液晶电视', '32寸', 'TV01', 1, 1100, ?, '总仓库', '2261213016')"),
                 { month });
        // The customer and seller here match the eight-figure sale that follows, so that customer
        // and 超级用户 each have two sales, the two detail rows the profit lists expect. In that sale
        // 10370130.59 paid plus 1975548.31 owed equals the 12345678.9 total.
        Db::exec(QStringLiteral("INSERT INTO ypck (商品大类, 商品名称, 商品规格, 商品编码, 出库数量, 合计, 已付金额, 欠款金额, 出库日期, "
                                "仓库, 客户, 出库人, 备注) VALUES ('电视', '液晶电视', '32寸', 'TV01', 1, 1300, 1290, 10, ?, "
                                "'总仓库', '城东农贸批发市场', '超级用户', '送货上门')"),
                 { month });
        // A sale of eight-figure amounts: the profit detail shows every figure whole.
        Db::exec(QStringLiteral("INSERT INTO ypck (商品大类, 商品名称, 商品规格, 商品编码, 出库数量, 出库单价, 合计, 已付金额, 欠款金额, "
                                "出库日期, 仓库, 客户, 出库人, 备注) VALUES ('电视', '液晶电视', '32寸', '6901234567892', 1, "
                                "12345678.9, 12345678.9, 10370130.59, 1975548.31, ?, '总仓库', '城东农贸批发市场', '超级用户', '')"),
                 { month });
        // A ten-figure purchase price and total, 9999999999.99, that the price columns must show
        // whole.
        Db::exec(QStringLiteral("INSERT INTO ypRk (商品大类, 商品名称, 商品规格, 商品编码, 入库数量, 入库单价, 合计, 入库日期, 仓库) "
                                "VALUES ('机床', '数控机床', 'VMC', 'JC', 1, 9999999999.99, 9999999999.99, ?, '总仓库')"),
                 { month });
        // The partner's telephone and mobile numbers are the values the partner list's two columns
        // are measured against.
        Db::exec(QStringLiteral("INSERT INTO KhGHS (Peocode, Peotype, PeoTel, Peomobil, PeoCompanyname, PeoAddr) VALUES "
                                "('城东农贸批发市场', '1', '0571-88880014', '13800000014', '杭州城东贸易公司', '文三路14号')"));
        Db::exec(QStringLiteral("INSERT INTO zjsz (日期, 活动名称, 金额, 经手人, 仓库, 备注) VALUES (?, '经营支出-房租', 100, "
                                "'超级用户', '总仓库', '本月房租')"),
                 { month });

        // The window is made directly rather than through GlobalWindows and resized to the
        // 1358x694 inside, so the column widths checked are the ones the sheets choose at that
        // size.
        Frm_dudizuzuva = new TFrm_dudizuzuva(QStringLiteral("超级用户"));
        TFrm_dudizuzuva *w = Frm_dudizuzuva;
        w->resize(Inside);
        w->show();
        QCoreApplication::processEvents();

        // A printed bill's number.
        w->open(Opener::PurchaseGoods);
        auto *purchases = w->findChild<DataGrid *>(QStringLiteral("DBGridEh1"));
        const int bill = sectionOf(purchases, QStringLiteral("单据号"));
        QVERIFY(bill >= 0);
        // The bill column must be wider than the ten-digit number by more than 4 pixels.
        QVERIFY(purchases->view()->horizontalHeader()->sectionSize(bill)
                > purchases->view()->fontMetrics().horizontalAdvance(QStringLiteral("2261213016")) + 4);

        // The ledger lists' prices, as wide as the widest.
        for (const auto &[opener, grid, field] : { std::tuple{ Opener::PurchaseGoods, "DBGridEh1", "进货单价" },
                                                   std::tuple{ Opener::SalesGoods, "DBGridEh2", "出货单价" } }) {
            w->open(opener);
            QCoreApplication::processEvents();
            auto *list = w->findChild<DataGrid *>(QString::fromLatin1(grid));
            // Only cuts in the named price column count here; filter keeps the entries that
            // contain the field name.
            const QStringList cut = cutFigures(list).filter(QString::fromUtf8(field));
            QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("; "))));
        }

        // A partner's telephone and mobile numbers.
        w->open(Opener::Customers);
        // The events are handled first so the partner list is filled and laid out before its
        // sections are measured.
        QCoreApplication::processEvents();
        auto *partners = w->findChild<DataGrid *>(QStringLiteral("DBGridEh5"));
        QVERIFY(!partners->isEmpty());
        for (const auto &[title, value] : { std::pair{ "联系电话", "0571-88880014" }, std::pair{ "手机", "13800000014" } }) {
            const int column = sectionOf(partners, QString::fromUtf8(title));
            QVERIFY2(column >= 0, title);
            QVERIFY2(partners->view()->horizontalHeader()->sectionSize(column)
                         > partners->view()->fontMetrics().horizontalAdvance(QString::fromUtf8(value)) + 4,
                     title);
        }

        // Customer profit and staff performance fill their width, the opened detail too.
        for (const auto &[opener, lists, master, detail] :
             { std::tuple{ Opener::CustomerProfit, "CustomerProfitSheetLists", "DGkhlr", "DGkhlrmx" },
               std::tuple{ Opener::StaffProfit, "StaffProfitSheetLists", "DGYGLR", "DGYGlrmx" } }) {
            w->open(opener);
            QCoreApplication::processEvents();
            auto *m = w->findChild<DataGrid *>(QString::fromLatin1(master));
            QVERIFY2(m && !m->isEmpty(), master);
            const int width = m->view()->viewport()->width();
            // The master list's visible columns must end within 1 pixel of its viewport's width.
            QVERIFY2(qAbs(columnsEnd(m) - width) <= 1, qPrintable(QStringLiteral("%1: %2 of %3").arg(master).arg(columnsEnd(m)).arg(width)));
            auto *both = w->findChild<MasterDetailGrid *>(QString::fromLatin1(lists));
            QVERIFY2(both, lists);
            // Opening the first master row's detail must show the two sales described above. Their
            // columns must lie inside the viewport, and none of their figures may be cut.
            both->toggleDetail(0);
            QCoreApplication::processEvents();
            auto *d = w->findChild<DataGrid *>(QString::fromLatin1(detail));
            QVERIFY2(columnsEnd(d) <= d->view()->viewport()->width(), detail);
            QCOMPARE(d->rowCount(), 2);
            QVERIFY2(cutFigures(d).isEmpty(), qPrintable(cutFigures(d).join(QStringLiteral("; "))));
        }

        // The staff list shows every column beside each other, each title whole: the long ones wrap.
        Db::exec(QStringLiteral("INSERT INTO userinfo (userId, userName, ckright) VALUES ('wang', '王五', 1)"));
        // The staff list is opened after a second user row has been added to userinfo.
        w->open(Opener::Staff);
        QCoreApplication::processEvents();
        auto *staff = w->findChild<DataGrid *>(QStringLiteral("DBGridEh4"));
        QVERIFY(!staff->isEmpty());
        // All 19 sections must fit side by side in the viewport, and cutTitles must find no title
        // elided, too wide or too tall.
        QCOMPARE(staff->view()->horizontalHeader()->count(), 19);
        QVERIFY2(columnsEnd(staff) <= staff->view()->viewport()->width(),
                 qPrintable(QStringLiteral("%1 of %2").arg(columnsEnd(staff)).arg(staff->view()->viewport()->width())));
        QVERIFY2(cutTitles(staff).isEmpty(), qPrintable(cutTitles(staff).join(QStringLiteral("; "))));
        // The taller header still leaves the list most of its height.
        QVERIFY(staff->view()->horizontalHeader()->height() * 4 < staff->view()->viewport()->height());

        // The income list's note takes what the other columns leave.
        w->open(Opener::IncomeExpense);
        QCoreApplication::processEvents();
        auto *income = w->findChild<DataGrid *>(QStringLiteral("DBGridEh6"));
        QVERIFY(!income->isEmpty());
        // Exact equality: the note column stretches to the very pixel the other columns leave.
        QCOMPARE(columnsEnd(income), income->view()->viewport()->width());
        // The summary's eleven amounts share the whole width: a year's ten-figure totals show whole.
        auto *summary = w->findChild<QGroupBox *>(QStringLiteral("BusinessProfitBox"))->findChild<DataGrid *>(QStringLiteral("DBGridEh7"));
        QVERIFY(!summary->isEmpty());
        QVERIFY2(qAbs(columnsEnd(summary) - summary->view()->viewport()->width()) <= 1,
                 qPrintable(QStringLiteral("%1 of %2").arg(columnsEnd(summary)).arg(summary->view()->viewport()->width())));
        // The summary's first column must hold a negative ten-digit amount with two decimals, with
        // more than 4 pixels to spare.
        QVERIFY(summary->view()->columnWidth(0) > summary->view()->fontMetrics().horizontalAdvance(QStringLiteral("-4353601243.21")) + 4);

        // The arrears list fills its width.
        TFrmQkhk arrears(false);
        // The arrears window is made on its own here, outside the main window; its list comes from
        // the owed amounts inserted above.
        arrears.show();
        QCoreApplication::processEvents();
        DataGrid *owing = arrears.Arrears->master();
        QVERIFY(!owing->isEmpty());
        QVERIFY2(qAbs(columnsEnd(owing) - owing->view()->viewport()->width()) <= 1,
                 qPrintable(QStringLiteral("%1 of %2").arg(columnsEnd(owing)).arg(owing->view()->viewport()->width())));

        // The activity list's note lies inside the list.
        TFrmHdmc names;
        // TFrmHdlx gets a pointer to names, which is declared first and so is destroyed after
        // activities.
        TFrmHdlx activities(&names);
        activities.show();
        QCoreApplication::processEvents();
        auto *list = activities.findChild<DataGrid *>(QStringLiteral("DBGridEh7"));
        QVERIFY(columnsEnd(list) <= list->view()->viewport()->width());

        // The product lookup shows its four columns, the last title whole, without scrolling.
        TFrm_findcode lookup;
        // The product lookup must show its four columns without horizontal scrolling, with no
        // title or figure cut.
        lookup.show();
        QCoreApplication::processEvents();
        auto *products = lookup.findChild<DataGrid *>(QStringLiteral("DBGridEhCX"));
        QVERIFY(!products->isEmpty());
        QVERIFY2(columnsEnd(products) <= products->view()->viewport()->width(),
                 qPrintable(QStringLiteral("%1 of %2").arg(columnsEnd(products)).arg(products->view()->viewport()->width())));
        QVERIFY2(cutTitles(products).isEmpty(), qPrintable(cutTitles(products).join(QStringLiteral("; "))));
        QVERIFY2(cutFigures(products).isEmpty(), qPrintable(cutFigures(products).join(QStringLiteral("; "))));

        // The SMS account page shows its whole registration panel.
        TFrmQFDXPT sms;
        // After switching to the account page and clicking btzc, the plxx panel must be visible,
        // and the current tab page must be a QScrollArea.
        sms.show();
        QCoreApplication::processEvents();
        sms.findChild<QTabWidget *>(QStringLiteral("PageControl1"))->setCurrentIndex(1);
        sms.findChild<QPushButton *>(QStringLiteral("btzc"))->click();
        QCoreApplication::processEvents();
        auto *panel = sms.findChild<QWidget *>(QStringLiteral("plxx"));
        auto *scroll = qobject_cast<QScrollArea *>(sms.findChild<QTabWidget *>(QStringLiteral("PageControl1"))->currentWidget());
        QVERIFY(panel->isVisible() && scroll);
        // The panel's rectangle is mapped into the scroll viewport's coordinates. Being contained
        // there means the whole panel shows without scrolling.
        const QRect shown = QRect(panel->mapTo(scroll->viewport(), QPoint(0, 0)), panel->size());
        QVERIFY2(scroll->viewport()->rect().contains(shown),
                 qPrintable(QStringLiteral("%1 in %2").arg(shown.height()).arg(scroll->viewport()->height())));
        QVERIFY2(tooBig(&sms).isEmpty(), qPrintable(tooBig(&sms)));
        // Back on the send log, and to and fro again, the window keeps fitting.
        for (int index : { 0, 1, 0 }) {
            // Going back to the send log and forth again must keep the window within the inside
            // each time.
            sms.findChild<QTabWidget *>(QStringLiteral("PageControl1"))->setCurrentIndex(index);
            QCoreApplication::processEvents();
            QVERIFY2(tooBig(&sms).isEmpty(), qPrintable(QStringLiteral("page %1: ").arg(index) + tooBig(&sms)));
        }
    }

    // On books with amounts of the twelve digits and four decimals the boxes take, no list cuts a
    // figure or its footer's total at the widths it opens with.
    void largeAmountsShowWhole()
    {
        using namespace Books;
        // Every row is dated today, so it falls into both the daily and the monthly lists.
        const QString today = QDate::currentDate().toString(Qt::ISODate);
        // 999999999999.9999 has the twelve integer digits and four decimals the boxes allow. Four
        // purchases of it would make a footer of about 4e12, thirteen integer digits.
        const double big = 999999999999.9999, price = 333333333333.3333;
        // Each of the two product codes gets a paid purchase, an owed purchase, an owed sale and a
        // paid sale, so the lists carry both paid and owed columns at these sizes.
        for (const char *code : { "A1", "B2" }) {
            buy().coded(QString::fromLatin1(code)).qty(3).price(price).total(big).paid(big).partner("供甲").by("李四").on(today).add();
            buy().coded(QString::fromLatin1(code)).qty(3).price(price).total(big).owed(big).partner("供甲").by("李四").on(today).add();
            sell().coded(QString::fromLatin1(code)).qty(1).price(987654321098.7654).total(987654321098.7654)
                .owed(987654321098.7654).partner("客乙").by("李四").on(today).add();
            sell().coded(QString::fromLatin1(code)).qty(1).price(12345678901.2345).total(12345678901.2345)
                .paid(12345678901.2345).partner("客乙").by("李四").on(today).add();
        }
        salesReturn().coded("A1").qty(1).price(987654321098.7654).total(987654321098.7654).partner("客乙").by("李四").on(today).add();
        transfer("总仓库", "分仓库").product("类", "品A1", "", "A1").qty(1).price(price).on(today).by("李四").add();
        income("其他收入-利息", big).on(today).by("李四").add();
        expense("经营支出-房租", 888888888888.8888).on(today).by("李四").add();
        repay("客乙", 123456789012.3456, "客户还款").on(today).by("李四").add();
        partner("客乙", "1").add();
        partner("供甲", "2").add();
        // A user row for 李四, the person all these rows are booked under, so the staff list has a
        // row to show.
        Db::exec(QStringLiteral("INSERT INTO userinfo (userId, userName, ckright) VALUES ('li', '李四', 1)"));

        Frm_dudizuzuva = new TFrm_dudizuzuva(QStringLiteral("超级用户"));
        TFrm_dudizuzuva *w = Frm_dudizuzuva;
        w->resize(Inside);
        w->show();
        QCoreApplication::processEvents();
        QStringList problems;
        // check collects the cut figures of every visible grid with rows in a window, under the
        // window's and the grid's names. It records a problem when no grid has rows, so a window
        // that shows nothing from these books fails too. It also checks the window's size.
        const auto check = [&](QWidget *window, const QString &name) {
            int grids = 0;
            for (DataGrid *grid : window->findChildren<DataGrid *>()) {
                if (!grid->isVisible() || grid->isEmpty())
                    continue;
                ++grids;
                for (const QString &cut : cutFigures(grid))
                    problems << name + QLatin1Char(' ') + grid->objectName() + QLatin1String(": ") + cut;
            }
            if (grids == 0)
                problems << name + QStringLiteral(": no list with rows");
            if (const QString p = tooBig(window); !p.isEmpty())
                problems << p;
        };
        const std::pair<Opener, const char *> windows[] = {
            { Opener::PurchaseGoods, "采购进货" }, { Opener::SalesGoods, "销售出货" }, { Opener::SalesReturn, "销售退货" },
            { Opener::StockView, "库存查看" }, { Opener::WarehouseStock, "各仓库库存" }, { Opener::ProductProfit, "商品利润" },
            { Opener::CustomerProfit, "客户利润" }, { Opener::StaffProfit, "员工销售业绩" }, { Opener::StaffCommission, "员工提成" },
            { Opener::Transfers, "仓库调拨" }, { Opener::IncomeExpense, "其他收支" }, { Opener::MonthlySales, "月销售统计" },
            { Opener::DailySales, "日销售统计" }, { Opener::StaffSales, "员工销售统计" }, { Opener::CustomerSales, "客户销售统计" },
            { Opener::Customers, "客户管理" }, { Opener::Staff, "员工管理" },
        };
        // A window that opens modal is measured in its place, then closed.
        QString opened;
        QTimer watch;
        watch.setInterval(10);
        // A modal window is checked in its place under the name of the opener that showed it.
        // opened then turns to "(closed)", so the loop does not check the main window again under
        // that name.
        connect(&watch, &QTimer::timeout, [&] {
            if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
                // The pending events are handled first so the dialog is laid out and filled before
                // it is measured.
                QCoreApplication::processEvents();
                check(dialog, opened);
                opened = QStringLiteral("(closed)");
                dialog->reject();
            }
        });
        watch.start();
        for (const auto &[opener, name] : windows) {
            opened = QString::fromUtf8(name);
            w->open(opener);
            QCoreApplication::processEvents();
            if (opened != QLatin1String("(closed)"))
                check(w, opened);
        }
        // The watch stops here so the windows opened below are not rejected behind the test's
        // back.
        watch.stop();
        // The profit sheet with its cost figures, and the details of the profit lists.
        w->open(Opener::ProductProfit);
        // Clicking RBXSCB switches the product profit sheet to its cost figures, which are then
        // checked like the other lists.
        w->findChild<QCheckBox *>(QStringLiteral("RBXSCB"))->click();
        QCoreApplication::processEvents();
        check(w, QStringLiteral("商品利润 显示销售成本统计"));
        for (const auto &[opener, lists] : { std::pair{ Opener::CustomerProfit, "CustomerProfitSheetLists" },
                                             std::pair{ Opener::StaffProfit, "StaffProfitSheetLists" } }) {
            w->open(opener);
            QCoreApplication::processEvents();
            w->findChild<MasterDetailGrid *>(QString::fromLatin1(lists))->toggleDetail(0);
            QCoreApplication::processEvents();
            check(w, QString::fromLatin1(lists));
        }
        // The arrears window is made standalone, as in listsShowTheirValues, and checked under its
        // own title.
        TFrmQkhk arrears(false);
        arrears.show();
        QCoreApplication::processEvents();
        check(&arrears, QStringLiteral("客户欠款还款统计"));
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
    }

    // A column the user narrowed keeps its width; the grid fits only the widths it chose itself.
    void narrowedColumnStays()
    {
        // v holds big and 1, so the Sum footer is 1000000000000.9999. Both grid columns show the
        // same field v.
        const double big = 999999999999.9999;
        Db::exec(QStringLiteral("CREATE TABLE t (ID INTEGER PRIMARY KEY, v REAL)"));
        Db::exec(QStringLiteral("INSERT INTO t (v) VALUES (?), (?)"), { big, 1 });
        DataGrid grid;
        grid.resize(600, 300);
        GridColumn mine = gridColumn(QStringLiteral("v"), 30, GridColumn::Footer::Sum);
        GridColumn tables = mine;
        // Only mine carries pixelWidth, so its 30 pixels must stay as given, while the copy tables
        // is left for the grid to size and must grow past "-999999999999.9999".
        mine.pixelWidth = true;
        grid.setColumns({ mine, tables });
        grid.setQuery(QStringLiteral("SELECT v FROM t"));
        grid.show();
        QCoreApplication::processEvents();
        QCOMPARE(grid.view()->columnWidth(0), 30);
        QVERIFY(grid.view()->columnWidth(1) > grid.view()->fontMetrics().horizontalAdvance(QStringLiteral("-999999999999.9999")));
        // The narrowed column cuts, and its tooltip shows the value whole; the other shows all.
        QCOMPARE(cutFigures(&grid), QStringList({ QStringLiteral("v row 0: 999999999999.9999 in 30"),
                                                  QStringLiteral("v footer: 1000000000000.9999 in 30") }));
        auto *footer = grid.findChild<GridFooter *>();
        const QPoint at = footer->cellRect(0).center();
        // A synthetic tooltip event at the centre of the footer's first cell is sent
        // synchronously. The tooltip must show the footer's whole sum that the cell cuts.
        QHelpEvent help(QEvent::ToolTip, at, footer->mapToGlobal(at));
        QApplication::sendEvent(footer, &help);
        QCOMPARE(QToolTip::text(), QStringLiteral("1000000000000.9999"));
    }

    // A column fitted to its contents measures the rows the grid holds; a list held by its keys
    // reads no further pages for it, yet its widest figure shows whole.
    void contentFitReadsNoPages()
    {
        // The recursive query inserts 3000 rows, with v = i except at i = 7, which holds the
        // twelve-digit figure.
        Db::exec(QStringLiteral("CREATE TABLE t (id INTEGER PRIMARY KEY, v REAL)"));
        Db::exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
                                "INSERT INTO t (v) SELECT CASE i WHEN 7 THEN 999999999999.9999 ELSE i END FROM n"));
        DataGrid grid;
        grid.resize(600, 300);
        // With a key field the grid holds only some rows. heldRows must stay below 3000, and the
        // content fit may not change that count.
        grid.setKeyField(QStringLiteral("id"));
        grid.setColumns({ gridColumn(QStringLiteral("v"), 30, GridColumn::Footer::None) });
        grid.setQuery(QStringLiteral("SELECT id, v FROM t"));
        grid.show();
        QCoreApplication::processEvents();
        const int held = grid.heldRows();
        QVERIFY(held < 3000);
        ColumnFit fit(&grid, { ColumnFit::Content });
        fit.apply();
        QCOMPARE(grid.heldRows(), held);
        // After fitting to the held rows, none of their figures is cut, the twelve-digit one at id
        // 7 included.
        QVERIFY(cutFigures(&grid).isEmpty());
    }

    void dialogsOpenedFromWindowsFit()
    {
        // report, printer and names are declared before the makers, so they outlive every widget
        // built from references to them.
        Report report;
        GridPrintData data;
        data.titles = QStringList{ QStringLiteral("品名"), QStringLiteral("数量") };
        data.widths = { 120, 80 };
        GridPrinter printer(data);
        TFrmHdmc names;
        const std::vector<std::function<QWidget *()>> makers = {
            [] { return new Tfrmjxclogin; },
            [] { return new TFrmabout; },
            [&] { return new ReportDesigner(report); },
            [&] { return new ReportPreview(report); },
            [&] { return new GridPrinterPreview(printer); },
            [] { return new TFrmCYDX; },
            [] { return new TFrmQFDXPT; },
            [] { return new TFrm_findcode; },
            [] { return new TJH_findcode; },
            [] { return new TFrmJMCSSZ; },
            [] { return new TFrmXTSZ; },
            [] { return new TFrmGSSZ; },
            [] { return new TFrmKCDD; },
            [] { return new TFrmHdmc; },
            [&] { return new TFrmHdlx(&names); },
            [] { return new TFrmckgl; },
            [] { return new TFrmDRBG(nullptr); },
            [] { return new TFrmDREXECEL(nullptr); },
            [] { return new TFrmWLDW; },
            [] { return new TFrmHK; },
            [] { return new TFrmQkhk(true); },
            [] { return new TFrmQkhk(false); },
        };
        QStringList problems;
        for (const auto &make : makers) {
            // Each widget is made, shown, measured and hidden, then deleted by its unique_ptr
            // before the next one is made.
            std::unique_ptr<QWidget> w(make());
            if (const QString p = shownTooBig(w.get()); !p.isEmpty())
                problems << p;
        }
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QStringLiteral("; "))));
    }
};

QTEST_MAIN(TestScreenFit)
#include "tst_screenfit.moc"
