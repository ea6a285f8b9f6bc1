// The purchase and sales sheets of the main window: how a sheet is built, its keys and its
// connections, and what it registers with the frame.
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
#include "widgets/DateBox.h"
#include "widgets/Forms.h"
#include "widgets/GlobalWindows.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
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
// Applied to the line edits of the partner, operator and warehouse combo boxes in limitLengths.
constexpr int NameLength = 20;      // partner, operator, warehouse
// A QPlainTextEdit has no setMaxLength, so this limit goes through Forms::limitLength instead.
constexpr int MemoLength = 50;

// The label starts with no text; the caller fills it later.
QLabel *namedLabel(QWidget *parent, const char *name) { return named(new QLabel(parent), latin(name)); }

// A button with a menu: `menu`, or a new one of its own.
QToolButton *dropButton(QWidget *parent, const char *name, const QString &caption, QToolButton::ToolButtonPopupMode mode,
                        QMenu *menu = nullptr)
{
    // With MenuButtonPopup the face of the button emits clicked and only the arrow opens the menu;
    // with InstantPopup any press opens the menu and clicked is not the way in.
    auto *b = named(new QToolButton(parent), latin(name));
    b->setText(caption);
    b->setPopupMode(mode);
    // A menu made here is parented to the button and dies with it. buildMenus later fills it
    // through menu(), so buildButtons must run first.
    b->setMenu(menu ? menu : new QMenu(b));
    return b;
}

// The side's range item object names, in the order of its table, for RangeItems.
QStringList rangeItemNames(const LedgerSide &side)
{
    QStringList names;
    for (const char *name : side.objects.rangeItems)
        names << latin(name);
    return names;
}

} // namespace

// Members initialize in declaration order and m_side is declared near the end. RangeMenu and
// RangeItems are built before it, so they call Side(purchase) themselves. RangeMenu is declared
// before RangeItems, so the menu exists when the items are added to it.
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
    // This creates the QVBoxLayout of EntryBox that layOutButtons casts and appends to, so it must
    // precede that step.
    layOutEntryFields();
    buildButtons();
    // This fills the menus that dropButton made in buildButtons.
    buildMenus();
    layOutButtons();
    // The search panel must exist before layOutSheet places it and connectButtons hooks its
    // signals.
    FindPanel = new TLedgerSearch(purchase, this);
    buildList();
    layOutSheet(page);
    setCaptions(false);
    limitLengths();
    // Binding reaches Grid->view(), so buildList has to have run.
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
    // Purchase: the four product fields are editable combos. Returning here leaves ClassLabel,
    // ProductLabel and CodeEdit null, and later steps test those pointers to tell the sides apart.
    if (Purchase) {
        ClassBox = Forms::editCombo(EntryBox, QStringLiteral("Com_productClass"));
        ProductBox = Forms::editCombo(EntryBox, QStringLiteral("Com_product"));
        ModelBox = Forms::editCombo(EntryBox, QStringLiteral("Com_model"));
        CodeBox = Forms::editCombo(EntryBox, QStringLiteral("Com_number"));
        CodeBox->setToolTip(QStringLiteral("商品编码按易记的方式录入 如电视机 编码“DSJ”"));
        return;
    }
    // Sales: ClassBox, ProductBox and CodeBox stay null. ModelBox is a plain QComboBox, which Qt
    // makes non-editable, so it has no line edit to limit and is followed through
    // currentTextChanged.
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
    // The arrears figure starts as "0" on the sales sheet and empty on the purchase sheet.
    ArrearsLabelW = named(new QLabel(Purchase ? QString() : QStringLiteral("0"), PaidPanel), latin(o.arrears));
    ArrearsLabelW->setMinimumWidth(80);
    // The hand cursor marks the label as clickable. Its clicks reach eventFilter, which is
    // installed in connectAmounts.
    ArrearsLabelW->setCursor(Qt::PointingHandCursor);
    PaidCaption->setBuddy(PaidEdit);
    auto *paidLayout = new QHBoxLayout(PaidPanel);
    // No margins, so the panel's widgets line up with the grid cells around it.
    paidLayout->setContentsMargins(0, 0, 0, 0);
    for (QWidget *w : std::initializer_list<QWidget *>{ PaidCaption, PaidEdit, ArrearsCaption, ArrearsLabelW })
        paidLayout->addWidget(w);
    // The stretch keeps the four widgets packed to the left of the panel.
    paidLayout->addStretch();
}

