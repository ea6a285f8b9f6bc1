// Stock per warehouse: the warehouses on the books, the title of each one's stock column, and
// the stock of every product in each chosen warehouse beside its stock over all warehouses.
#pragma once

#include "data/ULookup.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// Every warehouse named by goods-in, goods-out or either side of a transfer, once each (names
// that differ only in case are one), sorted; rows without a name count as the empty name.
QStringList WarehousesOnBooks();

// The ticked warehouses that the books still name, in the books' order.
QStringList WarehousesShown(const QStringList &ticked);

// A warehouse's column label: the trimmed name without ? - blank / \ % . ( ) *, with "XTT"
// before a leading digit.
QString WarehouseLabel(const QString &name);
// The titles of the stock columns, "各仓库库存数|" + the label shown without its "XTT"; two
// warehouses whose labels coincide are told apart by their names, and by their place when even
// those read alike.
QStringList WarehouseStockTitles(const QStringList &warehouses);

struct WarehouseStockRequest {
    ProductKey product;       // the four product boxes as typed
    bool allProducts = false; // AllProductsQuery: the boxes are ignored
    QStringList warehouses;   // the ticked warehouses; those no longer on the books are left out
};

struct WarehouseStockRow {
    QStringList key;          // 商品大类, 商品名称, 商品规格, 商品编码; a missing text reads empty
    QList<double> stock;      // per shown warehouse
    double total = 0;         // over all warehouses
};

struct WarehouseStock {
    QStringList warehouses;         // shown, in the order of the books' list
    QList<WarehouseStockRow> rows;  // every product of the books under the filter, in key order
};

// One pass over each ledger table grouped by product, with a sum per warehouse beside each product.
WarehouseStock ComputeWarehouseStock(const WarehouseStockRequest &request);

// The field of a shown warehouse's stock column; the label is only its title.
QString WarehouseStockField(int index);

// The result as a table that the grid shows, sorts and prints: the key, one column per shown
// warehouse, 查询仓库累计库存数 when `chosenSum`, and 所有仓库累计库存数. It lives in a
// database of its own in memory, never in the user's file; returns the statement that lists it.
struct WarehouseStockTable {
    QString sql;
    QSqlDatabase db;
};
// The grid must have let go of the previous table (DataGrid::clear) before this is called.
WarehouseStockTable StoreWarehouseStock(const WarehouseStock &stock, bool chosenSum);
