// The business-profit summary: the business income and expense of the period beside what was
// paid for purchases and received for sales, the returns, and the product profit by the cost chain.
#include "accounts/UBusinessProfit.h"

#include "data/OLEExpExcel.h"
#include "data/ULists.h"
#include "data/UPeriodSelector.h"
#include "grid/DataGrid.h"
#include "prompt/Guard.h"
#include "report/GridPrinter.h"
#include "shell/Names.h"
#include "shell/SharedLists.h"
#include "widgets/Forms.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using Forms::named;

namespace {

// Gives the WHERE a first term that is always true, so the joined conditions can follow it
// directly; their bound values travel with the text in the same order.
SqlPiece where(const SqlConditions &c)
{
    SqlPiece p;
    p.add(QStringLiteral(" WHERE (1 = 1)") + c.joined(), c.values);
    return p;
}

} // namespace

// The range comes from the selector, and endBefore is the first day not counted.
ProfitPeriod ProfitPeriodOf(const TPeriodSelector &selector)
{
    ProfitPeriod p;
    p.range = selector.period();
    // For all time, period() gives no range and endBefore stays an invalid QDate. In ByRange the
    // To edit's day is included by taking the next day, so a To date of the 31st gives the 1st of
    // the next month, used with "<".
    if (p.range)
        p.endBefore = selector.item() == TPeriodSelector::ByRange ? selector.ToEdit->date().addDays(1) : p.range->to;
    return p;
}

// For all time this returns no condition, so every row of the column's table counts.
SqlConditions PeriodInside(const ProfitPeriod &p, const QString &column)
{
    SqlConditions c;
    if (p.range)
        c.addRange(column, *p.range);
    return c;
}

SqlConditions PeriodUpToEnd(const ProfitPeriod &p, const QString &column)
{
    SqlConditions c;
    if (p.range) {
        // A range without a valid end day adds 1 = 0, which matches no row, so no purchase counts
        // rather than all of them.
        if (p.endBefore.isValid())
            c.add(column + QStringLiteral(" < ?"), { DateText(p.endBefore) });
        else
            c.add(QStringLiteral("1 = 0"));
    }
    return c;
}

// Purchases are dated by 入库日期 and sales by 出库日期, and the same warehouse condition is added to each
// of the three, so the cost chain and the sales read one warehouse.
UnitCostSpec ProfitCostSpec(CostUser user, const ProfitPeriod &p, const SqlConditions &inWarehouse)
{
    UnitCostSpec cost;
    cost.user = user;
    cost.warehouse = inWarehouse;
    cost.period = PeriodInside(p, QStringLiteral("入库日期")).with(inWarehouse);
    cost.periodEnd = PeriodUpToEnd(p, QStringLiteral("入库日期")).with(inWarehouse);
    cost.sold = PeriodInside(p, QStringLiteral("出库日期")).with(inWarehouse);
    return cost;
}

// Surrounding spaces are trimmed before the comparison with Names::AllWarehouses. A null text is
// bound as '' because "= NULL" is never true in SQL and would match no row.
SqlConditions WarehouseCondition(const QString &boxText, const QString &column)
{
    SqlConditions c;
    const QString w = boxText.trimmed();
    if (w != Names::AllWarehouses)
        c.add(column + QStringLiteral(" = ?"), { w.isNull() ? QStringLiteral("") : w });
    return c;
}

// The order must match the AS names of BuildBusinessProfit's outer SELECT, since the grid columns
// are built from this list. The static list is built once and shared by every caller.
const QStringList &BusinessProfitFields()
{
    static const QStringList fields{ QStringLiteral("经营收入"), QStringLiteral("经营支出"), QStringLiteral("采购进货"),
                                     QStringLiteral("采购退货"), QStringLiteral("销售出货"), QStringLiteral("销售退货"),
                                     QStringLiteral("商品利润"), QStringLiteral("经营利润"), QStringLiteral("累计收入"),
                                     QStringLiteral("累计支出"), QStringLiteral("最终收益") };
    return fields;
}

