// The accounts' windows that the purchase and sales sheets open: the import, the repayment, the
// quick-add partner dialog and the warehouse dialog, registered on the frame.
#pragma once

class SheetHost;

void RegisterLedgerWindows(SheetHost &host);
