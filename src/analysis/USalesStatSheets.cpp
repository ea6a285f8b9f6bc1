// The sales statistics sheets: the monthly and daily twins, the staff and customer twins, and the
// strip, lists, grid and print they share. Every statistic is one statement, rebuilt on each change.
#include "analysis/USalesStatSheets.h"

#include "analysis/UGridExport.h"
#include "analysis/USalesCharts.h"
#include "data/UPeriodSelector.h"
#include "grid/DataGrid.h"
#include "prompt/Guard.h"
#include "report/GridPrinter.h"
#include "shell/Names.h"
#include "shell/SharedLists.h"
#include "shell/SheetHost.h"
#include "widgets/Forms.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QVBoxLayout>

using Forms::named;

namespace {

// Every filter box of these sheets comes from Forms::editCombo with the same width argument, 90; a
// few callers then widen it with setMinimumWidth.
QComboBox *combo(QWidget *parent, const char *name) { return Forms::editCombo(parent, QString::fromLatin1(name), 90); }

// The label is created in the buddy's parent widget, so the buddy must already have a parent.
// setBuddy passes the label's keyboard focus on to the box.
QLabel *caption(const QString &text, QWidget *buddy)
{
    auto *l = new QLabel(text, buddy->parentWidget());
    l->setBuddy(buddy);
    return l;
}

// The field name doubles as the column title. maxDecimals stays at -1, the column's default,
// unless a caller passes a limit.
GridColumn column(const QString &field, int width, int maxDecimals = -1)
{
    GridColumn c;
    c.field = field;
    c.title = field;
    c.width = width;
    c.maxDecimals = maxDecimals;
    return c;
}

// Returns one number per grid row, in row order, so the list lines up with the labels that load
// returns. A value that does not convert to a number counts as 0. The grid must be fully fetched
// first; load does that.
QList<double> amounts(DataGrid *grid, const QString &field)
{
    QList<double> out;
    for (int r = 0; r < grid->rowCount(); ++r)
        out << grid->value(r, field).toDouble();
    return out;
}

// These three names are at once the grid fields, the column titles, the fields summed in the
// footer and the fields the chart's amounts are read from.
const QString Actual = QStringLiteral("实际销售金额");
const QString Out = QStringLiteral("销售出货金额");
const QString Back = QStringLiteral("销售退货金额");

} // namespace

// ---- What the four sheets share ----

TSalesStatSheet::TSalesStatSheet(SheetHost &host, QWidget *page, const QString &name, const char *toMonthly,
                                 const char *toStaff)
    : QWidget(page), Page(page), m_host(host)
{
    // The six strip buttons are the same on all four sheets except for the object names of the
    // staff and monthly buttons, which the caller supplies.
    setObjectName(name);
    const struct {
        const char *name;
        const char *caption;
        Opener opener;
    } strip[] = {
        { toStaff, "员工销售统计", Opener::StaffSales },
        { "NKHXSTJ", "客户销售统计", Opener::CustomerSales },
        { toMonthly, "月销售统计", Opener::MonthlySales },
        { "KHQKTJ", "客户欠款统计", Opener::CustomerArrears },
        { "GHSQKTJ", "供货商欠款统计", Opener::SupplierArrears },
        { "NRXSTJ", "日销售统计", Opener::DailySales },
    };
    // Each button opens its sheet through the host. The opener is copied into a local so that the
    // lambda captures it by value and not the loop's entry.
    for (const auto &s : strip) {
        QPushButton *b = Forms::button(this, s.name, QString::fromUtf8(s.caption));
        const Opener opener = s.opener;
        Guard::connect(b, &QPushButton::clicked, this, [this, opener] { m_host.open(opener); });
        // Strip keeps the buttons in table order; layOut lays them out in that order.
        Strip << b;
    }
    Forms::fillPage(page, this);
}