// Three derived tables (a: ledger entries in zjsz, b: purchases in ypRk, c: sold goods with their
// unit cost) each sum to one row. Joined by commas in FROM, they give exactly one row.
SqlPiece BuildBusinessProfit(const BusinessProfitRequest &r)
{
    const SqlConditions inW = WarehouseCondition(r.warehouse);
    const SqlConditions entries = PeriodInside(r.period, QStringLiteral("日期")).with(inW);
    const UnitCostSpec cost = ProfitCostSpec(CostUser::BusinessProfit, r.period, inW);
    // Purchases paid and returned are read for the same days and warehouse as the cost chain's
    // period purchases.
    const SqlConditions &bought = cost.period;
    // What was received for sales and given back on returns, read in the same pass as the sold goods.
    SqlPiece received, returned;
    // A sale row with a total of 0 or more adds what was paid on it; a negative total adds that
    // total as a return.
    received.add(QStringLiteral("exact_sum(CASE WHEN 合计 >= 0 THEN 已付金额 END)"));
    returned.add(QStringLiteral("exact_sum(CASE WHEN 合计 < 0 THEN 合计 END)"));
    // The two sums are handed to SoldUnitCostTable under the names s_paid and s_back, which
    // derived table c sums again.
    const QList<NamedSum> salesMoney{ { QStringLiteral("s_paid"), received }, { QStringLiteral("s_back"), returned } };

    // For example, inc 100, outg 30, b_paid 400, b_back 20, s_paid 500, s_back 10 and profit 50
    // give 经营利润 120, 累计收入 620, 累计支出 440 and 最终收益 180.
    SqlPiece s;
    // Each part is 0 without rows; the four results are taken from the parts before rounding.
    s.add(QStringLiteral(
        "SELECT round(inc, 4) AS 经营收入, round(outg, 4) AS 经营支出, round(b_paid, 4) AS 采购进货, "
        "round(b_back, 4) AS 采购退货, round(s_paid, 4) AS 销售出货, round(s_back, 4) AS 销售退货, "
        "round(profit, 4) AS 商品利润, round(profit + inc - outg, 4) AS 经营利润, "
        "round(inc + s_paid + b_back, 4) AS 累计收入, round(outg + b_paid + s_back, 4) AS 累计支出, "
        "round(inc + s_paid + b_back - outg - b_paid - s_back, 4) AS 最终收益 FROM "));
    // Only business income and expense count; daily and bank entries stay out.
    s.add(QStringLiteral("(SELECT ifnull(exact_sum(CASE WHEN 活动名称 LIKE '%经营收入%' THEN 金额 END), 0) AS inc, "
                         "ifnull(abs(exact_sum(CASE WHEN 活动名称 LIKE '%经营支出%' THEN 金额 END)), 0) AS outg FROM zjsz"));
    // Ledger entries of the period and warehouse, filtered by the 日期 column.
    s.add(where(entries));
    // Purchase returns have a negative 合计, so abs makes b_back a positive amount to subtract.
    s.add(QStringLiteral(") AS a, (SELECT ifnull(exact_sum(CASE WHEN 合计 >= 0 THEN 已付金额 END), 0) AS b_paid, "
                         "ifnull(abs(exact_sum(CASE WHEN 合计 < 0 THEN 合计 END)), 0) AS b_back FROM ypRk"));
    s.add(where(bought));
    // A product's profit is taken to cents before the products are added up.
    s.add(QStringLiteral(") AS b, (SELECT ifnull(exact_sum(s_paid), 0) AS s_paid, ifnull(abs(exact_sum(s_back)), 0) AS s_back, "
                         "ifnull(exact_sum(round(出库金额1 - 单件成本 * 出库数量1, 2)), 0) AS profit FROM ("));
    // For example, a sale of 10.00 for 3 pieces at a unit cost of 2.3333 gives 10 - 6.9999 =
    // 3.0001, rounded to 3.00 for that row before it is summed.
    s.add(SoldUnitCostTable(cost, salesMoney));
    // Closes the sold-goods table and names the derived table c, ending the FROM list.
    s.add(QStringLiteral(")) AS c"));
    return s;
}

// The order matters: buildControls places Period, so buildPeriod runs first, and layOut needs Grid
// and the formula label to exist.
TBusinessProfitPanel::TBusinessProfitPanel(QWidget *parent) : QGroupBox(parent)
{
    setObjectName(QStringLiteral("BusinessProfitBox"));
    QLabel *explanation = buildExplanation();
    buildPeriod();
    QHBoxLayout *controls = buildControls();
    buildGrid();
    layOut(explanation, controls);
    connectHandlers();
}

QLabel *TBusinessProfitPanel::buildExplanation()
{
    // The explanation is longer than a frame's title can show; it wraps above the controls.
    auto *explanation = new QLabel(
        QStringLiteral("商品利润是\"商品利润\"界面统计的利润,为毛利润;  经营利润是纯利润,是将商品利润与上方的经营收支类别下的金额"
                       "结合统计后得到的利润(如商品利润减去员工工资，房租等为纯利润)(日常收支和银行收支类别下的金额不参与统计)"),
        this);
    explanation->setWordWrap(true);
    return explanation;
}

// Years are offered from the sales dates in ypck and the purchase dates in ypRk. nameParts gives
// the selector's inner widgets their object names.
void TBusinessProfitPanel::buildPeriod()
{
    const QList<YearSource> ledgerYears{ { QStringLiteral("ypck"), QStringLiteral("出库日期") },
                                         { QStringLiteral("ypRk"), QStringLiteral("入库日期") } };
    Period = new TPeriodSelector(QStringLiteral("RB_SeltimeTypeLR"), ledgerYears, ledgerYears, TPeriodSelector::ByMonth, this);
    Period->nameParts({ "spSkinLabel76", "com_SeldayLR", "com_seltimeLR", "lrcomyear", "szpansely", "PnlAsjdLR", "DateEditFromLR",
                        "DateEditToLR" });
    Period->Prompt->setText(QStringLiteral("请选择(必填)"));
}

