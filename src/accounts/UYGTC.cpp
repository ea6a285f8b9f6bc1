// 员工提成: the staff members' sales, profit by the cost chain and repayments of a period, and the
// commission on the chosen basis, in one statement; basis, rate and period are kept in the settings.
#include "accounts/UYGTC.h"

#include "data/OLEExpExcel.h"
#include "data/ULists.h"
#include "data/UPeriodSelector.h"
#include "data/Ukcdd.h"
#include "data/Usettings.h"
#include "grid/DataGrid.h"
#include "ini/IniFile.h"
#include "keys/KeyPanel.h"
#include "prompt/Guard.h"
#include "prompt/Prompt.h"
#include "report/GridPrinter.h"
#include "shell/SharedLists.h"
#include "shell/SheetHost.h"
#include "text/NumberText.h"
#include "widgets/Forms.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QVBoxLayout>

#include <memory>

using Forms::named;

namespace Commission {

namespace {

// The value each basis multiplies by the rate.
const char *const BasisValues[] = { "z.销售金额合计", "z.已付金额合计", "z.员工利润", "z.销售数量合计", "h.还款金额" };

} // namespace

const QStringList &BasisCaptions()
{
    static const QStringList captions{ QStringLiteral("按销售金额提成"), QStringLiteral("按已付金额提成"),
                                       QStringLiteral("按销售利润提成"), QStringLiteral("按销售数量提成"),
                                       QStringLiteral("按还款金额提成") };
    return captions;
}

const QStringList &BasisWords()
{
    static const QStringList words{ QStringLiteral("按销售额"), QStringLiteral("按已付金额"), QStringLiteral("按利润"),
                                    QStringLiteral("按销售数量"), QStringLiteral("按还款金额") };
    return words;
}

const QStringList &Fields()
{
    static const QStringList fields{ QStringLiteral("员工"), QStringLiteral("员工名"), QStringLiteral("销售数量合计"),
                                     QStringLiteral("销售金额合计"), QStringLiteral("已付金额合计"), QStringLiteral("员工利润"),
                                     QStringLiteral("还款金额"), QStringLiteral("提成金额") };
    return fields;
}

SqlPiece Build(const Request &r)
{
    const SqlConditions inW = WarehouseCondition(r.warehouse);
    const UnitCostSpec cost = ProfitCostSpec(CostUser::StaffCommission, r.period, inW);
    // The repayment log has no warehouse: the handler's repayments of the period count whatever the box says.
    const SqlConditions repaid = PeriodInside(r.period, QStringLiteral("HKRQ"));

    const int basis = qBound(0, r.basis, 4);
    SqlPiece s;
    s.add(QStringLiteral("SELECT ckr.员工 AS 员工, userinfo.userName AS 员工名, z.销售数量合计, z.销售金额合计, "
                         "z.已付金额合计, z.员工利润, h.还款金额, ROUND(%1 * ?, 5) AS 提成金额 ")
              .arg(QString::fromUtf8(BasisValues[basis])),
          { r.rate });
    // Every goods-out operator and every repayment handler of any time, kind and warehouse; names
    // compare without case, as the operator columns do.
    s.add(QStringLiteral("FROM (SELECT %1 COLLATE NOCASE AS 员工 FROM (SELECT %2 AS n FROM ypck GROUP BY ypck.出库人 "
                         "UNION ALL SELECT %3 FROM hkjl GROUP BY hkjl.JSR) GROUP BY ifnull(n, '') COLLATE NOCASE) AS ckr ")
              .arg(PartySpelling(QStringLiteral("ifnull(n, '')")), PartySpelling(QStringLiteral("出库人")),
                   PartySpelling(QStringLiteral("JSR"))));
    // Each goods-out row's profit is its total less its quantity at its product's unit cost. The
    // rows are summed per staff member and product, and each such sum takes its product's cost
    // beside it in the same partition, where a missing specification meets a missing one.
    s.add(QStringLiteral("LEFT JOIN (SELECT 员工, round(sum(q), 3) AS 销售数量合计, round(exact_sum(m), 3) AS 销售金额合计, "
                         "round(ifnull(exact_sum(paid), 0), 3) AS 已付金额合计, exact_sum(exact_diff(pm, pq * uc)) AS 员工利润 "
                         "FROM (SELECT 员工, q, m, paid, pq, pm, max(uc) OVER (PARTITION BY k1 COLLATE NOCASE, "
                         "k2 COLLATE NOCASE, k3 COLLATE NOCASE, k4 COLLATE NOCASE) AS uc FROM ("
                         "SELECT 商品大类 AS k1, 商品名称 AS k2, 商品规格 AS k3, 商品编码 AS k4, NULL AS 员工, 单件成本 AS uc, "
                         "NULL AS q, NULL AS m, NULL AS paid, NULL AS pq, NULL AS pm FROM ("));
    s.add(SoldUnitCostTable(cost));
    // A row without a quantity or a total has no profit; the others count whole.
    s.add(QStringLiteral(") UNION ALL SELECT 商品大类, 商品名称, 商品规格, 商品编码, ifnull(出库人, ''), NULL, sum(出库数量), "
                         "exact_sum(合计), exact_sum(已付金额), sum(CASE WHEN 出库数量 IS NOT NULL AND 合计 IS NOT NULL THEN 出库数量 END), "
                         "exact_sum(CASE WHEN 出库数量 IS NOT NULL AND 合计 IS NOT NULL THEN 合计 END) FROM ypck WHERE (1 = 1)"));
    s.add(cost.sold.joined(), cost.sold.values);
    s.add(QStringLiteral(" GROUP BY 商品大类, 商品名称, 商品规格, 商品编码, 出库人)) WHERE 员工 IS NOT NULL "
                         "GROUP BY 员工 COLLATE NOCASE) AS z ON z.员工 = ckr.员工 COLLATE NOCASE "));
    s.add(QStringLiteral("LEFT JOIN userinfo ON userinfo.userId = ckr.员工 "));
    s.add(QStringLiteral("LEFT JOIN (SELECT ifnull(JSR, '') COLLATE NOCASE AS jsr, round(ifnull(exact_sum(HKJE), 0), 3) AS 还款金额 "
                         "FROM hkjl WHERE (1 = 1)"));
    s.add(repaid.joined(), repaid.values);
    s.add(QStringLiteral(" GROUP BY 1) AS h ON h.jsr = ckr.员工 COLLATE NOCASE ORDER BY ckr.员工 COLLATE NOCASE DESC"));
    return s;
}

QString RateRefusal(const QString &text, double *rate)
{
    const NumberText::Amount kind = NumberText::parseAmount(text, rate);
    if (kind == NumberText::Amount::NotNumber)
        return QStringLiteral("提成比例有误,应为数字！");
    return kind == NumberText::Amount::TooPrecise ? QString() : NumberText::amountFault(kind, QStringLiteral("提成比例"));
}

QString PeriodLabel(int item, const ProfitPeriod &p)
{
    if (!p.range)
        return QStringLiteral("所有时间");
    const QDate from = p.range->from;
    switch (item) {
    case TPeriodSelector::ByDay:
        return QStringLiteral("%1月%2日").arg(from.month()).arg(from.day());
    case TPeriodSelector::ByMonth:
        return QString::number(from.month()) + QStringLiteral("月");
    case TPeriodSelector::ByYear:
        return QString::number(from.year()) + QStringLiteral("年");
    case TPeriodSelector::ByRange:
        return DateText(from) + QStringLiteral("至") + DateText(p.endBefore.addDays(-1));
    default:
        return QStringLiteral("所有时间");
    }
}

QString ListTitle(const QString &label) { return label + QStringLiteral("员工销售业绩提成表"); }

QStringList ColumnTitles(const QString &label, int basis)
{
    return { label + QStringLiteral("销售数量合计"), label + QStringLiteral("销售金额合计"),
             label + QStringLiteral("已付金额合计"), label + QStringLiteral("员工业绩(利润)"),
             label + QStringLiteral("还款金额"),
             label + BasisWords().value(qBound(0, basis, 4)) + QStringLiteral("提成金额") };
}

} // namespace Commission

