// A part of the test host (HostWith): the purchase and sales sheets on their pages.
#pragma once

#include "ledger/ULedgerSheet.h"
#include "shell/SheetHost.h"

struct LedgerSheets {
    explicit LedgerSheets(SheetHost &host)
        : PurchaseSheet(new TLedgerSheet(true, host, host.page(Page::Purchase))),
          SalesSheet(new TLedgerSheet(false, host, host.page(Page::Sales)))
    {
    }
    TLedgerSheet *PurchaseSheet;
    TLedgerSheet *SalesSheet;
};
