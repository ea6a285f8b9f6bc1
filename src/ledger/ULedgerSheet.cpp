// The purchase and sales sheets of the main window: entry panel, search choices and record
// list. The two sheets are twins; one class serves both, with the names of each.
#include "ledger/ULedgerSheet.h"

#include "accounts/UFrmWLDW.h"
#include "accounts/Uckgl.h"
#include "shell/Names.h"
#include "shell/SharedLists.h"
#include "shell/SheetHost.h"
#include "data/Usettings.h"
#include "db/Db.h"
#include "grid/DataGrid.h"
#include "keys/FocusHooks.h"
#include "keys/KeyPanel.h"
#include "data/UAmounts.h"
#include "ledger/FindCodedb.h"
#include "ledger/JHFindCode.h"
#include "data/UGssz.h"
#include "ledger/UJMCSSZ.h"
#include "ledger/Udjdy.h"
#include "report/ReportDesigner.h"
#include "data/UPeriod.h"
#include "data/UPeriodSelector.h"
#include "data/UProductBoxes.h"
#include "data/ULookup.h"
#include "ledger/URecordList.h"
#include "prompt/Guard.h"
#include "prompt/Prompt.h"
#include "text/NumberText.h"
#include "widgets/Forms.h"

#include <QAction>
#include <QActionGroup>
#include <QCheckBox>
#include <QCompleter>
#include <QAbstractItemView>
#include <QSet>
#include <QSignalBlocker>
#include <QStringListModel>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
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

#include <cmath>

using Forms::named;

namespace {

// The names of one sheet's controls; the purchase name first, then the sales name.
QString pick(bool purchase, const char *p, const char *s) { return QString::fromUtf8(purchase ? p : s); }

} // namespace

