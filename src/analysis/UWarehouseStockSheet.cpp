// The sheet "各仓库库存" of the main window: one row per product with its stock in each chosen
// warehouse, their sum and the stock over all warehouses; its filter panel, presets, alarm and print.
#include "analysis/UWarehouseStockSheet.h"

#include "analysis/UWarehouseStock.h"
#include "data/UProductBoxes.h"
#include "data/Ukcdd.h"
#include "grid/DataGrid.h"
#include "keys/KeyPanel.h"
#include "prompt/Guard.h"
#include "prompt/Prompt.h"
#include "report/GridPrinter.h"
#include "shell/SharedLists.h"
#include "shell/SheetHost.h"
#include "widgets/Forms.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QTableView>
#include <QVBoxLayout>


#include <algorithm>

using Forms::named;

namespace {

// The field and title of the stock over all warehouses; it is the last column in every layout and
// the value the alarm compares with its threshold.
const QString TotalField = QStringLiteral("所有仓库累计库存数");
// The sum over the shown warehouses only; stockColumns adds this column just when chosenSum is
// set.
const QString ChosenField = QStringLiteral("查询仓库累计库存数");
// In the order of WarehouseStockRow::key; these fields and titles make the first four columns, the
// ones setFrozenColumns(4) keeps in sight.
const QStringList KeyFields{ QStringLiteral("商品大类"), QStringLiteral("商品名称"), QStringLiteral("商品规格"),
                             QStringLiteral("商品编码") };
// From this many warehouses on the wait is long enough to say so.
const int ManyWarehouses = 14;

// The key, one column per shown warehouse, and the sums.
QList<GridColumn> stockColumns(const QStringList &warehouses, bool chosenSum)
{
    QList<GridColumn> columns;
    // Paired by index with KeyFields, so both must keep four entries in the same order.
    const int keyWidths[] = { 120, 150, 120, 120 };
    for (int i = 0; i < 4; ++i) {
        GridColumn c;
        c.field = c.title = KeyFields[i];
        c.width = keyWidths[i];
        columns << c;
    }
    // In the footer row the class column reads "合计" while every figure column below sums its
    // values.
    columns[0].footer = GridColumn::Footer::Text;
    columns[0].footerText = QStringLiteral("合计");
    // One title per warehouse in the same order, so titles[i] belongs to warehouses[i].
    const QStringList titles = WarehouseStockTitles(warehouses);
    for (int i = 0; i < warehouses.size(); ++i) {
        GridColumn c;
        // The field comes from the place, not the name, so two warehouses whose labels coincide
        // still get distinct fields; with three shown warehouses the fields are
        // WarehouseStockField(0), (1) and (2).
        c.field = WarehouseStockField(i);
        c.title = titles[i];
        // Only a starting width: widenCutColumns later enlarges a column whose title or sum would
        // not fit.
        c.width = 50;
        c.footer = GridColumn::Footer::Sum;
        columns << c;
    }
    // The chosen sum comes before the total; three shown warehouses give 4 + 3 + 2 = 9 columns
    // with chosenSum and 8 without.
    for (const QString &field : chosenSum ? QStringList{ ChosenField, TotalField } : QStringList{ TotalField }) {
        GridColumn c;
        c.field = c.title = field;
        c.width = 125;   // the whole title
        c.footer = GridColumn::Footer::Sum;
        columns << c;
    }
    return columns;
}

} // namespace

// The build steps run in order: the tool bar creates the grid and the alarm, the panel comes next,
// and handlers and keys come last because they need every widget to exist.
TWarehouseStockSheet::TWarehouseStockSheet(SheetHost &host, QWidget *page)
    : QWidget(page), Page(page), m_host(host), m_tools(host, this, QStringLiteral("各仓库库存"), "bGCKkc", "bGspkc")
{
    setObjectName(QStringLiteral("WarehouseStockSheet"));
    buildToolBar();
    buildFindPanel();
    // Places the tool box, the filter panel and the grid on the page, so it must come after both
    // build steps.
    PlaceStockSheet(this, page, m_tools.box, FindPanel, Grid);
    connectHandlers();
    bindKeys();
    // Opening the sheet from the host runs enter(), which reloads the warehouse list and queries
    // all products.
    host.registerOpener(Opener::WarehouseStock, [this] { enter(); });
}

