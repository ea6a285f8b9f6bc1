// The income and expense sheet: other business income and expense booked against activities,
// with its list, the query panel by period, partner, operator, warehouse and kind, and the print.
#include "accounts/UIncomeSheet.h"

#include "accounts/UBusinessProfit.h"
#include "accounts/UExcelImport.h"
#include "accounts/UFrmWLDW.h"
#include "accounts/UHdlx.h"
#include "accounts/UIncome.h"
#include "data/UPeriodSelector.h"
#include "data/Usettings.h"
#include "grid/DataGrid.h"
#include "grid/GridColumns.h"
#include "ini/IniFile.h"
#include "keys/KeyPanel.h"
#include "prompt/Guard.h"
#include "prompt/Prompt.h"
#include "report/GridPrinter.h"
#include "shell/Names.h"
#include "shell/SharedLists.h"
#include "shell/SheetHost.h"
#include "text/NumberText.h"
#include "widgets/DateBox.h"
#include "widgets/Forms.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QCompleter>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStringListModel>
#include <QHeaderView>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

using Forms::named;

namespace {

// Runs the income and expense sheet: an entry box above a profit summary, a hidden query panel and
// the entry list. Clicking a detail row copies it into the entry fields, undoes the stored sign
// and records its id in m_selectedId, which EditClick then rewrites through Income::StoreEntry.
// Each new list passes through listed(), which drops the chosen row, disables Edit and Delete and
// hides the query panel. QueryClick gathers a QueryRequest, and BuildQuery chooses between a
// detail list and sums per activity. m_grouped marks the sums so that row clicks ignore them.
const QString ActivityPrompt = QStringLiteral("新增或选择活动名点右边放大镜");

// The columns follow the order in which Income selects entries, with ID hidden; the amount column
// is summed in the footer.
QList<GridColumn> detailColumns()
{
    using F = GridColumn::Footer;
    QList<GridColumn> columns{ hiddenColumn("ID"),           gridColumn("日期", 150, F::Text), gridColumn("活动名称", 200, F::Text),
                               gridColumn("往来单位", 200), gridColumn("金额", 120, F::Sum),  gridColumn("经手人", 120),
                               gridColumn("仓库", 150),     gridColumn("备注", -1) };
    // Index 1 is the date column, since index 0 is the hidden ID.
    columns[1].footerText = QStringLiteral("合计");
    return columns;
}

} // namespace

// The first two header lines head the page, and the third follows the list together with today's
// date as yyyy-MM-dd.
GridPrintOptions IncomePrintOptions(const QString &top1, const QString &top2, const QString &top3)
{
    GridPrintOptions o;
    o.title = QStringLiteral("经营收支清单");
    o.pageHeader.center = top1 + QLatin1Char('\n') + top2;
    o.textAfter = top3 + QLatin1Char('\n') + QStringLiteral("打印日期:") + QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    return o;
}

// The build steps come before layOut, which places their widgets, and before bindKeys, which needs
// the grid, buttons and period parts they create.
TIncomeSheet::TIncomeSheet(SheetHost &host, QWidget *page) : TEntrySheet(host, page, QStringLiteral("IncomeSheet"), ImportSource::Income)
{
    buildEntryBox();
    buildSummary();
    buildQueryPanel();
    buildList();
    layOut();
    bindKeys();
    connectHandlers();
    registerOnHost();
}

void TIncomeSheet::buildEntryBox()
{
    m_entryBox = new QGroupBox(QStringLiteral("其他经营收支管理（此管理为除去商品采购进货和销售出货之外的其他其他经营收入和支出的管理，如员工工资，房租，税费等的管理）"),
                               this);
    QLayout *fields = buildEntryFields();
    QHBoxLayout *buttons = buildEntryButtons(
        m_entryBox, { "szADDbtn", "szdelbtn", "szeditbtn", "szallbtn", "szfindbtn", "szexcelbtn", "szprintbtn", "" });
    // Edit and Delete wait for a row: RowClick enables them and listed() disables them again.
    EditButton->setEnabled(false);
    DeleteButton->setEnabled(false);
    auto *entry = new QVBoxLayout(m_entryBox);
    entry->addLayout(fields);
    entry->addLayout(buttons);
}

