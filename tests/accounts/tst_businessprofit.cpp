// The business-profit summary: the eleven figures of a small set of books, which entries and rows
// each period and warehouse counts, the cost up to a December's end, products' profits taken to
// cents, and the summary on the income and expense sheet with its query, refusal and export.
#include "Books.h"
#include "XlsxRead.h"
#include "SheetFixture.h"

#include "accounts/UBusinessProfit.h"
#include "accounts/UIncomeSheet.h"
#include "data/OLEExpExcel.h"
#include "data/UPeriodSelector.h"
#include "db/Db.h"
#include "grid/DataGrid.h"
#include "prompt/Prompt.h"
#include "report/GridPrinter.h"

#include <QComboBox>
#include <QPushButton>
#include <QtTest>

namespace {

// An entry of these books: by 超级用户 with no partner or note, in 总仓库 unless it names another.
Books::Entry entry(Books::Entry row)
{
    return row.partner("").by("超级用户").warehouse("总仓库").note("");
}

ProfitPeriod month(int year, int m)
{
    ProfitPeriod p;
    p.range = MonthRange(year, m);
    p.endBefore = p.range->to;
    return p;
}

QList<double> figures(const BusinessProfitRequest &r)
{
    const SqlPiece s = BuildBusinessProfit(r);
    Db::Query q(s.sql, s.values);
    q.exec();
    if (!q.next())
        return {};
    QList<double> row;
    for (int i = 0; i < BusinessProfitFields().size(); ++i) {
        if (q.value(i).isNull())
            return {};   // every figure is a number, 0 at the least
        row << q.value(i).toDouble();
    }
    return row;
}

QList<double> figures(const ProfitPeriod &period, const QString &warehouse = "总仓库")
{
    return figures(BusinessProfitRequest{ period, warehouse });
}

} // namespace

class TestBusinessProfit : public QObject
{
    Q_OBJECT

    SheetFixture<> f;

private slots:
    void init() { f.openBooks(); }
    void cleanup() { f.closeAll(); }

    // Paid, not owed, amounts count; returns count at their size; the sales return of a product
    // never bought costs nothing; only the business activities enter.
    void figuresOfSmallBooks()
    {
        const QList<double> zeros(11, 0.0);
        QCOMPARE(figures(month(2024, 6)), zeros);
        QCOMPARE(figures(ProfitPeriod{}, "所有仓库"), zeros);

        Books::buy().coded("P").qty(10).total(1000).paid(600).owed(400).on("2024-06-03").add();
        Books::sell().coded("P").qty(1).total(100).paid(60).owed(40).on("2024-06-05").by("超级用户").add();
        Books::purchaseReturn().coded("Q").qty(3).total(30).paid(0).owed(30).on("2024-06-06").add();
        Books::salesReturn().coded("R").qty(1).total(50).paid(0).owed(50).on("2024-06-07").by("超级用户").add();
        entry(Books::income("经营鼓励资金(经营收入)", 50)).on("2024-06-08").add();
        entry(Books::expense("房租(经营支出)", 30)).on("2024-06-09").add();
        const QList<double> expected{ 50, 30, 600, 30, 60, 50, -50, -30, 140, 680, -540 };
        QCOMPARE(figures(month(2024, 6)), expected);

        entry(Books::income("银行存款(银行存入)", 500)).on("2024-06-10").add();
        entry(Books::expense("车辆交通(日常支出)", 70)).on("2024-06-10").add();
        entry(Books::income("奖金分红收入(日常收入)", 20)).on("2024-06-10").add();
        QCOMPARE(figures(month(2024, 6)), expected);
    }

    // Which rows a period and a warehouse count: 所有仓库 drops every warehouse condition, an empty
    // box counts only rows without a name, and the period bounds entries, purchases and sales alike.
    void periodAndWarehouse_data()
    {
        QTest::addColumn<QString>("warehouse");
        QTest::addColumn<bool>("allTime");
        QTest::addColumn<QList<double>>("expected");   // 经营收入, 采购进货, 销售出货, 商品利润
        QTest::newRow("main warehouse") << "总仓库" << false << QList<double>{ 10, 100, 40, 30 };
        QTest::newRow("named, blanks around") << " 北仓 " << false << QList<double>{ 1, 7, 5, 5 };
        QTest::newRow("all warehouses") << "所有仓库" << false << QList<double>{ 13, 107, 45, 35 };
        QTest::newRow("empty box") << "" << false << QList<double>{ 2, 0, 0, 0 };
        QTest::newRow("all time") << "所有仓库" << true << QList<double>{ 1013, 1107, 1045, 890 };
    }
    void periodAndWarehouse()
    {
        QFETCH(QString, warehouse);
        QFETCH(bool, allTime);
        QFETCH(QList<double>, expected);
        Books::buy().coded("P").qty(10).total(100).paid(100).owed(0).on("2024-06-01").add();
        Books::sell().coded("P").qty(2).total(50).paid(40).owed(10).on("2024-06-30 23:59:59").by("超级用户").add();
        Books::buy().coded("S").qty(1).total(7).paid(7).owed(0).on("2024-06-15").warehouse("北仓").add();
        Books::sell().coded("T").qty(1).total(5).paid(5).owed(0).on("2024-06-15").warehouse("北仓").by("超级用户").add();   // never bought anywhere: all profit
        entry(Books::income("经营鼓励资金(经营收入)", 10)).on("2024-06-20").add();
        entry(Books::income("经营鼓励资金(经营收入)", 1)).on("2024-06-20").warehouse("北仓").add();
        entry(Books::income("经营鼓励资金(经营收入)", 2)).on("2024-06-20").warehouse("").add();
        // The month after: counts for all time only.
        Books::buy().coded("P").qty(10).total(1000).paid(1000).owed(0).on("2024-07-01").add();
        Books::sell().coded("P").qty(1).total(1000).paid(1000).owed(0).on("2024-07-01").by("超级用户").add();
        entry(Books::income("经营鼓励资金(经营收入)", 1000)).on("2024-07-01").add();

        const QList<double> row = figures(allTime ? ProfitPeriod{} : month(2024, 6), warehouse);
        QCOMPARE(row.size(), 11);
        QCOMPARE((QList<double>{ row[0], row[2], row[4], row[6] }), expected);
    }