TLedgerSheet::TLedgerSheet(bool purchase, SheetHost &host, QWidget *page)
    : QWidget(page), Purchase(purchase), Page(page), m_host(host)
{
    const bool p = purchase;
    setObjectName(pick(p, "PurchaseSheet", "SalesSheet"));

    // Entry panel.
    EntryBox = named(new QGroupBox(pick(p, "采购进货", "销售出货"), this), pick(p, "spSkinGroupBox12", "spSkinGroupBox13"));
    auto editCombo = [this](const QString &name) {
        auto *box = named(new QComboBox(EntryBox), name);
        box->setEditable(true);
        box->setInsertPolicy(QComboBox::NoInsert);
        return box;
    };
    auto edit = [this](const QString &name, int maxLength) {
        auto *e = named(new QLineEdit(EntryBox), name);
        if (maxLength > 0)
            e->setMaxLength(maxLength);
        return e;
    };
    auto label = [this](const QString &name, const QString &text = QString()) {
        return named(new QLabel(text, EntryBox), name);
    };

    QWidget *classField, *productField, *codeField;
    if (p) {
        ClassBox = editCombo(QStringLiteral("Com_productClass"));
        ProductBox = editCombo(QStringLiteral("Com_product"));
        ModelBox = editCombo(QStringLiteral("Com_model"));
        CodeBox = editCombo(QStringLiteral("Com_number"));
        CodeBox->setToolTip(QStringLiteral("商品编码按易记的方式录入 如电视机 编码“DSJ”"));
        classField = ClassBox;
        productField = ProductBox;
        codeField = CodeBox;
    } else {
        ClassLabel = label(QStringLiteral("Edit_productClass"));
        ProductLabel = label(QStringLiteral("Edit_product"));
        for (QLabel *l : { ClassLabel, ProductLabel }) {
            l->setFrameShape(QFrame::StyledPanel);
            l->setMinimumWidth(120);
        }
        ModelBox = named(new QComboBox(EntryBox), QStringLiteral("Edit_productmodul"));
        CodeEdit = edit(QStringLiteral("Edit_productNumber"), 0);
        CodeEdit->setToolTip(QStringLiteral("按右方小图标查询商品编码"));
        classField = ClassLabel;
        productField = ProductLabel;
        codeField = CodeEdit;
    }
    PriceEdit = edit(pick(p, "Edit_productmoney", "CEdit_productmoney"), 10);
    CountEdit = edit(pick(p, "Edit_productcount", "CEdit_productcount"), 10);
    CountEdit->setText(QStringLiteral("1"));
    SumEdit = edit(pick(p, "Edit_sum", "CEdit_sumHJ"), p ? 0 : 20);
    PaidPanel = named(new QWidget(EntryBox), pick(p, "pancgqk", "panqk"));
    PaidEdit = named(new QLineEdit(PaidPanel), pick(p, "Edit_sumYF", "CEdit_sum"));
    PaidEdit->setMaxLength(20);
    PaidCaption = named(new QLabel(QStringLiteral("已付金额"), PaidPanel), pick(p, "lcgyf", "lxsyf"));
    ArrearsCaption = named(new QLabel(QStringLiteral("欠款金额"), PaidPanel), pick(p, "lcgqk", "lxsqk"));
    ArrearsLabelW = named(new QLabel(p ? QString() : QStringLiteral("0"), PaidPanel), pick(p, "cgqkje", "edqkje"));
    ArrearsLabelW->setMinimumWidth(80);
    ArrearsLabelW->setCursor(Qt::PointingHandCursor);
    PaidCaption->setBuddy(PaidEdit);
    auto *paidLayout = new QHBoxLayout(PaidPanel);
    paidLayout->setContentsMargins(0, 0, 0, 0);
    paidLayout->addWidget(PaidCaption);
    paidLayout->addWidget(PaidEdit);
    paidLayout->addWidget(ArrearsCaption);
    paidLayout->addWidget(ArrearsLabelW);
    paidLayout->addStretch();

    DateEdit = named(new QDateEdit(QDate::currentDate(), EntryBox), pick(p, "Edit_Date", "cEdit_Date"));
    DateEdit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    DateEdit->setCalendarPopup(true);
    PartnerBox = editCombo(pick(p, "Com_Ghs", "Com_Kh"));
    OperatorBox = editCombo(pick(p, "Com_jhr", "Com_chr"));
    WarehouseBox = editCombo(pick(p, "com_ck", "Com_xck"));
    MemoEdit = named(new QPlainTextEdit(EntryBox), pick(p, "memo_rk", "memo_ck"));
    MemoEdit->setMaximumHeight(48);
    StockLabel = label(pick(p, "labkccg", "Labkc"));
    if (!p) {
        CustomerArrearsNote = label(QStringLiteral("Labkhqkje"));
        CustomerArrearsNote->setStyleSheet(QStringLiteral("color: red;"));
    }

    PriceCaption = label(pick(p, "spSkinLabel4", "spSkinLabel11"));
    CountCaption = label(pick(p, "spSkinLabel5", "spSkinLabel12"));
    DateCaption = label(pick(p, "spSkinLabel3", "spSkinLabel10"));
    OperatorCaption = label(pick(p, "spSkinLabel50", "spSkinLabel49"));

    auto *grid = new QGridLayout;
    int cell = 0;
    auto field = [&](QLabel *caption, QWidget *w, int span = 1) {
        caption->setBuddy(w);
        grid->addWidget(caption, cell / 4, (cell % 4) * 2);
        grid->addWidget(w, cell / 4, (cell % 4) * 2 + 1, 1, span * 2 - 1);
        cell += span;
    };
    field(label(QString(), pick(p, "商品大类（必填）", "商品大类")), classField);
    field(label(QString(), pick(p, "商品名称（必填）", "商品名称")), productField);
    field(label(QString(), QStringLiteral("规格(型号颜色)")), ModelBox);
    field(label(QString(), QStringLiteral("商品编码（必填）")), codeField);
    field(PriceCaption, PriceEdit);
    field(CountCaption, CountEdit);
    field(label(QString(), pick(p, "合计", "合        计")), SumEdit);
    field(DateCaption, DateEdit);
    field(label(QString(), pick(p, "供货商", "客户")), PartnerBox);
    field(OperatorCaption, OperatorBox);
    field(label(QString(), QStringLiteral("仓库")), WarehouseBox);
    field(label(QString(), QStringLiteral("备注")), MemoEdit);
    grid->addWidget(PaidPanel, cell / 4 + 1, 0, 1, 4);
    grid->addWidget(StockLabel, cell / 4 + 1, 4, 1, 2);
    if (CustomerArrearsNote)
        grid->addWidget(CustomerArrearsNote, cell / 4 + 1, 6, 1, 2);

    // Buttons.
    auto button = [this](const QString &name, const QString &caption) {
        return named(new QPushButton(caption, EntryBox), name);
    };
    auto dropButton = [this](const QString &name, const QString &caption, QToolButton::ToolButtonPopupMode mode) {
        auto *b = named(new QToolButton(EntryBox), name);
        b->setText(caption);
        b->setPopupMode(mode);
        b->setMenu(new QMenu(b));
        return b;
    };
    AddButton = button(pick(p, "Button_in", "cButton_in"), QStringLiteral("增加(F2)"));
    DeleteButton = button(pick(p, "Button_del", "cButton_del"), QStringLiteral("删除(F3)"));
    DeleteButton->setEnabled(false);
    EditButton = button(pick(p, "BtnEditRK", "BtnEditCK"), QStringLiteral("修改(F4)"));
    EditButton->setEnabled(false);
    FindButton = button(pick(p, "Button_find", "cButton_find"), QStringLiteral("查询(F5)"));
    AllButton = dropButton(pick(p, "But_findall1", "But_findall"), pick(p, "全部记录(F6)", "全部记录"),
                           QToolButton::MenuButtonPopup);
    RepayButton = dropButton(pick(p, "btncghk", "btnhyhk"), pick(p, "还供货商款(F7)", "客户还款(F7)"),
                             QToolButton::MenuButtonPopup);
    ExcelButton = dropButton(pick(p, "Btn_ExcelRK", "Btn_ExcelcK"), pick(p, "导入/出 EXCEL(F8)", "导入/出EXCEL(F8)"),
                             QToolButton::InstantPopup);
    PrintButton = dropButton(pick(p, "sbcgdy", "cButton_spint"), QStringLiteral("打印(F9)"), QToolButton::MenuButtonPopup);
    DesignButton = button(pick(p, "sbcgsjbb", "sbxschsjbb"), QStringLiteral("设计报表(F10)"));
    FindProductButton = button(pick(p, "spSkinSpeedButton1", "But_FCode"), QStringLiteral("查找商品(F11)"));
    NewPartnerButton = button(pick(p, "spSkinButton15", "spSkinButton13"), pick(p, "新添供货商(F12)", "新添客户(F12)"));
    NewWarehouseButton = button(pick(p, "ADDCK", "ADDCKXS"), QStringLiteral("新添仓库"));
    PartnerSheetButton = button(pick(p, "BTGHSGL", "btkhgl"), pick(p, "供货商管理", "客户管理"));

    RangeMenu = named(AllButton->menu(), pick(p, "POPCGJL", "POPXSJL"));
    const char *const purchaseItems[] = { "qbcgjl", "jrcgjl", "bycgjl", "bncgjk", "sycgjl", "qncgjl", "cgmrfw" };
    const char *const salesItems[] = { "qbxsjl", "jrxsjl", "byxsjl", "bnxsjl", "syxsjl", "qnxsjl", "xsmrfw" };
    const char *const captions[] = { "全部记录", "今日记录", "本月记录", "本年记录", "上月记录", "去年记录" };
    auto *ticks = new QActionGroup(this);
    for (int i = 0; i < 7; ++i) {
        const QString caption = i < 6 ? QString::fromUtf8(captions[i]) : pick(p, "设置采购界面默认显示记录范围", "设置销售界面默认显示记录范围");
        QAction *a = RangeMenu->addAction(caption);
        a->setObjectName(QString::fromLatin1(p ? purchaseItems[i] : salesItems[i]));
        if (i < 6) {
            a->setCheckable(true);
            ticks->addAction(a);
            connect(a, &QAction::triggered, this, [this, i] { Guard::run([=] { RangeItemClick(i); }); });
        } else {
            RangeMenu->insertSeparator(a);
            connect(a, &QAction::triggered, this, [this] { Guard::run([this] { DefaultRangeClick(); }); });
        }
        RangeItems << a;
    }
    QMenu *repayMenu = named(RepayButton->menu(), pick(p, "POPGHSHK", "POPKHHK"));
    repayMenu->addAction(pick(p, "还供货商款", "客户还款"), this, [this] { Guard::run([this] { RepayClick(); }); });
    repayMenu->addAction(pick(p, "供货商欠款还款统计", "客户欠款还款统计"), this, [this] {
        Guard::run([this] { m_host.open(Purchase ? Opener::MenuItem11 : Opener::MenuItem9); });
    });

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

    auto *entryLayout = new QVBoxLayout(EntryBox);
    entryLayout->addLayout(grid);
    entryLayout->addLayout(buttons);

    // Search panel: the goods/returns choice and the arrears option live here.
    FindPanel = named(new QWidget(this), pick(p, "Panel_find1", "Panel_find"));
    ChoicePanel = named(new QWidget(FindPanel), pick(p, "PLJHandTH", "PLCHandTH"));
    GoodsOnly = named(new QRadioButton(pick(p, "仅显示采购进货记录", "仅显示销售出货记录"), ChoicePanel), pick(p, "RGJJH", "RGJCH"));
    GoodsAndReturns = named(new QRadioButton(pick(p, "将采购进货记录和采购退货记录一起显示", "将销售出货记录和销售退货记录一起显示"),
                                             ChoicePanel),
                            pick(p, "RGJHandTH", "RGCHandTH"));
    GoodsOnly->setChecked(true);
    auto *choiceLayout = new QHBoxLayout(ChoicePanel);
    choiceLayout->addWidget(GoodsOnly);
    choiceLayout->addWidget(GoodsAndReturns);
    ArrearsOnly = named(new QCheckBox(QStringLiteral("查询尚未付清货款的欠款记录"), FindPanel), pick(p, "RBCGQK", "RBQK"));
    FindOperatorCaption = named(new QLabel(FindPanel), pick(p, "spSkinLabel51", "spSkinLabel52"));
    auto findCombo = [this](const QString &name) {
        auto *box = named(new QComboBox(FindPanel), name);
        box->setEditable(true);
        box->setInsertPolicy(QComboBox::NoInsert);
        box->setMinimumWidth(110);
        return box;
    };
    FindClassBox = findCombo(pick(p, "Com_productClass1", "Com_productClass2"));
    FindProductBox = findCombo(pick(p, "Com_product1", "Com_product2"));
    FindModelBox = findCombo(pick(p, "Com_model1", "Com_model2"));
    FindCodeBox = findCombo(pick(p, "Com_number1", "Com_number2"));
    FindBillEdit = named(new QLineEdit(FindPanel), pick(p, "edcgdjh", "EDDJH"));
    FindPartnerBox = findCombo(pick(p, "Com_Ghs1", "Com_Kh1"));
    FindOperatorBox = findCombo(pick(p, "Com_jhr1", "Com_chr1"));
    FindNoteEdit = named(new QLineEdit(FindPanel), pick(p, "BZCG", "BZXS"));
    FindWarehouseBox = findCombo(pick(p, "Com_ck1", "Com_xck1"));
    const QList<YearSource> both{ { QStringLiteral("ypck"), QStringLiteral("出库日期") }, { QStringLiteral("ypRk"), QStringLiteral("入库日期") } };
    Period = new TPeriodSelector(pick(p, "RB_SeltimeType1", "RB_SeltimeType"), both,
                                 p ? QList<YearSource>{ { QStringLiteral("ypRk"), QStringLiteral("入库日期") } }
                                   : QList<YearSource>{ { QStringLiteral("ypck"), QStringLiteral("出库日期") } },
                                 TPeriodSelector::ByDay, FindPanel);
    Period->DayEdit->setObjectName(pick(p, "com_selday1", "com_selday"));
    Period->MonthBox->setObjectName(pick(p, "com_seltime1", "com_seltime"));
    Period->YearBox->setObjectName(pick(p, "cgcbbcomyear", "xscbbcomyear"));
    Period->FromEdit->setObjectName(pick(p, "DateEditFromJH", "DateEditFromCH"));
    Period->ToEdit->setObjectName(pick(p, "DateEditToJH", "DateEditToCH"));
    SearchButton = Forms::button(FindPanel, p ? "But_find1" : "But_find", QStringLiteral("查询(F5)"));
    CancelFindButton = Forms::button(FindPanel, p ? "spSkinButton1" : "But_findcancel", QStringLiteral("取消(ESC)"));
    FindAllButton = Forms::button(FindPanel, p ? "sbcgall" : "spSkinButton5", QStringLiteral("全部记录(F6)"));

    auto *productGroup = new QGroupBox(QStringLiteral("按商品内容查询"), FindPanel);
    auto *productGrid = new QGridLayout(productGroup);
    auto findField = [](QGridLayout *grid, int row, int col, const QString &caption, QWidget *w) {
        auto *l = new QLabel(caption, w->parentWidget());
        l->setBuddy(w);
        grid->addWidget(l, row, col * 2);
        grid->addWidget(w, row, col * 2 + 1);
    };
    for (QWidget *w : { static_cast<QWidget *>(FindClassBox), static_cast<QWidget *>(FindProductBox),
                        static_cast<QWidget *>(FindModelBox), static_cast<QWidget *>(FindCodeBox) })
        w->setParent(productGroup);
    findField(productGrid, 0, 0, QStringLiteral("商品大类"), FindClassBox);
    findField(productGrid, 0, 1, QStringLiteral("商品名称"), FindProductBox);
    findField(productGrid, 1, 0, QStringLiteral("规格"), FindModelBox);
    findField(productGrid, 1, 1, QStringLiteral("商品编码"), FindCodeBox);
    auto *otherGrid = new QGridLayout;
    FindOperatorCaption->setBuddy(FindOperatorBox);
    findField(otherGrid, 0, 0, QStringLiteral("单据号"), FindBillEdit);
    findField(otherGrid, 0, 1, pick(p, "供货商", "客户"), FindPartnerBox);
    otherGrid->addWidget(FindOperatorCaption, 0, 4);
    otherGrid->addWidget(FindOperatorBox, 0, 5);
    findField(otherGrid, 1, 0, QStringLiteral("备注"), FindNoteEdit);
    findField(otherGrid, 1, 1, QStringLiteral("仓库"), FindWarehouseBox);
    auto *periodGroup = new QGroupBox(QStringLiteral("按时间查询"), FindPanel);
    Period->setParent(periodGroup);
    (new QVBoxLayout(periodGroup))->addWidget(Period);
    auto *note = new QLabel(QStringLiteral("提示：以上条件可任意组合，留空的条件不参与查询；按“查询(F5)”执行，按“取消(ESC)”关闭。"), FindPanel);
    note->setWordWrap(true);

    auto *findLayout = new QGridLayout(FindPanel);
    findLayout->addWidget(productGroup, 0, 0);
    auto *middle = new QVBoxLayout;
    middle->addLayout(otherGrid);
    middle->addWidget(ArrearsOnly);
    middle->addWidget(ChoicePanel);
    findLayout->addLayout(middle, 0, 1);
    findLayout->addWidget(periodGroup, 1, 0, 1, 2);
    auto *findButtons = new QVBoxLayout;
    findButtons->addWidget(SearchButton);
    findButtons->addWidget(CancelFindButton);
    findButtons->addWidget(FindAllButton);
    findButtons->addStretch();
    findLayout->addLayout(findButtons, 0, 2, 2, 1);
    findLayout->addWidget(note, 2, 0, 1, 3);
    FindPanel->hide();

    // Record list.
    ListBox = named(new QGroupBox(this), pick(p, "GPCG", "GPXS"));
    Grid = named(new DataGrid(ListBox), pick(p, "DBGridEh1", "DBGridEh2"));
    Grid->setToolTip(QStringLiteral("按 CTRL 或 SHIFT 键实现隔行选取多条记录"));
    (new QVBoxLayout(ListBox))->addWidget(Grid);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(EntryBox);
    layout->addWidget(FindPanel);
    layout->addWidget(ListBox, 1);
    auto *pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->addWidget(this);

    setCaptions(false);

    // Amounts while typing; the amount boxes take only what an amount can hold.
    // Enter walks the panel in the order of entry; amount boxes take only what an amount can hold.
    auto *countFilter = new AmountFilter(CountEdit);
    auto *priceFilter = new AmountFilter(PriceEdit);
    m_sumFilter = new AmountFilter(SumEdit, PaidEdit);
    auto *paidFilter = new AmountFilter(PaidEdit, WarehouseBox);
    m_entryKeys = new KeyPanel(this);
    if (p) {
        countFilter->setNext(PriceEdit);
        priceFilter->setNext(SumEdit);
        m_entryKeys->chain(QList<QWidget *>{ ClassBox, ProductBox, ModelBox, CodeBox, CountEdit });
        m_entryKeys->chain(QList<QWidget *>{ WarehouseBox, PartnerBox, DateEdit, OperatorBox, MemoEdit });
        paidFilter->setNext(WarehouseBox);
    } else {
        countFilter->setNext(PriceEdit);
        priceFilter->setNext(SumEdit);
        m_entryKeys->chain(QList<QWidget *>{ CodeEdit, ModelBox, CountEdit });
        m_entryKeys->chain(QList<QWidget *>{ PartnerBox, DateEdit, OperatorBox, WarehouseBox, MemoEdit });
        paidFilter->setNext(PartnerBox);
    }
    m_entryKeys->addControls(QList<QWidget *>{ AddButton, DeleteButton, EditButton, FindButton, PrintButton, ExcelButton, DesignButton,
                               NewPartnerButton, NewWarehouseButton, Grid->view(), PriceEdit, CountEdit, SumEdit, PaidEdit,
                                               ModelBox, PartnerBox, OperatorBox, WarehouseBox, DateEdit, MemoEdit });
    if (p)
        m_entryKeys->addControls(QList<QWidget *>{ ClassBox, ProductBox, CodeBox });
    else
        m_entryKeys->addControl(CodeEdit);
    m_entryKeys->bind(Qt::Key_F2, [this] { Guard::run([this] { AddClick(); }); });
    m_entryKeys->bind(Qt::Key_F3, [this] { Guard::run([this] { DeleteClick(); }); });
    m_entryKeys->bind(Qt::Key_F4, [this] { Guard::run([this] { EditClick(); }); });
    m_entryKeys->bind(Qt::Key_F5, [this] { Guard::run([this] { OpenFindClick(); }); });
    m_entryKeys->bind(Qt::Key_F6, [this] { Guard::run([this] { AllRecordsClick(); }); });
    m_entryKeys->bind(Qt::Key_F7, [this] { Guard::run([this] { RepayClick(); }); });
    m_entryKeys->bind(Qt::Key_F9, [this] { Guard::run([this] { ReportPrintClick(); }); });
    m_entryKeys->bind(Qt::Key_F10, [this] { Guard::run([this] { BillDesignClick(); }); });
    m_entryKeys->bind(Qt::Key_F11, [this] { Guard::run([this] { FindProductClick(); }); });
    m_entryKeys->bind(Qt::Key_F12, [this] { Guard::run([this] { NewPartnerClick(); }); });
    connect(PriceEdit, &QLineEdit::textChanged, this, Guard::guarded([this] { PriceChange(); }));
    connect(CountEdit, &QLineEdit::textChanged, this, Guard::guarded([this] { CountChange(); }));
    connect(SumEdit, &QLineEdit::textChanged, this, Guard::guarded([this] { SumChange(); }));
    connect(PaidEdit, &QLineEdit::textChanged, this, Guard::guarded([this] { SumChange(); }));
    if (p)
        FocusHooks::onExit(PriceEdit, Guard::guarded([this] { PriceExit(); }));
    FocusHooks::onExit(CountEdit, Guard::guarded([this] { CountExit(); }));
    if (p)
        FocusHooks::onEnter(SumEdit, Guard::guarded([this] { SumEnter(); }), false);
    ArrearsLabelW->installEventFilter(this);

    // Typing aids and the lookups that follow the product, partner and warehouse boxes.
    auto focusFlag = [this](QWidget *box, bool MainState::*flag) {
        FocusHooks::onEnter(box, [this, flag] { S().*flag = true; });
        FocusHooks::onExit(box, [this, flag] { S().*flag = false; });
    };
    if (p) {
        setupTypingAid(ClassBox, m_classCompleter);
        setupTypingAid(ProductBox, m_productCompleter);
        setupTypingAid(ModelBox, m_modelCompleter);
        focusFlag(ClassBox, &MainState::ProductClassTyping);
        focusFlag(ProductBox, &MainState::ProductTyping);
        focusFlag(ModelBox, &MainState::ModelTyping);
        connect(ClassBox, &QComboBox::editTextChanged, this, Guard::guarded([this] { TypingAid(ClassLevel); }));
        connect(ProductBox, &QComboBox::editTextChanged, this, Guard::guarded([this] { TypingAid(ProductLevel); }));
        connect(ModelBox, &QComboBox::editTextChanged, this, Guard::guarded([this] { ModelChange(); }));
        connect(ClassBox, qOverload<int>(&QComboBox::activated), this, Guard::guarded([this] { LevelClick(ClassLevel); }));
        connect(ProductBox, qOverload<int>(&QComboBox::activated), this, Guard::guarded([this] { LevelClick(ProductLevel); }));
        connect(ModelBox, qOverload<int>(&QComboBox::activated), this, Guard::guarded([this] { LevelClick(ModelLevel); }));
        connect(CodeBox, &QComboBox::editTextChanged, this, Guard::guarded([this] { CodeChange(); }));
        FocusHooks::onExit(CodeBox, Guard::guarded([this] { CodeExit(); }));
    } else {
        connect(CodeEdit, &QLineEdit::textChanged, this, Guard::guarded([this] { CodeChange(); }));
        connect(ModelBox, &QComboBox::currentTextChanged, this, Guard::guarded([this] { ModelChange(); }));
    }
    setupTypingAid(PartnerBox, m_partnerCompleter);
    focusFlag(PartnerBox, p ? &MainState::GhsTyping : &MainState::KhTyping);
    connect(PartnerBox, &QComboBox::editTextChanged, this, Guard::guarded([this] { PartnerChange(); }));
    if (p)
        connect(PartnerBox, qOverload<int>(&QComboBox::activated), this, [this] { S().GhsFiltered = true; });
    connect(WarehouseBox, &QComboBox::editTextChanged, this, Guard::guarded([this] { WarehouseChange(); }));
    connect(AddButton, &QPushButton::clicked, this, Guard::guarded([this] { AddClick(); }));
    connect(EditButton, &QPushButton::clicked, this, Guard::guarded([this] { EditClick(); }));
    connect(DeleteButton, &QPushButton::clicked, this, Guard::guarded([this] { DeleteClick(); }));
    connect(Grid, &DataGrid::cellClicked, this, [this](int row) { Guard::run([=] { RowClick(row); }); });

    connect(AllButton, &QToolButton::clicked, this, Guard::guarded([this] { AllRecordsClick(); }));
    connect(FindButton, &QPushButton::clicked, this, Guard::guarded([this] { OpenFindClick(); }));
    connect(FindProductButton, &QPushButton::clicked, this, Guard::guarded([this] { FindProductClick(); }));
    QMenu *printMenu = named(PrintButton->menu(), QStringLiteral("MenuSpckPrint"));
    named(printMenu->addAction(QStringLiteral("报表打印（可以打印月报表，年报表，商品分类表等）"), this,
                               Guard::guarded([this] { ReportPrintClick(); })),
          QStringLiteral("N5"));
    connect(PrintButton, &QToolButton::clicked, this, Guard::guarded([this] { ReportPrintClick(); }));
    named(printMenu->addAction(QStringLiteral("单据打印（先按\"查询\"按钮过滤选择客户后再打印）"), this,
                               Guard::guarded([this] { BillPrintClick(); })),
          QStringLiteral("MenuItem7"));
    named(printMenu->addAction(QStringLiteral("打印信息设置（输入贵公司名称，联系方式等，将在打印的单据上体现）"), this,
                               Guard::guarded([] {
                                   if (!FrmGSSZ)
                                       FrmGSSZ = new TFrmGSSZ;
                                   FrmGSSZ->exec();
                               })),
          QStringLiteral("N33"));
    named(printMenu->addAction(QStringLiteral("打印设计器（根据自己的需求任意调整打印后的单据样式）"), this,
                               Guard::guarded([this] { BillDesignClick(); })),
          QStringLiteral("N27"));
    connect(DesignButton, &QPushButton::clicked, this, Guard::guarded([this] { BillDesignClick(); }));
    connect(SearchButton, &QPushButton::clicked, this, Guard::guarded([this] { SearchClick(); }));
    connect(CancelFindButton, &QPushButton::clicked, this, Guard::guarded([this] { CancelFindClick(); }));
    connect(FindClassBox, qOverload<int>(&QComboBox::activated), this, Guard::guarded([this] { FindLevelClick(ClassLevel); }));
    connect(FindProductBox, qOverload<int>(&QComboBox::activated), this, Guard::guarded([this] { FindLevelClick(ProductLevel); }));
    connect(FindModelBox, qOverload<int>(&QComboBox::activated), this, Guard::guarded([this] { FindLevelClick(ModelLevel); }));
    connect(FindCodeBox, &QComboBox::editTextChanged, this, Guard::guarded([this] { FindCodeChange(); }));
    m_findKeys = new KeyPanel(this);
    m_findKeys->addControls(QList<QWidget *>{ FindClassBox, FindProductBox, FindModelBox, FindCodeBox, FindBillEdit,
                                              FindPartnerBox, FindOperatorBox, FindNoteEdit, FindWarehouseBox, ArrearsOnly,
                                              GoodsOnly, GoodsAndReturns, Period->DayEdit, Period->MonthBox, Period->YearBox,
                                              Period->FromEdit, Period->ToEdit, SearchButton, CancelFindButton, FindAllButton });
    m_findKeys->addControls(QList<QWidget *>(Period->Items.begin(), Period->Items.end()));
    m_findKeys->bind(Qt::Key_F5, [this] { Guard::run([this] { SearchClick(); }); });
    m_findKeys->bind(Qt::Key_F6, [this] { Guard::run([this] { AllRecordsClick(); }); });
    m_findKeys->bind(Qt::Key_Escape, [this] { Guard::run([this] { CancelFindClick(); }); });
    connect(RepayButton, &QToolButton::clicked, this, Guard::guarded([this] { RepayClick(); }));
    connect(NewPartnerButton, &QPushButton::clicked, this, Guard::guarded([this] { NewPartnerClick(); }));
    connect(NewWarehouseButton, &QPushButton::clicked, this, Guard::guarded([this] { NewWarehouseClick(); }));
    connect(PartnerSheetButton, &QPushButton::clicked, this,
            Guard::guarded([this] { m_host.open(Purchase ? Opener::BTGHSGL : Opener::btkhgl); }));

    host.addClearColumns([this] { Grid->clearColumns(); });
    // An error while the sheet sets itself up on showing is passed over; the sheet shows what it has.
    host.setSheetHooks(page, [this] { Guard::quiet([this] { SheetShow(); }); });
    host.registerOpener(p ? Opener::SBCgjh : Opener::SBXsch, [this] { m_host.activateSheet(Page); },
                        [this] { prepareGoodsMode(); });
    host.registerOpener(p ? Opener::MenuItem1 : Opener::MenuItem3, [this] { m_host.activateSheet(Page); }, [this] {
        showPaidPanel(true);
        ChoicePanel->show();
        ArrearsOnly->show();
        prepareGoodsMode();
    });
    host.registerOpener(p ? Opener::MenuItem2 : Opener::MenuItem4, [this] { enterReturnMode(); });
    host.registerOpener(p ? Opener::btncghk : Opener::btnhyhk, [this] { repay(); });
}

