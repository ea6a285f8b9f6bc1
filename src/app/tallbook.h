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

class TFrm_dudizuzuva : public QMainWindow, public SheetHost
{
    Q_OBJECT
public:
    explicit TFrm_dudizuzuva(const QString &loginId, QWidget *parent = nullptr);
    ~TFrm_dudizuzuva() override;

    const QString &LoginId;
    IniFile *IniFile_;
    QString IniPath;

    QWidget *dialogParent() override { return this; }
    IniFile &settings() override { return *IniFile_; }

    QStackedWidget *pagecontrol_xz;
    QWidget *EmptyPage;                    // shown until a sheet the rights allow is opened
    QWidget *spSkinTabSheet1, *spSkinTabSheet2, *spSkinTabSheet3, *spSkinTabSheet4, *spSkinTabSheet5;
    QWidget *spSkinTabSheet6, *spSkinTabSheet7, *spSkinTabSheet8, *spSkinTabSheet9, *spSkinTabSheet10;
    QWidget *TabSheetKHLR, *TabSheetYGLR, *TabSheetGCKKC;
    QLabel *StatusPanel;
    QTimer *Timer1;
    QToolBar *spSkinToolBar1;

    // The tools of the tools menu; they test no right.
    void CalculatorClick(); // 计算器
    void CalendarClick();   // 万年历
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
    void buildPages();
    void UpdateClick();
    void buildMenuAndToolBar();
    void fetchNews();
    // Starts a tool unless the copy this program started last still runs.
    void startTool(const QString &key, const QString &program, const QStringList &args = {});

    QHash<QString, qint64> m_toolPids;
    QNetworkAccessManager *m_net = nullptr;
    bool m_shown = false;
    bool m_tickFailed = false;
    QString m_userId;
};

extern TFrm_dudizuzuva *Frm_dudizuzuva;
