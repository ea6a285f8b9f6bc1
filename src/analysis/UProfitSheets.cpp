// The customer profit and staff sales performance twins. Each query builds the sheet's unit cost
// table once; the master lists every party, and a party's rows are read when its row is opened.
#include "analysis/UProfitSheets.h"

#include "analysis/UGridExport.h"
#include "data/ULists.h"
#include "data/UPeriodSelector.h"
#include "data/UProductBoxes.h"
#include "data/Ukcdd.h"
#include "db/Db.h"
#include "grid/DataGrid.h"
#include "grid/MasterDetailGrid.h"
#include "keys/KeyPanel.h"
#include "data/Udjdy.h"
#include "prompt/Guard.h"
#include "shell/Names.h"
#include "shell/SharedLists.h"
#include "shell/SheetHost.h"
#include "widgets/Forms.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>

using Forms::named;

// The customer twin's names and texts, in the field order of ProfitSheetNames. Its commission slot
// is null, so this sheet gets no commission button. Its last flag is true, so the all-time preset
// sets the warehouse box before it runs.
const ProfitSheetNames CustomerProfitNames{
    ProfitBy::Customer, "CustomerProfitSheet", "DGkhlr", "DGkhlrmx", "LabKHLR", "客户利润", "Label30",
    "操作提示：点以下行开头的加号“+”可看到该客户的详细销售记录",
    "BTFindKHLR", "BTQBKHLR", "BTBykhlr", "EXCkhlr", "BTPrintKHLR", nullptr,
    "全部客户利润(F6)", "本月客户利润统计(F7)",
    "btSPLR", "BTKHKHLR", "spSkinButton36", "btKHygTC",
    "PaneLfindKHLR", "RB_SeltimeTypeKHLR", "com_SeldayKHLR", "com_seltimeKHLR", "cbbcomyearKHLR", "DateEditFromKHLR",
    "DateEditToKHLR", "LABQXZKHLR", "xspankhlr", "PnlAsjdkhlr",
    "Com_KhKHLR", "   客     户", "Com_CHRKHLR", "出货人", "comckkh", "仓库",
    "Com_productClassKHLR", "Com_productKHLR", "Com_modelKHLR", "Com_numberKHLR",
    "btnCXKHLR", "Btnkhlrcancel", "btnallkhlr", "btnbykhlr",
    "KHLR.chm", Opener::CustomerProfit, true,
};

// The staff twin has a commission button name. Its all-time preset leaves the warehouse box as it
// stands; only the month preset sets it.
const ProfitSheetNames StaffProfitNames{
    ProfitBy::Staff, "StaffProfitSheet", "DGYGLR", "DGYGlrmx", "LabYGLR", "员工业绩(利润)", "Label35",
    "操作提示：点以下行开头的加号“+”可看到该员工的详细销售记录",
    "BTFindYGLR", "BTQBYGLR", "BTByYGlr", "EXCYGlr", "BTPrintYGLR", "BTYGTC",
    "全部员工销售业绩(F6)", "本月员工销售业绩(F7)",
    "btygsplr", "btygkhlr", "BTYGLR", "BTYGYGTC",
    "PaneLfindYGLR", "RB_SeltimeTypeYGLR", "com_seldayYGLR", "com_seltimeYGLR", "cbbcomyearYGLR", "DateEditFromYGLR",
    "DateEditToYGLR", "LABQXZYGLR", "xspanYGlr", "PnlAsjdYGlr",
    "Com_KhYGLR", "客     户", "Com_chrYGLR", " 出货人", "comckYG", "仓    库",
    "Com_productClassYGLR", "Com_productYGLR", "Com_modelYGLR", "Com_numberYGLR",
    "btnCXYGLR", "BtnYGlrcancel", "BTCXQBYGLR", "BTCXByYGlr",
    "YGLR.chm", Opener::StaffProfit, false,
};