// ---- Building the sheet ----

void TWarehouseStockSheet::buildToolBar()
{
    OpenFindButton = Forms::button(m_tools.box, "BTCXGCKkc", QStringLiteral("查询(F5)"));
    AllWarehousesButton = Forms::button(m_tools.box, "BTALLCKKC", QStringLiteral("显示所有仓库库存(F6)"));
    AllProductsButton = Forms::button(m_tools.box, "BTSYSPKC", QStringLiteral("显示所有商品库存(F7)"));
    PrintButton = Forms::button(m_tools.box, "BtprintGCKKC", QStringLiteral("打印(F9)"));
    // The grid before the alarm, which paints it.
    Grid = named(new DataGrid(this), QStringLiteral("DGCK"));
    Grid->setToolTip(QStringLiteral("按 CTRL 或 SHIFT 键实现隔行选取多条记录"));
    // The product key stays in sight while many warehouse columns scroll.
    Grid->setFrozenColumns(4);
    // Products whose stock over all warehouses is below the threshold.
    m_tools.addAlarm(Grid, { "RbCKkcbj", "plGCKkcbj", "EDGCKKCSL", Usettings::GCKkcbj, Usettings::gckkcsl, TotalField,
                             KeyFields + QStringList{ TotalField } });
    // These read m_tools.alarm, so they must follow addAlarm; they copy its widgets into members
    // that other code can reach.
    AlarmCheck = m_tools.alarm->check;
    AlarmPanel = m_tools.alarm->panel;
    AlarmCountEdit = m_tools.alarm->count;
    auto *tools = new QHBoxLayout(m_tools.box);
    // The tool bar shows the widgets from m_tools first, then this sheet's four buttons.
    for (QWidget *w : std::initializer_list<QWidget *>{ m_tools.productStock, m_tools.perWarehouse, OpenFindButton,
                                                        AllWarehousesButton, AllProductsButton, PrintButton })
        tools->addWidget(w);
    tools->addSpacing(16);
    tools->addWidget(AlarmCheck);
    tools->addWidget(AlarmPanel);
    tools->addStretch();
}

void TWarehouseStockSheet::buildFindPanel()
{
    FindPanel = named(new QWidget(this), QStringLiteral("PaneLfindck"));
    buildProductGroup();
    buildWarehouseGroup();
    SearchButton = Forms::button(FindPanel, "btfindckkc", QStringLiteral("查询(F5)"));
    CancelFindButton = Forms::button(FindPanel, "BtnESCCKKC", QStringLiteral("取消(ESC)"));
    auto *findLayout = new QHBoxLayout(FindPanel);
    findLayout->addWidget(ProductGroup);
    // Stretch 1 gives the warehouse group the spare width; the product group keeps its natural
    // size.
    findLayout->addWidget(WarehouseGroup, 1);
    auto *findButtons = new QVBoxLayout;
    findButtons->addWidget(SearchButton);
    findButtons->addWidget(CancelFindButton);
    findButtons->addStretch();
    findLayout->addLayout(findButtons);
    // Stays hidden until OpenFindClick; search hides it again.
    FindPanel->hide();
}

