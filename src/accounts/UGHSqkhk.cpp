// The arrears and repayment statistics windows of suppliers and customers: one class, two kinds.
#include "accounts/UGHSqkhk.h"

#include "data/OLEExpExcel.h"
#include "data/UPeriodSelector.h"
#include "db/Db.h"
#include "grid/ChosenRows.h"
#include "grid/DataGrid.h"
#include "grid/MasterDetailGrid.h"
#include "data/ULists.h"
#include "data/Udjdy.h"
#include "prompt/Guard.h"
#include "prompt/Prompt.h"
#include "report/GridPrinter.h"
#include "shell/SharedLists.h"
#include "shell/SheetHost.h"
#include "widgets/Forms.h"
#include "widgets/GlobalWindows.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

// Both windows are built from one dialog class, for suppliers or for customers, chosen by the
// constructor flag and read through side(), which returns a fixed ArrearsSide of table, column and
// caption names. The first page is a master-detail grid. ArrearsMaster sums each partner's open
// rows. The detail source reruns ArrearsDetail for the expanded partner with the conditions kept
// in m_arrearsWhere, so the details and the printed report follow the last search. The second page
// lists the hkjl repayment log of the side's logKind and is reloaded whenever that tab is entered.
// The two pointers below hold one window per kind, made through GlobalWindows::make by
// openArrears.
TFrmQkhk *FrmGHSqkhk = nullptr;
TFrmQkhk *FrmKHqkhk = nullptr;

using Forms::named;

namespace {

// The values follow ArrearsSide's field order: the flag, the table, the partner, date, quantity,
// price and operator columns, then the four aliases, the hkjl kind, the kind word, the report
// template, the report and log titles, the caption and the object name. The logKind value must
// equal the HDLX text that the repayment window writes into hkjl, or that window's log rows will
// never be listed here.
const ArrearsSide Supplier{ true,
                            QStringLiteral("ypRk"), QStringLiteral("供货商"), QStringLiteral("入库日期"),
                            QStringLiteral("入库数量"), QStringLiteral("入库单价"), QStringLiteral("入库人"),
                            QStringLiteral("进货日期"), QStringLiteral("进货数量"), QStringLiteral("进货单价"), QStringLiteral("进货人"),
                            QStringLiteral("还供货商款"), QStringLiteral("供货商"), QStringLiteral("GHSQK.chm"),
                            QStringLiteral("采购进货应付（欠款）报表"), QStringLiteral("还供货商款记录"),
                            QStringLiteral("供货商欠款还款统计"), QStringLiteral("FrmGHSqkhk") };
// Same field order as Supplier. The customer kind reads the ypck table and its outbound columns,
// and has its own log kind, template and titles.
const ArrearsSide Customer{ false,
                            QStringLiteral("ypck"), QStringLiteral("客户"), QStringLiteral("出库日期"),
                            QStringLiteral("出库数量"), QStringLiteral("出库单价"), QStringLiteral("出库人"),
                            QStringLiteral("出货日期"), QStringLiteral("出货数量"), QStringLiteral("出货单价"), QStringLiteral("出货人"),
                            QStringLiteral("客户还款"), QStringLiteral("客户"), QStringLiteral("KHQK.chm"),
                            QStringLiteral("销售出货应收（欠款）报表"), QStringLiteral("客户还款记录"),
                            QStringLiteral("客户欠款还款统计"), QStringLiteral("FrmKHqkhk") };



// The button pointer lets buttonsAtLeft fill the caller's member, so the handlers wired later find
// the made button. The name and the UTF-8 caption are passed to Forms::button.
struct ButtonSpec {
    QPushButton **button;
    const char *name;
    const char *caption;
};

// The buttons of a page, made in `page` and side by side at the left.
QHBoxLayout *buttonsAtLeft(QWidget *page, std::initializer_list<ButtonSpec> specs)
{
    auto *row = new QHBoxLayout;
    for (const ButtonSpec &spec : specs) {
        *spec.button = Forms::button(page, spec.name, QString::fromUtf8(spec.caption));
        row->addWidget(*spec.button);
    }
    // The stretch after the last button keeps the whole row packed at the left edge.
    row->addStretch();
    return row;
}

// The column's footer shows the fixed word 合计 instead of a sum. Every grid here uses it for its
// partner column, which labels the footer row of totals.
GridColumn totalCaption(const QString &field, int width)
{
    GridColumn c = gridColumn(field, width, GridColumn::Footer::Text);
    c.footerText = QStringLiteral("合计");
    return c;
}

} // namespace

