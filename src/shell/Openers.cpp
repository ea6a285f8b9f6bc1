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

const QList<OpenerRule> Table = {
    { O::SBCgjh, "SBCgjhClick", T::Right, &R::rkright, B::Prepare, O::SBCgjh },
    { O::MenuItem1, "MenuItem1Click", T::Right, &R::rkright, B::Prepare, O::MenuItem1 },
    { O::MenuItem2, "MenuItem2Click", T::Right, &R::rkright, B::Nothing, O::MenuItem2 },
    { O::SBXsch, "SBXschClick", T::Right, &R::ckright, B::Prepare, O::SBXsch },
    { O::MenuItem3, "MenuItem3Click", T::Right, &R::ckright, B::Prepare, O::MenuItem3 },
    { O::MenuItem4, "MenuItem4Click", T::Right, &R::ckright, B::Nothing, O::MenuItem4 },
    { O::SBKCCK, "SBKCCKClick", T::Right, &R::kcright, B::Nothing, O::SBKCCK },
    { O::BGGCKKC, "BGGCKKCClick", T::Right, &R::kcright, B::ResetModes, O::BGGCKKC },
    { O::SBKCLR, "SBKCLRClick", T::Right, &R::splrright, B::Nothing, O::SBKCLR },
    { O::MenuKHLR, "MenuKHLRClick", T::Right, &R::splrright, B::ResetModes, O::MenuKHLR },
    { O::MenuYGLR, "MenuYGLRClick", T::Right, &R::splrright, B::ResetModes, O::MenuYGLR },
    { O::BTYGTC, "BTYGTCClick", T::Right, &R::splrright, B::ResetModes, O::BTYGTC },
    { O::SBCKGL, "SBCKGLClick", T::None, nullptr, B::Nothing, O::SBCKGL },
    { O::SBCKDB, "SBCKDBClick", T::Right, &R::ckdbright, B::Nothing, O::SBCKDB },
    { O::SBSZ, "SBSZClick", T::Right, &R::SZright, B::Nothing, O::SBSZ },
    { O::N1, "N1Click", T::Right, &R::statright, B::Nothing, O::N1 },
    { O::NRXSTJ, "NRXSTJClick", T::Right, &R::statright, B::Nothing, O::NRXSTJ },
    { O::N2, "N2Click", T::Right, &R::statright, B::Nothing, O::N2 },
    { O::NKHXSTJ, "NKHXSTJClick", T::Right, &R::statright, B::Nothing, O::NKHXSTJ },
    { O::KHQKTJ, "KHQKTJClick", T::Right, &R::statright, B::Nothing, O::KHQKTJ },
    { O::GHSQKTJ, "GHSQKTJClick", T::Right, &R::statright, B::Nothing, O::GHSQKTJ },
    { O::MenuItem9, "MenuItem9Click", T::Restriction, &R::nohkright, B::Nothing, O::MenuItem9 },
    { O::MenuItem11, "MenuItem11Click", T::Restriction, &R::nohkright, B::Nothing, O::MenuItem11 },
    { O::btncghk, "btncghkClick", T::Restriction, &R::nohkright, B::Nothing, O::btncghk },
    { O::btnhyhk, "btnhyhkClick", T::Restriction, &R::nohkright, B::Nothing, O::btnhyhk },
    { O::SBKhgl, "SBKhglClick", T::Right, &R::khglright, B::Nothing, O::SBKhgl },
    { O::MenuItem6, "MenuItem6Click", T::Right, &R::khglright, B::Nothing, O::MenuItem6 },
    { O::Menuwldw, "MenuwldwClick", T::Right, &R::khglright, B::Nothing, O::Menuwldw },
    { O::WLDWGL, "WLDWGLClick", T::Right, &R::khglright, B::Nothing, O::Menuwldw },
    { O::BTGHSGL, "BTGHSGLClick", T::Right, &R::khglright, B::Nothing, O::MenuItem6 },
    { O::btkhgl, "btkhglClick", T::Right, &R::khglright, B::Nothing, O::SBKhgl },
    { O::SBYGGL, "SBYGGLClick", T::Right, &R::yhright, B::Nothing, O::SBYGGL },
    { O::NQFDX, "NQFDXClick", T::None, nullptr, B::Nothing, O::NQFDX },
    { O::NXTSZ, "NXTSZClick", T::None, nullptr, B::Nothing, O::NXTSZ },
    { O::N7, "N7Click", T::None, nullptr, B::Nothing, O::N7 },
    { O::NZXSJ, "UpdateClick", T::Right, &R::Zxsjright, B::Nothing, O::NZXSJ },
};

} // namespace

bool OpenerRule::passes(const UserRights &rights) const
{
    switch (test) {
    case Test::None:
        return true;
    case Test::Right:
        return rights.*flag;
    case Test::Restriction:
        return !(rights.*flag);
    }
    return false;
}

QString OpenerRule::refusal() const
{
    return test == Test::Restriction ? NoRightRestrictedText : NoRightText;
}

const QList<OpenerRule> &OpenerTable()
{
    Q_ASSERT(Table.size() == int(Opener::Count));
    return Table;
}

const OpenerRule &RuleOf(Opener opener)
{
    const OpenerRule &rule = OpenerTable().at(int(opener));
    Q_ASSERT(rule.opener == opener);
    return rule;
}

bool MayChangeRows(bool noEditRight, QAbstractButton *button, QWidget *parent)
{
    if (!noEditRight)
        return true;
    button->setEnabled(false);
    Prompt::inform(NoRightRestrictedText, QStringLiteral("提示"), parent);
    return false;
}