namespace {

// Each filter box is an editable combo 130 pixels wide whose drop-down list widens to its longest
// item.
QComboBox *combo(QWidget *parent, const char *name)
{
    QComboBox *box = Forms::editCombo(parent, QString::fromLatin1(name), 130);
    // The list opens as wide as its longest item, however narrow the box.
    const auto fit = [box] {
        QAbstractItemView *list = box->view();
        // The list's minimum width is the widest item, plus the scroll bar's width, plus 8 pixels
        // of margin. A long name is therefore not cut even when the scroll bar shows.
        list->setMinimumWidth(list->sizeHintForColumn(0) + list->verticalScrollBar()->sizeHint().width() + 8);
    };
    // The boxes are filled after they are made and refilled on each FindClick, so the list refits
    // whenever rows are inserted or the model is reset.
    QObject::connect(box->model(), &QAbstractItemModel::rowsInserted, box, fit);
    QObject::connect(box->model(), &QAbstractItemModel::modelReset, box, fit);
    return box;
}

// The title starts out as the field name; masterColumns later rewrites some titles. Only a Text
// footer gets the fixed total caption, and Sum footers leave footerText empty.
GridColumn column(const QString &field, int width, GridColumn::Footer footer = GridColumn::Footer::None,
                  int maxDecimals = -1)
{
    GridColumn c;
    c.field = field;
    c.title = field;
    c.width = width;
    c.footer = footer;
    c.maxDecimals = maxDecimals;
    if (footer == GridColumn::Footer::Text)
        c.footerText = QStringLiteral("合计");
    return c;
}

// The cost field appears in both the detail and the master columns.
const QString Cost = QStringLiteral("销售成本");

} // namespace

// The build steps depend on their order. layOut, connectHandlers and bindKeys use the buttons and
// boxes that the tool bar, find panel and list steps create, so the steps cannot be reordered.
TProfitSheet::TProfitSheet(const ProfitSheetNames &names, SheetHost &host, QWidget *page)
    : QWidget(page), Page(page), N(names), m_host(host)
{
    setObjectName(QString::fromLatin1(N.sheet));
    buildToolBar();
    buildFindPanel();
    buildLists();
    layOut();
    connectHandlers();
    bindKeys();
    host.setSheetHooks(page, [this] { m_host.clearcolumns(); });
    // When the host opens this sheet it calls enter, which activates the page and runs the month
    // preset.
    host.registerOpener(N.opener, [this] { enter(); });
}

// ---- Building the sheet ----

void TProfitSheet::buildToolBar()
{
    FindButton = Forms::button(this, N.find, QStringLiteral("查询(F5)"));
    AllButton = Forms::button(this, N.all, QString::fromUtf8(N.allText));
    MonthButton = Forms::button(this, N.month, QString::fromUtf8(N.monthText));
    ExcelButton = Forms::button(this, N.excel, QStringLiteral("导出EXCEL(F8)"));
    PrintButton = Forms::button(this, N.print, QStringLiteral("打印(F9)"));
    // Only the staff names carry a commission button. On the customer sheet CommissionButton stays
    // null, and layOut, connectHandlers and bindKeys each check for that.
    if (N.commission)
        CommissionButton = Forms::button(this, N.commission, QStringLiteral("员工提成(F10)"));
    // The four buttons that lead to other sheets repeat their text as a tooltip.
    auto picture = [this](const char *name, const char *text) {
        QPushButton *b = Forms::button(this, name, QString::fromUtf8(text));
        b->setToolTip(QString::fromUtf8(text));
        return b;
    };
    ToProductProfit = picture(N.toProductProfit, "按商品统计利润");
    ToCustomers = picture(N.toCustomers, "按客户统计利润");
    ToStaff = picture(N.toStaff, "按员工统计利润");
    ToCommission = picture(N.toCommission, "按员工销售提成");
    Caption = named(new QLabel(QString::fromUtf8(N.captionText), this), QString::fromLatin1(N.caption));
    QFont big = Caption->font();
    big.setBold(true);
    // The caption is bold and 1.3 times the default size. For example, a 9-point font becomes 11.7
    // points.
    big.setPointSizeF(big.pointSizeF() * 1.3);
    Caption->setFont(big);
    HintLabel = named(new QLabel(QString::fromUtf8(N.hintText), this), QString::fromLatin1(N.hint));
}