MainState &TLedgerSheet::S() const { return m_host.S; }

int TLedgerSheet::mode() const { return Purchase ? S().PurchaseMode : S().SalesMode; }

void TLedgerSheet::setMode(int mode)
{
    (Purchase ? S().PurchaseMode : S().SalesMode) = mode;
}

void TLedgerSheet::setCaptions(bool returns)
{
    const bool p = Purchase;
    EntryBox->setTitle(returns ? pick(p, "采购退货", "销售退货") : pick(p, "采购进货", "销售出货"));
    PriceCaption->setText(returns ? QStringLiteral("退货单价") : pick(p, "进货单价", "销售单价"));
    CountCaption->setText(returns ? QStringLiteral("退货数量") : pick(p, "进货数量", "出货数量"));
    DateCaption->setText(returns ? QStringLiteral("退货日期") : pick(p, "进货日期", "出货日期"));
    const QString op = returns ? QStringLiteral("退货人") : pick(p, "进货人", "出货人");
    OperatorCaption->setText(op);
    FindOperatorCaption->setText(op);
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

void TLedgerSheet::EnterGoodsMode() { m_host.open(Purchase ? Opener::SBCgjh : Opener::SBXsch); }

void TLedgerSheet::EnterGoodsModeFromMenu() { m_host.open(Purchase ? Opener::MenuItem1 : Opener::MenuItem3); }

void TLedgerSheet::EnterReturnMode() { m_host.open(Purchase ? Opener::MenuItem2 : Opener::MenuItem4); }

// Entering goods mode sets the panel up before the right is tested, so a refused user still
// finds the sheet in goods mode when another opener brings it up.
void TLedgerSheet::prepareGoodsMode()
{
    showPaidPanel(true);
    ChoicePanel->show();
    ArrearsOnly->show();
    setMode(1);
    if (m_host.isCurrent(Page) && EntryBox->title() == pick(Purchase, "采购退货", "销售退货"))
        SheetInit();
    setCaptions(false);
}

void TLedgerSheet::enterReturnMode()
{
    showPaidPanel(false);
    ArrearsOnly->hide();
    ChoicePanel->hide();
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

void TLedgerSheet::fillOperators() { SharedLists::fillOperators(OperatorBox, S()); }

void TLedgerSheet::fillPartners()
{
    FillKeepingText(PartnerBox, SharedLists::partners(Purchase ? Names::SupplierType : Names::CustomerType));
}

void TLedgerSheet::clearProductBoxes()
{
    if (Purchase) {
        for (QComboBox *box : { ClassBox, ProductBox, ModelBox, CodeBox })
            box->setEditText(QString());
    } else {
        ClassLabel->clear();
        ProductLabel->clear();
        CodeEdit->clear();
        ModelBox->clear();
    }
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
        for (const char *name : { "Com_productClass1", "Com_product1", "Com_model1" })
            if (auto *box = findChild<QComboBox *>(QString::fromLatin1(name)))
                box->setEditText(QString());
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
    // The default range: its item is ticked and loaded. An index the menu does not offer means all.
    int range = Usettings::read(IniFile(Usettings::iniPath()), Purchase ? Usettings::CGJHJL : Usettings::XSCHJL);
    if (range < 0 || range > 5)
        range = 0;
    RangeItems[range]->setChecked(true);
    RangeItemClick(range);
    PaidCaption->setText(QStringLiteral("已付金额"));
    ArrearsCaption->setText(QStringLiteral("欠款金额"));
    StockLabel->setText(Purchase ? QString() : QStringLiteral("输入商品编码自动显示库存数"));
}

void TLedgerSheet::LoadRecords(const QString &year, const QString &monthOrDay)
{
    m_selectedId.clear();
    RecordListSpec spec;
    spec.purchase = Purchase;
    spec.mode = mode();
    spec.goodsOnly = GoodsOnly->isChecked();
    if (S().R.Nockqtyhright)
        spec.ownOperator = S().UserDisplayName;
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
    const QString caption = Purchase ? S().PurchaseListCaption : S().SalesListCaption;
    showList(Purchase ? S().PurchaseListSQL : S().SalesListSQL, caption, caption, shape.layoutFile, shape.columns);
}

void TLedgerSheet::showList(const KeptQuery &query, const QString &caption, const QString &footer,
                            const QString &layoutFile, const QList<GridColumn> &columns)
{
    (Purchase ? S().PurchaseListSQL : S().SalesListSQL) = query;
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
    if (returns) {
        for (int i : Purchase ? QList<int>{ 13, 14 } : QList<int>{ 11, 12 })
            if (i < cols.size())
                cols[i].visible = false;
    }
    Grid->setColumns(cols);
    Grid->setQuery(query.sql, query.values);
    if (!Grid->isEmpty())
        Grid->markSorted(cols.value(5).field, Qt::DescendingOrder);

    ListBox->setTitle(caption);
    (Purchase ? S().PurchaseListCaption : S().SalesListCaption) = caption;

    DeleteButton->setEnabled(false);
    EditButton->setEnabled(false);
    FindPanel->hide();
    if (isEnabled()) {
        if (Purchase)
            ClassBox->setFocus();
        else
            CodeEdit->setFocus();
    }
}

void TLedgerSheet::RangeItemClick(int index)
{
    const auto args = RecordRangeArgs(index, QDate::currentDate());
    LoadRecords(args.first, args.second);
}

void TLedgerSheet::AllRecordsClick() { RangeItemClick(0); }

void TLedgerSheet::DefaultRangeClick()
{
    if (!FrmJMCSSZ)
        FrmJMCSSZ = new TFrmJMCSSZ;
    const Usettings::IntKey &key = Purchase ? Usettings::CGJHJL : Usettings::XSCHJL;
    int stored = Usettings::read(IniFile(Usettings::iniPath()), key);
    if (stored >= 0 && stored < 6)
        RangeItems[stored]->setChecked(false);
    FrmJMCSSZ->IsPurchase = Purchase;
    FrmJMCSSZ->IsTransfer = false;
    if (FrmJMCSSZ->exec() != QDialog::Accepted)
        return;
    stored = Usettings::read(IniFile(Usettings::iniPath()), key);
    if (stored < 0 || stored > 5)
        stored = 0;
    RangeItems[stored]->setChecked(true);
    RangeItemClick(stored);
}

void TLedgerSheet::RepayClick() { m_host.open(Purchase ? Opener::btncghk : Opener::btnhyhk); }

void TLedgerSheet::repay()
{
    // Rounded to the money unit, so float noise in old rows does not count as an open debt.
    const QString sql = Purchase
        ? QStringLiteral("SELECT 1 FROM ypRk GROUP BY 供货商 HAVING round(sum(欠款金额), 4) <> 0 LIMIT 1")
        : QStringLiteral("SELECT 1 FROM ypck GROUP BY 客户 HAVING round(sum(欠款金额), 4) <> 0 LIMIT 1");
    if (!Db::exists(sql)) {
        Prompt::inform(Purchase ? QStringLiteral("没有需要还款的供货商") : QStringLiteral("没有需要还款的客户"));
        return;
    }
    // The repayment window comes with the partners and accounts.
}

bool TLedgerSheet::checkNumber(QLineEdit *box, bool price)
{
    // Sending the focus back to a wrong box makes another box lose it; that box's own check
    // must not answer with a message of its own and pull the focus away again.
    static bool refocusing = false;
    if (box->text().trimmed().isEmpty() || NumberText::parse(box->text(), nullptr))
        return true;
    if (refocusing)
        return false;
    QString subject;
    if (mode() == 2)
        subject = price ? QStringLiteral("退货单价") : QStringLiteral("退货数量");
    else if (Purchase)
        subject = price ? QStringLiteral("进货单价") : QStringLiteral("进货数量");
    else
        subject = price ? QStringLiteral("出货单价") : QStringLiteral("出货数量");
    refocusing = true;
    struct Reset {
        ~Reset() { refocusing = false; }
    } reset;
    Prompt::inform(subject + QStringLiteral("输入有误,应为合法的数字值"));
    box->setFocus();
    return false;
}

void TLedgerSheet::productTo(bool toSum, bool toPaid)
{
    double price = 0, count = 0;
    if (PriceEdit->text().trimmed().isEmpty() || CountEdit->text().trimmed().isEmpty())
        return;
    if (!NumberText::parse(PriceEdit->text(), &price) || !NumberText::parse(CountEdit->text(), &count))
        return;
    const QString product = NumberText::format(price * count);
    if (toSum)
        SumEdit->setText(product);
    if (toPaid)
        PaidEdit->setText(product);
}

void TLedgerSheet::amountStep(QLineEdit *box, bool price, bool toSum, bool toPaid)
{
    if (Loading || !checkNumber(box, price))
        return;
    productTo(toSum, toPaid);
}

void TLedgerSheet::PriceChange() { amountStep(PriceEdit, true, true, true); }
void TLedgerSheet::CountChange() { amountStep(CountEdit, false, true, true); }
void TLedgerSheet::PriceExit() { amountStep(PriceEdit, true, true, false); }
// Leaving the quantity puts the product into the total (purchase) or the paid box (sales).
void TLedgerSheet::CountExit() { amountStep(CountEdit, false, Purchase, !Purchase); }

void TLedgerSheet::SumEnter() { amountStep(PriceEdit, true, true, false); }

void TLedgerSheet::SumChange()
{
    if (Loading)
        return;
    ArrearsLabelW->setText(ArrearsLabel(SumEdit->text(), PaidEdit->text(), ArrearsLabelW->text()));
}

void TLedgerSheet::ArrearsClick()
{
    Prompt::inform(QStringLiteral("直接修改＂已付金额＂，欠款金额则自动产生；如:合计(总金额)为\"１００\"，将已付金额修改为\"０\"．欠款金额\"１００\"则自动产生；"),
                   Prompt::applicationTitle());
}

bool TLedgerSheet::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ArrearsLabelW && event->type() == QEvent::MouseButtonRelease)
        Guard::run([this] { ArrearsClick(); });
    return QWidget::eventFilter(watched, event);
}