// Needs Grid and the chart to exist already, so it runs after makeGrid and after the chart is
// made.
void TSalesStatSheet::layOut(QHBoxLayout *top, QWidget *chart, int gridWidth)
{
    auto *strip = new QHBoxLayout;
    for (QPushButton *b : Strip)
        strip->addWidget(b);
    strip->addStretch();
    auto *split = new QSplitter(this);
    split->addWidget(Grid);
    split->addWidget(chart);
    // Only the chart stretches: when the sheet widens, the grid keeps its width and the chart
    // takes the rest.
    split->setStretchFactor(1, 1);
    // These are starting widths, for example 420 for the grid of the monthly and daily sheets
    // beside 900 for the chart; the splitter shares them out to fit.
    split->setSizes({ gridWidth, 900 });
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(strip);
    layout->addLayout(top);
    layout->addWidget(split, 1);
}

void TSalesStatSheet::makeGrid(const char *grid, const char *print, const char *excel)
{
    // The grid must exist before layOut and load use it, so every constructor calls makeGrid
    // first.
    Grid = named(new DataGrid(this), QString::fromLatin1(grid));
    // A month has at most 31 rows: the footer adds them instead of running the statement twice.
    PrintButton = Forms::button(this, print, QStringLiteral("打印"));
    ExcelButton = Forms::button(this, excel, QStringLiteral("导出EXCEL"));
    Guard::connect(PrintButton, &QPushButton::clicked, this, [this] { printGrid(); });
    Guard::connect(ExcelButton, &QPushButton::clicked, this, [this] { exportGrid(); });
}

QGroupBox *TSalesStatSheet::makeModeGroup(const char *name, const char *first, const char *second)
{
    ModeGroup = named(new QGroupBox(QStringLiteral("显示方式"), this), QString::fromLatin1(name));
    auto *modeLayout = new QHBoxLayout(ModeGroup);
    auto *modeButtons = new QButtonGroup(ModeGroup);
    // The radio buttons are named after the group with their index appended: name0 for the first,
    // name1 for the second.
    for (const char *item : { first, second }) {
        auto *b = named(new QRadioButton(QString::fromUtf8(item), ModeGroup),
                        QString::fromLatin1(name) + QString::number(ModeItems.size()));
        modeButtons->addButton(b);
        modeLayout->addWidget(b);
        ModeItems << b;
    }
    // The first choice is ticked before the toggled handlers are connected, so building the group
    // draws nothing.
    ModeItems[0]->setChecked(true);
    // A choice changed by the keyboard or an assistive tool counts as much as a click; the radio
    // button that goes off says nothing, the one that comes on redraws.
    for (QRadioButton *b : ModeItems)
        Guard::connect(b, &QRadioButton::toggled, this, [this, b] {
                    // While presetFilters runs, m_filling silences the redraw; SheetShow runs
                    // Statistics once afterwards.
                    if (b->isChecked() && !m_filling)
                        ModeClick();
                });
    return ModeGroup;
}

void TSalesStatSheet::exportGrid()
{
    // The export's title is the chart's current title, so it matches the last statement that ran.
    ExportTitledGrid(*Grid, chartTitle());
}

// columns is taken by value: the footers added here do not reach the caller's list.
QStringList TSalesStatSheet::load(const SqlPiece &statement, QList<GridColumn> columns, const QStringList &sums,
                                  const QString &labelField)
{
    // The columns are first set without footers, so that an empty result shows no total row.
    Grid->setColumns(columns);
    Grid->setQuery(statement.sql, statement.values);
    if (!Grid->isEmpty()) {
        // With rows, the first column's footer reads 合计 and every field named in sums is totalled.
        // For example, sums {销售金额} totals only that column.
        columns[0].footer = GridColumn::Footer::Text;
        columns[0].footerText = QStringLiteral("合计");
        for (GridColumn &c : columns)
            if (sums.contains(c.field))
                c.footer = GridColumn::Footer::Sum;
        Grid->setColumns(columns);
    }
    // Every row is fetched before the labels are read, because rowCount counts only the rows
    // fetched so far.
    Grid->fetchAll();
    QStringList labels;
    for (int r = 0; r < Grid->rowCount(); ++r)
        labels << Grid->value(r, labelField).toString();
    return labels;
}

