// A part of the test host (HostWith): the stock and profit sheet on its page.
#pragma once

#include "analysis/UStockSheet.h"
#include "shell/SheetHost.h"

struct StockSheets {
    explicit StockSheets(SheetHost &host) : StockSheet(new TStockSheet(host, host.page(Page::StockProfit))) {}
    TStockSheet *StockSheet;
};