void TLedgerSheet::buildEntryFields()
{
    const auto &o = m_side.objects;
    EntryBox = named(new QGroupBox(m_side.text(m_side.goodsTitle), this), latin(o.entryBox));
    buildProductFields();
    PriceEdit = Forms::lineEdit(EntryBox, o.price, 10);
    CountEdit = Forms::lineEdit(EntryBox, o.count, 10);
    // The quantity is preset to 1.
    CountEdit->setText(QStringLiteral("1"));
    SumEdit = Forms::lineEdit(EntryBox, o.sum, Purchase ? 0 : 20);
    // Built after the sum box, so in creation order the paid box follows price, count and sum.
    buildPaidPanel();

    DateEdit = named(new DateBox(QDate::currentDate(), EntryBox), latin(o.date));
    PartnerBox = Forms::editCombo(EntryBox, latin(o.partner));
    OperatorBox = Forms::editCombo(EntryBox, latin(o.operatorBox));
    WarehouseBox = Forms::editCombo(EntryBox, latin(o.warehouse));
    MemoEdit = named(new QPlainTextEdit(EntryBox), latin(o.memo));
    MemoEdit->setMaximumHeight(48);
    StockLabel = namedLabel(EntryBox, o.stock);
    // Only the sales sheet has the customer's arrears note. layOutEntryFields and others test
    // CustomerArrearsNote for null.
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
    // The static_cast gives both operands of the conditional one pointer type, a combo box on
    // purchase and a label or line edit on sales.
    QWidget *classField = Purchase ? static_cast<QWidget *>(ClassBox) : ClassLabel;
    QWidget *productField = Purchase ? static_cast<QWidget *>(ProductBox) : ProductLabel;
    QWidget *codeField = Purchase ? static_cast<QWidget *>(CodeBox) : CodeEdit;

    auto *grid = new QGridLayout;
    constexpr int PairsPerRow = 4;
    // CaptionGrid places each caption-and-box pair in turn, four pairs to a row.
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
    // FieldCount must match the twelve add calls above. With fewer fields it would leave a gap;
    // with more, the foot row would collide with fields.
    constexpr int FieldCount = 12;
    // 12 fields at 4 a row fill 3 rows; FootRow = 12 / 4 + 1 = 4.
    constexpr int FootRow = FieldCount / PairsPerRow + 1;
    // The spans 0–3, 4–5 and 6–7 set the paid panel, the stock label and the sales note side by
    // side on the foot row.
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
    // Delete and Edit start disabled, when no row of the list is chosen.
    DeleteButton->setEnabled(false);
    EditButton = button(o.edit, QStringLiteral("修改(F4)"));
    EditButton->setEnabled(false);
    FindButton = button(o.find, QStringLiteral("查询(F5)"));
    // The arrow opens RangeMenu with the range items; the face runs AllRecordsClick through
    // connectButtons.
    AllButton = dropButton(EntryBox, o.all, side.text(side.allText), QToolButton::MenuButtonPopup, RangeMenu);
    RepayButton = dropButton(EntryBox, o.repay, side.text(side.repayText), QToolButton::MenuButtonPopup);
    // InstantPopup: a click only opens the menu holding the import. F8 reaches ImportClick
    // directly through bindKeys.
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
    // The caption is the repay text up to its first '(', so a text such as "Repay(F7)" becomes
    // "Repay". A text with no '(' is kept whole.
    Guard::connect(repayMenu->addAction(m_side.text(m_side.repayText).section(QLatin1Char('('), 0, 0)),
                   &QAction::triggered, this, [this] { RepayClick(); });
    // Repayment statistics are opened by the host from the side's opener.
    Guard::connect(repayMenu->addAction(m_side.text(m_side.repayStatsText)), &QAction::triggered, this,
                   [this] { m_host.open(m_side.repayStatsOpener); });

    QMenu *printMenu = named(PrintButton->menu(), QStringLiteral("MenuSpckPrint"));
    // The handler parameter is auto, so each call can pass a lambda of its own type.
    const auto item = [this, printMenu](const QString &caption, const char *name, auto handler) {
        Guard::connect(named(printMenu->addAction(caption), latin(name)), &QAction::triggered, this, handler);
    };
    item(QStringLiteral("报表打印（可以打印月报表，年报表，商品分类表等）"), "N5", [this] { ReportPrintClick(); });
    item(QStringLiteral("单据打印（先按\"查询\"按钮过滤选择客户后再打印）"), "MenuItem7", [this] { BillPrintClick(); });
    // The print information window comes from GlobalWindows and runs modally through exec.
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
    // The first row holds seven buttons and the second six, each in its own column.
    for (int i = 0; i < row1.size(); ++i)
        buttons->addWidget(row1[i], 0, i);
    for (int i = 0; i < row2.size(); ++i)
        buttons->addWidget(row2[i], 1, i);
    // Expanding width and fixed height make each row share the full width among its buttons.
    for (QWidget *b : row1 + row2)
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The cast relies on layOutEntryFields having given EntryBox a QVBoxLayout; the buttons go
    // under the field grid.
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
    // A stretch factor of 1 gives all spare height to the list; the entry and search panels keep
    // their size.
    layout->addWidget(ListBox, 1);
    Forms::fillPage(page, this);
}