void TLedgerSheet::NewPartnerClick()
{
    QuickAddPartner(Purchase ? 2 : 1, S().UserDisplayName, PartnerBox);
}

void TLedgerSheet::NewWarehouseClick()
{
    // Only a warehouse really added takes the box: after a cancel the next record stays where it was.
    const std::optional<QString> added = AddWarehouseByDialog(m_host.dialogParent());
    if (!added)
        return;
    SharedLists::fillWarehouses(WarehouseBox, SharedLists::WarehouseHead::Main);
    WarehouseBox->setEditText(*added);
}

// ---- Product and partner typing aids ----

QString TLedgerSheet::codeText() const { return Purchase ? CodeBox->currentText() : CodeEdit->text(); }
QString TLedgerSheet::modelText() const { return ModelBox->currentText(); }
QString TLedgerSheet::classText() const { return Purchase ? ClassBox->currentText() : ClassLabel->text(); }
QString TLedgerSheet::productText() const { return Purchase ? ProductBox->currentText() : ProductLabel->text(); }

QComboBox *TLedgerSheet::levelBox(Level level) const
{
    switch (level) {
    case ClassLevel:
        return ClassBox;
    case ProductLevel:
        return ProductBox;
    case ModelLevel:
        return ModelBox;
    case CodeLevel:
        break;
    }
    return CodeBox;
}