void TWarehouseStockSheet::buildProductGroup()
{
    ProductGroup = new QGroupBox(QStringLiteral("按商品内容查询"), FindPanel);
    FindClassBox = Forms::editCombo(ProductGroup, QStringLiteral("Com_productClassGckkc"), 110);
    FindProductBox = Forms::editCombo(ProductGroup, QStringLiteral("Com_productGCKKC"), 110);
    FindModelBox = Forms::editCombo(ProductGroup, QStringLiteral("Com_modelGCKKC"), 110);
    FindCodeBox = Forms::editCombo(ProductGroup, QStringLiteral("Com_numberGCKKC"), 110);
    Forms::CaptionGrid grid(new QGridLayout(ProductGroup));
    grid.add(Forms::caption(ProductGroup, "商品大类"), FindClassBox);
    grid.add(Forms::caption(ProductGroup, "商品名称"), FindProductBox);
    grid.add(Forms::caption(ProductGroup, "规格(型号颜色)"), FindModelBox);
    grid.add(Forms::caption(ProductGroup, "商品编码"), FindCodeBox);
}

void TWarehouseStockSheet::buildWarehouseGroup()
{
    WarehouseGroup = new QGroupBox(QStringLiteral("按仓库查询"), FindPanel);
    // Made without a parent; setWidget on the scroll area below takes ownership of it.
    WarehouseChecks = named(new QWidget, QStringLiteral("RCGcklb"));
    // Ten items to a row, from the left.
    (new QGridLayout(WarehouseChecks))->setColumnStretch(10, 1);
    // Many warehouses scroll rather than push the panel off the screen.
    auto *checkScroll = new QScrollArea(WarehouseGroup);
    checkScroll->setWidget(WarehouseChecks);
    // Lets the check grid follow the scroll area's width; only the height scrolls, past 150
    // pixels.
    checkScroll->setWidgetResizable(true);
    checkScroll->setFrameShape(QFrame::NoFrame);
    checkScroll->setMaximumHeight(150);
    TickAllButton = Forms::button(WarehouseGroup, "DCKQBxz", QStringLiteral("选中全部仓库(F2)"));
    UntickAllButton = Forms::button(WarehouseGroup, "DCKQBbx", QStringLiteral("取消全部仓库(F3)"));
    auto *warehouseLayout = new QVBoxLayout(WarehouseGroup);
    warehouseLayout->addWidget(checkScroll);
    auto *tickRow = new QHBoxLayout;
    tickRow->addWidget(TickAllButton);
    tickRow->addWidget(UntickAllButton);
    tickRow->addStretch();
    warehouseLayout->addLayout(tickRow);
}

void TWarehouseStockSheet::connectHandlers()
{
    // Routes a button's click through Guard::connect to a member handler, so every button is wired
    // the same way.
    const auto on = [this](QPushButton *b, void (TWarehouseStockSheet::*handler)()) {
        Guard::connect(b, &QPushButton::clicked, this, [this, handler] { (this->*handler)(); });
    };
    on(OpenFindButton, &TWarehouseStockSheet::OpenFindClick);
    on(AllWarehousesButton, &TWarehouseStockSheet::AllWarehousesClick);
    on(AllProductsButton, &TWarehouseStockSheet::AllProductsClick);
    on(PrintButton, &TWarehouseStockSheet::PrintClick);
    on(TickAllButton, &TWarehouseStockSheet::TickAllClick);
    on(UntickAllButton, &TWarehouseStockSheet::UntickAllClick);
    on(SearchButton, &TWarehouseStockSheet::SearchClick);
    on(CancelFindButton, &TWarehouseStockSheet::CancelFindClick);
    // The boxes cascade from class to name to specification to code; the specification step goes
    // through ModelClick for its empty case.
    Guard::connect(FindClassBox, qOverload<int>(&QComboBox::activated), this, [this] { productBoxes().classChosen(); });
    Guard::connect(FindProductBox, qOverload<int>(&QComboBox::activated), this, [this] { productBoxes().nameChosen(); });
    Guard::connect(FindModelBox, qOverload<int>(&QComboBox::activated), this, [this] { ModelClick(); });
    // Reacts to typed text as well as to a chosen item, so a code typed by hand is also handled.
    Guard::connect(FindCodeBox, &QComboBox::editTextChanged, this, [this] { productBoxes().codeChanged(); });
}