// Done resets the flag even if fill throws. A nested call clears the flag when the inner fill
// ends, so these calls must not be nested.
void TSalesStatSheet::whileFilling(const std::function<void()> &fill)
{
    m_filling = true;
    struct Done {
        bool &flag;
        ~Done() { flag = false; }
    } done{ m_filling };
    fill();
}

void TSalesStatSheet::SheetShow()
{
    // The filters are preset with their handlers muted, so filling them runs the statement once at
    // the end, not on every change.
    m_host.clearcolumns();
    whileFilling([this] { presetFilters(); });
    Statistics();
}

void TSalesStatSheet::fillYears(QComboBox *box, const QString &after)
{
    // The years come from the 出库日期 field of ypck. `after`, for example the share sheets' text for
    // all years, goes last.
    QStringList years = TPeriodSelector::YearsOf({ { QStringLiteral("ypck"), QStringLiteral("出库日期") } });
    if (!after.isEmpty())
        years << after;
    box->clear();
    box->addItems(years);
}

void TSalesStatSheet::printGrid()
{
    GridPrinter printer(*Grid);
    GridPrintOptions &o = printer.options();
    // The grid is scaled to the page width, and the chart's title prints above it in place of the
    // left and centre page header.
    o.fitToPageWidth = true;
    o.textBefore = chartTitle();
    o.pageHeader.left.clear();
    o.pageHeader.center.clear();
    printer.preview(m_host.dialogParent());
}

// ---- The monthly and daily sheets ----

const PeriodSheetNames MonthlySheetNames{
    false, "MonthlySalesSheet", "Com_year", nullptr, "comcktj", "选择年度:", "仓库:",
    "RBXSFS", "CGXSNR", "DBGridEh9", "spSkinButton12", "btxstjexcel", "Chart1",
    "spSkinButton22", "spSkinButton20",
    Usettings::XSFS, { Usettings::XSNR1, Usettings::XSNR2, Usettings::XSNR3 }, Opener::MonthlySales,
};

// The leading true marks the daily sheet: only it builds a month box, and its boxes answer to
// activated instead of editTextChanged.
const PeriodSheetNames DailySheetNames{
    true, "DailySalesSheet", "comdayyear", "comdaymonth", "comdaycktj", "选择年度:", "选择仓库:",
    "RBDAYXSFS", "CGDAYXSNR", "DBGridEh11", "BTDAYTJPRINT", "btRTJExcel", "Chart4",
    "spSkinButton39", "spSkinButton37",
    Usettings::DAYXSFS, { Usettings::DAYXSNR1, Usettings::DAYXSNR2, Usettings::DAYXSNR3 }, Opener::DailySales,
};

// The order of these steps matters. layOut needs the grid and the chart, and connectHandlers needs
// every box and check box.
TPeriodStatSheet::TPeriodStatSheet(const PeriodSheetNames &names, SheetHost &host, QWidget *page)
    : TSalesStatSheet(host, page, QString::fromLatin1(names.sheet), names.toMonthly, names.toStaff), N(names)
{
    auto *top = new QHBoxLayout;
    buildFilters(top);
    top->addWidget(makeModeGroup(N.mode, "柱状显示", "曲线显示"));
    buildContentGroup();
    top->addWidget(ContentGroup);
    makeGrid(N.grid, N.print, N.excel);
    Chart = new TPeriodChart(QString::fromLatin1(N.chart), this);
    top->addWidget(PrintButton);
    top->addWidget(ExcelButton);
    top->addStretch();
    layOut(top, Chart, 420);
    connectHandlers();

    // The exit hook saves the mode and the ticks that presetFilters reads back on the next show.
    host.setSheetHooks(page, [this] { SheetShow(); }, [this] { SheetExit(); });
    host.registerOpener(N.opener, [this] { m_host.activateSheet(Page); });
}

