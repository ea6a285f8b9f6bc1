// The stock and profit sheet of the main window: stock view and product profit over one grid,
// its presets, the search panel, the stock alarm and the sales-cost switch.
#include "analysis/UStockSheet.h"

#include "analysis/UGridExport.h"

#include "data/Udjdy.h"
#include "data/UProductBoxes.h"

#include "analysis/UStockProfit.h"
#include "shell/Names.h"
#include "shell/SharedLists.h"
#include "shell/SheetHost.h"
#include "data/Ukcdd.h"
#include "data/Usettings.h"
#include "db/Db.h"
#include "grid/DataGrid.h"
#include "keys/FocusHooks.h"
#include "keys/KeyPanel.h"
#include "data/ULookup.h"
#include "data/UPeriodSelector.h"
#include "prompt/Guard.h"
#include "prompt/Prompt.h"
#include "widgets/Forms.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QSet>
#include <QVBoxLayout>

#include <cmath>

using Forms::named;

namespace {

const QString StockField = QStringLiteral("仓库库存数");

// Column numbers of the grid, in the order of the query's fields.
enum : int { ColAllInQty = 4, ColAllInAmount = 7, ColAllOutQty = 12, ColAllOutAmount = 15, ColAllCost = 20,
             ColWarehouseCost = 21, ColPeriodCost = 22, ColAllProfit = 23, ColRate = 26, ColAllStock = 27,
             ColAllStockValue = 28 };

// The six cost and profit columns show the books' four decimals at most.
const QList<int> MoneyColumns{ 20, 21, 22, 23, 24, 25 };

// The cells that the stock alarm paints.
const QStringList AlarmFields{ QStringLiteral("商品大类"), QStringLiteral("商品名称"), QStringLiteral("商品规格"),
                               QStringLiteral("商品编码"), StockField, QStringLiteral("所有仓库累计库存数") };

} // namespace

// The builders run in a fixed order because each uses widgets made by an earlier one:
// buildToolButtons makes ToolBox, which parents the options; buildGrid makes the Grid that the
// alarm paints; the find panel's boxes and Period must exist before setGridColumns,
// connectHandlers and the two key panels refer to them.
TStockSheet::TStockSheet(SheetHost &host, QWidget *page)
    : QWidget(page), Page(page), m_host(host), m_tools(host, this, QStringLiteral("库存查看"), "BGGCKKC", "BGGSPKC")
{
    setObjectName(QStringLiteral("StockSheet"));
    buildToolButtons();
    // The grid before the alarm, which paints it.
    buildGrid();
    buildToolOptions();
    buildFindPanel();
    setGridColumns();
    PlaceStockSheet(this, page, ToolBox, FindPanel, Grid);
    connectHandlers();
    bindKeys();
    bindFindKeys();

    // Entering the sheet leaves the ledger and partner grids to rebuild their columns.
    host.setSheetHooks(page, [this] { m_host.clearcolumns(); });
    // One sheet serves both openers: enter(true) shows the stock view and enter(false) shows
    // product profit, over the same grid and columns.
    host.registerOpener(Opener::StockView, [this] { enter(true); });
    host.registerOpener(Opener::ProductProfit, [this] { enter(false); });
}

// ---- Building the sheet ----

void TStockSheet::buildToolButtons()
{
    // ToolBox and the per-warehouse and product-stock buttons come ready-made from m_tools; every
    // other tool button is created here as a child of ToolBox.
    ToolBox = named(m_tools.box, QStringLiteral("spSkinGroupBox19"));
    PerWarehouseButton = m_tools.perWarehouse;
    ProductStockButton = m_tools.productStock;
    auto button = [this](const char *name, const QString &caption) { return Forms::button(ToolBox, name, caption); };
    CommissionButton = button("btspygTC", QStringLiteral("员工提成"));
    ProfitByProductButton = button("BTKCSPLR", QStringLiteral("按商品统计利润"));
    ProfitByCustomerButton = button("btKHLR", QStringLiteral("按客户统计利润"));
    ProfitByStaffButton = button("btspyglr", QStringLiteral("按员工统计利润"));
    // The picture buttons name themselves in a tip.
    for (QPushButton *b : { PerWarehouseButton, ProductStockButton, CommissionButton, ProfitByProductButton,
                            ProfitByCustomerButton, ProfitByStaffButton })
        b->setToolTip(b->text());
    // These captions name their keys; bindKeys binds F5, F8, F9, F6, F7 and Return to the same
    // handlers on the main key panel.
    OpenFindButton = button("BtnFindXSTJ", QStringLiteral("查询(F5)"));
    ExcelButton = button("spSkinButton10", QStringLiteral("导出EXCEL(F8)"));
    PrintButton = button("spSkinButton9", QStringLiteral("打印(F9)"));
    YearPresetButton = button("SBKCALL", QStringLiteral("全部商品本年统计(F6)"));
    MonthPresetButton = button("sbqbspbytj", QStringLiteral("全部商品本月统计(F7)"));
    WarehouseOkButton = button("BFindCKCX", QStringLiteral("确定(Enter)"));
}