// The returned reference points at a namespace constant, so it stays valid for the whole run.
const ArrearsSide &ArrearsSideOf(bool supplier) { return supplier ? Supplier : Customer; }

// %1 is the table, %2 the partner column, %3 the extra conditions and %4 the spelled partner
// expression. %3 follows a complete condition, so joined() must be empty or begin with its own
// connector. Rows are first limited to those still owing and then grouped per partner. HAVING
// drops a partner whose rows net to zero. Example: a sale owing 100 and a return owing -100 each
// pass the WHERE, but together they sum to 0 and the partner is not listed.
KeptQuery ArrearsMaster(const ArrearsSide &side, const SqlConditions &where)
{
    KeptQuery q;
    q.sql = QStringLiteral("SELECT '+' AS \"+\", %4 AS %2, exact_sum(合计) AS 合计, exact_sum(已付金额) AS 已付金额, "
                           "exact_sum(欠款金额) AS 欠款金额 FROM %1 WHERE 欠款金额 <> 0%3 GROUP BY %1.%2 "
                           "HAVING exact_sum(欠款金额) <> 0")
                .arg(side.table, side.partnerColumn, where.joined(), PartySpelling(side.partnerColumn));
    // The fixed part of the statement has no placeholders, so the condition values bind in their
    // own order.
    q.values = where.values;
    return q;
}

// The conditions are copied, so the partner filter never leaks into the caller's m_arrearsWhere.
// The partner equality is added last, so its placeholder binds after the period and search values.
KeptQuery ArrearsDetail(const ArrearsSide &side, const SqlConditions &where, const QString *partner)
{
    SqlConditions all = where;
    if (partner)
        all.add(side.partnerColumn + QStringLiteral(" = ?"), { *partner });
    KeptQuery q;
    // The first arg() call fills the nine lowest placeholders, %1 to %9. The second then fills %10
    // with the operator alias and %11 with the conditions, which are the lowest still left.
    q.sql = QStringLiteral("SELECT %2, %3 AS %4, 商品大类, 商品名称, 商品规格, 商品编码, %5 AS %6, %7 AS %8, 合计, 已付金额, 欠款金额, "
                           "%9 AS %10, 备注 FROM %1 WHERE 欠款金额 <> 0%11 ORDER BY ID DESC, %3 DESC")
                .arg(side.table, side.partnerColumn, side.dateColumn, side.dateAlias, side.quantityColumn, side.quantityAlias,
                     side.priceColumn, side.priceAlias, side.operatorColumn)
                .arg(side.operatorAlias, all.joined());
    q.values = all.values;
    return q;
}

// The kind's value is bound first because HDLX = ? comes before every placeholder of the
// conditions. Only a search adds ORDER BY. The full list takes the database's order, and
// showHistory marks the grid's sort either way.
KeptQuery RepaymentHistory(const ArrearsSide &side, const SqlConditions &where, bool search)
{
    KeptQuery q;
    q.sql = QStringLiteral("SELECT ID AS id, PeoHYcode AS %1, HKRQ AS 还款日期, HKJE AS 还款金额, JSR AS 经手人, bz AS 备注 FROM hkjl "
                           "WHERE HDLX = ?%2%3")
                .arg(side.partnerColumn, where.joined(), search ? QStringLiteral(" ORDER BY HKRQ DESC") : QString());
    q.values = QVariantList{ side.logKind } + where.values;
    return q;
}

// Supplier is set in the initializer list, before any call to side() in the body reads it.
TFrmQkhk::TFrmQkhk(bool supplier, QWidget *parent) : QDialog(parent), Supplier(supplier)
{
    setObjectName(side().objectName);
    setWindowTitle(side().caption);
    // Wide enough for the detail rows' columns down to what is owed.
    resize(1300, 640);
    // Pages must exist before the page builders run, because each builder parents its page and
    // widgets on it.
    Pages = named(new QTabWidget(this), QStringLiteral("spSkinPageControl1"));
    Pages->addTab(buildArrearsPage(), QStringLiteral("欠款统计"));
    Pages->addTab(buildHistoryPage(), QStringLiteral("还款统计"));
    (new QVBoxLayout(this))->addWidget(Pages);
    // The handlers are connected after both pages are built, since they read every button pointer
    // the builders filled.
    connectArrearsDetail();
    connectHandlers();
    Forms::noAutoDefault(this);
}

