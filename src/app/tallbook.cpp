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
#include "widgets/Forms.h"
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

// Builds and runs the main window. The constructor opens the settings file, makes the shared about
// and company windows, then builds the page stack, menu, tool bar, sheets and status bar, loads
// the user's rights and starts a one-second clock. Menu items and tool-bar lists share the same
// QAction objects, so both paths run one handler. Each clock tick writes the caption back to the
// settings, re-reads the user row and moves the news ticker on; the ticker's page is fetched once,
// on the first show. Tools run as detached processes, tracked by process id so that a copy still
// running is not started twice.
TFrm_dudizuzuva *Frm_dudizuzuva = nullptr;


QString ExtractBetween(const QString &text, const QString &start, const QString &end)
{
    // 1-based positions, 0 when absent, exactly as the ticker has always cut its items.
    const int p = text.indexOf(start) + 1;
    // p and q are indexOf plus one, so a missing marker gives 0, and a marker at index 0 gives 1.
    const int q = text.indexOf(end) + 1;
    const int from = p + int(start.size());
    // Worked example: in "aTOPCNT5ENDCNT", p is 2 and q is 9, so from is 8 and count is 9 - 2 - 6
    // = 1, which cuts out "5". A missing end makes q 0, so count goes negative and the result is
    // empty.
    const int count = q - p - int(start.size());
    if (count <= 0)
        return QString();
    // Turns the 1-based from back into a 0-based index for mid; qMax keeps the index from going
    // below 0.
    return text.mid(qMax(from, 1) - 1, count);
}

// LoginId is a reference bound to State().LoginId, not a copy, so it reads whatever that field
// holds later.
TFrm_dudizuzuva::TFrm_dudizuzuva(const QString &loginId, QWidget *parent)
    : QMainWindow(parent), SheetHost(State()), LoginId(State().LoginId)
{
    setObjectName(QStringLiteral("Frm_dudizuzuva"));
    S = MainState();
    S.LoginId = loginId;

    // The settings file comes first, because the caption write-back just below and every clock
    // tick read and write through m_ini.
    m_ini = new IniFile(Usettings::iniPath());
    setWindowTitle(ProductTitle);
    Guard::run([this] { Usettings::writeBack(*m_ini, Usettings::filename, windowTitle()); });

    // Windows made together with the main window and kept for the run.
    GlobalWindows::make(Frmabout);
    Frmabout->TitleLabel->setText(ProductTitle);
    Frmabout->VersionLabel->clear();
    GlobalWindows::make(FrmGSSZ);

    // The order matters. buildMenu runs before buildToolBar because the tool bar's lists reuse the
    // QActions that the menu creates. buildStatusBar runs before startClock because startClock
    // calls ClockTick at once, and ClockTick writes to m_statusLabel.
    buildPages();
    buildToolBar(buildMenu());
    registerOwnOpeners();
    BuildSheets(*this);
    buildStatusBar();

    Guard::run([this] { LoadUserRights(S.LoginId, S); });
    startClock();
}

TFrm_dudizuzuva::~TFrm_dudizuzuva()
{
    // The sheets' focus handlers write this window's state; the box that has the focus loses it
    // now, while that state lives, and not when the widgets go after it.
    if (QWidget *focused = QApplication::focusWidget(); focused && isAncestorOf(focused))
        focused->clearFocus();
    delete m_ini;
    // Clears the global pointer only when it still points at this window, so a newer main window
    // is left registered.
    if (Frm_dudizuzuva == this)
        Frm_dudizuzuva = nullptr;
}

void TFrm_dudizuzuva::buildPages()
{
    m_pages = Forms::named(new QStackedWidget(this), QStringLiteral("pagecontrol_xz"));
    setCentralWidget(m_pages);
    setPages(m_pages);
    // The stack opens on the empty page until OpenFirstSheet picks a sheet on the first show.
    m_pages->setCurrentWidget(page(Page::Empty));
}

void TFrm_dudizuzuva::registerOwnOpeners()
{
    registerOpener(Opener::SystemSettings, [] {
        // The system settings window is reached through GlobalWindows::make and shown modally each
        // time this opener runs.
        GlobalWindows::make(FrmXTSZ)->exec();
    });
    registerOpener(Opener::About, [] { Frmabout->exec(); });
    registerOpener(Opener::OnlineUpdate, [this] { UpdateClick(); });
}

void TFrm_dudizuzuva::buildStatusBar()
{
    m_statusLabel = Forms::named(new QLabel(this), QStringLiteral("StatusPanel"));
    statusBar()->setObjectName(QStringLiteral("StatusBar"));
    statusBar()->addWidget(m_statusLabel, 1);
}

