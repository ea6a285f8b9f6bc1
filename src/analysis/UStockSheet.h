// The stock and profit sheet of the main window: stock view and product profit over one grid,
// its presets, the search panel, the stock alarm and the sales-cost switch.
#pragma once

#include "analysis/UStockProfit.h"
#include "analysis/UStockToolBar.h"

#include <QList>
#include <QWidget>

class DataGrid;
class KeyPanel;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class SheetHost;
class TPeriodSelector;
struct GridColumn;
struct MainState;

class TStockSheet : public QWidget
{
    Q_OBJECT
public:
    TStockSheet(SheetHost &host, QWidget *page);

    QWidget *Page;

    // Tool bar.
    QGroupBox *ToolBox;                   // spSkinGroupBox19: "库存查看" or "商品利润"
    QPushButton *PerWarehouseButton;      // BGGCKKC 各仓库库存
    QPushButton *ProductStockButton;      // BGGSPKC 商品库存
    QPushButton *ProfitByCustomerButton;  // btKHLR 按客户统计利润
    QCheckBox *AlarmCheck;                // Rbkcbj 是否设置库存报警数量
    QWidget *AlarmPanel;                  // plkcbj
    QLineEdit *AlarmCountEdit;            // EDKCSL
    QCheckBox *SalesCostCheck;            // RBXSCB 显示销售成本统计
    QComboBox *WarehouseBox;              // ckkc

    // Search panel.
    QWidget *FindPanel;                   // PanelFind
    QComboBox *FindClassBox;              // Com_productClassXSTJ
    QComboBox *FindProductBox;            // Com_productXSTJ
    QComboBox *FindModelBox;              // Com_modelXSTJ
    QComboBox *FindCodeBox;               // Com_numberXSTJ
    QComboBox *FindCustomerBox;           // Com_kh2
    QComboBox *FindOperatorBox;           // Com_chr2
    QList<QCheckBox *> StockSignItems;    // AKCCX: above zero, zero, below zero
    TPeriodSelector *Period;              // RB_SeltimeTypeXstj
    QComboBox *FindWarehouseBox;          // comckkc
    QRadioButton *WithAllWarehouses;      // RGCKIFALL1
    QPushButton *SearchButton;            // ButXstjFind 查询(F6)

    DataGrid *Grid;                       // DBGridEh3

    void OpenFindClick();                 // BtnFindXSTJClick: opens the search panel
    void SearchClick();                   // ButXstjFindClick: runs the query of the panel
    void MonthPresetClick();              // sbqbspbytjClick: this month, tool bar warehouse
    void FindMonthPresetClick();          // SBbykcClick: this month, the search panel's warehouse

    // The cascading product boxes of the search panel.
    void ClassClick();
    void NameClick();
    void ModelClick();

    // Whether the stock view shows, rather than product profit.
    bool stockView() const { return m_stockView; }
    // The texts of the last query's titles.
    const StockProfitCaptions &captions() const { return m_captions; }
    // Whether a cell is painted red by the stock alarm.
    bool alarmed(int row, const QString &field) const { return m_tools.alarm->alarmed(row, field); }

private:
    // The constructor's steps.
    void buildToolButtons();
    void buildGrid();
    void buildToolOptions();
    void buildFindPanel();
    QWidget *buildProductGroup();
    QWidget *buildPeopleGroup();
    QWidget *buildStockSignGroup();
    QWidget *buildPeriodGroup();
    QWidget *buildWarehouseGroup();
    void setGridColumns();
    void connectHandlers();
    void bindKeys();
    void bindFindKeys();

    MainState &S() const;
    // Entering a display (SBKCCKClick, SBKCLRClick).
    void enter(bool stockView);
    void setPeriodKind(int item);
    void runPreset(bool fromToolBar, int periodItem);
    void search(bool allProducts);
    void layoutColumns(QList<GridColumn> &columns) const;
    void salesCostWidths(QList<GridColumn> &columns) const;
    void applyColumns(const QList<GridColumn> &columns);
    void settingsIntoControls();

    void CancelFindClick();
    void YearPresetClick();               // SBKCALLClick: this year, tool bar warehouse
    void WarehouseOkClick();              // BFindCKCXClick: this month, tool bar warehouse
    void PrintClick();                    // 打印(F9): the report of the rows shown or chosen
    void ExcelClick();                    // 导出EXCEL(F8): the grid's shown columns
    void StockSignClick();                // AKCCXClick
    void CodeChange();
    struct ProductBoxes productBoxes() const;
    void SalesCostClick();                // RBXSCBClick

    SheetHost &m_host;
    StockToolBar m_tools;
    QPushButton *CommissionButton;        // btspygTC 员工提成
    QPushButton *ProfitByProductButton;   // BTKCSPLR 按商品统计利润
    QPushButton *ProfitByStaffButton;     // btspyglr 按员工统计利润
    QPushButton *OpenFindButton;          // BtnFindXSTJ 查询(F5)
    QPushButton *ExcelButton;             // spSkinButton10 导出EXCEL(F8)
    QPushButton *PrintButton;             // spSkinButton9 打印(F9)
    QPushButton *WarehouseOkButton;       // BFindCKCX 确定(Enter)
    QPushButton *YearPresetButton;        // SBKCALL 全部商品本年统计(F6)
    QPushButton *MonthPresetButton;       // sbqbspbytj 全部商品本月统计(F7)
    QRadioButton *OnlyWarehouse;          // RGCKIFALL0
    QPushButton *CancelFindButton;        // spSkinButton11 取消(ESC)
    QPushButton *FindMonthPresetButton;   // SBbykc 全部商品本月统计(F2)

    KeyPanel *m_keys = nullptr;
    KeyPanel *m_findKeys = nullptr;
    bool m_settingControls = false;
    bool m_stockView = false;             // the stock view, else product profit
    StockProfitCaptions m_captions;
};