void TProfitSheet::buildFindPanel()
{
    Panel = named(new QWidget(this), QString::fromLatin1(N.panel));
    QWidget *periodGroup = buildPeriodGroup();
    QWidget *filters = buildFilterGroup();
    // These panel buttons belong to Panel, so they show and hide with it.
    RunButton = Forms::button(Panel, N.run, QStringLiteral("查询(F5)"));
    CancelButton = Forms::button(Panel, N.cancel, QStringLiteral("取消(ESC)"));
    PanelAllButton = Forms::button(Panel, N.panelAll, QString::fromUtf8(N.allText));
    PanelMonthButton = Forms::button(Panel, N.panelMonth, QString::fromUtf8(N.monthText));
    auto *panelLayout = new QHBoxLayout(Panel);
    panelLayout->addWidget(periodGroup);
    panelLayout->addWidget(filters, 1);
    auto *panelButtons = new QVBoxLayout;
    for (QPushButton *b : { RunButton, CancelButton, PanelAllButton, PanelMonthButton })
        panelButtons->addWidget(b);
    panelButtons->addStretch();
    panelLayout->addLayout(panelButtons);
    // The panel starts hidden. FindClick shows it; CancelClick and every run hide it again.
    Panel->hide();
}

QWidget *TProfitSheet::buildPeriodGroup()
{
    auto *group = new QGroupBox(QStringLiteral("按时间查询"), Panel);
    const YearSource out{ QStringLiteral("ypck"), QStringLiteral("出库日期") };
    const YearSource in{ QStringLiteral("ypRk"), QStringLiteral("入库日期") };
    Period = new TPeriodSelector(QString::fromLatin1(N.period), { out, in }, { out }, TPeriodSelector::ByDay, group);
    // The selector's parts get this twin's names, in the order the list gives them.
    NamePeriodParts(*Period, { N.day, N.monthBox, N.year, N.from, N.to, N.prompt, N.yearPanel, N.rangePanel });
    (new QVBoxLayout(group))->addWidget(Period);
    return group;
}

QWidget *TProfitSheet::buildFilterGroup()
{
    auto *group = new QGroupBox(QStringLiteral("查询条件"), Panel);
    CustomerBox = combo(group, N.customer);
    OperatorBox = combo(group, N.operatorBox);
    WarehouseBox = combo(group, N.warehouse);
    ClassBox = combo(group, N.cls);
    NameBox = combo(group, N.name);
    SpecBox = combo(group, N.spec);
    CodeBox = combo(group, N.code);
    // The filter grid has three rows: customer, operator and warehouse; then class and name; then
    // spec and code.
    Forms::CaptionGrid grid(new QGridLayout(group));
    grid.place(0, 0, Forms::caption(group, N.customerCaption), CustomerBox);
    grid.place(0, 1, Forms::caption(group, N.operatorCaption), OperatorBox);
    grid.place(0, 2, Forms::caption(group, N.warehouseCaption), WarehouseBox);
    grid.place(1, 0, Forms::caption(group, "商品大类"), ClassBox);
    grid.place(1, 1, Forms::caption(group, "商品名称"), NameBox);
    grid.place(2, 0, Forms::caption(group, "规格(型号颜色)"), SpecBox);
    grid.place(2, 1, Forms::caption(group, "商品编码"), CodeBox);
    return group;
}

