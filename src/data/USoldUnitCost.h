// The unit cost of the goods sold in a period only: the sold products first, then the goods-in
// rows of just those products, so a short period reads little of the books.
#pragma once

#include "data/UUnitCost.h"

// Columns: the four key columns, 单件成本, 出库数量1 and 出库金额1, then the aliases of `soldExtra`,
// further sums of the goods-out pass. One row per product sold under spec.sold.
SqlPiece SoldUnitCostTable(const UnitCostSpec &spec, const QList<NamedSum> &soldExtra = {});
