// The openers of the sheets and windows: which right or restriction each tests, the text
// it refuses with, and what it sets before testing. Named after their handlers.
#pragma once

#include "shell/MainState.h"

#include <QList>

enum class Opener {
    SBCgjh,       // 采购进货 (tool bar)
    MenuItem1,    // 采购进货 (menu)
    MenuItem2,    // 采购退货
    SBXsch,       // 销售出货 (tool bar)
    MenuItem3,    // 销售出货 (menu)
    MenuItem4,    // 销售退货
    SBKCCK,       // 库存查看 / 商品库存
    BGGCKKC,      // 各仓库库存
    SBKCLR,       // 商品利润
    MenuKHLR,     // 客户利润
    MenuYGLR,     // 员工销售业绩
    BTYGTC,       // 员工提成
    SBCKGL,       // 仓库管理
    SBCKDB,       // 仓库调拨
    SBSZ,         // 其他收支
    N1,           // 月销售统计
    NRXSTJ,       // 日销售统计
    N2,           // 员工销售统计
    NKHXSTJ,      // 客户销售统计
    KHQKTJ,       // 客户欠款还款统计
    GHSQKTJ,      // 供货商欠款还款统计
    MenuItem9,    // 客户欠款还款统计, from the sales sheet's repayment button
    MenuItem11,   // 供货商欠款还款统计, from the purchase sheet's repayment button
    btncghk,      // 还供货商款 on the purchase sheet
    btnhyhk,      // 客户还款 on the sales sheet
    SBKhgl,       // 客户管理
    MenuItem6,    // 供货商管理
    Menuwldw,     // 往来单位管理
    WLDWGL,       // 往来单位管理, from the income and expense sheet
    BTGHSGL,      // 供货商管理, from the purchase sheet
    btkhgl,       // 客户管理, from the sales sheet
    SBYGGL,       // 员工管理
    NQFDX,        // 短信群发
    NXTSZ,        // 系统设置
    N7,           // 关于
    NZXSJ,        // 在线升级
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