QWidget *TFrmQkhk::buildArrearsPage()
{
    auto *page = new QWidget(Pages);
    QHBoxLayout *buttons = buttonsAtLeft(page, { { &AllArrearsButton, "btqbhyqk", "全部欠款记录" },
                                                 { &FindArrearsButton, "spSkinButton10", "查询" },
                                                 { &PrintButton, "spSkinButton8", "打印" },
                                                 { &ExcelButton, "spSkinButton6", "导出EXCEL" },
                                                 { &m_closeArrearsButton, "spSkinButton7", "关闭(ESC)" } });
    // The find panel is placed between the buttons and the hint, and stays hidden until
    // OpenArrearsFind shows it.
    buildArrearsFindPanel(page);
    Arrears = named(new MasterDetailGrid(page), QStringLiteral("DBGridEh1"));
    // The partners' sums fill the list's width in these proportions.
    m_arrearsFit = new ColumnFit(Arrears->master(), { 0, 48, 48, 42, 35 });
    auto *hint = new QLabel(QStringLiteral("操作提示：点以下行开头的加号“+”可看到欠款明细记录"), page);
    auto *layout = new QVBoxLayout(page);
    layout->addLayout(buttons);
    layout->addWidget(ArrearsFindPanel);
    layout->addWidget(hint);
    layout->addWidget(Arrears, 1);
    return page;
}

// The year choices are drawn from both goods tables whatever the kind, and the second source list
// names only ypRk's 入库日期. The selector starts at all time.
void TFrmQkhk::buildArrearsFindPanel(QWidget *page)
{
    ArrearsFindPanel = named(new QWidget(page), QStringLiteral("Panel_find1"));
    const QList<YearSource> bothYears{ { QStringLiteral("ypck"), QStringLiteral("出库日期") },
                                       { QStringLiteral("ypRk"), QStringLiteral("入库日期") } };
    ArrearsPeriod = new TPeriodSelector(QStringLiteral("RGcxfs1"), bothYears, { { QStringLiteral("ypRk"), QStringLiteral("入库日期") } },
                                        TPeriodSelector::AllTime, ArrearsFindPanel);
    ArrearsPartnerBox = Forms::editCombo(ArrearsFindPanel, QStringLiteral("Com_ghs1"), 160);
    auto *partnerCaption = new QLabel(side().kindWord, ArrearsFindPanel);
    partnerCaption->setBuddy(ArrearsPartnerBox);
    ArrearsSearchButton = Forms::button(ArrearsFindPanel, "But_find1", QStringLiteral("查询"));
    ArrearsFindAllButton = Forms::button(ArrearsFindPanel, "spSkinButton4", QStringLiteral("全部欠款记录"));
    ArrearsCancelButton = Forms::button(ArrearsFindPanel, "spSkinButton1", QStringLiteral("取消"));
    auto *layout = new QHBoxLayout(ArrearsFindPanel);
    for (QWidget *w : std::initializer_list<QWidget *>{ ArrearsPeriod, partnerCaption, ArrearsPartnerBox, ArrearsSearchButton,
                                                        ArrearsFindAllButton, ArrearsCancelButton })
        layout->addWidget(w);
    layout->addStretch();
    // The panel is hidden here, so a new window shows only the buttons and the grid.
    ArrearsFindPanel->hide();
}

