// The tool bar shared by the stock view and the stock per warehouse.
#include "analysis/UStockToolBar.h"

#include "keys/KeyPanel.h"
#include "prompt/Guard.h"
#include "shell/SheetHost.h"
#include "widgets/Forms.h"

#include <QGroupBox>
#include <QPushButton>
#include <QVBoxLayout>

StockToolBar::StockToolBar(SheetHost &host, QWidget *sheet, const QString &title, const char *perWarehouseName,
                           const char *productStockName)
    : m_host(host)
{
    box = new QGroupBox(title, sheet);
    perWarehouse = Forms::button(box, perWarehouseName, QStringLiteral("各仓库库存"));
    productStock = Forms::button(box, productStockName, QStringLiteral("商品库存"));
    // Each lambda captures this while the connection lives as long as `sheet`, so this tool bar
    // must outlive the sheet's buttons, as it does when it is a member of the sheet.
    Guard::connect(perWarehouse, &QPushButton::clicked, sheet, [this] { m_host.open(Opener::WarehouseStock); });
    Guard::connect(productStock, &QPushButton::clicked, sheet, [this] { m_host.open(Opener::StockView); });
}

void StockToolBar::addAlarm(DataGrid *grid, const StockAlarm::Setup &setup)
{
    // Until this runs, alarm stays nullptr, and TStockSheet::alarmed dereferences it, so addAlarm
    // must come before any cell is painted.
    alarm = new StockAlarm(m_host, box, grid, setup);
}

void StockToolBar::bindKeys(KeyPanel *keys, std::function<bool()> stockView)
{
    // stockView is called at each key press, not at binding, so F2's target follows whichever
    // display the sheet shows then.
    keys->bind(Qt::Key_F2, [this, stockView] {
        Guard::run([this, stockView] { m_host.open(stockView() ? Opener::WarehouseStock : Opener::ProductProfit); });
    });
    keys->bind(Qt::Key_F11, [this, stockView] {
        Guard::run([this, stockView] {
            if (stockView())
                m_host.open(Opener::StockView);
        });
    });
}

void PlaceStockSheet(QWidget *sheet, QWidget *page, QWidget *toolBar, QWidget *findPanel, QWidget *grid)
{
    auto *layout = new QVBoxLayout(sheet);
    layout->addWidget(toolBar);
    layout->addWidget(findPanel);
    // Stretch 1 gives the grid all spare height; the tool bar and search panel keep their own
    // size.
    layout->addWidget(grid, 1);
    Forms::fillPage(page, sheet);
}
