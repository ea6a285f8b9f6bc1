// The openers of the sheets and windows: which right or restriction each tests, the text it
// refuses with, and what it sets before testing. Each one's original handler is in its comment.
#pragma once

#include "shell/MainState.h"

#include <QList>

enum class Opener {
    PurchaseGoods,                // 采购进货 (tool bar) (SBCgjh)
    PurchaseGoodsMenu,            // 采购进货 (menu) (MenuItem1)
    PurchaseReturn,               // 采购退货 (MenuItem2)
    SalesGoods,                   // 销售出货 (tool bar) (SBXsch)
    SalesGoodsMenu,               // 销售出货 (menu) (MenuItem3)
    SalesReturn,                  // 销售退货 (MenuItem4)
    StockView,                    // 库存查看 / 商品库存 (SBKCCK)
    WarehouseStock,               // 各仓库库存 (BGGCKKC)
    ProductProfit,                // 商品利润 (SBKCLR)
    CustomerProfit,               // 客户利润 (MenuKHLR)
    StaffProfit,                  // 员工销售业绩 (MenuYGLR)
    StaffCommission,              // 员工提成 (BTYGTC)
    Warehouses,                   // 仓库管理 (SBCKGL)
    Transfers,                    // 仓库调拨 (SBCKDB)
    IncomeExpense,                // 其他收支 (SBSZ)
    MonthlySales,                 // 月销售统计 (N1)
    DailySales,                   // 日销售统计 (NRXSTJ)
    StaffSales,                   // 员工销售统计 (N2)
    CustomerSales,                // 客户销售统计 (NKHXSTJ)
    CustomerArrears,              // 客户欠款还款统计 (KHQKTJ)
    SupplierArrears,              // 供货商欠款还款统计 (GHSQKTJ)
    CustomerArrearsFromSales,     // 客户欠款还款统计, from the sales sheet's repayment button (MenuItem9)
    SupplierArrearsFromPurchase,  // 供货商欠款还款统计, from the purchase sheet's repayment button (MenuItem11)
    RepaySupplier,                // 还供货商款 on the purchase sheet (btncghk)
    CustomerRepays,               // 客户还款 on the sales sheet (btnhyhk)
    Customers,                    // 客户管理 (SBKhgl)
    Suppliers,                    // 供货商管理 (MenuItem6)
    OtherParties,                 // 往来单位管理 (Menuwldw)
    OtherPartiesFromIncome,       // 往来单位管理, from the income and expense sheet (WLDWGL)
    SuppliersFromPurchase,        // 供货商管理, from the purchase sheet (BTGHSGL)
    CustomersFromSales,           // 客户管理, from the sales sheet (btkhgl)
    Staff,                        // 员工管理 (SBYGGL)
    SmsBroadcast,                 // 短信群发 (NQFDX)
    SystemSettings,               // 系统设置 (NXTSZ)
    About,                        // 关于 (N7)
    OnlineUpdate,                 // 在线升级 (NZXSJ)
    Count
};

struct OpenerRule {
    enum class Test {
        None,         // opens for everyone
        Right,        // refused with "对不起，您无此权限" without the right
        Restriction,  // refused with "您无此权限。" under the restriction
    };
    enum class Before {
        Nothing,
        ResetModes,   // both ledger modes to 0, also when refused
        Prepare,      // the opener's own preparation runs before the test
    };

    Opener opener;
    const char *handler;
    Test test;
    bool UserRights::*flag;  // the right or restriction tested; null for Test::None
    Before before;
    Opener runs;             // an opener that only runs another names it here; else itself

    // True when the user may open it.
    bool passes(const UserRights &rights) const;
    // The text shown when it is refused.
    QString refusal() const;
};

// Every opener, in the order of the enum.
const QList<OpenerRule> &OpenerTable();
const OpenerRule &RuleOf(Opener opener);

extern const QString NoRightText;            // 对不起，您无此权限
extern const QString NoRightRestrictedText;  // 您无此权限。

class QAbstractButton;
class QWidget;
// The test of a button that changes or deletes a chosen row: under the edit restriction the
// button is disabled, the refusal shown, and false returned.
bool MayChangeRows(bool noEditRight, QAbstractButton *button, QWidget *parent = nullptr);
