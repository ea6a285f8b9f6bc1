// The repayment window: the partner's open goods rows, their ticks and the spread of a payment
// over the ticked rows, each row settled in whole units of 1/10000 and logged in hkjl.
#include "accounts/UHK.h"

#include "db/Db.h"
#include "grid/DataGrid.h"
#include "keys/KeyPanel.h"
#include "data/ULists.h"
#include "prompt/Guard.h"
#include "prompt/Prompt.h"
#include "shell/SharedLists.h"
#include "shell/SheetHost.h"
#include "text/NumberText.h"
#include "widgets/DateBox.h"
#include "widgets/Forms.h"
#include "widgets/GlobalWindows.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

// Drives the repayment dialog, one window for both suppliers and customers, switched by the
// SupplierMode flag that OpenRepayment sets. Picking or fuzzy-searching a partner first clears
// that partner's stale 是否还款 ticks, then loads their goods rows that still carry arrears. Each row
// click writes the flipped tick straight to the table and, while TickDrivenAmount holds, moves the
// amount box by that row's arrears. 还款 reads the rows back, checks them with CheckRepayment and
// passes them to SettleRepayment. SettleRepayment pays the ticked rows in grid order inside one
// transaction and writes an hkjl row for each payment. Every way of closing passes done(), which
// clears the ticks again.
TFrmHK *FrmHK = nullptr;

using Forms::named;

namespace {

const RepaymentSide Supplier{ true,
                              QStringLiteral("ypRk"),
                              QStringLiteral("供货商"),
                              QStringLiteral("入库日期"),
                              QStringLiteral("供货商"),
                              QStringLiteral("还供货商款"),
                              QStringLiteral("    欠款供货商"),
                              QStringLiteral("累计欠该供货商金额：") };
const RepaymentSide Customer{ false,
                              QStringLiteral("ypck"),
                              QStringLiteral("客户"),
                              QStringLiteral("出库日期"),
                              QStringLiteral("客户"),
                              QStringLiteral("客户还款"),
                              QStringLiteral("    欠款客户"),
                              QStringLiteral("该客户累计欠款金额：") };

// The button's text is its state: AllClick compares it with AllSettle to decide whether to tick or
// untick, then swaps the text.
const QString AllSettle = QStringLiteral("全部还清");
const QString AllUnsettle = QStringLiteral("取消全部还清");

// Money in whole units of 1/10000, halves to the even unit.
qint64 units(double value) { return qint64(std::nearbyint(value * 10000.0)); }
// Example: 123456 units read back as 12.3456.
double fromUnits(qint64 u) { return double(u) / 10000.0; }
// A sum of arrears as its exact text, all sixteen digits of 999999999585.6544 included.
QString unitsText(qint64 u) { return NumberText::whole(fromUnits(u)); }

// The arrears of the rows (only the ticked ones when asked), summed in whole units.
qint64 arrearsUnits(const QList<RepaymentRow> &rows, bool tickedOnly)
{
    // Each row is rounded to whole units before it is added, so the sum is an exact integer.
    // Example: rows of 0.1 and 0.2 become 1000 + 2000 = 3000 units, which shows as exactly 0.3.
    qint64 sum = 0;
    for (const RepaymentRow &row : rows)
        if (row.ticked || !tickedOnly)
            sum += units(row.arrears);
    return sum;
}

// The typed amount and the ticked sum are compared as six-decimal texts read back.
double sixDecimals(double value) { return QString::number(value, 'f', 6).toDouble(); }

// Why the repayment amount box's text is refused, empty for an amount; the same on a row click as on 还款.
QString amountRefusal(const QString &text, double *value)
{
    // Both the row click and CheckRepayment call this, so they refuse the same texts with the same
    // message.
    return NumberText::amountRefusal(text, value, QStringLiteral("还款金额"), QStringLiteral("还款金额输入有误,应为数字！"));
}

// partnerCondition and partnerValue are always called with the same flag, so the LIKE placeholder
// gets a pattern and the equality placeholder gets the plain name.
QString partnerCondition(const RepaymentSide &side, bool fragment)
{
    return side.partnerColumn + (fragment ? QStringLiteral(" LIKE ? ESCAPE '\\'") : QStringLiteral(" = ?"));
}

QVariant partnerValue(const QString &partner, bool fragment)
{
    return fragment ? ContainsPattern(partner) : partner;
}

// The answer names the side's partner word and walks through a partial repayment: pay 200 of 1000
// and 800 stays owing.
QString helpAnswer(bool supplier)
{
    return supplier ? QStringLiteral("答：先在“欠款供货商”下拉选中需要还款的供货商，下面点“全部还清”按钮，系统默认将“本次还款金额”显示为全部欠款金额 如“1000”，再手工把“1000”改为本次还款的金额如“200”，然后点界面最下面的“还款”按钮，则系统默认将表格中的欠款记录自动还款200。（本次还款后，系统将显示还欠该供货商款“800”）")
                    : QStringLiteral("答：先在“欠款客户”下拉选中需要还款的客户，下面点“全部还清”按钮，系统默认将“本次还款金额”显示为全部欠款金额 如“1000”，再手工把“1000”改为本次还款的金额如“200”，然后点界面最下面的“还款”按钮，则系统默认将表格中的欠款记录自动还款200。（本次还款后，系统将显示该客户欠款“800”）");
}

} // namespace

