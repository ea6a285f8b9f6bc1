// The purchase and sales sheets of the main window: building them, modes, record lists, and the
// add, edit and delete of rows. The two sheets are twins; one class serves both, with the names of each.
#include "ledger/ULedgerSheet.h"

#include "data/UGssz.h"
#include "shell/Names.h"
#include "shell/SharedLists.h"
#include "shell/SheetHost.h"
#include "db/Db.h"
#include "grid/ChosenRows.h"
#include "grid/DataGrid.h"
#include "keys/FocusHooks.h"
#include "keys/KeyPanel.h"
#include "data/UJMCSSZ.h"
#include "ledger/ULedgerSearch.h"
#include "ledger/ULedgerSide.h"
#include "data/ULists.h"
#include "data/Ukcdd.h"
#include "data/UProductBoxes.h"
#include "ledger/URecordList.h"
#include "prompt/Guard.h"
#include "prompt/Prompt.h"
#include "shell/SharedLists.h"
#include "shell/SheetHost.h"
#include "widgets/Forms.h"
#include "widgets/GlobalWindows.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

using Forms::named;

namespace {

QString latin(const char *s) { return QString::fromLatin1(s); }

// The lengths of the ledger's text columns.
constexpr int ProductKeyLength = 30;
constexpr int NameLength = 20;      // partner, operator, warehouse
constexpr int MemoLength = 50;

QLabel *namedLabel(QWidget *parent, const char *name) { return named(new QLabel(parent), latin(name)); }

// A button with a menu: `menu`, or a new one of its own.
QToolButton *dropButton(QWidget *parent, const char *name, const QString &caption, QToolButton::ToolButtonPopupMode mode,
                        QMenu *menu = nullptr)
{
    auto *b = named(new QToolButton(parent), latin(name));
    b->setText(caption);
    b->setPopupMode(mode);
    b->setMenu(menu ? menu : new QMenu(b));
    return b;
}

QStringList rangeItemNames(const LedgerSide &side)
{
    QStringList names;
    for (const char *name : side.objects.rangeItems)
        names << latin(name);
    return names;
}

} // namespace

TLedgerSheet::TLedgerSheet(bool purchase, SheetHost &host, QWidget *page)
    : QWidget(page), Purchase(purchase), Page(page),
      RangeMenu(named(new QMenu(this), latin(Side(purchase).objects.rangeMenu))),
      RangeItems(RangeMenu, Side(purchase).rangeList, rangeItemNames(Side(purchase)),
                 Side(purchase).text(Side(purchase).defaultRangeText), [this](int index) { RangeItemClick(index); }),
      m_side(Side(purchase)), m_host(host)
{
    // Widgets are made in the order Tab walks them, and the key filters are installed in the
    // order that decides who sees a key first: the steps run in this order.
    setObjectName(latin(m_side.objects.sheet));
    buildEntryFields();
    layOutEntryFields();
    buildButtons();
    buildMenus();
    layOutButtons();
    FindPanel = new TLedgerSearch(purchase, this);
    buildList();
    layOutSheet(page);
    setCaptions(false);
    limitLengths();
    bindKeys();
    connectAmounts();
    connectTypingAids();
    connectButtons();
    registerWithHost();
}

// Class, name, specification and code: boxes on the purchase sheet; on the sales sheet class and
// name are labels filled from the code.
void TLedgerSheet::buildProductFields()
{
    if (Purchase) {
        ClassBox = Forms::editCombo(EntryBox, QStringLiteral("Com_productClass"));
        ProductBox = Forms::editCombo(EntryBox, QStringLiteral("Com_product"));
        ModelBox = Forms::editCombo(EntryBox, QStringLiteral("Com_model"));
        CodeBox = Forms::editCombo(EntryBox, QStringLiteral("Com_number"));
        CodeBox->setToolTip(QStringLiteral("商品编码按易记的方式录入 如电视机 编码“DSJ”"));
        return;
    }
    ClassLabel = CodeProductLabel(EntryBox, QStringLiteral("Edit_productClass"));
    ProductLabel = CodeProductLabel(EntryBox, QStringLiteral("Edit_product"));
    ModelBox = named(new QComboBox(EntryBox), QStringLiteral("Edit_productmodul"));
    CodeEdit = Forms::lineEdit(EntryBox, "Edit_productNumber");
    CodeEdit->setToolTip(QStringLiteral("按右方小图标查询商品编码"));
}

// The paid box with its caption and the arrears it leaves, shown in goods mode only.
void TLedgerSheet::buildPaidPanel()
{
    const auto &o = m_side.objects;
    PaidPanel = named(new QWidget(EntryBox), latin(o.paidPanel));
    PaidEdit = Forms::lineEdit(PaidPanel, o.paid, 20);
    PaidCaption = named(new QLabel(QStringLiteral("已付金额"), PaidPanel), latin(o.paidCaption));
    ArrearsCaption = named(new QLabel(QStringLiteral("欠款金额"), PaidPanel), latin(o.arrearsCaption));
    ArrearsLabelW = named(new QLabel(Purchase ? QString() : QStringLiteral("0"), PaidPanel), latin(o.arrears));
    ArrearsLabelW->setMinimumWidth(80);
    ArrearsLabelW->setCursor(Qt::PointingHandCursor);
    PaidCaption->setBuddy(PaidEdit);
    auto *paidLayout = new QHBoxLayout(PaidPanel);
    paidLayout->setContentsMargins(0, 0, 0, 0);
    for (QWidget *w : std::initializer_list<QWidget *>{ PaidCaption, PaidEdit, ArrearsCaption, ArrearsLabelW })
        paidLayout->addWidget(w);
    paidLayout->addStretch();
}