void TProfitSheet::buildLists()
{
    // A master row opens onto its party's goods-out rows below it.
    const QString hint = QStringLiteral("按 CTRL 或 SHIFT 键实现隔行选取多条记录");
    // The grid's name is the sheet's name plus "Lists", for example CustomerProfitSheetLists.
    Lists = named(new MasterDetailGrid(this), QString::fromLatin1(N.sheet) + QStringLiteral("Lists"));
    Master = named(Lists->master(), QString::fromLatin1(N.master));
    Master->setToolTip(hint);
    Detail = named(Lists->detail(), QString::fromLatin1(N.detail));
    Detail->setToolTip(hint);
    // When a master row opens, the grid asks detailOf for the statement and values of its rows.
    Lists->setDetailSource([this](int row) { return detailOf(row); });
    using F = GridColumn::Footer;
    // The two twins differ in the detail's second-to-last column: the customer sheet shows the
    // operator, the staff sheet shows the customer.
    const bool customer = N.by == ProfitBy::Customer;
    Detail->setColumns({
        column(PartyField(N.by), 90, F::Text), column(QStringLiteral("商品大类"), 70), column(QStringLiteral("商品名称"), 110),
        column(QStringLiteral("商品规格"), 70), column(QStringLiteral("商品编码"), 118), column(QStringLiteral("出货日期"), 80),
        column(QStringLiteral("出货数量"), 55, F::Sum), column(QStringLiteral("出货单价"), 65),
        column(QStringLiteral("出货合计"), 95, F::Sum), column(Cost, 95, F::Sum, 2), column(QStringLiteral("利润"), 95, F::Sum, 2),
        column(QStringLiteral("已付金额"), 95, F::Sum), column(QStringLiteral("欠款金额"), 95, F::Sum),
        customer ? column(QStringLiteral("出货人"), 60) : column(QStringLiteral("客户"), 100), column(QStringLiteral("备注"), 60),
    });
    // Both lists fill their width, the master as its columns' relative widths say, so that the
    // address and the detail's last columns show without scrolling at 1366 pixels. The detail's
    // code, date and amounts are as wide as their widest value, so no figure is cut; the names
    // and the note share the rest.
    m_masterFit = customer ? new ColumnFit(Master, { 0, 70, 45, 45, 45, 45, 40, 40, 60, 90 })
                           : new ColumnFit(Master, { 0, 70, 50, 50, 50, 50, 45 });
    // The master's fits above have one entry per master column, counting the leading marker: ten
    // for customers and seven for staff.
    constexpr int C = ColumnFit::Content;
    // There are fifteen detail widths, one per column. Party, class, name and spec are fixed. The
    // nine columns from code to debt are sized to their content. The operator or customer column
    // and the note come last.
    m_detailFit = new ColumnFit(Detail, { 90, 70, 110, 70, C, C, C, C, C, C, C, C, C, customer ? 60 : 90, 140 });
    // A newly opened detail is marked sorted by date, newest first, and its widths are fitted
    // again because its rows have just been replaced.
    connect(Lists, &MasterDetailGrid::detailOpened, this, [this] {
        Detail->markSorted(QStringLiteral("出货日期"), Qt::DescendingOrder);
        m_detailFit->apply();
    });
}

void TProfitSheet::layOut()
{
    auto *tools = new QHBoxLayout;
    // The tool bar order is the four sheet buttons, then find, all and month, then commission if
    // present, then Excel and print.
    for (QPushButton *b : { ToProductProfit, ToCustomers, ToStaff, ToCommission, FindButton, AllButton, MonthButton })
        tools->addWidget(b);
    if (CommissionButton)
        tools->addWidget(CommissionButton);
    tools->addWidget(ExcelButton);
    tools->addWidget(PrintButton);
    tools->addStretch();
    auto *captions = new QHBoxLayout;
    captions->addWidget(Caption);
    captions->addSpacing(24);
    captions->addWidget(HintLabel);
    captions->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(tools);
    layout->addWidget(Panel);
    layout->addLayout(captions);
    layout->addWidget(Lists, 1);
    Forms::fillPage(Page, this);
}

void TProfitSheet::connectHandlers()
{
    // Every button click below, and each product box choice, is connected through Guard::connect.
    auto on = [this](QPushButton *b, std::function<void()> handler) {
        Guard::connect(b, &QPushButton::clicked, this, std::move(handler));
    };
    on(FindButton, [this] { FindClick(); });
    on(CancelButton, [this] { CancelClick(); });
    on(RunButton, [this] { RunClick(); });
    on(AllButton, [this] { AllClick(); });
    // The panel's All and Month buttons run the same presets as the tool bar's buttons.
    on(PanelAllButton, [this] { AllClick(); });
    on(MonthButton, [this] { MonthClick(); });
    on(PanelMonthButton, [this] { MonthClick(); });
    on(PrintButton, [this] { PrintClick(); });
    on(ExcelButton, [this] { ExcelClick(); });
    on(ToProductProfit, [this] { m_host.open(Opener::ProductProfit); });
    on(ToCustomers, [this] { m_host.open(Opener::CustomerProfit); });
    on(ToStaff, [this] { m_host.open(Opener::StaffProfit); });
    on(ToCommission, [this] { m_host.open(Opener::StaffCommission); });
    if (CommissionButton)
        on(CommissionButton, [this] { m_host.open(Opener::StaffCommission); });
    // Choosing a class, name or spec hands the four product boxes to ProductBoxes. productBoxes
    // builds a fresh group from the same four boxes on each call.
    Guard::connect(ClassBox, qOverload<int>(&QComboBox::activated), this, [this] { productBoxes().classChosen(); });
    Guard::connect(NameBox, qOverload<int>(&QComboBox::activated), this, [this] { productBoxes().nameChosen(); });
    Guard::connect(SpecBox, qOverload<int>(&QComboBox::activated), this, [this] { productBoxes().specChosen(); });
}