void TPeriodStatSheet::buildFilters(QHBoxLayout *top)
{
    auto *filters = new QHBoxLayout;
    YearBox = combo(this, N.year);
    filters->addWidget(caption(QString::fromUtf8(N.yearCaption), YearBox));
    filters->addWidget(YearBox);
    // On the monthly sheet MonthBox stays null; later code checks N.daily or the pointer before
    // using it.
    MonthBox = nullptr;
    if (N.daily) {
        MonthBox = combo(this, N.month);
        MonthBox->setMinimumWidth(50);
        for (int m = 1; m <= 12; ++m)
            MonthBox->addItem(QString::number(m));
        filters->addWidget(caption(QStringLiteral("选择月:"), MonthBox));
        filters->addWidget(MonthBox);
    }
    WarehouseBox = combo(this, N.warehouse);
    WarehouseBox->setMinimumWidth(110);
    filters->addWidget(caption(QString::fromUtf8(N.warehouseCaption), WarehouseBox));
    filters->addWidget(WarehouseBox);
    top->addLayout(filters);
}

void TPeriodStatSheet::buildContentGroup()
{
    ContentGroup = named(new QGroupBox(QStringLiteral("显示内容"), this), QString::fromLatin1(N.content));
    auto *contentLayout = new QHBoxLayout(ContentGroup);
    for (const char *item : { "实际销售金额", "销售出货金额", "销售退货金额" }) {
        auto *b = named(new QCheckBox(QString::fromUtf8(item), ContentGroup),
                        QString::fromLatin1(N.content) + QString::number(ContentItems.size()));
        contentLayout->addWidget(b);
        ContentItems << b;
    }
    // The first amount is ticked by default, so the chart starts with one series shown.
    ContentItems[0]->setChecked(true);
}

void TPeriodStatSheet::connectHandlers()
{
    // activated fires only when the user picks an item, so the setEditText calls in presetFilters
    // do not rerun the statement on the daily sheet.
    if (N.daily) {
        for (QComboBox *box : { YearBox, MonthBox, WarehouseBox })
            Guard::connect(box, qOverload<int>(&QComboBox::activated), this, [this] { Statistics(); });
    } else {
        // editTextChanged also fires while the user types, so each keystroke reruns the statement
        // unless the sheet is filling.
        for (QComboBox *box : { YearBox, WarehouseBox })
            connect(box, &QComboBox::editTextChanged, this, Guard::guarded([this] {
                        if (!m_filling)
                            Statistics();
                    }));
    }
    // A tick only changes which series are shown; the statement does not run again.
    for (QCheckBox *b : ContentItems)
        Guard::connect(b, &QCheckBox::toggled, this, [this] {
                    if (!m_filling)
                        ModeClick();
                });
}

void TPeriodStatSheet::presetFilters()
{
    const QDate today = QDate::currentDate();
    fillYears(YearBox);
    YearBox->setEditText(QString::number(today.year()));
    if (MonthBox)
        MonthBox->setEditText(QString::number(today.month()));
    SharedLists::fillWarehousesAtDefault(WarehouseBox, SharedLists::WarehouseHead::AllThenMain);

    const IniFile &ini = m_host.settings();
    // A stored mode of 1 selects lines; any other value, including none, selects bars.
    ModeItems.value(Usettings::read(ini, N.modeKey) == 1 ? 1 : 0)->setChecked(true);
    bool any = false;
    for (int i = 0; i < 3; ++i) {
        ContentItems[i]->setChecked(Usettings::read(ini, N.tickKeys[i]));
        any = any || ContentItems[i]->isChecked();
    }
    // If the settings tick nothing, the first amount is ticked, so the chart never starts empty.
    if (!any)
        ContentItems[0]->setChecked(true);
}

