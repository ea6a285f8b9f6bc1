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
#include "widgets/Forms.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QCompleter>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QStringListModel>
#include <QHeaderView>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

using Forms::named;

namespace {

const QString ActivityPrompt = QStringLiteral("新增或选择活动名点右边放大镜");

QList<GridColumn> detailColumns()
{
    using F = GridColumn::Footer;
    QList<GridColumn> columns{ hiddenColumn("ID"),           gridColumn("日期", 150, F::Text), gridColumn("活动名称", 200, F::Text),
                               gridColumn("往来单位", 200), gridColumn("金额", 120, F::Sum),  gridColumn("经手人", 120),
                               gridColumn("仓库", 150),     gridColumn("备注", -1) };
    columns[1].footerText = QStringLiteral("合计");
    return columns;
}

} // namespace

GridPrintOptions IncomePrintOptions(const QString &top1, const QString &top2, const QString &top3)
{
    GridPrintOptions o;
    o.title = QStringLiteral("经营收支清单");
    o.pageHeader.center = top1 + QLatin1Char('\n') + top2;
    o.textAfter = top3 + QLatin1Char('\n') + QStringLiteral("打印日期:") + QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    return o;
}

TIncomeSheet::TIncomeSheet(SheetHost &host, QWidget *page) : TEntrySheet(host, page, QStringLiteral("IncomeSheet"), ImportSource::Income)
{
    EntryBox = new QGroupBox(QStringLiteral("其他经营收支管理（此管理为除去商品采购进货和销售出货之外的其他其他经营收入和支出的管理，如员工工资，房租，税费等的管理）"),
                             this);
    auto editCombo = [this](const char *name) { return Forms::editCombo(EntryBox, QString::fromLatin1(name)); };
    ComHdmc = editCombo("ComHdmc");
    ComHdmc->setMinimumWidth(200);
    comwldw = editCombo("comwldw");
    szjsr = editCombo("szjsr");
    Com_zjck = editCombo("Com_zjck");
    SZDate = named(new QDateEdit(QDate::currentDate(), EntryBox), QStringLiteral("SZDate"));
    SZDate->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    SZDate->setCalendarPopup(true);
    SZje = named(new QLineEdit(EntryBox), QStringLiteral("SZje"));
    szmm = named(new QLineEdit(EntryBox), QStringLiteral("szmm"));
    spSkinSpeedButton3 = Forms::button(EntryBox, "spSkinSpeedButton3", QStringLiteral("新增活动名称"));
    BTADDWLDW = Forms::button(EntryBox, "BTADDWLDW", QStringLiteral("新添往来单位"));
    WLDWGL = Forms::button(EntryBox, "WLDWGL", QStringLiteral("往来单位管理"));

    // The partner box finds partners by any piece of their name while the user types.
    m_partnerCompleter = new QCompleter(new QStringListModel(this), comwldw);
    m_partnerCompleter->setFilterMode(Qt::MatchContains);
    m_partnerCompleter->setCaseSensitivity(Qt::CaseInsensitive);
    comwldw->setCompleter(m_partnerCompleter);

    auto *fields = new QGridLayout;
    auto field = [&](int row, int col, const char *caption, QWidget *w, QWidget *extra = nullptr) {
        auto *l = new QLabel(QString::fromUtf8(caption), EntryBox);
        l->setBuddy(w);
        fields->addWidget(l, row, col * 2);
        if (extra) {
            auto *h = new QHBoxLayout;
            h->addWidget(w, 1);
            h->addWidget(extra);
            fields->addLayout(h, row, col * 2 + 1);
        } else {
            fields->addWidget(w, row, col * 2 + 1);
        }
    };
    field(0, 0, "活动名称", ComHdmc, spSkinSpeedButton3);
    field(0, 1, "往来单位", comwldw, BTADDWLDW);
    field(0, 2, "日期", SZDate);
    field(1, 0, "金额", SZje);
    field(1, 1, "经手人", szjsr);
    field(1, 2, "仓库", Com_zjck);
    field(2, 0, "备注", szmm);
    fields->addWidget(WLDWGL, 2, 3);

    szADDbtn = Forms::button(EntryBox, "szADDbtn", QStringLiteral("增加(F2)"));
    szdelbtn = Forms::button(EntryBox, "szdelbtn", QStringLiteral("删除(F3)"));
    szeditbtn = Forms::button(EntryBox, "szeditbtn", QStringLiteral("修改(F4)"));
    szallbtn = Forms::button(EntryBox, "szallbtn", QStringLiteral("全部记录(F5)"));
    szfindbtn = Forms::button(EntryBox, "szfindbtn", QStringLiteral("查询(F6)"));
    szexcelbtn = excelButton(EntryBox, QStringLiteral("szexcelbtn"), QString());
    szprintbtn = Forms::button(EntryBox, "szprintbtn", QStringLiteral("打印(F8)"));
    szeditbtn->setEnabled(false);
    szdelbtn->setEnabled(false);
    auto *buttons = new QHBoxLayout;
    for (QWidget *b : std::initializer_list<QWidget *>{ szADDbtn, szdelbtn, szeditbtn, szallbtn, szfindbtn, szexcelbtn, szprintbtn })
        buttons->addWidget(b);
    buttons->addStretch();
    auto *entry = new QVBoxLayout(EntryBox);
    entry->addLayout(fields);
    entry->addLayout(buttons);

    SummaryArea = named(new QWidget(this), QStringLiteral("SummaryArea"));
    auto *summaryLayout = new QVBoxLayout(SummaryArea);
    summaryLayout->setContentsMargins(0, 0, 0, 0);
    Summary = new TBusinessProfitPanel(SummaryArea);
    summaryLayout->addWidget(Summary);

    // Query panel.
    Panelsz = named(new QGroupBox(QStringLiteral("收入支出"), this), QStringLiteral("Panelsz"));
    const QList<YearSource> ledgerYears{ { QStringLiteral("ypck"), QStringLiteral("出库日期") },
                                         { QStringLiteral("ypRk"), QStringLiteral("入库日期") } };
    Period = new TPeriodSelector(QStringLiteral("RB_SeltimeTypesz"), ledgerYears,
                                 { { QStringLiteral("ypRk"), QStringLiteral("入库日期") } }, TPeriodSelector::ByMonth, Panelsz);
    Period->nameParts({ "spSkinLabel75", "com_Seldaysz", "com_seltimesz", "jycomyear", "jypansely", "PnlAsjdCxSZ",
                        "DateEditFromsz", "DateEditTosz" });
    Period->Prompt->setText(QStringLiteral("请选择(必填)"));

    auto *kindBox = named(new QGroupBox(Panelsz), QStringLiteral("RBSZZL"));
    auto *kindLayout = new QVBoxLayout(kindBox);
    m_kinds = new QButtonGroup(this);
    const char *kindCaptions[] = { "查询所有收入", "查询所有支出", "查询所有收入和支出", "查询具体活动名称", "查询具体活动类别" };
    for (int i = 0; i < 5; ++i) {
        auto *b = new QRadioButton(QString::fromUtf8(kindCaptions[i]), kindBox);
        m_kinds->addButton(b, i);
        kindLayout->addWidget(b);
        KindItems << b;
    }
    KindItems[2]->setChecked(true);
    DetailPanel = named(new QGroupBox(Panelsz), QStringLiteral("RBmx"));
    auto *detailLayout = new QVBoxLayout(DetailPanel);
    m_details = new QButtonGroup(this);
    for (int i = 0; i < 2; ++i) {
        auto *b = new QRadioButton(i == 0 ? QStringLiteral("列出明细") : QStringLiteral("归类统计"), DetailPanel);
        m_details->addButton(b, i);
        detailLayout->addWidget(b);
        DetailItems << b;
    }
    DetailItems[0]->setChecked(true);
    auto panelCombo = [this](const char *name) { return Forms::editCombo(Panelsz, QString::fromLatin1(name), 140); };
    Comcxhdmc = panelCombo("Comcxhdmc");
    Comhdlb = panelCombo("Comhdlb");
    Comwldw1 = panelCombo("Comwldw1");
    Comjsr1 = panelCombo("Comjsr1");
    Com_zjck1 = panelCombo("Com_zjck1");
    labHdmc = named(new QLabel(QStringLiteral("活动名称"), Panelsz), QStringLiteral("labHdmc"));
    LABhdlb = named(new QLabel(QStringLiteral("活动类别"), Panelsz), QStringLiteral("LABhdlb"));
    labHdmc->setBuddy(Comcxhdmc);
    LABhdlb->setBuddy(Comhdlb);
    spSkinButton8 = Forms::button(Panelsz, "spSkinButton8", QStringLiteral("查询(F6)"));
    spSkinButton4 = Forms::button(Panelsz, "spSkinButton4", QStringLiteral("取消(ESC)"));
    spSkinButton14 = Forms::button(Panelsz, "spSkinButton14", QStringLiteral("全部记录(F5)"));

    auto *filters = new QGridLayout;
    auto filter = [&](int row, int col, QLabel *label, QWidget *w) {
        label->setBuddy(w);
        filters->addWidget(label, row, col * 2);
        filters->addWidget(w, row, col * 2 + 1);
    };
    filter(0, 0, new QLabel(QStringLiteral("往来单位"), Panelsz), Comwldw1);
    filter(0, 1, new QLabel(QStringLiteral("经手人"), Panelsz), Comjsr1);
    filter(1, 0, new QLabel(QStringLiteral("仓库"), Panelsz), Com_zjck1);
    filter(1, 1, labHdmc, Comcxhdmc);
    filter(2, 1, LABhdlb, Comhdlb);
    auto *left = new QVBoxLayout;
    left->addWidget(Period);
    left->addLayout(filters);
    auto *panelButtons = new QVBoxLayout;
    panelButtons->addWidget(spSkinButton8);
    panelButtons->addWidget(spSkinButton4);
    panelButtons->addWidget(spSkinButton14);
    panelButtons->addStretch();
    auto *panelLayout = new QHBoxLayout(Panelsz);
    panelLayout->addLayout(left, 1);
    panelLayout->addWidget(kindBox);
    panelLayout->addWidget(DetailPanel);
    panelLayout->addLayout(panelButtons);
    Panelsz->hide();

    ListBox = new QGroupBox(this);
    DBGridEh6 = named(new DataGrid(ListBox), QStringLiteral("DBGridEh6"));
    DBGridEh6->setKeyField(QStringLiteral("ID"));
    DBGridEh6->setChosenByClickOnly(true);
    DBGridEh6->setToolTip(QStringLiteral("按 CTRL 或 SHIFT 键实现隔行选取多条记录"));
    // The note, last, takes the width the other columns leave.
    DBGridEh6->view()->horizontalHeader()->setStretchLastSection(true);
    (new QVBoxLayout(ListBox))->addWidget(DBGridEh6);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(EntryBox);
    layout->addWidget(SummaryArea);
    layout->addWidget(Panelsz);
    layout->addWidget(ListBox, 1);
    auto *pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->addWidget(this);

    // Keys.
    new AmountFilter(SZje, szjsr);
    m_entryKeys = new KeyPanel(this);
    m_entryKeys->chain(ComHdmc, comwldw);
    m_entryKeys->chain(QList<QWidget *>{ szjsr, Com_zjck, szmm });
    m_entryKeys->addControls(QList<QWidget *>{ ComHdmc, comwldw, SZje, SZDate, szjsr, Com_zjck, szmm, DBGridEh6->view(),
                                               szADDbtn, szdelbtn, szeditbtn, szallbtn, szfindbtn, szexcelbtn, szprintbtn });
    bindEntryKeys(m_entryKeys, { [this] { AddClick(); }, [this] { DeleteClick(); }, [this] { EditClick(); },
                                 [this] { AllClick(); }, [this] { OpenQueryClick(); },
                                 [this] { PrintClick(); } });
    m_queryKeys = new KeyPanel(this);
    m_queryKeys->addControls(QList<QWidget *>{ spSkinButton8, spSkinButton4, spSkinButton14, Period->DayEdit,
                                               Period->MonthBox, Period->YearBox, Period->FromEdit, Period->ToEdit,
                                               Com_zjck1, Comjsr1, Comwldw1, Comcxhdmc, Comhdlb });
    m_queryKeys->addControls(QList<QWidget *>(Period->Items.begin(), Period->Items.end()));
    m_queryKeys->addControls(QList<QWidget *>(KindItems.begin(), KindItems.end()));
    m_queryKeys->addControls(QList<QWidget *>(DetailItems.begin(), DetailItems.end()));
    m_queryKeys->bind(Qt::Key_F6, [this] { Guard::run([this] { QueryClick(); }); });
    m_queryKeys->bind(Qt::Key_F5, [this] { Guard::run([this] { QueryAllClick(); }); });
    m_queryKeys->bind(Qt::Key_Escape, [this] { Guard::run([this] { CancelQueryClick(); }); });

    Guard::connect(szADDbtn, &QPushButton::clicked, this, [this] { AddClick(); });
    Guard::connect(szdelbtn, &QPushButton::clicked, this, [this] { DeleteClick(); });
    Guard::connect(szeditbtn, &QPushButton::clicked, this, [this] { EditClick(); });
    Guard::connect(szallbtn, &QPushButton::clicked, this, [this] { AllClick(); });
    Guard::connect(szfindbtn, &QPushButton::clicked, this, [this] { OpenQueryClick(); });
    Guard::connect(szprintbtn, &QPushButton::clicked, this, [this] { PrintClick(); });
    Guard::connect(spSkinSpeedButton3, &QPushButton::clicked, this, [this] { PickActivityClick(); });
    Guard::connect(BTADDWLDW, &QPushButton::clicked, this, [this] { NewPartnerClick(); });
    Guard::connect(WLDWGL, &QPushButton::clicked, this, [this] { m_host.open(Opener::WLDWGL); });
    Guard::connect(DBGridEh6, &DataGrid::cellClicked, this, [this](int row) { RowClick(row); });
    Guard::connect(m_kinds, &QButtonGroup::idClicked, this, [this] { KindClick(); });
    Guard::connect(spSkinButton8, &QPushButton::clicked, this, [this] { QueryClick(); });
    Guard::connect(spSkinButton4, &QPushButton::clicked, this, [this] { CancelQueryClick(); });
    Guard::connect(spSkinButton14, &QPushButton::clicked, this, [this] { QueryAllClick(); });

    host.addClearColumns([this] { DBGridEh6->clearColumns(); });
    // A failure while the sheet prepares itself is passed over; the sheet shows what it has.
    host.setSheetHooks(page, [this] { Guard::quiet([this] { SheetShow(); }); });
    host.registerOpener(Opener::SBSZ, [this] { m_host.activateSheet(Page); });
}

