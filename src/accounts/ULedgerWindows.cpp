// The accounts' windows that the purchase and sales sheets open, registered on the frame.
#include "accounts/ULedgerWindows.h"

#include "accounts/UDREXECEL.h"
#include "accounts/UFrmWLDW.h"
#include "accounts/UHK.h"
#include "accounts/Uckgl.h"
#include "shell/SheetHost.h"

void RegisterLedgerWindows(SheetHost &host)
{
    host.ledgerWindows.importRecords = [&host](bool purchase) {
        return ExcelImport(host, purchase ? ImportSource::Purchase : ImportSource::Sales);
    };
    host.ledgerWindows.repay = [&host](bool supplier) { return OpenRepayment(host, supplier); };
    host.ledgerWindows.addPartner = QuickAddPartner;
    host.ledgerWindows.addWarehouse = AddWarehouseByDialog;
}