void TStockSheet::buildGrid()
{
    Grid = named(new DataGrid(this), QStringLiteral("DBGridEh3"));
    // Per product the rows are few and the statement dear: the footer adds the fetched rows.
    Grid->setToolTip(QStringLiteral("按 CTRL 或 SHIFT 键实现隔行选取多条记录"));
}

void TStockSheet::buildToolOptions()
{
    // Products whose warehouse stock is below the threshold.
    m_tools.addAlarm(Grid, { "Rbkcbj", "plkcbj", "EDKCSL", Usettings::kcbj, Usettings::kcsl, StockField, AlarmFields });
    // addAlarm must already have set m_tools.alarm; its check, panel and count edit are copied
    // into members so that the layout below and bindKeys can place and reach them.
    AlarmCheck = m_tools.alarm->check;
    AlarmPanel = m_tools.alarm->panel;
    AlarmCountEdit = m_tools.alarm->count;
    SalesCostCheck = named(new QCheckBox(QStringLiteral("显示销售成本统计"), ToolBox), QStringLiteral("RBXSCB"));
    // The toolbar's warehouse box. runPreset copies its text into FindWarehouseBox when called
    // from the toolbar, because search reads only the find panel's box.
    WarehouseBox = Forms::editCombo(ToolBox, QStringLiteral("ckkc"), 110);

    auto *tools = new QGridLayout(ToolBox);
    int col = 0;
    // The eleven buttons fill row 0, one column each, and col ends at their count; the second row
    // below spans all of those columns.
    for (QPushButton *b : { ProductStockButton, PerWarehouseButton, ProfitByProductButton, ProfitByCustomerButton,
                            ProfitByStaffButton, CommissionButton, OpenFindButton, YearPresetButton, MonthPresetButton,
                            ExcelButton, PrintButton })
        tools->addWidget(b, 0, col++);
    QLabel *warehouseCaption = Forms::caption(ToolBox, "请选择您要查询的仓库");
    warehouseCaption->setBuddy(WarehouseBox);
    auto *second = new QHBoxLayout;
    second->addWidget(warehouseCaption);
    second->addWidget(WarehouseBox);
    second->addWidget(WarehouseOkButton);
    second->addSpacing(16);
    second->addWidget(AlarmCheck);
    second->addWidget(AlarmPanel);
    second->addSpacing(16);
    second->addWidget(SalesCostCheck);
    second->addStretch();
    tools->addLayout(second, 1, 0, 1, col);
}

void TStockSheet::buildFindPanel()
{
    FindPanel = named(new QWidget(this), QStringLiteral("PanelFind"));
    QWidget *productGroup = buildProductGroup();
    QWidget *peopleGroup = buildPeopleGroup();
    QWidget *signGroup = buildStockSignGroup();
    QWidget *periodGroup = buildPeriodGroup();
    QWidget *warehouseGroup = buildWarehouseGroup();
    // F6 here means search, while on the main key panel F6 runs the year preset; bindFindKeys
    // gives the find panel its own KeyPanel for this.
    SearchButton = Forms::button(FindPanel, "ButXstjFind", QStringLiteral("查询(F6)"));
    CancelFindButton = Forms::button(FindPanel, "spSkinButton11", QStringLiteral("取消(ESC)"));
    FindMonthPresetButton = Forms::button(FindPanel, "SBbykc", QStringLiteral("全部商品本月统计(F2)"));
    auto *findLayout = new QGridLayout(FindPanel);
    findLayout->addWidget(productGroup, 0, 0);
    findLayout->addWidget(peopleGroup, 0, 1);
    findLayout->addWidget(signGroup, 0, 2);
    findLayout->addWidget(periodGroup, 1, 0, 1, 2);
    findLayout->addWidget(warehouseGroup, 1, 2);
    auto *findButtons = new QVBoxLayout;
    findButtons->addWidget(SearchButton);
    findButtons->addWidget(CancelFindButton);
    findButtons->addWidget(FindMonthPresetButton);
    findButtons->addStretch();
    findLayout->addLayout(findButtons, 0, 3, 2, 1);
    // The panel starts hidden; OpenFindClick fills its lists and shows it, and search hides it
    // again after each run.
    FindPanel->hide();
}

