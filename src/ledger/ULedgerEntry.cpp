// The entry panel of the purchase and sales sheets while the user types: amounts, product and
// partner typing aids, code lookup, stock label, price suggestion, a list row into the panel.
#include "ledger/ULedgerSheet.h"

#include "data/UAmounts.h"
#include "data/ULookup.h"
#include "data/UProductBoxes.h"
#include "grid/DataGrid.h"
#include "data/FindCodedb.h"
#include "data/JHFindCode.h"
#include "ledger/ULedgerSearch.h"
#include "ledger/ULedgerSide.h"
#include "prompt/Guard.h"
#include "prompt/Prompt.h"
#include "shell/MainState.h"
#include "shell/SharedLists.h"
#include "shell/SheetHost.h"
#include "text/NumberText.h"
#include "widgets/DateBox.h"
#include "widgets/Forms.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCompleter>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStringListModel>

#include <cmath>

// ---- Amounts while typing ----

bool TLedgerSheet::checkNumber(QLineEdit *box, const QString &subject, bool typing)
{
    // A tip at the box, never a message box: the clerk's next key must still go into the box.
    double value = 0;
    NumberText::Amount kind = NumberText::parseAmount(box->text(), &value);
    // A minus alone is refused as one: no amount the box takes starts with it.
    const QString text = box->text().trimmed();
    if (kind == NumberText::Amount::NotNumber && text.startsWith(QLatin1Char('-')) && NumberText::amountPrefix(text.mid(1)))
        kind = NumberText::Amount::Negative;
    const bool number = kind != NumberText::Amount::NotNumber && kind != NumberText::Amount::Negative;
    // What may still become an amount waits for the next key; so does an empty box.
    if (kind == NumberText::Amount::Number || text.isEmpty() || (typing && NumberText::amountPrefix(text))) {
        Prompt::clearTip(box);
        return number;
    }
    // The same refusal as the add's, save that what is no number is named as it is typed.
    Prompt::tip(box, kind == NumberText::Amount::NotNumber ? subject + QStringLiteral("输入有误,应为合法的数字值")
                                                           : NumberText::amountFault(kind, subject));
    return number;
}

void TLedgerSheet::productTo(bool toSum, bool toPaid)
{
    double price = 0, count = 0;
    if (PriceEdit->text().trimmed().isEmpty() || CountEdit->text().trimmed().isEmpty())
        return;
    // A minus makes no product either: the total box would take an amount the add refuses.
    const auto factor = [](const QLineEdit *box, double *value) {
        const NumberText::Amount kind = NumberText::parseAmount(box->text(), value);
        return kind != NumberText::Amount::NotNumber && kind != NumberText::Amount::Negative;
    };
    if (!factor(PriceEdit, &price) || !factor(CountEdit, &count))
        return;
    const QString product = ProductText(price, count);
    if (toSum)
        Forms::showWhole(SumEdit, product);
    if (toPaid)
        Forms::showWhole(PaidEdit, product);
}

void TLedgerSheet::amountStep(QLineEdit *box, bool price, bool toSum, bool toPaid, bool typing)
{
    const QString subject = (mode() == 2 ? QStringLiteral("退货") : m_side.text(m_side.word))
                            + (price ? QStringLiteral("单价") : QStringLiteral("数量"));
    if (Loading || !checkNumber(box, subject, typing))
        return;
    productTo(toSum, toPaid);
}

void TLedgerSheet::PriceChange() { amountStep(PriceEdit, true, true, true, true); }
void TLedgerSheet::CountChange() { amountStep(CountEdit, false, true, true, true); }
void TLedgerSheet::PriceExit() { amountStep(PriceEdit, true, true, false); }
// Leaving the quantity puts the product into the total (purchase) or the paid box (sales).
void TLedgerSheet::CountExit() { amountStep(CountEdit, false, Purchase, !Purchase); }

void TLedgerSheet::SumEnter() { amountStep(PriceEdit, true, true, false); }