void TLedgerSheet::buildEntryFields()
{
    const auto &o = m_side.objects;
    EntryBox = named(new QGroupBox(m_side.text(m_side.goodsTitle), this), latin(o.entryBox));
    buildProductFields();
    PriceEdit = Forms::lineEdit(EntryBox, o.price, 10);
    CountEdit = Forms::lineEdit(EntryBox, o.count, 10);
    CountEdit->setText(QStringLiteral("1"));
    SumEdit = Forms::lineEdit(EntryBox, o.sum, Purchase ? 0 : 20);
    buildPaidPanel();

    DateEdit = named(new QDateEdit(QDate::currentDate(), EntryBox), latin(o.date));
    DateEdit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    DateEdit->setCalendarPopup(true);
    PartnerBox = Forms::editCombo(EntryBox, latin(o.partner));
    OperatorBox = Forms::editCombo(EntryBox, latin(o.operatorBox));
    WarehouseBox = Forms::editCombo(EntryBox, latin(o.warehouse));
    MemoEdit = named(new QPlainTextEdit(EntryBox), latin(o.memo));
    MemoEdit->setMaximumHeight(48);
    StockLabel = namedLabel(EntryBox, o.stock);
    if (!Purchase) {
        CustomerArrearsNote = namedLabel(EntryBox, "Labkhqkje");
        CustomerArrearsNote->setStyleSheet(QStringLiteral("color: red;"));
    }

    PriceCaption = namedLabel(EntryBox, o.priceCaption);
    CountCaption = namedLabel(EntryBox, o.countCaption);
    DateCaption = namedLabel(EntryBox, o.dateCaption);
    OperatorCaption = namedLabel(EntryBox, o.operatorCaption);
}

// Four caption-and-box pairs a row; the paid panel, the stock label and the arrears note below.
void TLedgerSheet::layOutEntryFields()
{
    const LedgerSide &side = m_side;
    auto caption = [this](const char *text) { return Forms::caption(EntryBox, text); };
    QWidget *classField = Purchase ? static_cast<QWidget *>(ClassBox) : ClassLabel;
    QWidget *productField = Purchase ? static_cast<QWidget *>(ProductBox) : ProductLabel;
    QWidget *codeField = Purchase ? static_cast<QWidget *>(CodeBox) : CodeEdit;

    auto *grid = new QGridLayout;
    constexpr int PairsPerRow = 4;
    Forms::CaptionGrid fields(grid, PairsPerRow);
    fields.add(caption(side.classCaption), classField);
    fields.add(caption(side.nameCaption), productField);
    fields.add(caption("规格(型号颜色)"), ModelBox);
    fields.add(caption("商品编码（必填）"), codeField);
    fields.add(PriceCaption, PriceEdit);
    fields.add(CountCaption, CountEdit);
    fields.add(caption(side.sumCaption), SumEdit);
    fields.add(DateCaption, DateEdit);
    fields.add(caption(side.partnerCaption), PartnerBox);
    fields.add(OperatorCaption, OperatorBox);
    fields.add(caption("仓库"), WarehouseBox);
    fields.add(caption("备注"), MemoEdit);
    constexpr int FieldCount = 12;
    constexpr int FootRow = FieldCount / PairsPerRow + 1;
    grid->addWidget(PaidPanel, FootRow, 0, 1, 4);
    grid->addWidget(StockLabel, FootRow, 4, 1, 2);
    if (CustomerArrearsNote)
        grid->addWidget(CustomerArrearsNote, FootRow, 6, 1, 2);
    (new QVBoxLayout(EntryBox))->addLayout(grid);
}

void TLedgerSheet::buildButtons()
{
    const LedgerSide &side = m_side;
    const auto &o = side.objects;
    auto button = [this](const char *name, const QString &caption) { return Forms::button(EntryBox, name, caption); };
    AddButton = button(o.add, QStringLiteral("增加(F2)"));
    DeleteButton = button(o.remove, QStringLiteral("删除(F3)"));
    DeleteButton->setEnabled(false);
    EditButton = button(o.edit, QStringLiteral("修改(F4)"));
    EditButton->setEnabled(false);
    FindButton = button(o.find, QStringLiteral("查询(F5)"));
    AllButton = dropButton(EntryBox, o.all, side.text(side.allText), QToolButton::MenuButtonPopup, RangeMenu);
    RepayButton = dropButton(EntryBox, o.repay, side.text(side.repayText), QToolButton::MenuButtonPopup);
    ExcelButton = dropButton(EntryBox, o.excel, side.text(side.excelText), QToolButton::InstantPopup);
    PrintButton = dropButton(EntryBox, o.print, QStringLiteral("打印(F9)"), QToolButton::MenuButtonPopup);
    DesignButton = button(o.design, QStringLiteral("设计报表(F10)"));
    FindProductButton = button(o.findProduct, QStringLiteral("查找商品(F11)"));
    NewPartnerButton = button(o.newPartner, side.text(side.newPartnerText));
    NewWarehouseButton = button(o.newWarehouse, QStringLiteral("新添仓库"));
    PartnerSheetButton = button(o.partnerSheet, side.text(side.partnerSheetText));
}