QWidget *TStockSheet::buildProductGroup()
{
    auto *group = new QGroupBox(QStringLiteral("按商品内容查询"), FindPanel);
    FindClassBox = Forms::editCombo(group, QStringLiteral("Com_productClassXSTJ"), 110);
    FindProductBox = Forms::editCombo(group, QStringLiteral("Com_productXSTJ"), 110);
    FindModelBox = Forms::editCombo(group, QStringLiteral("Com_modelXSTJ"), 110);
    FindCodeBox = Forms::editCombo(group, QStringLiteral("Com_numberXSTJ"), 110);
    Forms::CaptionGrid grid(new QGridLayout(group), 2);
    grid.add(Forms::caption(group, "商品大类"), FindClassBox);
    grid.add(Forms::caption(group, "商品名称"), FindProductBox);
    grid.add(Forms::caption(group, "规格(型号颜色)"), FindModelBox);
    grid.add(Forms::caption(group, "商品编码"), FindCodeBox);
    return group;
}

QWidget *TStockSheet::buildPeopleGroup()
{
    auto *group = new QGroupBox(QStringLiteral("按人员查询"), FindPanel);
    FindCustomerBox = Forms::editCombo(group, QStringLiteral("Com_kh2"), 110);
    FindOperatorBox = Forms::editCombo(group, QStringLiteral("Com_chr2"), 110);
    Forms::CaptionGrid grid(new QGridLayout(group));
    grid.add(Forms::caption(group, "客户"), FindCustomerBox);
    grid.add(Forms::caption(group, "出货人"), FindOperatorBox);
    return group;
}

QWidget *TStockSheet::buildStockSignGroup()
{
    auto *group = named(new QGroupBox(QStringLiteral("按库存数量查询(以下3个全勾上将显示所有商品)"), FindPanel),
                        QStringLiteral("AKCCX"));
    auto *signLayout = new QVBoxLayout(group);
    for (const char *caption : { "查询库存数量大于零的所有商品", "查询库存数量为零的所有商品", "查询库存数量小于零的所有商品" }) {
        // The suffix is the list's size before the append, so the boxes are AKCCX0 to AKCCX2,
        // matching the indices search reads: 0 for stock above zero, 1 for zero, 2 for below zero.
        auto *item = named(new QCheckBox(QString::fromUtf8(caption), group), QStringLiteral("AKCCX%1").arg(StockSignItems.size()));
        signLayout->addWidget(item);
        StockSignItems << item;
    }
    return group;
}

QWidget *TStockSheet::buildPeriodGroup()
{
    auto *group = new QGroupBox(QStringLiteral("按时间查询"), FindPanel);
    const QList<YearSource> years{ { QStringLiteral("ypck"), QStringLiteral("出库日期") },
                                   { QStringLiteral("ypRk"), QStringLiteral("入库日期") } };
    // Both year lists are drawn from the sales rows' out date and the goods-in rows' in date; the
    // selector starts on ByDay, and enter later switches it to ByMonth through MonthPresetClick.
    Period = new TPeriodSelector(QStringLiteral("RB_SeltimeTypeXstj"), years, years, TPeriodSelector::ByDay, group);
    Period->Prompt->setText(QStringLiteral("请选择(必填)"));
    // The null prompt name leaves the prompt part with the name it already has.
    NamePeriodParts(*Period, { "com_seldayXSTJ", "com_seltimeXSTJ", "cbbcomyear", "DateEditFrom", "DateEditTo", nullptr,
                               "pansely", "PnlAsjdCx" });
    (new QVBoxLayout(group))->addWidget(Period);
    return group;
}