QLayout *TIncomeSheet::buildEntryFields()
{
    ActivityBox = Forms::editCombo(m_entryBox, QStringLiteral("ComHdmc"), 200);
    PartnerBox = Forms::editCombo(m_entryBox, QStringLiteral("comwldw"));
    HandlerBox = Forms::editCombo(m_entryBox, QStringLiteral("szjsr"));
    WarehouseBox = Forms::editCombo(m_entryBox, QStringLiteral("Com_zjck"));
    m_dateEdit = named(new DateBox(QDate::currentDate(), m_entryBox), QStringLiteral("SZDate"));
    AmountEdit = Forms::lineEdit(m_entryBox, "SZje");
    NoteEdit = Forms::lineEdit(m_entryBox, "szmm");
    m_newActivityButton = Forms::button(m_entryBox, "spSkinSpeedButton3", QStringLiteral("新增活动名称"));
    NewPartnerButton = Forms::button(m_entryBox, "BTADDWLDW", QStringLiteral("新添往来单位"));
    m_partnersButton = Forms::button(m_entryBox, "WLDWGL", QStringLiteral("往来单位管理"));

    // The partner box finds partners by any piece of their name while the user types.
    m_partnerCompleter = new QCompleter(new QStringListModel(this), PartnerBox);
    m_partnerCompleter->setFilterMode(Qt::MatchContains);
    m_partnerCompleter->setCaseSensitivity(Qt::CaseInsensitive);
    PartnerBox->setCompleter(m_partnerCompleter);

    auto *fields = new QGridLayout;
    // This grid holds three caption and box pairs per row.
    Forms::CaptionGrid grid(fields, 3);
    // A box with the button that adds to its list beside it.
    auto placeWithButton = [&](int row, int pair, const char *caption, QWidget *box, QWidget *button) {
        QLabel *label = Forms::caption(m_entryBox, caption);
        label->setBuddy(box);
        auto *boxAndButton = new QHBoxLayout;
        boxAndButton->addWidget(box, 1);
        boxAndButton->addWidget(button);
        // placeWithButton fills the same columns by hand: pair 1 puts its caption in column 2 and
        // its box and button in column 3.
        fields->addWidget(label, row, pair * 2);
        fields->addLayout(boxAndButton, row, pair * 2 + 1);
    };
    placeWithButton(0, 0, "活动名称", ActivityBox, m_newActivityButton);
    placeWithButton(0, 1, "往来单位", PartnerBox, NewPartnerButton);
    grid.place(0, 2, Forms::caption(m_entryBox, "日期"), m_dateEdit);
    grid.place(1, 0, Forms::caption(m_entryBox, "金额"), AmountEdit);
    grid.place(1, 1, Forms::caption(m_entryBox, "经手人"), HandlerBox);
    grid.place(1, 2, Forms::caption(m_entryBox, "仓库"), WarehouseBox);
    grid.place(2, 0, Forms::caption(m_entryBox, "备注"), NoteEdit);
    // The partners button sits in row 2, below the partner box and its add button.
    fields->addWidget(m_partnersButton, 2, 3);
    return fields;
}

void TIncomeSheet::buildSummary()
{
    m_summaryArea = named(new QWidget(this), QStringLiteral("SummaryArea"));
    auto *summaryLayout = new QVBoxLayout(m_summaryArea);
    summaryLayout->setContentsMargins(0, 0, 0, 0);
    Summary = new TBusinessProfitPanel(m_summaryArea);
    summaryLayout->addWidget(Summary);
}