bool &TLedgerSheet::typingFlag(Level level) const
{
    return level == ClassLevel ? S().ProductClassTyping : level == ProductLevel ? S().ProductTyping : S().ModelTyping;
}

bool &TLedgerSheet::filteredFlag(Level level) const
{
    return level == ClassLevel ? S().ProductClassFiltered : level == ProductLevel ? S().ProductFiltered : S().ModelFiltered;
}

QStringList TLedgerSheet::levelValues(Level level) const
{
    // The boxes above restrict as typed.
    const QString table = QStringLiteral("ypRk");
    switch (level) {
    case ClassLevel:
        return DistinctValues(table, QStringLiteral("商品大类"));
    case ProductLevel:
        return DistinctValues(table, QStringLiteral("商品名称"), { QStringLiteral("商品大类") }, { ClassBox->currentText() });
    case ModelLevel:
        return DistinctValues(table, QStringLiteral("商品规格"), { QStringLiteral("商品大类"), QStringLiteral("商品名称") },
                              { ClassBox->currentText(), ProductBox->currentText() });
    case CodeLevel:
        break;
    }
    return DistinctValues(table, QStringLiteral("商品编码"),
                          { QStringLiteral("商品大类"), QStringLiteral("商品名称"), QStringLiteral("商品规格") },
                          { ClassBox->currentText(), ProductBox->currentText(), ModelBox->currentText() });
}

void TLedgerSheet::setupTypingAid(QComboBox *box, QCompleter *&completer)
{
    // The list of matches opens under the box while the user goes on typing in it.
    completer = new QCompleter(new QStringListModel(completer), box);
    completer->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    completer->setWidget(box->lineEdit());
    connect(completer, qOverload<const QString &>(&QCompleter::activated), box,
            [box](const QString &text) { box->setEditText(text); });
}

static void showMatches(QCompleter *completer, const QStringList &matches, bool open)
{
    static_cast<QStringListModel *>(completer->model())->setStringList(matches);
    if (open)
        completer->complete();
    else if (completer->popup()->isVisible())
        completer->popup()->hide();
}

void TLedgerSheet::fillNextLevel(Level level)
{
    if (level == ModelLevel) {
        const QStringList codes = levelValues(CodeLevel);
        CodeBox->clear();
        CodeBox->addItems(codes);
        if (!codes.isEmpty())
            CodeBox->setCurrentIndex(0);
        return;
    }
    const Level next = Level(level + 1);
    QComboBox *box = levelBox(next);
    const QStringList values = levelValues(next);
    box->clear();
    box->addItems(values);
    // Choosing the first item behaves like the user's choice: its change, then its click.
    if (!values.isEmpty()) {
        box->setCurrentIndex(0);
        LevelClick(next);
    }
}

void TLedgerSheet::TypingAid(Level level)
{
    QComboBox *box = levelBox(level);
    QCompleter *completer = level == ClassLevel ? m_classCompleter : level == ProductLevel ? m_productCompleter : m_modelCompleter;
    filteredFlag(level) = false;
    if (level == ClassLevel) {
        for (QComboBox *lower : { ProductBox, ModelBox, CodeBox })
            lower->clear();
    } else if (level == ProductLevel) {
        for (QComboBox *lower : { ModelBox, CodeBox }) {
            const QString text = lower->currentText();
            lower->clear();
            lower->setEditText(text);
        }
    }
    if (!typingFlag(level))
        return;
    const QString text = box->currentText().trimmed();
    const QStringList matches = Matching(levelValues(level), text);
    if (matches.isEmpty()) {
        showMatches(completer, {}, false);
        filteredFlag(level) = true;
        return;
    }
    if (matches.contains(text)) {
        showMatches(completer, matches, false);
        filteredFlag(level) = true;
        fillNextLevel(level);
        return;
    }
    showMatches(completer, matches, !text.isEmpty());
    filteredFlag(level) = !text.isEmpty();
}

void TLedgerSheet::LevelClick(Level level)
{
    filteredFlag(level) = true;
    fillNextLevel(level);
}

void TLedgerSheet::CodeChange()
{
    if (Purchase) {
        if (codeText().isEmpty())
            return;
        SuggestPrice(false);
        if (!productText().isEmpty())
            RefreshStockLabel();
        return;
    }
    // The sales panel takes class, name and specifications from the code.
    ClassLabel->clear();
    ProductLabel->clear();
    {
        const QSignalBlocker quiet(ModelBox);
        ModelBox->setCurrentIndex(-1);
    }
    Loading = true;
    PriceEdit->clear();
    SumEdit->clear();
    PaidEdit->clear();
    ArrearsLabelW->clear();
    Loading = false;
    const auto found = ProductsOfCode(CodeEdit->text());
    if (!found)
        return;
    ClassLabel->setText(found->cls);
    ProductLabel->setText(found->name);
    {
        const QSignalBlocker quiet(ModelBox);
        ModelBox->clear();
        ModelBox->addItems(found->specs);
        ModelBox->setCurrentIndex(-1);
    }
    ModelBox->setCurrentIndex(0);
    // An empty first specification changes no text, so its own handler did not run.
    if (ModelBox->currentText().isEmpty()) {
        StockLabel->setStyleSheet(QString());
        SuggestPrice(false);
        RefreshStockLabel();
    }
}

void TLedgerSheet::ModelChange()
{
    SuggestPrice(false);
    if (Purchase)
        TypingAid(ModelLevel);
    RefreshStockLabel();
}

void TLedgerSheet::WarehouseChange()
{
    RefreshStockLabel();
}

void TLedgerSheet::PartnerChange()
{
    bool &typing = Purchase ? S().GhsTyping : S().KhTyping;
    bool &filtered = Purchase ? S().GhsFiltered : S().KhFiltered;
    filtered = false;
    if (typing) {
        const QString text = PartnerBox->currentText().trimmed();
        const QStringList matches = Matching(
            [this] {
                QStringList all;
                for (int i = 0; i < PartnerBox->count(); ++i)
                    all << PartnerBox->itemText(i);
                return all;
            }(),
            text);
        const bool exact = matches.contains(text);
        showMatches(m_partnerCompleter, matches, !matches.isEmpty() && !exact && !text.isEmpty());
        filtered = !matches.isEmpty() || !text.isEmpty();
    }
    if (!Purchase)
        ShowCustomerArrears();
    SuggestPrice(true);
}

void TLedgerSheet::ShowCustomerArrears()
{
    if (!CustomerArrearsNote)
        return;
    const QString note = ::CustomerArrearsNote(PartnerBox->currentText());
    CustomerArrearsNote->setText(note);
    PartnerBox->setStyleSheet(note.isEmpty() ? QString() : QStringLiteral("QComboBox { color: red; }"));
}

void TLedgerSheet::RefreshStockLabel()
{
    const auto stock = ProductStock(codeText().trimmed(), modelText().trimmed(), WarehouseBox->currentText());
    if (!stock) {
        StockLabel->setText(Purchase ? QString() : QStringLiteral("输入商品编码自动显示库存数"));
        return;
    }
    StockLabel->setText(QStringLiteral("库存数:   ") + NumberText::format(*stock));
    StockLabel->setStyleSheet(*stock > 0 ? QStringLiteral("color: black;") : QStringLiteral("color: red;"));
}

void TLedgerSheet::SuggestPrice(bool partnerVariant)
{
    if (m_copyingRow)
        return;
    // Without a code no row can give a price: no need to ask on every keystroke of the partner.
    const QString code = codeText();
    if (code.isEmpty()) {
        if (!Purchase && !partnerVariant)
            PriceEdit->clear();
        return;
    }
    const auto price = LastPriceSuggestion(Purchase, partnerVariant ? PriceVariant::Partner : PriceVariant::Product, code,
                                           modelText(), PartnerBox->currentText(), PriceEdit->text());
    // On the sales panel a product without a price leaves the price box empty.
    if (price)
        PriceEdit->setText(*price);
    else if (!Purchase && !partnerVariant)
        PriceEdit->clear();
}