QWidget *TStockSheet::buildWarehouseGroup()
{
    auto *group = new QGroupBox(QStringLiteral("按仓库查询"), FindPanel);
    FindWarehouseBox = Forms::editCombo(group, QStringLiteral("comckkc"), 110);
    auto *choice = named(new QGroupBox(group), QStringLiteral("RGCKIFALL"));
    choice->setFlat(true);
    // The two buttons share the flat group box, so Qt's auto-exclusivity keeps exactly one
    // checked; layoutColumns reads only WithAllWarehouses to decide whether the all-warehouse
    // columns show.
    OnlyWarehouse = named(new QRadioButton(QStringLiteral("只显示该仓库情况"), choice), QStringLiteral("RGCKIFALL0"));
    WithAllWarehouses = named(new QRadioButton(QStringLiteral("显示所有仓库汇总和该仓库情况(以便比对)"), choice),
                              QStringLiteral("RGCKIFALL1"));
    OnlyWarehouse->setChecked(true);
    auto *choiceLayout = new QVBoxLayout(choice);
    choiceLayout->setContentsMargins(0, 0, 0, 0);
    choiceLayout->addWidget(OnlyWarehouse);
    choiceLayout->addWidget(WithAllWarehouses);
    Forms::CaptionGrid grid(new QGridLayout(group));
    grid.add(Forms::caption(group, "仓库"), FindWarehouseBox);
    grid.layout()->addWidget(choice, 1, 0, 1, 2);
    return group;
}

void TStockSheet::setGridColumns()
{
    // The widths the sheet starts with; the sales-cost columns start hidden.
    const QHash<int, int> widths{ { 0, 80 }, { 1, 120 }, { 2, 120 }, { 3, 80 }, { 4, 50 }, { 6, 50 },
                                  { 12, 50 }, { 14, 50 }, { 25, 60 }, { 27, 50 } };
    // The query's fields, with costs and profits before the stocks.
    QStringList fields = StockProfitFields().mid(0, 20);
    fields << QStringLiteral("累计销售成本") << QStringLiteral("仓库销售成本") << QStringLiteral("销售成本")
           << QStringLiteral("累计利润") << QStringLiteral("仓库利润") << QStringLiteral("利润") << QStringLiteral("利润率")
           << QStringLiteral("所有仓库累计库存数") << QStringLiteral("所有仓库累计库存金额") << StockField
           << QStringLiteral("仓库库存金额");
    QList<GridColumn> columns;
    for (int i = 0; i < fields.size(); ++i) {
        GridColumn c;
        c.field = fields[i];
        c.title = fields[i];
        c.width = widths.value(i, -1);
        // Only indices 20 to 22, the three sales-cost columns, fail this test: for i = 21 neither
        // i < 20 nor i > 22 holds, so it starts hidden.
        c.visible = i < ColAllCost || i > ColPeriodCost;
        columns << c;
    }
    Grid->setColumns(columns);
}

void TStockSheet::connectHandlers()
{
    // Wraps a member handler in a lambda so that each button below is tied to one member function
    // in one line.
    const auto on = [this](QPushButton *b, void (TStockSheet::*handler)()) {
        Guard::connect(b, &QPushButton::clicked, this, [this, handler] { (this->*handler)(); });
    };
    // The four profit and commission buttons only ask the host to open other sheets; this sheet's
    // query is not run.
    Guard::connect(ProfitByProductButton, &QPushButton::clicked, this, [this] { m_host.open(Opener::ProductProfit); });
    Guard::connect(ProfitByCustomerButton, &QPushButton::clicked, this, [this] { m_host.open(Opener::CustomerProfit); });
    Guard::connect(ProfitByStaffButton, &QPushButton::clicked, this, [this] { m_host.open(Opener::StaffProfit); });
    Guard::connect(CommissionButton, &QPushButton::clicked, this, [this] { m_host.open(Opener::StaffCommission); });
    on(OpenFindButton, &TStockSheet::OpenFindClick);
    on(YearPresetButton, &TStockSheet::YearPresetClick);
    on(MonthPresetButton, &TStockSheet::MonthPresetClick);
    on(WarehouseOkButton, &TStockSheet::WarehouseOkClick);
    on(SearchButton, &TStockSheet::SearchClick);
    on(CancelFindButton, &TStockSheet::CancelFindClick);
    on(FindMonthPresetButton, &TStockSheet::FindMonthPresetClick);
    on(PrintButton, &TStockSheet::PrintClick);
    on(ExcelButton, &TStockSheet::ExcelClick);
    Guard::connect(SalesCostCheck, &QCheckBox::clicked, this, [this] { SalesCostClick(); });
    for (QCheckBox *item : StockSignItems)
        Guard::connect(item, &QCheckBox::clicked, this, [this] { StockSignClick(); });
    // The class, name and specification boxes react to a chosen list item, while the code box
    // reacts to every edit, typed text included.
    Guard::connect(FindClassBox, qOverload<int>(&QComboBox::activated), this, [this] { ClassClick(); });
    Guard::connect(FindProductBox, qOverload<int>(&QComboBox::activated), this, [this] { NameClick(); });
    Guard::connect(FindModelBox, qOverload<int>(&QComboBox::activated), this, [this] { ModelClick(); });
    Guard::connect(FindCodeBox, &QComboBox::editTextChanged, this, [this] { CodeChange(); });
}