void TIncomeSheet::buildQueryPanel()
{
    QueryPanel = named(new QGroupBox(QStringLiteral("收入支出"), this), QStringLiteral("Panelsz"));
    const QList<YearSource> ledgerYears{ { QStringLiteral("ypck"), QStringLiteral("出库日期") },
                                         { QStringLiteral("ypRk"), QStringLiteral("入库日期") } };
    // The selector starts on ByMonth; QueryClick reads its item to word the title of the sums
    // column.
    Period = new TPeriodSelector(QStringLiteral("RB_SeltimeTypesz"), ledgerYears,
                                 { { QStringLiteral("ypRk"), QStringLiteral("入库日期") } }, TPeriodSelector::ByMonth, QueryPanel);
    Period->nameParts({ "spSkinLabel75", "com_Seldaysz", "com_seltimesz", "jycomyear", "jypansely", "PnlAsjdCxSZ",
                        "DateEditFromsz", "DateEditTosz" });
    Period->Prompt->setText(QStringLiteral("请选择(必填)"));
    buildKindBox();
    buildDetailPanel();
    QLayout *filters = buildQueryFilters();
    m_runQueryButton = Forms::button(QueryPanel, "spSkinButton8", QStringLiteral("查询(F6)"));
    m_cancelQueryButton = Forms::button(QueryPanel, "spSkinButton4", QStringLiteral("取消(ESC)"));
    m_queryAllButton = Forms::button(QueryPanel, "spSkinButton14", QStringLiteral("全部记录(F5)"));

    auto *left = new QVBoxLayout;
    left->addWidget(Period);
    left->addLayout(filters);
    auto *panelLayout = new QHBoxLayout(QueryPanel);
    panelLayout->addLayout(left, 1);
    panelLayout->addWidget(m_kindBox);
    panelLayout->addWidget(m_detailPanel);
    panelLayout->addLayout(buttonColumn({ m_runQueryButton, m_cancelQueryButton, m_queryAllButton }));
    // The panel stays hidden until OpenQueryClick shows it.
    QueryPanel->hide();
}

// One radio button a caption in a box of their own, the first of `checked`.
static QList<QRadioButton *> radioColumn(QWidget *box, QButtonGroup *group, const QStringList &captions, int checked)
{
    auto *layout = new QVBoxLayout(box);
    QList<QRadioButton *> items;
    for (int i = 0; i < captions.size(); ++i) {
        auto *b = new QRadioButton(captions[i], box);
        // Each button's group id is its index, so checkedId gives the position of the chosen
        // caption.
        group->addButton(b, i);
        layout->addWidget(b);
        items << b;
    }
    // `checked` must be a valid index into `captions`.
    items[checked]->setChecked(true);
    return items;
}

void TIncomeSheet::buildKindBox()
{
    m_kindBox = named(new QGroupBox(QueryPanel), QStringLiteral("RBSZZL"));
    m_kinds = new QButtonGroup(this);
    // The captions follow QueryRequest::Kind, so the checked id is the kind itself; Both, index 2,
    // is checked at the start.
    KindItems = radioColumn(m_kindBox, m_kinds,
                            { QStringLiteral("查询所有收入"), QStringLiteral("查询所有支出"), QStringLiteral("查询所有收入和支出"),
                              QStringLiteral("查询具体活动名称"), QStringLiteral("查询具体活动类别") },
                            2);
}

void TIncomeSheet::buildDetailPanel()
{
    m_detailPanel = named(new QGroupBox(QueryPanel), QStringLiteral("RBmx"));
    m_details = new QButtonGroup(this);
    // Index 0 lists detail and index 1 gives sums; QueryClick reads only DetailItems[1].
    DetailItems = radioColumn(m_detailPanel, m_details, { QStringLiteral("列出明细"), QStringLiteral("归类统计") }, 0);
}

QLayout *TIncomeSheet::buildQueryFilters()
{
    QueryActivityBox = Forms::editCombo(QueryPanel, QStringLiteral("Comcxhdmc"), 140);
    m_queryTypeBox = Forms::editCombo(QueryPanel, QStringLiteral("Comhdlb"), 140);
    QueryPartnerBox = Forms::editCombo(QueryPanel, QStringLiteral("Comwldw1"), 140);
    QueryHandlerBox = Forms::editCombo(QueryPanel, QStringLiteral("Comjsr1"), 140);
    m_queryWarehouseBox = Forms::editCombo(QueryPanel, QStringLiteral("Com_zjck1"), 140);
    m_queryActivityLabel = named(new QLabel(QStringLiteral("活动名称"), QueryPanel), QStringLiteral("labHdmc"));
    m_queryTypeLabel = named(new QLabel(QStringLiteral("活动类别"), QueryPanel), QStringLiteral("LABhdlb"));

    auto *filters = new QGridLayout;
    Forms::CaptionGrid grid(filters, 2);
    grid.place(0, 0, Forms::caption(QueryPanel, "往来单位"), QueryPartnerBox);
    grid.place(0, 1, Forms::caption(QueryPanel, "经手人"), QueryHandlerBox);
    grid.place(1, 0, Forms::caption(QueryPanel, "仓库"), m_queryWarehouseBox);
    grid.place(1, 1, m_queryActivityLabel, QueryActivityBox);
    grid.place(2, 1, m_queryTypeLabel, m_queryTypeBox);
    return filters;
}

