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

const QString TotalField = QStringLiteral("所有仓库累计库存数");
const QString ChosenField = QStringLiteral("查询仓库累计库存数");
const QStringList KeyFields{ QStringLiteral("商品大类"), QStringLiteral("商品名称"), QStringLiteral("商品规格"),
                             QStringLiteral("商品编码") };
// From this many warehouses on the wait is long enough to say so.
const int ManyWarehouses = 14;

} // namespace

TWarehouseStockSheet::TWarehouseStockSheet(SheetHost &host, QWidget *page) : QWidget(page), Page(page), m_host(host)
{
    setObjectName(QStringLiteral("WarehouseStockSheet"));

    // Tool bar.
    ToolBox = new QGroupBox(QStringLiteral("各仓库库存"), this);
    PerWarehouseButton = Forms::button(ToolBox, "bGCKkc", QStringLiteral("各仓库库存"));
    ProductStockButton = Forms::button(ToolBox, "bGspkc", QStringLiteral("商品库存"));
    OpenFindButton = Forms::button(ToolBox, "BTCXGCKkc", QStringLiteral("查询(F5)"));
    AllWarehousesButton = Forms::button(ToolBox, "BTALLCKKC", QStringLiteral("显示所有仓库库存(F6)"));
    AllProductsButton = Forms::button(ToolBox, "BTSYSPKC", QStringLiteral("显示所有商品库存(F7)"));
    PrintButton = Forms::button(ToolBox, "BtprintGCKKC", QStringLiteral("打印(F9)"));
    // The grid first: the alarm paints it. Products whose stock over all warehouses is below the threshold.
    Grid = named(new DataGrid(this), QStringLiteral("DGCK"));
    Alarm = new StockAlarm(host, ToolBox, Grid,
                           { "RbCKkcbj", "plGCKkcbj", "EDGCKKCSL", Usettings::GCKkcbj, Usettings::gckkcsl, TotalField,
                             KeyFields + QStringList{ TotalField } });
    AlarmCheck = Alarm->check;
    AlarmPanel = Alarm->panel;
    AlarmCountEdit = Alarm->count;
    auto *tools = new QHBoxLayout(ToolBox);
    for (QWidget *w : std::initializer_list<QWidget *>{ ProductStockButton, PerWarehouseButton, OpenFindButton,
                                                        AllWarehousesButton, AllProductsButton, PrintButton })
        tools->addWidget(w);
    tools->addSpacing(16);
    tools->addWidget(AlarmCheck);
    tools->addWidget(AlarmPanel);
    tools->addStretch();

    // Filter panel.
    FindPanel = named(new QWidget(this), QStringLiteral("PaneLfindck"));
    ProductGroup = new QGroupBox(QStringLiteral("按商品内容查询"), FindPanel);
    auto combo = [this](const char *name) {
        auto *box = named(new QComboBox(ProductGroup), QString::fromLatin1(name));
        box->setEditable(true);
        box->setInsertPolicy(QComboBox::NoInsert);
        box->setMinimumWidth(110);
        return box;
    };
    FindClassBox = combo("Com_productClassGckkc");
    FindProductBox = combo("Com_productGCKKC");
    FindModelBox = combo("Com_modelGCKKC");
    FindCodeBox = combo("Com_numberGCKKC");
    auto *productLayout = new QGridLayout(ProductGroup);
    int row = 0;
    for (const auto &[caption, box] : { std::pair{ "商品大类", FindClassBox }, std::pair{ "商品名称", FindProductBox },
                                        std::pair{ "规格(型号颜色)", FindModelBox }, std::pair{ "商品编码", FindCodeBox } }) {
        auto *label = new QLabel(QString::fromUtf8(caption), ProductGroup);
        label->setBuddy(box);
        productLayout->addWidget(label, row, 0);
        productLayout->addWidget(box, row++, 1);
    }

    WarehouseGroup = new QGroupBox(QStringLiteral("按仓库查询"), FindPanel);
    WarehouseChecks = named(new QWidget, QStringLiteral("RCGcklb"));
    // Ten items to a row, from the left.
    (new QGridLayout(WarehouseChecks))->setColumnStretch(10, 1);
    // Many warehouses scroll rather than push the panel off the screen.
    auto *checkScroll = new QScrollArea(WarehouseGroup);
    checkScroll->setWidget(WarehouseChecks);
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

    SearchButton = Forms::button(FindPanel, "btfindckkc", QStringLiteral("查询(F5)"));
    CancelFindButton = Forms::button(FindPanel, "BtnESCCKKC", QStringLiteral("取消(ESC)"));
    auto *findLayout = new QHBoxLayout(FindPanel);
    findLayout->addWidget(ProductGroup);
    findLayout->addWidget(WarehouseGroup, 1);
    auto *findButtons = new QVBoxLayout;
    findButtons->addWidget(SearchButton);
    findButtons->addWidget(CancelFindButton);
    findButtons->addStretch();
    findLayout->addLayout(findButtons);
    FindPanel->hide();

    Grid->setToolTip(QStringLiteral("按 CTRL 或 SHIFT 键实现隔行选取多条记录"));
    // The product key stays in sight while many warehouse columns scroll.
    Grid->setFrozenColumns(4);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(ToolBox);
    layout->addWidget(FindPanel);
    layout->addWidget(Grid, 1);
    auto *pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->addWidget(this);

    // Handlers.
    Guard::connect(PerWarehouseButton, &QPushButton::clicked, this, [this] { m_host.open(Opener::BGGCKKC); });
    Guard::connect(ProductStockButton, &QPushButton::clicked, this, [this] { m_host.open(Opener::SBKCCK); });
    Guard::connect(OpenFindButton, &QPushButton::clicked, this, [this] { OpenFindClick(); });
    Guard::connect(AllWarehousesButton, &QPushButton::clicked, this, [this] { AllWarehousesClick(); });
    Guard::connect(AllProductsButton, &QPushButton::clicked, this, [this] { AllProductsClick(); });
    Guard::connect(PrintButton, &QPushButton::clicked, this, [this] { PrintClick(); });
    Guard::connect(TickAllButton, &QPushButton::clicked, this, [this] { TickAllClick(); });
    Guard::connect(UntickAllButton, &QPushButton::clicked, this, [this] { UntickAllClick(); });
    Guard::connect(SearchButton, &QPushButton::clicked, this, [this] { SearchClick(); });
    Guard::connect(CancelFindButton, &QPushButton::clicked, this, [this] { CancelFindClick(); });
    Guard::connect(FindClassBox, qOverload<int>(&QComboBox::activated), this, [this] { ClassClick(); });
    Guard::connect(FindProductBox, qOverload<int>(&QComboBox::activated), this, [this] { NameClick(); });
    Guard::connect(FindModelBox, qOverload<int>(&QComboBox::activated), this, [this] { ModelClick(); });
    Guard::connect(FindCodeBox, &QComboBox::editTextChanged, this, [this] { CodeChange(); });

    // Keys of the tool bar and the grid.
    m_keys = new KeyPanel(this);
    m_keys->addControls(QList<QWidget *>{ Grid->view(), PerWarehouseButton, ProductStockButton, OpenFindButton,
                                          AllWarehousesButton, AllProductsButton, PrintButton, AlarmCheck, AlarmCountEdit });
    m_keys->bind(Qt::Key_F2, [this] { Guard::run([this] { m_host.open(Opener::BGGCKKC); }); });
    m_keys->bind(Qt::Key_F5, [this] { Guard::run([this] { OpenFindClick(); }); });
    m_keys->bind(Qt::Key_F6, [this] { Guard::run([this] { AllWarehousesClick(); }); });
    m_keys->bind(Qt::Key_F7, [this] { Guard::run([this] { AllProductsClick(); }); });
    m_keys->bind(Qt::Key_F9, [this] { Guard::run([this] { PrintClick(); }); });
    m_keys->bind(Qt::Key_F11, [this] { Guard::run([this] { m_host.open(Opener::SBKCCK); }); });

    // Keys of the filter panel; its warehouse items join as they are made.
    m_findKeys = new KeyPanel(this);
    m_findKeys->addControls(QList<QWidget *>{ FindClassBox, FindProductBox, FindModelBox, FindCodeBox, TickAllButton,
                                              UntickAllButton, SearchButton, CancelFindButton });
    m_findKeys->bind(Qt::Key_F2, [this] { Guard::run([this] { TickAllClick(); }); });
    m_findKeys->bind(Qt::Key_F3, [this] { Guard::run([this] { UntickAllClick(); }); });
    m_findKeys->bind(Qt::Key_F5, [this] { Guard::run([this] { SearchClick(); }); });
    m_findKeys->bind(Qt::Key_Escape, [this] { Guard::run([this] { CancelFindClick(); }); });

    host.registerOpener(Opener::BGGCKKC, [this] { enter(); });
}