void TLedgerSheet::CodeExit()
{
    const QString code = CodeBox->currentText().trimmed();
    if (code.isEmpty() || CodeRowCount(code, 2) < 2)
        return;
    const auto owner = CodeOwner(code);
    if (owner && owner->first == ClassBox->currentText().trimmed() && owner->second == ProductBox->currentText().trimmed())
        return;
    Prompt::inform(QStringLiteral("检测到该商品编码已被其他商品使用,请重新输入新的商品编码即可"), Prompt::applicationTitle());
    CodeBox->setEditText(QString());
}

// ---- Adding a record ----

void TLedgerSheet::resetAfterReturnQuestion()
{
    Loading = true;
    DateEdit->setDate(QDate::currentDate());
    if (Purchase) {
        clearProductBoxes();
        for (const char *name : { "Com_productClass1", "Com_product1", "Com_model1" })
            if (auto *box = findChild<QComboBox *>(QString::fromLatin1(name)))
                box->setEditText(QString());
        PartnerBox->setEditText(QString());
        ArrearsLabelW->clear();
        StockLabel->setText(QStringLiteral("0"));
    } else {
        clearProductBoxes();
        ArrearsLabelW->setText(QStringLiteral("0"));
        StockLabel->setText(QStringLiteral("0"));
        CustomerArrearsNote->clear();
    }
    PriceEdit->clear();
    SumEdit->clear();
    PaidEdit->clear();
    MemoEdit->clear();
    CountEdit->setText(QStringLiteral("1"));
    Loading = false;
    setCaptions(false);
    PaidCaption->setText(QStringLiteral("已付金额"));
    ArrearsCaption->setText(QStringLiteral("欠款金额"));
}

void TLedgerSheet::resetAfterAdd()
{
    DateEdit->setDate(QDate::currentDate());
    if (Purchase) {
        for (QComboBox *box : { ProductBox, ModelBox, CodeBox })
            box->setEditText(QString());
        for (const char *name : { "Com_productClass1", "Com_product1", "Com_model1" })
            if (auto *box = findChild<QComboBox *>(QString::fromLatin1(name)))
                box->setEditText(QString());
        // Cleared as if typed, so the class and supplier aids show their full lists again.
        S().GhsTyping = true;
        S().ProductClassTyping = true;
        ClassBox->setEditText(QString());
        PartnerBox->setEditText(QString());
        S().GhsTyping = PartnerBox->hasFocus();
        S().ProductClassTyping = ClassBox->hasFocus();
    } else {
        clearProductBoxes();
        MemoEdit->clear();
    }
    // The amounts go last: clearing the product boxes runs the price suggestion on the way.
    Loading = true;
    PriceEdit->clear();
    SumEdit->clear();
    PaidEdit->clear();
    CountEdit->setText(QStringLiteral("1"));
    ArrearsLabelW->setText(Purchase ? QString() : QStringLiteral("0"));
    Loading = false;
    DeleteButton->setEnabled(false);
    EditButton->setEnabled(false);
    FindPanel->hide();
    if (Purchase)
        ClassBox->setFocus();
    else
        CodeEdit->setFocus();
}

bool TLedgerSheet::returnRowOnScreen(bool editing)
{
    // A return row of the combined list is on screen while goods are entered.
    if (mode() != 1 || CountCaption->text() != QStringLiteral("退货数量"))
        return false;
    const QString screen = Purchase ? QStringLiteral("采购退货") : QStringLiteral("销售退货");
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

bool TLedgerSheet::checkEntry(EntryValues &v)
{
    const bool p = Purchase;
    const bool returns = mode() == 2;
    auto refuse = [](const QString &text, QWidget *focus = nullptr) {
        Prompt::inform(text);
        if (focus)
            focus->setFocus();
        return false;
    };
    double &price = v.price, &count = v.count, &total = v.total, &paid = v.paid;
    // Required fields, in this order.
    const QString word = returns ? QStringLiteral("退货") : p ? QStringLiteral("进货") : QStringLiteral("出货");
    if (p) {
        if (ClassBox->currentText().trimmed().isEmpty())
            return refuse(QStringLiteral("商品大类不能为空！"));
        if (ProductBox->currentText().trimmed().isEmpty())
            return refuse(QStringLiteral("商品名称不能为空！"));
        if (CodeBox->currentText().trimmed().isEmpty())
            return refuse(QStringLiteral("商品编码不能为空！"));
    } else {
        if (CodeEdit->text().trimmed().isEmpty())
            return refuse(QStringLiteral("商品编码不能为空！"));
        if (ClassLabel->text().trimmed().isEmpty())
            return refuse(QStringLiteral("您输入的商品编码不存在，请重新输入"));
    }
    if (!DateEdit->date().isValid())
        return refuse(word + QStringLiteral("日期不能为空！"));
    if (CountEdit->text().trimmed().isEmpty())
        return refuse(word + QStringLiteral("数量不能为空！"));
    if (PriceEdit->text().trimmed().isEmpty())
        return refuse(word + QStringLiteral("单价不能为空！"));

    // Numbers.
    if (!NumberText::parse(PriceEdit->text(), &price))
        return refuse(word + QStringLiteral("单价输入有误,应为数字！"));
    if (!NumberText::parse(CountEdit->text(), &count))
        return refuse(word + QStringLiteral("数量输入有误,应为数字！"));

    // The total, and paid in full when nothing is owed.
    if (SumEdit->text().trimmed().isEmpty())
        SumEdit->setText(NumberText::format(price * count));
    if (!returns && PaidEdit->text().trimmed().isEmpty()) {
        if (ArrearsLabelW->text() == QStringLiteral("0"))
            PaidEdit->setText(SumEdit->text());
        else
            return refuse(QStringLiteral("已付金额不能为空！"));
    }

    if (!NumberText::parse(SumEdit->text(), &total))
        return refuse(QStringLiteral("合计输入有误,应为数字！"));
    if (!returns && !NumberText::parse(PaidEdit->text(), &paid))
        return refuse(QStringLiteral("已付金额输入有误,应为数字！"));
    if (!PaidPanel->isHidden() && !returns && paid > total)
        return refuse(QStringLiteral("已付金额大于合计，请重新输入"), PaidEdit);
    if (!returns)
        NumberText::parse(ArrearsLabelW->text(), &v.arrears);
    return true;
}

bool TLedgerSheet::refuseForeignCode(const QString &code, const QString &cls, const QString &name, bool editing)
{
    if (!Purchase)
        return false;
    bool foreign = false;
    const auto owner = CodeOwner(code);
    if (owner && (owner->first != cls || owner->second != name)) {
        // An edit may keep a code that only its own row holds, whatever it now calls the product.
        foreign = true;
        if (editing && CodeRowCount(code, 2) == 1) {
            const QString ownCode = Db::scalar(QStringLiteral("SELECT 商品编码 FROM ypRk WHERE ID = ?"), { m_selectedId.toLongLong() }).toString();
            foreign = ownCode != code;
        }
    }
    if (!foreign)
        return false;
    Prompt::inform(QStringLiteral("检测到该商品编码已被其他商品使用,请重新输入新的商品编码即可"), Prompt::applicationTitle());
    CodeBox->setEditText(QString());
    return true;
}

bool TLedgerSheet::storeRow(const EntryValues &v, const QString &editedId)
{
    const bool p = Purchase;
    const bool returns = mode() == 2;
    const QString partner = PartnerBox->currentText().trimmed();
    const QDate day = DateEdit->date();
    int written = 0;
    // The partner and the row are stored together or not at all.
    const bool stored = Guard::quiet([&] {
        Db::Transaction tx;
        double paid = v.paid, arrears = v.arrears, count = v.count, total = v.total;
        if (returns) {
            count = -v.count;
            total = -v.total;
            const ReturnSplit split = SettleReturnAgainstDebt(p, partner, day, v.total, editedId);
            paid = split.paid;
            arrears = split.arrears;
        }
        S().PartnerType = p ? 2 : 1;
        const QString kind = p ? QStringLiteral("2") : QStringLiteral("1");
        if (!partner.isEmpty()
            && !Db::exists(QStringLiteral("SELECT 1 FROM KhGHS WHERE Peocode = ? AND Peotype = ?"), { partner, kind }))
            Db::exec(QStringLiteral("INSERT INTO KhGHS (Peocode, Peotype) VALUES (?, ?)"), { partner, kind });
        const QStringList columns = p ? QStringList{ "商品大类", "商品名称", "商品规格", "商品编码", "入库单价", "入库数量", "合计",
                                                     "已付金额", "欠款金额", "入库人", "入库日期", "仓库", "供货商", "备注" }
                                      : QStringList{ "商品大类", "商品名称", "商品规格", "商品编码", "出库单价", "出库数量", "合计",
                                                     "已付金额", "欠款金额", "出库人", "出库日期", "仓库", "客户", "备注" };
        QVariantList values{ classText().trimmed(), productText().trimmed(), modelText().trimmed(), codeText().trimmed(),
                             v.price, count, total, paid, arrears, OperatorBox->currentText().trimmed(), DateText(day),
                             WarehouseBox->currentText().trimmed(), partner, MemoEdit->toPlainText() };
        const QString table = p ? QStringLiteral("ypRk") : QStringLiteral("ypck");
        if (editedId.isEmpty()) {
            written = Db::exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                   .arg(table, columns.join(QStringLiteral(", ")),
                                        QStringList(columns.size(), QStringLiteral("?")).join(QStringLiteral(", "))),
                               values);
        } else {
            values << editedId.toLongLong();
            written = Db::exec(QStringLiteral("UPDATE %1 SET %2 = ? WHERE ID = ?").arg(table, columns.join(QStringLiteral(" = ?, "))),
                               values);
        }
        if (written != 1)
            throw DbError(QStringLiteral("no row"));
        tx.commit();
    });
    if (!stored)
        Prompt::inform(QStringLiteral("数据处理失败！"));
    return stored;
}

void TLedgerSheet::AddClick()
{
    if (returnRowOnScreen(false))
        return;
    EntryValues v;
    if (!checkEntry(v))
        return;
    if (refuseForeignCode(codeText().trimmed(), classText().trimmed(), productText().trimmed(), false))
        return;
    if (!storeRow(v, QString()))
        return;
    const bool returns = mode() == 2;
    Prompt::inform(returns ? QStringLiteral("退货登记成功！") : Purchase ? QStringLiteral("进货登记成功！") : QStringLiteral("出货登记成功！"));

    // The row is stored: a failing reload is reported as what it is, not as a failed add.
    Guard::run([this] { ReloadKeptList(); });
    if (Purchase)
        fillPartners();
    resetAfterAdd();
}