void TLedgerSheet::buildMenus()
{
    Guard::connect(named(ExcelButton->menu(), QStringLiteral("PopEXCEL"))->addAction(QStringLiteral("导入EXCEL")),
                   &QAction::triggered, this, [this] { ImportClick(); });
    QMenu *repayMenu = named(RepayButton->menu(), latin(m_side.objects.repayMenu));
    Guard::connect(repayMenu->addAction(m_side.text(m_side.repayText).section(QLatin1Char('('), 0, 0)),
                   &QAction::triggered, this, [this] { RepayClick(); });
    Guard::connect(repayMenu->addAction(m_side.text(m_side.repayStatsText)), &QAction::triggered, this,
                   [this] { m_host.open(m_side.repayStatsOpener); });

    QMenu *printMenu = named(PrintButton->menu(), QStringLiteral("MenuSpckPrint"));
    const auto item = [this, printMenu](const QString &caption, const char *name, auto handler) {
        Guard::connect(named(printMenu->addAction(caption), latin(name)), &QAction::triggered, this, handler);
    };
    item(QStringLiteral("报表打印（可以打印月报表，年报表，商品分类表等）"), "N5", [this] { ReportPrintClick(); });
    item(QStringLiteral("单据打印（先按\"查询\"按钮过滤选择客户后再打印）"), "MenuItem7", [this] { BillPrintClick(); });
    item(QStringLiteral("打印信息设置（输入贵公司名称，联系方式等，将在打印的单据上体现）"), "N33",
         [] { GlobalWindows::make(FrmGSSZ)->exec(); });
    item(QStringLiteral("打印设计器（根据自己的需求任意调整打印后的单据样式）"), "N27", [this] { BillDesignClick(); });
}

// Two rows of buttons under the fields, sharing the width.
void TLedgerSheet::layOutButtons()
{
    auto *buttons = new QGridLayout;
    const QList<QWidget *> row1{ AddButton, DeleteButton, EditButton, FindButton, AllButton, RepayButton, ExcelButton };
    const QList<QWidget *> row2{ PrintButton, DesignButton, FindProductButton, NewPartnerButton, NewWarehouseButton,
                                 PartnerSheetButton };
    for (int i = 0; i < row1.size(); ++i)
        buttons->addWidget(row1[i], 0, i);
    for (int i = 0; i < row2.size(); ++i)
        buttons->addWidget(row2[i], 1, i);
    for (QWidget *b : row1 + row2)
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    static_cast<QBoxLayout *>(EntryBox->layout())->addLayout(buttons);
}

void TLedgerSheet::buildList()
{
    ListBox = named(new QGroupBox(this), latin(m_side.objects.listBox));
    Grid = named(new DataGrid(ListBox), latin(m_side.objects.grid));
    Grid->setToolTip(QStringLiteral("按 CTRL 或 SHIFT 键实现隔行选取多条记录"));
    // The lists run to hundreds of thousands of rows: the grid holds them by their ids.
    Grid->setKeyField(QStringLiteral("id"));
    (new QVBoxLayout(ListBox))->addWidget(Grid);
}

// Entry panel, search panel and list, one under the other, filling the page.
void TLedgerSheet::layOutSheet(QWidget *page)
{
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(EntryBox);
    layout->addWidget(FindPanel);
    layout->addWidget(ListBox, 1);
    Forms::fillPage(page, this);
}

// Each box holds no more than its column: a clerk cannot type what the books would refuse.
void TLedgerSheet::limitLengths()
{
    const std::pair<QComboBox *, int> lengths[] = { { ClassBox, ProductKeyLength }, { ProductBox, ProductKeyLength },
                                                    { ModelBox, ProductKeyLength }, { CodeBox, ProductKeyLength },
                                                    { PartnerBox, NameLength }, { OperatorBox, NameLength },
                                                    { WarehouseBox, NameLength } };
    for (const auto &[box, length] : lengths)
        if (box && box->lineEdit())
            box->lineEdit()->setMaxLength(length);
    if (CodeEdit)
        CodeEdit->setMaxLength(ProductKeyLength);
    Forms::limitLength(MemoEdit, MemoLength);
}