QHBoxLayout *TBusinessProfitPanel::buildControls()
{
    WarehouseBox = Forms::editCombo(this, QStringLiteral("CBZZSYCK"), 110);
    auto *warehouseLabel = Forms::caption(this, "仓库");
    warehouseLabel->setBuddy(WarehouseBox);
    QueryButton = Forms::button(this, "btncxsz", QStringLiteral("查询"));
    ExportButton = Forms::button(this, "SBZZSYEXC", QStringLiteral("导出EXCEL"));
    m_printButton = Forms::button(this, "SBPrintZZSY", QStringLiteral("打印"));
    // The formula line states the same sums that the outer SELECT of BuildBusinessProfit computes.
    m_formulaLabel = named(
        new QLabel(QStringLiteral(".累计收入=经营收入+销售出货+采购退货;累计支出=经营支出+采购进货+销售退货;最终收益=累计收入-累计支出. "),
                   this),
        QStringLiteral("spSkinStdLabel10"));

    auto *controls = new QHBoxLayout;
    // The stretch factor 1 gives the period selector the spare width of the row.
    controls->addWidget(Period, 1);
    controls->addWidget(warehouseLabel);
    controls->addWidget(WarehouseBox);
    controls->addWidget(QueryButton);
    controls->addWidget(ExportButton);
    controls->addWidget(m_printButton);
    return controls;
}

void TBusinessProfitPanel::layOut(QLabel *explanation, QHBoxLayout *controls)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 4, 6, 4);
    layout->setSpacing(2);
    layout->addWidget(explanation);
    layout->addLayout(controls);
    layout->addWidget(m_formulaLabel);
    layout->addWidget(Grid);
}

void TBusinessProfitPanel::connectHandlers()
{
    Guard::connect(QueryButton, &QPushButton::clicked, this, [this] { QueryClick(); });
    Guard::connect(ExportButton, &QPushButton::clicked, this, [this] { ExportClick(); });
    Guard::connect(m_printButton, &QPushButton::clicked, this, [this] { PrintClick(); });
}

void TBusinessProfitPanel::buildGrid()
{
    Grid = named(new DataGrid(this), QStringLiteral("DBGridEh7"));
    QList<GridColumn> columns;
    // Eleven columns side by side on a 1366-pixel screen: each as wide as a six-figure amount.
    for (const QString &f : BusinessProfitFields())
        columns << gridColumn(f, 80);
    // With a single row there is nothing to sort.
    Grid->setColumns(columns);
    Grid->setSortOnTitleClick(false);
    // They share the whole width, so the totals of a year or of all time show whole.
    m_fit = new ColumnFit(Grid, QList<int>(BusinessProfitFields().size(), 1));
    // A title row and the one row of figures.
    Grid->setFixedHeight(72);
}

// The warehouse list is filled before the query so that QueryClick reads the default warehouse.
void TBusinessProfitPanel::Prepare()
{
    SharedLists::fillWarehousesAtDefault(WarehouseBox, SharedLists::WarehouseHead::AllThenMain);
    PeriodClick();
    QueryClick();
}

// Choosing the current item again sets its inputs up anew.
void TBusinessProfitPanel::PeriodClick() { Period->setItem(Period->item()); }

// If ProfitPeriodOf or the query throws, the grid and m_shownWarehouse keep their earlier values.
void TBusinessProfitPanel::QueryClick()
{
    BusinessProfitRequest r;
    r.period = ProfitPeriodOf(*Period);   // a month or year that is not one is refused here
    r.warehouse = WarehouseBox->currentText();
    const SqlPiece s = BuildBusinessProfit(r);
    Grid->setQuery(s.sql, s.values);
    m_shownWarehouse = r.warehouse;
    // The columns are refitted to the width after each query.
    m_fit->apply();
}

void TBusinessProfitPanel::ExportClick()
{
    // The export reruns the grid's own statement and values, so it holds what is shown, named
    // after the warehouse it was computed for.
    ShowRowsInExcel(m_shownWarehouse + QStringLiteral("最终收益"), Grid->statement(), Grid->values());
}

GridPrintOptions TBusinessProfitPanel::PrintOptions() const
{
    GridPrintOptions o;
    o.title = m_shownWarehouse + QStringLiteral("最终收益清单");
    o.textAfter = QStringLiteral("打印日期:") + QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    return o;
}

void TBusinessProfitPanel::PrintClick()
{
    GridPrinter printer(*Grid);
    printer.setOptions(PrintOptions());
    // The preview opens over the panel's top-level window.
    printer.preview(window());
}