// Each box holds no more than its column: a clerk cannot type what the books would refuse.
void TLedgerSheet::limitLengths()
{
    // On the sales sheet ClassBox, ProductBox and CodeBox are null and ModelBox has no line edit.
    // The loop skips all of them, and CodeEdit is limited separately below.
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

// Enter walks the panel in the order of entry; amount boxes take the plain form of what is typed;
// the function keys run the buttons' handlers.
void TLedgerSheet::bindKeys()
{
    // The amount boxes' filters and their next widgets extend the two chains below into one walk.
    // On purchase Enter goes class, product, model, code, count, then price, sum and paid. From
    // paid it goes to the warehouse, where the second chain runs to the memo. On sales the walk is
    // code, model, count, the same amount boxes, then partner on to the memo.
    auto *countFilter = new AmountFilter(CountEdit);
    auto *priceFilter = new AmountFilter(PriceEdit);
    m_sumFilter = new AmountFilter(SumEdit, PaidEdit);
    // The paid box hands on to the first box of the second chain: warehouse on purchase, partner
    // on sales.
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
    // F9 runs the report print, the same as the print button's face. F12 adds a partner. No key is
    // bound to NewWarehouseClick.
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
    // textChanged fires for program writes as well as typing. Per the Loading field, amounts are
    // not recomputed while Loading is set.
    Guard::connect(PriceEdit, &QLineEdit::textChanged, this, [this] { PriceChange(); });
    Guard::connect(CountEdit, &QLineEdit::textChanged, this, [this] { CountChange(); });
    Guard::connect(SumEdit, &QLineEdit::textChanged, this, [this] { SumChange(SumEdit); });
    Guard::connect(PaidEdit, &QLineEdit::textChanged, this, [this] { SumChange(PaidEdit); });
    // Leaving the price box and entering the sum box are hooked only on the purchase sheet.
    // Leaving the count box is hooked on both sheets.
    if (Purchase)
        FocusHooks::onExit(PriceEdit, Guard::guarded([this] { PriceExit(); }));
    FocusHooks::onExit(CountEdit, Guard::guarded([this] { CountExit(); }));
    if (Purchase)
        FocusHooks::onEnter(SumEdit, Guard::guarded([this] { SumEnter(); }), false);
    // Events of the arrears label go to this sheet's eventFilter, where the label's click is
    // handled.
    ArrearsLabelW->installEventFilter(this);
}

// A box's flag is up while it has the focus: only then is its text the clerk's typing.
void TLedgerSheet::flagTyping(QWidget *box, bool LedgerSheetState::*flag)
{
    // The member pointer lets one helper drive any of the four typing flags of Kept.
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
        // editTextChanged fires on every keystroke and on program writes alike. The typing flags
        // set by flagTyping let the handlers tell the two apart.
        Guard::connect(ClassBox, &QComboBox::editTextChanged, this, [this] { TypingAid(ClassLevel); });
        Guard::connect(ProductBox, &QComboBox::editTextChanged, this, [this] { TypingAid(ProductLevel); });
        // On purchase the model box has a typing aid, but its text changes go to ModelChange, not
        // TypingAid(ModelLevel).
        Guard::connect(ModelBox, &QComboBox::editTextChanged, this, [this] { ModelChange(); });
        // activated(int) is emitted only when the user picks an item, even the current one, so a
        // program write never takes this path.
        Guard::connect(ClassBox, qOverload<int>(&QComboBox::activated), this, [this] { LevelClick(ClassLevel); });
        Guard::connect(ProductBox, qOverload<int>(&QComboBox::activated), this, [this] { LevelClick(ProductLevel); });
        Guard::connect(ModelBox, qOverload<int>(&QComboBox::activated), this, [this] { LevelClick(ModelLevel); });
        Guard::connect(CodeBox, &QComboBox::editTextChanged, this, [this] { CodeChange(); });
        // Leaving the code box runs CodeExit, guarded like the function keys.
        FocusHooks::onExit(CodeBox, Guard::guarded([this] { CodeExit(); }));
    } else {
        Guard::connect(CodeEdit, &QLineEdit::textChanged, this, [this] { CodeChange(); });
        // The sales model box is not editable, so its choice is followed through
        // currentTextChanged.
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
    // The row index from the grid's cellClicked goes to RowClick, which fills the entry panel.
    Guard::connect(Grid, &DataGrid::cellClicked, this, [this](int row) { RowClick(row); });
    // After every load of the grid, showChoice highlights the chosen rows again.
    Guard::connect(Grid, &DataGrid::loaded, this, [this] { showChoice(); });

    Guard::connect(AllButton, &QToolButton::clicked, this, [this] { AllRecordsClick(); });
    Guard::connect(FindButton, &QPushButton::clicked, this, [this] { OpenFindClick(); });
    Guard::connect(FindProductButton, &QPushButton::clicked, this, [this] { FindProductClick(); });
    Guard::connect(PrintButton, &QToolButton::clicked, this, [this] { ReportPrintClick(); });
    Guard::connect(DesignButton, &QPushButton::clicked, this, [this] { BillDesignClick(); });
    Guard::connect(FindPanel, &TLedgerSearch::searchClicked, this, [this] { SearchClick(); });
    Guard::connect(FindPanel, &TLedgerSearch::cancelClicked, this, [this] { CancelFindClick(); });
    // The search panel's own all button runs the same handler as AllButton and F6.
    Guard::connect(FindPanel, &TLedgerSearch::allClicked, this, [this] { AllRecordsClick(); });
    Guard::connect(RepayButton, &QToolButton::clicked, this, [this] { RepayClick(); });
    Guard::connect(NewPartnerButton, &QPushButton::clicked, this, [this] { NewPartnerClick(); });
    Guard::connect(NewWarehouseButton, &QPushButton::clicked, this, [this] { NewWarehouseClick(); });
    // The partner sheet is opened by the host through the side's opener.
    Guard::connect(PartnerSheetButton, &QPushButton::clicked, this, [this] { m_host.open(m_side.partnerSheetOpener); });
}

// The frame's hooks for this sheet: column sets cleared, the set-up on showing, and the openers
// of goods mode, return mode and repayment.
void TLedgerSheet::registerWithHost()
{
    // The host can clear this grid's column sets through this hook.
    m_host.addClearColumns([this] { Grid->clearColumns(); });
    m_host.setSheetHooks(Page, [this] { SheetShow(); });
    // Each goods opener gives the host two actions: activating this sheet's page, and the
    // goods-mode set-up.
    m_host.registerOpener(m_side.goodsOpener, [this] { m_host.activateSheet(Page); }, [this] { prepareGoodsMode(); });
    // The menu route also shows the paid panel, the search panel's choice panel and the
    // arrears-only option before the same set-up.
    m_host.registerOpener(m_side.goodsMenuOpener, [this] { m_host.activateSheet(Page); }, [this] {
        showPaidPanel(true);
        FindPanel->ChoicePanel->show();
        FindPanel->ArrearsOnly->show();
        prepareGoodsMode();
    });
    // Return mode and repayment are registered with a single action each.
    m_host.registerOpener(m_side.returnOpener, [this] { enterReturnMode(); });
    m_host.registerOpener(m_side.repayOpener, [this] { repay(); });
}