// Enter walks the panel in the order of entry; amount boxes take only what an amount can hold;
// the function keys run the buttons' handlers.
void TLedgerSheet::bindKeys()
{
    auto *countFilter = new AmountFilter(CountEdit);
    auto *priceFilter = new AmountFilter(PriceEdit);
    m_sumFilter = new AmountFilter(SumEdit, PaidEdit);
    new AmountFilter(PaidEdit, Purchase ? static_cast<QWidget *>(WarehouseBox) : PartnerBox);
    countFilter->setNext(PriceEdit);
    priceFilter->setNext(SumEdit);
    m_entryKeys = new KeyPanel(this);
    if (Purchase) {
        m_entryKeys->chain(QList<QWidget *>{ ClassBox, ProductBox, ModelBox, CodeBox, CountEdit });
        m_entryKeys->chain(QList<QWidget *>{ WarehouseBox, PartnerBox, DateEdit, OperatorBox, MemoEdit });
    } else {
        m_entryKeys->chain(QList<QWidget *>{ CodeEdit, ModelBox, CountEdit });
        m_entryKeys->chain(QList<QWidget *>{ PartnerBox, DateEdit, OperatorBox, WarehouseBox, MemoEdit });
    }
    m_entryKeys->addControls(QList<QWidget *>{ AddButton, DeleteButton, EditButton, FindButton, PrintButton, ExcelButton,
                                               DesignButton, NewPartnerButton, NewWarehouseButton, Grid->view(), PriceEdit,
                                               CountEdit, SumEdit, PaidEdit, ModelBox, PartnerBox, OperatorBox, WarehouseBox,
                                               DateEdit, MemoEdit });
    if (Purchase)
        m_entryKeys->addControls(QList<QWidget *>{ ClassBox, ProductBox, CodeBox });
    else
        m_entryKeys->addControl(CodeEdit);
    const std::pair<Qt::Key, void (TLedgerSheet::*)()> keys[] = {
        { Qt::Key_F2, &TLedgerSheet::AddClick },          { Qt::Key_F3, &TLedgerSheet::DeleteClick },
        { Qt::Key_F4, &TLedgerSheet::EditClick },         { Qt::Key_F5, &TLedgerSheet::OpenFindClick },
        { Qt::Key_F6, &TLedgerSheet::AllRecordsClick },   { Qt::Key_F7, &TLedgerSheet::RepayClick },
        { Qt::Key_F8, &TLedgerSheet::ImportClick },
        { Qt::Key_F9, &TLedgerSheet::ReportPrintClick },  { Qt::Key_F10, &TLedgerSheet::BillDesignClick },
        { Qt::Key_F11, &TLedgerSheet::FindProductClick }, { Qt::Key_F12, &TLedgerSheet::NewPartnerClick },
    };
    for (const auto &[key, handler] : keys)
        m_entryKeys->bind(key, Guard::guarded([this, handler = handler] { (this->*handler)(); }));
}

// Amounts follow the typing; the arrears label opens the repayment of the row's arrears.
void TLedgerSheet::connectAmounts()
{
    Guard::connect(PriceEdit, &QLineEdit::textChanged, this, [this] { PriceChange(); });
    Guard::connect(CountEdit, &QLineEdit::textChanged, this, [this] { CountChange(); });
    Guard::connect(SumEdit, &QLineEdit::textChanged, this, [this] { SumChange(); });
    Guard::connect(PaidEdit, &QLineEdit::textChanged, this, [this] { SumChange(); });
    if (Purchase)
        FocusHooks::onExit(PriceEdit, Guard::guarded([this] { PriceExit(); }));
    FocusHooks::onExit(CountEdit, Guard::guarded([this] { CountExit(); }));
    if (Purchase)
        FocusHooks::onEnter(SumEdit, Guard::guarded([this] { SumEnter(); }), false);
    ArrearsLabelW->installEventFilter(this);
}

// A box's flag is up while it has the focus: only then is its text the clerk's typing.
void TLedgerSheet::flagTyping(QWidget *box, bool LedgerSheetState::*flag)
{
    FocusHooks::onEnter(box, [this, flag] { Kept.*flag = true; });
    FocusHooks::onExit(box, [this, flag] { Kept.*flag = false; });
}

// Typing aids and the lookups that follow the product, partner and warehouse boxes.
void TLedgerSheet::connectTypingAids()
{
    if (Purchase) {
        setupTypingAid(ClassBox, m_classCompleter);
        setupTypingAid(ProductBox, m_productCompleter);
        setupTypingAid(ModelBox, m_modelCompleter);
        flagTyping(ClassBox, &LedgerSheetState::ClassTyping);
        flagTyping(ProductBox, &LedgerSheetState::ProductTyping);
        flagTyping(ModelBox, &LedgerSheetState::ModelTyping);
        Guard::connect(ClassBox, &QComboBox::editTextChanged, this, [this] { TypingAid(ClassLevel); });
        Guard::connect(ProductBox, &QComboBox::editTextChanged, this, [this] { TypingAid(ProductLevel); });
        Guard::connect(ModelBox, &QComboBox::editTextChanged, this, [this] { ModelChange(); });
        Guard::connect(ClassBox, qOverload<int>(&QComboBox::activated), this, [this] { LevelClick(ClassLevel); });
        Guard::connect(ProductBox, qOverload<int>(&QComboBox::activated), this, [this] { LevelClick(ProductLevel); });
        Guard::connect(ModelBox, qOverload<int>(&QComboBox::activated), this, [this] { LevelClick(ModelLevel); });
        Guard::connect(CodeBox, &QComboBox::editTextChanged, this, [this] { CodeChange(); });
        FocusHooks::onExit(CodeBox, Guard::guarded([this] { CodeExit(); }));
    } else {
        Guard::connect(CodeEdit, &QLineEdit::textChanged, this, [this] { CodeChange(); });
        Guard::connect(ModelBox, &QComboBox::currentTextChanged, this, [this] { ModelChange(); });
    }
    setupTypingAid(PartnerBox, m_partnerCompleter);
    flagTyping(PartnerBox, &LedgerSheetState::PartnerTyping);
    Guard::connect(PartnerBox, &QComboBox::editTextChanged, this, [this] { PartnerChange(); });
    if (Purchase)
        Guard::connect(PartnerBox, qOverload<int>(&QComboBox::activated), this, [this] { Kept.PartnerFiltered = true; });
    Guard::connect(WarehouseBox, &QComboBox::editTextChanged, this, [this] { WarehouseChange(); });
}