    // December's cost up to the period's end takes the purchases before the next year's first day;
    // each product's profit is taken to cents before the products are added up.
    void costAndRounding()
    {
        Books::buy().coded("P").qty(5).total(50).paid(50).owed(0).on("2015-11-10").add();
        Books::buy().coded("P").qty(3).total(60).paid(60).owed(0).on("2015-12-10").add();     // fewer than sold: the period's average is passed over
        Books::buy().coded("P").qty(10).total(1000).paid(1000).owed(0).on("2016-01-01").add();
        Books::sell().coded("P").qty(4).total(200).paid(200).owed(0).on("2015-12-20").by("超级用户").add();  // at (50 + 60) / 8 = 13.75 each: profit 145
        Books::sell().coded("A").qty(1).total(10.004).paid(0).owed(10.004).on("2015-12-21").by("超级用户").add();
        Books::sell().coded("B").qty(1).total(10.004).paid(0).owed(10.004).on("2015-12-21").by("超级用户").add();
        QCOMPARE(figures(month(2015, 12))[6], 165.0);
    }

    // The warehouse box and the row name one warehouse: the default one, else 总仓库, as the box's
    // text and as its chosen item (which the drop-down and the keys go by), on every showing and 查询.
    void boxAndFiguresNameOneWarehouse_data()
    {
        QTest::addColumn<QString>("defaultWarehouse");
        QTest::addColumn<QString>("shown");
        QTest::newRow("none marked") << QString() << QString("总仓库");
        QTest::newRow("a branch") << QString("北仓") << QString("北仓");
        // Old books may list the main warehouse in the table, marked as the default.
        QTest::newRow("总仓库 in the table") << QString("总仓库") << QString("总仓库");
    }

    void boxAndFiguresNameOneWarehouse()
    {
        QFETCH(QString, defaultWarehouse);
        QFETCH(QString, shown);
        if (defaultWarehouse == "总仓库")
            Books::warehouse("总仓库").isDefault(true).add();
        Books::warehouse("北仓").isDefault(defaultWarehouse == "北仓").add();
        Books::warehouse("南仓").add();
        const QString today = QDate::currentDate().toString("yyyy-MM-dd");
        entry(Books::expense("房租(经营支出)", 100)).on(today).add();
        entry(Books::expense("房租(经营支出)", 30)).on(today).warehouse("北仓").add();
        entry(Books::income("经营鼓励资金(经营收入)", 70)).on(today).warehouse("南仓").add();
        const ProfitPeriod thisMonth = month(QDate::currentDate().year(), QDate::currentDate().month());
        QVERIFY(figures(thisMonth, shown) != figures(thisMonth, "所有仓库"));

        f.openWindow();
        auto *sheet = new TIncomeSheet(*f.w, f.w->page(Page::Income));
        TBusinessProfitPanel *s = sheet->Summary;
        const auto rowShown = [s] {
            QList<double> row;
            for (const QString &field : BusinessProfitFields())
                row << s->Grid->value(0, field).toDouble();
            return row;
        };
        for (int showing = 0; showing < 2; ++showing) {
            f.w->activateSheet(f.w->EmptyPage);
            f.w->open(Opener::IncomeExpense);
            QCOMPARE(s->WarehouseBox->currentText(), shown);
            QCOMPARE(s->WarehouseBox->itemText(s->WarehouseBox->currentIndex()), shown);
            QCOMPARE(rowShown(), figures(thisMonth, shown));
            // Each warehouse is offered once.
            QSet<QString> offered;
            for (int i = 0; i < s->WarehouseBox->count(); ++i)
                offered << s->WarehouseBox->itemText(i);
            QCOMPARE(offered.size(), s->WarehouseBox->count());
            s->QueryButton->click();
            QCOMPARE(s->WarehouseBox->itemText(s->WarehouseBox->currentIndex()), shown);
            QCOMPARE(rowShown(), figures(thisMonth, shown));
        }
        QVERIFY(Prompt::records().isEmpty());
    }