TFrmYGTC::TFrmYGTC(SheetHost &host) : QDialog(host.dialogParent()), m_host(host)
{
    setObjectName(QStringLiteral("FrmYGTC"));
    setWindowTitle(QStringLiteral("员工提成"));
    // Wide enough for all eight columns at the program's font, the commission last among them.
    resize(1300, 620);

    QLayout *rateRow = buildBasisRow();
    QLayout *periodRow = buildPeriodRow();
    QLayout *buttons = buildButtonRow();
    ResultBox = named(new QGroupBox(this), QStringLiteral("GBTCB"));
    Grid = named(new DataGrid(ResultBox), QStringLiteral("DBYGTC"));
    (new QVBoxLayout(ResultBox))->addWidget(Grid);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(rateRow);
    layout->addLayout(periodRow);
    layout->addLayout(buttons);
    layout->addWidget(ResultBox, 1);
    bindKeys();

    host.registerOpener(Opener::StaffCommission, [this] {
        Guard::run([this] { prepare(); });
        exec();
    });
    // Enter is the compute key wherever the focus is; no button takes it as the dialog's default.
    Forms::noAutoDefault(this);
}

QLayout *TFrmYGTC::buildBasisRow()
{
    auto *basisBox = named(new QGroupBox(QStringLiteral("提成方式"), this), QStringLiteral("RBYGTC"));
    auto *basisLayout = new QHBoxLayout(basisBox);
    m_bases = new QButtonGroup(this);
    for (int i = 0; i < 5; ++i) {
        auto *b = new QRadioButton(Commission::BasisCaptions()[i], basisBox);
        m_bases->addButton(b, i);
        basisLayout->addWidget(b);
        BasisItems << b;
    }
    BasisItems[0]->setChecked(true);
    RateEdit = Forms::lineEdit(this, "EdYGTCBL");
    RateEdit->setMaximumWidth(90);
    // Full-width digits and points as in every amount box.
    new AmountFilter(RateEdit);
    auto *rateRow = new QHBoxLayout;
    rateRow->addWidget(basisBox, 1);
    auto *rateLabel = Forms::caption(this, "提成比例");
    rateLabel->setBuddy(RateEdit);
    rateRow->addWidget(rateLabel);
    rateRow->addWidget(RateEdit);
    return rateRow;
}

