// The one list of the sheets and windows that the program builds.
#include "app/Sheets.h"

#include "accounts/UGHSqkhk.h"
#include "accounts/UIncomeSheet.h"
#include "accounts/ULedgerWindows.h"
#include "accounts/UPartnerSheet.h"
#include "accounts/UYGTC.h"
#include "accounts/Uck.h"
#include "accounts/Uckdb.h"
#include "analysis/UProfitSheets.h"
#include "analysis/USalesStatSheets.h"
#include "analysis/UStockSheet.h"
#include "analysis/UWarehouseStockSheet.h"
#include "app/UStaffSheet.h"
#include "ledger/ULedgerSheet.h"
#include "shell/SheetHost.h"
#include "sms/UQFDXPT.h"

// Each sheet's constructor registers its own openers and hooks with the host, so this order is
// also the order of registration.
void BuildSheets(SheetHost &host)
{
    new TStaffSheet(host, host.page(Page::Staff));
    RegisterLedgerWindows(host);
    // The flag picks which ledger the sheet handles: true for the Purchase page, false for the
    // Sales page.
    new TLedgerSheet(true, host, host.page(Page::Purchase));
    new TLedgerSheet(false, host, host.page(Page::Sales));
    new TStockSheet(host, host.page(Page::StockProfit));
    new TPartnerSheet(host, host.page(Page::Partners));
    new TIncomeSheet(host, host.page(Page::Income));
    // These three get the host but no page.
    new TFrmCK(host);
    new TFrmCKDB(host);
    new TFrmYGTC(host);
    // Its QWidget parent is the page, which therefore owns it.
    new TWarehouseStockSheet(host, host.page(Page::WarehouseStock));
    RegisterSmsWindows(host);
    RegisterArrearsOpeners(host);
    // One sheet class serves both pages; the name set passed in decides which figures it shows.
    new TPeriodStatSheet(MonthlySheetNames, host, host.page(Page::MonthlyStats));
    new TPeriodStatSheet(DailySheetNames, host, host.page(Page::DailyStats));
    new TShareStatSheet(StaffSheetNames, host, host.page(Page::StaffStats));
    new TShareStatSheet(CustomerSheetNames, host, host.page(Page::CustomerStats));
    BuildProfitSheets(host);
}