void TLedgerSheet::connectButtons()
{
    Guard::connect(AddButton, &QPushButton::clicked, this, [this] { AddClick(); });
    Guard::connect(EditButton, &QPushButton::clicked, this, [this] { EditClick(); });
    Guard::connect(DeleteButton, &QPushButton::clicked, this, [this] { DeleteClick(); });
    Guard::connect(Grid, &DataGrid::cellClicked, this, [this](int row) { RowClick(row); });
    Guard::connect(Grid, &DataGrid::loaded, this, [this] { showChoice(); });

    Guard::connect(AllButton, &QToolButton::clicked, this, [this] { AllRecordsClick(); });
    Guard::connect(FindButton, &QPushButton::clicked, this, [this] { OpenFindClick(); });
    Guard::connect(FindProductButton, &QPushButton::clicked, this, [this] { FindProductClick(); });
    Guard::connect(PrintButton, &QToolButton::clicked, this, [this] { ReportPrintClick(); });
    Guard::connect(DesignButton, &QPushButton::clicked, this, [this] { BillDesignClick(); });
    Guard::connect(FindPanel, &TLedgerSearch::searchClicked, this, [this] { SearchClick(); });
    Guard::connect(FindPanel, &TLedgerSearch::cancelClicked, this, [this] { CancelFindClick(); });
    Guard::connect(FindPanel, &TLedgerSearch::allClicked, this, [this] { AllRecordsClick(); });
    Guard::connect(RepayButton, &QToolButton::clicked, this, [this] { RepayClick(); });
    Guard::connect(NewPartnerButton, &QPushButton::clicked, this, [this] { NewPartnerClick(); });
    Guard::connect(NewWarehouseButton, &QPushButton::clicked, this, [this] { NewWarehouseClick(); });
    Guard::connect(PartnerSheetButton, &QPushButton::clicked, this, [this] { m_host.open(m_side.partnerSheetOpener); });
}

// The frame's hooks for this sheet: column sets cleared, the set-up on showing, and the openers
// of goods mode, return mode and repayment.
void TLedgerSheet::registerWithHost()
{
    m_host.addClearColumns([this] { Grid->clearColumns(); });
    // An error while the sheet sets itself up on showing is passed over; the sheet shows what it has.
    m_host.setSheetHooks(Page, [this] { Guard::quiet([this] { SheetShow(); }); });
    m_host.registerOpener(m_side.goodsOpener, [this] { m_host.activateSheet(Page); }, [this] { prepareGoodsMode(); });
    m_host.registerOpener(m_side.goodsMenuOpener, [this] { m_host.activateSheet(Page); }, [this] {
        showPaidPanel(true);
        FindPanel->ChoicePanel->show();
        FindPanel->ArrearsOnly->show();
        prepareGoodsMode();
    });
    m_host.registerOpener(m_side.returnOpener, [this] { enterReturnMode(); });
    m_host.registerOpener(m_side.repayOpener, [this] { repay(); });
}

MainState &TLedgerSheet::S() const { return m_host.S; }

int TLedgerSheet::mode() const { return S().*m_side.mode; }

void TLedgerSheet::setMode(int mode)
{
    S().*m_side.mode = mode;
}

void TLedgerSheet::setCaptions(bool returns)
{
    EntryBox->setTitle(m_side.text(returns ? m_side.returnTitle : m_side.goodsTitle));
    setFieldCaptions(returns);
    FindPanel->OperatorCaption->setText(OperatorCaption->text());
}

void TLedgerSheet::setFieldCaptions(bool returns)
{
    const LedgerSide &side = m_side;
    PriceCaption->setText(returns ? QStringLiteral("退货单价") : side.text(side.priceCaption));
    CountCaption->setText(returns ? QStringLiteral("退货数量") : side.text(side.qtyCaption));
    DateCaption->setText(returns ? QStringLiteral("退货日期") : side.text(side.dateCaption));
    OperatorCaption->setText(returns ? QStringLiteral("退货人") : side.text(side.operatorCaption));
}

void TLedgerSheet::refreshFigures()
{
    RefreshStockLabel();
    if (!Purchase)
        ShowCustomerArrears();
}

void TLedgerSheet::SheetShow()
{
    S().SalesMode = 0;
    S().PurchaseMode = 0;
    setMode(1);
    SheetInit();
}