// ---- Editing and deleting ----

void TLedgerSheet::RowClick(int row)
{
    if (row < 0 || Grid->value(row, QStringLiteral("商品编码")).toString().isEmpty())
        return;
    auto value = [this, row](const char *field) { return Grid->value(row, QString::fromUtf8(field)); };
    auto text = [&value](const char *field) { return value(field).toString(); };
    auto amount = [&value](const char *field, bool absolute) {
        const QVariant v = value(field);
        if (v.isNull())
            return QString();
        return NumberText::format(absolute ? std::fabs(v.toDouble()) : v.toDouble());
    };
    const bool p = Purchase;
    // The stored row is shown as it is: no price suggestion and no recomputed amounts meanwhile.
    m_copyingRow = true;
    struct Done {
        bool &flag;
        ~Done() { flag = false; }
    } done{ m_copyingRow };

    if (p) {
        ClassBox->setEditText(text("商品大类"));
        LevelClick(ClassLevel);
        ProductBox->setEditText(text("商品名称"));
        LevelClick(ProductLevel);
        ModelBox->setEditText(text("商品规格"));
        LevelClick(ModelLevel);
        CodeBox->setEditText(text("商品编码"));
        WarehouseBox->setEditText(text("仓库"));
        PartnerBox->setEditText(text("供货商"));
    } else {
        CodeEdit->setText(text("商品编码"));
        ClassLabel->setText(text("商品大类"));
        ProductLabel->setText(text("商品名称"));
        const int spec = ModelBox->findText(text("商品规格"));
        ModelBox->setCurrentIndex(spec >= 0 ? spec : (ModelBox->count() > 0 ? 0 : -1));
    }

    Loading = true;
    const QDate today = QDate::currentDate();
    auto dateOf = [&](const char *field) {
        const QDate d = QDate::fromString(text(field).left(10), QStringLiteral("yyyy-MM-dd"));
        return d.isValid() ? d : today;
    };
    if (mode() == 2) {
        PriceEdit->setText(amount("退货单价", false));
        CountEdit->setText(amount("退货数量", false));
        SumEdit->setText(amount("退货合计", false));
        OperatorBox->setEditText(text("退货人"));
        DateEdit->setDate(dateOf("退货日期"));
    } else {
        const bool returnRow = value(p ? "进货数量" : "出货数量").toDouble() < 0;
        setCaptions(returnRow);
        PaidCaption->setText(returnRow ? QStringLiteral("实际退还金额") : QStringLiteral("已付金额"));
        ArrearsCaption->setText(returnRow ? QStringLiteral("退货抵消欠款") : QStringLiteral("欠款金额"));
        PriceEdit->setText(amount(p ? "进货单价" : "出货单价", returnRow));
        CountEdit->setText(amount(p ? "进货数量" : "出货数量", returnRow));
        SumEdit->setText(amount("合计", returnRow));
        PaidEdit->setText(amount("已付金额", returnRow));
        ArrearsLabelW->setText(amount("欠款金额", returnRow));
        OperatorBox->setEditText(text(p ? "进货人" : "出货人"));
        DateEdit->setDate(dateOf(p ? "进货日期" : "出货日期"));
    }
    Loading = false;
    MemoEdit->setPlainText(text("备注"));
    if (!p) {
        WarehouseBox->setEditText(text("仓库"));
        PartnerBox->setEditText(text("客户"));
        ShowCustomerArrears();
    }
    DeleteButton->setEnabled(true);
    EditButton->setEnabled(true);
    m_selectedId = value("id").toString();
}

void TLedgerSheet::EditClick()
{
    if (S().R.noeditright) {
        EditButton->setEnabled(false);
        Prompt::inform(QStringLiteral("您无此权限。"));
        return;
    }
    if (returnRowOnScreen(true))
        return;
    // The row that was clicked is the row that changes; without one nothing does.
    const QString id = m_selectedId;
    if (id.isEmpty()) {
        Prompt::inform(QStringLiteral("当前表记录为空。"));
        return;
    }
    EntryValues v;
    if (!checkEntry(v))
        return;
    if (refuseForeignCode(codeText().trimmed(), classText().trimmed(), productText().trimmed(), true))
        return;
    if (!storeRow(v, id))
        return;
    const bool returns = mode() == 2;
    Guard::run([this, returns] {
        if (returns)
            SheetInit();
        else
            Grid->reload();
    });
    // The list stands on the edited row again: it may have moved, or left a sorted or searched list.
    bool shown = false;
    for (int row = 0; row < Grid->rowCount() && !shown; ++row) {
        if (Grid->value(row, QStringLiteral("id")).toString() == id) {
            Grid->setCurrentRow(row);
            shown = true;
        }
    }
    Prompt::inform(QStringLiteral("修改成功！"));
    const bool keepButtons = !returns && shown;
    resetAfterAdd();
    if (keepButtons) {
        DeleteButton->setEnabled(true);
        EditButton->setEnabled(true);
        m_selectedId = id;
    }
    if (!Purchase) {
        CodeEdit->setFocus();
    }
}

void TLedgerSheet::DeleteClick()
{
    if (S().R.noeditright) {
        DeleteButton->setEnabled(false);
        Prompt::inform(QStringLiteral("您无此权限。"));
        return;
    }
    if (m_selectedId.isEmpty()) {
        Prompt::inform(QStringLiteral("当前表记录为空。"));
        return;
    }
    // The selected rows, or the clicked one when the grid holds no selection.
    QVariantList ids = Grid->selectedValues(QStringLiteral("id"));
    if (ids.isEmpty())
        ids << m_selectedId;
    const QString question = ids.size() > 1 ? QStringLiteral("您确定要删除选中的这%1条记录吗？！").arg(ids.size())
                                            : QStringLiteral("您确定要删除这条记录吗？！");
    if (!Prompt::ask(question))
        return;
    int deleted = 0;
    const QString table = Purchase ? QStringLiteral("ypRk") : QStringLiteral("ypck");
    const bool ok = Guard::quiet([&] {
        Db::Transaction tx;
        for (const QVariant &id : ids)
            deleted += Db::exec(QStringLiteral("DELETE FROM %1 WHERE ID = ?").arg(table), { id.toLongLong() });
        tx.commit();
    });
    if (!ok || deleted == 0) {
        Prompt::inform(QStringLiteral("数据处理失败！"));
        return;
    }
    // The rows are gone from the list too; nothing of them is chosen any more.
    Guard::run([this] { Grid->reload(); });
    m_selectedId.clear();
    DeleteButton->setEnabled(false);
    EditButton->setEnabled(false);
    Prompt::inform(Purchase ? QStringLiteral("删除入库记录成功！") : QStringLiteral("删除出库记录成功！"));
}

// ---- The search panel ----

void TLedgerSheet::OpenFindClick()
{
    if (!FindPanel->isHidden())
        return;
    const bool p = Purchase;
    SharedLists::fillWarehouses(FindWarehouseBox, SharedLists::WarehouseHead::AllThenMain);
    FindWarehouseBox->setEditText(Names::AllWarehouses);
    FillKeepingText(FindClassBox, DistinctValues(QStringLiteral("ypRk"), QStringLiteral("商品大类")));
    // Names no longer among the partners can still be searched.
    FillKeepingText(FindPartnerBox, SharedLists::partnersAndBookNames(p ? Names::SupplierType : Names::CustomerType,
                                                                      p ? QStringLiteral("ypRk") : QStringLiteral("ypck"),
                                                                      p ? QStringLiteral("供货商") : QStringLiteral("客户")));
    FillKeepingText(FindOperatorBox, SharedLists::operators());
    if (S().R.Nockqtyhright) {
        FindOperatorBox->setEditText(S().UserDisplayName);
        FindOperatorBox->setEnabled(false);
    }
    FindPanel->show();
    SearchButton->setFocus();
}

void TLedgerSheet::CancelFindClick()
{
    FindPanel->hide();
    if (!Purchase && isEnabled())
        CodeEdit->setFocus();
}

void TLedgerSheet::SearchClick()
{
    const bool p = Purchase;
    const bool returns = mode() == 2;
    const QString date = p ? QStringLiteral("入库日期") : QStringLiteral("出库日期");
    const QString op = p ? QStringLiteral("入库人") : QStringLiteral("出库人");
    const QString partnerColumn = p ? QStringLiteral("供货商") : QStringLiteral("客户");
    const QString like = QStringLiteral(" LIKE ? ESCAPE '\\'");

    SqlConditions where;
    // Class and name are always there: an empty box matches every row that has one.
    where.add(QStringLiteral("商品大类") + like, { ContainsPattern(FindClassBox->currentText().trimmed()) });
    where.add(QStringLiteral("商品名称") + like, { ContainsPattern(FindProductBox->currentText().trimmed()) });
    if (!FindModelBox->currentText().trimmed().isEmpty())
        where.add(QStringLiteral("商品规格") + like, { ContainsPattern(FindModelBox->currentText().trimmed()) });
    where.add(QStringLiteral("商品编码") + like, { ContainsPattern(FindCodeBox->currentText().trimmed()) });
    Period->addPeriodCondition(where, date);
    auto contains = [&](const QString &column, const QString &text) {
        if (!text.trimmed().isEmpty())
            where.add(column + like, { ContainsPattern(text.trimmed()) });
    };
    contains(partnerColumn, FindPartnerBox->currentText());
    contains(op, FindOperatorBox->currentText());
    contains(QStringLiteral("备注"), FindNoteEdit->text());
    if (ArrearsOnly->isChecked() && !returns)
        where.add(QStringLiteral("欠款金额 <> 0"));
    const QString warehouse = FindWarehouseBox->currentText().trimmed();
    if (!warehouse.isEmpty() && warehouse != Names::AllWarehouses)
        where.add(QStringLiteral("仓库 = ?"), { warehouse });
    contains(QStringLiteral("单据号"), FindBillEdit->text());

    RecordListSpec spec;
    spec.purchase = p;
    spec.mode = mode();
    spec.goodsOnly = GoodsOnly->isChecked();
    if (S().R.Nockqtyhright)
        spec.ownOperator = S().UserDisplayName;
    spec.search = true;
    spec.conditions = where;
    const RecordList list = BuildRecordList(spec);
    m_selectedId.clear();
    showList(list.query, list.caption, list.footer, list.layoutFile, list.columns);
}