void TWarehouseStockSheet::bindKeys()
{
    // Builds a callable that runs a member handler, for KeyPanel::bind.
    const auto press = [this](void (TWarehouseStockSheet::*handler)()) { return [this, handler] { (this->*handler)(); }; };
    // Keys of the tool bar and the grid.
    m_keys = new KeyPanel(this);
    m_keys->addControls(QList<QWidget *>{ Grid->view(), m_tools.perWarehouse, m_tools.productStock, OpenFindButton,
                                          AllWarehousesButton, AllProductsButton, PrintButton, AlarmCheck, AlarmCountEdit });
    // The condition given to the shared tool-bar keys always holds on this sheet.
    m_tools.bindKeys(m_keys, [] { return true; });
    // F5 opens the panel among these controls, while F5 on m_findKeys runs the search: the same
    // key does different things in the two control sets.
    m_keys->bind(Qt::Key_F5, press(&TWarehouseStockSheet::OpenFindClick));
    m_keys->bind(Qt::Key_F6, press(&TWarehouseStockSheet::AllWarehousesClick));
    m_keys->bind(Qt::Key_F7, press(&TWarehouseStockSheet::AllProductsClick));
    m_keys->bind(Qt::Key_F9, press(&TWarehouseStockSheet::PrintClick));

    // Keys of the filter panel; its warehouse items join as they are made.
    m_findKeys = new KeyPanel(this);
    m_findKeys->addControls(QList<QWidget *>{ FindClassBox, FindProductBox, FindModelBox, FindCodeBox, TickAllButton,
                                              UntickAllButton, SearchButton, CancelFindButton });
    m_findKeys->bind(Qt::Key_F2, press(&TWarehouseStockSheet::TickAllClick));
    m_findKeys->bind(Qt::Key_F3, press(&TWarehouseStockSheet::UntickAllClick));
    m_findKeys->bind(Qt::Key_F5, press(&TWarehouseStockSheet::SearchClick));
    m_findKeys->bind(Qt::Key_Escape, press(&TWarehouseStockSheet::CancelFindClick));
}

// ---- Entering and the warehouse list ----

void TWarehouseStockSheet::enter()
{
    // Shows the page first, then rebuilds the check list from the books with every item ticked, so
    // ticks from an earlier visit are dropped; then it queries all products.
    m_host.activateSheet(Page);
    fillWarehouseChecks(WarehousesOnBooks());
    AllProductsClick();
}

void TWarehouseStockSheet::fillWarehouseChecks(const QStringList &names)
{
    // Deleting the check boxes also takes them out of the grid layout; clearing the list drops the
    // stale pointers, so placing restarts at index 0.
    qDeleteAll(WarehouseItems);
    WarehouseItems.clear();
    auto *grid = static_cast<QGridLayout *>(WarehouseChecks->layout());
    for (const QString &name : names) {
        // A name is shown as it is stored: "&" would otherwise underline the next letter.
        QString caption = name;
        // The replace acts on the copy; the "warehouse" property keeps the name exactly as stored,
        // which warehouses() and tickedWarehouses() read.
        auto *item = new QCheckBox(caption.replace(QLatin1Char('&'), QStringLiteral("&&")), WarehouseChecks);
        // Numbered by position: RCGcklb0, RCGcklb1, and so on.
        item->setObjectName(QStringLiteral("RCGcklb%1").arg(WarehouseItems.size()));
        item->setProperty("warehouse", name);
        item->setChecked(true);
        // Item k goes to row k/10, column k%10; the thirteenth item (k = 12) lands in row 1,
        // column 2.
        grid->addWidget(item, int(WarehouseItems.size()) / 10, int(WarehouseItems.size()) % 10);
        // Each new item joins the panel's key controls.
        m_findKeys->addControl(item);
        WarehouseItems << item;
    }
}

// Reads the property, not the caption, so the doubled "&&" never reaches a query.
QStringList TWarehouseStockSheet::warehouses() const
{
    QStringList names;
    for (const QCheckBox *item : WarehouseItems)
        names << item->property("warehouse").toString();
    return names;
}