QWidget *TFrmQkhk::buildHistoryPage()
{
    auto *page = new QWidget(Pages);
    QHBoxLayout *buttons = buttonsAtLeft(page, { { &AllHistoryButton, "BTNXFALL", "全部还款记录" },
                                                 { &FindHistoryButton, "spSkinButton3", "查询" },
                                                 { &HistoryPrintButton, "btxfprint", "打印" },
                                                 { &HistoryExcelButton, "btxfexcel", "导出EXCEL" },
                                                 { &DeleteButton, "BTNSCHKJL", "删除历史还款记录" },
                                                 { &m_closeHistoryButton, "spSkinButton5", "关闭(ESC)" } });
    buildHistoryFindPanel(page);
    History = named(new DataGrid(page), QStringLiteral("DBGridEh2"));
    // Keying the grid on id lets DeleteHistory remove the clicked log row through ChosenRows.
    History->setKeyField(QStringLiteral("id"));
    auto *layout = new QVBoxLayout(page);
    layout->addLayout(buttons);
    layout->addWidget(HistoryFindPanel);
    layout->addWidget(History, 1);
    return page;
}

void TFrmQkhk::buildHistoryFindPanel(QWidget *page)
{
    HistoryFindPanel = named(new QWidget(page), QStringLiteral("Panel_find2"));
    const QList<YearSource> logYears{ { QStringLiteral("hkjl"), QStringLiteral("HKRQ") } };
    // Both year lists come from the log's own HKRQ dates.
    HistoryPeriod = new TPeriodSelector(QStringLiteral("RGcxfs2"), logYears, logYears, TPeriodSelector::AllTime, HistoryFindPanel);
    HistoryPartnerBox = Forms::editCombo(HistoryFindPanel, QStringLiteral("Com_ghs2"), 160);
    auto *partnerCaption = new QLabel(QStringLiteral("    ") + side().kindWord, HistoryFindPanel);
    HistoryNoteEdit = Forms::lineEdit(HistoryFindPanel, "edbz");
    auto *noteCaption = Forms::caption(HistoryFindPanel, "备注");
    HistorySearchButton = Forms::button(HistoryFindPanel, "btnczcx", QStringLiteral("查询"));
    HistoryFindAllButton = Forms::button(HistoryFindPanel, "BtnCZALLCX", QStringLiteral("全部还款记录"));
    HistoryCancelButton = Forms::button(HistoryFindPanel, "blhkcxqx", QStringLiteral("取消"));
    auto *layout = new QGridLayout(HistoryFindPanel);
    // The period spans the panel's two rows. Column 6 stretches, so the captions, boxes and
    // buttons stay packed to the left.
    layout->addWidget(HistoryPeriod, 0, 0, 2, 1);
    // The captions and their boxes stand right of the period.
    partnerCaption->setBuddy(HistoryPartnerBox);
    noteCaption->setBuddy(HistoryNoteEdit);
    layout->addWidget(partnerCaption, 0, 1);
    layout->addWidget(HistoryPartnerBox, 0, 2);
    layout->addWidget(noteCaption, 1, 1);
    layout->addWidget(HistoryNoteEdit, 1, 2);
    layout->addWidget(HistorySearchButton, 0, 3);
    layout->addWidget(HistoryFindAllButton, 0, 4);
    layout->addWidget(HistoryCancelButton, 0, 5);
    layout->setColumnStretch(6, 1);
    HistoryFindPanel->hide();
}

void TFrmQkhk::connectArrearsDetail()
{
    // The source is called on each expansion. It reads the partner from the expanded master row
    // and the conditions from m_arrearsWhere at that moment, so a detail opened after a search
    // carries that search's period and partner filter.
    Arrears->setDetailSource([this](int row) {
        const QString partner = Arrears->master()->value(row, side().partnerColumn).toString();
        const KeptQuery q = ArrearsDetail(side(), m_arrearsWhere, &partner);
        return qMakePair(q.sql, q.values);
    });
    // The detail's columns are set again on every opening. The quantity and money columns sum in
    // the footer under the 合计 caption.
    connect(Arrears, &MasterDetailGrid::detailOpened, this, [this] {
        DataGrid *d = Arrears->detail();
        const ArrearsSide &s = side();
        d->setColumns({ totalCaption(s.partnerColumn, 90), gridColumn(s.dateAlias, 80), gridColumn(QStringLiteral("商品大类"), 90),
                        gridColumn(QStringLiteral("商品名称"), 90), gridColumn(QStringLiteral("商品规格"), 60),
                        gridColumn(QStringLiteral("商品编码"), 60), gridColumn(s.quantityAlias, 60, GridColumn::Footer::Sum),
                        gridColumn(s.priceAlias, 60), gridColumn(QStringLiteral("合计"), 70, GridColumn::Footer::Sum),
                        gridColumn(QStringLiteral("已付金额"), 70, GridColumn::Footer::Sum),
                        gridColumn(QStringLiteral("欠款金额"), 70, GridColumn::Footer::Sum), gridColumn(s.operatorAlias, 60),
                        gridColumn(QStringLiteral("备注"), 100) });
        // A sort mark is set only when there are rows to mark.
        if (!d->isEmpty())
            d->markSorted(s.dateAlias, Qt::DescendingOrder);
    });
}

