// What the partner and the income sheets share: a page of the main window with an entry area
// over a list, F2 to F8 for its buttons, the import under its Excel button, the rights check
// before a change and the list print.
#pragma once

#include <QString>
#include <QWidget>

#include <functional>

class DataGrid;
class KeyPanel;
class QPushButton;
class QToolButton;
class SheetHost;
struct GridPrintOptions;
struct MainState;
enum class ImportSource;

class TEntrySheet : public QWidget
{
    Q_OBJECT
public:
    QWidget *Page;

    // Lists every row the user may see; after an import too.
    virtual void AllClick() = 0;
    // 导入EXCEL: imports a workbook into the sheet's table; a complete run lists every row.
    void ImportClick();
    QString selectedId() const { return m_selectedId; }

protected:
    TEntrySheet(SheetHost &host, QWidget *page, const QString &objectName, ImportSource importSource);
    MainState &S() const;

    struct EntryActions {
        std::function<void()> add, remove, edit, all, query, print;
    };
    // F2 增加, F3 删除, F4 修改, F5 全部记录, F6 查询, F7 导入EXCEL, F8 打印.
    void bindEntryKeys(KeyPanel *keys, const EntryActions &actions);
    // The 导入/出EXCEL(F7) button: it has no action of its own; its menu offers the import.
    QToolButton *excelButton(QWidget *parent, const QString &objectName, const QString &menuName);
    // 修改 and 删除 need the right to change rows and a row clicked since the list was loaded. A
    // user without the right is told so and finds `button` disabled from then on.
    bool mayChangeChosen(QPushButton *button);
    // 删除: asks, deletes the chosen rows of `grid` (`field` holds the key of `idColumn` in `table`),
    // forgets the choice, reloads the list and says how it went. False when nothing was deleted.
    bool deleteChosenRows(DataGrid &grid, const QString &field, const QString &table, const QString &idColumn);
    void previewList(DataGrid &grid, const GridPrintOptions &options);

    SheetHost &m_host;
    QString m_selectedId;   // the row last clicked since the list was loaded

private:
    ImportSource m_importSource;
};
