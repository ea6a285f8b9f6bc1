// The stock and profit sheet of the main window: stock view and product profit over one grid,
// its presets, the search panel, the stock alarm and the sales-cost switch.
#pragma once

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
    QPushButton *BGGCKKC, *BGGSPKC, *btspygTC, *BTKCSPLR, *btKHLR, *btspyglr;
    QPushButton *BtnFindXSTJ;             // 查询(F5)
    QPushButton *ExcelButton;             // spSkinButton10 导出EXCEL(F8)
    QPushButton *PrintButton;             // spSkinButton9 打印(F9)
    QCheckBox *Rbkcbj;                    // 是否设置库存报警数量
    QWidget *plkcbj;
    QLineEdit *EDKCSL;
    QCheckBox *RBXSCB;                    // 显示销售成本统计
    QComboBox *ckkc;                      // the tool bar's warehouse
    QPushButton *BFindCKCX;               // 确定(Enter)
    QPushButton *SBKCALL;                 // 全部商品本年统计(F6)
    QPushButton *sbqbspbytj;              // 全部商品本月统计(F7)

    // Search panel.
    QWidget *PanelFind;
    QComboBox *Com_productClassXSTJ, *Com_productXSTJ, *Com_modelXSTJ, *Com_numberXSTJ;
    QComboBox *Com_kh2, *Com_chr2;
    QGroupBox *AKCCX;
    QList<QCheckBox *> StockSignItems;    // above zero, zero, below zero
    TPeriodSelector *Period;              // RB_SeltimeTypeXstj
    QComboBox *comckkc;
    QGroupBox *RGCKIFALL;
    QRadioButton *OnlyWarehouse, *WithAllWarehouses;   // items 0 and 1
    QPushButton *ButXstjFind, *CancelFind, *SBbykc;     // 查询(F6), 取消(ESC), 全部商品本月统计(F2)

    DataGrid *DBGridEh3;

    // Entering a display (SBKCCKClick, SBKCLRClick).
    void EnterStockView();
    void EnterProductProfit();

    void BtnFindXSTJClick();              // opens the search panel
    void ButXstjFindClick();              // runs the query
    void CancelFindClick();
    void sbqbspbytjClick();               // this month, tool bar warehouse
    void SBKCALLClick();                  // this year, tool bar warehouse
    void BFindCKCXClick();                // this month, tool bar warehouse
    void SBbykcClick();                   // this month, the search panel's warehouse
    void PrintClick();                    // 打印(F9): the report of the rows shown or chosen
    void AKCCXClick();

    // The cascading product boxes of the search panel.
    void ClassClick();
    void NameClick();
    void ModelClick();
    void CodeChange();
    struct ProductBoxes productBoxes() const;

    void RbkcbjClick();
    void EDKCSLChange();
    void EDKCSLExit();
    void RBXSCBClick();

    // The alarm threshold in force: the last number the box held, 1 before any.
    double alarmThreshold() const { return m_threshold; }
    // Whether a cell is painted red by the stock alarm.
    bool alarmed(int row, const QString &field) const;

private:
    MainState &S() const;
    void enter(bool stockView);
    void setPeriodKind(int item);
    void runPreset(bool fromToolBar, int periodItem);
    void fillWarehouseChoice(QComboBox *box);
    void layoutColumns(QList<GridColumn> &columns) const;
    void salesCostWidths(QList<GridColumn> &columns) const;
    void applyColumns(const QList<GridColumn> &columns);
    void formatMoneyColumns();
    void settingsIntoControls();
    void storeSettings();
    void takeThreshold(const QString &text);

    SheetHost &m_host;
    class QAbstractItemDelegate *m_money = nullptr;
    KeyPanel *m_keys = nullptr;
    KeyPanel *m_findKeys = nullptr;
    double m_threshold = 1;
    bool m_hasStock = false;
    bool m_settingControls = false;
};