const RepaymentSide &RepaymentSideOf(bool supplier) { return supplier ? Supplier : Customer; }

// Only a partner whose rows add up to a nonzero amount counts. Rows that cancel each other out
// leave nothing to repay.
bool HasOpenArrears(const RepaymentSide &side)
{
    // Exact at the money unit, so float noise in old rows does not count as an open debt.
    return Db::exists(QStringLiteral("SELECT 1 FROM %1 GROUP BY %2 HAVING exact_sum(欠款金额) <> 0 LIMIT 1")
                          .arg(side.table, side.partnerColumn));
}

// No per-row filter is needed: rows with zero arrears add nothing to a partner's sum.
QStringList RepaymentPartners(const RepaymentSide &side)
{
    return Db::texts(QStringLiteral("SELECT %3 FROM %1 GROUP BY %2 HAVING exact_sum(欠款金额) <> 0 "
                                    "ORDER BY %2")
                         .arg(side.table, side.partnerColumn, PartySpelling(side.partnerColumn)));
}

// Only ticked rows that still owe are updated. With an exact match, an empty partner text matches
// only rows whose partner is empty.
void ClearRepaymentTicks(const RepaymentSide &side, const QString &partner, bool fragment)
{
    Db::exec(QStringLiteral("UPDATE %1 SET 是否还款 = 0 WHERE %2 AND 欠款金额 <> 0 AND 是否还款 <> 0")
                 .arg(side.table, partnerCondition(side, fragment)),
             { partnerValue(partner, fragment) });
}

// The checks run in a fixed order. A missing partner list or an empty grid is reported first. The
// negative-amount message is chosen before the general refusal, so a negative amount is never
// reported as a format error. Example: ticked rows owe 300, all rows owe 800 and 400 is typed. 400
// is within 800 but above 300, so the last check refuses it and names 300.
QString CheckRepayment(const RepaymentSide &side, bool partnerListEmpty, const Repayment &r)
{
    if (partnerListEmpty)
        return QStringLiteral("没有需要还款的") + side.kindWord;
    if (r.rows.isEmpty())
        return QStringLiteral("表格记录为空，不能还款");
    if (r.amountText.trimmed().isEmpty())
        return QStringLiteral("请输入还款金额");
    double typed = 0;
    if (NumberText::parseAmount(r.amountText, &typed) == NumberText::Amount::Negative)
        return QStringLiteral("还款金额不能为负数，请重新输入还款金额");
    const QString refusal = amountRefusal(r.amountText, &typed);
    if (!refusal.isEmpty())
        return refusal;
    double ticked = 0, total = 0;
    for (const RepaymentRow &row : r.rows) {
        total += row.arrears;
        if (row.ticked)
            ticked += row.arrears;
    }
    ticked = sixDecimals(ticked);
    const double amount = sixDecimals(typed);
    // The ticked sum is checked before the amount, so an amount typed with nothing ticked asks for
    // ticks.
    if (ticked == 0)
        return QStringLiteral("请勾取需要还款的记录");
    // Less than the money unit would settle nothing, and must not be reported as a repayment.
    if (units(amount) == 0)
        return QStringLiteral("还款金额不能为0，请重新输入还款金额");
    // Compared in whole units: fifteen digits would take 0.0001 over sixteen digits of arrears as equal.
    if (units(amount) > units(total))
        return QStringLiteral("您输入的还款金额大于该客户的累计欠款金额") + unitsText(units(total))
               + QStringLiteral(",请重新输入还款金额");
    if (units(amount) > units(ticked))
        return QStringLiteral("您输入的还款金额大于已勾取记录的累计欠款金额") + unitsText(units(ticked))
               + QStringLiteral("，请重新输入还款金额");
    return QString();
}

