// The search panel of the purchase and sales sheets: product, bill, partner, operator, comment,
// warehouse and period conditions, the goods/returns choice and the arrears option.
#include "ledger/ULedgerSearch.h"

#include "data/UPeriod.h"
#include "data/UPeriodSelector.h"
#include "data/UProductBoxes.h"
#include "keys/KeyPanel.h"
#include "ledger/ULedgerSide.h"
#include "data/ULists.h"
#include "prompt/Guard.h"
#include "shell/MainState.h"
#include "shell/Names.h"
#include "shell/SharedLists.h"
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
#include <QVBoxLayout>

using Forms::named;

TLedgerSearch::TLedgerSearch(bool purchase, QWidget *parent) : QWidget(parent), Purchase(purchase)
{
    // The panel's object name comes from the side's names, so the purchase and sales sheets each
    // get their own, just as every child below does.
    setObjectName(QString::fromLatin1(Side(purchase).objects.findPanel));
    buildChoices();
    buildConditions();
    buildButtons();
    layOut();
    hide();
    connectHandlers();
    bindKeys();
}

void TLedgerSearch::buildChoices()
{
    const LedgerSide &side = Side(Purchase);
    const auto &o = side.objects;
    ChoicePanel = named(new QWidget(this), QString::fromLatin1(o.choicePanel));
    GoodsOnly = named(new QRadioButton(side.text(side.goodsOnlyText), ChoicePanel), QString::fromLatin1(o.goodsOnly));
    GoodsAndReturns = named(new QRadioButton(side.text(side.goodsAndReturnsText), ChoicePanel),
                            QString::fromLatin1(o.goodsAndReturns));
    GoodsOnly->setChecked(true);
    auto *choiceLayout = new QHBoxLayout(ChoicePanel);
    choiceLayout->addWidget(GoodsOnly);
    choiceLayout->addWidget(GoodsAndReturns);
    // The arrears box is parented to the panel rather than to ChoicePanel, so the sheet can hide
    // the two separately; it hides both in return mode.
    ArrearsOnly = named(new QCheckBox(QStringLiteral("查询尚未付清货款的欠款记录"), this), QString::fromLatin1(o.arrearsOnly));
}

void TLedgerSearch::buildConditions()
{
    const auto &o = Side(Purchase).objects;
    auto n = [](const char *s) { return QString::fromLatin1(s); };
    // The caption is left empty here; the sheet copies its own operator caption into it whenever
    // it changes mode.
    OperatorCaption = named(new QLabel(this), n(o.findOperatorCaption));
    auto combo = [this](const char *name) { return Forms::editCombo(this, QString::fromLatin1(name), 110); };
    ClassBox = combo(o.findClass);
    ProductBox = combo(o.findName);
    ModelBox = combo(o.findSpec);
    CodeBox = combo(o.findCode);
    BillEdit = Forms::lineEdit(this, o.findBill);
    PartnerBox = combo(o.findPartner);
    OperatorBox = combo(o.findOperator);
    NoteEdit = Forms::lineEdit(this, o.findNote);
    WarehouseBox = combo(o.findWarehouse);
    // Both date sources are handed to the selector, but the second list holds only this side's
    // table: purchases on the purchase sheet, sales on the sales sheet.
    const YearSource purchases{ QStringLiteral("ypRk"), QStringLiteral("入库日期") };
    const YearSource sales{ QStringLiteral("ypck"), QStringLiteral("出库日期") };
    Period = new TPeriodSelector(n(o.period), { sales, purchases }, { Purchase ? purchases : sales }, TPeriodSelector::ByDay, this);
    Period->nameParts({ nullptr, o.periodDay, o.periodMonth, o.periodYear, nullptr, nullptr, o.periodFrom, o.periodTo });
}

void TLedgerSearch::buildButtons()
{
    const auto &o = Side(Purchase).objects;
    SearchButton = Forms::button(this, o.search, QStringLiteral("查询(F5)"));
    CancelButton = Forms::button(this, o.cancelFind, QStringLiteral("取消(ESC)"));
    AllButton = Forms::button(this, o.findAll, QStringLiteral("全部记录(F6)"));
}