int TIncomeSheet::kind() const { return m_kinds->checkedId(); }

void TIncomeSheet::fillActivities()
{
    const QStringList texts = Income::ActivityTexts();
    FillKeepingText(ComHdmc, texts);
    FillKeepingText(Comcxhdmc, texts);
}

void TIncomeSheet::fillPartners(QComboBox *box)
{
    const QStringList names = SharedLists::partners(Names::OtherPartnerType);
    FillKeepingText(box, names);
    if (box == comwldw)
        static_cast<QStringListModel *>(m_partnerCompleter->model())->setStringList(names);
}

void TIncomeSheet::SheetShow()
{
    m_host.clearcolumns();
    SharedLists::fillWarehouses(Com_zjck, SharedLists::WarehouseHead::Main);
    Com_zjck->setEditText(SharedLists::defaultWarehouse());
    fillPartners(comwldw);
    fillActivities();
    FillKeepingText(Comhdlb, Income::ActivityTypesInUse());
    SharedLists::fillOperators(szjsr, S());
    SZje->setText(QStringLiteral("0"));
    SZDate->setDate(QDate::currentDate());
    szmm->clear();
    szdelbtn->setEnabled(false);
    Period->setItem(Period->item());
    AllClick();
    ComHdmc->setEditText(ActivityPrompt);
    Panelsz->hide();
    // Last, so that a summary the books cannot give leaves the rest of the sheet prepared.
    Summary->Prepare();
}

