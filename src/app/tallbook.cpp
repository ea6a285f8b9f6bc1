// The main window: the frame that holds the sheets of every subsystem, its tool bar and menu,
// the openers that test the user's rights, the status bar with the news ticker, and the tools.
#include "app/tallbook.h"

#include "analysis/UStockSheet.h"
#include "app/Titles.h"
#include "app/UStaffSheet.h"
#include "app/about.h"
#include "data/UGssz.h"
#include "data/UXTsz.h"
#include "ledger/ULedgerSheet.h"
#include "app/uniLogin.h"
#include "data/Usettings.h"
#include "db/Db.h"
#include "prompt/Guard.h"
#include "prompt/Prompt.h"
#include "system/System.h"
#include "text/TextCodec.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QDesktopServices>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>

#include <csignal>

TFrm_dudizuzuva *Frm_dudizuzuva = nullptr;

namespace {
const QString SuperUser = QStringLiteral("超级用户");
const QString NoRight = QStringLiteral("对不起，您无此权限");
const QString NoRightRestricted = QStringLiteral("您无此权限。");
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
    if (loginId == SuperUser)
        s.UserDisplayName = SuperUser;
    if (!hasRow) {
        if (loginId == SuperUser) {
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

QString ExtractBetween(const QString &text, const QString &start, const QString &end)
{
    // 1-based positions, 0 when absent, exactly as the ticker has always cut its items.
    const int p = text.indexOf(start) + 1;
    const int q = text.indexOf(end) + 1;
    const int from = p + int(start.size());
    const int count = q - p - int(start.size());
    if (count <= 0)
        return QString();
    return text.mid(qMax(from, 1) - 1, count);
}

TFrm_dudizuzuva::TFrm_dudizuzuva(const QString &loginId, QWidget *parent)
    : QMainWindow(parent), S(State()), LoginId(State().LoginId)
{
    setObjectName(QStringLiteral("Frm_dudizuzuva"));
    S = MainState();
    S.LoginId = loginId;

    IniPath = Usettings::iniPath();
    IniFile_ = new IniFile(IniPath);
    setWindowTitle(ProductTitle);
    Guard::run([this] { Usettings::writeBack(*IniFile_, Usettings::filename, windowTitle()); });

    // Windows made together with the main window and kept for the run.
    if (!Frmabout)
        Frmabout = new TFrmabout;
    Frmabout->Labrjmc->setText(ProductTitle);
    Frmabout->Labbb->clear();
    if (!FrmGSSZ)
        FrmGSSZ = new TFrmGSSZ;

    buildSheets();
    buildMenuAndToolBar();
    StaffSheet = new TStaffSheet(this, spSkinTabSheet4);
    PurchaseSheet = new TLedgerSheet(true, this, spSkinTabSheet1);
    SalesSheet = new TLedgerSheet(false, this, spSkinTabSheet2);
    StockSheet = new TStockSheet(this, spSkinTabSheet3);

    StatusPanel = new QLabel(this);
    StatusPanel->setObjectName(QStringLiteral("StatusPanel"));
    statusBar()->setObjectName(QStringLiteral("StatusBar"));
    statusBar()->addWidget(StatusPanel, 1);

    Guard::run([this] { LoadUserRights(S.LoginId, S); });

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, &TFrm_dudizuzuva::Timer1Timer);
    Timer1->start();
    Timer1Timer();
}

TFrm_dudizuzuva::~TFrm_dudizuzuva()
{
    delete IniFile_;
    if (Frm_dudizuzuva == this)
        Frm_dudizuzuva = nullptr;
}

void TFrm_dudizuzuva::buildSheets()
{
    pagecontrol_xz = new QStackedWidget(this);
    pagecontrol_xz->setObjectName(QStringLiteral("pagecontrol_xz"));
    setCentralWidget(pagecontrol_xz);
    auto page = [this](const char *name, const char *caption) {
        auto *w = new QWidget(pagecontrol_xz);
        w->setObjectName(QString::fromLatin1(name));
        w->setWindowTitle(QString::fromUtf8(caption));
        pagecontrol_xz->addWidget(w);
        return w;
    };
    EmptyPage = page("EmptyPage", "");
    spSkinTabSheet1 = page("spSkinTabSheet1", "采购进货");
    spSkinTabSheet2 = page("spSkinTabSheet2", "销售出货");
    spSkinTabSheet3 = page("spSkinTabSheet3", "库存利润");
    spSkinTabSheet4 = page("spSkinTabSheet4", "员工管理");
    spSkinTabSheet5 = page("spSkinTabSheet5", "员工销售统计");
    spSkinTabSheet6 = page("spSkinTabSheet6", "月销售统计");
    spSkinTabSheet7 = page("spSkinTabSheet7", "客户管理");
    spSkinTabSheet8 = page("spSkinTabSheet8", "收入支出");
    spSkinTabSheet9 = page("spSkinTabSheet9", "客户销售统计");
    spSkinTabSheet10 = page("spSkinTabSheet10", "日销售统计");
    TabSheetKHLR = page("TabSheetKHLR", "客户利润");
    TabSheetYGLR = page("TabSheetYGLR", "员工销售业绩");
    TabSheetGCKKC = page("TabSheetGCKKC", "各仓库库存");
    pagecontrol_xz->setCurrentWidget(EmptyPage);
}

void TFrm_dudizuzuva::buildMenuAndToolBar()
{
    using Handler = void (TFrm_dudizuzuva::*)();
    auto make = [this](const char *name, const char *caption, Handler h, const QKeySequence &key = {}) {
        auto *a = new QAction(QString::fromUtf8(caption), this);
        a->setObjectName(QString::fromLatin1(name));
        if (!key.isEmpty())
            a->setShortcut(key);
        connect(a, &QAction::triggered, this, [this, h] { Guard::run([this, h] { (this->*h)(); }); });
        return a;
    };

    // Menu items; those of the tool bar's lists run the same handlers.
    QAction *miCgjh = make("MenuItem1", "采购进货", &TFrm_dudizuzuva::MenuItem1Click);
    QAction *miCgth = make("MenuItem2", "采购退货", &TFrm_dudizuzuva::MenuItem2Click);
    QAction *miXsch = make("MenuItem3", "销售出货", &TFrm_dudizuzuva::MenuItem3Click);
    QAction *miXsth = make("MenuItem4", "销售退货", &TFrm_dudizuzuva::MenuItem4Click);
    QAction *miKcck = make("N17", "库存查看", &TFrm_dudizuzuva::SBKCCKClick);
    QAction *miSpkc = make("MenuSPKC", "商品库存", &TFrm_dudizuzuva::SBKCCKClick);
    QAction *miGckkc = make("N34", "各仓库库存", &TFrm_dudizuzuva::BGGCKKCClick);
    QAction *miCkgl = make("NCKGL", "仓库管理", &TFrm_dudizuzuva::SBCKGLClick);
    QAction *miSplr = make("N19", "商品利润", &TFrm_dudizuzuva::SBKCLRClick);
    QAction *miKhlr = make("N41", "客户利润", &TFrm_dudizuzuva::MenuKHLRClick);
    QAction *miYglr = make("NYGXSYJ", "员工销售业绩", &TFrm_dudizuzuva::MenuYGLRClick);
    QAction *miYgtc = make("NYGTC", "员工提成", &TFrm_dudizuzuva::BTYGTCClick);
    QAction *miSz = make("NQTSZ", "其他收支", &TFrm_dudizuzuva::SBSZClick);
    QAction *miYggl = make("NYGGL", "员工管理", &TFrm_dudizuzuva::SBYGGLClick);
    QAction *miKhgl = make("N24", "客户管理", &TFrm_dudizuzuva::SBKhglClick);
    QAction *miGhsgl = make("N25", "供货商管理", &TFrm_dudizuzuva::MenuItem6Click);
    QAction *miWldw = make("N35", "往来单位管理", &TFrm_dudizuzuva::MenuwldwClick);
    QAction *miYxs = make("N21", "月销售统计", &TFrm_dudizuzuva::N1Click);
    QAction *miRxs = make("NRXSTJ", "日销售统计", &TFrm_dudizuzuva::NRXSTJClick);
    QAction *miYgxs = make("N22", "员工销售统计", &TFrm_dudizuzuva::N2Click);
    QAction *miKhxs = make("NKHXSTJ", "客户销售统计", &TFrm_dudizuzuva::NKHXSTJClick);
    QAction *miKhqk = make("KHQKTJ", "客户欠款还款统计", &TFrm_dudizuzuva::KHQKTJClick);
    QAction *miGhsqk = make("GHSQKTJ", "供货商欠款还款统计", &TFrm_dudizuzuva::GHSQKTJClick);

    QMenuBar *bar = menuBar();
    bar->setObjectName(QStringLiteral("Menu1"));
    auto menu = [bar](const char *caption, const QList<QAction *> &items) {
        QMenu *m = bar->addMenu(QString::fromUtf8(caption));
        m->addActions(items);
        return m;
    };
    menu("采购管理", { miCgjh, miCgth });
    menu("销售管理", { miXsch, miXsth });
    menu("库存管理", { miKcck, miGckkc, miCkgl });
    menu("利润统计", { miSplr, miKhlr, miYglr, miYgtc, miSz });
    menu("人员管理", { miYggl, miKhgl, miGhsgl, miWldw });
    menu("销售统计", { miYxs, miRxs, miYgxs, miKhxs, miKhqk, miGhsqk });
    menu("系统工具", { make("NQFDX", "短信群发", &TFrm_dudizuzuva::NQFDXClick),
                       make("NXTSZ", "系统设置", &TFrm_dudizuzuva::NXTSZClick, QKeySequence(Qt::CTRL | Qt::Key_T)),
                       make("NJSQ", "计算器", &TFrm_dudizuzuva::CalculatorClick, QKeySequence(Qt::CTRL | Qt::Key_K)),
                       make("NWNL", "万年历", &TFrm_dudizuzuva::CalendarClick, QKeySequence(Qt::CTRL | Qt::Key_L)) });
    menu("在线升级", { make("NZXSJ", "在线升级", &TFrm_dudizuzuva::UpdateClick, QKeySequence(Qt::CTRL | Qt::Key_S)) });
    QMenu *help = menu("帮助", { make("N7", "关于", &TFrm_dudizuzuva::N7Click, QKeySequence(Qt::CTRL | Qt::Key_G)) });
    help->addSeparator();
    help->addAction(make("NHELP", "帮助手册", &TFrm_dudizuzuva::HelpClick, QKeySequence(Qt::CTRL | Qt::Key_F1)));

    spSkinToolBar1 = addToolBar(QStringLiteral("工具栏"));
    spSkinToolBar1->setObjectName(QStringLiteral("spSkinToolBar1"));
    spSkinToolBar1->setMovable(false);
    spSkinToolBar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    auto tool = [this, &make](const char *name, const char *caption, Handler h, const QList<QAction *> &items = {}) {
        auto *b = new QToolButton(spSkinToolBar1);
        b->setObjectName(QString::fromLatin1(name));
        // The face runs the handler; the arrow opens the list.
        b->setDefaultAction(make((QByteArray(name) + "Action").constData(), caption, h));
        if (!items.isEmpty()) {
            auto *m = new QMenu(b);
            m->addActions(items);
            b->setMenu(m);
            b->setPopupMode(QToolButton::MenuButtonPopup);
        }
        spSkinToolBar1->addWidget(b);
    };
    tool("SBCgjh", "采购进货", &TFrm_dudizuzuva::SBCgjhClick, { miCgjh, miCgth });
    tool("SBXsch", "销售出货", &TFrm_dudizuzuva::SBXschClick, { miXsch, miXsth });
    tool("sbkcck", "库存查看", &TFrm_dudizuzuva::SBKCCKClick, { miSpkc, miGckkc });
    tool("SBKCLR", "商品利润", &TFrm_dudizuzuva::SBKCLRClick, { miSplr, miKhlr, miYglr, miYgtc });
    tool("SBCKGL", "仓库管理", &TFrm_dudizuzuva::SBCKGLClick);
    tool("SBCKDB", "仓库调拨", &TFrm_dudizuzuva::SBCKDBClick);
    tool("SBSZ", "其他收支", &TFrm_dudizuzuva::SBSZClick);
    tool("SBXSTJ", "销售统计", &TFrm_dudizuzuva::N1Click, { miYxs, miRxs, miYgxs, miKhxs, miKhqk, miGhsqk });
    tool("SBKhgl", "客户管理", &TFrm_dudizuzuva::SBKhglClick, { miKhgl, miGhsgl, miWldw });
    tool("SBYGGL", "员工管理", &TFrm_dudizuzuva::SBYGGLClick);
}

QAction *TFrm_dudizuzuva::action(const QString &objectName) const
{
    return findChild<QAction *>(objectName);
}

void TFrm_dudizuzuva::setSheetHooks(QWidget *page, std::function<void()> onShow, std::function<void()> onLeave)
{
    m_hooks.insert(page, Hooks{ std::move(onShow), std::move(onLeave) });
}

bool TFrm_dudizuzuva::sheetBuilt(QWidget *page) const { return m_hooks.contains(page); }

QWidget *TFrm_dudizuzuva::currentSheet() const { return pagecontrol_xz->currentWidget(); }

void TFrm_dudizuzuva::activateSheet(QWidget *page)
{
    // A page that is already current is not shown again.
    QWidget *current = pagecontrol_xz->currentWidget();
    if (current == page)
        return;
    const auto leaving = m_hooks.value(current);
    if (leaving.onLeave)
        leaving.onLeave();
    pagecontrol_xz->setCurrentWidget(page);
    const auto entering = m_hooks.value(page);
    if (entering.onShow)
        entering.onShow();
}

void TFrm_dudizuzuva::addClearColumns(std::function<void()> clear) { m_clearColumns << std::move(clear); }

void TFrm_dudizuzuva::clearcolumns()
{
    for (const auto &clear : m_clearColumns)
        clear();
}

void TFrm_dudizuzuva::RefillWarehouseLists()
{
    QList<QComboBox *> boxes;
    for (const char *name : { "com_ck", "Com_ck1", "Com_xck", "Com_xck1", "comckkc", "Com_zjck", "Com_zjck1" }) {
        if (auto *box = findChild<QComboBox *>(QString::fromLatin1(name))) {
            box->clear();
            box->addItem(QStringLiteral("总仓库"));
            boxes << box;
        }
    }
    Db::Query q(QStringLiteral("SELECT 仓库名称 FROM ckxx GROUP BY 仓库名称"));
    q.exec();
    while (q.next())
        for (QComboBox *box : boxes)
            box->addItem(q.value(0).toString());
}

bool TFrm_dudizuzuva::allowed(bool right)
{
    if (!right)
        Prompt::inform(NoRight, QStringLiteral("提示"), this);
    return right;
}

bool TFrm_dudizuzuva::allowedUnrestricted(bool restriction)
{
    if (restriction)
        Prompt::inform(NoRightRestricted, QStringLiteral("提示"), this);
    return !restriction;
}

// Openers. A sheet whose own code is not in this build yet only has its right tested.
bool TFrm_dudizuzuva::openSheet(bool right, QWidget *page)
{
    if (!allowed(right) || !sheetBuilt(page))
        return false;
    activateSheet(page);
    return true;
}

void TFrm_dudizuzuva::SBCgjhClick() { PurchaseSheet->EnterGoodsMode(); }
void TFrm_dudizuzuva::MenuItem1Click() { PurchaseSheet->EnterGoodsModeFromMenu(); }
void TFrm_dudizuzuva::MenuItem2Click() { PurchaseSheet->EnterReturnMode(); }
void TFrm_dudizuzuva::SBXschClick() { SalesSheet->EnterGoodsMode(); }
void TFrm_dudizuzuva::MenuItem3Click() { SalesSheet->EnterGoodsModeFromMenu(); }
void TFrm_dudizuzuva::MenuItem4Click() { SalesSheet->EnterReturnMode(); }
void TFrm_dudizuzuva::SBKCCKClick() { StockSheet->EnterStockView(); }
void TFrm_dudizuzuva::BGGCKKCClick()
{
    openSheet(S.R.kcright, TabSheetGCKKC);
}
void TFrm_dudizuzuva::SBKCLRClick() { StockSheet->EnterProductProfit(); }
void TFrm_dudizuzuva::MenuKHLRClick()
{
    S.PurchaseMode = 0;
    S.SalesMode = 0;
    openSheet(S.R.splrright, TabSheetKHLR);
}
void TFrm_dudizuzuva::MenuYGLRClick()
{
    S.PurchaseMode = 0;
    S.SalesMode = 0;
    openSheet(S.R.splrright, TabSheetYGLR);
}
void TFrm_dudizuzuva::BTYGTCClick()
{
    S.PurchaseMode = 0;
    S.SalesMode = 0;
    allowed(S.R.splrright);
}
void TFrm_dudizuzuva::SBCKGLClick() {}
void TFrm_dudizuzuva::SBCKDBClick() { allowed(S.R.ckdbright); }
void TFrm_dudizuzuva::SBSZClick()
{
    openSheet(S.R.SZright, spSkinTabSheet8);
}
void TFrm_dudizuzuva::N1Click()
{
    openSheet(S.R.statright, spSkinTabSheet6);
}
void TFrm_dudizuzuva::NRXSTJClick()
{
    openSheet(S.R.statright, spSkinTabSheet10);
}
void TFrm_dudizuzuva::N2Click()
{
    openSheet(S.R.statright, spSkinTabSheet5);
}
void TFrm_dudizuzuva::NKHXSTJClick()
{
    openSheet(S.R.statright, spSkinTabSheet9);
}
void TFrm_dudizuzuva::KHQKTJClick() { allowed(S.R.statright); }
void TFrm_dudizuzuva::GHSQKTJClick() { allowed(S.R.statright); }
void TFrm_dudizuzuva::MenuItem9Click() { allowedUnrestricted(S.R.nohkright); }
void TFrm_dudizuzuva::MenuItem11Click() { allowedUnrestricted(S.R.nohkright); }
void TFrm_dudizuzuva::SBKhglClick()
{
    openSheet(S.R.khglright, spSkinTabSheet7);
}
void TFrm_dudizuzuva::MenuItem6Click()
{
    openSheet(S.R.khglright, spSkinTabSheet7);
}
void TFrm_dudizuzuva::MenuwldwClick()
{
    if (!allowed(S.R.khglright) || !sheetBuilt(spSkinTabSheet7))
        return;
    S.PartnerKind = QStringLiteral("往来单位");
    activateSheet(spSkinTabSheet7);
}
void TFrm_dudizuzuva::WLDWGLClick() { MenuwldwClick(); }
void TFrm_dudizuzuva::BTGHSGLClick() { MenuItem6Click(); }
void TFrm_dudizuzuva::btkhglClick() { SBKhglClick(); }
void TFrm_dudizuzuva::SBYGGLClick()
{
    openSheet(S.R.yhright, spSkinTabSheet4);
}
void TFrm_dudizuzuva::NQFDXClick() {}
void TFrm_dudizuzuva::NXTSZClick()
{
    if (!FrmXTSZ)
        FrmXTSZ = new TFrmXTSZ;
    FrmXTSZ->exec();
}
void TFrm_dudizuzuva::N7Click()
{
    Frmabout->exec();
}

void TFrm_dudizuzuva::startTool(const QString &key, const QString &program, const QStringList &args)
{
    // There is no way to raise another program's window here; a tool that still runs is left as it is.
    const qint64 pid = m_toolPids.value(key);
    if (pid > 0 && ::kill(pid_t(pid), 0) == 0)
        return;
    qint64 started = 0;
    if (!program.isEmpty() && QProcess::startDetached(program, args, QString(), &started))
        m_toolPids.insert(key, started);
}

void TFrm_dudizuzuva::CalculatorClick()
{
    QString program = Usettings::read(*IniFile_, Usettings::CalcCommand);
    if (program.isEmpty()) {
        for (const char *candidate : { "gnome-calculator", "kcalc", "galculator", "qalculate-gtk", "mate-calc", "xcalc" }) {
            program = QStandardPaths::findExecutable(QString::fromLatin1(candidate));
            if (!program.isEmpty())
                break;
        }
    }
    startTool(QStringLiteral("calc"), program);
}

void TFrm_dudizuzuva::CalendarClick()
{
    QString program = Usettings::read(*IniFile_, Usettings::CalendarCommand);
    if (program.isEmpty())
        program = System::programFile(QStringLiteral("WNL"));
    startTool(QStringLiteral("calendar"), program);
}

void TFrm_dudizuzuva::UpdateClick()
{
    if (!allowed(S.R.Zxsjright))
        return;
    QString program = Usettings::read(*IniFile_, Usettings::UpdateCommand);
    if (program.isEmpty())
        program = System::programFile(QStringLiteral("TallbookUpdate"));
    startTool(QStringLiteral("update"), program);
}

void TFrm_dudizuzuva::HelpClick()
{
    const QString file = System::programFile(QStringLiteral("帮助.chm"));
    if (QFile::exists(file))
        QDesktopServices::openUrl(QUrl::fromLocalFile(file));
}

void TFrm_dudizuzuva::Restart()
{
    System::startProgram(System::executablePath());
}

void TFrm_dudizuzuva::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (!m_shown) {
        m_shown = true;
        FormFirstShow();
    }
}

void TFrm_dudizuzuva::FormFirstShow()
{
    fetchNews();
    OpenFirstSheet();
}

void TFrm_dudizuzuva::OpenFirstSheet()
{
    const UserRights &r = S.R;
    // Each opener tests the right it needs, so only the first allowed sheet is entered.
    Guard::run([&] {
        if (r.rkright)
            SBCgjhClick();
        else if (r.ckright)
            SBXschClick();
        else if (r.kcright)
            SBKCCKClick();
        else if (r.splrright)
            SBKCLRClick();
        else if (r.SZright)
            SBSZClick();
        else if (r.statright)
            N1Click();
        else if (r.yhright)
            SBYGGLClick();
        else if (r.khglright)
            SBKhglClick();
    });
}

void TFrm_dudizuzuva::fetchNews()
{
    QString address;
    Guard::quiet([&] { address = Usettings::read(*IniFile_, Usettings::NewsAddress).trimmed(); });
    if (address.isEmpty())
        return;
    if (!address.endsWith(QLatin1Char('/')))
        address += QLatin1Char('/');
    const QUrl url = QUrl(address).resolved(QUrl(QStringLiteral("xw.htm")));
    if (!url.isValid())
        return;
    if (!m_net)
        m_net = new QNetworkAccessManager(this);
    QNetworkRequest request(url);
    request.setRawHeader("Accept", "text/html, */*");
    request.setTransferTimeout(5000);
    QNetworkReply *reply = m_net->get(request);
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        reply->deleteLater();
        if (reply->error() != QNetworkReply::NoError)
            return;
        setNewsPage(TextCodec::decode(reply->readAll()));
    });
}

