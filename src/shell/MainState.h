// What several folders share of the run: the user and rights, the ledger modes, the partner type
// a ledger sheet hands to the partner windows, and the stock captions the print host reads.
#pragma once

#include <QString>
#include <QVariantList>

// A list's query as it was last loaded, with its bound values, so that a reload repeats it exactly.
struct KeptQuery {
    QString sql;
    QVariantList values;
    bool isEmpty() const { return sql.isEmpty(); }
};

struct UserRights {
    // Rights.
    bool rkright = false;      // purchase sheet
    bool ckright = false;      // sales sheet
    bool ckdbright = false;    // transfers
    bool kcright = false;      // stock view
    bool splrright = false;    // profit
    bool SZright = false;      // income and expense
    bool yhright = false;      // staff
    bool khglright = false;    // partners
    bool statright = false;    // statistics
    bool Sjbfright = false;    // backup (kept, not tested)
    bool Sjhyright = false;    // restore (kept, not tested)
    bool Zxsjright = false;    // online update
    // Restrictions: they take effect when true.
    bool noeditright = false;
    bool nohkright = false;
    bool Nockqtyhright = false;
    bool ggyhright = false;
    bool dbright = false;
};

struct MainState {
    QString LoginId;
    QString UserDisplayName;
    UserRights R;

    int PurchaseMode = 0;       // 0 none, 1 goods in, 2 purchase return
    int SalesMode = 0;          // 0 none, 1 goods out, 2 sales return
    int PartnerType = 0;        // Peotype of the partner kind

    // Set by the stock and profit sheets, printed by the print host.
    QString PeriodCaption;
    QString SalesPeriodCaption;
    QString FilterCaption;
    QString WarehouseCaption;
};

// The one state of the run; the main window's creation resets it.
MainState &State();

// Reads the user's display name, rights and restrictions from userinfo. A name without a row
// holds no right, except the built-in super user, who holds all twelve and no restriction.
void LoadUserRights(const QString &loginId, MainState &state);