QStringList TWarehouseStockSheet::tickedWarehouses() const
{
    QStringList names;
    for (const QCheckBox *item : WarehouseItems)
        if (item->isChecked())
            names << item->property("warehouse").toString();
    return names;
}

// ---- Filter panel and presets ----

void TWarehouseStockSheet::layoutFindPanel()
{
    // With one warehouse or none there is nothing to choose.
    WarehouseGroup->setVisible(WarehouseItems.size() >= 2);
}

void TWarehouseStockSheet::OpenFindClick()
{
    // A second F5 while the panel is open does nothing, so the class box is not refilled over the
    // user's work.
    if (!FindPanel->isHidden())
        return;
    // Refills the class choices with the distinct 商品大类 of ypRk each time the panel opens.
    FillKeepingText(FindClassBox, DistinctValues(QStringLiteral("ypRk"), QStringLiteral("商品大类")));
    layoutFindPanel();
    FindPanel->show();
    SearchButton->setFocus();
}

void TWarehouseStockSheet::CancelFindClick() { FindPanel->hide(); }

void TWarehouseStockSheet::TickAllClick()
{
    for (QCheckBox *item : WarehouseItems)
        item->setChecked(true);
}

void TWarehouseStockSheet::UntickAllClick()
{
    for (QCheckBox *item : WarehouseItems)
        item->setChecked(false);
}

// Ignores the product boxes but still uses the ticked warehouses.
void TWarehouseStockSheet::AllProductsClick()
{
    search(true);
    // Focus moves only while the sheet is enabled.
    if (isEnabled())
        OpenFindButton->setFocus();
}

void TWarehouseStockSheet::AllWarehousesClick()
{
    // Ticks every warehouse and then runs search(false), so the product boxes' text still filters
    // the rows.
    TickAllClick();
    SearchClick();
    if (isEnabled())
        OpenFindButton->setFocus();
}

ProductBoxes TWarehouseStockSheet::productBoxes() const
{
    // Built on demand over the four filter boxes, in cascade order.
    return { FindClassBox, FindProductBox, FindModelBox, FindCodeBox };
}

void TWarehouseStockSheet::ModelClick()
{
    // With a specification chosen, the shared cascade lists its codes.
    if (!FindModelBox->currentText().isEmpty()) {
        productBoxes().specChosen();
        return;
    }
    // No specification: the codes of the class and name, whatever their specification.
    const QSignalBlocker quiet(FindCodeBox);
    // The blocker keeps editTextChanged, and so codeChanged, from firing while the box is
    // refilled; it lifts when the function returns.
    FindCodeBox->clear();
    FindCodeBox->addItems(DistinctValues(QStringLiteral("ypRk"), QStringLiteral("商品编码"),
                                         { QStringLiteral("商品大类"), QStringLiteral("商品名称") },
                                         { FindClassBox->currentText(), FindProductBox->currentText() }));
    // Selects the first code when there is one; with none the box stays empty.
    if (FindCodeBox->count() > 0)
        FindCodeBox->setCurrentIndex(0);
}

// ---- The query ----

void TWarehouseStockSheet::SearchClick() { search(false); }

