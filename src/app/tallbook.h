// The main window: the frame that holds the sheets of every subsystem, its tool bar and menu,
// the openers that test the user's rights, the status bar with the news ticker, and the tools.
#pragma once

#include "app/MainState.h"
#include "ini/IniFile.h"

#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <memory>

class QAction;
class QLabel;
class QMenu;
class QNetworkAccessManager;
class QStackedWidget;
class QTimer;
class QToolBar;
class TStaffSheet;
class TLedgerSheet;
class TStockSheet;

// Reads the user's display name, rights and restrictions from userinfo. A name without a row
// holds no right, except the built-in super user, who holds all twelve and no restriction.
void LoadUserRights(const QString &loginId, MainState &state);

// The text between the first `start` and the first `end`; empty when the end does not come
// after the start.
QString ExtractBetween(const QString &text, const QString &start, const QString &end);

class TFrm_dudizuzuva : public QMainWindow
{
    Q_OBJECT
public:
    explicit TFrm_dudizuzuva(const QString &loginId, QWidget *parent = nullptr);
    ~TFrm_dudizuzuva() override;

    MainState &S;
    const QString &LoginId;
    IniFile *IniFile_;
    QString IniPath;

    QStackedWidget *pagecontrol_xz;
    QWidget *EmptyPage;                    // shown until a sheet the rights allow is opened
    QWidget *spSkinTabSheet1, *spSkinTabSheet2, *spSkinTabSheet3, *spSkinTabSheet4, *spSkinTabSheet5;
    QWidget *spSkinTabSheet6, *spSkinTabSheet7, *spSkinTabSheet8, *spSkinTabSheet9, *spSkinTabSheet10;
    QWidget *TabSheetKHLR, *TabSheetYGLR, *TabSheetGCKKC;
    QLabel *StatusPanel;
    QTimer *Timer1;
    QToolBar *spSkinToolBar1;
    TStaffSheet *StaffSheet;
    TLedgerSheet *PurchaseSheet;
    TLedgerSheet *SalesSheet;
    TStockSheet *StockSheet;

    // A sheet's own code gives its page a show hook (runs when the page becomes current) and a
    // leave hook; a page without hooks is not built yet and its openers only test the right.
    void setSheetHooks(QWidget *page, std::function<void()> onShow, std::function<void()> onLeave = {});
    bool sheetBuilt(QWidget *page) const;
    void activateSheet(QWidget *page);
    QWidget *currentSheet() const;

    // Grids that rebuild their columns from layout files register how to empty them.
    void addClearColumns(std::function<void()> clear);
    void clearcolumns();
    void RefillWarehouseLists();

    // The rights test of every opener: false after the refusal was shown.
    bool allowed(bool right);
    bool allowedUnrestricted(bool restriction);
    // Tests the right, then makes the page current when its sheet is built.
    bool openSheet(bool right, QWidget *page);

    // Openers.
    void SBCgjhClick();     // 采购进货
    void MenuItem1Click();  // 采购进货 (menu)
    void MenuItem2Click();  // 采购退货
    void SBXschClick();     // 销售出货
    void MenuItem3Click();  // 销售出货 (menu)
    void MenuItem4Click();  // 销售退货
    void SBKCCKClick();     // 库存查看 / 商品库存
    void BGGCKKCClick();    // 各仓库库存
    void SBKCLRClick();     // 商品利润
    void MenuKHLRClick();   // 客户利润
    void MenuYGLRClick();   // 员工销售业绩
    void BTYGTCClick();     // 员工提成
    void SBCKGLClick();     // 仓库管理
    void SBCKDBClick();     // 仓库调拨
    void SBSZClick();       // 其他收支
    void N1Click();         // 月销售统计
    void NRXSTJClick();     // 日销售统计
    void N2Click();         // 员工销售统计
    void NKHXSTJClick();    // 客户销售统计
    void KHQKTJClick();     // 客户欠款还款统计
    void GHSQKTJClick();    // 供货商欠款还款统计
    void MenuItem9Click();  // 客户欠款还款统计 from the sales sheet's repayment button
    void MenuItem11Click(); // 供货商欠款还款统计 from the purchase sheet's repayment button
    void SBKhglClick();     // 客户管理
    void MenuItem6Click();  // 供货商管理
    void MenuwldwClick();   // 往来单位管理
    void WLDWGLClick();
    void BTGHSGLClick();
    void btkhglClick();
    void SBYGGLClick();     // 员工管理
    void NQFDXClick();      // 短信群发
    void NXTSZClick();      // 系统设置
    void N7Click();         // 关于
    void CalculatorClick(); // 计算器
    void CalendarClick();   // 万年历
    void UpdateClick();     // 在线升级
    void HelpClick();       // 帮助手册

    // Runs every second: caption into the settings, the user row, the clock, the news ticker.
    void Timer1Timer();
    // The first show: the news page, then the first sheet the rights allow.
    void FormFirstShow();
    void OpenFirstSheet();
    // Takes a fetched news page.
    void setNewsPage(const QString &page);
    // Starts the program's own executable again; this copy goes on.
    void Restart();

    QString statusText() const;
    QAction *action(const QString &objectName) const;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void buildSheets();
    void buildMenuAndToolBar();
    void fetchNews();
    // Starts a tool unless the copy this program started last still runs.
    void startTool(const QString &key, const QString &program, const QStringList &args = {});

    struct Hooks {
        std::function<void()> onShow;
        std::function<void()> onLeave;
    };
    QHash<QWidget *, Hooks> m_hooks;
    QList<std::function<void()>> m_clearColumns;
    QHash<QString, qint64> m_toolPids;
    QNetworkAccessManager *m_net = nullptr;
    bool m_shown = false;
    bool m_tickFailed = false;
    QString m_userId;
};

extern TFrm_dudizuzuva *Frm_dudizuzuva;
