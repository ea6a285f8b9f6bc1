// A stand-in for the main window: a plain window holding the pages, with the sheets of the
// purchase, sales and stock pages built on it, so a sheet's test needs no main window.
#pragma once

#include "accounts/ULedgerWindows.h"
#include "analysis/UStockSheet.h"
#include "data/Usettings.h"
#include "ini/IniFile.h"
#include "ledger/ULedgerSheet.h"
#include "shell/SheetHost.h"

#include <QApplication>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <memory>

class HostDouble : public SheetHost
{
public:
    explicit HostDouble(const QString &loginId) : SheetHost(State()), m_settings(Usettings::iniPath())
    {
        S = MainState();
        S.LoginId = loginId;
        RegisterLedgerWindows(*this);
        LoadUserRights(loginId, S);
        m_window.resize(1366, 768);
        auto *stack = new QStackedWidget(&m_window);
        (new QVBoxLayout(&m_window))->addWidget(stack);
        setPages(stack);
        EmptyPage = page(Page::Empty);
        PurchaseSheet = new TLedgerSheet(true, *this, page(Page::Purchase));
        SalesSheet = new TLedgerSheet(false, *this, page(Page::Sales));
        StockSheet = new TStockSheet(*this, page(Page::StockProfit));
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
    TLedgerSheet *PurchaseSheet;
    TLedgerSheet *SalesSheet;
    TStockSheet *StockSheet;

private:
    IniFile m_settings;
    QWidget m_window;
};
