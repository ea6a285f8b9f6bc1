// What the stock view and the stock per warehouse share: the tool bar with the buttons that go
// from one sheet to the other, the stock alarm over the sheet's grid, those two keys, and the
// sheet's place on its page.
#pragma once

#include "analysis/UStockAlarm.h"

#include <functional>

class DataGrid;
class KeyPanel;
class QGroupBox;
class QPushButton;
class QWidget;
class SheetHost;

class StockToolBar
{
public:
    // The group and its first two buttons, 各仓库库存 and 商品库存, which open those sheets.
    StockToolBar(SheetHost &host, QWidget *sheet, const QString &title, const char *perWarehouseName,
                 const char *productStockName);

    // The alarm's controls join the tool bar; it paints `grid` from now on.
    void addAlarm(DataGrid *grid, const StockAlarm::Setup &setup);
    // F2 to stock per warehouse and F11 to the stock view, while `stockView` holds; otherwise F2
    // goes on to product profit and F11 does nothing.
    void bindKeys(KeyPanel *keys, std::function<bool()> stockView);

    QGroupBox *box;
    QPushButton *perWarehouse;
    QPushButton *productStock;
    StockAlarm *alarm = nullptr;

private:
    SheetHost &m_host;
};

// The tool bar, the search panel and the grid, top to bottom, filling the sheet, which fills its page.
void PlaceStockSheet(QWidget *sheet, QWidget *page, QWidget *toolBar, QWidget *findPanel, QWidget *grid);