// It expects a Repayment that CheckRepayment has passed. The amount is kept in whole units and
// handed out over the ticked rows in the order of r.rows, each row taking the lesser of what
// remains and what it owes. Example: ticked rows owing 300 and 500 with 400 typed. The first row
// takes 300 and is fully paid, and the second takes 100 and still owes 400. Two log rows are
// written and 2 is returned.
int SettleRepayment(const RepaymentSide &side, const Repayment &r)
{
    double typed = 0;
    NumberText::parseAmount(r.amountText, &typed);
    // The amount is cut to six decimals before rounding, the same way CheckRepayment compares it,
    // so both see the same number of units.
    qint64 remaining = units(sixDecimals(typed));
    int logged = 0;
    Db::Transaction transaction;
    // Prepared once: a repayment may settle thousands of rows.
    Db::Query read(QStringLiteral("SELECT 已付金额, 欠款金额, %2 FROM %1 WHERE ID = ?").arg(side.table, side.partnerColumn));
    Db::Query settle(QStringLiteral("UPDATE %1 SET 是否还款 = 0, 已付金额 = ?, 欠款金额 = ? WHERE ID = ?").arg(side.table));
    Db::Query log(QStringLiteral("INSERT INTO hkjl (PeoHYcode, HKRQ, HKJE, HDLX, JSR, bz) VALUES (?, ?, ?, ?, ?, ?)"));
    const QString day = r.date.toString(QStringLiteral("yyyy-MM-dd"));
    for (const RepaymentRow &shown : r.rows) {
        // The loop stops once the amount is used up, so later ticked rows keep both their ticks
        // and their arrears.
        if (remaining <= 0)
            break;
        if (!shown.ticked)
            continue;
        // The stored figures decide, not what the grid showed when it was loaded.
        read.execWith({ shown.id });
        // A row that no longer exists is skipped without using any of the amount.
        if (!read.next())
            continue;
        const qint64 arrears = units(read.value(1).toDouble());
        const qint64 paidBefore = units(read.value(0).toDouble());
        const QString partner = read.value(2).toString().trimmed();
        // The read is finished before the update, so the next row's execWith starts from a closed
        // statement.
        read.raw().finish();
        // A return set off against the arrears is never settled; its tick stays.
        if (arrears <= 0)
            continue;
        const qint64 applied = qMin(remaining, arrears);
        remaining -= applied;
        // Clearing the tick here marks the row as handled, whether it is paid in full or in part.
        settle.execWith({ fromUnits(paidBefore + applied), fromUnits(arrears - applied), shown.id });
        // Each log row names the goods row's own partner, also after a search by a fragment.
        log.execWith({ partner, day, fromUnits(applied), side.caption, r.handler.trimmed(), r.note.trimmed() });
        ++logged;
    }
    transaction.commit();
    return logged;
}

TFrmHK::TFrmHK(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmHK"));
    // Wide enough for the goods rows' columns, their dates included.
    resize(1300, 640);
    auto *top = new QLabel(QStringLiteral("请在下表中勾上需要还款的记录"), this);
    buildEntry();
    buildGrid();
    RepayButton = Forms::button(this, "btnbc", QStringLiteral("还款"));
    CloseButton = Forms::button(this, "btnclose", QStringLiteral("关闭"));
    // The layout runs after every widget it places has been built, and the handlers are connected
    // last, once every pointer is set.
    layOut(top);
    filterAmount();
    connectHandlers();
    Forms::noAutoDefault(this);
}