// ---- The product lookup windows ----

void TLedgerSheet::FindProductClick()
{
    if (Purchase) {
        // The quick code entry stays open beside the sheet and hands over a product at a time.
        if (!JH_findcode) {
            JH_findcode = new TJH_findcode;
            connect(JH_findcode, &TJH_findcode::productChosen, this,
                    [this](const ProductKey &k) { Guard::run([=] { takeProduct(k); }); });
        }
        JH_findcode->Host = m_host.dialogParent();
        JH_findcode->show();
        JH_findcode->raise();
        JH_findcode->activateWindow();
        return;
    }
    if (!Frm_findcode)
        Frm_findcode = new TFrm_findcode;
    Frm_findcode->Host = m_host.dialogParent();
    if (Frm_findcode->exec() != QDialog::Accepted)
        return;
    takeProduct(Frm_findcode->Chosen);
}

void TLedgerSheet::takeProduct(const ProductKey &k)
{
    if (Purchase) {
        // Written as the program, not as typing: each box's change fills what follows it.
        S().ProductClassTyping = S().ProductTyping = S().ModelTyping = false;
        ClassBox->setEditText(k.cls);
        ProductBox->setEditText(k.name);
        ModelBox->setEditText(k.spec);
        CodeBox->setEditText(k.code);
        return;
    }
    // The sales panel takes the product from its code; a code known only from transfers is refused
    // when saving.
    CodeEdit->setText(k.code);
    if (ProductLabel->text() == k.name && ClassLabel->text() == k.cls) {
        const int i = ModelBox->findText(k.spec);
        if (i >= 0)
            ModelBox->setCurrentIndex(i);
    }
}

// ---- Bills ----

namespace {

struct BillKind {
    bool sales;
    QString file;
    QString title;
};

// The bill of the sheet's side in its mode; none outside the ledger modes.
std::optional<BillKind> billKind(bool purchase, int mode)
{
    if (!purchase && mode == 1)
        return BillKind{ true, QStringLiteral("XSDJ.chm"), QStringLiteral("商品销售单") };
    if (!purchase && mode == 2)
        return BillKind{ true, QStringLiteral("XSTHDJ.chm"), QStringLiteral("商品销售退货单") };
    if (purchase && mode == 1)
        return BillKind{ false, QStringLiteral("CGDJ.chm"), QStringLiteral("商品采购单") };
    if (purchase && mode == 2)
        return BillKind{ false, QStringLiteral("CGTHDJ.chm"), QStringLiteral("商品采购退货单") };
    return std::nullopt;
}

// Older sales bill templates multiplied price and quantity; they now print the stored totals.
void rewriteSalesBill(Report &report)
{
    struct Rule {
        const char *memo;
        bool whole;
        const char *match;
        const char *text;
    };
    const Rule rules[] = {
        { "Memo19", true, "[RMDBDataSet1.\"出货单价\"*RMDBDataSet1.\"出货数量\"]", "[RMDBDataSet1.\"合计\"]" },
        { "hj", true, "[Sum(RMDBDataSet1.\"出货单价\"*RMDBDataSet1.\"出货数量\")]", "[Sum(RMDBDataSet1.\"合计\")]" },
        { "Memo32", true, "[CurrToBigNum(Sum(RMDBDataSet1.\"出货单价\"*RMDBDataSet1.\"出货数量\"))]",
          "[CurrToBigNum(Sum(RMDBDataSet1.\"合计\"))]" },
        { "Memo26", false, "[Sum(RMDBDataSet1.\"合计\",MasterData1)", "[Sum(RMDBDataSet1.\"已付金额\",MasterData1)]" },
        { "Memo48", false, "已付", "合计" },
        { "Memo30", false, "已付", "合计" },
        { "Memo33", false, "已付", "合计金额大写" },
        { "Memo22", false, "应付", "已付金额" },
    };
    for (const Rule &r : rules) {
        const QString name = QString::fromLatin1(r.memo);
        if (!report.hasMemo(name))
            continue;
        const QString text = report.memoText(name).trimmed();
        const QString match = QString::fromUtf8(r.match);
        if (r.whole ? text == match : text.contains(match)) {
            report.setMemoText(name, QString::fromUtf8(r.text));
            report.save();
        }
    }
}

} // namespace

void TLedgerSheet::BillPrintClick()
{
    Tfpreview &host = fpreview();
    host.PurchaseMode = S().PurchaseMode;
    host.SalesMode = S().SalesMode;
    const auto kind = billKind(Purchase, mode());
    if (!kind)
        return;
    TLedgerSheet *sheet = this;
    DataGrid *grid = Grid;
    const AfterPrint refresh([&host, sheet] {
        host.RMDBDataSet1.clearFilter();
        sheet->SheetInit();
    });

    // Several rows chosen in the list make the bill; otherwise the whole list as loaded.
    QVariantList ids;
    if (grid->selectedRows().size() > 1)
        ids = grid->selectedValues(QStringLiteral("id"));
    // The rows as the list shows them, in the order a title click gave them.
    Db::Query rows(grid->statement(), grid->values());
    rows.exec();
    host.RMDBDataSet1.fill(rows.raw());
    host.RMDBDataSet1.clearFilter();
    if (!ids.isEmpty()) {
        QSet<qlonglong> chosen;
        for (const QVariant &id : ids)
            chosen.insert(id.toLongLong());
        host.RMDBDataSet1.setFilter([chosen](const ReportDataSet::Row &r) { return chosen.contains(r.value(QStringLiteral("id")).toLongLong()); });
        host.RMDBDataSet1.first();
    }
    Db::Query partners(QStringLiteral("SELECT * FROM KhGHS WHERE Peotype = ?"), { kind->sales ? QStringLiteral("1") : QStringLiteral("2") });
    partners.exec();
    host.RMDBDataSet2.fill(partners.raw());
    host.RMDBDataSet2.clearFilter();

    if (!host.loadTemplate(kind->file))
        return;
    Report &report = host.RMReport1;

    // The partner's arrears before this bill (without every printed row) and in total.
    const QString partnerColumn = kind->sales ? QStringLiteral("客户") : QStringLiteral("供货商");
    FillArrearsMemos(report, kind->sales ? QStringLiteral("ypck") : QStringLiteral("ypRk"), partnerColumn,
                     grid->currentValue(partnerColumn).toString(), ids.isEmpty() ? IdsOf(host.RMDBDataSet1) : ids);
    host.fillHeaderMemos(kind->title, S().UserDisplayName);
    if (report.hasMemo(QStringLiteral("kdr")))
        report.setMemoText(QStringLiteral("kdr"), S().UserDisplayName);
    if (kind->file == QLatin1String("XSDJ.chm"))
        rewriteSalesBill(report);
    const bool numbered = report.hasMemo(QStringLiteral("MMDJH")) || report.hasMemo(QStringLiteral("MDJH"));
    host.DefaultBillNo = numbered ? NextBillNo(kind->sales, QDate::currentDate()) : QString();

    host.showPreview(m_host.dialogParent(), ReportDesigner::designHandler(report, {}, m_host.dialogParent()));
}

void TLedgerSheet::BillDesignClick()
{
    Tfpreview &host = fpreview();
    host.PurchaseMode = S().PurchaseMode;
    host.SalesMode = S().SalesMode;
    const auto kind = billKind(Purchase, mode());
    if (!kind)
        return;
    // The designer prints no bill: no number may reach the rows from its preview.
    host.DefaultBillNo.clear();
    DataGrid *grid = Grid;
    host.RMDBDataSet1.clear();
    if (!grid->sql().isEmpty()) {
        Db::Query rows(grid->statement(), grid->values());
        rows.exec();
        host.RMDBDataSet1.fill(rows.raw());
    }
    TLedgerSheet *sheet = this;
    const AfterPrint refresh([&host, sheet] {
        host.RMDBDataSet1.clearFilter();
        sheet->SheetInit();
    });
    if (!host.loadTemplate(kind->file))
        return;
    host.fillHeaderMemos(kind->title, S().UserDisplayName);
    ReportDesigner::designHandler(host.RMReport1, {}, m_host.dialogParent())();
}

void TLedgerSheet::ReportPrintClick()
{
    ReportPrintJob job;
    const bool sales = !Purchase;
    const int m = mode();
    if (m == 0)
        return;
    job.file = m == 2 ? pick(Purchase, "cgthbb.chm", "xsthbb.chm") : pick(Purchase, "cgbb.chm", "xsbb.chm");
    job.title = m == 2 ? pick(Purchase, "采购退货报表", "销售退货报表") : pick(Purchase, "采购进货报表", "销售出货报表");
    TLedgerSheet *sheet = this;
    job.sql = sheet->Grid->statement();
    job.values = sheet->Grid->values();
    if (sheet->Grid->selectedRows().size() > 1) {
        job.excludedIds = sheet->Grid->selectedValues(QStringLiteral("id"));
        QSet<qlonglong> chosen;
        for (const QVariant &id : job.excludedIds)
            chosen.insert(id.toLongLong());
        job.filter = [chosen](const ReportDataSet::Row &r) { return chosen.contains(r.value(QStringLiteral("id")).toLongLong()); };
    }
    job.table = sales ? QStringLiteral("ypck") : QStringLiteral("ypRk");
    job.partnerColumn = sales ? QStringLiteral("客户") : QStringLiteral("供货商");
    job.partner = sheet->Grid->currentValue(job.partnerColumn).toString();
    const AfterPrint refresh([sheet] { sheet->SheetInit(); });
    ReportPrint(job, S(), m_host.dialogParent());
}

void TLedgerSheet::FindLevelClick(int level)
{
    const ProductBoxes boxes{ FindClassBox, FindProductBox, FindModelBox, FindCodeBox };
    if (level == ClassLevel)
        boxes.classChosen();
    else if (level == ProductLevel)
        boxes.nameChosen();
    else if (level == ModelLevel)
        boxes.specChosen();
}

void TLedgerSheet::FindCodeChange()
{
    ProductBoxes{ FindClassBox, FindProductBox, FindModelBox, FindCodeBox }.codeChanged();
}
