// The openers' table: one row per handler, so that every opener's right is tested the same way.
#include "shell/Openers.h"

#include "prompt/Prompt.h"

#include <QAbstractButton>
#include <QtGlobal>

const QString NoRightText = QStringLiteral("对不起，您无此权限");
const QString NoRightRestrictedText = QStringLiteral("您无此权限。");

namespace {

using T = OpenerRule::Test;
using B = OpenerRule::Before;
using O = Opener;
using R = UserRights;

// Rows must stay in the order of the Opener enum, one per value, because RuleOf picks a row by the
// enum's number. A row whose last field names another opener, such as OtherPartiesFromIncome
// running OtherParties, shares that opener's work while keeping its own handler and test. Rows
// tested by Test::None carry a null flag.
const QList<OpenerRule> Table = {
    { O::PurchaseGoods, "SBCgjhClick", T::Right, &R::rkright, B::Prepare, O::PurchaseGoods },
    { O::PurchaseGoodsMenu, "MenuItem1Click", T::Right, &R::rkright, B::Prepare, O::PurchaseGoodsMenu },
    { O::PurchaseReturn, "MenuItem2Click", T::Right, &R::rkright, B::Nothing, O::PurchaseReturn },
    { O::SalesGoods, "SBXschClick", T::Right, &R::ckright, B::Prepare, O::SalesGoods },
    { O::SalesGoodsMenu, "MenuItem3Click", T::Right, &R::ckright, B::Prepare, O::SalesGoodsMenu },
    { O::SalesReturn, "MenuItem4Click", T::Right, &R::ckright, B::Nothing, O::SalesReturn },
    { O::StockView, "SBKCCKClick", T::Right, &R::kcright, B::Nothing, O::StockView },
    { O::WarehouseStock, "BGGCKKCClick", T::Right, &R::kcright, B::ResetModes, O::WarehouseStock },
    { O::ProductProfit, "SBKCLRClick", T::Right, &R::splrright, B::Nothing, O::ProductProfit },
    { O::CustomerProfit, "MenuKHLRClick", T::Right, &R::splrright, B::ResetModes, O::CustomerProfit },
    { O::StaffProfit, "MenuYGLRClick", T::Right, &R::splrright, B::ResetModes, O::StaffProfit },
    { O::StaffCommission, "BTYGTCClick", T::Right, &R::splrright, B::ResetModes, O::StaffCommission },
    { O::Warehouses, "SBCKGLClick", T::None, nullptr, B::Nothing, O::Warehouses },
    { O::Transfers, "SBCKDBClick", T::Right, &R::ckdbright, B::Nothing, O::Transfers },
    { O::IncomeExpense, "SBSZClick", T::Right, &R::SZright, B::Nothing, O::IncomeExpense },
    { O::MonthlySales, "N1Click", T::Right, &R::statright, B::Nothing, O::MonthlySales },
    { O::DailySales, "NRXSTJClick", T::Right, &R::statright, B::Nothing, O::DailySales },
    { O::StaffSales, "N2Click", T::Right, &R::statright, B::Nothing, O::StaffSales },
    { O::CustomerSales, "NKHXSTJClick", T::Right, &R::statright, B::Nothing, O::CustomerSales },
    { O::CustomerArrears, "KHQKTJClick", T::Right, &R::statright, B::Nothing, O::CustomerArrears },
    { O::SupplierArrears, "GHSQKTJClick", T::Right, &R::statright, B::Nothing, O::SupplierArrears },
    { O::CustomerArrearsFromSales, "MenuItem9Click", T::Restriction, &R::nohkright, B::Nothing, O::CustomerArrearsFromSales },
    { O::SupplierArrearsFromPurchase, "MenuItem11Click", T::Restriction, &R::nohkright, B::Nothing, O::SupplierArrearsFromPurchase },
    { O::RepaySupplier, "btncghkClick", T::Restriction, &R::nohkright, B::Nothing, O::RepaySupplier },
    { O::CustomerRepays, "btnhyhkClick", T::Restriction, &R::nohkright, B::Nothing, O::CustomerRepays },
    { O::Customers, "SBKhglClick", T::Right, &R::khglright, B::Nothing, O::Customers },
    { O::Suppliers, "MenuItem6Click", T::Right, &R::khglright, B::Nothing, O::Suppliers },
    { O::OtherParties, "MenuwldwClick", T::Right, &R::khglright, B::Nothing, O::OtherParties },
    { O::OtherPartiesFromIncome, "WLDWGLClick", T::Right, &R::khglright, B::Nothing, O::OtherParties },
    { O::SuppliersFromPurchase, "BTGHSGLClick", T::Right, &R::khglright, B::Nothing, O::Suppliers },
    { O::CustomersFromSales, "btkhglClick", T::Right, &R::khglright, B::Nothing, O::Customers },
    { O::Staff, "SBYGGLClick", T::Right, &R::yhright, B::Nothing, O::Staff },
    { O::SmsBroadcast, "NQFDXClick", T::None, nullptr, B::Nothing, O::SmsBroadcast },
    { O::SystemSettings, "NXTSZClick", T::None, nullptr, B::Nothing, O::SystemSettings },
    { O::About, "N7Click", T::None, nullptr, B::Nothing, O::About },
    { O::OnlineUpdate, "UpdateClick", T::Right, &R::Zxsjright, B::Nothing, O::OnlineUpdate },
};

} // namespace

// The member pointer reads the one flag this row names from the given rights, so one function
// serves every row.
bool OpenerRule::passes(const UserRights &rights) const
{
    switch (test) {
    // The flag is never read here, so the null flag of these rows is never followed.
    case Test::None:
        return true;
    case Test::Right:
        return rights.*flag;
    // A restriction blocks when set: with nohkright true, RepaySupplier and the three other
    // repayment rows fail while every other row is unaffected.
    case Test::Restriction:
        return !(rights.*flag);
    }
    // Reached only for a Test value outside the three named ones, which is then refused.
    return false;
}

QString OpenerRule::refusal() const
{
    // Rights and Test::None share the first text; only restriction rows give the shorter one.
    return test == Test::Restriction ? NoRightRestrictedText : NoRightText;
}

const QList<OpenerRule> &OpenerTable()
{
    // Catches a row added or removed without the enum changing, in builds where Q_ASSERT is
    // active.
    Q_ASSERT(Table.size() == int(Opener::Count));
    return Table;
}

const OpenerRule &RuleOf(Opener opener)
{
    // at() indexes by the enum's number, so a row out of place would give another opener's rule;
    // the check below catches that in asserting builds.
    const OpenerRule &rule = OpenerTable().at(int(opener));
    Q_ASSERT(rule.opener == opener);
    return rule;
}

bool MayChangeRows(bool noEditRight, QAbstractButton *button, QWidget *parent)
{
    // Without the restriction the button and its enabled state are left as they are.
    if (!noEditRight)
        return true;
    // Disabled before the refusal is shown, so the button is already greyed while the prompt is
    // up. Nothing here enables it again.
    button->setEnabled(false);
    Prompt::inform(NoRightRestrictedText, QStringLiteral("提示"), parent);
    return false;
}