MainState &TWarehouseStockSheet::S() const { return m_host.S; }

// ---- Entering and the warehouse list ----

void TWarehouseStockSheet::enter()
{
    m_host.activateSheet(Page);
    fillWarehouseChecks(WarehousesOnBooks());
    AllProductsClick();
}

void TWarehouseStockSheet::fillWarehouseChecks(const QStringList &names)
{
    qDeleteAll(WarehouseItems);
    WarehouseItems.clear();
    auto *grid = static_cast<QGridLayout *>(WarehouseChecks->layout());
    for (const QString &name : names) {
        // A name is shown as it is stored: "&" would otherwise underline the next letter.
        QString caption = name;
        auto *item = new QCheckBox(caption.replace(QLatin1Char('&'), QStringLiteral("&&")), WarehouseChecks);
        item->setObjectName(QStringLiteral("RCGcklb%1").arg(WarehouseItems.size()));
        item->setProperty("warehouse", name);
        item->setChecked(true);
        grid->addWidget(item, int(WarehouseItems.size()) / 10, int(WarehouseItems.size()) % 10);
        m_findKeys->addControl(item);
        WarehouseItems << item;
    }
}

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
    if (!FindPanel->isHidden())
        return;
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

void TWarehouseStockSheet::AllProductsClick()
{
    S().AllProductsQuery = 1;
    struct Reset {
        int &flag;
        ~Reset() { flag = 0; }
    } reset{ S().AllProductsQuery };
    SearchClick();
    if (isEnabled())
        OpenFindButton->setFocus();
}