void TIncomeSheet::listed()
{
    m_selectedId.clear();
    szeditbtn->setEnabled(false);
    szdelbtn->setEnabled(false);
    Panelsz->hide();
    if (isEnabled())
        ComHdmc->setFocus();
}

void TIncomeSheet::showDetail(const KeptQuery &query)
{
    m_grouped = false;
    DBGridEh6->setColumns(detailColumns());
    DBGridEh6->setQuery(query.sql, query.values);
    listed();
}

void TIncomeSheet::AllClick()
{
    showDetail(Income::EntryList(S().R.Nockqtyhright ? std::optional(S().UserDisplayName) : std::nullopt));
    DetailItems[0]->setChecked(true);
}

void TIncomeSheet::QueryAllClick()
{
    showDetail(Income::EntryList(S().R.Nockqtyhright ? std::optional(S().UserDisplayName) : std::nullopt, false));
}

void TIncomeSheet::RowClick(int row)
{
    if (m_grouped || row < 0)
        return;
    ComHdmc->setEditText(DBGridEh6->value(row, QStringLiteral("活动名称")).toString());
    comwldw->setEditText(DBGridEh6->value(row, QStringLiteral("往来单位")).toString());
    szjsr->setEditText(DBGridEh6->value(row, QStringLiteral("经手人")).toString());
    SZDate->setDate(QDate::fromString(DBGridEh6->value(row, QStringLiteral("日期")).toString().left(10), Qt::ISODate));
    Com_zjck->setEditText(DBGridEh6->value(row, QStringLiteral("仓库")).toString());
    SZje->setText(NumberText::whole(
        Income::ShownAmount(ComHdmc->currentText(), DBGridEh6->value(row, QStringLiteral("金额")).toDouble())));
    szmm->setText(DBGridEh6->value(row, QStringLiteral("备注")).toString());
    szdelbtn->setEnabled(true);
    szeditbtn->setEnabled(true);
    m_selectedId = DBGridEh6->value(row, QStringLiteral("ID")).toString();
}