void TLedgerSheet::showPaidPanel(bool shown)
{
    PaidPanel->setVisible(shown);
    // Enter from the total goes to the paid box only while it can be typed in.
    m_sumFilter->setNext(shown ? static_cast<QWidget *>(PaidEdit) : PartnerBox);
}

void TLedgerSheet::EnterGoodsMode() { m_host.open(m_side.goodsOpener); }

void TLedgerSheet::EnterGoodsModeFromMenu() { m_host.open(m_side.goodsMenuOpener); }

void TLedgerSheet::EnterReturnMode() { m_host.open(m_side.returnOpener); }

// Entering goods mode sets the panel up before the right is tested, so a refused user still
// finds the sheet in goods mode when another opener brings it up.
void TLedgerSheet::prepareGoodsMode()
{
    showPaidPanel(true);
    FindPanel->ChoicePanel->show();
    FindPanel->ArrearsOnly->show();
    setMode(1);
    if (m_host.isCurrent(Page) && EntryBox->title() == m_side.text(m_side.returnTitle))
        SheetInit();
    setCaptions(false);
}

void TLedgerSheet::enterReturnMode()
{
    showPaidPanel(false);
    FindPanel->ArrearsOnly->hide();
    FindPanel->ChoicePanel->hide();
    m_host.activateSheet(Page);
    setMode(2);
    SheetInit();
    setCaptions(true);
}

void TLedgerSheet::fillWarehouses()
{
    SharedLists::fillWarehouses(WarehouseBox, SharedLists::WarehouseHead::Main);
    WarehouseBox->setEditText(SharedLists::defaultWarehouse());
}

void TLedgerSheet::fillClasses()
{
    FillKeepingText(ClassBox, DistinctValues(QStringLiteral("ypRk"), QStringLiteral("商品大类")));
}

void TLedgerSheet::fillOperators() { SharedLists::fillOperators(OperatorBox, S()); }

void TLedgerSheet::fillPartners()
{
    FillKeepingText(PartnerBox, SharedLists::partners(m_side.partnerType));
}

void TLedgerSheet::SheetInit()
{
    Loading = true;
    struct Done {
        bool &flag;
        ~Done() { flag = false; }
    } done{ Loading };

    if (Purchase) {
        fillWarehouses();
        fillPartners();
        fillOperators();
        const QString classText = ClassBox->currentText();
        ClassBox->clear();
        ClassBox->addItems(DistinctValues(QStringLiteral("ypRk"), QStringLiteral("商品大类")));
        ClassBox->setEditText(classText);
        DateEdit->setDate(QDate::currentDate());
        clearProductBoxes();
        FindPanel->clearProductTexts();
        PartnerBox->setEditText(QString());
        PriceEdit->clear();
        SumEdit->clear();
        MemoEdit->clear();
        CountEdit->setText(QStringLiteral("1"));
    } else {
        CustomerArrearsNote->clear();
        PartnerBox->setStyleSheet(QString());
        fillWarehouses();
        fillPartners();
        fillOperators();
        clearProductBoxes();
        PriceEdit->clear();
        CountEdit->setText(QStringLiteral("1"));
        DateEdit->setDate(QDate::currentDate());
        MemoEdit->clear();
        PaidEdit->clear();
        ArrearsLabelW->setText(QStringLiteral("0"));
        SumEdit->clear();
        DeleteButton->setEnabled(false);
    }
    RangeItems.showDefault();
    PaidCaption->setText(QStringLiteral("已付金额"));
    ArrearsCaption->setText(QStringLiteral("欠款金额"));
    StockLabel->setText(Purchase ? QString() : QStringLiteral("输入商品编码自动显示库存数"));
}

// The list of this side in its mode, as the search panel's goods-only box and the user's rights
// restrict it; the caller adds the period or the search.
RecordListSpec TLedgerSheet::listSpec() const
{
    RecordListSpec spec;
    spec.purchase = Purchase;
    spec.mode = mode();
    spec.goodsOnly = FindPanel->GoodsOnly->isChecked();
    if (S().R.Nockqtyhright)
        spec.ownOperator = S().UserDisplayName;
    return spec;
}

void TLedgerSheet::LoadRecords(const QString &year, const QString &monthOrDay)
{
    m_selectedId.clear();
    RecordListSpec spec = listSpec();
    spec.year = year;
    spec.monthOrDay = monthOrDay;
    const RecordList list = BuildRecordList(spec);
    m_host.clearcolumns();
    showList(list.query, list.caption, list.footer, list.layoutFile, list.columns);
}

void TLedgerSheet::ReloadKeptList()
{
    // The kept statement with its bound values; the columns are those of this mode's list.
    RecordListSpec spec;
    spec.purchase = Purchase;
    spec.mode = mode();
    const RecordList shape = BuildRecordList(spec);
    const QString caption = Kept.ListCaption;
    showList(Kept.ListQuery, caption, caption, shape.layoutFile, shape.columns);
}