void TPeriodStatSheet::SheetExit()
{
    IniFile &ini = m_host.settings();
    // The index of the ticked mode is stored, which is the value presetFilters expects.
    Usettings::writeBack(ini, N.modeKey, ModeItems[1]->isChecked() ? 1 : 0);
    for (int i = 0; i < 3; ++i)
        Usettings::writeBack(ini, N.tickKeys[i], ContentItems[i]->isChecked());
}

QString TPeriodStatSheet::chartTitle() const { return Chart->title(); }

void TPeriodStatSheet::Statistics()
{
    const QString year = YearBox->currentText();
    SqlPiece statement;
    QString title;
    if (N.daily) {
        const QString month = MonthBox->currentText();
        // The daily sheet needs both a year and a month; the monthly statement runs even with an
        // empty year.
        if (year.isEmpty() || month.isEmpty())
            return;
        statement = DailySalesStatement(year, month, WarehouseBox->currentText());
        title = DailyChartTitle(year, month);
    } else {
        statement = MonthlySalesStatement(year, WarehouseBox->currentText());
        title = MonthlyChartTitle(year);
    }
    const QString label = N.daily ? QStringLiteral("日") : QStringLiteral("月份");
    // The daily amounts have three places; the grid shows at most two.
    const int shown = N.daily ? 2 : -1;
    QStringList labels = load(statement,
                              { column(label, 40), column(Actual, 80, shown), column(Out, 80, shown), column(Back, 80, shown) },
                              { Actual, Out, Back }, label);
    // The unit goes onto the chart's labels only, not into the grid: for example a month of 3
    // becomes "3月" and a day of 15 becomes "15日".
    const QString unit = N.daily ? QStringLiteral("日") : QStringLiteral("月");
    for (QString &l : labels)
        l += unit;
    Chart->setTitle(title);
    Chart->setPoints(labels, { amounts(Grid, Actual), amounts(Grid, Out), amounts(Grid, Back) });
    // setPoints refills the series, and ModeClick then shows the ones the mode and the ticks
    // choose.
    ModeClick();
}

void TPeriodStatSheet::ModeClick()
{
    // The second choice, 曲线显示, asks for lines; the three ticks go in the amounts' order.
    Chart->applyMode(ModeItems[1]->isChecked(),
                     { ContentItems[0]->isChecked(), ContentItems[1]->isChecked(), ContentItems[2]->isChecked() });
}

// ---- The staff and customer sheets ----

const ShareSheetNames StaffSheetNames{
    ShareBy::Staff, "StaffSalesSheet", "Com_peryear", "Com_permonth", "COMCKYGTJ", "DBGridEh8", "btygtjprint",
    "btygtlexcel", "Chart2", nullptr, "spSkinButton25", "spSkinButton23", Opener::StaffSales,
};

// Only the customer sheet names a mode group, so only its chart can switch to bars; the staff
// sheet always shows a pie.
const ShareSheetNames CustomerSheetNames{
    ShareBy::Customer, "CustomerSalesSheet", "comkhtjyear", "comkhtjmonth", "comckkhtj", "DBGridEh10", "spSkinButton19",
    "btkhtjEXcel", "Chart3", "SBKhxstjxsfs", "spSkinButton28", "spSkinButton26", Opener::CustomerSales,
};