bool TIncomeSheet::checkEntry(double &amount)
{
    if (ComHdmc->currentText().trimmed().isEmpty()) {
        Prompt::inform(QStringLiteral("活动名称不能为空！"));
        return false;
    }
    if (!SZDate->date().isValid()) {
        Prompt::inform(QStringLiteral("日期不能为空！"));
        return false;
    }
    if (!NumberText::parse(SZje->text().trimmed(), &amount)) {
        Prompt::inform(QStringLiteral("金额有误,应为数字！"));
        return false;
    }
    return true;
}

static Income::Entry entryOf(const TIncomeSheet &s, double amount)
{
    Income::Entry e;
    e.date = s.SZDate->date();
    e.activity = s.ComHdmc->currentText();
    e.partner = s.comwldw->currentText();
    e.amount = amount;
    e.handler = s.szjsr->currentText();
    e.warehouse = s.Com_zjck->currentText();
    e.note = s.szmm->text();
    return e;
}

void TIncomeSheet::AddClick()
{
    double amount = 0;
    if (!checkEntry(amount))
        return;
    S().PartnerType = 3;
    if (!Guard::write([&] { Income::StoreEntry(entryOf(*this, amount)); }))
        return;
    Prompt::inform(QStringLiteral("登记成功！"));
    Guard::quiet([this] { SheetShow(); });
    DetailItems[0]->setChecked(true);
}