void TProfitSheet::bindKeys()
{
    // Keys of the sheet and of the filter panel; the detail list has none.
    m_keys = new KeyPanel(this);
    // The sheet's keys act while the master's view or any tool bar button has focus.
    QList<QWidget *> sheetControls{ Master->view(), FindButton, AllButton, MonthButton, ExcelButton, PrintButton,
                                    ToProductProfit, ToCustomers, ToStaff, ToCommission };
    if (CommissionButton)
        sheetControls << CommissionButton;
    m_keys->addControls(sheetControls);
    m_keys->bind(Qt::Key_F2, [this] { m_host.open(Opener::ProductProfit); });
    m_keys->bind(Qt::Key_F3, [this] { m_host.open(Opener::CustomerProfit); });
    m_keys->bind(Qt::Key_F4, [this] { m_host.open(Opener::StaffProfit); });
    m_keys->bind(Qt::Key_F5, [this] { FindClick(); });
    m_keys->bind(Qt::Key_F6, [this] { AllClick(); });
    m_keys->bind(Qt::Key_F7, [this] { MonthClick(); });
    m_keys->bind(Qt::Key_F8, [this] { ExcelClick(); });
    m_keys->bind(Qt::Key_F9, [this] { PrintClick(); });
    m_keys->bind(Qt::Key_F10, [this] { m_host.open(Opener::StaffCommission); });
    // A second key panel serves the filter panel's controls. There F5 runs the query instead of
    // opening the panel, and Escape closes it.
    m_findKeys = new KeyPanel(this);
    QList<QWidget *> panelControls{ Period->DayEdit, Period->MonthBox, Period->YearBox, Period->FromEdit, Period->ToEdit,
                                    CustomerBox, OperatorBox, WarehouseBox, ClassBox, NameBox, SpecBox, CodeBox,
                                    RunButton, CancelButton, PanelAllButton, PanelMonthButton };
    // The period selector's radio items join the panel's controls, so the keys work from them too.
    for (QRadioButton *item : Period->Items)
        panelControls << item;
    m_findKeys->addControls(panelControls);
    m_findKeys->bind(Qt::Key_F5, [this] { RunClick(); });
    m_findKeys->bind(Qt::Key_F6, [this] { AllClick(); });
    m_findKeys->bind(Qt::Key_F7, [this] { MonthClick(); });
    m_findKeys->bind(Qt::Key_Escape, [this] { CancelClick(); });
}

MainState &TProfitSheet::S() const { return m_host.S; }

// Entering clears the customer and operator texts, so the month query that follows is not narrowed
// to a party typed earlier.
void TProfitSheet::enter()
{
    m_host.activateSheet(Page);
    CustomerBox->setEditText(QString());
    OperatorBox->setEditText(QString());
    MonthClick();
}

ProductBoxes TProfitSheet::productBoxes() const { return { ClassBox, NameBox, SpecBox, CodeBox }; }

void TProfitSheet::FindClick()
{
    // While the panel shows, a second find does nothing, so the lists are not refilled under the
    // user.
    if (!Panel->isHidden())
        return;
    FillKeepingText(ClassBox, DistinctValues(QStringLiteral("ypRk"), QStringLiteral("商品大类")));
    SharedLists::fillWarehouses(WarehouseBox, SharedLists::WarehouseHead::AllThenMain);
    FillKeepingText(CustomerBox, SharedLists::partnersAndBookNames(Names::CustomerType, QStringLiteral("ypck"),
                                                                   QStringLiteral("客户")));
    FillKeepingText(OperatorBox, SharedLists::operators());
    // The class, warehouse, customer and operator lists are refilled on each opening, before the
    // panel shows.
    Panel->show();
    RunButton->setFocus();
}