void TFrm_dudizuzuva::startClock()
{
    m_clock = Forms::named(new QTimer(this), QStringLiteral("Timer1"));
    m_clock->setInterval(1000);
    connect(m_clock, &QTimer::timeout, this, &TFrm_dudizuzuva::ClockTick);
    m_clock->start();
    // Calls ClockTick once by hand so the status bar is filled immediately, not one second later.
    ClockTick();
}

QAction *TFrm_dudizuzuva::newAction(const char *name, const char *caption, std::function<void()> run, const QKeySequence &key)
{
    auto *a = Forms::named(new QAction(QString::fromUtf8(caption), this), QString::fromLatin1(name));
    // An empty key sequence, the default, leaves the action without a shortcut.
    if (!key.isEmpty())
        a->setShortcut(key);
    Guard::connect(a, &QAction::triggered, this, std::move(run));
    return a;
}

QAction *TFrm_dudizuzuva::openerAction(const char *name, const char *caption, Opener opener, const QKeySequence &key)
{
    // Captures the opener by value, so each action keeps the opener it was built with.
    return newAction(name, caption, [this, opener] { open(opener); }, key);
}

QAction *TFrm_dudizuzuva::commandAction(const char *name, const char *caption, void (TFrm_dudizuzuva::*handler)(),
                                        const QKeySequence &key)
{
    return newAction(name, caption, [this, handler] { (this->*handler)(); }, key);
}

TFrm_dudizuzuva::MenuItems TFrm_dudizuzuva::buildMenu()
{
    // Menu items; those of the tool bar's lists run the same handlers.
    MenuItems m;
    m.purchase = openerAction("MenuItem1", "采购进货", Opener::PurchaseGoodsMenu);
    m.purchaseReturn = openerAction("MenuItem2", "采购退货", Opener::PurchaseReturn);
    m.sales = openerAction("MenuItem3", "销售出货", Opener::SalesGoodsMenu);
    m.salesReturn = openerAction("MenuItem4", "销售退货", Opener::SalesReturn);
    m.stockView = openerAction("N17", "库存查看", Opener::StockView);
    // Opens the same sheet as stockView. It appears only in the tool bar's stock list, never in
    // the menu bar.
    m.productStock = openerAction("MenuSPKC", "商品库存", Opener::StockView);
    m.warehouseStock = openerAction("N34", "各仓库库存", Opener::WarehouseStock);
    m.warehouses = openerAction("NCKGL", "仓库管理", Opener::Warehouses);
    m.productProfit = openerAction("N19", "商品利润", Opener::ProductProfit);
    m.customerProfit = openerAction("N41", "客户利润", Opener::CustomerProfit);
    m.staffPerformance = openerAction("NYGXSYJ", "员工销售业绩", Opener::StaffProfit);
    m.staffCommission = openerAction("NYGTC", "员工提成", Opener::StaffCommission);
    m.income = openerAction("NQTSZ", "其他收支", Opener::IncomeExpense);
    m.staff = openerAction("NYGGL", "员工管理", Opener::Staff);
    m.customers = openerAction("N24", "客户管理", Opener::Customers);
    m.suppliers = openerAction("N25", "供货商管理", Opener::Suppliers);
    m.partners = openerAction("N35", "往来单位管理", Opener::OtherParties);
    m.monthlyStats = openerAction("N21", "月销售统计", Opener::MonthlySales);
    m.dailyStats = openerAction("NRXSTJ", "日销售统计", Opener::DailySales);
    m.staffStats = openerAction("N22", "员工销售统计", Opener::StaffSales);
    m.customerStats = openerAction("NKHXSTJ", "客户销售统计", Opener::CustomerSales);
    m.customerArrears = openerAction("KHQKTJ", "客户欠款还款统计", Opener::CustomerArrears);
    m.supplierArrears = openerAction("GHSQKTJ", "供货商欠款还款统计", Opener::SupplierArrears);

    QMenuBar *bar = menuBar();
    bar->setObjectName(QStringLiteral("Menu1"));
    auto menu = [bar](const char *caption, const QList<QAction *> &items) {
        QMenu *added = bar->addMenu(QString::fromUtf8(caption));
        added->addActions(items);
        return added;
    };
    menu("采购管理", { m.purchase, m.purchaseReturn });
    menu("销售管理", { m.sales, m.salesReturn });
    menu("库存管理", { m.stockView, m.warehouseStock, m.warehouses });
    menu("利润统计", { m.productProfit, m.customerProfit, m.staffPerformance, m.staffCommission, m.income });
    menu("人员管理", { m.staff, m.customers, m.suppliers, m.partners });
    menu("销售统计", { m.monthlyStats, m.dailyStats, m.staffStats, m.customerStats, m.customerArrears, m.supplierArrears });
    menu("系统工具", { openerAction("NQFDX", "短信群发", Opener::SmsBroadcast),
                       openerAction("NXTSZ", "系统设置", Opener::SystemSettings, QKeySequence(Qt::CTRL | Qt::Key_T)),
                       commandAction("NJSQ", "计算器", &TFrm_dudizuzuva::CalculatorClick, QKeySequence(Qt::CTRL | Qt::Key_K)),
                       commandAction("NWNL", "万年历", &TFrm_dudizuzuva::CalendarClick, QKeySequence(Qt::CTRL | Qt::Key_L)) });
    menu("在线升级", { openerAction("NZXSJ", "在线升级", Opener::OnlineUpdate, QKeySequence(Qt::CTRL | Qt::Key_S)) });
    QMenu *help = menu("帮助", { openerAction("N7", "关于", Opener::About, QKeySequence(Qt::CTRL | Qt::Key_G)) });
    help->addSeparator();
    // Ctrl+F1 opens the help manual; the separator keeps it apart from the about item above.
    help->addAction(commandAction("NHELP", "帮助手册", &TFrm_dudizuzuva::HelpClick, QKeySequence(Qt::CTRL | Qt::Key_F1)));
    return m;
}

