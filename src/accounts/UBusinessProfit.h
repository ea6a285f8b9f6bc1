// The business-profit summary under the income and expense sheet: business income and expense
// beside the money of purchases and sales and the product profit, for a period and a warehouse.
#pragma once

#include "data/UPeriod.h"
#include "data/USoldUnitCost.h"

#include <QDate>
#include <QGroupBox>
#include <QString>
#include <QStringList>

#include <optional>

class ColumnFit;
class DataGrid;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QPushButton;
class TPeriodSelector;
struct GridPrintOptions;

// The period of a profit figure: the days inside it, and the day before which purchases count
// towards the cost up to its end.
struct ProfitPeriod {
    std::optional<DateRange> range;   // none: all time
    QDate endBefore;                  // unused for all time
};
// Throws AppError when a typed month or year is not one.
ProfitPeriod ProfitPeriodOf(const TPeriodSelector &selector);

// The days of the period on a date column, and the days before its end (all days for all time).
SqlConditions PeriodInside(const ProfitPeriod &p, const QString &column);
SqlConditions PeriodUpToEnd(const ProfitPeriod &p, const QString &column);
// The cost chain of a profit figure: purchases of the period and up to its end, and the sales of
// the period, each in the warehouse of `inWarehouse`.
UnitCostSpec ProfitCostSpec(CostUser user, const ProfitPeriod &p, const SqlConditions &inWarehouse);

// The warehouse condition of a warehouse box: none for 所有仓库, else rows of that name (the empty
// name for an empty box), on `column`.
SqlConditions WarehouseCondition(const QString &boxText, const QString &column = QStringLiteral("仓库"));

struct BusinessProfitRequest {
    ProfitPeriod period;
    QString warehouse;   // CBZZSYCK as typed
};

// The eleven columns of the one-row result, in order.
const QStringList &BusinessProfitFields();
// One statement for the one row.
SqlPiece BuildBusinessProfit(const BusinessProfitRequest &request);

class TBusinessProfitPanel : public QGroupBox
{
    Q_OBJECT
public:
    explicit TBusinessProfitPanel(QWidget *parent = nullptr);

    TPeriodSelector *Period;     // RB_SeltimeTypeLR
    QComboBox *WarehouseBox;     // CBZZSYCK
    QPushButton *QueryButton;    // btncxsz
    QPushButton *ExportButton;   // SBZZSYEXC
    DataGrid *Grid;              // DBGridEh7

    // The sheet's preparation: the warehouse list preset to the default warehouse, the period's
    // inputs set up again, and the query.
    void Prepare();
    void PeriodClick();        // RB_SeltimeTypeLRClick
    void QueryClick();         // btncxszClick
    // The print names the warehouse the figures shown were computed for: the box may have been changed since.
    GridPrintOptions PrintOptions() const;

private:
    QLabel *buildExplanation();
    void buildPeriod();
    // The period, the warehouse and the buttons in one row, and the formula line under them.
    QHBoxLayout *buildControls();
    void buildGrid();
    void layOut(QLabel *explanation, QHBoxLayout *controls);
    void connectHandlers();
    void ExportClick();        // SBZZSYEXCClick
    void PrintClick();         // SBPrintZZSYClick

    QPushButton *m_printButton;  // SBPrintZZSY
    QLabel *m_formulaLabel;      // spSkinStdLabel10
    ColumnFit *m_fit;
    QString m_shownWarehouse;    // that the shown figures were computed for
};
