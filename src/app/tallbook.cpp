// The main window: the frame that holds the sheets of every subsystem, its tool bar and menu,
// the openers that test the user's rights, the status bar with the news ticker, and the tools.
#include "app/tallbook.h"

#include "app/Sheets.h"
#include "app/Titles.h"
#include "app/about.h"
#include "app/uniLogin.h"
#include "data/UGssz.h"
#include "data/UXTsz.h"
#include "data/Usettings.h"
#include "db/Db.h"
#include "prompt/Guard.h"
#include "prompt/Prompt.h"
#include "shell/Names.h"
#include "system/System.h"
#include "text/TextCodec.h"
#include "widgets/GlobalWindows.h"

#include <QAction>
#include <QApplication>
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
    : QMainWindow(parent), SheetHost(State()), LoginId(State().LoginId)
{
    setObjectName(QStringLiteral("Frm_dudizuzuva"));
    S = MainState();
    S.LoginId = loginId;

    IniPath = Usettings::iniPath();
    IniFile_ = new IniFile(IniPath);
    setWindowTitle(ProductTitle);
    Guard::run([this] { Usettings::writeBack(*IniFile_, Usettings::filename, windowTitle()); });

    // Windows made together with the main window and kept for the run.
    GlobalWindows::make(Frmabout);
    Frmabout->Labrjmc->setText(ProductTitle);
    Frmabout->Labbb->clear();
    GlobalWindows::make(FrmGSSZ);

    buildPages();
    buildMenuAndToolBar();
    registerOpener(Opener::NXTSZ, [] {
        GlobalWindows::make(FrmXTSZ)->exec();
    });
    registerOpener(Opener::N7, [] { Frmabout->exec(); });
    registerOpener(Opener::NZXSJ, [this] { UpdateClick(); });
    BuildSheets(*this);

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
    // The sheets' focus handlers write this window's state; the box that has the focus loses it
    // now, while that state lives, and not when the widgets go after it.
    if (QWidget *focused = QApplication::focusWidget(); focused && isAncestorOf(focused))
        focused->clearFocus();
    delete IniFile_;
    if (Frm_dudizuzuva == this)
        Frm_dudizuzuva = nullptr;
}

void TFrm_dudizuzuva::buildPages()
{
    pagecontrol_xz = new QStackedWidget(this);
    pagecontrol_xz->setObjectName(QStringLiteral("pagecontrol_xz"));
    setCentralWidget(pagecontrol_xz);
    setPages(pagecontrol_xz);
    EmptyPage = page(Page::Empty);
    spSkinTabSheet1 = page(Page::Purchase);
    spSkinTabSheet2 = page(Page::Sales);
    spSkinTabSheet3 = page(Page::StockProfit);
    spSkinTabSheet4 = page(Page::Staff);
    spSkinTabSheet5 = page(Page::StaffStats);
    spSkinTabSheet6 = page(Page::MonthlyStats);
    spSkinTabSheet7 = page(Page::Partners);
    spSkinTabSheet8 = page(Page::Income);
    spSkinTabSheet9 = page(Page::CustomerStats);
    spSkinTabSheet10 = page(Page::DailyStats);
    TabSheetKHLR = page(Page::CustomerProfit);
    TabSheetYGLR = page(Page::StaffProfit);
    TabSheetGCKKC = page(Page::WarehouseStock);
    pagecontrol_xz->setCurrentWidget(EmptyPage);
}

