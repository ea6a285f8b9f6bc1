// What the partner and the income sheets share.
#include "accounts/UEntrySheet.h"

#include "accounts/UDREXECEL.h"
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
    menu->addAction(QStringLiteral("导入EXCEL"), this, Guard::guarded([this] { ImportClick(); }));
    button->setMenu(menu);
    return button;
}

bool TEntrySheet::mayChange(QPushButton *button)
{
    if (!S().R.noeditright)
        return true;
    button->setEnabled(false);
    Prompt::inform(QStringLiteral("您无此权限。"));
    return false;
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