void TLedgerSearch::layOut()
{
    const LedgerSide &side = Side(Purchase);
    auto *productGroup = new QGroupBox(QStringLiteral("按商品内容查询"), this);
    Forms::CaptionGrid product(new QGridLayout(productGroup), 2);
    // The four product boxes were created with the panel as parent; they are moved into the group
    // box so that its grid lays them out.
    for (QWidget *w : std::initializer_list<QWidget *>{ ClassBox, ProductBox, ModelBox, CodeBox })
        w->setParent(productGroup);
    product.add(Forms::caption(productGroup, "商品大类"), ClassBox);
    product.add(Forms::caption(productGroup, "商品名称"), ProductBox);
    product.add(Forms::caption(productGroup, "规格"), ModelBox);
    product.add(Forms::caption(productGroup, "商品编码"), CodeBox);
    Forms::CaptionGrid other(new QGridLayout, 3);
    other.add(Forms::caption(this, "单据号"), BillEdit);
    other.add(new QLabel(side.text(side.partnerCaption), this), PartnerBox);
    other.add(OperatorCaption, OperatorBox);
    other.add(Forms::caption(this, "备注"), NoteEdit);
    other.add(Forms::caption(this, "仓库"), WarehouseBox);
    auto *periodGroup = new QGroupBox(QStringLiteral("按时间查询"), this);
    // The period selector is moved into its group box for the same reason.
    Period->setParent(periodGroup);
    (new QVBoxLayout(periodGroup))->addWidget(Period);
    auto *note = new QLabel(QStringLiteral("提示：以上条件可任意组合，留空的条件不参与查询；按“查询(F5)”执行，按“取消(ESC)”关闭。"), this);
    note->setWordWrap(true);

    auto *layout = new QGridLayout(this);
    layout->addWidget(productGroup, 0, 0);
    auto *middle = new QVBoxLayout;
    middle->addLayout(other.layout());
    middle->addWidget(ArrearsOnly);
    middle->addWidget(ChoicePanel);
    layout->addLayout(middle, 0, 1);
    layout->addWidget(periodGroup, 1, 0, 1, 2);
    auto *buttons = new QVBoxLayout;
    buttons->addWidget(SearchButton);
    buttons->addWidget(CancelButton);
    buttons->addWidget(AllButton);
    buttons->addStretch();
    layout->addLayout(buttons, 0, 2, 2, 1);
    layout->addWidget(note, 2, 0, 1, 3);
}

void TLedgerSearch::connectHandlers()
{
    Guard::connect(SearchButton, &QPushButton::clicked, this, [this] { searchClicked(); });
    Guard::connect(CancelButton, &QPushButton::clicked, this, [this] { cancelClicked(); });
    // Choosing a class, name or specification passes its level to LevelClick. Editing the code
    // text goes to CodeChange instead, so it reacts on every keystroke rather than on a pick from
    // the list.
    Guard::connect(ClassBox, qOverload<int>(&QComboBox::activated), this, [this] { LevelClick(0); });
    Guard::connect(ProductBox, qOverload<int>(&QComboBox::activated), this, [this] { LevelClick(1); });
    Guard::connect(ModelBox, qOverload<int>(&QComboBox::activated), this, [this] { LevelClick(2); });
    Guard::connect(CodeBox, &QComboBox::editTextChanged, this, [this] { CodeChange(); });
}

void TLedgerSearch::bindKeys()
{
    // Every control, including each of the period selector's items, is registered, so the F5, F6
    // and Escape keys below work whichever control has focus.
    m_keys = new KeyPanel(this);
    m_keys->addControls(QList<QWidget *>{ ClassBox, ProductBox, ModelBox, CodeBox, BillEdit, PartnerBox, OperatorBox,
                                          NoteEdit, WarehouseBox, ArrearsOnly, GoodsOnly, GoodsAndReturns, Period->DayEdit,
                                          Period->MonthBox, Period->YearBox, Period->FromEdit, Period->ToEdit,
                                          SearchButton, CancelButton, AllButton });
    m_keys->addControls(QList<QWidget *>(Period->Items.begin(), Period->Items.end()));
    // F5 emits the same signal as a click on the search button, and Escape the same as a click on
    // cancel. F6 has only the key here; no click handler is connected for AllButton.
    m_keys->bind(Qt::Key_F5, [this] { emit searchClicked(); });
    m_keys->bind(Qt::Key_F6, [this] { emit allClicked(); });
    m_keys->bind(Qt::Key_Escape, [this] { emit cancelClicked(); });
}

