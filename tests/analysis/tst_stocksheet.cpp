// The stock and profit sheet in the main window: its two displays and their rights, the presets,
// the search panel reaching the query, the stock alarm, the sales-cost switch and the captions.
#include "TestBooks.h"

#include "data/OLEExpExcel.h"
#include "analysis/UStockSheet.h"
#include "XlsxRead.h"
#include "Books.h"
#include "TypedText.h"
#include "HostDouble.h"
#include "StockSheets.h"
#include "data/U_database.h"
#include "data/Udataconn.h"
#include "text/NumberText.h"
#include "data/Ukcdd.h"
#include "db/Db.h"
#include "grid/DataGrid.h"
#include "ini/IniFile.h"
#include "data/UPeriod.h"
#include "data/UPeriodSelector.h"
#include "prompt/Prompt.h"
#include "widgets/GlobalWindows.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QRegularExpression>
#include <QtTest>

namespace {

QString u(const char *s) { return QString::fromUtf8(s); }

const QString Today = DateText(QDate::currentDate());
const QString LastYear = DateText(QDate::currentDate().addYears(-1));

// Codes of the listed rows, in the grid's order.
QStringList codes(DataGrid *g)
{
    QStringList out;
    g->fetchAll();
    for (int r = 0; r < g->rowCount(); ++r)
        out << g->value(r, u("商品编码")).toString();
    return out;
}

int rowOf(DataGrid *g, const QString &code) { return int(codes(g).indexOf(code)); }

bool shown(DataGrid *g, const char *field)
{
    for (const GridColumn &c : g->columns())
        if (c.field == u(field))
            return c.visible;
    return false;
}

int width(DataGrid *g, const char *field)
{
    for (const GridColumn &c : g->columns())
        if (c.field == u(field))
            return c.width;
    return -2;
}

QString title(DataGrid *g, const char *field)
{
    for (const GridColumn &c : g->columns())
        if (c.field == u(field))
            return c.title;
    return QString();
}

} // namespace

// The stand-in main window with the sheets these tests drive.
using Host = HostWith<StockSheets>;

class TestStockSheet : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestBooks> home;
    Host *w = nullptr;
    TStockSheet *s = nullptr;

    void open(const QString &login)
    {
        w = new Host(login);
        w->show();
        s = w->StockSheet;
        Prompt::clearRecords();
    }

    DataGrid *grid() const { return s->Grid; }