void TIncomeSheet::buildList()
{
    m_listBox = new QGroupBox(this);
    Grid = buildListGrid(m_listBox, QStringLiteral("DBGridEh6"), QStringLiteral("ID"));
    // The note, last, takes the width the other columns leave.
    Grid->view()->horizontalHeader()->setStretchLastSection(true);
    (new QVBoxLayout(m_listBox))->addWidget(Grid);
}

void TIncomeSheet::layOut()
{
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_entryBox);
    layout->addWidget(m_summaryArea);
    layout->addWidget(QueryPanel);
    // Only the list takes the spare height.
    layout->addWidget(m_listBox, 1);
}

void TIncomeSheet::bindKeys()
{
    new AmountFilter(AmountEdit, HandlerBox);
    m_entryKeys = new KeyPanel(this);
    m_entryKeys->chain(ActivityBox, PartnerBox);
    m_entryKeys->chain(QList<QWidget *>{ HandlerBox, WarehouseBox, NoteEdit });
    m_entryKeys->addControls(QList<QWidget *>{ ActivityBox, PartnerBox, AmountEdit, m_dateEdit, HandlerBox, WarehouseBox,
                                               NoteEdit, Grid->view(), AddButton, DeleteButton, EditButton, AllButton,
                                               QueryButton, ExcelButton, PrintButton });
    connectEntryButtons(m_entryKeys, { [this] { AddClick(); }, [this] { DeleteClick(); }, [this] { EditClick(); },
                                       [this] { AllClick(); }, [this] { OpenQueryClick(); }, [this] { PrintClick(); } });
    m_queryKeys = new KeyPanel(this);
    m_queryKeys->addControls(QList<QWidget *>{ m_runQueryButton, m_cancelQueryButton, m_queryAllButton, Period->DayEdit,
                                               Period->MonthBox, Period->YearBox, Period->FromEdit, Period->ToEdit,
                                               m_queryWarehouseBox, QueryHandlerBox, QueryPartnerBox, QueryActivityBox,
                                               m_queryTypeBox });
    m_queryKeys->addControls(QList<QWidget *>(Period->Items.begin(), Period->Items.end()));
    m_queryKeys->addControls(QList<QWidget *>(KindItems.begin(), KindItems.end()));
    m_queryKeys->addControls(QList<QWidget *>(DetailItems.begin(), DetailItems.end()));
    connectSearchPanel(m_queryKeys, { m_runQueryButton, m_queryAllButton, m_cancelQueryButton },
                       { [this] { QueryClick(); }, [this] { QueryAllClick(); }, [this] { CancelQueryClick(); } });
}

void TIncomeSheet::connectHandlers()
{
    Guard::connect(m_newActivityButton, &QPushButton::clicked, this, [this] { PickActivityClick(); });
    Guard::connect(NewPartnerButton, &QPushButton::clicked, this, [this] { NewPartnerClick(); });
    Guard::connect(m_partnersButton, &QPushButton::clicked, this, [this] { m_host.open(Opener::OtherPartiesFromIncome); });
    Guard::connect(Grid, &DataGrid::cellClicked, this, [this](int row) { RowClick(row); });
    // Switching kind shows only the filter that kind uses.
    Guard::connect(m_kinds, &QButtonGroup::idClicked, this, [this] { KindClick(); });
}

void TIncomeSheet::registerOnHost()
{
    m_host.addClearColumns([this] { Grid->clearColumns(); });
    m_host.setSheetHooks(Page, [this] { SheetShow(); });
    m_host.registerOpener(Opener::IncomeExpense, [this] { m_host.activateSheet(Page); });
}

// Returns the index of the checked radio, which equals a QueryRequest::Kind value.
int TIncomeSheet::kind() const { return m_kinds->checkedId(); }

void TIncomeSheet::fillActivities()
{
    const QStringList texts = Income::ActivityTexts();
    FillKeepingText(ActivityBox, texts);
    // Both boxes get the same texts, so a query chooses from the activity texts that entries are
    // stored with.
    FillKeepingText(QueryActivityBox, texts);
}