void TLedgerSheet::showList(const KeptQuery &query, const QString &caption, const QString &footer,
                            const QString &layoutFile, const QList<GridColumn> &columns)
{
    Kept.ListQuery = query;
    QList<GridColumn> cols = GridLayoutFile(columns, layoutFile, RecordListWidths());
    const bool returns = mode() == 2;
    for (int i = 0; i < cols.size(); ++i) {
        GridColumn &c = cols[i];
        if (i >= 1 && i <= 3) {
            c.footer = GridColumn::Footer::Text;
            c.footerText = i == 1 ? footer : QString();
        } else if (i == 6 || i == 8 || (!returns && (i == 9 || i == 10))) {
            c.footer = GridColumn::Footer::Sum;
        }
    }
    if (Purchase && cols.size() > 11)
        cols[11].width = 60;
    // A printed bill's number has ten digits ("1261213001"); layout files keep the narrower width
    // of before unless the user dragged the column.
    for (GridColumn &c : cols)
        if (c.field == QStringLiteral("单据号") && !c.pixelWidth)
            c.width = std::max(c.width, BillNumberWidth);
    if (returns) {
        for (int i : Purchase ? QList<int>{ 13, 14 } : QList<int>{ 11, 12 })
            if (i < cols.size())
                cols[i].visible = false;
    }
    Grid->setColumns(cols);
    {
        // A list that took long to read last time (the whole books) shows the wait notice while
        // it is read again, as the window cannot answer meanwhile.
        std::optional<WaitNotice> notice;
        if (m_lastLoadMs > 300)
            notice.emplace();
        QElapsedTimer reading;
        reading.start();
        Grid->setQuery(query.sql, query.values);
        m_lastLoadMs = reading.elapsed();
    }
    m_listMode = returns ? 2 : 1;

    ListBox->setTitle(caption);
    Kept.ListCaption = caption;

    forgetChoice();
    FindPanel->hide();
    if (isEnabled()) {
        if (Purchase)
            ClassBox->setFocus();
        else
            CodeEdit->setFocus();
    }
}

void TLedgerSheet::forgetChoice()
{
    m_selectedId.clear();
    m_chosenIds.clear();
    m_chosenPartner.clear();
    showChoice();
    DeleteButton->setEnabled(false);
    EditButton->setEnabled(false);
}

void TLedgerSheet::showChoice()
{
    // The grid puts its own current row on each load and sort; the highlight shows the user's choice instead.
    Grid->selectByValues(QStringLiteral("id"), m_chosenIds, m_selectedId);
}

void TLedgerSheet::RangeItemClick(int index)
{
    const auto args = RecordRangeArgs(index, QDate::currentDate());
    LoadRecords(args.first, args.second);
}

void TLedgerSheet::AllRecordsClick() { RangeItemClick(0); }

void TLedgerSheet::DefaultRangeClick() { RangeItems.chooseDefault(); }

void TLedgerSheet::RepayClick() { m_host.open(m_side.repayOpener); }

void TLedgerSheet::ImportClick()
{
    const LedgerWindows &windows = m_host.ledgerWindows;
    if (windows.importRecords && windows.importRecords(Purchase))
        AllRecordsClick();
}

void TLedgerSheet::repay()
{
    // After a repayment the list shows the settled rows.
    const LedgerWindows &windows = m_host.ledgerWindows;
    if (windows.repay && windows.repay(Purchase))
        SheetInit();
}

void TLedgerSheet::NewPartnerClick()
{
    if (m_host.ledgerWindows.addPartner)
        m_host.ledgerWindows.addPartner(m_side.partnerType.toInt(), S().UserDisplayName, PartnerBox);
}

void TLedgerSheet::NewWarehouseClick()
{
    // Only a warehouse really added takes the box: after a cancel the next record stays where it was.
    const LedgerWindows &windows = m_host.ledgerWindows;
    const std::optional<QString> added = windows.addWarehouse ? windows.addWarehouse(m_host.dialogParent()) : std::nullopt;
    if (!added)
        return;
    SharedLists::fillWarehouses(WarehouseBox, SharedLists::WarehouseHead::Main);
    WarehouseBox->setEditText(*added);
}

// ---- Adding a record ----

bool TLedgerSheet::returnRowOnScreen(bool editing)
{
    // A return row of the combined list is on screen while goods are entered.
    if (mode() != 1 || CountCaption->text() != QStringLiteral("退货数量"))
        return false;
    const QString screen = m_side.text(m_side.returnTitle);
    QString question;
    if (!editing)
        question = QStringLiteral("增加%1记录需在\"%1\"界面操作,是否进入\"%1\"界面？！").arg(screen);
    else if (Purchase)
        question = QStringLiteral("修改采购退货记录需到\"采购退货\"界面操作,是否要进入采购退货界面？！");
    else
        question = QStringLiteral("修改销售退货记录需在\"销售退货\"界面操作,是否进入\"销售退货\"界面？！");
    if (Prompt::ask(question))
        EnterReturnMode();
    else if (!editing)
        resetAfterReturnQuestion();
    return true;
}