TShareStatSheet::TShareStatSheet(const ShareSheetNames &names, SheetHost &host, QWidget *page)
    : TSalesStatSheet(host, page, QString::fromLatin1(names.sheet), names.toMonthly, names.toStaff), N(names)
{
    auto *top = new QHBoxLayout;
    YearBox = combo(this, N.year);
    MonthBox = combo(this, N.month);
    WarehouseBox = combo(this, N.warehouse);
    WarehouseBox->setMinimumWidth(110);
    top->addWidget(caption(QStringLiteral("选择年度:"), YearBox));
    top->addWidget(YearBox);
    top->addWidget(caption(QStringLiteral("选择月份:"), MonthBox));
    top->addWidget(MonthBox);
    top->addWidget(caption(QStringLiteral("仓库:"), WarehouseBox));
    top->addWidget(WarehouseBox);
    // Without a mode name no group is made, and ModeClick then leaves the chart as it is.
    if (N.mode)
        top->addWidget(makeModeGroup(N.mode, "柱状显示", "饼状显示"));
    makeGrid(N.grid, N.print, N.excel);
    top->addWidget(PrintButton);
    top->addWidget(ExcelButton);
    top->addStretch();
    Chart = new TShareChart(QString::fromLatin1(N.chart), N.mode != nullptr, this);

    layOut(top, Chart, 380);

    // All three boxes rerun the statement on every text change, including typing, unless the sheet
    // is filling.
    for (QComboBox *box : { YearBox, MonthBox, WarehouseBox })
        connect(box, &QComboBox::editTextChanged, this, Guard::guarded([this] {
                    if (!m_filling)
                        Statistics();
                }));

    // Only a show hook is set: nothing on these sheets is saved when they are left.
    host.setSheetHooks(page, [this] { SheetShow(); });
    host.registerOpener(N.opener, [this] { m_host.activateSheet(Page); });
}

void TShareStatSheet::presetFilters()
{
    const QDate today = QDate::currentDate();
    fillYears(YearBox, AllYearsText);
    YearBox->setEditText(QString::number(today.year()));
    MonthBox->clear();
    for (int m = 1; m <= 12; ++m)
        MonthBox->addItem(QString::number(m));
    // The all-months entry comes after 1 to 12, in the same way as the all-years entry after the
    // years.
    MonthBox->addItem(AllMonthsText);
    MonthBox->setEditText(QString::number(today.month()));
    SharedLists::fillWarehousesAtDefault(WarehouseBox, SharedLists::WarehouseHead::AllThenMain);
}

QString TShareStatSheet::chartTitle() const { return Chart->title(); }

void TShareStatSheet::Statistics()
{
    // All years means all months: the month box is set under whileFilling, so its editTextChanged
    // does not rerun Statistics in the middle of this call, and the box is disabled.
    if (YearBox->currentText() == AllYearsText) {
        if (MonthBox->currentText() != AllMonthsText)
            whileFilling([this] { MonthBox->setEditText(AllMonthsText); });
        MonthBox->setEnabled(false);
    } else {
        MonthBox->setEnabled(true);
    }
    const QString year = YearBox->currentText(), month = MonthBox->currentText(), warehouse = WarehouseBox->currentText();
    const SqlPiece statement = ShareSalesStatement(N.by, year, month, warehouse);
    const QString person = N.by == ShareBy::Staff ? QStringLiteral("员工") : QStringLiteral("客户");
    const QString money = QStringLiteral("销售金额");
    QStringList labels =
        load(statement, { column(person, 80), column(money, 80), column(QStringLiteral("所占百分比"), 100) }, { money }, person);
    // Empty customer names are renamed only in the chart's labels; the grid still shows them
    // empty.
    if (N.by == ShareBy::Customer)
        for (QString &name : labels)
            if (name.isEmpty())
                name = QStringLiteral("未知客户");
    Chart->setTitle(ShareChartTitle(N.by, year, month, warehouse));
    QStringList shares;
    // The shares are passed as the grid shows them, so the slice labels match the 所占百分比 column.
    for (int r = 0; r < Grid->rowCount(); ++r)
        shares << Grid->value(r, QStringLiteral("所占百分比")).toString();
    Chart->setSlices(labels, amounts(Grid, money), shares);
    ModeClick();
}

void TShareStatSheet::ModeClick()
{
    // The first choice, 柱状显示, asks for bars; without a mode group the chart keeps its pie.
    if (ModeGroup)
        Chart->showBars(ModeItems[0]->isChecked());
}