void TFrm_dudizuzuva::setNewsPage(const QString &page)
{
    S.NewsPage = page;
    bool ok = false;
    const int count = ExtractBetween(page, QStringLiteral("TOPCNT"), QStringLiteral("ENDCNT")).trimmed().toInt(&ok);
    if (ok)
        S.NewsCount = count;
}

void TFrm_dudizuzuva::Timer1Timer()
{
    Guard::quiet([this] { Usettings::writeBack(*IniFile_, Usettings::filename, windowTitle()); });

    // The user row is read with a query of its own; a failure is shown once, not every second.
    try {
        const QVariant id = Db::scalar(QStringLiteral("SELECT userId FROM userinfo WHERE userId = ?"), { S.LoginId });
        m_userId = id.toString();
        m_tickFailed = false;
    } catch (const AppError &e) {
        m_userId.clear();
        if (!m_tickFailed) {
            m_tickFailed = true;
            Prompt::error(e.text(), this);
        }
    }

    S.NowText = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    S.TickCount = S.TickCount + 1;
    if (S.TickCount > 100)
        S.TickCount = 1;
    if (S.TickCount % 5 == 0 && !S.NewsPage.isEmpty()) {
        S.NewsIndex = S.NewsIndex + 1;
        if (S.NewsCount < S.NewsIndex)
            S.NewsIndex = 1;
        S.NewsItem = ExtractBetween(S.NewsPage, QString::number(S.NewsIndex) + QLatin1Char('.'),
                                    QString::number(S.NewsIndex + 1) + QLatin1Char('.'));
    }
    StatusPanel->setText(statusText());
}

QString TFrm_dudizuzuva::statusText() const
{
    QString text = QStringLiteral("用户:  ") + m_userId + QStringLiteral("  姓名:  ") + S.UserDisplayName
                   + QStringLiteral("  时间:  ") + S.NowText;
    if (!S.NewsItem.isEmpty())
        text += QStringLiteral("  新闻中心: ") + S.NewsItem;
    return text;
}

void TFrm_dudizuzuva::closeEvent(QCloseEvent *event)
{
    QMainWindow::closeEvent(event);
    Timer1->stop();
    if (frmjxclogin)
        frmjxclogin->close();
}