void TFrmQkhk::connectHandlers()
{
    // A header click reports a row below 0 and leaves the remembered id as it was. Only
    // DeleteHistory reads m_selectedId.
    Guard::connect(History, &DataGrid::cellClicked, this, [this](int row) {
        if (row >= 0)
            m_selectedId = History->value(row, QStringLiteral("id")).toString();
    });
    // Entering the log tab always reloads the full log, so a search made there is dropped once the
    // user leaves and returns.
    connect(Pages, &QTabWidget::currentChanged, this, [this](int page) {
        if (page == 1)
            Guard::run([this] { LoadAllHistory(); });
    });
    // Buttons that do the same thing, such as the toolbar's and the panel's 全部 buttons, share one
    // handler.
    const std::pair<QPushButton *, void (TFrmQkhk::*)()> clicks[] = {
        { AllArrearsButton, &TFrmQkhk::LoadAllArrears },  { ArrearsFindAllButton, &TFrmQkhk::LoadAllArrears },
        { FindArrearsButton, &TFrmQkhk::OpenArrearsFind }, { ArrearsSearchButton, &TFrmQkhk::SearchArrears },
        { PrintButton, &TFrmQkhk::PrintArrears },          { ExcelButton, &TFrmQkhk::ExportArrears },
        { AllHistoryButton, &TFrmQkhk::LoadAllHistory },  { HistoryFindAllButton, &TFrmQkhk::LoadAllHistory },
        { FindHistoryButton, &TFrmQkhk::OpenHistoryFind }, { HistorySearchButton, &TFrmQkhk::SearchHistory },
        { HistoryPrintButton, &TFrmQkhk::PrintHistory },   { HistoryExcelButton, &TFrmQkhk::ExportHistory },
        { DeleteButton, &TFrmQkhk::DeleteHistory },
    };
    for (const auto &[button, handler] : clicks)
        Guard::connect(button, &QPushButton::clicked, this, [this, handler = handler] { (this->*handler)(); });
    // The panel is the connection's context, so the connection ends when the panel is destroyed.
    Guard::connect(ArrearsCancelButton, &QPushButton::clicked, ArrearsFindPanel, [this] { ArrearsFindPanel->hide(); });
    Guard::connect(HistoryCancelButton, &QPushButton::clicked, HistoryFindPanel, [this] { HistoryFindPanel->hide(); });
    // Both close buttons reject the dialog, so the caller's exec() returns in the same way as for
    // Esc.
    for (QPushButton *close : { m_closeArrearsButton, m_closeHistoryButton })
        Guard::connect(close, &QPushButton::clicked, this, [this] { reject(); });
}

void TFrmQkhk::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Every showing returns to the first page and reloads all arrears, so a search from an earlier
    // opening is not kept.
    Guard::run([this] {
        Pages->setCurrentIndex(0);
        LoadAllArrears();
    });
}

// The conditions are stored first, because the detail source and PrintArrears both read
// m_arrearsWhere.
void TFrmQkhk::showArrears(const SqlConditions &where)
{
    const ArrearsSide &s = side();
    m_arrearsWhere = where;
    DataGrid *m = Arrears->master();
    GridColumn plus = gridColumn(MasterDetailGrid::marker(), 20);
    // The columns are set before the query loads, and the first one holds the marker the
    // master-detail grid expands on.
    m->setColumns({ plus, totalCaption(s.partnerColumn, 160), gridColumn(QStringLiteral("合计"), 110, GridColumn::Footer::Sum),
                    gridColumn(QStringLiteral("已付金额"), 110, GridColumn::Footer::Sum),
                    gridColumn(QStringLiteral("欠款金额"), 110, GridColumn::Footer::Sum) });
    const KeptQuery q = ArrearsMaster(s, where);
    Arrears->setMasterQuery(q.sql, q.values);
    if (!m->isEmpty())
        m->markSorted(QStringLiteral("合计"), Qt::DescendingOrder);
    // The proportional widths are applied after loading, once the rows are in place.
    m_arrearsFit->apply();
    m->setFocus();
}

