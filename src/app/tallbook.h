// The main window: the frame that holds the sheets of every subsystem, its tool bar and menu,
// the openers that test the user's rights, the status bar with the news ticker, and the tools.
#pragma once

#include "shell/SheetHost.h"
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

// The text between the first `start` and the first `end`; empty when the end does not come
// after the start.
QString ExtractBetween(const QString &text, const QString &start, const QString &end);

// The news ticker of the status bar: the fetched page, how many items it holds, and which one
// shows; it moves on every fifth second.
struct NewsTicker {
    QString Page;
    int Count = 0;
    int Index = 0;
    int Ticks = 0;
    QString Item;   // the item shown, empty until the first fifth second

    // Takes a fetched page; a count that is not a number leaves the count as it was.
    void setPage(const QString &page);
    // One second.
    void tick();
};

class TFrm_dudizuzuva : public QMainWindow, public SheetHost
{
    Q_OBJECT
public:
    explicit TFrm_dudizuzuva(const QString &loginId, QWidget *parent = nullptr);
    ~TFrm_dudizuzuva() override;

    const QString &LoginId;

    QWidget *dialogParent() override { return this; }
    IniFile &settings() override { return *m_ini; }

    NewsTicker News;

    // Runs every second (Timer1Timer): caption into the settings, the user row, the clock, the news ticker.
    void ClockTick();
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
    // The menu items that the tool bar's lists share.
    struct MenuItems {
        QAction *purchase, *purchaseReturn, *sales, *salesReturn;
        QAction *stockView, *productStock, *warehouseStock, *warehouses;
        QAction *productProfit, *customerProfit, *staffPerformance, *staffCommission, *income;
        QAction *staff, *customers, *suppliers, *partners;
        QAction *monthlyStats, *dailyStats, *staffStats, *customerStats, *customerArrears, *supplierArrears;
    };

    void buildPages();
    void registerOwnOpeners();
    void buildStatusBar();
    void startClock();
    MenuItems buildMenu();
    void buildToolBar(const MenuItems &items);
    QAction *newAction(const char *name, const char *caption, std::function<void()> run, const QKeySequence &key = {});
    QAction *openerAction(const char *name, const char *caption, Opener opener, const QKeySequence &key = {});
    QAction *commandAction(const char *name, const char *caption, void (TFrm_dudizuzuva::*handler)(), const QKeySequence &key);
    void addToolButton(const char *name, const char *caption, Opener opener, const QList<QAction *> &items = {});

    // The first show: the news page, then the first sheet the rights allow.
    void FormFirstShow();
    void OpenFirstSheet();
    void fetchNews();

    // The tools of the tools menu; they test no right.
    void CalculatorClick();               // 计算器
    void CalendarClick();                 // 万年历
    void HelpClick();                     // 帮助手册
    void UpdateClick();                   // 在线升级
    // Starts a tool unless the copy this program started last still runs.
    void startTool(const QString &key, const QString &program, const QStringList &args = {});

    IniFile *m_ini;
    QStackedWidget *m_pages;              // pagecontrol_xz
    QLabel *m_statusLabel;                // StatusPanel
    QTimer *m_clock;                      // Timer1
    QToolBar *m_toolBar;                  // spSkinToolBar1
    QString m_nowText;                    // the clock of the status bar
    QHash<QString, qint64> m_toolPids;
    QNetworkAccessManager *m_net = nullptr;
    bool m_shown = false;
    bool m_tickFailed = false;
    QString m_userId;
};

extern TFrm_dudizuzuva *Frm_dudizuzuva;