void TStockSheet::bindKeys()
{
    // F2, F3, F4 and F11 depend on the display.
    m_keys = new KeyPanel(this);
    m_keys->addControls(QList<QWidget *>{ Grid->view(), PerWarehouseButton, ProductStockButton, CommissionButton,
                                          ProfitByProductButton, ProfitByCustomerButton, ProfitByStaffButton, OpenFindButton,
                                          ExcelButton, PrintButton, AlarmCheck, AlarmCountEdit, SalesCostCheck, WarehouseBox,
                                          WarehouseOkButton, YearPresetButton, MonthPresetButton });
    // The tool keys get a callback instead of a value, so they read m_stockView at each press and
    // follow the display that enter last chose.
    m_tools.bindKeys(m_keys, [this] { return m_stockView; });
    const auto onProfit = [this](Opener opener) {
        return [this, opener] {
            Guard::run([this, opener] {
                // F3 and F4 open the customer and staff profit sheets only in the product profit
                // display; in the stock view the press does nothing.
                if (!m_stockView)
                    m_host.open(opener);
            });
        };
    };
    m_keys->bind(Qt::Key_F3, onProfit(Opener::CustomerProfit));
    m_keys->bind(Qt::Key_F4, onProfit(Opener::StaffProfit));
    const auto press = [this](void (TStockSheet::*handler)()) { return [this, handler] { (this->*handler)(); }; };
    // Return re-runs the month preset with the toolbar's warehouse, the same as the OK button
    // beside WarehouseBox.
    m_keys->bind(Qt::Key_Return, press(&TStockSheet::WarehouseOkClick));
    m_keys->bind(Qt::Key_F5, press(&TStockSheet::OpenFindClick));
    m_keys->bind(Qt::Key_F6, press(&TStockSheet::YearPresetClick));
    m_keys->bind(Qt::Key_F7, press(&TStockSheet::MonthPresetClick));
    m_keys->bind(Qt::Key_F8, press(&TStockSheet::ExcelClick));
    m_keys->bind(Qt::Key_F9, press(&TStockSheet::PrintClick));
    // F10 opens the commission sheet in either display, unlike F3 and F4.
    m_keys->bind(Qt::Key_F10, [this] { m_host.open(Opener::StaffCommission); });
}

void TStockSheet::bindFindKeys()
{
    m_findKeys = new KeyPanel(this);
    m_findKeys->addControls(QList<QWidget *>{ FindClassBox, FindProductBox, FindModelBox, FindCodeBox, FindCustomerBox,
                                              FindOperatorBox, Period->DayEdit, Period->MonthBox, Period->YearBox, Period->FromEdit,
                                              Period->ToEdit, FindWarehouseBox, OnlyWarehouse, WithAllWarehouses, SearchButton,
                                              CancelFindButton, FindMonthPresetButton });
    // The stock-sign boxes and the period selector's items are lists, so they are added in
    // separate calls after the fixed controls.
    m_findKeys->addControls(QList<QWidget *>(StockSignItems.begin(), StockSignItems.end()));
    m_findKeys->addControls(QList<QWidget *>(Period->Items.begin(), Period->Items.end()));
    m_findKeys->bind(Qt::Key_F2, [this] { FindMonthPresetClick(); });
    m_findKeys->bind(Qt::Key_F6, [this] { SearchClick(); });
    m_findKeys->bind(Qt::Key_Escape, [this] { CancelFindClick(); });
}

// The host's shared state, where enter resets the purchase and sales modes and search stores the
// captions that the reports print.
MainState &TStockSheet::S() const { return m_host.S; }

// ---- Entering a display ----