void TFrm_dudizuzuva::addToolButton(const char *name, const char *caption, Opener opener, const QList<QAction *> &items)
{
    auto *b = Forms::named(new QToolButton(m_toolBar), QString::fromLatin1(name));
    // The face runs the handler; the arrow opens the list.
    b->setDefaultAction(openerAction((QByteArray(name) + "Action").constData(), caption, opener));
    if (!items.isEmpty()) {
        // The list is parented to the button, so it is deleted with the button. The actions it
        // shows stay owned by the main window.
        auto *list = new QMenu(b);
        list->addActions(items);
        b->setMenu(list);
        b->setPopupMode(QToolButton::MenuButtonPopup);
    }
    m_toolBar->addWidget(b);
}

void TFrm_dudizuzuva::buildToolBar(const MenuItems &m)
{
    m_toolBar = addToolBar(QStringLiteral("工具栏"));
    m_toolBar->setObjectName(QStringLiteral("spSkinToolBar1"));
    m_toolBar->setMovable(false);
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    addToolButton("SBCgjh", "采购进货", Opener::PurchaseGoods, { m.purchase, m.purchaseReturn });
    addToolButton("SBXsch", "销售出货", Opener::SalesGoods, { m.sales, m.salesReturn });
    addToolButton("sbkcck", "库存查看", Opener::StockView, { m.productStock, m.warehouseStock });
    addToolButton("SBKCLR", "商品利润", Opener::ProductProfit,
                  { m.productProfit, m.customerProfit, m.staffPerformance, m.staffCommission });
    addToolButton("SBCKGL", "仓库管理", Opener::Warehouses);
    addToolButton("SBCKDB", "仓库调拨", Opener::Transfers);
    addToolButton("SBSZ", "其他收支", Opener::IncomeExpense);
    addToolButton("SBXSTJ", "销售统计", Opener::MonthlySales,
                  { m.monthlyStats, m.dailyStats, m.staffStats, m.customerStats, m.customerArrears, m.supplierArrears });
    addToolButton("SBKhgl", "客户管理", Opener::Customers, { m.customers, m.suppliers, m.partners });
    addToolButton("SBYGGL", "员工管理", Opener::Staff);
}

QAction *TFrm_dudizuzuva::action(const QString &objectName) const
{
    // findChild searches every descendant recursively and returns nullptr when no object has that
    // name.
    return findChild<QAction *>(objectName);
}

void TFrm_dudizuzuva::startTool(const QString &key, const QString &program, const QStringList &args)
{
    // There is no way to raise another program's window here; a tool that still runs is left as it is.
    const qint64 pid = m_toolPids.value(key);
    // A pid of 0 means no copy was recorded. Signal 0 only tests whether the process exists and
    // can be signalled, so a pid whose process has ended lets a new copy start.
    if (pid > 0 && ::kill(pid_t(pid), 0) == 0)
        return;
    qint64 started = 0;
    // An empty program or a failed start records nothing, so the previous pid entry stays as it
    // was.
    if (!program.isEmpty() && QProcess::startDetached(program, args, QString(), &started))
        m_toolPids.insert(key, started);
}