void TFrmHK::buildEntry()
{
    PartnerCaption = named(new QLabel(this), QStringLiteral("LQKKH"));
    PartnerBox = Forms::editCombo(this, QStringLiteral("hykh"), 200);
    FuzzyButton = Forms::button(this, "btmhcx", QStringLiteral("模糊查询"));
    AmountEdit = Forms::lineEdit(this, "hkje");
    AllButton = Forms::button(this, "btnqbhq", AllSettle);
    // The minimum width is taken from the longer of the two texts, so the button keeps its size
    // when AllClick swaps them.
    AllButton->setMinimumWidth(AllButton->fontMetrics().horizontalAdvance(AllUnsettle) + 24);
    DateEdit = named(new DateBox(QDate::currentDate(), this), QStringLiteral("HKRQ"));
    HandlerBox = Forms::editCombo(this, QStringLiteral("SZJSR"));
    NoteEdit = Forms::lineEdit(this, "BZ", 50);
}

void TFrmHK::buildGrid()
{
    Grid = named(new DataGrid(this), QStringLiteral("DBqkhk"));
    ReturnNote = named(new QLabel(this), QStringLiteral("LABTHDXQK"));
    ReturnNote->setStyleSheet(QStringLiteral("color: red"));
    ArrearsLabel = named(new QLabel(this), QStringLiteral("LKHHJQK"));
    HelpMemo = named(new QPlainTextEdit(this), QStringLiteral("Memo1"));
    HelpMemo->setReadOnly(true);
    HelpMemo->setMaximumHeight(80);
}

void TFrmHK::layOut(QLabel *top)
{
    // Captions in columns 0 and 3, their boxes beside them, a row's button after its box.
    auto *entry = new QGridLayout;
    auto pair = [entry](int row, int column, QLabel *caption, QWidget *box, int span = 1) {
        caption->setBuddy(box);
        entry->addWidget(caption, row, column);
        entry->addWidget(box, row, column + 1, 1, span);
    };
    pair(0, 0, PartnerCaption, PartnerBox);
    entry->addWidget(FuzzyButton, 0, 2);
    pair(0, 3, Forms::caption(this, "本次还款金额"), AmountEdit);
    entry->addWidget(AllButton, 0, 5);
    pair(1, 0, Forms::caption(this, "还款日期"), DateEdit);
    pair(1, 3, Forms::caption(this, "经手人员"), HandlerBox);
    pair(2, 0, Forms::caption(this, "备注"), NoteEdit, 5);

    auto *help = new QGroupBox(QStringLiteral("操作提示"), this);
    (new QVBoxLayout(help))->addWidget(HelpMemo);

    auto *labels = new QHBoxLayout;
    labels->addWidget(ReturnNote);
    labels->addStretch();
    labels->addWidget(ArrearsLabel);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(top);
    layout->addLayout(entry);
    layout->addWidget(Grid, 1);
    layout->addLayout(labels);
    layout->addWidget(help);
    layout->addLayout(Forms::buttonRow({ RepayButton, CloseButton }));
}

void TFrmHK::filterAmount()
{
    // The amount box takes plain digits for full-width ones; the first key into an empty box keeps
    // row clicks moving the amount, any later key hands the amount to the user.
    new AmountFilter(AmountEdit);
    // The dialog itself watches the box, through eventFilter below, to track whether row clicks
    // still set the amount.
    AmountEdit->installEventFilter(this);
}

void TFrmHK::connectHandlers()
{
    Guard::connect(PartnerBox, qOverload<int>(&QComboBox::activated), this, [this] { PartnerPicked(); });
    Guard::connect(FuzzyButton, &QPushButton::clicked, this, [this] { FuzzyClick(); });
    Guard::connect(Grid, &DataGrid::cellClicked, this, [this](int row) { RowClick(row); });
    Guard::connect(AllButton, &QPushButton::clicked, this, [this] { AllClick(); });
    Guard::connect(RepayButton, &QPushButton::clicked, this, [this] { RepayClick(); });
    Guard::connect(CloseButton, &QPushButton::clicked, this, [this] { reject(); });
}

