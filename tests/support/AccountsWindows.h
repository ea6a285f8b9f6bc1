// A part of the test host (HostWith): the accounts' windows that the ledger sheets open (import,
// repayment, quick-add partner and warehouse), registered as the program registers them.
#pragma once

#include "accounts/ULedgerWindows.h"
#include "shell/SheetHost.h"

struct AccountsWindows {
    explicit AccountsWindows(SheetHost &host) { RegisterLedgerWindows(host); }
};
