// The part of the frame that is the same for the main window and any stand-in for it.
#include "shell/SheetHost.h"

#include "prompt/Guard.h"
#include "prompt/Prompt.h"
#include "shell/SharedLists.h"

#include <QComboBox>
#include <QStackedWidget>

#include <stdexcept>
#include <string>

// S refers to the caller's state, so that state must outlive the host; the header deletes copying.
SheetHost::SheetHost(MainState &state) : S(state) {}

SheetHost::~SheetHost() = default;

// This must run before page, activateSheet, currentSheet or RefillWarehouseLists, which all use
// the stack without a null check.
void SheetHost::setPages(QStackedWidget *pages) { m_pages = pages; }

const PageName &PageInfo(Page page)
{
    // The table is indexed by the enum's value, so its rows must stay in the enum's order:
    // Page::Sales is 2 and gets spSkinTabSheet2 with the caption 销售出货, and Page::Empty has an
    // empty caption.
    static const PageName names[PageCount] = {
        { "EmptyPage", "" },
        { "spSkinTabSheet1", "采购进货" },
        { "spSkinTabSheet2", "销售出货" },
        { "spSkinTabSheet3", "库存利润" },
        { "spSkinTabSheet4", "员工管理" },
        { "spSkinTabSheet5", "员工销售统计" },
        { "spSkinTabSheet6", "月销售统计" },
        { "spSkinTabSheet7", "客户管理" },
        { "spSkinTabSheet8", "收入支出" },
        { "spSkinTabSheet9", "客户销售统计" },
        { "spSkinTabSheet10", "日销售统计" },
        { "TabSheetKHLR", "客户利润" },
        { "TabSheetYGLR", "员工销售业绩" },
        { "TabSheetGCKKC", "各仓库库存" },
    };
    const int index = int(page);
    // A Page cast from an int outside 0..PageCount-1 can reach here; it throws rather than reading
    // past the table.
    if (index < 0 || index >= PageCount)
        throw std::out_of_range("unknown page " + std::to_string(index));
    return names[index];
}

QWidget *SheetHost::page(Page which)
{
    const PageName &info = PageInfo(which);
    const QString name = QString::fromLatin1(info.objectName);
    // Pages are matched by objectName, so a page already on the stack under that name is reused
    // rather than added a second time.
    for (int i = 0; i < m_pages->count(); ++i)
        if (m_pages->widget(i)->objectName() == name)
            return m_pages->widget(i);
    // The stack parents and owns the new page, and the page's caption becomes its window title.
    auto *w = new QWidget(m_pages);
    w->setObjectName(name);
    w->setWindowTitle(QString::fromUtf8(info.caption));
    m_pages->addWidget(w);
    return w;
}

void SheetHost::setSheetHooks(QWidget *page, std::function<void()> onShow, std::function<void()> onLeave)
{
    // A second call for the same page replaces both hooks. Having hooks is also what sheetBuilt
    // reports.
    m_hooks.insert(page, Hooks{ std::move(onShow), std::move(onLeave) });
}

bool SheetHost::sheetBuilt(QWidget *page) const { return m_hooks.contains(page); }

QWidget *SheetHost::currentSheet() const { return m_pages->currentWidget(); }

void SheetHost::activateSheet(QWidget *page)
{
    // A page that is already current is not shown again.
    QWidget *current = m_pages->currentWidget();
    if (current == page)
        return;
    // value() on a page without hooks gives empty functions, so such pages are passed over, and so
    // is the null current widget of an empty stack. The leave hook runs while its own page is
    // still current.
    const auto leaving = m_hooks.value(current);
    if (leaving.onLeave)
        Guard::run(leaving.onLeave);
    // The page changes even when the leave hook failed, because Guard::run reports the failure and
    // returns.
    m_pages->setCurrentWidget(page);
    const auto entering = m_hooks.value(page);
    if (entering.onShow)
        Guard::run(entering.onShow);
}

void SheetHost::registerOpener(Opener opener, std::function<void()> body, std::function<void()> prepare)
{
    m_openers.insert(int(opener), Registered{ std::move(body), std::move(prepare) });
}

bool SheetHost::hasOpener(Opener opener) const { return m_openers.contains(int(opener)); }

bool SheetHost::open(Opener opener)
{
    const OpenerRule &rule = RuleOf(opener);
    // An opener whose rule names another opener stands for it: the other opener's rule and body
    // run instead.
    if (rule.runs != opener)
        return open(rule.runs);
    const Registered registered = m_openers.value(int(opener));
    // ResetModes clears both entry modes before the right is tested, so they are cleared even when
    // the right is then refused. Prepare runs the sheet's own step at the same point.
    if (rule.before == OpenerRule::Before::ResetModes) {
        S.PurchaseMode = 0;
        S.SalesMode = 0;
    } else if (rule.before == OpenerRule::Before::Prepare && registered.prepare) {
        registered.prepare();
    }
    // A refusal is shown over the host's dialog parent, and the body is not run.
    if (!rule.passes(S.R)) {
        Prompt::inform(rule.refusal(), QStringLiteral("提示"), dialogParent());
        return false;
    }
    if (registered.body)
        registered.body();
    return true;
}

void SheetHost::openFirstSheet()
{
    const UserRights &r = S.R;
    // Each opener tests the right it needs, so only the first allowed sheet is entered.
    if (r.rkright)
        open(Opener::PurchaseGoods);
    else if (r.ckright)
        open(Opener::SalesGoods);
    else if (r.kcright)
        open(Opener::StockView);
    else if (r.splrright)
        open(Opener::ProductProfit);
    else if (r.SZright)
        open(Opener::IncomeExpense);
    else if (r.statright)
        open(Opener::MonthlySales);
    else if (r.yhright)
        open(Opener::Staff);
    else if (r.khglright)
        open(Opener::Customers);
}

// clearcolumns empties the grids in registration order. Nothing removes an entry, so each
// registered grid is emptied on every call.
void SheetHost::addClearColumns(std::function<void()> clear) { m_clearColumns << std::move(clear); }

void SheetHost::clearcolumns()
{
    for (const auto &clear : m_clearColumns)
        clear();
}

void SheetHost::RefillWarehouseLists()
{
    using SharedLists::WarehouseHead;
    // Each box gets back what its own sheet put first: the search boxes would otherwise lose
    // 所有仓库 and quietly search 总仓库 only. The income search has no 所有仓库 (an empty
    // text means every warehouse there).
    static const struct {
        const char *name;
        WarehouseHead head;
    } boxes[] = { { "com_ck", WarehouseHead::Main },       { "Com_ck1", WarehouseHead::AllThenMain },
                  { "Com_xck", WarehouseHead::Main },      { "Com_xck1", WarehouseHead::AllThenMain },
                  { "comckkc", WarehouseHead::AllThenMain }, { "Com_zjck", WarehouseHead::Main },
                  { "Com_zjck1", WarehouseHead::Main } };
    for (const auto &b : boxes) {
        // A box that is not found among the pages' descendants, such as one on a sheet not yet
        // built, is skipped.
        if (auto *box = m_pages->findChild<QComboBox *>(QString::fromLatin1(b.name))) {
            // The text is read before the refill, because fillWarehouses replaces the items.
            const QString choice = box->currentText();
            SharedLists::fillWarehouses(box, b.head);
            // Keeps the choice, also one typed or no longer on the list.
            if (box->isEditable())
                box->setEditText(choice);
            else
                box->setCurrentIndex(box->findText(choice));
        }
    }
}