void TProfitSheet::CancelClick()
{
    Panel->hide();
    FindButton->setFocus();
}

// Gathers the filter boxes' current texts and the period into a request. allParties comes from the
// caller: false from RunClick, true from the presets.
ProfitRequest TProfitSheet::request(bool allParties) const
{
    ProfitRequest r;
    r.by = N.by;
    r.product = { ClassBox->currentText(), NameBox->currentText(), SpecBox->currentText(), CodeBox->currentText() };
    r.customer = CustomerBox->currentText();
    r.operatorName = OperatorBox->currentText();
    r.period = StockPeriodOf(*Period);
    r.warehouse = WarehouseBox->currentText();
    r.allParties = allParties;
    return r;
}

void TProfitSheet::RunClick() { run(false); }

void TProfitSheet::run(bool allParties)
{
    const ProfitRequest r = request(allParties);
    const ProfitCaptions captions = ProfitCaptionsOf(r);
    // Both lists go first: a refused statement leaves them empty.
    Lists->closeDetail();
    Master->clear();
    m_loaded = false;
    // The period caption goes into the shared state before the tables are built.
    S().PeriodCaption = captions.periodCaption;
    // The columns are set first without footers; footers are added below only once rows have come
    // back.
    QList<GridColumn> master = masterColumns(captions);
    Master->setColumns(master);

    // The cost tables for this request are built before the master statement is set on the grid.
    BuildProfitTables(r);
    const SqlPiece statement = MasterStatement(r);
    Lists->setMasterQuery(statement.sql, statement.values);
    // detailOf and PrintClick query with m_last, so opened rows and the print follow this run even
    // if the boxes change afterwards.
    m_last = r;
    m_loaded = true;
    // Footers only under rows.
    if (!Master->isEmpty()) {
        // These indices count after the marker column. Column 1 is the party; columns 2 to 5 are
        // the quantity, amount, cost and profit totals.
        master[1].footer = GridColumn::Footer::Text;
        master[1].footerText = QStringLiteral("合计");
        for (int i = 2; i <= 5; ++i)
            master[i].footer = GridColumn::Footer::Sum;
        Master->setColumns(master);
    }
    // Customers by their profit, staff by name.
    Master->markSorted(master[N.by == ProfitBy::Customer ? 5 : 1].field, Qt::DescendingOrder);
    m_masterFit->apply();

    Caption->setText(captions.caption);
    Panel->hide();
    // Focus moves to the master only when the sheet is enabled and visible.
    if (isEnabled() && isVisible())
        Master->view()->setFocus();
}

QList<GridColumn> TProfitSheet::masterColumns(const ProfitCaptions &captions) const
{
    const bool customer = N.by == ProfitBy::Customer;
    const QString party = PartyField(N.by);
    const QString profit = customer ? QStringLiteral("客户利润") : QStringLiteral("员工利润");
    QList<GridColumn> master;
    // The customer master has nine columns, with phones, company and address. The staff master has
    // six, ending with the staff name.
    if (customer)
        master = { column(party, 140), column(QStringLiteral("销售数量合计"), 120), column(QStringLiteral("销售金额合计"), 120),
                   column(Cost, 120), column(profit, 120), column(QStringLiteral("联系电话"), 110), column(QStringLiteral("手机"), 110),
                   column(QStringLiteral("公司名"), 160), column(QStringLiteral("地址"), 180) };
    else
        master = { column(party, 140), column(QStringLiteral("销售数量合计"), 120), column(QStringLiteral("销售金额合计"), 120),
                   column(Cost, 120), column(profit, 120), column(QStringLiteral("员工名"), 140) };
    // Titles name the period. A date range is too long to stand before each name: it heads the
    // four columns as one.
    const bool range = captions.periodKind == QStringLiteral("时间段");
    const QFontMetrics metrics = Master->view()->horizontalHeader()->fontMetrics();
    // Before the marker is prepended, indices 1 to 4 are the quantity, amount, cost and profit
    // totals.
    for (int i = 1; i <= 4; ++i) {
        // A range puts "|" between the period and the field name; otherwise the two are joined
        // directly. For a caption P, this gives "P|销售成本" or "P销售成本".
        master[i].title = captions.periodCaption + (range ? QStringLiteral("|") : QString()) + master[i].field;
        if (!range)
            master[i].width = std::max(master[i].width, metrics.horizontalAdvance(master[i].title) + 16);
        // Cost and profit, at indices 3 and 4, show at most four decimals. Quantity and amount
        // keep -1.
        master[i].maxDecimals = i >= 3 ? 4 : -1;
    }
    // Prepending the marker shifts every index up by one, which is why run places its footers from
    // index 1.
    master.prepend(column(MasterDetailGrid::marker(), 20));
    return master;
}