void TFrm_dudizuzuva::buildMenuAndToolBar()
{
    using Handler = void (TFrm_dudizuzuva::*)();
    auto action = [this](const char *name, const char *caption, std::function<void()> run, const QKeySequence &key) {
        auto *a = new QAction(QString::fromUtf8(caption), this);
        a->setObjectName(QString::fromLatin1(name));
        if (!key.isEmpty())
            a->setShortcut(key);
        Guard::connect(a, &QAction::triggered, this, std::move(run));
        return a;
    };
    auto make = [this, &action](const char *name, const char *caption, Opener o, const QKeySequence &key = {}) {
        return action(name, caption, [this, o] { open(o); }, key);
    };
    auto command = [this, &action](const char *name, const char *caption, Handler h, const QKeySequence &key) {
        return action(name, caption, [this, h] { (this->*h)(); }, key);
    };

    // Menu items; those of the tool bar's lists run the same handlers.
    QAction *miCgjh = make("MenuItem1", "采购进货", Opener::MenuItem1);
    QAction *miCgth = make("MenuItem2", "采购退货", Opener::MenuItem2);
    QAction *miXsch = make("MenuItem3", "销售出货", Opener::MenuItem3);
    QAction *miXsth = make("MenuItem4", "销售退货", Opener::MenuItem4);
    QAction *miKcck = make("N17", "库存查看", Opener::SBKCCK);
    QAction *miSpkc = make("MenuSPKC", "商品库存", Opener::SBKCCK);
    QAction *miGckkc = make("N34", "各仓库库存", Opener::BGGCKKC);
    QAction *miCkgl = make("NCKGL", "仓库管理", Opener::SBCKGL);
    QAction *miSplr = make("N19", "商品利润", Opener::SBKCLR);
    QAction *miKhlr = make("N41", "客户利润", Opener::MenuKHLR);
    QAction *miYglr = make("NYGXSYJ", "员工销售业绩", Opener::MenuYGLR);
    QAction *miYgtc = make("NYGTC", "员工提成", Opener::BTYGTC);
    QAction *miSz = make("NQTSZ", "其他收支", Opener::SBSZ);
    QAction *miYggl = make("NYGGL", "员工管理", Opener::SBYGGL);
    QAction *miKhgl = make("N24", "客户管理", Opener::SBKhgl);
    QAction *miGhsgl = make("N25", "供货商管理", Opener::MenuItem6);
    QAction *miWldw = make("N35", "往来单位管理", Opener::Menuwldw);
    QAction *miYxs = make("N21", "月销售统计", Opener::N1);
    QAction *miRxs = make("NRXSTJ", "日销售统计", Opener::NRXSTJ);
    QAction *miYgxs = make("N22", "员工销售统计", Opener::N2);
    QAction *miKhxs = make("NKHXSTJ", "客户销售统计", Opener::NKHXSTJ);
    QAction *miKhqk = make("KHQKTJ", "客户欠款还款统计", Opener::KHQKTJ);
    QAction *miGhsqk = make("GHSQKTJ", "供货商欠款还款统计", Opener::GHSQKTJ);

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
    menu("系统工具", { make("NQFDX", "短信群发", Opener::NQFDX),
                       make("NXTSZ", "系统设置", Opener::NXTSZ, QKeySequence(Qt::CTRL | Qt::Key_T)),
                       command("NJSQ", "计算器", &TFrm_dudizuzuva::CalculatorClick, QKeySequence(Qt::CTRL | Qt::Key_K)),
                       command("NWNL", "万年历", &TFrm_dudizuzuva::CalendarClick, QKeySequence(Qt::CTRL | Qt::Key_L)) });
    menu("在线升级", { make("NZXSJ", "在线升级", Opener::NZXSJ, QKeySequence(Qt::CTRL | Qt::Key_S)) });
    QMenu *help = menu("帮助", { make("N7", "关于", Opener::N7, QKeySequence(Qt::CTRL | Qt::Key_G)) });
    help->addSeparator();
    help->addAction(command("NHELP", "帮助手册", &TFrm_dudizuzuva::HelpClick, QKeySequence(Qt::CTRL | Qt::Key_F1)));

    spSkinToolBar1 = addToolBar(QStringLiteral("工具栏"));
    spSkinToolBar1->setObjectName(QStringLiteral("spSkinToolBar1"));
    spSkinToolBar1->setMovable(false);
    spSkinToolBar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    auto tool = [this, &make](const char *name, const char *caption, Opener o, const QList<QAction *> &items = {}) {
        auto *b = new QToolButton(spSkinToolBar1);
        b->setObjectName(QString::fromLatin1(name));
        // The face runs the handler; the arrow opens the list.
        b->setDefaultAction(make((QByteArray(name) + "Action").constData(), caption, o));
        if (!items.isEmpty()) {
            auto *m = new QMenu(b);
            m->addActions(items);
            b->setMenu(m);
            b->setPopupMode(QToolButton::MenuButtonPopup);
        }
        spSkinToolBar1->addWidget(b);
    };
    tool("SBCgjh", "采购进货", Opener::SBCgjh, { miCgjh, miCgth });
    tool("SBXsch", "销售出货", Opener::SBXsch, { miXsch, miXsth });
    tool("sbkcck", "库存查看", Opener::SBKCCK, { miSpkc, miGckkc });
    tool("SBKCLR", "商品利润", Opener::SBKCLR, { miSplr, miKhlr, miYglr, miYgtc });
    tool("SBCKGL", "仓库管理", Opener::SBCKGL);
    tool("SBCKDB", "仓库调拨", Opener::SBCKDB);
    tool("SBSZ", "其他收支", Opener::SBSZ);
    tool("SBXSTJ", "销售统计", Opener::N1, { miYxs, miRxs, miYgxs, miKhxs, miKhqk, miGhsqk });
    tool("SBKhgl", "客户管理", Opener::SBKhgl, { miKhgl, miGhsgl, miWldw });
    tool("SBYGGL", "员工管理", Opener::SBYGGL);
}

QAction *TFrm_dudizuzuva::action(const QString &objectName) const
{
    return findChild<QAction *>(objectName);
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
        program = System::installedFile(QStringLiteral("WNL"));
    startTool(QStringLiteral("calendar"), program);
}

void TFrm_dudizuzuva::UpdateClick()
{
    QString program = Usettings::read(*IniFile_, Usettings::UpdateCommand);
    if (program.isEmpty())
        program = System::installedFile(QStringLiteral("TallbookUpdate"));
    startTool(QStringLiteral("update"), program);
}

void TFrm_dudizuzuva::HelpClick()
{
    const QString file = System::installedFile(QStringLiteral("帮助.chm"));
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
    Guard::run([this] { openFirstSheet(); });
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
    // The news page is a nicety: whatever goes wrong with it is passed over without a word.
    Guard::connectQuiet(reply, &QNetworkReply::finished, this, [this, reply] {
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