void TWarehouseStockSheet::search(bool allProducts)
{
    // The old rows and columns go first, so a refused statement leaves an empty grid.
    Grid->clear();
    // Clearing here, before StoreWarehouseStock builds the new table, meets that function's rule
    // that the grid has let go of the previous one.
    Grid->clearColumns();
    // The panel closes whichever button started the search.
    FindPanel->hide();

    WarehouseStockRequest request;
    request.allProducts = allProducts;
    // The boxes' text is passed even for all products; ComputeWarehouseStock then ignores it.
    request.product = { FindClassBox->currentText(), FindProductBox->currentText(), FindModelBox->currentText(),
                        FindCodeBox->currentText() };
    request.warehouses = tickedWarehouses();
    // Only used to count warehouses for the notice; ticked names no longer on the books are
    // dropped, so 15 ticked with 2 gone gives n = 13 and the short message.
    const QStringList shown = WarehousesShown(request.warehouses);
    const int n = int(shown.size());
    const QString text = n < ManyWarehouses
                             ? QStringLiteral("正在计算中，请等待.......")
                             : QStringLiteral("由于涉及的仓库较多(累计共%1个仓库)，计算时间需要久些，请中途不要做其他操作，耐心等待\n"
                                              "正在计算中.......")
                                   .arg(n);
    // Stays in scope through the computation, the store and the grid load.
    WaitNotice notice(text);

    const WarehouseStock stock = ComputeWarehouseStock(request);
    // Their sum stands beside them only when some of the listed warehouses are left out.
    const bool chosenSum = !stock.warehouses.isEmpty() && stock.warehouses.size() < WarehouseItems.size();
    // With 5 listed warehouses and 3 shown, chosenSum is true; with all 5 shown, or with none, it
    // is false and only the total follows the key.
    const WarehouseStockTable table = StoreWarehouseStock(stock, chosenSum);

    // Built from stock.warehouses, the ones really computed, so column i matches
    // WarehouseStockField(i) in the stored table.
    QList<GridColumn> columns = stockColumns(stock.warehouses, chosenSum);
    Grid->setColumns(columns);
    // Reads from the in-memory database that StoreWarehouseStock filled, not from the user's file.
    Grid->setQuery(table.sql, {}, table.db);
    // Runs after the load, so the section widths the grid gave reflect the figures and footers.
    widenCutColumns(columns);

    // The columns were rebuilt, so the alarm settings are applied again.
    m_tools.alarm->fromSettings();
    if (isEnabled() && isVisible())
        Grid->view()->setFocus();
}

// Takes the columns by value and edits this copy, then hands it back to the grid.
void TWarehouseStockSheet::widenCutColumns(QList<GridColumn> columns)
{
    // From the widths the grid gave the columns for their figures, footers and group title.
    const QHeaderView *sections = Grid->view()->horizontalHeader();
    const QFontMetrics header = sections->fontMetrics();
    bool widened = false;
    // Bounded by both lists in case the header has fewer sections than columns.
    for (int i = 0; i < columns.size() && i < sections->count(); ++i) {
        GridColumn &c = columns[i];
        // Only sum columns, meaning the warehouse columns and the totals, can widen; the key
        // columns keep their set widths.
        if (c.footer != GridColumn::Footer::Sum)
            continue;
        // Uses the part after the last '|', so "各仓库库存数|A" measures just "A"; if that text is 80
        // pixels and the grid gave 60, need = max(92, 60) = 92.
        const int need = std::max(header.horizontalAdvance(c.title.section(QLatin1Char('|'), -1)) + 12,
                                  sections->sectionSize(i));
        // Columns only ever grow: one already wide enough keeps its width.
        if (need > Grid->pixelWidth(c)) {
            c.width = need;
            // Marks the width as pixels from now on, not the unit the grid started with.
            c.pixelWidth = true;
            widened = true;
        }
    }
    // The grid is reset once, and only when some column changed.
    if (widened)
        Grid->setColumns(columns);
}

// ---- Print ----

GridPrintOptions TWarehouseStockSheet::printOptions()
{
    GridPrintOptions options;
    options.title = QStringLiteral("各仓库库存");
    // No page header; the title and footer carry the page texts.
    options.pageHeader = {};
    options.pageFooter.left = QStringLiteral(" 打印日期:&[Date]");
    options.pageFooter.right = QStringLiteral("&[Page]/&[Pages]");
    return options;
}

void TWarehouseStockSheet::PrintClick()
{
    // Prints the grid as it stands, sorting and columns included, through a preview on the host's
    // dialog parent.
    GridPrinter printer(*Grid);
    printer.setOptions(printOptions());
    printer.preview(m_host.dialogParent());
}