private slots:
    void init()
    {
        home = std::make_unique<TestBooks>();
        // Stock in 总仓库: QB 0, XP -1, CZ 0.5, BZ 5; KL only in 东仓, bought last year.
        Books::buy().product("文具", "铅笔", "HB", "QB").qty(10).total(50).on(Today).add();
        Books::sell().product("文具", "铅笔", "HB", "QB").qty(10).total(80).on(Today).partner("张三").by("李四").add();
        Books::buy().product("文具", "橡皮", "", "XP").qty(2).total(4).on(Today).add();
        Books::sell().product("文具", "橡皮", "", "XP").qty(3).total(9).on(Today).partner("王五").by("赵六").add();
        Books::buy().product("文具", "尺子", "", "CZ").qty(0.5).total(1).on(Today).add();
        Books::buy().product("文具", "本子", "", "BZ").qty(5).total(10).on(LastYear).add();
        Books::buy().product("饮料", "可乐", "", "KL").qty(3).total(6).on(LastYear).warehouse("东仓").add();
        Db::exec(u("INSERT INTO userinfo (userId, userName, kcright, splrright) VALUES ('kc', '库管', 1, 0), ('lr', '会计', 0, 1)"));
    }

    void cleanup()
    {
        delete w;
        w = nullptr;
        home.reset();
    }

    void displays_data()
    {
        QTest::addColumn<QString>("login");
        QTest::addColumn<bool>("stockView");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("stock view") << "kc" << true << true;
        QTest::newRow("stock view refused") << "lr" << true << false;
        QTest::newRow("product profit") << "lr" << false << true;
        QTest::newRow("product profit refused") << "kc" << false << false;
    }

    void displays()
    {
        QFETCH(QString, login);
        QFETCH(bool, stockView);
        QFETCH(bool, allowed);
        open(login);
        // The first show has already entered the display the rights allow.
        QWidget *before = w->currentSheet();
        const int rowsBefore = grid()->rowCount();
        w->S.SalesMode = 1;
        const bool modeBefore = s->stockView();
        stockView ? w->open(Opener::StockView) : w->open(Opener::ProductProfit);
        if (!allowed) {
            QCOMPARE(Prompt::texts(), QStringList{ u("对不起，您无此权限") });
            QCOMPARE(w->currentSheet(), before);
            QCOMPARE(s->stockView(), modeBefore);
            QCOMPARE(w->S.SalesMode, 1);
            QCOMPARE(grid()->rowCount(), rowsBefore);
            return;
        }
        QVERIFY(Prompt::texts().isEmpty());
        QCOMPARE(w->currentSheet(), s->Page);
        QCOMPARE(s->stockView(), stockView);
        QCOMPARE(w->S.SalesMode, 0);
        QCOMPARE(s->ToolBox->title(), stockView ? u("库存查看") : u("商品利润"));
        QCOMPARE(s->ProductStockButton->isVisible(), stockView);
        QCOMPARE(s->ProfitByCustomerButton->isVisible(), !stockView);
        QCOMPARE(s->SalesCostCheck->isVisible(), !stockView);
        // The month preset ran on all products of the default warehouse.
        QCOMPARE(codes(grid()), QStringList({ "CZ", "BZ", "XP", "QB", "KL" }));
        QCOMPARE(w->S.WarehouseCaption, u("总仓库"));
        // Stock view hides amounts, costs and profits; both hide the all-warehouse columns.
        QCOMPARE(shown(grid(), "利润"), !stockView);
        QCOMPARE(shown(grid(), "仓库库存金额"), !stockView);
        QVERIFY(shown(grid(), "仓库库存数"));
        QVERIFY(!shown(grid(), "所有仓库累计库存数"));
        QVERIFY(!shown(grid(), "销售成本"));
        QCOMPARE(width(grid(), "商品大类"), stockView ? 120 : 85);
        QCOMPARE(width(grid(), "仓库进货数量"), stockView ? 60 : 45);
        QCOMPARE(title(grid(), "仓库库存数"), u("库存统计|总仓库库存数"));
        QCOMPARE(grid()->footerText(u("商品大类")), u("合计"));
        QCOMPARE(grid()->footerText(u("仓库库存数")), u("4.5"));

        // Its own keys: F2 goes on to stock per warehouse or back into product profit.
        QTest::keyClick(grid()->view(), Qt::Key_F2);
        QCOMPARE(s->stockView(), stockView);
    }

    // Three bought for 10 and one sold for 5: a cost of 3.3333… whose cells and totals show the
    // books' four decimals at most, so each total reads as the cell above it.
    void costTotalsReadAsTheirCells()
    {
        Books::buy().product("文具", "粉笔", "", "FB").qty(3).total(10).on(Today).add();
        Books::sell().product("文具", "粉笔", "", "FB").qty(1).total(5).on(Today).partner("张三").by("李四").add();
        open(u("超级用户"));
        w->open(Opener::ProductProfit);
        for (int c = 20; c <= 25; ++c) {
            const QString field = grid()->columns()[c].field;
            const QString total = grid()->footerText(field);
            QVERIFY2(QRegularExpression(u("^-?\\d*(\\.\\d{1,4})?$")).match(total).hasMatch(), qPrintable(total));
            // The total of the cells as shown.
            NumberText::ExactSum sum;
            const QAbstractItemModel *cells = grid()->view()->model();
            for (int r = 0; r < cells->rowCount(); ++r)
                sum.add(cells->index(r, c).data().toString().toDouble());
            QCOMPARE(total, NumberText::fixed(sum.value(), NumberText::shownDecimals(sum.value())));
        }
    }

    void originalNamesStay()
    {
        open(u("超级用户"));
        const QList<QPair<const char *, QWidget *>> named{
            { "BGGCKKC", s->PerWarehouseButton }, { "Rbkcbj", s->AlarmCheck }, { "EDKCSL", s->AlarmCountEdit },
            { "ckkc", s->WarehouseBox }, { "PanelFind", s->FindPanel }, { "Com_kh2", s->FindCustomerBox },
            { "comckkc", s->FindWarehouseBox }, { "ButXstjFind", s->SearchButton }, { "DBGridEh3", s->Grid },
        };
        for (const auto &[name, widget] : named)
            QVERIFY2(s->findChild<QWidget *>(QString::fromLatin1(name)) == widget, name);
    }

    void defaultWarehouseAndBothWarehouses()
    {
        Books::warehouse("西仓").isDefault(false).add();
        Books::warehouse("东仓").isDefault(true).add();
        open(u("超级用户"));
        w->open(Opener::ProductProfit);
        QCOMPARE(s->WarehouseBox->currentText(), u("东仓"));
        QCOMPARE(s->WarehouseBox->itemText(0), u("所有仓库"));
        QCOMPARE(codes(grid()), QStringList({ "CZ", "BZ", "XP", "QB", "KL" }));
        QCOMPARE(grid()->value(rowOf(grid(), "KL"), u("仓库库存数")).toDouble(), 3.0);
        QCOMPARE(w->S.PeriodCaption, u("东仓") + QString::number(QDate::currentDate().month()) + u("月"));

        // The comparison with all warehouses shows their columns, amounts only in product profit.
        s->OpenFindClick();
        s->WithAllWarehouses->setChecked(true);
        s->FindMonthPresetClick();
        QVERIFY(shown(grid(), "所有仓库累计库存数"));
        QVERIFY(shown(grid(), "累计利润"));
        QVERIFY(!shown(grid(), "累计销售成本"));
        w->open(Opener::StockView);
        QVERIFY(!shown(grid(), "所有仓库累计库存数"));   // entering resets the choice
        s->OpenFindClick();
        s->WithAllWarehouses->setChecked(true);
        s->SearchClick();
        QVERIFY(shown(grid(), "所有仓库累计库存数"));
        QVERIFY(!shown(grid(), "累计利润"));
    }

    void presets()
    {
        open(u("超级用户"));
        w->open(Opener::StockView);
        TPeriodSelector *p = s->Period;
        QCOMPARE(p->item(), int(TPeriodSelector::ByMonth));

        // The month already chosen stays when the kind is month: last year's purchases show.
        const QDate ly = QDate::currentDate().addYears(-1);
        p->MonthBox->setEditText(QString::number(ly.month()));
        p->YearBox->setEditText(QString::number(ly.year()));
        QTest::keyClick(grid()->view(), Qt::Key_F7);
        QCOMPARE(s->captions().periodKind, QString::number(ly.month()) + u("月"));
        QCOMPARE(grid()->value(rowOf(grid(), "BZ"), u("进货数量")).toDouble(), 5.0);

        // The year preset switches the kind, to this year.
        QTest::keyClick(grid()->view(), Qt::Key_F6);
        QCOMPARE(s->captions().periodKind, QString::number(QDate::currentDate().year()) + u("年"));
        QCOMPARE(grid()->value(rowOf(grid(), "BZ"), u("进货数量")).toDouble(), 0.0);

        // Enter takes the tool bar's warehouse; the panel's F2 keeps the panel's own.
        s->WarehouseBox->setEditText(u("东仓"));
        QTest::keyClick(s->AlarmCountEdit, Qt::Key_Return);
        QCOMPARE(w->S.WarehouseCaption, u("东仓"));
        QCOMPARE(s->captions().periodKind, QString::number(QDate::currentDate().month()) + u("月"));
        s->OpenFindClick();
        s->FindWarehouseBox->setEditText(u("所有仓库"));
        s->FindCustomerBox->setEditText(u("张三"));
        QTest::keyClick(s->FindWarehouseBox, Qt::Key_F2);
        QCOMPARE(w->S.WarehouseCaption, u("所有仓库"));
        QCOMPARE(w->S.FilterCaption, QString());   // presets ignore the filters
        QCOMPARE(codes(grid()).size(), 5);
        QVERIFY(s->FindPanel->isHidden());
    }

    void searchPanel()
    {
        open(u("超级用户"));
        w->open(Opener::ProductProfit);
        QTest::keyClick(grid()->view(), Qt::Key_F5);
        QVERIFY(s->FindPanel->isVisible());
        QCOMPARE(s->FindWarehouseBox->itemText(0), u("所有仓库"));
        QVERIFY(s->FindCustomerBox->findText(u("王五")) >= 0);
        QCOMPARE(s->FindOperatorBox->itemText(0), u("超级用户"));

        // Customer, operator and period reach the query, the captions and the titles.
        s->FindWarehouseBox->setEditText(u("总仓库"));
        s->Period->setItem(TPeriodSelector::AllTime);
        s->FindCustomerBox->setEditText(u("张"));
        QTest::keyClick(s->FindCustomerBox, Qt::Key_F6);
        QCOMPARE(codes(grid()), QStringList{ "QB" });
        QCOMPARE(w->S.FilterCaption, u("张"));
        QCOMPARE(s->captions().periodKind, u("所有时间"));
        QCOMPARE(w->S.PeriodCaption, u("总仓库所有时间"));
        QCOMPARE(title(grid(), "利润"), u("利润统计|张总仓库所有时间利润"));
        QCOMPARE(grid()->value(0, u("利润")).toDouble(), 30.0);
        QVERIFY(s->FindPanel->isHidden());

        s->OpenFindClick();
        s->FindCustomerBox->setEditText(QString());
        s->FindOperatorBox->setEditText(u("赵"));
        s->SearchClick();
        QCOMPARE(codes(grid()), QStringList{ "XP" });

        // A stock-sign item switches the period to all time and lists by stock alone.
        s->OpenFindClick();
        s->FindOperatorBox->setEditText(QString());
        s->Period->setItem(TPeriodSelector::ByDay);
        s->StockSignItems[2]->click();
        QCOMPARE(s->Period->item(), int(TPeriodSelector::AllTime));
        s->StockSignItems[1]->click();
        s->SearchClick();
        QCOMPARE(codes(grid()), QStringList({ "XP", "QB", "KL" }));

        // A month that is not a number is refused and the grid keeps its rows.
        s->OpenFindClick();
        s->Period->setItem(TPeriodSelector::ByMonth);
        s->Period->MonthBox->setEditText(u("十"));
        QTest::keyClick(s->SearchButton, Qt::Key_F6);
        QCOMPARE(Prompt::records().size(), 1);
        QCOMPARE(codes(grid()).size(), 3);
        QTest::keyClick(s->SearchButton, Qt::Key_Escape);
        QVERIFY(s->FindPanel->isHidden());
    }

    void productBoxes()
    {
        Books::buy().product("文具", "铅笔", "2B", "QB2").qty(1).total(1).on(Today).add();
        open(u("超级用户"));
        w->open(Opener::StockView);
        s->OpenFindClick();
        QComboBox *cls = s->FindClassBox, *name = s->FindProductBox, *spec = s->FindModelBox,
                  *code = s->FindCodeBox;
        cls->setCurrentIndex(cls->findText(u("文具")));
        s->ClassClick();
        QCOMPARE(name->count(), 4);
        QCOMPARE(name->currentText(), QString());
        name->setCurrentIndex(name->findText(u("铅笔")));
        s->NameClick();
        QCOMPARE(spec->count(), 2);
        QCOMPARE(code->currentText(), QString());
        spec->setCurrentIndex(spec->findText(u("2B")));
        s->ModelClick();
        QCOMPARE(code->currentText(), u("QB2"));
        // One empty specification gives the codes at once, the code box left empty.
        name->setCurrentIndex(name->findText(u("橡皮")));
        s->NameClick();
        QCOMPARE(code->count(), 1);
        QCOMPARE(code->currentText(), QString());
        // A typed code takes its product into the other boxes.
        code->setEditText(u("KL"));
        QCOMPARE(cls->currentText(), u("饮料"));
        QCOMPARE(name->currentText(), u("可乐"));
        s->SearchClick();
        QCOMPARE(codes(grid()), QStringList{ "KL" });   // no activity needed with a product box filled
    }

    void stockAlarm()
    {
        open(u("超级用户"));
        w->open(Opener::StockView);
        QVERIFY(s->AlarmCheck->isChecked());
        // Below the threshold 1: the key and stock cells are red, other cells are not.
        for (const char *c : { "QB", "XP", "CZ", "KL" }) {
            QVERIFY2(s->alarmed(rowOf(grid(), c), u("商品编码")), c);
            QVERIFY2(s->alarmed(rowOf(grid(), c), u("所有仓库累计库存数")), c);
            QVERIFY2(!s->alarmed(rowOf(grid(), c), u("出货数量")), c);
        }
        QVERIFY(!s->alarmed(rowOf(grid(), "BZ"), u("商品编码")));
        const QModelIndex cell = grid()->view()->model()->index(rowOf(grid(), "QB"), 0);
        QCOMPARE(cell.data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));

        // A wrong text is refused and the last number stays in force; an empty box too.
        s->AlarmCountEdit->setText(u("6"));
        QVERIFY(s->alarmed(rowOf(grid(), "BZ"), u("商品编码")));
        s->AlarmCountEdit->setText(u("6x"));
        QCOMPARE(Prompt::texts(), QStringList{ u("库存报警数量输入有误,应为数字！") });
        s->AlarmCountEdit->clear();
        QVERIFY(s->alarmed(rowOf(grid(), "BZ"), u("商品编码")));
        s->AlarmCountEdit->setText(u("0.5"));
        QVERIFY(!s->alarmed(rowOf(grid(), "CZ"), u("商品编码")));
        QVERIFY(s->alarmed(rowOf(grid(), "XP"), u("商品编码")));
        // Typed or pasted, the threshold is read as every amount box reads: full-width digits
        // taken, an exponent or a minus refused in a tip and never stored.
        const struct { const char *text; const char *tip; const char *kept; } thresholds[] = {
            { "1e3", "库存报警数量输入有误,应为数字！", nullptr },
            { "-5", "库存报警数量输入有误,不能为负数！", nullptr },
            { "１０", "", "10" },
        };
        for (const bool pasted : { false, true })
            for (const auto &t : thresholds) {
                s->AlarmCountEdit->setText(u("0.5"));
                s->AlarmCountEdit->clear();
                s->AlarmCountEdit->setFocus();
                Prompt::clearRecords();
                if (pasted)
                    pasteText(s->AlarmCountEdit, u(t.text));
                else
                    typeText(s->AlarmCountEdit, u(t.text));
                QCOMPARE(Prompt::records().isEmpty() ? QString() : Prompt::lastText(), u(t.tip));
                for (const Prompt::Record &r : Prompt::records())
                    QCOMPARE(r.kind, t.tip[0] ? Prompt::Kind::Tip : Prompt::Kind::Information);
                const QString stored = Usettings::read(IniFile(Usettings::iniPath()), Usettings::kcsl);
                if (t.kept)
                    QCOMPARE(stored, u(t.kept));
                else
                    QVERIFY(stored != u(t.text));
            }
        s->AlarmCountEdit->setText(u("0.5"));

        // Off: nothing red, and the setting survives the next query.
        s->AlarmCheck->click();
        QVERIFY(!s->AlarmPanel->isEnabled());
        QVERIFY(!s->alarmed(rowOf(grid(), "XP"), u("商品编码")));
        s->MonthPresetClick();
        QVERIFY(!s->AlarmCheck->isChecked());
        QCOMPARE(s->AlarmCountEdit->text(), u("0.5"));
    }

    void salesCostSwitch()
    {
        open(u("超级用户"));
        QFile::remove(home->file("filename.ini"));
        w->open(Opener::ProductProfit);
        QVERIFY(!s->SalesCostCheck->isChecked());
        QVERIFY(!shown(grid(), "销售成本"));
        // Ticked on a first run without the settings file: stored, and still ticked after the next query.
        QFile::remove(home->file("filename.ini"));
        s->SalesCostCheck->click();
        QVERIFY(shown(grid(), "销售成本"));
        QVERIFY(shown(grid(), "仓库销售成本"));
        QVERIFY(!shown(grid(), "累计销售成本"));   // only beside all warehouses
        QCOMPARE(width(grid(), "商品名称"), 70);
        QCOMPARE(IniFile(home->file("filename.ini")).readString("Sys", "XSCB", "?"), u("1"));
        s->MonthPresetClick();
        QVERIFY(s->SalesCostCheck->isChecked());
        QVERIFY(shown(grid(), "销售成本"));
        QCOMPARE(grid()->value(rowOf(grid(), "QB"), u("销售成本")).toDouble(), 50.0);
        // Costs and profits show the books' four decimals at most.
        const QModelIndex cost = grid()->view()->model()->index(rowOf(grid(), "XP"), 22);
        QCOMPARE(cost.data().toString(), u("6"));

        // The stock view leaves the switch alone.
        w->open(Opener::StockView);
        QVERIFY(!shown(grid(), "销售成本"));
        s->SalesCostCheck->click();
        QCOMPARE(IniFile(home->file("filename.ini")).readString("Sys", "XSCB", "?"), u("0"));
        w->open(Opener::ProductProfit);
        QVERIFY(!shown(grid(), "销售成本"));
        QCOMPARE(width(grid(), "商品名称"), 125);
    }

    // F8 exports the grid's shown columns under the display's name; before a query it does nothing.
    void excelExport()
    {
        open(u("超级用户"));
        QStringList opened;
        TOLEExcel::setTestHook(home->file("export"), [&](const QString &file) { opened << file; });
        grid()->clear();
        QTest::keyClick(grid()->view(), Qt::Key_F8);
        w->open(Opener::StockView);
        QTest::keyClick(grid()->view(), Qt::Key_F8);
        TOLEExcel::setTestHook(QString(), {});
        QCOMPARE(opened.size(), 1);
        const auto cells = XlsxRead::firstSheet(opened.first());
        QCOMPARE(cells.value("B1").value, s->ToolBox->title());
        // The headings, then one line per product shown.
        grid()->fetchAll();
        QVERIFY(!cells.value("A3").value.isEmpty());
        QVERIFY(cells.contains(QString("A%1").arg(3 + grid()->rowCount())));
        QVERIFY(!cells.contains(QString("A%1").arg(4 + grid()->rowCount())));
        QVERIFY(Prompt::texts().isEmpty());
    }
};

QTEST_MAIN(TestStockSheet)
#include "tst_stocksheet.moc"