void TStockSheet::enter(bool stockView)
{
    // Each entry refills the toolbar's warehouse list at its default, so the first query below
    // already uses a warehouse.
    SharedLists::fillWarehousesAtDefault(WarehouseBox, SharedLists::WarehouseHead::AllThenMain);

    S().PurchaseMode = 0;
    S().SalesMode = 0;
    // m_stockView must be set before MonthPresetClick, because layoutColumns and salesCostWidths
    // read it while the query's columns are laid out.
    m_stockView = stockView;
    for (QPushButton *b : { ProfitByCustomerButton, ProfitByProductButton, ProfitByStaffButton, CommissionButton })
        b->setVisible(!stockView);
    ProductStockButton->setVisible(stockView);
    PerWarehouseButton->setVisible(stockView);
    ToolBox->setTitle(stockView ? QStringLiteral("库存查看") : QStringLiteral("商品利润"));
    SalesCostCheck->setVisible(!stockView);

    // The page is activated before the query runs, so search finds the sheet visible and can move
    // focus into the grid.
    m_host.activateSheet(Page);
    for (QComboBox *box : { FindCustomerBox, FindOperatorBox, FindClassBox, FindProductBox, FindModelBox, FindCodeBox })
        box->setEditText(QString());
    OnlyWarehouse->setChecked(true);
    // Every entry ends with a fresh all-products month query over the cleared product and people
    // boxes and the single-warehouse option.
    MonthPresetClick();
}

// ---- Presets and the search panel ----

void TStockSheet::setPeriodKind(int item)
{
    // The boxes are preset only when the kind changes; a month already chosen stays.
    if (Period->item() != item)
        Period->setItem(item);
}

void TStockSheet::runPreset(bool fromToolBar, int periodItem)
{
    // From the toolbar the toolbar's warehouse wins; the find panel's own preset keeps whatever
    // its warehouse box holds.
    if (fromToolBar)
        FindWarehouseBox->setEditText(WarehouseBox->currentText());
    setPeriodKind(periodItem);
    // Presets always pass allProducts; the request still carries every find-panel box as it
    // currently reads.
    search(true);
}

void TStockSheet::MonthPresetClick() { runPreset(true, TPeriodSelector::ByMonth); }

void TStockSheet::YearPresetClick()
{
    runPreset(true, TPeriodSelector::ByYear);
    // search leaves focus in the grid; the year preset then moves it to the search-panel button,
    // but only while the sheet accepts input.
    if (isEnabled())
        OpenFindButton->setFocus();
}

void TStockSheet::WarehouseOkClick() { runPreset(true, TPeriodSelector::ByMonth); }

void TStockSheet::FindMonthPresetClick()
{
    runPreset(false, TPeriodSelector::ByMonth);
    if (isEnabled())
        OpenFindButton->setFocus();
}

void TStockSheet::OpenFindClick()
{
    // Returns when the panel is already open, so the lists are refilled only on opening.
    if (!FindPanel->isHidden())
        return;
    SharedLists::fillWarehouses(FindWarehouseBox, SharedLists::WarehouseHead::AllThenMain);
    FillKeepingText(FindClassBox, DistinctValues(QStringLiteral("ypRk"), QStringLiteral("商品大类")));
    // Customers on the books and names that only the sales rows still carry.
    FillKeepingText(FindCustomerBox, SharedLists::partnersAndBookNames(Names::CustomerType, QStringLiteral("ypck"), QStringLiteral("客户")));
    FillKeepingText(FindOperatorBox, SharedLists::operators());
    FindPanel->show();
    SearchButton->setFocus();
}

void TStockSheet::CancelFindClick() { FindPanel->hide(); }

void TStockSheet::StockSignClick()
{
    // Ticking any of the three boxes switches the period to all time; the loop stops at the first
    // ticked box, and unticking all of them leaves the period as it is.
    for (QCheckBox *item : StockSignItems) {
        if (item->isChecked()) {
            setPeriodKind(TPeriodSelector::AllTime);
            return;
        }
    }
}

// ---- The query ----

void TStockSheet::SearchClick() { search(false); }