void TFrm_dudizuzuva::CalculatorClick()
{
    QString program = Usettings::read(*m_ini, Usettings::CalcCommand);
    if (program.isEmpty()) {
        // Used only when the settings name no calculator: the first of these found on the PATH
        // wins. If none is found, program stays empty and startTool does nothing.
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
    QString program = Usettings::read(*m_ini, Usettings::CalendarCommand);
    if (program.isEmpty())
        program = System::installedFile(QStringLiteral("WNL"));
    startTool(QStringLiteral("calendar"), program);
}

void TFrm_dudizuzuva::UpdateClick()
{
    QString program = Usettings::read(*m_ini, Usettings::UpdateCommand);
    if (program.isEmpty())
        program = System::installedFile(QStringLiteral("TallbookUpdate"));
    startTool(QStringLiteral("update"), program);
}

void TFrm_dudizuzuva::HelpClick()
{
    const QString file = System::installedFile(QStringLiteral("帮助.chm"));
    // A missing help file is passed over silently; no message is shown.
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
    // m_shown keeps FormFirstShow to the first show only. Showing the window again after hiding it
    // does not refetch the news or reopen a sheet.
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
    Guard::quiet([&] { address = Usettings::read(*m_ini, Usettings::NewsAddress).trimmed(); });
    if (address.isEmpty())
        return;
    // Without the trailing slash, resolving would replace the base's last path segment with xw.htm
    // instead of appending to it.
    if (!address.endsWith(QLatin1Char('/')))
        address += QLatin1Char('/');
    const QUrl url = QUrl(address).resolved(QUrl(QStringLiteral("xw.htm")));
    // An address that does not form a valid URL ends the fetch quietly, before any network object
    // is made.
    if (!url.isValid())
        return;
    // The network manager is made on the first fetch and reused afterwards.
    if (!m_net)
        m_net = new QNetworkAccessManager(this);
    QNetworkRequest request(url);
    request.setRawHeader("Accept", "text/html, */*");
    // A reply that sends nothing for 5000 ms is aborted, and the error check in the finished
    // handler then drops it.
    request.setTransferTimeout(5000);
    QNetworkReply *reply = m_net->get(request);
    // The news page is a nicety: whatever goes wrong with it is passed over without a word.
    Guard::connectQuiet(reply, &QNetworkReply::finished, this, [this, reply] {
        // deleteLater is called first, so the reply is freed whether or not the check below
        // returns early.
        reply->deleteLater();
        if (reply->error() != QNetworkReply::NoError)
            return;
        setNewsPage(TextCodec::decode(reply->readAll()));
    });
}

void NewsTicker::setPage(const QString &page)
{
    Page = page;
    bool ok = false;
    const int count = ExtractBetween(page, QStringLiteral("TOPCNT"), QStringLiteral("ENDCNT")).trimmed().toInt(&ok);
    if (ok)
        Count = count;
}

void NewsTicker::tick()
{
    // Ticks runs from 1 to 100 and wraps. Since 100 is a multiple of 5, the change on every fifth
    // tick stays evenly spaced across the wrap.
    Ticks = Ticks + 1;
    if (Ticks > 100)
        Ticks = 1;
    if (Ticks % 5 == 0 && !Page.isEmpty()) {
        Index = Index + 1;
        // With Count 3, Index runs 1, 2, 3, 1. With Count still 0, Index stays at 1 and only the
        // first item ever shows.
        if (Count < Index)
            Index = 1;
        // Cuts the item between its number marker and the next one; for Index 2 that is the text
        // between "2." and "3.".
        Item = ExtractBetween(Page, QString::number(Index) + QLatin1Char('.'), QString::number(Index + 1) + QLatin1Char('.'));
    }
}

void TFrm_dudizuzuva::setNewsPage(const QString &page)
{
    News.setPage(page);
}

void TFrm_dudizuzuva::ClockTick()
{
    Guard::quiet([this] { Usettings::writeBack(*m_ini, Usettings::filename, windowTitle()); });

    // The user row is read with a query of its own; a failure is shown once, not every second.
    try {
        const QVariant id = Db::scalar(QStringLiteral("SELECT userId FROM userinfo WHERE userId = ?"), { S.LoginId });
        m_userId = id.toString();
        // Resetting the flag after a success means a later failure is reported again, once.
        m_tickFailed = false;
    } catch (const AppError &e) {
        // On failure the user field of the status bar goes blank, not stale.
        m_userId.clear();
        if (!m_tickFailed) {
            m_tickFailed = true;
            Prompt::error(e.text(), this);
        }
    }

    m_nowText = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    News.tick();
    m_statusLabel->setText(statusText());
}

QString TFrm_dudizuzuva::statusText() const
{
    QString text = QStringLiteral("用户:  ") + m_userId + QStringLiteral("  姓名:  ") + S.UserDisplayName
                   + QStringLiteral("  时间:  ") + m_nowText;
    // The news part is added only once an item has been cut, so before the first fifth second, or
    // without a page, the bar shows user, name and time only.
    if (!News.Item.isEmpty())
        text += QStringLiteral("  新闻中心: ") + News.Item;
    return text;
}

void TFrm_dudizuzuva::closeEvent(QCloseEvent *event)
{
    QMainWindow::closeEvent(event);
    // The clock stops before the login window is closed, so no tick runs against a closing window.
    m_clock->stop();
    if (frmjxclogin)
        frmjxclogin->close();
}