void TIncomeSheet::fillPartners(QComboBox *box)
{
    const QStringList names = SharedLists::partners(Names::OtherPartnerType);
    FillKeepingText(box, names);
    // Only the entry box has a completer; its model is the QStringListModel made in
    // buildEntryFields, so the cast holds.
    if (box == PartnerBox)
        static_cast<QStringListModel *>(m_partnerCompleter->model())->setStringList(names);
}

// Resets the sheet each time it is shown: the lists are refilled, the amount goes to 0, the date
// goes to today and the note is cleared.
void TIncomeSheet::SheetShow()
{
    m_host.clearcolumns();
    SharedLists::fillWarehousesAtDefault(WarehouseBox, SharedLists::WarehouseHead::Main);
    fillPartners(PartnerBox);
    fillActivities();
    FillKeepingText(m_queryTypeBox, Income::ActivityTypesInUse());
    SharedLists::fillOperators(HandlerBox, S());
    AmountEdit->setText(QStringLiteral("0"));
    m_dateEdit->setDate(QDate::currentDate());
    NoteEdit->clear();
    DeleteButton->setEnabled(false);
    Period->setItem(Period->item());
    // AllClick lists every entry, or only the user's own, and through listed() drops any chosen
    // row.
    AllClick();
    // Set after fillActivities, so the prompt is the box's text when the sheet shows.
    ActivityBox->setEditText(ActivityPrompt);
    QueryPanel->hide();
    // Last, so that a summary the books cannot give leaves the rest of the sheet prepared.
    Summary->Prepare();
}

// Every new list passes through here: the old row choice no longer matches the grid, so the id is
// dropped and Edit and Delete are disabled.
void TIncomeSheet::listed()
{
    m_selectedId.clear();
    EditButton->setEnabled(false);
    DeleteButton->setEnabled(false);
    QueryPanel->hide();
    if (isEnabled())
        ActivityBox->setFocus();
}

void TIncomeSheet::showDetail(const KeptQuery &query)
{
    // Cleared so that row clicks fill the entry fields again.
    m_grouped = false;
    Grid->setColumns(detailColumns());
    Grid->setQuery(query.sql, query.values);
    listed();
}

void TIncomeSheet::AllClick()
{
    // A user with Nockqtyhright sees only rows whose handler is their display name; the detail
    // choice is reset for the next query.
    showDetail(Income::EntryList(S().R.Nockqtyhright ? std::optional(S().UserDisplayName) : std::nullopt));
    DetailItems[0]->setChecked(true);
}

void TIncomeSheet::QueryAllClick()
{
    // This is the same list without ORDER BY, left in the order the database returns it.
    showDetail(Income::EntryList(S().R.Nockqtyhright ? std::optional(S().UserDisplayName) : std::nullopt, false));
}

void TIncomeSheet::RowClick(int row)
{
    // Grouped rows hold only a name and a sum, with no ID to edit; a negative row means no row.
    if (m_grouped || row < 0)
        return;
    ActivityBox->setEditText(Grid->value(row, QStringLiteral("活动名称")).toString());
    PartnerBox->setEditText(Grid->value(row, QStringLiteral("往来单位")).toString());
    HandlerBox->setEditText(Grid->value(row, QStringLiteral("经手人")).toString());
    // Only the first ten characters, the yyyy-MM-dd part, are read; a text that is not an ISO date
    // gives an invalid date.
    m_dateEdit->setDate(QDate::fromString(Grid->value(row, QStringLiteral("日期")).toString().left(10), Qt::ISODate));
    WarehouseBox->setEditText(Grid->value(row, QStringLiteral("仓库")).toString());
    // This must follow the activity text set above, which decides the sign: a stored -500 under
    // 房租(经营支出) shows as 500.
    AmountEdit->setText(NumberText::whole(
        Income::ShownAmount(ActivityBox->currentText(), Grid->value(row, QStringLiteral("金额")).toDouble())));
    NoteEdit->setText(Grid->value(row, QStringLiteral("备注")).toString());
    DeleteButton->setEnabled(true);
    EditButton->setEnabled(true);
    // This is the id EditClick rewrites; it stays until the next listed().
    m_selectedId = Grid->value(row, QStringLiteral("ID")).toString();
}