void TStockSheet::search(bool allProducts)
{
    StockProfitRequest r;
    r.product = { FindClassBox->currentText(), FindProductBox->currentText(), FindModelBox->currentText(),
                  FindCodeBox->currentText() };
    r.customer = FindCustomerBox->currentText();
    r.operatorName = FindOperatorBox->currentText();
    r.stockAboveZero = StockSignItems[0]->isChecked();
    r.stockZero = StockSignItems[1]->isChecked();
    r.stockBelowZero = StockSignItems[2]->isChecked();
    // StockPeriodOf throws AppError when a typed month or year is not a number; that happens
    // before Grid->clear, so such input leaves the previous rows and captions in place.
    r.period = StockPeriodOf(*Period);
    r.warehouse = FindWarehouseBox->currentText();
    r.allProducts = allProducts;
    const StockProfitQuery query = BuildStockProfitQuery(r);

    // The old rows go first, so a refused statement leaves an empty grid, not a stale one.
    Grid->clear();
    const StockProfitCaptions &c = query.captions;
    // The captions are kept on the sheet and copied into the shared state, which PrintClick hands
    // to ReportPrint.
    m_captions = c;
    S().PeriodCaption = c.periodCaption;
    S().SalesPeriodCaption = c.salesPeriodCaption;
    S().FilterCaption = c.filterCaption;
    S().WarehouseCaption = c.warehouseCaption;

    // The stored settings go into their boxes before the columns are laid out, since the
    // sales-cost box decides columns of its own.
    settingsIntoControls();

    // The columns come back as the grid last held them, so visibility set by an earlier run or by
    // the sales-cost box is the starting point that layoutColumns overrides.
    QList<GridColumn> columns = Grid->columns();
    for (int i = 0; i < columns.size(); ++i) {
        GridColumn &col = columns[i];
        col.title = StockProfitTitle(col.field, c);
        // Column 0 shows the total caption, columns 1 to 3 get no footer, and from column 4 on
        // each column sums its rows except the rate column, 26, which gets no total.
        if (i == 0) {
            col.footer = GridColumn::Footer::Text;
            col.footerText = QStringLiteral("合计");
        } else if (i > 3 && i != ColRate) {
            col.footer = GridColumn::Footer::Sum;
        }
        // The cost and profit cells and totals show the books' unit at most, so that a total is
        // the sum of its cells as shown.
        if (MoneyColumns.contains(i))
            col.maxDecimals = 4;
    }
    layoutColumns(columns);
    {
        // The notice stays up while the columns are applied and the statement runs, and closes
        // when this block ends.
        WaitNotice notice;
        Grid->setColumns(columns);
        Grid->setQuery(query.statement.sql, query.statement.values);
    }
    FindPanel->hide();
    // Focus moves into the grid only when the sheet is enabled and shown, which after enter holds
    // because the page was activated first.
    if (isEnabled() && isVisible())
        Grid->view()->setFocus();
}

void TStockSheet::layoutColumns(QList<GridColumn> &columns) const
{
    // Skips any index past the end of the list, so a shorter column list than the 31 fields does
    // not index out of range.
    auto set = [&columns](const QList<int> &at, auto change) {
        for (int i : at)
            if (i < columns.size())
                change(columns[i]);
    };
    // The amount, cost, profit, rate and value columns. The stock view hides all of them and the
    // profit view shows all of them, before the warehouse option and the sales-cost switch narrow
    // that again.
    const QList<int> money{ 7, 8, 9, 15, 16, 17, 20, 21, 22, 23, 24, 25, 26, 28, 30 };
    if (m_stockView) {
        set({ 0, 1, 2, 3 }, [](GridColumn &c) { c.width = 120; });
        set({ 4, 5, 6, 10, 11, 12, 13, 14, 18, 19, 27, 29 }, [](GridColumn &c) { c.width = 60; });
        set(money, [](GridColumn &c) { c.visible = false; });
    } else {
        set(money, [](GridColumn &c) { c.visible = true; });
    }
    // With the comparison option the stock view adds only the all-warehouse quantities and stock,
    // the profit view also their amounts, cost, profit and stock value; without it all eight
    // all-warehouse columns hide.
    if (WithAllWarehouses->isChecked()) {
        set({ ColAllInQty, ColAllOutQty, ColAllStock }, [](GridColumn &c) { c.visible = true; });
        if (!m_stockView)
            set({ ColAllInAmount, ColAllOutAmount, ColAllCost, ColAllProfit, ColAllStockValue },
                [](GridColumn &c) { c.visible = true; });
    } else {
        set({ ColAllInQty, ColAllInAmount, ColAllOutQty, ColAllOutAmount, ColAllCost, ColAllProfit, ColAllStock,
              ColAllStockValue },
            [](GridColumn &c) { c.visible = false; });
    }
    // Runs last, so its rule for the all-warehouse cost column, index 20, overrides the two blocks
    // above in the profit view.
    salesCostWidths(columns);
}

