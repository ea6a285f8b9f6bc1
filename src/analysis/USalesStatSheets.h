// The four sales statistics sheets of the main window: sales by month and by day with their
// bar and line charts, and the sales split among the staff or the customers with a pie chart.
#pragma once

#include "analysis/USalesStats.h"
#include "data/Usettings.h"
#include "shell/Openers.h"

#include <QList>
#include <QWidget>

#include <functional>

class DataGrid;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QHBoxLayout;
class QPushButton;
class QRadioButton;
class SheetHost;
class TPeriodChart;
class TShareChart;
struct GridColumn;
struct MainState;

// What the statistics sheets share: the strip of buttons to the other statistics, the year and
// warehouse lists, the grid with its print and the chart beside it.
class TSalesStatSheet : public QWidget
{
    Q_OBJECT
public:
    QWidget *Page;
    // 员工销售统计, 客户销售统计, 月销售统计, 客户欠款统计, 供货商欠款统计, 日销售统计.
    QList<QPushButton *> Strip;
    DataGrid *Grid;
    QPushButton *PrintButton;   // 打印
    QPushButton *ExcelButton;   // 导出EXCEL
    QList<QRadioButton *> ModeItems;   // 显示方式: 柱状显示 and 曲线显示 or 饼状显示

protected:
    // The two names are those of the strip's buttons to the monthly and the staff sheets.
    TSalesStatSheet(SheetHost &host, QWidget *page, const QString &name, const char *toMonthly, const char *toStaff);

    // The statistic of the boxes: the grid, then the chart of its rows.
    virtual void Statistics() = 0;
    // The chart's display mode as the sheet's choices say.
    virtual void ModeClick() = 0;
    virtual QString chartTitle() const = 0;
    // The boxes as the sheet shows them first.
    virtual void presetFilters() = 0;

    // The show hook (spSkinTabSheet5Show, 6, 9, 10): the column sets emptied, the boxes preset
    // with their change handlers held back, then the statistic once.
    void SheetShow();
    // The strip of sheet buttons, the row of filters and buttons, then the grid beside its chart.
    void layOut(QHBoxLayout *top, QWidget *chart, int gridWidth);
    // The grid, print and export buttons under the given names.
    void makeGrid(const char *grid, const char *print, const char *excel);
    // The group "显示方式" of two choices, the first chosen; choosing one redraws the chart.
    QGroupBox *makeModeGroup(const char *name, const char *first, const char *second);
    // Shows the statement's rows; footers ("合计" under the first column, sums under `sums`) only
    // when there are rows. The statement is built before anything changes, so a refused input
    // leaves the sheet as it was. Returns every row's text of `labelField`, for the chart.
    QStringList load(const SqlPiece &statement, QList<GridColumn> columns, const QStringList &sums,
                     const QString &labelField);
    // Runs `fill` while the boxes' change handlers wait: each change would run the statistic.
    void whileFilling(const std::function<void()> &fill);
    void fillYears(QComboBox *box, const QString &after = QString());

    SheetHost &m_host;
    QGroupBox *ModeGroup = nullptr;   // 显示方式
    bool m_filling = false;   // the boxes are being preset: their change handlers wait

private:
    // The grid print with the chart's title above the rows.
    void printGrid();
    // The grid's rows into a workbook under the chart's title.
    void exportGrid();
};

// Names and settings of the monthly and the daily sheet.
struct PeriodSheetNames {
    bool daily;
    const char *sheet, *year, *month, *warehouse, *yearCaption, *warehouseCaption;
    const char *mode, *content, *grid, *print, *excel, *chart;
    const char *toMonthly, *toStaff;
    Usettings::IntKey modeKey;
    Usettings::BoolKey tickKeys[3];
    Opener opener;
};
extern const PeriodSheetNames MonthlySheetNames;   // spSkinTabSheet6
extern const PeriodSheetNames DailySheetNames;     // spSkinTabSheet10

// The monthly and daily sheets: a year's months or a month's days, with their amounts as bars or lines.
class TPeriodStatSheet : public TSalesStatSheet
{
    Q_OBJECT
public:
    TPeriodStatSheet(const PeriodSheetNames &names, SheetHost &host, QWidget *page);

    QComboBox *YearBox;        // Com_year / comdayyear
    QComboBox *MonthBox;       // comdaymonth; null on the monthly sheet
    QComboBox *WarehouseBox;   // comcktj / comdaycktj
    QList<QCheckBox *> ContentItems;   // CGXSNR / CGDAYXSNR: 实际销售金额, 销售出货金额, 销售退货金额
    TPeriodChart *Chart;       // Chart1 / Chart4

private:
    void buildFilters(QHBoxLayout *top);
    void buildContentGroup();
    void connectHandlers();

    void SheetExit();          // stores the chart settings
    void Statistics() override;   // Com_yearChange / comdayyearClick
    void ModeClick() override;    // RBXSFSClick / RBDAYXSFSClick
    QString chartTitle() const override;
    void presetFilters() override;   // the year, month and warehouse, and the chart's settings

    const PeriodSheetNames &N;
    QGroupBox *ContentGroup;   // CGXSNR / CGDAYXSNR
};

// Names of the staff and the customer sheet.
struct ShareSheetNames {
    ShareBy by;
    const char *sheet, *year, *month, *warehouse, *grid, *print, *excel, *chart;
    const char *mode;          // the customer chart's display mode; null on the staff sheet
    const char *toMonthly, *toStaff;
    Opener opener;
};
extern const ShareSheetNames StaffSheetNames;      // spSkinTabSheet5
extern const ShareSheetNames CustomerSheetNames;   // spSkinTabSheet9

// The staff and customer sheets: each person's sales of a month, a year or all time and their share.
class TShareStatSheet : public TSalesStatSheet
{
    Q_OBJECT
public:
    TShareStatSheet(const ShareSheetNames &names, SheetHost &host, QWidget *page);

    QComboBox *YearBox;        // Com_peryear / comkhtjyear
    QComboBox *MonthBox;       // Com_permonth / comkhtjmonth
    QComboBox *WarehouseBox;   // COMCKYGTJ / comckkhtj
    TShareChart *Chart;        // Chart2 / Chart3

private:
    void Statistics() override;   // Com_peryearChange / comkhtjyearChange
    void ModeClick() override;    // SBKhxstjxsfsClick: 柱状显示, 饼状显示
    QString chartTitle() const override;
    void presetFilters() override;   // FillStaffStatFilters / FillCustomerStatFilters

    const ShareSheetNames &N;
};