bool TFrmHK::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == AmountEdit && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Only keys that type, Backspace and Delete count. The flag stays true only when the box
        // was empty before the key. Example: typing 5 into an empty box keeps it true, and the
        // next 0 sets it false. After that, RowClick changes neither the ticks nor the amount
        // until a partner, a search or 全部 resets the flag.
        if (!key->text().isEmpty() || key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Delete)
            TickDrivenAmount = AmountEdit->text().isEmpty();
    }
    // The key is passed on in every case; it is only watched, never swallowed.
    return QDialog::eventFilter(watched, event);
}

void TFrmHK::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    Guard::run([this] { FormShow(); });
}

void TFrmHK::FormShow()
{
    const RepaymentSide &s = side();
    // Every showing resets the toggle, the amount, the date and the handler, since one window is
    // reused for both kinds.
    AllButton->setText(AllSettle);
    AmountEdit->clear();
    // A note typed for an earlier repayment would be logged, unseen, with the next partner's.
    NoteEdit->clear();
    TickDrivenAmount = true;
    DateEdit->setDate(QDate::currentDate());
    HandlerBox->clear();
    HandlerBox->addItems(SharedLists::operators());
    HandlerBox->setEditText(UserDisplayName);
    HandlerBox->setEnabled(true);
    PartnerBox->clear();
    PartnerBox->setEditText(QString());
    setWindowTitle(s.caption);
    PartnerCaption->setText(s.partnerLabel);
    HelpMemo->setPlainText(QStringLiteral("问：还款时，如果不能全部还清，先还一部分欠款时，该如何操作？\n") + helpAnswer(s.supplier));
    showReturnNote();
    // The box starts empty, so filling it would make the first partner current. Setting the text
    // again afterwards keeps the box blank until the user picks a partner.
    PartnerBox->addItems(RepaymentPartners(s));
    PartnerBox->setEditText(QString());
    // With a blank partner, the exact match loads only rows whose partner is empty.
    loadGrid(false);
}

void TFrmHK::loadGrid(bool fragment)
{
    const RepaymentSide &s = side();
    const QString partner = PartnerBox->currentText();
    // The tick column's footer holds the 合计 caption, and the money columns sum beneath it.
    GridColumn tick = gridColumn(QStringLiteral("是否还款"), 60, GridColumn::Footer::Text);
    tick.checkBox = true;
    tick.footerText = QStringLiteral("合计");
    GridColumn id = gridColumn(QStringLiteral("id"), 0);
    id.visible = false;
    // Wider than the old grid's widths, so names, six-figure amounts and dates show in full.
    Grid->setColumns({ id, tick, gridColumn(s.partnerColumn, 110), gridColumn(QStringLiteral("欠款金额"), 80, GridColumn::Footer::Sum),
                       gridColumn(QStringLiteral("已付金额"), 80, GridColumn::Footer::Sum),
                       gridColumn(QStringLiteral("合计"), 80, GridColumn::Footer::Sum), gridColumn(QStringLiteral("商品名称"), 110),
                       gridColumn(QStringLiteral("商品规格"), 90), gridColumn(QStringLiteral("商品编码"), 90), gridColumn(s.dateColumn, 90) });
    // The partner is matched exactly or as a fragment, depending on the argument.
    Grid->setQuery(QStringLiteral("SELECT ID AS id, 是否还款, %2, 欠款金额, 已付金额, 合计, 商品名称, 商品规格, 商品编码, %3 "
                                  "FROM %1 WHERE %4 AND 欠款金额 <> 0 ORDER BY 商品编码, 商品规格, ID")
                       .arg(s.table, s.partnerColumn, s.dateColumn, partnerCondition(s, fragment)),
                   { partnerValue(partner, fragment) });
    ArrearsLabel->clear();
    if (!Grid->isEmpty()) {
        Grid->markSorted(s.partnerColumn, Qt::DescendingOrder);
        // The label shows what the loaded rows owe in total, ticked or not.
        ArrearsLabel->setText(s.arrearsPrefix + unitsText(arrearsUnits(gridRows(), false)));
    }
}