std::optional<LedgerRow> TLedgerSheet::checkedRow(const QString &editedId)
{
    LedgerEntry e;
    e.purchase = Purchase;
    e.returns = mode() == 2;
    e.paidShown = !PaidPanel->isHidden();
    e.cls = classText();
    e.name = productText();
    e.spec = modelText();
    e.code = codeText();
    e.price = PriceEdit->text();
    e.count = CountEdit->text();
    e.total = SumEdit->text();
    e.paid = PaidEdit->text();
    e.arrears = ArrearsLabelW->text();
    e.day = DateEdit->date();
    e.op = OperatorBox->currentText();
    e.warehouse = WarehouseBox->currentText();
    e.partner = PartnerBox->currentText();
    e.memo = MemoEdit->toPlainText();
    const EntryCheck check = CheckLedgerEntry(e);
    // A filled total or paid amount stays filled, whatever the checks say next.
    if (check.total != e.total)
        Forms::showWhole(SumEdit, check.total);
    if (check.paid != e.paid)
        Forms::showWhole(PaidEdit, check.paid);
    if (!check.ok()) {
        Prompt::inform(check.refusal);
        if (check.focusPaid)
            PaidEdit->setFocus();
        return std::nullopt;
    }
    if (Purchase && CodeTakenByOther(e.code.trimmed(), e.cls.trimmed(), e.name.trimmed(), editedId)) {
        Prompt::inform(QStringLiteral("检测到该商品编码已被其他商品使用,请重新输入新的商品编码即可"), Prompt::applicationTitle());
        CodeBox->setEditText(QString());
        return std::nullopt;
    }
    S().PartnerType = m_side.partnerType.toInt();
    return check.row;
}

void TLedgerSheet::AddClick()
{
    if (returnRowOnScreen(false))
        return;
    const auto row = checkedRow(QString());
    if (!row || !StoreLedgerRow(*row))
        return;
    Prompt::inform(mode() == 2 ? QStringLiteral("退货登记成功！") : m_side.text(m_side.added));

    // The row is stored: a failing reload is reported as what it is, not as a failed add.
    Guard::run([this] { ReloadKeptList(); });
    if (Purchase) {
        fillPartners();
        fillClasses();
    }
    resetAfterAdd();
    refreshFigures();
}

// ---- Editing and deleting ----

void TLedgerSheet::EditClick()
{
    if (!MayChangeRows(S().R.noeditright, EditButton))
        return;
    if (returnRowOnScreen(true))
        return;
    // The row that was clicked is the row that changes; without one nothing does.
    const QString id = m_selectedId;
    if (id.isEmpty()) {
        Prompt::inform(QStringLiteral("当前表记录为空。"));
        return;
    }
    const auto row = checkedRow(id);
    if (!row || !StoreLedgerRow(*row, id))
        return;
    const bool returns = mode() == 2;
    Guard::run([this, returns] {
        if (returns)
            SheetInit();
        else
            Grid->reload();
    });
    // The list was loaded again: the next edit or delete needs a row clicked in it.
    forgetChoice();
    Prompt::inform(QStringLiteral("修改成功！"));
    if (Purchase)
        fillClasses();
    resetAfterAdd();
    refreshFigures();
    if (!Purchase)
        CodeEdit->setFocus();
}

void TLedgerSheet::DeleteClick()
{
    if (!MayChangeRows(S().R.noeditright, DeleteButton))
        return;
    // Exactly the rows the user chose since the list was loaded, whatever the grid did since.
    const QVariantList ids = m_chosenIds;
    if (m_selectedId.isEmpty() || ids.isEmpty()) {
        Prompt::inform(QStringLiteral("当前表记录为空。"));
        return;
    }
    if (!ChosenRows::confirmDelete(ids.size()) || !DeleteLedgerRows(Purchase, ids))
        return;
    // The rows are gone from the list too; nothing of them is chosen any more, and the list
    // must not look for them.
    forgetChoice();
    Guard::run([this, ids] { Grid->dropDeleted(ids); });
    Prompt::inform(m_side.text(m_side.deleted));
    refreshFigures();
}

// ---- The search panel ----

void TLedgerSheet::OpenFindClick() { FindPanel->Open(S()); }

void TLedgerSheet::CancelFindClick()
{
    FindPanel->hide();
    if (!Purchase && isEnabled())
        CodeEdit->setFocus();
}

void TLedgerSheet::SearchClick()
{
    RecordListSpec spec = listSpec();
    spec.search = true;
    spec.conditions = FindPanel->conditions(spec.mode == 2);
    const RecordList list = BuildRecordList(spec);
    m_selectedId.clear();
    showList(list.query, list.caption, list.footer, list.layoutFile, list.columns);
}

// ---- Prints ----

LedgerPrintSource TLedgerSheet::printSource()
{
    LedgerPrintSource source;
    source.purchase = Purchase;
    // The list on screen decides the paper, whatever another opener did to the mode since.
    source.mode = m_listMode;
    source.grid = Grid;
    source.chosenIds = m_chosenIds;
    source.partner = m_chosenIds.isEmpty() ? Grid->value(0, m_side.text(m_side.partnerColumn)).toString() : m_chosenPartner;
    source.state = &S();
    source.parent = m_host.dialogParent();
    source.refresh = [this] { SheetInit(); };
    return source;
}

void TLedgerSheet::BillPrintClick() { PrintLedgerBill(printSource()); }

void TLedgerSheet::BillDesignClick() { DesignLedgerBill(printSource()); }

void TLedgerSheet::ReportPrintClick() { PrintLedgerReport(printSource()); }

