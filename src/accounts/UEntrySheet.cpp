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

#include <QMenu>
#include <QPushButton>
#include <QToolButton>

TEntrySheet::TEntrySheet(SheetHost &host, QWidget *page, const QString &objectName, ImportSource importSource)
    : QWidget(page), Page(page), m_host(host), m_importSource(importSource)
{
    setObjectName(objectName);
}

MainState &TEntrySheet::S() const { return m_host.S; }

void TEntrySheet::bindEntryKeys(KeyPanel *keys, const EntryActions &a)
{
    const std::function<void()> import = [this] { ImportClick(); };
    const std::pair<Qt::Key, const std::function<void()> *> bindings[] = {
        { Qt::Key_F2, &a.add },   { Qt::Key_F3, &a.remove }, { Qt::Key_F4, &a.edit },   { Qt::Key_F5, &a.all },
        { Qt::Key_F6, &a.query }, { Qt::Key_F7, &import },   { Qt::Key_F8, &a.print },
    };
    for (const auto &[key, action] : bindings)
        keys->bind(key, [handler = *action] { Guard::run(handler); });
}

QToolButton *TEntrySheet::excelButton(QWidget *parent, const QString &objectName, const QString &menuName)
{
    auto *button = Forms::named(new QToolButton(parent), objectName);
    button->setText(QStringLiteral("导入/出EXCEL(F7)"));
    button->setPopupMode(QToolButton::InstantPopup);
    auto *menu = new QMenu(button);
    menu->setObjectName(menuName);
    Guard::connect(menu->addAction(QStringLiteral("导入EXCEL")), &QAction::triggered, this, [this] { ImportClick(); });
    button->setMenu(menu);
    return button;
}

bool TEntrySheet::mayChangeChosen(QPushButton *button)
{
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
    if (!ChosenRows::deleteChosen(grid, field, m_selectedId.toLongLong(), table, idColumn))
        return false;
    // The rows chosen are gone: a second delete must not take whichever row the list now stands on.
    m_selectedId.clear();
    grid.reload();
    grid.setCurrentRow(-1);
    Prompt::inform(QStringLiteral("删除记录成功！"));
    return true;
}

void TEntrySheet::ImportClick()
{
    if (ExcelImport(m_host, m_importSource))
        AllClick();
}

void TEntrySheet::previewList(DataGrid &grid, const GridPrintOptions &options)
{
    GridPrinter printer(grid);
    printer.setOptions(options);
    printer.preview(m_host.dialogParent());
}