void TLedgerSearch::Open(const MainState &state)
{
    // A panel that is already open is left as it is: its lists are not refilled and the conditions
    // typed so far stay.
    if (!isHidden())
        return;
    const LedgerSide &side = Side(Purchase);
    // The warehouse list starts with the all-warehouses entry, and its text is set to that entry;
    // conditions() then adds no warehouse filter until the user picks one.
    SharedLists::fillWarehouses(WarehouseBox, SharedLists::WarehouseHead::AllThenMain);
    WarehouseBox->setEditText(Names::AllWarehouses);
    // Classes come from the purchase table on both sides. FillKeepingText keeps whatever the user
    // had typed in the box.
    FillKeepingText(ClassBox, DistinctValues(QStringLiteral("ypRk"), QStringLiteral("商品大类")));
    // Names no longer among the partners can still be searched.
    FillKeepingText(PartnerBox, SharedLists::partnersAndBookNames(side.partnerType, side.text(side.table),
                                                                  side.text(side.partnerColumn)));
    FillKeepingText(OperatorBox, SharedLists::operators());
    // A user with this right gets the operator fixed to his own name and the box disabled. As the
    // text is never blank, conditions() always restricts the search to his records.
    if (state.R.Nockqtyhright) {
        OperatorBox->setEditText(state.UserDisplayName);
        OperatorBox->setEnabled(false);
    }
    show();
    SearchButton->setFocus();
}

// Class, name and code are added even when blank. Specification, partner, operator, comment and
// bill number are added only when their text is not blank, and the warehouse only when it is not
// blank and not the all-warehouses name.
SqlConditions TLedgerSearch::conditions(bool returns) const
{
    const LedgerSide &side = Side(Purchase);
    SqlConditions where;
    // Class and name are always there: an empty box matches every row that has one.
    where.addContains(QStringLiteral("商品大类"), ClassBox->currentText());
    where.addContains(QStringLiteral("商品名称"), ProductBox->currentText());
    // A blank specification adds nothing. This differs from class, name and code, whose blank
    // boxes still add a condition.
    if (!ModelBox->currentText().trimmed().isEmpty())
        where.addContains(QStringLiteral("商品规格"), ModelBox->currentText());
    where.addContains(QStringLiteral("商品编码"), CodeBox->currentText());
    Period->addPeriodCondition(where, side.text(side.dateColumn));
    auto contains = [&](const QString &column, const QString &text) {
        if (!text.trimmed().isEmpty())
            where.addContains(column, text);
    };
    contains(side.text(side.partnerColumn), PartnerBox->currentText());
    contains(side.text(side.operatorColumn), OperatorBox->currentText());
    contains(QStringLiteral("备注"), NoteEdit->text());
    // Example: with the arrears box checked and returns true, no arrears condition is added, so a
    // returns list ignores the box.
    if (ArrearsOnly->isChecked() && !returns)
        where.add(QStringLiteral("欠款金额 <> 0"));
    const QString warehouse = WarehouseBox->currentText().trimmed();
    // The warehouse is matched exactly, not by containment. Example: the text equal to
    // Names::AllWarehouses gives no condition at all.
    if (!warehouse.isEmpty() && warehouse != Names::AllWarehouses)
        where.add(QStringLiteral("仓库 = ?"), { warehouse });
    contains(QStringLiteral("单据号"), BillEdit->text());
    return where;
}

void TLedgerSearch::LevelClick(int level)
{
    // The four boxes are wrapped afresh on each call. Levels other than 0, 1 and 2 do nothing.
    const ProductBoxes boxes{ ClassBox, ProductBox, ModelBox, CodeBox };
    if (level == 0)
        boxes.classChosen();
    else if (level == 1)
        boxes.nameChosen();
    else if (level == 2)
        boxes.specChosen();
}

void TLedgerSearch::CodeChange() { ProductBoxes{ ClassBox, ProductBox, ModelBox, CodeBox }.codeChanged(); }

void TLedgerSearch::clearProductTexts()
{
    // The code box is not emptied here, only the class, name and specification texts.
    for (QComboBox *box : { ClassBox, ProductBox, ModelBox })
        box->setEditText(QString());
}