void TStockSheet::salesCostWidths(QList<GridColumn> &columns) const
{
    // The loop below writes columns 4 to 26, so fewer than 27 columns returns early; the stock
    // view keeps the widths layoutColumns gave it.
    if (m_stockView || columns.size() < 27)
        return;
    const bool on = SalesCostCheck->isChecked();
    // The bool picks a row: with the switch off the four product columns get 85, 125, 90 and 94;
    // with it on the first three narrow to 70 to make room for the cost columns.
    const int keys[2][4] = { { 85, 125, 90, 94 }, { 70, 70, 70, 94 } };
    for (int i = 0; i < 4; ++i)
        columns[i].width = keys[on][i];
    const int rest[] = { 45, 45, 45, 50, 50, 50, 45, 45, 45, 45, 45, 50, 40, 50, 45, 45, 45, 50, 45, 50, 55, 50, 45 };
    // The 23 widths cover columns 4 to 26; columns 27 to 30 keep whatever width they had.
    for (int i = 0; i < 23; ++i)
        columns[4 + i].width = rest[i];
    // The all-warehouse cost shows only when both the sales-cost box and the comparison option are
    // on; the two single-warehouse cost columns follow the box alone.
    columns[ColAllCost].visible = on && WithAllWarehouses->isChecked();
    columns[ColWarehouseCost].visible = on;
    columns[ColPeriodCost].visible = on;
}

// Only puts the columns on the grid; no new statement is built or set here.
void TStockSheet::applyColumns(const QList<GridColumn> &columns)
{
    Grid->setColumns(columns);
}

// ---- Settings: the stock alarm and the sales-cost switch ----

void TStockSheet::settingsIntoControls()
{
    const IniFile &ini = m_host.settings();
    // The flag tells SalesCostClick that the settings are being put back; the guard's destructor
    // clears it even if loading throws.
    m_settingControls = true;
    struct Done {
        bool &flag;
        ~Done() { flag = false; }
    } done{ m_settingControls };
    m_tools.alarm->fromSettings();
    SalesCostCheck->setChecked(Usettings::read(ini, Usettings::XSCB));
    // setChecked does not emit clicked, so SalesCostClick is called here to write the value back;
    // its column work is skipped while the flag is set, and search lays the columns out next.
    SalesCostClick();
}

void TStockSheet::SalesCostClick()
{
    // A ticked box is kept even on a first run without the settings file.
    Usettings::writeBack(m_host.settings(), Usettings::XSCBBox, SalesCostCheck->isChecked());
    // While a query puts the settings back it lays the columns out itself.
    if (m_stockView || m_settingControls)
        return;
    // A click outside a query reapplies only the sales-cost widths and visibility to the columns
    // the grid already shows.
    QList<GridColumn> columns = Grid->columns();
    salesCostWidths(columns);
    applyColumns(columns);
}

void TStockSheet::PrintClick()
{
    ReportPrintJob job;
    if (m_stockView) {
        job.file = QStringLiteral("ckkcck.chm");
        job.title = QStringLiteral("库存查看报表");
    } else {
        // The report layout follows the display and, in the profit view, the sales-cost box.
        job.file = SalesCostCheck->isChecked() ? QStringLiteral("cksplrcb.chm") : QStringLiteral("cksplr.chm");
        job.title = QStringLiteral("商品利润报表");
    }
    job.sql = Grid->statement();
    job.values = Grid->values();
    // Before any query the grid holds no statement and nothing is printed.
    if (job.sql.isEmpty())
        return;
    // Chosen rows are matched by code and specification.
    if (Grid->selectedRows().size() > 1) {
        QSet<QPair<QString, QString>> chosen;
        for (int row : Grid->selectedRows())
            chosen.insert({ Grid->value(row, QStringLiteral("商品编码")).toString(),
                            Grid->value(row, QStringLiteral("商品规格")).toString() });
        job.filter = [chosen](const ReportDataSet::Row &r) {
            return chosen.contains({ r.value(QStringLiteral("商品编码")).toString(), r.value(QStringLiteral("商品规格")).toString() });
        };
    }
    // The refresh callback re-runs the month preset with the find panel's warehouse; the
    // AfterPrint object lives through the ReportPrint call.
    const AfterPrint refresh([this] { FindMonthPresetClick(); });
    ReportPrint(job, S(), m_host.dialogParent());
}

ProductBoxes TStockSheet::productBoxes() const
{
    // Built fresh on each call over the four find-panel boxes; the four handlers below pass it the
    // box event they received.
    return { FindClassBox, FindProductBox, FindModelBox, FindCodeBox };
}

void TStockSheet::ClassClick() { productBoxes().classChosen(); }
void TStockSheet::NameClick() { productBoxes().nameChosen(); }
void TStockSheet::ModelClick() { productBoxes().specChosen(); }
void TStockSheet::CodeChange() { productBoxes().codeChanged(); }

void TStockSheet::ExcelClick()
{
    // Before any query the grid holds nothing to export.
    if (Grid->sql().isEmpty())
        return;
    // The export is titled with the toolbox title, which enter sets to the current display's name.
    ExportTitledGrid(*Grid, ToolBox->title());
}