QList<RepaymentRow> TFrmHK::gridRows() const
{
    const RepaymentSide &s = side();
    QList<RepaymentRow> rows;
    // Before the first load the grid has no statement, and an empty list is returned.
    if (Grid->sql().isEmpty())
        return rows;
    // The rows in the order the grid shows them, a title click's order included.
    Db::Query q(Grid->statement(), Grid->values());
    q.exec();
    while (q.next()) {
        RepaymentRow r;
        r.id = q.value(QStringLiteral("id")).toLongLong();
        r.partner = q.value(s.partnerColumn).toString();
        // The arrears are rounded as they are read, so later sums and comparisons start from whole
        // units.
        r.arrears = NumberText::roundUnits(q.value(QStringLiteral("欠款金额")).toDouble());
        r.ticked = q.value(QStringLiteral("是否还款")).toInt() != 0;
        rows << r;
    }
    return rows;
}

void TFrmHK::showReturnNote()
{
    const RepaymentSide &s = side();
    // The search follows FuzzyMode, so the note matches the rows that the last pick or search
    // loaded.
    const bool returns = Db::exists(QStringLiteral("SELECT 1 FROM %1 WHERE %2 AND 欠款金额 < 0 LIMIT 1")
                                        .arg(s.table, partnerCondition(s, FuzzyMode)),
                                    { partnerValue(PartnerBox->currentText(), FuzzyMode) });
    ReturnNote->setText(returns ? QStringLiteral("提示：下表中的负数代表退货抵消欠款") : QString());
}

bool TFrmHK::partnerHasNoDebt(bool fragment)
{
    const RepaymentSide &s = side();
    // More than one group, which can happen when a fragment matches several partners, or a nonzero
    // sum returns false without a prompt. So does a partner with no rows. Only a single partner
    // whose rows sum to exactly 0 is reported and stops the load.
    Db::Query q(QStringLiteral("SELECT exact_sum(欠款金额) FROM %1 WHERE %3 GROUP BY %2").arg(s.table, s.partnerColumn, partnerCondition(s, fragment)),
                { partnerValue(PartnerBox->currentText(), fragment) });
    q.exec();
    if (!q.next())
        return false;
    const double sum = q.value(0).toDouble();
    if (q.next() || sum != 0)
        return false;
    Prompt::inform(QStringLiteral("此客户无欠款，不需要进行还款操作"), QStringLiteral("提示"), this);
    return true;
}

void TFrmHK::PartnerPicked()
{
    FuzzyMode = false;
    AmountEdit->clear();
    TickDrivenAmount = true;
    const QString partner = PartnerBox->currentText();
    // An empty box skips the debt check and still clears the ticks and loads.
    if (!partner.isEmpty() && partnerHasNoDebt(false))
        return;
    // Ticks left behind by a window that never closed (a crash) do not count.
    ClearRepaymentTicks(side(), partner, false);
    loadGrid(false);
    showReturnNote();
}

void TFrmHK::FuzzyClick()
{
    // The amount is cleared and row clicks drive it again even when the search text is empty and
    // nothing is loaded.
    FuzzyMode = true;
    AmountEdit->clear();
    TickDrivenAmount = true;
    const QString text = PartnerBox->currentText();
    if (text.isEmpty())
        return;
    if (partnerHasNoDebt(true))
        return;
    ClearRepaymentTicks(side(), text, true);
    loadGrid(true);
    showReturnNote();
}

void TFrmHK::RowClick(int row)
{
    if (Grid->isEmpty() || row < 0)
        return;
    double base = 0;
    const QString typed = AmountEdit->text().trimmed();
    // Unticking rows may have made the amount negative; the box's own figure is read back.
    const bool own = NumberText::parseAmount(typed, &base) == NumberText::Amount::Negative;
    const QString refusal = typed.isEmpty() || own ? QString() : amountRefusal(typed, &base);
    if (!refusal.isEmpty()) {
        Prompt::inform(refusal, QStringLiteral("提示"), this);
        return;
    }
    // Once the user has typed the amount, clicks leave both the ticks and the amount alone.
    if (!TickDrivenAmount)
        return;
    const qlonglong id = Grid->value(row, QStringLiteral("id")).toLongLong();
    // ticked is the new state: a row that was unticked becomes ticked.
    const bool ticked = Grid->value(row, QStringLiteral("是否还款")).toInt() == 0;
    const double arrears = Grid->value(row, QStringLiteral("欠款金额")).toDouble();
    if (!Guard::write([&] {
            Db::exec(QStringLiteral("UPDATE %1 SET 是否还款 = ? WHERE ID = ?").arg(side().table), { ticked ? 1 : 0, id });
        }))
        return;
    Grid->reload();
    // Example: with 300 in the box, ticking a row that owes 500 gives 800, and unticking it again
    // gives 300. Unticking a 500 row with an empty box gives -500.
    AmountEdit->setText(unitsText(units(base) + (ticked ? units(arrears) : -units(arrears))));
}

