// Sales statistics by month, day, staff member and customer: the statements on a small ledger,
// and the four sheets with their openers, charts, settings and print.
#include "TestBooks.h"

#include "Errors.h"
#include "HostDouble.h"
#include "XlsxRead.h"
#include "Books.h"
#include "data/OLEExpExcel.h"
#include "analysis/USalesCharts.h"
#include "analysis/USalesStatSheets.h"
#include "analysis/USalesStats.h"
#include "data/U_database.h"
#include "data/Udataconn.h"
#include "db/Db.h"
#include "grid/DataGrid.h"
#include "ini/IniFile.h"
#include "prompt/Prompt.h"
#include "text/NumberText.h"

#include <QCheckBox>
#include <QPieSeries>
#include <QComboBox>
#include <QFileInfo>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QLineSeries>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlRecord>
#include <QtTest>

#include <algorithm>

namespace {

QString u(const char *s) { return QString::fromUtf8(s); }

// Pencils (文具/铅笔, code QB) sold, or taken back, in 总仓库 by 李四 to 张三 unless a row names others.
Books::Goods pencils(Books::Goods row = Books::sell())
{
    return row.category(u("文具")).name(u("铅笔")).code(u("QB")).partner(u("张三")).by(u("李四"));
}

// Every row of a statement, its columns joined by "|".
QStringList rows(const SqlPiece &p)
{
    Db::Query q(p.sql, p.values);
    q.exec();
    QStringList out;
    while (q.next()) {
        QStringList cells;
        for (int i = 0; i < q.raw().record().count(); ++i)
            cells << q.value(i).toString();
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

QStringList gridRows(DataGrid *g)
{
    g->fetchAll();
    QStringList out;
    for (int r = 0; r < g->rowCount(); ++r) {
        QStringList cells;
        for (const QString &f : g->fields())
            cells << g->value(r, f).toString();
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

} // namespace

class TestSalesStats : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestBooks> home;
    HostDouble *w = nullptr;
    TPeriodStatSheet *monthly = nullptr, *daily = nullptr;
    TShareStatSheet *staff = nullptr, *customers = nullptr;

    void open(const QString &login)
    {
        w = new HostDouble(login);
        monthly = new TPeriodStatSheet(MonthlySheetNames, *w, w->page(Page::MonthlyStats));
        daily = new TPeriodStatSheet(DailySheetNames, *w, w->page(Page::DailyStats));
        staff = new TShareStatSheet(StaffSheetNames, *w, w->page(Page::StaffStats));
        customers = new TShareStatSheet(CustomerSheetNames, *w, w->page(Page::CustomerStats));
        w->show();
        Prompt::clearRecords();
    }

    // No value label stands where it would read as another's: none lies on a bar, none stands at a
    // point whose larger amounts lost theirs, and no bar or point is labelled twice.
    void checkLabelsOwnTheirPlaces(TPeriodStatSheet *sheet, int ticks)
    {
        const QList<ChartValueLabel> labels = sheet->Chart->valueLabels();
        QSet<QPair<int, int>> labelled;
        QHash<int, QStringList> atPoint;
        for (const ChartValueLabel &l : labels) {
            QVERIFY2(!labelled.contains({ l.series, l.index }), qPrintable(l.text));
            labelled.insert({ l.series, l.index });
            atPoint[l.index] << l.text;
        }
        const QString titles[] = { u("实际销售金额"), u("销售出货金额"), u("销售退货金额") };
        for (const ChartValueLabel &l : labels)
            for (int i = 0; i < 3; ++i) {
                const double v = sheet->Grid->value(l.index, titles[i]).toDouble();
                if (ticks & (1 << i) && std::fabs(v) > std::fabs(l.value))
                    QVERIFY2(atPoint[l.index].contains(NumberText::format(v)),
                             qPrintable(sheet->Chart->labels().value(l.index) + u(": ") + atPoint[l.index].join(u(", "))));
            }
        const QList<QColor> colours{ Qt::blue, Qt::yellow, Qt::red };
        for (QGraphicsItem *item : sheet->Chart->scene()->items())
            if (auto *bar = qgraphicsitem_cast<QGraphicsRectItem *>(item);
                bar && bar->isVisible() && colours.contains(bar->brush().color())) {
                const QRectF drawn = sheet->Chart->chart()->mapRectFromScene(bar->mapRectToScene(bar->rect()));
                for (const ChartValueLabel &l : labels)
                    QVERIFY2(!l.box.intersects(drawn.adjusted(0.5, 0.5, -0.5, -0.5)), qPrintable(l.text));
            }
    }

private slots:
    // Label boxes in order of precedence, with their points and bars where a row gives them;
    // those that may stand in a plot of 0,0 to 100,50.
    void keepApart_data()
    {
        QTest::addColumn<QList<QRectF>>("boxes");
        QTest::addColumn<QList<int>>("points");
        QTest::addColumn<QList<QRectF>>("bars");
        QTest::addColumn<QList<int>>("kept");
        const QRectF a(10, 20, 20, 10);
        const QList<int> none;
        const QList<QRectF> noBars;
        QTest::newRow("apart") << QList<QRectF>{ a, a.translated(30, 0), a.translated(0, 20) } << none << noBars
                               << QList<int>{ 0, 1, 2 };
        QTest::newRow("overlap") << QList<QRectF>{ a, a.translated(10, 5) } << none << noBars << QList<int>{ 0 };
        // Closer than the spacing counts as touching: side by side two spaces' width, above and below a pixel.
        QTest::newRow("touching") << QList<QRectF>{ a, a.translated(25, 0), a.translated(0, 10.5), a.translated(0, -12) }
                                  << none << noBars << QList<int>{ 0, 3 };
        QTest::newRow("spaced") << QList<QRectF>{ a, a.translated(27, 0), a.translated(0, -11.5) } << none << noBars
                                << QList<int>{ 0, 1, 2 };
        // A label dropped takes no room from those after it.
        QTest::newRow("chain") << QList<QRectF>{ a, a.translated(15, 0), a.translated(30, 0) } << none << noBars
                               << QList<int>{ 0, 2 };
        QTest::newRow("over the edge") << QList<QRectF>{ a.translated(-15, 0), a.translated(70, 0), a.translated(0, 35) }
                                       << none << noBars << QList<int>{ 1 };
        QTest::newRow("wider than the plot") << QList<QRectF>{ QRectF(0, 0, 101, 10) } << none << noBars << QList<int>{};
        // Point 1 loses its large label to point 0's: its small one, free as it is, would then read
        // as the point's value. Point 0's small one may stand beside its large one.
        QTest::newRow("small one of a point left out")
            << QList<QRectF>{ a, a.translated(5, 0), a.translated(0, 20), a.translated(40, 20) } << QList<int>{ 0, 1, 1, 0 }
            << noBars << QList<int>{ 0, 3 };
        QTest::newRow("point out of the plot") << QList<QRectF>{ a.translated(0, -25), a } << QList<int>{ 2, 2 } << noBars
                                               << QList<int>{};
        // A label wider than its bar would lie on the taller bar beside it, black on that bar's colour.
        QTest::newRow("on a neighbour's bar")
            << QList<QRectF>{ QRectF(38, 0, 14, 10), QRectF(10, 20, 40, 10) } << QList<int>{ 1, 0 }
            << QList<QRectF>{ QRectF(40, 12, 10, 38), QRectF(25, 32, 10, 18) } << QList<int>{ 0 };
        QTest::newRow("over a lower neighbour")
            << QList<QRectF>{ QRectF(10, 20, 40, 10), QRectF(52, 32, 10, 5) } << QList<int>{ 0, 1 }
            << QList<QRectF>{ QRectF(25, 32, 10, 18), QRectF(40, 39, 10, 11) } << QList<int>{ 0, 1 };
    }

    void keepApart()
    {
        QFETCH(QList<QRectF>, boxes);
        QFETCH(QList<int>, points);
        QFETCH(QList<QRectF>, bars);
        QFETCH(QList<int>, kept);
        QList<LabelWish> wishes;
        for (int i = 0; i < boxes.size(); ++i)
            wishes.append({ boxes[i], points.value(i, -1), bars.value(i) });
        QCOMPARE(KeepApart(wishes, QRectF(0, 0, 100, 50)), kept);
    }

    // The value labels of the monthly and daily charts, at 1366×768 on big and negative amounts:
    // whole, inside the plot, apart, negatives below the axis; the dropped ones still in a
    // tooltip; the value axis never repeats a text.
    void periodChartLabels_data()
    {
        QTest::addColumn<bool>("daily");
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("month");   // of the daily sheet
        QTest::addColumn<bool>("lines");
        QTest::addColumn<int>("ticks");   // 1 实际, 2 出货, 4 退货
        QTest::addColumn<QStringList>("shown");   // labels that must stand
        QTest::newRow("months, bars, out and back") << false << 2015 << 0 << false << 6 << QStringList{ u("1132654362.59"), u("-12345678.9") };
        QTest::newRow("months, lines, all") << false << 2015 << 0 << true << 7 << QStringList{ u("1132654362.59"), u("-12345678.9") };
        QTest::newRow("days, bars, all") << true << 2015 << 5 << false << 7 << QStringList{ u("0.999"), u("-12345678.9"), u("40") };
        QTest::newRow("days, lines, all") << true << 2015 << 5 << true << 7 << QStringList{ u("0.999"), u("-12345678.9"), u("40") };
        QTest::newRow("days, back only") << true << 2015 << 5 << false << 4 << QStringList{ u("-12345678.9") };
        QTest::newRow("small return") << true << 2015 << 7 << false << 5 << QStringList{ u("-0.2"), u("0.1") };
        QTest::newRow("month without sales") << true << 2015 << 6 << false << 1 << QStringList();
        QTest::newRow("month without sales, lines") << true << 2015 << 6 << true << 7 << QStringList();
        // Hundreds of millions beside ordinary amounts: a small value never stands alone where a large one lost its label.
        QTest::newRow("large months, lines, all") << false << 2016 << 0 << true << 7 << QStringList{ u("999999999.99") };
        QTest::newRow("large months, bars, all") << false << 2016 << 0 << false << 7 << QStringList{ u("999999999.99") };
        // Ten digits over bars a few pixels wide: a label lies on no neighbour's bar.
        QTest::newRow("ten digits, days, bars") << true << 2016 << 9 << false << 1 << QStringList{ u("4567891230") };
        QTest::newRow("ten digits, days, bars, all") << true << 2016 << 9 << false << 7 << QStringList{ u("4567891230") };
        QTest::newRow("ten digits, days, lines, all") << true << 2016 << 9 << true << 7 << QStringList{ u("4567891230") };
        // Steps of hundreds of billions under a return: the tick on the axis line still reads 0.
        QTest::newRow("twelve digits and a return, bars") << false << 2017 << 0 << false << 4 << QStringList();
        QTest::newRow("twelve digits and a return, lines") << false << 2017 << 0 << true << 7 << QStringList();
    }

    void periodChartLabels()
    {
        QFETCH(bool, daily);
        QFETCH(int, year);
        QFETCH(int, month);
        QFETCH(bool, lines);
        QFETCH(int, ticks);
        QFETCH(QStringList, shown);
        pencils().qty(9).total(1132654362.59).on("2015-03-04").add();
        pencils(Books::salesReturn()).qty(1).total(12345678.9).on("2015-04-02").add();
        pencils().qty(1).total(0.999).on("2015-05-01").add();
        pencils(Books::salesReturn()).qty(1).total(12345678.9).on("2015-05-02").add();
        pencils().qty(1).total(40).on("2015-05-03").add();
        pencils().qty(1).total(0.1).on("2015-07-01").add();
        pencils(Books::salesReturn()).qty(1).total(0.2).on("2015-07-02").add();
        for (const auto &[day, amount] : { std::pair{ "2016-01-05", 123456789.12 }, std::pair{ "2016-02-05", 905.0 },
                                           std::pair{ "2016-03-05", 2175.0 }, std::pair{ "2016-05-05", 98765432.1 },
                                           std::pair{ "2016-06-05", 100000000.0 }, std::pair{ "2016-07-05", 888888888.88 },
                                           std::pair{ "2016-08-05", 999999999.99 }, std::pair{ "2016-09-01", 4567891230.0 },
                                           std::pair{ "2016-09-02", 3333333333.33 }, std::pair{ "2016-09-03", 12.0 },
                                           std::pair{ "2016-09-04", 987654321.0 }, std::pair{ "2016-09-05", 1234567890.0 } })
            pencils().qty(1).total(amount).on(day).add();
        for (const char *day : { "2017-01-05", "2017-01-06", "2017-02-05" })
            pencils().qty(1).total(999999999999.99).on(day).add();
        for (const char *day : { "2016-02-06", "2016-05-06", "2016-07-06", "2016-09-03", "2016-09-05", "2017-12-06" })
            pencils(Books::salesReturn()).qty(1).total(130).on(day).add();
        open(u("超级用户"));
        TPeriodStatSheet *sheet = daily ? this->daily : monthly;
        w->open(daily ? Opener::DailySales : Opener::MonthlySales);
        sheet->WarehouseBox->setEditText(u("所有仓库"));
        sheet->YearBox->setEditText(QString::number(year));
        if (daily) {
            sheet->MonthBox->setEditText(QString::number(month));
            emit sheet->MonthBox->activated(0);
        }
        sheet->ModeItems[lines ? 1 : 0]->setChecked(true);
        for (int i = 0; i < 3; ++i)
            sheet->ContentItems[i]->setChecked(ticks & (1 << i));
        QTest::qWait(50);

        TPeriodChart *chart = sheet->Chart;
        QChart *qchart = chart->chart();
        const QRectF plot = qchart->plotArea();
        QVERIFY(plot.width() > 300 && plot.height() > 200);
        QAbstractSeries *anySeries = qchart->series().first();
        const double axisY = qchart->mapToPosition(QPointF(0, 0), anySeries).y();

        // Every amount shown, as text; every label one of them.
        const QString titles[] = { u("实际销售金额"), u("销售出货金额"), u("销售退货金额") };
        QSet<QString> values, nonZero;
        for (int i = 0; i < 3; ++i)
            if (ticks & (1 << i))
                for (int r = 0; r < sheet->Grid->rowCount(); ++r) {
                    const double v = sheet->Grid->value(r, titles[i]).toDouble();
                    values << NumberText::format(v);
                    if (v != 0)
                        nonZero << NumberText::format(v);
                }
        const QList<ChartValueLabel> labels = chart->valueLabels();
        QVERIFY(!labels.isEmpty());
        QStringList texts;
        for (int i = 0; i < labels.size(); ++i) {
            const ChartValueLabel &l = labels[i];
            texts << l.text;
            QVERIFY2(values.contains(l.text), qPrintable(l.text));
            QVERIFY2(plot.contains(l.box), qPrintable(l.text));
            if (l.value < 0)
                QVERIFY2(l.box.top() >= axisY, qPrintable(l.text));
            else
                QVERIFY2(l.box.bottom() <= axisY, qPrintable(l.text));
            // Side by side, two numbers a space apart would read as one.
            for (int j = 0; j < i; ++j)
                QVERIFY2(!l.box.adjusted(-3, 0, 3, 0).intersects(labels[j].box.adjusted(-3, 0, 3, 0)),
                         qPrintable(l.text + u(" / ") + labels[j].text));
        }
        for (const QString &text : shown)
            QVERIFY2(texts.contains(text), qPrintable(texts.join(u(", "))));
        checkLabelsOwnTheirPlaces(sheet, ticks);

        // Over each bar, or at each point, a tooltip tells its value: a dropped label loses nothing.
        QSet<QString> tipped;
        const auto tip = [&](const QPointF &at) {
            const QString text = chart->toolTipAt(at);
            QVERIFY2(text.contains(u("：")), qPrintable(text));
            tipped << text.section(u("："), 1);
        };
        if (lines) {
            for (QAbstractSeries *series : qchart->series())
                if (auto *line = qobject_cast<QLineSeries *>(series); line && line->isVisible())
                    for (const QPointF &p : line->points())
                        tip(qchart->mapToPosition(p, line));
        } else {
            const QList<QColor> colours{ Qt::blue, Qt::yellow, Qt::red };
            for (QGraphicsItem *item : chart->scene()->items())
                if (auto *bar = qgraphicsitem_cast<QGraphicsRectItem *>(item);
                    bar && colours.contains(bar->brush().color()) && bar->rect().height() > 0
                    && plot.intersects(qchart->mapRectFromScene(bar->sceneBoundingRect())))
                    tip(qchart->mapFromScene(bar->sceneBoundingRect().center()));
        }
        for (const QString &value : nonZero)
            QVERIFY2(tipped.contains(value), qPrintable(value));
        QCOMPARE(chart->toolTipAt(plot.topLeft() - QPointF(5, 5)), QString());

        const QStringList axis = chart->valueAxisLabels();
        QCOMPARE(QSet<QString>(axis.begin(), axis.end()).size(), axis.size());
        for (const QString &text : axis)
            QVERIFY2(!text.startsWith(u("-")) || text.toDouble() != 0, qPrintable(axis.join(u(", "))));
        // The axis spans 0 on round steps, so one tick stands on the axis line and reads 0.
        QVERIFY2(std::any_of(axis.begin(), axis.end(), [](const QString &text) { return text.toDouble() == 0; }),
                 qPrintable(axis.join(u(", "))));
    }

    void init()
    {
        home = std::make_unique<TestBooks>();
    }

    void cleanup()
    {
        delete w;
        w = nullptr;
        home.reset();
    }

    void monthlyRows()
    {
        // No goods-out row at all: no month rows either.
        QVERIFY(rows(MonthlySalesStatement(u("2015"), u("所有仓库"))).isEmpty());
        pencils().qty(5).total(100).on("2015-03-04").add();
        pencils(Books::salesReturn()).qty(1).total(30).on("2015-03-20 10:30:00").add();
        pencils().qty(1).total(7).on("2016-03-01").add();
        const QStringList months = rows(MonthlySalesStatement(u("2015"), u("所有仓库")));
        QCOMPARE(months.size(), 12);
        QCOMPARE(months[2], u("3|70|100|-30"));
        QCOMPARE(months[0], u("1|0|0|0"));
        QCOMPARE(months[11], u("12|0|0|0"));
        // A year without sales still lists its months; a year that is no number matches nothing.
        QCOMPARE(rows(MonthlySalesStatement(u("1999"), u("所有仓库"))).value(2), u("3|0|0|0"));
        QCOMPARE(rows(MonthlySalesStatement(u("二〇一五"), u("所有仓库"))).value(2), u("3|0|0|0"));
    }

    void warehousesAndRounding_data()
    {
        QTest::addColumn<QString>("warehouse");
        QTest::addColumn<QString>("march");
        QTest::addColumn<QString>("day4");
        QTest::newRow("all") << u("所有仓库") << u("3|-2.01|10.12|-12.13") << u("4|-2.009|10.124|-12.133");
        QTest::newRow("named") << u("东仓") << u("3|-12.13|0|-12.13") << u("4|-12.133|0|-12.133");
        QTest::newRow("empty box") << u("") << u("3|10.12|10.12|0") << u("4|10.124|10.124|0");
        QTest::newRow("main") << u("总仓库") << u("3|0|0|0") << u("4|0|0|0");
    }

    void warehousesAndRounding()
    {
        QFETCH(QString, warehouse);
        QFETCH(QString, march);
        QFETCH(QString, day4);
        pencils().qty(1).total(10.1244).on("2015-03-04").warehouse("").add();
        pencils(Books::salesReturn()).qty(1).total(12.1332).on("2015-03-04").warehouse("东仓").add();
        QCOMPARE(rows(MonthlySalesStatement(u("2015"), warehouse)).value(2), march);
        QCOMPARE(rows(DailySalesStatement(u("2015"), u("3"), warehouse)).value(3), day4);
    }

    void daysOfMonth_data()
    {
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("days");
        QTest::newRow("2024-02") << 2024 << 2 << 29;
        QTest::newRow("2023-02") << 2023 << 2 << 28;
        QTest::newRow("1900-02") << 1900 << 2 << 28;
        QTest::newRow("2000-02") << 2000 << 2 << 29;
        QTest::newRow("2015-04") << 2015 << 4 << 30;
        QTest::newRow("2015-12") << 2015 << 12 << 31;
    }

    void daysOfMonth()
    {
        QFETCH(int, year);
        QFETCH(int, month);
        QFETCH(int, days);
        QCOMPARE(DaysInMonth(year, month), days);
        pencils().qty(1).total(5).on("2015-01-01").add();
        const QStringList list = rows(DailySalesStatement(QString::number(year), QString::number(month), u("所有仓库")));
        QCOMPARE(list.size(), days);
        QCOMPARE(list.last(), QStringLiteral("%1|0|0|0").arg(days));
    }

    void dailyRefusesWhatIsNoDate()
    {
        pencils().qty(1).total(5).on("2015-01-01").add();
        for (const auto &[year, month] : { std::pair{ "2015", "13" }, std::pair{ "2015", "x" }, std::pair{ "abc", "3" } }) {
            bool thrown = false;
            try {
                DailySalesStatement(u(year), u(month), u("所有仓库"));
            } catch (const AppError &) {
                thrown = true;
            }
            QVERIFY2(thrown, year);
        }
    }

    void shares_data()
    {
        QTest::addColumn<QString>("year");
        QTest::addColumn<QString>("month");
        QTest::addColumn<QString>("warehouse");
        QTest::addColumn<QStringList>("staff");
        QTest::newRow("month") << u("2015") << u("3") << u("所有仓库")
                               << QStringList{ u("李四|60|60.00%"), u("王五|40|40.00%") };
        // A person whose returns equal the sales has 0 and 0.00% of a total that is not 0.
        QTest::newRow("year") << u("2015") << u("所有月份") << u("所有仓库")
                              << QStringList{ u("李四|60|60.00%"), u("王五|40|40.00%"), u("赵六|0|0.00%") };
        QTest::newRow("all time") << u("所有年") << u("所有月份") << u("所有仓库")
                                  << QStringList{ u("李四|60|46.15%"), u("王五|70|53.85%"), u("赵六|0|0.00%") };
        // A total of 0 gives each row its whole share.
        QTest::newRow("total zero") << u("2015") << u("5") << u("所有仓库") << QStringList{ u("赵六|0|100.00%") };
        QTest::newRow("warehouse") << u("2015") << u("3") << u("东仓") << QStringList{ u("王五|40|100.00%") };
        QTest::newRow("empty warehouse") << u("2015") << u("3") << u("") << QStringList();
        QTest::newRow("no sales") << u("2014") << u("所有月份") << u("所有仓库") << QStringList();
        // A share that rounds to nothing reads 0.00%, not -0.00%.
        QTest::newRow("tiny negative share") << u("2017") << u("所有月份") << u("所有仓库")
                                             << QStringList{ u("李四|123456789|100.00%"), u("钱七|-130|0.00%") };
    }

    void shares()
    {
        QFETCH(QString, year);
        QFETCH(QString, month);
        QFETCH(QString, warehouse);
        QFETCH(QStringList, staff);
        pencils().qty(1).total(60).on("2015-03-01").partner("甲").add();
        pencils().qty(1).total(40).on("2015-03-31 23:59:59").warehouse("东仓").by("王五").partner("乙").add();
        pencils().qty(1).total(30).on("2016-01-01").by("王五").partner("乙").add();
        pencils().qty(1).total(25).on("2015-05-02").by("赵六").partner("").add();
        pencils(Books::salesReturn()).qty(1).total(25).on("2015-05-03").by("赵六").partner("").add();
        if (year == u("2017")) {
            pencils().qty(1).total(123456789).on("2017-02-01").partner("甲").add();
            pencils(Books::salesReturn()).qty(1).total(130).on("2017-02-02").by("钱七").partner("丙").add();
        }
        QCOMPARE(rows(ShareSalesStatement(ShareBy::Staff, year, month, warehouse)), staff);
        if (year == u("2015") && month == u("3") && !warehouse.isEmpty()) {
            const QStringList byCustomer = warehouse == u("东仓") ? QStringList{ u("乙|40|100.00%") }
                                                                  : QStringList{ u("乙|40|40.00%"), u("甲|60|60.00%") };
            QCOMPARE(rows(ShareSalesStatement(ShareBy::Customer, year, month, warehouse)), byCustomer);
        }
    }

    void monthlySheet()
    {
        const QString year = QString::number(QDate::currentDate().year());
        const QString thisMonth = QDate::currentDate().toString(u("yyyy-MM-15"));
        pencils().qty(5).total(100).on(thisMonth).add();
        pencils(Books::salesReturn()).qty(1).total(30).on(thisMonth).add();
        Db::exec(u("INSERT INTO userinfo (userId, userName, statright) VALUES ('kj', '会计', 0)"));
        open(u("kj"));
        w->open(Opener::MonthlySales);
        QCOMPARE(Prompt::texts(), QStringList{ u("对不起，您无此权限") });
        QVERIFY(!w->isCurrent(monthly->Page));
        delete w;
        w = nullptr;

        open(u("超级用户"));
        monthly->Strip[2]->click();   // 月销售统计
        QVERIFY(w->isCurrent(monthly->Page));
        QCOMPARE(monthly->YearBox->currentText(), year);
        QCOMPARE(monthly->WarehouseBox->currentText(), u("总仓库"));
        QCOMPARE(monthly->WarehouseBox->itemText(0), u("所有仓库"));
        const int m = QDate::currentDate().month();
        QCOMPARE(gridRows(monthly->Grid).value(m - 1), QStringLiteral("%1|70|100|-30").arg(m));
        QCOMPARE(monthly->Grid->footerText(u("月份")), u("合计"));
        QCOMPARE(monthly->Grid->footerText(u("实际销售金额")), u("70"));
        TPeriodChart *chart = monthly->Chart;
        QCOMPARE(chart->title(), year + u("年各月销售额统计"));
        QCOMPARE(chart->labels().value(m - 1), QString::number(m) + u("月"));
        for (int s = 0; s < TPeriodChart::SeriesCount; ++s)
            QCOMPARE(chart->pointCount(s), 12);
        QCOMPARE(chart->seriesColor(TPeriodChart::ReturnLine), QColor(Qt::red));
        QCOMPARE(chart->seriesTitle(TPeriodChart::OutBars), u("销售出货金额"));
        // A tick changed without a click (the Space key, an assistive tool) changes the chart.
        monthly->ContentItems[1]->setChecked(true);
        QVERIFY(chart->isShown(TPeriodChart::OutBars));
        monthly->ContentItems[1]->setFocus();
        QTest::keyClick(monthly->ContentItems[1], Qt::Key_Space);
        QVERIFY(!chart->isShown(TPeriodChart::OutBars));
        // Defaults: bars of the actual amount only.
        QVERIFY(chart->isShown(TPeriodChart::ActualBars));
        QVERIFY(!chart->isShown(TPeriodChart::OutBars) && !chart->isShown(TPeriodChart::ActualLine));

        // Lines of the goods-out and return amounts; a year box change reruns the statistics.
        monthly->ModeItems[1]->click();
        monthly->ContentItems[0]->click();
        monthly->ContentItems[1]->click();
        monthly->ContentItems[2]->click();
        QVERIFY(!chart->isShown(TPeriodChart::ActualBars) && !chart->isShown(TPeriodChart::ActualLine));
        QVERIFY(chart->isShown(TPeriodChart::OutLine) && chart->isShown(TPeriodChart::ReturnLine));
        monthly->WarehouseBox->setEditText(u("东仓"));
        QCOMPARE(gridRows(monthly->Grid).value(m - 1), QStringLiteral("%1|0|0|0").arg(m));
        QVERIFY(chart->isShown(TPeriodChart::OutLine));

        // Leaving stores the choice; the next showing restores it and refills the boxes.
        w->open(Opener::DailySales);
        QVERIFY(w->isCurrent(daily->Page));
        const IniFile ini(Usettings::iniPath());
        QCOMPARE(ini.readInteger(u("Sys"), u("XSFS")), 1);
        QCOMPARE(ini.readString(u("Sys"), u("XSNR1")), u("0"));
        QCOMPARE(ini.readString(u("Sys"), u("XSNR2")), u("1"));
        QCOMPARE(ini.readString(u("Sys"), u("XSNR3")), u("1"));
        QVERIFY(!ini.valueExists(u("Sys"), u("DAYXSFS")));
        w->open(Opener::MonthlySales);
        QVERIFY(monthly->ModeItems[1]->isChecked());
        QVERIFY(!monthly->ContentItems[0]->isChecked() && monthly->ContentItems[2]->isChecked());
        QCOMPARE(monthly->WarehouseBox->currentText(), u("总仓库"));
        QCOMPARE(gridRows(monthly->Grid).value(m - 1), QStringLiteral("%1|70|100|-30").arg(m));

        // Nothing ticked leaves the chart empty while the sheet is open; the next showing ticks the first.
        monthly->ContentItems[1]->click();
        monthly->ContentItems[2]->click();
        for (int s = 0; s < TPeriodChart::SeriesCount; ++s)
            QVERIFY(!chart->isShown(s));
        w->open(Opener::StaffSales);
        w->open(Opener::MonthlySales);
        QVERIFY(monthly->ContentItems[0]->isChecked());
        QVERIFY(chart->isShown(TPeriodChart::ActualLine));

        // The print shows its preview and returns.
        ModalAnswerer answer;
        monthly->PrintButton->click();
        QCOMPARE(answer.count(), 1);
        QVERIFY(Prompt::texts().isEmpty());
        // The export writes the grid under the chart's title.
        QStringList opened;
        TOLEExcel::setTestHook(home->file(u("export")), [&](const QString &file) { opened << file; });
        monthly->ExcelButton->click();
        TOLEExcel::setTestHook(QString(), {});
        QCOMPARE(opened.size(), 1);
        QCOMPARE(XlsxRead::firstSheet(opened.first()).value(u("B1")).value, chart->title());
        // The workbook is named after its title, set after the export connected.
        QVERIFY2(QFileInfo(opened.first()).fileName().startsWith(chart->title() + u("_")), qPrintable(opened.first()));
        // The arrears windows are not built here: their buttons only test the right.
        monthly->Strip[3]->click();
        QVERIFY(w->isCurrent(monthly->Page));
    }

    void dailySheet()
    {
        pencils().qty(2).total(10.5).on("2024-02-29").add();
        pencils().qty(1).total(3.25).on("2024-02-29").warehouse("东仓").add();
        open(u("超级用户"));
        w->open(Opener::DailySales);
        QCOMPARE(daily->MonthBox->currentText(), QString::number(QDate::currentDate().month()));
        daily->YearBox->setEditText(u("2024"));
        daily->MonthBox->setEditText(u("2"));
        daily->WarehouseBox->setEditText(u("所有仓库"));
        emit daily->WarehouseBox->activated(0);
        QCOMPARE(daily->Grid->rowCount(), 29);
        QCOMPARE(gridRows(daily->Grid).last(), u("29|13.75|13.75|0"));
        QCOMPARE(daily->Chart->title(), u("2024年2月各日销售额统计"));
        QCOMPARE(daily->Chart->labels().last(), u("29日"));
        QCOMPARE(daily->Grid->footerText(u("销售出货金额")), u("13.75"));

        // A month that is none: the error box, and the sheet keeps what it showed.
        daily->MonthBox->setEditText(u("13"));
        emit daily->MonthBox->activated(0);
        QCOMPARE(Prompt::texts().size(), 1);
        QCOMPARE(daily->Grid->rowCount(), 29);
        QCOMPARE(daily->Chart->title(), u("2024年2月各日销售额统计"));
        // An empty month box does nothing.
        Prompt::clearRecords();
        daily->MonthBox->setEditText(QString());
        emit daily->MonthBox->activated(0);
        QVERIFY(Prompt::texts().isEmpty());
        QCOMPARE(daily->Grid->rowCount(), 29);
    }

    void shareSheets()
    {
        const QDate today = QDate::currentDate();
        const QByteArray day = today.toString(u("yyyy-MM-dd")).toUtf8();
        pencils().qty(1).total(60).on(QString::fromUtf8(day)).by("超级用户").partner("").add();
        pencils().qty(1).total(40).on(QString::fromUtf8(day)).by("王五").partner("乙").add();
        open(u("超级用户"));
        w->open(Opener::StaffSales);
        QVERIFY(w->isCurrent(staff->Page));
        QCOMPARE(staff->MonthBox->currentText(), QString::number(today.month()));
        QCOMPARE(staff->YearBox->itemText(staff->YearBox->count() - 1), u("所有年"));
        QCOMPARE(staff->MonthBox->itemText(12), u("所有月份"));
        QCOMPARE(gridRows(staff->Grid), QStringList({ u("王五|40|40.00%"), u("超级用户|60|60.00%") }));
        QCOMPARE(staff->Grid->footerText(u("销售金额")), u("100"));
        QCOMPARE(staff->Chart->title(), QStringLiteral("%1年%2月总仓库各员工销售成绩统计").arg(today.year()).arg(today.month()));
        QCOMPARE(staff->Chart->sliceLabel(1), u("超级用户 60.00%"));

        // All years: the month box is locked at all months.
        staff->YearBox->setEditText(u("所有年"));
        QCOMPARE(staff->MonthBox->currentText(), u("所有月份"));
        QVERIFY(!staff->MonthBox->isEnabled());
        QCOMPARE(staff->Chart->title(), u("所有年所有月份总仓库各员工销售成绩统计"));
        QCOMPARE(staff->Grid->rowCount(), 2);
        staff->YearBox->setEditText(u("1999"));
        QVERIFY(staff->MonthBox->isEnabled());
        QVERIFY(staff->Grid->isEmpty());
        QVERIFY(staff->Grid->footerText(u("员工")).isEmpty());
        QCOMPARE(staff->Chart->sliceCount(), 0);

        // Customers: an empty name is 未知客户 in the chart only; bars first, then the pie.
        w->open(Opener::CustomerSales);
        QVERIFY(w->isCurrent(customers->Page));
        QCOMPARE(gridRows(customers->Grid), QStringList({ u("|60|60.00%"), u("乙|40|40.00%") }));
        QCOMPARE(customers->Chart->barLabels(), QStringList({ u("未知客户"), u("乙") }));
        QVERIFY(customers->Chart->barsShown() && !customers->Chart->pieShown());
        // The bars carry their values, placed by the chart as the period charts' are, with a tooltip.
        QTRY_COMPARE(customers->Chart->valueLabels().size(), 2);
        QCOMPARE(customers->Chart->valueLabels().value(0).text, u("60"));
        QCOMPARE(customers->Chart->valueLabels().value(1).text, u("40"));
        const QRectF forty = customers->Chart->valueLabels().value(1).box;
        QCOMPARE(customers->Chart->toolTipAt(forty.center() + QPointF(0, forty.height())), u("乙 销售金额：40"));
        customers->ModeItems[1]->click();
        QVERIFY(!customers->Chart->barsShown() && customers->Chart->pieShown());
        QCOMPARE(customers->Chart->sliceLabel(0), u("未知客户 60.00%"));
        QCOMPARE(customers->Chart->legendTexts(), QStringList({ u("未知客户 60.00%"), u("乙 40.00%") }));
        QVERIFY(customers->Chart->title().endsWith(u("总仓库客户销售统计")));
    }

    // The customer chart after each change of the boxes and of its display mode: one value label
    // per bar, none over the pie, and nothing left of an earlier query.
    void customerChartRedraws()
    {
        pencils().qty(1).total(2175).on("2026-12-03").partner("客户乙").add();
        pencils().qty(1).total(905).on("2026-12-04").partner("王五").add();
        for (const auto &[name, amount] : { std::pair{ "甲", 1762.0 }, std::pair{ "丙", 1449.0 }, std::pair{ "丁", 918.0 },
                                             std::pair{ "戊", 623.0 }, std::pair{ "己", 222.0 } })
            pencils().qty(1).total(amount).on("2025-05-06").partner(u(name)).add();
        pencils(Books::salesReturn()).qty(1).total(130).on("2025-05-07").partner("庚").add();
        // Its label is wider than its bar, and covers no other.
        pencils().qty(1).total(16903695164.42).on("2024-01-02").partner("大客户").add();
        open(u("超级用户"));
        w->open(Opener::CustomerSales);
        TShareChart *chart = customers->Chart;
        // What the chart draws of its own: value labels and pie labels.
        const auto drawn = [&] {
            QStringList out;
            for (QGraphicsItem *item : chart->scene()->items())
                if (auto *text = dynamic_cast<QGraphicsSimpleTextItem *>(item); text && text->isVisible())
                    out << text->text();
            out.sort();
            return out;
        };
        const auto step = [&](const char *year, const char *month, int mode) {
            customers->YearBox->setEditText(u(year));
            if (customers->MonthBox->isEnabled())
                customers->MonthBox->setEditText(u(month));
            customers->ModeItems[mode]->setChecked(true);
            QCoreApplication::processEvents();
        };
        const QStringList december{ u("2175"), u("905") };
        const QStringList all{ u("-130"), u("1449"), u("16903695164.42"), u("1762"), u("2175"), u("222"), u("623"), u("905"), u("918") };
        step("2026", "12", 0);
        QCOMPARE(drawn(), QStringList({ u("2175"), u("905") }));
        step("所有年", "", 0);
        QCOMPARE(drawn(), all);
        // The pie: at most one label per slice of a positive amount, and none of the bars'.
        step("所有年", "", 1);
        const QStringList pie = drawn();
        QVERIFY(!pie.isEmpty() && pie.size() <= 8);
        QCOMPARE(QSet<QString>(pie.begin(), pie.end()).size(), pie.size());
        for (const QString &text : pie)
            QVERIFY2(text.contains(u("%")), qPrintable(text));
        step("2026", "12", 0);
        QCOMPARE(drawn(), december);
        step("202", "12", 0);
        step("2026", "12", 0);
        QCOMPARE(drawn(), december);
    }

    // Hundreds of customers of a month, one of them with more returned than bought.
    void manyCustomers()
    {
        const QByteArray day = QDate::currentDate().toString(u("yyyy-MM-dd")).toUtf8();
        Db::Transaction tx;
        for (int i = 0; i < 300; ++i)
            pencils().qty(1).total(i < 10 ? 500 : 1 + i % 7).on(QString::fromUtf8(day)).by("王五").partner(u("客户%1").arg(i, 3, 10, QLatin1Char('0'))).add();
        pencils(Books::salesReturn()).qty(1).total(400).on(QString::fromUtf8(day)).by("王五").partner("退货多").add();
        tx.commit();
        open(u("超级用户"));
        w->open(Opener::CustomerSales);
        // A choice made without a click (an assistive tool) changes the chart too.
        QVERIFY(customers->Chart->barsShown());
        // Bars of a few pixels each carry no value labels: they would lie on each other.
        QVERIFY(customers->Chart->valueLabels().isEmpty());
        customers->ModeItems[1]->setChecked(true);
        QVERIFY(customers->Chart->pieShown() && !customers->Chart->barsShown());

        // The pie is filled in one step: slices added one by one lay the chart out again for each.
        auto *pie = qobject_cast<QPieSeries *>(customers->Chart->chart()->series().value(0));
        QVERIFY(pie);
        int steps = 0;
        connect(pie, &QPieSeries::added, this, [&] { ++steps; });
        customers->WarehouseBox->setEditText(u("所有仓库"));
        QCOMPARE(steps, 1);
        QCOMPARE(customers->Chart->sliceCount(), 301);
        QCoreApplication::processEvents();

        // Labels and legend carry the grid's share, the negative customer's too.
        QHash<QString, QString> labelOf;
        QString negative;
        for (int r = 0; r < customers->Grid->rowCount(); ++r) {
            const QString name = customers->Grid->value(r, u("客户")).toString();
            labelOf[name] = name + u(" ") + customers->Grid->value(r, u("所占百分比")).toString();
            if (name == u("退货多"))
                negative = labelOf[name];
        }
        QVERIFY(negative.startsWith(u("退货多 -")));
        // Hundreds of entries leave the legend no room to name any: it names the one the pie cannot show.
        QCOMPARE(customers->Chart->legendTexts(), QStringList{ negative });
        const QList<QPair<QString, QRectF>> labels = customers->Chart->pieLabels();
        QVERIFY2(labels.size() >= 10, qPrintable(QString::number(labels.size())));
        const QRectF room = customers->Chart->chart()->rect();
        for (int i = 0; i < labels.size(); ++i) {
            QCOMPARE(labels[i].first, labelOf.value(labels[i].first.section(QLatin1Char(' '), 0, 0)));
            QVERIFY(labels[i].first != negative);
            QVERIFY(room.contains(labels[i].second));
            for (int j = 0; j < i; ++j)
                QVERIFY2(!labels[i].second.intersects(labels[j].second), qPrintable(labels[i].first + u(" / ") + labels[j].first));
        }
        for (int i = 0; i < customers->Chart->sliceCount(); ++i)
            QCOMPARE(customers->Chart->sliceLabel(i), labelOf.value(customers->Chart->sliceLabel(i).section(QLatin1Char(' '), 0, 0)));

        // The bars again: no pie label stays behind.
        customers->ModeItems[0]->setChecked(true);
        QVERIFY(customers->Chart->barsShown());
        QVERIFY(customers->Chart->pieLabels().isEmpty());
    }
};

QTEST_MAIN(TestSalesStats)
#include "tst_salesstats.moc"
