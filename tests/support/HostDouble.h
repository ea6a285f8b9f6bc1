// A stand-in for the main window: a plain window holding the pages, so a sheet's test needs no
// main window. The sheets a test needs are built on it by the parts of HostWith.
#pragma once

#include "ini/IniFile.h"
#include "shell/SheetHost.h"
#include "system/System.h"

#include <QApplication>
#include <QStackedWidget>
#include <QVBoxLayout>

class HostDouble : public SheetHost
{
public:
    explicit HostDouble(const QString &loginId)
        : SheetHost(State()), m_settings(System::programFile(QStringLiteral("filename.ini")))
    {
        S = MainState();
        S.LoginId = loginId;
        LoadUserRights(loginId, S);
        m_window.resize(1366, 768);
        auto *stack = new QStackedWidget(&m_window);
        (new QVBoxLayout(&m_window))->addWidget(stack);
        setPages(stack);
        EmptyPage = page(Page::Empty);
    }

    QWidget *dialogParent() override { return &m_window; }
    IniFile &settings() override { return m_settings; }

    // Shows the window and enters the first sheet, as the main window does on its first show.
    void show()
    {
        m_window.show();
        QApplication::setActiveWindow(&m_window);
        openFirstSheet();
    }

    QWidget *EmptyPage;

private:
    IniFile m_settings;
    QWidget m_window;
};

// The host with the given parts built on it, in their order, once its pages exist: each part is
// a small struct of one layer whose constructor takes the host (see LedgerSheets.h, StockSheets.h,
// AccountsWindows.h), so a test links only the layers of the sheets it builds.
template<class... Parts>
class HostWith : public HostDouble, public Parts...
{
public:
    explicit HostWith(const QString &loginId) : HostDouble(loginId), Parts(static_cast<SheetHost &>(*this))... {}
};