void TLedgerSheet::SumChange(QLineEdit *box)
{
    if (Loading)
        return;
    // The total and paid boxes get the same live tip as price and quantity, by the add's names.
    if (box == SumEdit || mode() != 2)
        checkNumber(box, box == SumEdit ? QStringLiteral("合计") : QStringLiteral("已付金额"), true);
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

// ---- Product and partner typing aids ----

// Blanks around a code are no part of it, on either panel.
QString TLedgerSheet::codeText() const { return (Purchase ? CodeBox->currentText() : CodeEdit->text()).trimmed(); }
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

bool &TLedgerSheet::typingFlag(Level level)
{
    return level == ClassLevel ? Kept.ClassTyping : level == ProductLevel ? Kept.ProductTyping : Kept.ModelTyping;
}

bool &TLedgerSheet::filteredFlag(Level level)
{
    return level == ClassLevel ? Kept.ClassFiltered : level == ProductLevel ? Kept.ProductFiltered : Kept.ModelFiltered;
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
    // The completer owns its list model, so both go with the box.
    completer = new QCompleter(box);
    completer->setModel(new QStringListModel(completer));
    completer->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    completer->setWidget(box->lineEdit());
    Guard::connect(completer, qOverload<const QString &>(&QCompleter::activated), box,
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
        // Name, specification and code belong to the old class, and so do the code's price and stock.
        for (QComboBox *lower : { ProductBox, ModelBox, CodeBox }) {
            lower->clear();
            lower->setEditText(QString());
        }
        StockLabel->clear();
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
    // The sales panel takes class, name and specifications from the code; the amounts start afresh.
    Loading = true;
    PriceEdit->clear();
    SumEdit->clear();
    PaidEdit->clear();
    ArrearsLabelW->clear();
    Loading = false;
    if (!ShowCodeProducts(ProductsOfCode(codeText()), ClassLabel, ProductLabel, ModelBox))
        return;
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
    const bool typing = Kept.PartnerTyping;
    bool &filtered = Kept.PartnerFiltered;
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

// ---- Clearing the panel ----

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

void TLedgerSheet::resetAfterReturnQuestion()
{
    Loading = true;
    DateEdit->setDate(QDate::currentDate());
    if (Purchase) {
        clearProductBoxes();
        FindPanel->clearProductTexts();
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
        FindPanel->clearProductTexts();
        // Cleared as if typed, so the class and supplier aids show their full lists again.
        Kept.PartnerTyping = true;
        Kept.ClassTyping = true;
        ClassBox->setEditText(QString());
        PartnerBox->setEditText(QString());
        Kept.PartnerTyping = PartnerBox->hasFocus();
        Kept.ClassTyping = ClassBox->hasFocus();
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

// ---- A list row into the panel ----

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
        return NumberText::whole(absolute ? std::fabs(v.toDouble()) : v.toDouble());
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
        Forms::showWhole(PriceEdit, amount("退货单价", false));
        Forms::showWhole(CountEdit, amount("退货数量", false));
        Forms::showWhole(SumEdit, amount("退货合计", false));
        OperatorBox->setEditText(text("退货人"));
        DateEdit->setDate(dateOf("退货日期"));
    } else {
        const bool returnRow = value(m_side.goodsQty).toDouble() < 0;
        setFieldCaptions(returnRow);
        PaidCaption->setText(returnRow ? QStringLiteral("实际退还金额") : QStringLiteral("已付金额"));
        ArrearsCaption->setText(returnRow ? QStringLiteral("退货抵消欠款") : QStringLiteral("欠款金额"));
        Forms::showWhole(PriceEdit, amount(m_side.goodsPrice, returnRow));
        Forms::showWhole(CountEdit, amount(m_side.goodsQty, returnRow));
        Forms::showWhole(SumEdit, amount("合计", returnRow));
        Forms::showWhole(PaidEdit, amount("已付金额", returnRow));
        ArrearsLabelW->setText(amount("欠款金额", returnRow));
        OperatorBox->setEditText(text(m_side.goodsOperator));
        DateEdit->setDate(dateOf(m_side.goodsDate));
    }
    Loading = false;
    m_loadedAmounts = QStringList{ PriceEdit->text(), CountEdit->text(), SumEdit->text(), PaidEdit->text() };
    MemoEdit->setPlainText(text("备注"));
    if (!p) {
        WarehouseBox->setEditText(text("仓库"));
        PartnerBox->setEditText(text("客户"));
        ShowCustomerArrears();
    }
    DeleteButton->setEnabled(true);
    EditButton->setEnabled(true);
    m_selectedId = value("id").toString();
    m_chosenPartner = text(m_side.partnerColumn);
    // The rows chosen with Ctrl or Shift along with the click; a row reached without the grid's
    // own move becomes the one chosen row.
    if (Grid->currentRow() != row)
        Grid->setCurrentRow(row);
    m_chosenIds = Grid->selectedValues(QStringLiteral("id"));
    if (m_chosenIds.isEmpty())
        m_chosenIds << value("id");
    refreshFigures();
}

// ---- The product lookup windows ----

void TLedgerSheet::FindProductClick()
{
    if (Purchase) {
        // The quick code entry stays open beside the sheet and hands over a product at a time.
        ShowQuickCodeEntry(m_host.dialogParent(), this,
                           [this](const ProductKey &k) { Guard::run([=] { takeProduct(k); }); });
        return;
    }
    if (const auto chosen = ChooseProduct(m_host.dialogParent()))
        takeProduct(*chosen);
}

void TLedgerSheet::takeProduct(const ProductKey &k)
{
    if (Purchase) {
        // Written as the program, not as typing: each box's change fills what follows it.
        Kept.ClassTyping = Kept.ProductTyping = Kept.ModelTyping = false;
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