void TIncomeSheet::EditClick()
{
    if (!mayChangeChosen(szeditbtn))
        return;
    double amount = 0;
    if (!checkEntry(amount))
        return;
    S().PartnerType = 3;
    if (!Guard::write([&] { Income::StoreEntry(entryOf(*this, amount), m_selectedId); }))
        return;
    Prompt::inform(QStringLiteral("修改成功！"));
    fillPartners(comwldw);
    DBGridEh6->reload();
    refreshSummary();
}

void TIncomeSheet::DeleteClick()
{
    if (mayChangeChosen(szdelbtn) && deleteChosenRows(*DBGridEh6, QStringLiteral("ID"), QStringLiteral("zjsz"), QStringLiteral("ID"))) {
        // Nothing is chosen any more.
        szeditbtn->setEnabled(false);
        szdelbtn->setEnabled(false);
        refreshSummary();
    }
}

void TIncomeSheet::refreshSummary()
{
    // The summary beside the list counts these entries: it shows the changed books for its own period.
    Guard::quiet([this] { Summary->DBGridEh7->reload(); });
}

void TIncomeSheet::OpenQueryClick()
{
    if (!Panelsz->isHidden())
        return;
    Com_zjck1->clear();
    Com_zjck1->addItem(Names::MainWarehouse);
    Com_zjck1->addItems(SharedLists::warehouses());
    Com_zjck1->setEditText(QString());
    Comjsr1->clear();
    Comjsr1->addItems(SharedLists::operators());
    Comjsr1->setEditText(QString());
    if (S().R.Nockqtyhright) {
        Comjsr1->setEditText(S().UserDisplayName);
        Comjsr1->setEnabled(false);
    }
    KindClick();
    FillKeepingText(Comwldw1, SharedLists::partnersAndBookNames(Names::OtherPartnerType, QStringLiteral("zjsz"),
                                                                 QStringLiteral("往来单位")));
    Panelsz->show();
}

