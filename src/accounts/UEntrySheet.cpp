// What the partner and the income sheets share.
#include "accounts/UEntrySheet.h"

#include "accounts/UDREXECEL.h"
#include "grid/ChosenRows.h"
#include "grid/DataGrid.h"
#include "keys/KeyPanel.h"
#include "prompt/Guard.h"
#include "prompt/Prompt.h"
#include "report/GridPrinter.h"
#include "shell/SheetHost.h"
#include "widgets/Forms.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

// The sheet is parented to its page and fills it. The import source decides which target the Excel
// import will write into.
TEntrySheet::TEntrySheet(SheetHost &host, QWidget *page, const QString &objectName, ImportSource importSource)
    : QWidget(page), Page(page), m_host(host), m_importSource(importSource)
{
    setObjectName(objectName);
    Forms::fillPage(page, this);
}

// The rights check in mayChangeChosen reads this shared state.
MainState &TEntrySheet::S() const { return m_host.S; }

QHBoxLayout *TEntrySheet::buildEntryButtons(QWidget *parent, const EntryButtonNames &names)
{
    AddButton = Forms::button(parent, names.add, QStringLiteral("增加(F2)"));
    DeleteButton = Forms::button(parent, names.remove, QStringLiteral("删除(F3)"));
    EditButton = Forms::button(parent, names.edit, QStringLiteral("修改(F4)"));
    AllButton = Forms::button(parent, names.all, QStringLiteral("全部记录(F5)"));
    QueryButton = Forms::button(parent, names.query, QStringLiteral("查询(F6)"));
    // It has no action of its own; its menu offers the import.
    ExcelButton = Forms::named(new QToolButton(parent), QString::fromLatin1(names.excel));
    ExcelButton->setText(QStringLiteral("导入/出EXCEL(F7)"));
    ExcelButton->setPopupMode(QToolButton::InstantPopup);
    auto *menu = new QMenu(ExcelButton);
    menu->setObjectName(QString::fromLatin1(names.excelMenu));
    // The menu entry and F7 both run ImportClick.
    Guard::connect(menu->addAction(QStringLiteral("导入EXCEL")), &QAction::triggered, this, [this] { ImportClick(); });
    ExcelButton->setMenu(menu);
    PrintButton = Forms::button(parent, names.print, QStringLiteral("打印(F8)"));

    auto *row = new QHBoxLayout;
    for (QWidget *b : { AddButton, DeleteButton, EditButton, AllButton, QueryButton })
        row->addWidget(b);
    row->addWidget(ExcelButton);
    row->addWidget(PrintButton);
    row->addStretch();
    return row;
}

void TEntrySheet::connectEntryButtons(KeyPanel *keys, const EntryActions &a)
{
    // F7 has no member in EntryActions; here it is bound to the sheet's own import.
    const std::function<void()> import = [this] { ImportClick(); };
    const std::pair<Qt::Key, const std::function<void()> *> bindings[] = {
        { Qt::Key_F2, &a.add },   { Qt::Key_F3, &a.remove }, { Qt::Key_F4, &a.edit },   { Qt::Key_F5, &a.all },
        { Qt::Key_F6, &a.query }, { Qt::Key_F7, &import },   { Qt::Key_F8, &a.print },
    };
    for (const auto &[key, action] : bindings)
        keys->bind(key, [handler = *action] { Guard::run(handler); });
    const std::pair<QPushButton *, const std::function<void()> *> clicks[] = {
        { AddButton, &a.add }, { DeleteButton, &a.remove }, { EditButton, &a.edit },
        { AllButton, &a.all }, { QueryButton, &a.query },   { PrintButton, &a.print },
    };
    // The Excel button is missing from this list: its clicks open its menu.
    for (const auto &[button, action] : clicks)
        Guard::connect(button, &QPushButton::clicked, this, [handler = *action] { handler(); });
}

void TEntrySheet::connectSearchPanel(KeyPanel *keys, const SearchButtons &b, const SearchActions &a)
{
    const std::pair<Qt::Key, const std::function<void()> *> bindings[] = {
        { Qt::Key_F6, &a.search }, { Qt::Key_F5, &a.all }, { Qt::Key_Escape, &a.cancel } };
    for (const auto &[key, action] : bindings)
        keys->bind(key, [handler = *action] { Guard::run(handler); });
    const std::pair<QPushButton *, const std::function<void()> *> clicks[] = {
        { b.search, &a.search }, { b.all, &a.all }, { b.cancel, &a.cancel } };
    for (const auto &[button, action] : clicks)
        Guard::connect(button, &QPushButton::clicked, this, [handler = *action] { handler(); });
}

QVBoxLayout *TEntrySheet::buttonColumn(std::initializer_list<QWidget *> buttons)
{
    auto *column = new QVBoxLayout;
    for (QWidget *b : buttons)
        column->addWidget(b);
    column->addStretch();
    return column;
}

DataGrid *TEntrySheet::buildListGrid(QWidget *parent, const QString &objectName, const QString &keyField)
{
    auto *grid = Forms::named(new DataGrid(parent), objectName);
    grid->setKeyField(keyField);
    // Moving the current row with the keyboard does not choose it; only a click does.
    grid->setChosenByClickOnly(true);
    grid->setToolTip(QStringLiteral("按 CTRL 或 SHIFT 键实现隔行选取多条记录"));
    return grid;
}

bool TEntrySheet::mayChangeChosen(QPushButton *button)
{
    // Rights are checked first, so a user without them is told that even when no row is chosen.
    if (!MayChangeRows(S().R.noeditright, button))
        return false;
    // Only the row the user chose is changed, never whichever row the list happens to stand on.
    if (m_selectedId.isEmpty()) {
        Prompt::inform(QStringLiteral("当前表记录为空。"));
        return false;
    }
    return true;
}

bool TEntrySheet::deleteChosenRows(DataGrid &grid, const QString &field, const QString &table, const QString &idColumn)
{
    // The selected id is passed as a number; the call returns false when nothing was deleted, and
    // the choice is then kept.
    if (!ChosenRows::deleteChosen(grid, field, m_selectedId.toLongLong(), table, idColumn))
        return false;
    // The rows chosen are gone: a second delete must not take whichever row the list now stands on.
    m_selectedId.clear();
    grid.reload();
    // After the reload no row is current, which matches the cleared choice.
    grid.setCurrentRow(-1);
    Prompt::inform(QStringLiteral("删除记录成功！"));
    return true;
}

void TEntrySheet::ImportClick()
{
    // ExcelImport returns true only after a complete run, so a cancelled or aborted import leaves
    // the list as it was.
    if (ExcelImport(m_host, m_importSource))
        AllClick();
}

void TEntrySheet::previewList(DataGrid &grid, const GridPrintOptions &options)
{
    GridPrinter printer(grid);
    printer.setOptions(options);
    // The preview opens under the host's dialog parent, the same parent the import window uses.
    printer.preview(m_host.dialogParent());
}