void TFrmQkhk::LoadAllArrears()
{
    ArrearsFindPanel->hide();
    // Empty conditions list every partner whose arrears do not net to zero.
    showArrears(SqlConditions());
}

void TFrmQkhk::OpenArrearsFind()
{
    const ArrearsSide &s = side();
    // The choices are the partners whose open rows do not net to zero, with the same grouping as
    // the master query but with no period applied.
    FillKeepingText(ArrearsPartnerBox, Db::texts(QStringLiteral("SELECT %3 FROM %1 WHERE 欠款金额 <> 0 GROUP BY %2 "
                                                                "HAVING exact_sum(欠款金额) <> 0 ORDER BY %2")
                                                     .arg(s.table, s.partnerColumn, PartySpelling(s.partnerColumn))));
    ArrearsFindPanel->show();
}

SqlConditions TFrmQkhk::arrearsConditions() const
{
    SqlConditions where;
    // The period is applied to the side's own date column.
    ArrearsPeriod->addPeriodCondition(where, side().dateColumn);
    const QString partner = ArrearsPartnerBox->currentText().trimmed();
    // The typed text is matched as a contained fragment. Example: a fragment 张 lists every partner
    // whose name contains it. An empty box adds no condition.
    if (!partner.isEmpty())
        where.addContains(side().partnerColumn, partner);
    return where;
}

void TFrmQkhk::SearchArrears()
{
    showArrears(arrearsConditions());
    ArrearsFindPanel->hide();
}

// The report uses the stored conditions, so it matches what the master grid last showed, not the
// current state of the find panel.
void TFrmQkhk::PrintArrears()
{
    const ArrearsSide &s = side();
    Tfpreview &host = fpreview();
    // A plain report: no bill number reaches any row.
    host.PurchaseMode = 0;
    host.SalesMode = 0;
    host.DefaultBillNo.clear();
    const KeptQuery master = ArrearsMaster(s, m_arrearsWhere);
    // With no partner given, the detail set holds every partner's open rows. The master link below
    // filters them per partner.
    const KeptQuery detail = ArrearsDetail(s, m_arrearsWhere);
    Db::Query masterRows(master.sql, master.values);
    masterRows.exec();
    host.RMDBDataSet1.clearFilter();
    host.RMDBDataSet1.fill(masterRows.raw());
    Db::Query detailRows(detail.sql, detail.values);
    detailRows.exec();
    host.RMDBDataSet2.clearFilter();
    host.RMDBDataSet2.fill(detailRows.raw());
    host.RMDBDataSet2.setMaster(&host.RMDBDataSet1, s.partnerColumn, s.partnerColumn);
    // The callback that removes the master link is set up before the early return on a missing
    // template.
    const AfterPrint unlink([&host] { host.RMDBDataSet2.setMaster(nullptr, QString(), QString()); });
    if (!host.loadTemplate(s.templateFile))
        return;
    host.fillHeaderMemos(s.reportTitle, UserDisplayName);
    host.showPreview(this);
}

void TFrmQkhk::ExportArrears()
{
    // Only the master grid's partner sums are exported; the detail rows are not.
    ShowGridInExcel(side().reportTitle, *Arrears->master());
}

void TFrmQkhk::showHistory(const KeptQuery &query)
{
    const ArrearsSide &s = side();
    // The id column is kept but hidden, so the click handler and the deletion can still read it.
    GridColumn id = gridColumn(QStringLiteral("id"), 0);
    id.visible = false;
    History->setColumns({ id, totalCaption(s.partnerColumn, 100), gridColumn(QStringLiteral("还款日期"), 90),
                          gridColumn(QStringLiteral("还款金额"), 90, GridColumn::Footer::Sum), gridColumn(QStringLiteral("经手人"), 80),
                          gridColumn(QStringLiteral("备注"), 160) });
    History->setQuery(query.sql, query.values);
    // Clearing the current row and the remembered id forces a fresh click before DeleteHistory
    // will delete anything after a reload.
    History->setCurrentRow(-1);
    m_selectedId.clear();
    if (!History->isEmpty())
        History->markSorted(QStringLiteral("还款日期"), Qt::DescendingOrder);
    HistoryFindPanel->hide();
    History->setFocus();
}

