// The sheet "各仓库库存" of the main window: one row per product with its stock in each chosen
// warehouse, their sum and the stock over all warehouses; its filter panel, presets, alarm and print.
#pragma once

#include "analysis/UStockAlarm.h"

#include <QList>
#include <QStringList>
#include <QWidget>

class DataGrid;
class KeyPanel;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class SheetHost;
struct GridPrintOptions;
struct MainState;

class TWarehouseStockSheet : public QWidget
{
    Q_OBJECT
public:
    TWarehouseStockSheet(SheetHost &host, QWidget *page);

    QWidget *Page;                        // TabSheetGCKKC

    // Tool bar.
    QGroupBox *ToolBox;                   // "各仓库库存"
    QPushButton *PerWarehouseButton;      // bGCKkc 各仓库库存: this sheet again (F2)
    QPushButton *ProductStockButton;      // bGspkc 商品库存: the stock view (F11)
    QPushButton *OpenFindButton;          // BTCXGCKkc 查询(F5)
    QPushButton *AllWarehousesButton;     // BTALLCKKC 显示所有仓库库存(F6)
    QPushButton *AllProductsButton;       // BTSYSPKC 显示所有商品库存(F7)
    QPushButton *PrintButton;             // BtprintGCKKC 打印(F9)
    QCheckBox *AlarmCheck;                // RbCKkcbj 是否设置库存报警数量
    QWidget *AlarmPanel;                  // plGCKkcbj
    QLineEdit *AlarmCountEdit;            // EDGCKKCSL

    // Filter panel.
    QWidget *FindPanel;                   // PaneLfindck
    QGroupBox *ProductGroup;              // 按商品内容查询
    QComboBox *FindClassBox;              // Com_productClassGckkc
    QComboBox *FindProductBox;            // Com_productGCKKC
    QComboBox *FindModelBox;              // Com_modelGCKKC
    QComboBox *FindCodeBox;               // Com_numberGCKKC
    QGroupBox *WarehouseGroup;            // 按仓库查询
    QWidget *WarehouseChecks;             // RCGcklb: one item per warehouse, ten to a row
    QList<QCheckBox *> WarehouseItems;
    QPushButton *TickAllButton;           // DCKQBxz 选中全部仓库(F2)
    QPushButton *UntickAllButton;         // DCKQBbx 取消全部仓库(F3)
    QPushButton *SearchButton;            // btfindckkc 查询(F5)
    QPushButton *CancelFindButton;        // BtnESCCKKC 取消(ESC)

    DataGrid *Grid;                       // DGCK

    void OpenFindClick();                 // BTCXGCKkcClick
    void CancelFindClick();               // BtnESCCKKCClick
    void TickAllClick();                  // DCKQBxzClick
    void UntickAllClick();                // DCKQBbxClick
    void SearchClick();                   // btfindckkcClick: the query
    void AllProductsClick();              // BTSYSPKCClick
    void AllWarehousesClick();            // BTALLCKKCClick
    void PrintClick();                    // BtprintGCKKCClick

    // The cascading product boxes of the filter panel.
    void ClassClick();
    void NameClick();
    void ModelClick();
    void CodeChange();

    // The stock alarm: RbCKkcbjClick, EDGCKKCSLChange and DGCKDrawColumnCell, by the total.
    StockAlarm *Alarm;
    // Whether a cell is painted red by the stock alarm.
    bool alarmed(int row, const QString &field) const { return Alarm->alarmed(row, field); }

    // The warehouses the check group lists, in its order, and those ticked.
    QStringList warehouses() const;
    QStringList tickedWarehouses() const;
    // The page texts of the grid print.
    static GridPrintOptions printOptions();

private:
    MainState &S() const;
    void enter();
    void fillWarehouseChecks(const QStringList &names);
    void layoutFindPanel();

    SheetHost &m_host;
    KeyPanel *m_keys = nullptr;
    KeyPanel *m_findKeys = nullptr;
};