    // The sheet's preparation presets the summary and runs it; 查询 refuses a month that is not one
    // and keeps the figures shown; the export writes the row under the warehouse's title.
    void onTheIncomeSheet()
    {
        Books::warehouse("北仓").isDefault(true).add();
        const QString today = QDate::currentDate().toString("yyyy-MM-dd");
        entry(Books::income("经营鼓励资金(经营收入)", 25)).on(today).warehouse("北仓").add();
        f.openWindow();
        auto *sheet = new TIncomeSheet(*f.w, f.w->page(Page::Income));
        f.w->open(Opener::IncomeExpense);
        TBusinessProfitPanel *s = sheet->Summary;
        QCOMPARE(s->WarehouseBox->currentText(), QString("北仓"));
        QCOMPARE(s->WarehouseBox->itemText(0), QString("所有仓库"));
        QCOMPARE(s->Period->item(), int(TPeriodSelector::ByMonth));
        QCOMPARE(s->Grid->rowCount(), 1);
        QCOMPARE(s->Grid->value(0, "经营收入").toDouble(), 25.0);

        Prompt::clearRecords();
        s->Period->MonthBox->setEditText("十三");
        s->QueryButton->click();
        QCOMPARE(Prompt::texts(), QStringList{ "月份输入有误,应为合法的数字值" });
        QCOMPARE(s->Grid->value(0, "经营收入").toDouble(), 25.0);

        s->WarehouseBox->setEditText("总仓库");
        s->PeriodClick();
        s->QueryClick();
        QCOMPARE(s->Grid->value(0, "经营收入").toDouble(), 0.0);

        QStringList opened;
        TOLEExcel::setTestHook(f.home->file("export"), [&](const QString &file) { opened << file; });
        s->ExportButton->click();
        TOLEExcel::setTestHook(QString(), {});
        QCOMPARE(opened.size(), 1);
        const auto cells = XlsxRead::firstSheet(opened.first());
        QCOMPARE(cells.value("B1").value, QString("总仓库最终收益"));
        QCOMPARE(cells.value("A3").value, QString("经营收入"));
        QCOMPARE(cells.value("K3").value, QString("最终收益"));
        QCOMPARE(cells.value("K4").value, QString("0"));
    }

    // A warehouse chosen but not yet asked for leaves the figures, and their print and export,
    // under the warehouse they were computed for.
    void printAndExportNameTheWarehouseOfTheFigures()
    {
        Books::warehouse("东区仓库").isDefault(true).add();
        const QString today = QDate::currentDate().toString("yyyy-MM-dd");
        entry(Books::income("经营鼓励资金(经营收入)", 25)).on(today).warehouse("东区仓库").add();
        entry(Books::income("经营鼓励资金(经营收入)", 40)).on(today).warehouse("西区仓库").add();
        f.openWindow();
        auto *sheet = new TIncomeSheet(*f.w, f.w->page(Page::Income));
        f.w->open(Opener::IncomeExpense);
        TBusinessProfitPanel *s = sheet->Summary;
        const auto exportedTitle = [&] {
            QStringList opened;
            TOLEExcel::setTestHook(f.home->file("export"), [&](const QString &file) { opened << file; });
            s->ExportButton->click();
            TOLEExcel::setTestHook(QString(), {});
            return opened.size() == 1 ? XlsxRead::firstSheet(opened.first()).value("B1").value : QString();
        };

        s->WarehouseBox->setCurrentIndex(s->WarehouseBox->findText("所有仓库"));
        QCOMPARE(s->WarehouseBox->currentText(), QString("所有仓库"));
        QCOMPARE(s->Grid->value(0, "经营收入").toDouble(), 25.0);
        QCOMPARE(s->PrintOptions().title, QString("东区仓库最终收益清单"));
        QCOMPARE(exportedTitle(), QString("东区仓库最终收益"));

        s->QueryButton->click();
        QCOMPARE(s->Grid->value(0, "经营收入").toDouble(), 65.0);
        QCOMPARE(s->PrintOptions().title, QString("所有仓库最终收益清单"));
        QCOMPARE(exportedTitle(), QString("所有仓库最终收益"));

        // A refused query keeps the figures and their name.
        s->WarehouseBox->setEditText("东区仓库");
        s->Period->MonthBox->setEditText("十三");
        s->QueryButton->click();
        QCOMPARE(s->Grid->value(0, "经营收入").toDouble(), 65.0);
        QCOMPARE(s->PrintOptions().title, QString("所有仓库最终收益清单"));
    }
};

QTEST_MAIN(TestBusinessProfit)
#include "tst_businessprofit.moc"