void TIncomeSheet::KindClick()
{
    const int k = kind();
    labHdmc->setVisible(k == Income::QueryRequest::OneActivity);
    Comcxhdmc->setVisible(k == Income::QueryRequest::OneActivity);
    LABhdlb->setVisible(k == Income::QueryRequest::OneType);
    Comhdlb->setVisible(k == Income::QueryRequest::OneType);
    DetailPanel->setVisible(k <= Income::QueryRequest::Both);
}

void TIncomeSheet::CancelQueryClick() { Panelsz->hide(); }

void TIncomeSheet::QueryClick()
{
    Income::QueryRequest r;
    r.kind = kind();
    r.grouped = DetailItems[1]->isChecked();
    r.period = Period->period();   // a month or year that is not one is refused here
    const QString date = QStringLiteral("yyyy-MM-dd");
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
    r.partner = Comwldw1->currentText();
    r.handler = Comjsr1->currentText();
    r.warehouse = Com_zjck1->currentText();
    r.activity = Comcxhdmc->currentText();
    r.type = Comhdlb->currentText();
    if (S().R.Nockqtyhright)
        r.ownHandler = S().UserDisplayName;
    const Income::QueryResult result = Income::BuildQuery(r);
    if (!result.grouped) {
        showDetail(result.query);
        return;
    }
    QList<GridColumn> columns(2);
    columns[0].field = columns[0].title = QStringLiteral("活动名称");
    columns[0].width = 350;
    columns[0].footer = GridColumn::Footer::Text;
    columns[0].footerText = QStringLiteral("合计");
    columns[1].field = columns[1].title = result.amountTitle;
    columns[1].width = 200;
    columns[1].footer = GridColumn::Footer::Sum;
    DBGridEh6->setColumns(columns);
    DBGridEh6->setQuery(result.query.sql, result.query.values);
    m_grouped = true;
    listed();
}

void TIncomeSheet::PickActivityClick()
{
    if (const auto picked = PickActivity())
        ComHdmc->setEditText(*picked);
    fillActivities();
    if (Comcxhdmc->count() > 0)
        Comcxhdmc->setCurrentIndex(0);
}

void TIncomeSheet::NewPartnerClick()
{
    if (QuickAddPartner(3, S().UserDisplayName, comwldw))
        fillPartners(comwldw);
}

void TIncomeSheet::PrintClick()
{
    const IniFile ini(Usettings::iniPath());
    previewList(*DBGridEh6, IncomePrintOptions(Usettings::read(ini, Usettings::top1), Usettings::read(ini, Usettings::top2),
                                               Usettings::read(ini, Usettings::top3)));
}