QLayout *TFrmYGTC::buildPeriodRow()
{
    const QList<YearSource> monthYears{ { QStringLiteral("ypck"), QStringLiteral("出库日期") },
                                        { QStringLiteral("ypRk"), QStringLiteral("入库日期") } };
    Period = new TPeriodSelector(QStringLiteral("RBYGTCSJD"), monthYears, { { QStringLiteral("ypck"), QStringLiteral("出库日期") } },
                                 TPeriodSelector::ByMonth, this);
    const char *periodCaptions[] = { "按日提成", "按月提成", "按年提成", "按时间段提成", "所有时间提成" };
    for (int i = 0; i < 5; ++i)
        Period->Items[i]->setText(QString::fromUtf8(periodCaptions[i]));
    Period->Prompt->setText(QStringLiteral("    请选择"));
    Period->nameParts({ nullptr, "com_seldayYGLR", "com_seltimeYGLR", "cbbcomyearYGLR", nullptr, nullptr, "DateEditFromYGLR",
                        "DateEditToYGLR" });
    WarehouseBox = Forms::editCombo(this, QStringLiteral("comckYG"), 120);
    auto *periodRow = new QHBoxLayout;
    periodRow->addWidget(Period, 1);
    auto *warehouseLabel = Forms::caption(this, "仓    库");
    warehouseLabel->setBuddy(WarehouseBox);
    periodRow->addWidget(warehouseLabel);
    periodRow->addWidget(WarehouseBox);
    return periodRow;
}

QLayout *TFrmYGTC::buildButtonRow()
{
    m_computeButton = Forms::button(this, "BTCSTC", QStringLiteral("产生提成(Enter)"));
    m_exportButton = Forms::button(this, "EXCYGlr", QStringLiteral("导出EXCEL(F8)"));
    m_printButton = Forms::button(this, "BTPrintYGLR", QStringLiteral("打印(F9)"));
    m_closeButton = Forms::button(this, "spSkinButton2", QStringLiteral("关闭(ESC)"));
    return Forms::buttonRow({ m_computeButton, m_exportButton, m_printButton, m_closeButton });
}