void TWarehouseStockSheet::AllWarehousesClick()
{
    TickAllClick();
    SearchClick();
    if (isEnabled())
        OpenFindButton->setFocus();
}

void TWarehouseStockSheet::ClassClick() { ProductBoxes{ FindClassBox, FindProductBox, FindModelBox, FindCodeBox }.classChosen(); }
void TWarehouseStockSheet::NameClick() { ProductBoxes{ FindClassBox, FindProductBox, FindModelBox, FindCodeBox }.nameChosen(); }
void TWarehouseStockSheet::CodeChange() { ProductBoxes{ FindClassBox, FindProductBox, FindModelBox, FindCodeBox }.codeChanged(); }

void TWarehouseStockSheet::ModelClick()
{
    if (!FindModelBox->currentText().isEmpty()) {
        ProductBoxes{ FindClassBox, FindProductBox, FindModelBox, FindCodeBox }.specChosen();
        return;
    }
    // No specification: the codes of the class and name, whatever their specification.
    const QSignalBlocker quiet(FindCodeBox);
    FindCodeBox->clear();
    FindCodeBox->addItems(DistinctValues(QStringLiteral("ypRk"), QStringLiteral("商品编码"),
                                         { QStringLiteral("商品大类"), QStringLiteral("商品名称") },
                                         { FindClassBox->currentText(), FindProductBox->currentText() }));
    if (FindCodeBox->count() > 0)
        FindCodeBox->setCurrentIndex(0);
}

