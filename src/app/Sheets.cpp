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

void BuildSheets(SheetHost &host)
{
    new TStaffSheet(host, host.page(QStringLiteral("spSkinTabSheet4")));
    RegisterLedgerWindows(host);
    new TLedgerSheet(true, host, host.page(QStringLiteral("spSkinTabSheet1")));
    new TLedgerSheet(false, host, host.page(QStringLiteral("spSkinTabSheet2")));
    new TStockSheet(host, host.page(QStringLiteral("spSkinTabSheet3")));
    new TPartnerSheet(host, host.page(QStringLiteral("spSkinTabSheet7")));
    new TIncomeSheet(host, host.page(QStringLiteral("spSkinTabSheet8")));
    new TFrmCK(host);
    new TFrmCKDB(host);
    new TFrmYGTC(host);
    new TWarehouseStockSheet(host, host.page(QStringLiteral("TabSheetGCKKC")));
    RegisterSmsWindows(host);
    RegisterArrearsOpeners(host);
    new TPeriodStatSheet(MonthlySheetNames, host, host.page(QStringLiteral("spSkinTabSheet6")));
    new TPeriodStatSheet(DailySheetNames, host, host.page(QStringLiteral("spSkinTabSheet10")));
    new TShareStatSheet(StaffSheetNames, host, host.page(QStringLiteral("spSkinTabSheet5")));
    new TShareStatSheet(CustomerSheetNames, host, host.page(QStringLiteral("spSkinTabSheet9")));
    BuildProfitSheets(host);
}
