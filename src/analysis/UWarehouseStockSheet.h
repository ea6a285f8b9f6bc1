// The sheet "各仓库库存" of the main window: one row per product with its stock in each chosen
// warehouse, their sum and the stock over all warehouses; its filter panel, presets, alarm and print.
#pragma once

#include "analysis/UStockToolBar.h"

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
struct GridColumn;
struct GridPrintOptions;

class TWarehouseStockSheet : public QWidget
{
    Q_OBJECT
public:
    TWarehouseStockSheet(SheetHost &host, QWidget *page);

    QWidget *Page;                        // TabSheetGCKKC

    // Tool bar.
    QCheckBox *AlarmCheck;                // RbCKkcbj 是否设置库存报警数量
    QWidget *AlarmPanel;                  // plGCKkcbj
    QLineEdit *AlarmCountEdit;            // EDGCKKCSL

    // Filter panel.
    QWidget *FindPanel;                   // PaneLfindck
    QComboBox *FindCodeBox;               // Com_numberGCKKC
    QGroupBox *WarehouseGroup;            // 按仓库查询
    QList<QCheckBox *> WarehouseItems;    // RCGcklb: one item per warehouse, ten to a row
    QPushButton *SearchButton;            // btfindckkc 查询(F5)

    DataGrid *Grid;                       // DGCK

    void OpenFindClick();                 // BTCXGCKkcClick
    void SearchClick();                   // btfindckkcClick: the query of the panel
    void AllProductsClick();              // BTSYSPKCClick

    // The stock alarm: RbCKkcbjClick, EDGCKKCSLChange and DGCKDrawColumnCell, by the total.
    const StockAlarm &alarm() const { return *m_tools.alarm; }
    // Whether a cell is painted red by the stock alarm.
    bool alarmed(int row, const QString &field) const { return m_tools.alarm->alarmed(row, field); }

    // The warehouses the check group lists, in its order, and those ticked.
    QStringList warehouses() const;
    QStringList tickedWarehouses() const;
    // The page texts of the grid print.
    static GridPrintOptions printOptions();

private:
    // The constructor's steps.
    void buildToolBar();
    void buildFindPanel();
    void buildProductGroup();
    void buildWarehouseGroup();
    void connectHandlers();
    void bindKeys();

    void enter();
    void fillWarehouseChecks(const QStringList &names);
    void layoutFindPanel();
    void search(bool allProducts);
    // A warehouse column starts as narrow as the sheet always had it; one whose name or sum
    // would be cut short is widened to show it whole.
    void widenCutColumns(QList<GridColumn> columns);

    void CancelFindClick();               // BtnESCCKKCClick
    void TickAllClick();                  // DCKQBxzClick
    void UntickAllClick();                // DCKQBbxClick
    void AllWarehousesClick();            // BTALLCKKCClick
    void PrintClick();                    // BtprintGCKKCClick
    // The cascading product boxes of the filter panel.
    struct ProductBoxes productBoxes() const;
    void ModelClick();

    SheetHost &m_host;
    StockToolBar m_tools;                 // "各仓库库存": bGCKkc (F2), bGspkc (F11)
    QPushButton *OpenFindButton;          // BTCXGCKkc 查询(F5)
    QPushButton *AllWarehousesButton;     // BTALLCKKC 显示所有仓库库存(F6)
    QPushButton *AllProductsButton;       // BTSYSPKC 显示所有商品库存(F7)
    QPushButton *PrintButton;             // BtprintGCKKC 打印(F9)
    QGroupBox *ProductGroup;              // 按商品内容查询
    QComboBox *FindClassBox;              // Com_productClassGckkc
    QComboBox *FindProductBox;            // Com_productGCKKC
    QComboBox *FindModelBox;              // Com_modelGCKKC
    QWidget *WarehouseChecks;             // RCGcklb
    QPushButton *TickAllButton;           // DCKQBxz 选中全部仓库(F2)
    QPushButton *UntickAllButton;         // DCKQBbx 取消全部仓库(F3)
    QPushButton *CancelFindButton;        // BtnESCCKKC 取消(ESC)
    KeyPanel *m_keys = nullptr;
    KeyPanel *m_findKeys = nullptr;
};
