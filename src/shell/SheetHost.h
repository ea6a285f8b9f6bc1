// What a sheet or window may use of the main window: the shared state, a parent for dialogs,
// the settings file, the pages with their show and leave hooks, the openers with their rights,
// and the column sets emptied before a list reloads.
#pragma once

#include "shell/MainState.h"
#include "shell/Openers.h"

#include <QHash>
#include <QList>
#include <functional>
#include <optional>

class IniFile;
class QComboBox;
class QStackedWidget;
class QWidget;

// The accounts' windows that the ledger sheets open. The accounts register them, so the ledger
// reaches them through the frame and not into the accounts' folder; one not registered does nothing.
struct LedgerWindows {
    std::function<bool(bool purchase)> importRecords;  // true when rows were imported
    std::function<bool(bool supplier)> repay;           // true when a repayment was made
    std::function<bool(int partnerType, const QString &userDisplayName, QComboBox *box)> addPartner;
    std::function<std::optional<QString>(QWidget *parent)> addWarehouse;  // the name added, if any
};

// The main window's pages. Each keeps the original's objectName, which the layout and the
// tests find it by.
enum class Page {
    Empty,
    Purchase,
    Sales,
    StockProfit,
    Staff,
    StaffStats,
    MonthlyStats,
    Partners,
    Income,
    CustomerStats,
    DailyStats,
    CustomerProfit,
    StaffProfit,
    WarehouseStock,
};
constexpr int PageCount = int(Page::WarehouseStock) + 1;

struct PageName {
    const char *objectName;
    const char *caption;
};
// Throws std::out_of_range for a value outside the enum.
const PageName &PageInfo(Page page);

class SheetHost
{
public:
    explicit SheetHost(MainState &state);
    virtual ~SheetHost();
    SheetHost(const SheetHost &) = delete;
    SheetHost &operator=(const SheetHost &) = delete;

    MainState &S;
    LedgerWindows ledgerWindows;

    virtual QWidget *dialogParent() = 0;
    virtual IniFile &settings() = 0;

    // The page, made on first request so a sheet can be built on any host. A value outside the
    // enum throws std::out_of_range rather than making a page nobody shows.
    QWidget *page(Page which);
    // A sheet's show hook runs when its page becomes current, its leave hook when another does.
    // Either may throw: the frame reports the failure in the standard error box, and the page
    // still changes, so a sheet whose set-up fails says why instead of showing an empty list.
    void setSheetHooks(QWidget *page, std::function<void()> onShow, std::function<void()> onLeave = {});
    bool sheetBuilt(QWidget *page) const;
    void activateSheet(QWidget *page);
    QWidget *currentSheet() const;
    bool isCurrent(QWidget *page) const { return currentSheet() == page; }

    // A sheet registers what its opener does; `prepare` runs before the right test where the
    // opener's rule says so. An opener nobody registered only tests its right.
    void registerOpener(Opener opener, std::function<void()> body, std::function<void()> prepare = {});
    bool hasOpener(Opener opener) const;
    // Tests the opener's rule and runs its body; false when refused.
    bool open(Opener opener);

    // Enters the first sheet the user's rights allow, in the frame's fixed order.
    void openFirstSheet();

    // Grids that rebuild their columns from layout files register how to empty them.
    void addClearColumns(std::function<void()> clear);
    void clearcolumns();

    // The seven warehouse lists of the entry and query sheets, after the warehouses changed.
    void RefillWarehouseLists();

protected:
    // The implementer hands over the stack that holds the pages.
    void setPages(QStackedWidget *pages);
    QStackedWidget *pages() const { return m_pages; }

private:
    struct Hooks {
        std::function<void()> onShow;
        std::function<void()> onLeave;
    };
    struct Registered {
        std::function<void()> body;
        std::function<void()> prepare;
    };
    QStackedWidget *m_pages = nullptr;
    QHash<QWidget *, Hooks> m_hooks;
    QHash<int, Registered> m_openers;
    QList<std::function<void()>> m_clearColumns;
};