void TFrmYGTC::bindKeys()
{
    auto *keys = new KeyPanel(this);
    keys->addControls({ Grid->view(), m_computeButton, m_exportButton, m_printButton, m_closeButton, RateEdit, WarehouseBox,
                        Period->DayEdit, Period->MonthBox, Period->YearBox, Period->FromEdit, Period->ToEdit });
    keys->addControls(QList<QWidget *>(Period->Items.begin(), Period->Items.end()));
    keys->addControls(QList<QWidget *>(BasisItems.begin(), BasisItems.end()));
    keys->bind(Qt::Key_Return, [this] { ComputeClick(); });
    keys->bind(Qt::Key_F8, [this] { ExportClick(); });
    keys->bind(Qt::Key_F9, [this] { PrintClick(); });
    keys->bind(Qt::Key_Escape, [this] { reject(); });

    Guard::connect(m_computeButton, &QPushButton::clicked, this, [this] { ComputeClick(); });
    Guard::connect(m_exportButton, &QPushButton::clicked, this, [this] { ExportClick(); });
    Guard::connect(m_printButton, &QPushButton::clicked, this, [this] { PrintClick(); });
    Guard::connect(m_closeButton, &QPushButton::clicked, this, [this] { reject(); });
    for (QRadioButton *b : Period->Items)
        Guard::connect(b, &QRadioButton::clicked, this, [this] { m_computeButton->setFocus(); });
    Guard::connect(m_bases, &QButtonGroup::idClicked, this, [this] { RateEdit->setFocus(); });
}

int TFrmYGTC::basis() const { return qMax(0, m_bases->checkedId()); }

void TFrmYGTC::setBasis(int basis) { BasisItems[qBound(0, basis, 4)]->setChecked(true); }

void TFrmYGTC::prepare()
{
    SharedLists::fillWarehousesAtDefault(WarehouseBox, SharedLists::WarehouseHead::AllThenMain);
    const IniFile ini(Usettings::iniPath());
    setBasis(Usettings::read(ini, Usettings::RBYGTC));
    RateEdit->setText(Usettings::read(ini, Usettings::EdYGTCBL));
    Period->setItem(qBound(0, Usettings::read(ini, Usettings::RBYGTCSJD), 4));
    ComputeClick();
}

void TFrmYGTC::ComputeClick()
{
    // A rate that is not a number is refused before anything is kept, so the next opening still computes.
    Commission::Request r;
    const QString refusal = Commission::RateRefusal(RateEdit->text(), &r.rate);
    if (!refusal.isEmpty()) {
        Prompt::inform(refusal);
        RateEdit->setFocus();
        return;
    }
    r.basis = basis();
    r.period = ProfitPeriodOf(*Period);   // a month or year that is not one is refused here
    r.warehouse = WarehouseBox->currentText();
    IniFile ini(Usettings::iniPath());
    Usettings::writeBack(ini, Usettings::RBYGTC, r.basis);
    Usettings::writeBack(ini, Usettings::EdYGTCBL, RateEdit->text());
    Usettings::writeBack(ini, Usettings::RBYGTCSJD, Period->item());

    const SqlPiece s = Commission::Build(r);
    const QString label = Commission::PeriodLabel(Period->item(), r.period);
    const QStringList titles = Commission::ColumnTitles(label, r.basis);
    const QStringList &fields = Commission::Fields();
    const int widths[] = { 70, 70, 120, 120, 120, 120, 130, 130 };
    QList<GridColumn> columns;
    for (int i = 0; i < fields.size(); ++i) {
        GridColumn c;
        c.field = fields[i];
        c.title = i >= 2 ? titles[i - 2] : fields[i];
        c.width = widths[i];
        if (i >= 2 && i <= 6)
            c.footer = GridColumn::Footer::Sum;
        // Money to the books' unit at most, so that a total is the sum of its cells as shown.
        if (i >= 2 && i <= 5)
            c.maxDecimals = 4;
        columns << c;
    }
    columns[0].footer = GridColumn::Footer::Text;
    columns[0].footerText = QStringLiteral("合计");
    ResultBox->setTitle(Commission::ListTitle(label));
    Grid->setColumns(columns);
    // Over a year or more the statement reads the whole goods-out table, longer than a glance.
    std::unique_ptr<WaitNotice> notice;
    if (Period->item() == TPeriodSelector::ByYear || Period->item() == TPeriodSelector::ByRange
        || Period->item() == TPeriodSelector::AllTime)
        notice = std::make_unique<WaitNotice>();
    try {
        Grid->setQuery(s.sql, s.values);
    } catch (...) {
        // A statement the books refuse leaves the list empty, not showing the last result.
        Grid->clear();
        throw;
    }
}

void TFrmYGTC::ExportClick()
{
    ShowGridInExcel(ResultBox->title(), *Grid);
}

void TFrmYGTC::PrintClick()
{
    GridPrinter printer(*Grid);
    GridPrintOptions &o = printer.options();
    o.title = ResultBox->title();
    o.textAfter = QStringLiteral("打印日期:") + QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    printer.preview(this);
}