// Checks the activity, date and amount in that order and prompts at the first refusal; on success,
// `amount` holds the parsed number.
bool TIncomeSheet::checkEntry(double &amount)
{
    if (ActivityBox->currentText().trimmed().isEmpty()) {
        Prompt::inform(QStringLiteral("活动名称不能为空！"));
        return false;
    }
    if (m_dateEdit->refused(QStringLiteral("日期")))
        return false;
    const QString refusal = NumberText::amountRefusal(AmountEdit->text(), &amount, QStringLiteral("金额"), QStringLiteral("金额有误,应为数字！"));
    if (!refusal.isEmpty()) {
        Prompt::inform(refusal);
        return false;
    }
    return true;
}

Income::Entry TIncomeSheet::typedEntry(double amount) const
{
    Income::Entry e;
    // An unreadable date becomes a null QDate.
    e.date = m_dateEdit->typedDate().value_or(QDate());
    e.activity = ActivityBox->currentText();
    e.partner = PartnerBox->currentText();
    e.amount = amount;
    e.handler = HandlerBox->currentText();
    e.warehouse = WarehouseBox->currentText();
    e.note = NoteEdit->text();
    return e;
}

void TIncomeSheet::AddClick()
{
    double amount = 0;
    if (!checkEntry(amount))
        return;
    // The shared partner type is set to 3, the same number StoreEntry uses for a new partner.
    S().PartnerType = 3;
    // When the store fails, nothing further runs and the typed fields stay as they are.
    if (!Guard::write([&] { Income::StoreEntry(typedEntry(amount)); }))
        return;
    Prompt::inform(QStringLiteral("登记成功！"));
    // The entry is stored: a preparation that fails is reported as what it is, not as a failed add.
    Guard::run([this] { SheetShow(); });
    DetailItems[0]->setChecked(true);
}

void TIncomeSheet::EditClick()
{
    if (!mayChangeChosen(EditButton))
        return;
    double amount = 0;
    if (!checkEntry(amount))
        return;
    S().PartnerType = 3;
    // Rewrites the row chosen last; if that row was deleted in the meantime, StoreEntry throws and
    // nothing is stored.
    if (!Guard::write([&] { Income::StoreEntry(typedEntry(amount), m_selectedId); }))
        return;
    Prompt::inform(QStringLiteral("修改成功！"));
    // StoreEntry may have added the partner, so the partner list is refilled; unlike AddClick, the
    // typed fields stay and the grid reloads its current query.
    fillPartners(PartnerBox);
    Grid->reload();
    refreshSummary();
}

void TIncomeSheet::DeleteClick()
{
    // Rows are deleted from zjsz by their ID column, and the buttons and summary change only when
    // deleteChosenRows returns true.
    if (mayChangeChosen(DeleteButton) && deleteChosenRows(*Grid, QStringLiteral("ID"), QStringLiteral("zjsz"), QStringLiteral("ID"))) {
        // Nothing is chosen any more.
        EditButton->setEnabled(false);
        DeleteButton->setEnabled(false);
        refreshSummary();
    }
}

void TIncomeSheet::refreshSummary()
{
    // The summary beside the list counts these entries: it shows the changed books for its own period.
    Guard::run([this] { Summary->Grid->reload(); });
}

void TIncomeSheet::OpenQueryClick()
{
    // Opening the panel again while it shows does nothing, which keeps the filters typed so far.
    if (!QueryPanel->isHidden())
        return;
    // The warehouse and handler lists are rebuilt with blank text, so no warehouse or handler
    // filter applies until one is chosen.
    m_queryWarehouseBox->clear();
    m_queryWarehouseBox->addItem(Names::MainWarehouse);
    m_queryWarehouseBox->addItems(SharedLists::warehouses());
    m_queryWarehouseBox->setEditText(QString());
    QueryHandlerBox->clear();
    QueryHandlerBox->addItems(SharedLists::operators());
    QueryHandlerBox->setEditText(QString());
    // A restricted user's handler is fixed to their own name; QueryClick adds the same restriction
    // to the statement.
    if (S().R.Nockqtyhright) {
        QueryHandlerBox->setEditText(S().UserDisplayName);
        QueryHandlerBox->setEnabled(false);
    }
    // Shows the filter of the kind that is already checked.
    KindClick();
    FillKeepingText(QueryPartnerBox, SharedLists::partnersAndBookNames(Names::OtherPartnerType, QStringLiteral("zjsz"),
                                                                 QStringLiteral("往来单位")));
    QueryPanel->show();
}

