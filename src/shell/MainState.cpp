// The state that the main window's sheets share.
// It lives for the whole run; the main window's creation starts it afresh.
#include "shell/MainState.h"

#include "db/Db.h"
#include "shell/Names.h"

MainState &State()
{
    static MainState state;
    return state;
}

void LoadUserRights(const QString &loginId, MainState &s)
{
    s.R = UserRights();
    s.UserDisplayName.clear();
    Db::Query q(QStringLiteral("SELECT * FROM userinfo WHERE userId = ?"), { loginId });
    q.exec();
    const bool hasRow = q.next();
    if (hasRow)
        s.UserDisplayName = q.value(QStringLiteral("userName")).toString();
    // The trimmed name decides, so " 超级用户" is the super user with its own name shown.
    if (loginId == Names::SuperUser)
        s.UserDisplayName = Names::SuperUser;
    if (!hasRow) {
        if (loginId == Names::SuperUser) {
            UserRights &r = s.R;
            r.rkright = r.ckright = r.ckdbright = r.kcright = r.splrright = r.SZright = true;
            r.yhright = r.khglright = r.statright = r.Sjbfright = r.Sjhyright = r.Zxsjright = true;
        }
        return;
    }
    auto flag = [&q](const char *column) { return q.value(QString::fromLatin1(column)).toInt() != 0; };
    UserRights &r = s.R;
    r.noeditright = flag("Noeditright");
    r.nohkright = flag("NoHKright");
    r.Nockqtyhright = flag("Nockqtyhright");
    r.rkright = flag("rkright");
    r.ckright = flag("ckright");
    r.ckdbright = flag("ckdbright");
    r.kcright = flag("kcright");
    r.yhright = flag("yhright");
    r.khglright = flag("khglright");
    r.statright = flag("statright");
    r.Sjbfright = flag("Sjbfright");
    r.Sjhyright = flag("Sjhyright");
    r.Zxsjright = flag("Zxsjright");
    r.SZright = flag("SZright");
    r.splrright = flag("splrright");
    r.ggyhright = flag("ggyhright");
    r.dbright = flag("dbright");
}

