// The purchase and sales sheets of the main window: modes, record lists, and the add, edit and
// delete of rows. The two sheets are twins; one class serves both, with the names of each.
#include "ledger/ULedgerSheet.h"

#include "shell/SharedLists.h"
#include "shell/SheetHost.h"
#include "grid/DataGrid.h"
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

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QToolButton>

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
    // The captions tell the mode even when the set-up below fails: a return must not be entered
    // under the goods captions.
    setCaptions(true);
    SheetInit();
}

void TLedgerSheet::fillWarehouses()
{
    SharedLists::fillWarehousesAtDefault(WarehouseBox, SharedLists::WarehouseHead::Main);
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
    fitPrices(Grid->columns());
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

void TLedgerSheet::fitPrices(const QList<GridColumn> &columns)
{
    // A price is as wide as its widest value, as the profit lists' figures are; the other columns
    // keep the layout file's widths.
    QList<int> weights;
    for (const GridColumn &c : columns)
        if (c.visible)
            weights << (c.field.endsWith(QStringLiteral("单价")) ? ColumnFit::Content : 0);
    if (!m_priceFit)
        m_priceFit = new ColumnFit(Grid, weights);
    m_priceFit->setWeights(weights);
    m_priceFit->apply();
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
    e.day = DateEdit->typedDate().value_or(QDate());
    e.dayText = DateEdit->typedText();
    e.op = OperatorBox->currentText();
    e.warehouse = WarehouseBox->currentText();
    e.partner = PartnerBox->currentText();
    e.memo = MemoEdit->toPlainText();
    if (!editedId.isEmpty())
        e.stored = m_loadedAmounts;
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
        if (check.focusDate)
            DateEdit->setFocus();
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
    // A row that carries money says whose account loses it before it goes.
    if (!Prompt::ask(DeleteQuestion(Purchase, ids)) || !DeleteLedgerRows(Purchase, ids))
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