// ---- The query ----

void TWarehouseStockSheet::SearchClick()
{
    // The old rows and columns go first, so a refused statement leaves an empty grid.
    Grid->clear();
    Grid->clearColumns();
    FindPanel->hide();

    WarehouseStockRequest request;
    request.allProducts = S().AllProductsQuery == 1;
    request.product = { FindClassBox->currentText(), FindProductBox->currentText(), FindModelBox->currentText(),
                        FindCodeBox->currentText() };
    request.warehouses = tickedWarehouses();
    const QStringList shown = WarehousesShown(request.warehouses);
    const int n = int(shown.size());
    const QString text = n < ManyWarehouses
                             ? QStringLiteral("正在计算中，请等待.......")
                             : QStringLiteral("由于涉及的仓库较多(累计共%1个仓库)，计算时间需要久些，请中途不要做其他操作，耐心等待\n"
                                              "正在计算中.......")
                                   .arg(n);
    WaitNotice notice(text);

    const WarehouseStock stock = ComputeWarehouseStock(request);
    // Their sum stands beside them only when some of the listed warehouses are left out.
    const bool chosenSum = !stock.warehouses.isEmpty() && stock.warehouses.size() < WarehouseItems.size();
    const WarehouseStockTable table = StoreWarehouseStock(stock, chosenSum);

    QList<GridColumn> columns;
    const int keyWidths[] = { 120, 150, 120, 120 };
    for (int i = 0; i < 4; ++i) {
        GridColumn c;
        c.field = c.title = KeyFields[i];
        c.width = keyWidths[i];
        columns << c;
    }
    columns[0].footer = GridColumn::Footer::Text;
    columns[0].footerText = QStringLiteral("合计");
    const QStringList titles = WarehouseStockTitles(stock.warehouses);
    for (int i = 0; i < stock.warehouses.size(); ++i) {
        GridColumn c;
        c.field = WarehouseStockField(i);
        c.title = titles[i];
        c.width = 50;
        c.footer = GridColumn::Footer::Sum;
        columns << c;
    }
    for (const QString &field : chosenSum ? QStringList{ ChosenField, TotalField } : QStringList{ TotalField }) {
        GridColumn c;
        c.field = c.title = field;
        c.width = 125;   // the whole title
        c.footer = GridColumn::Footer::Sum;
        columns << c;
    }
    Grid->setColumns(columns);
    Grid->setQuery(table.sql, {}, table.db);
    // A warehouse column starts as narrow as the sheet always had it; one whose name or sum
    // would be cut short is widened to show it whole.
    const QFontMetrics header = Grid->view()->horizontalHeader()->fontMetrics();
    const QFontMetrics cells = Grid->view()->fontMetrics();
    bool widened = false;
    for (GridColumn &c : columns) {
        if (c.footer != GridColumn::Footer::Sum)
            continue;
        const int need = std::max(header.horizontalAdvance(c.title.section(QLatin1Char('|'), -1)),
                                  cells.horizontalAdvance(Grid->footerText(c.field))) + 12;
        if (need > c.width) {
            c.width = need;
            c.pixelWidth = true;
            widened = true;
        }
    }
    if (widened)
        Grid->setColumns(columns);

    Alarm->fromSettings();
    if (isEnabled() && isVisible())
        Grid->view()->setFocus();
}

// ---- Print ----

GridPrintOptions TWarehouseStockSheet::printOptions()
{
    GridPrintOptions options;
    options.title = QStringLiteral("各仓库库存");
    options.pageHeader = {};
    options.pageFooter.left = QStringLiteral(" 打印日期:&[Date]");
    options.pageFooter.right = QStringLiteral("&[Page]/&[Pages]");
    return options;
}

void TWarehouseStockSheet::PrintClick()
{
    GridPrinter printer(*Grid);
    printer.setOptions(printOptions());
    printer.preview(m_host.dialogParent());
}