void TFrmQkhk::LoadAllHistory() { showHistory(RepaymentHistory(side(), SqlConditions(), false)); }

void TFrmQkhk::OpenHistoryFind()
{
    // Only partners with log rows of this kind are listed, since the kind is bound to HDLX.
    FillKeepingText(HistoryPartnerBox, Db::texts(QStringLiteral("SELECT %1 FROM hkjl WHERE HDLX = ? GROUP BY PeoHYcode")
                                                     .arg(PartySpelling(QStringLiteral("PeoHYcode"))),
                                                 { side().logKind }));
    HistoryFindPanel->show();
}

void TFrmQkhk::SearchHistory()
{
    SqlConditions where;
    // The period filters on the repayment date, HKRQ.
    HistoryPeriod->addPeriodCondition(where, QStringLiteral("HKRQ"));
    const QString partner = HistoryPartnerBox->currentText().trimmed();
    if (!partner.isEmpty())
        where.addContains(QStringLiteral("PeoHYcode"), partner);
    const QString note = HistoryNoteEdit->text().trimmed();
    if (!note.isEmpty())
        where.addContains(QStringLiteral("bz"), note);
    showHistory(RepaymentHistory(side(), where, true));
}

void TFrmQkhk::PrintHistory()
{
    // The print comes from the History grid as shown, so it follows the last search and any
    // title-click order.
    GridPrinter printer(*History);
    GridPrintOptions &o = printer.options();
    o.title = side().historyTitle;
    o.pageHeader = GridPageText();
    o.textBefore.clear();
    o.textAfter = QStringLiteral("打印日期:") + QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    o.pageTextFont.setPointSize(12);
    o.fitToPageWidth = true;
    printer.preview(this);
}

void TFrmQkhk::ExportHistory()
{
    // The export also takes the grid as shown, under a fixed sheet title.
    ShowGridInExcel(QStringLiteral("还款记录"), *History);
}

void TFrmQkhk::DeleteHistory()
{
    // The rights check comes first, so a user without the right is stopped before the selection is
    // looked at.
    if (!MayChangeRows(noeditright, DeleteButton, this))
        return;
    // m_selectedId is set only by a click on a log row, and every reload clears it.
    if (m_selectedId.isEmpty()) {
        Prompt::inform(QStringLiteral("请指定要删除的记录。"), QStringLiteral("提示"), this);
        return;
    }
    // Log rows only: the goods rows keep what the repayment made of them.
    if (!ChosenRows::deleteChosen(*History, QStringLiteral("id"), m_selectedId, QStringLiteral("hkjl"), QStringLiteral("ID"), this))
        return;
    m_selectedId.clear();
    // Only the log is reloaded after a deletion. The goods rows' paid and owing amounts are left
    // untouched.
    History->reload();
    History->setCurrentRow(-1);
}

namespace {

void openArrears(SheetHost &host, bool supplier, bool withDelete)
{
    // The reference picks which global pointer is made or reused, so each kind keeps its own
    // window.
    TFrmQkhk *&window = supplier ? FrmGHSqkhk : FrmKHqkhk;
    GlobalWindows::make(window, supplier);
    // The rights, the user name and the visibility of the delete button are set again on every
    // opening, before exec() shows the window.
    window->noeditright = host.S.R.noeditright;
    window->UserDisplayName = host.S.UserDisplayName;
    window->DeleteButton->setVisible(withDelete);
    window->exec();
}

} // namespace

void RegisterArrearsOpeners(SheetHost &host)
{
    // The two menu openers hide the delete button, and the two openers reached from purchases and
    // sales show it.
    host.registerOpener(Opener::SupplierArrears, [&host] { openArrears(host, true, false); });
    host.registerOpener(Opener::CustomerArrears, [&host] { openArrears(host, false, false); });
    host.registerOpener(Opener::SupplierArrearsFromPurchase, [&host] { openArrears(host, true, true); });
    host.registerOpener(Opener::CustomerArrearsFromSales, [&host] { openArrears(host, false, true); });
}