void TIncomeSheet::KindClick()
{
    const int k = kind();
    m_queryActivityLabel->setVisible(k == Income::QueryRequest::OneActivity);
    QueryActivityBox->setVisible(k == Income::QueryRequest::OneActivity);
    m_queryTypeLabel->setVisible(k == Income::QueryRequest::OneType);
    m_queryTypeBox->setVisible(k == Income::QueryRequest::OneType);
    // The detail or sums choice shows only for kinds up to Both, the same rule BuildQuery uses.
    m_detailPanel->setVisible(k <= Income::QueryRequest::Both);
}

void TIncomeSheet::CancelQueryClick() { QueryPanel->hide(); }

void TIncomeSheet::QueryClick()
{
    Income::QueryRequest r;
    r.kind = kind();
    r.grouped = DetailItems[1]->isChecked();
    r.period = Period->period();   // a month or year that is not one is refused here
    const QString date = QStringLiteral("yyyy-MM-dd");
    // Day and range titles carry their dates; month and year set only the period word, so
    // BuildQuery titles the sums in the form 5月金额.
    switch (Period->item()) {
    case TPeriodSelector::ByDay:
        r.periodWord = QStringLiteral("日期");
        r.amountTitle = Period->DayEdit->date().toString(date) + QStringLiteral("金额");
        break;
    case TPeriodSelector::ByMonth:
        r.periodWord = QString::number(r.period->from.month()) + QStringLiteral("月");
        break;
    case TPeriodSelector::ByYear:
        r.periodWord = QString::number(r.period->from.year()) + QStringLiteral("年");
        break;
    case TPeriodSelector::ByRange:
        r.periodWord = QStringLiteral("时间段");
        r.amountTitle = Period->FromEdit->date().toString(date) + QStringLiteral("至")
                        + Period->ToEdit->date().toString(date) + QStringLiteral("金额");
        break;
    default:
        break;
    }
    r.partner = QueryPartnerBox->currentText();
    r.handler = QueryHandlerBox->currentText();
    r.warehouse = m_queryWarehouseBox->currentText();
    r.activity = QueryActivityBox->currentText();
    r.type = m_queryTypeBox->currentText();
    // Restricts the query to the user's own rows, as the list shown at the start does.
    if (S().R.Nockqtyhright)
        r.ownHandler = S().UserDisplayName;
    // The result's grouped flag, not the radio button, picks the view, since BuildQuery refuses
    // sums for kinds 3 and 4.
    const Income::QueryResult result = Income::BuildQuery(r);
    if (result.grouped)
        showGroupedSums(result);
    else
        showDetail(result.query);
}

void TIncomeSheet::showGroupedSums(const Income::QueryResult &result)
{
    // The two columns match the grouped SELECT: the activity text and the sum, whose field is the
    // alias named by amountTitle.
    QList<GridColumn> columns(2);
    columns[0].field = columns[0].title = QStringLiteral("活动名称");
    columns[0].width = 350;
    columns[0].footer = GridColumn::Footer::Text;
    columns[0].footerText = QStringLiteral("合计");
    columns[1].field = columns[1].title = result.amountTitle;
    columns[1].width = 200;
    columns[1].footer = GridColumn::Footer::Sum;
    Grid->setColumns(columns);
    Grid->setQuery(result.query.sql, result.query.values);
    // Set before listed(), so row clicks are ignored from here on.
    m_grouped = true;
    listed();
}

void TIncomeSheet::PickActivityClick()
{
    // The lists are refilled whether or not an activity was picked, and the query box goes back to
    // its first activity.
    if (const auto picked = PickActivity())
        ActivityBox->setEditText(*picked);
    fillActivities();
    if (QueryActivityBox->count() > 0)
        QueryActivityBox->setCurrentIndex(0);
}

void TIncomeSheet::NewPartnerClick()
{
    // 3 is the partner type these entries use; the list is refilled only when QuickAddPartner
    // returns true.
    if (QuickAddPartner(3, S().UserDisplayName, PartnerBox))
        fillPartners(PartnerBox);
}

void TIncomeSheet::PrintClick()
{
    // The three header lines are read from the settings file at each print.
    const IniFile ini(Usettings::iniPath());
    previewList(*Grid, IncomePrintOptions(Usettings::read(ini, Usettings::top1), Usettings::read(ini, Usettings::top2),
                                               Usettings::read(ini, Usettings::top3)));
}
