// The stock per warehouse sheet's query on the large books spread over twenty warehouses.
#pragma once

#include <QString>

// Prints "bench stock_per_warehouse_20w_<size> median_ms=<x>". The twenty-warehouse copy of the
// books is made once beside them and kept; the shared connection is left on that copy.
void benchWarehouseStock(qint64 rows, const QString &size, int repeat);