void TFrmHK::AllClick()
{
    const RepaymentSide &s = side();
    TickDrivenAmount = true;
    if (PartnerBox->count() == 0) {
        Prompt::inform(QStringLiteral("没有需要还款的") + s.kindWord, QStringLiteral("提示"), this);
        return;
    }
    if (Grid->isEmpty()) {
        Prompt::inform(QStringLiteral("表格记录为空，选中的") + s.kindWord + QStringLiteral("没有欠款"), QStringLiteral("提示"), this);
        return;
    }
    // The tick update matches the partner text exactly, as the original pick does.
    const bool settle = AllButton->text() == AllSettle;
    if (!Guard::write([&] {
            Db::exec(QStringLiteral("UPDATE %1 SET 是否还款 = ? WHERE %2 = ? AND 欠款金额 <> 0").arg(s.table, s.partnerColumn),
                     { settle ? 1 : 0, PartnerBox->currentText() });
        }))
        return;
    if (settle) {
        // The whole arrears, to the last unit: fifteen digits would leave 0.0004 of 999999999585.6544 owing.
        AmountEdit->setText(unitsText(arrearsUnits(gridRows(), false)));
    } else {
        AmountEdit->setText(QStringLiteral("0"));
    }
    AllButton->setText(settle ? AllUnsettle : AllSettle);
    // The label's text is saved before the reload and restored after it, so the figure shown stays
    // as it was before the reload.
    const QString label = ArrearsLabel->text();
    loadGrid(false);
    ArrearsLabel->setText(label);
}

void TFrmHK::RepayClick()
{
    Repayment r;
    // A date that cannot be read becomes an empty QDate, which DateEdit->refused rejects once the
    // amount checks have passed.
    r.date = DateEdit->typedDate().value_or(QDate());
    r.handler = HandlerBox->currentText();
    r.note = NoteEdit->text();
    r.amountText = AmountEdit->text();
    // The rows are read back from the table, so the ticks from row clicks and from 全部 are
    // included.
    r.rows = gridRows();
    const QString refusal = CheckRepayment(side(), PartnerBox->count() == 0, r);
    if (!refusal.isEmpty()) {
        Prompt::inform(refusal, QStringLiteral("提示"), this);
        return;
    }
    if (DateEdit->refused(QStringLiteral("还款日期"), QStringLiteral("提示"), this))
        return;
    // If the write fails, the window stays open with its ticks and amount, and no success message
    // is shown.
    if (!Guard::write([&] { SettleRepayment(side(), r); }))
        return;
    Prompt::inform(QStringLiteral("还款成功"), QStringLiteral("提示"), this);
    // accept() goes through done(), which clears the partner's remaining ticks.
    accept();
}

void TFrmHK::done(int result)
{
    // No tick of the partner outlives the window.
    Guard::run([this] { ClearRepaymentTicks(side(), PartnerBox->currentText(), FuzzyMode); });
    QDialog::done(result);
}

bool OpenRepayment(SheetHost &host, bool supplier)
{
    // The kind and the user name are set before the check, so they are already in place when
    // exec() shows the window.
    GlobalWindows::make(FrmHK);
    FrmHK->SupplierMode = supplier;
    FrmHK->UserDisplayName = host.S.UserDisplayName;
    if (!HasOpenArrears(RepaymentSideOf(supplier))) {
        Prompt::inform(supplier ? QStringLiteral("没有需要还款的供货商") : QStringLiteral("没有需要还款的客户"), QStringLiteral("提示"),
                       host.dialogParent());
        return false;
    }
    // The result is true only after 还款 has settled a repayment and accepted the dialog.
    return FrmHK->exec() == QDialog::Accepted;
}