QPair<QString, QVariantList> TProfitSheet::detailOf(int masterRow)
{
    // The detail statement repeats m_last, not the boxes' current texts, narrowed to the party
    // read from the opened row's party field.
    const SqlPiece statement = DetailStatement(m_last, Master->value(masterRow, PartyField(N.by)));
    return { statement.sql, statement.values };
}

// The wait notice lives until this function returns, so it covers the whole run. Only the all-time
// preset asks for it.
void TProfitSheet::runPreset(int periodItem, bool setWarehouse, bool wait)
{
    std::unique_ptr<WaitNotice> notice;
    if (wait)
        notice = std::make_unique<WaitNotice>();
    // The month preset always sets the default warehouse. The all-time preset does so only where
    // allTimeSetsWarehouse is true, which is the customer twin.
    if (setWarehouse)
        WarehouseBox->setEditText(SharedLists::defaultWarehouse());
    // The inputs are preset only when the kind changes; a month already chosen stays.
    if (Period->item() != periodItem)
        Period->setItem(periodItem);
    // Presets always query every party, with the filter boxes' other texts as they stand.
    run(true);
}

void TProfitSheet::AllClick() { runPreset(TPeriodSelector::AllTime, N.allTimeSetsWarehouse, true); }

void TProfitSheet::MonthClick() { runPreset(TPeriodSelector::ByMonth, true, false); }

void TProfitSheet::PrintClick()
{
    // Nothing prints until a run has set the master query.
    if (!m_loaded)
        return;
    Tfpreview &host = fpreview();
    // The preview's purchase and sales modes are reset and its default bill number is cleared
    // before this print.
    host.PurchaseMode = 0;
    host.SalesMode = 0;
    host.DefaultBillNo.clear();
    // The master as listed, with its sort; the detail rows of every master row.
    Db::Query master(Master->statement(), Master->values());
    master.exec();
    host.RMDBDataSet1.clearFilter();
    host.RMDBDataSet1.fill(master.raw());
    host.RMDBDataSet1.first();
    // Without a party, the detail statement covers the rows of every party in m_last.
    const SqlPiece detail = DetailStatement(m_last);
    Db::Query rows(detail.sql, detail.values);
    rows.exec();
    host.RMDBDataSet2.clearFilter();
    host.RMDBDataSet2.fill(rows.raw());
    host.RMDBDataSet2.first();
    // If the template fails to load, the two datasets stay filled but no preview is shown.
    if (!host.loadTemplate(QString::fromLatin1(N.templateFile)))
        return;
    // The header memos get the sheet's caption and the user's display name.
    host.fillHeaderMemos(Caption->text(), S().UserDisplayName);
    host.showPreview(m_host.dialogParent());
}

void TProfitSheet::ExcelClick()
{
    // Excel exports only the master, titled with the current caption, and only after a run has
    // loaded it.
    if (!m_loaded)
        return;
    ExportTitledGrid(*Master, Caption->text());
}

void BuildProfitSheets(SheetHost &host)
{
    // Each sheet is a child of its host page, which deletes it; nothing else keeps the pointer.
    new TProfitSheet(CustomerProfitNames, host, host.page(Page::CustomerProfit));
    new TProfitSheet(StaffProfitNames, host, host.page(Page::StaffProfit));
}
