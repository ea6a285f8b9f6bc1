// What the partner and the income sheets share: a page of the main window with an entry area
// over a list, F2 to F8 for its buttons, the import under its Excel button, the rights check
// before a change and the list print.
#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <initializer_list>

class DataGrid;
class KeyPanel;
class QHBoxLayout;
class QPushButton;
class QToolButton;
class QVBoxLayout;
class SheetHost;
struct GridPrintOptions;
struct MainState;
enum class ImportSource;

class TEntrySheet : public QWidget
{
    Q_OBJECT
public:
    QWidget *Page;

    // 增加(F2), 删除(F3), 修改(F4), 全部记录(F5), 查询(F6), 导入/出EXCEL(F7), 打印(F8).
    QPushButton *AddButton, *DeleteButton, *EditButton, *AllButton, *QueryButton;
    QToolButton *ExcelButton;
    QPushButton *PrintButton;

    // Lists every row the user may see; after an import too.
    virtual void AllClick() = 0;
    // 导入EXCEL: imports a workbook into the sheet's table; a complete run lists every row.
    void ImportClick();
    QString selectedId() const { return m_selectedId; }

protected:
    TEntrySheet(SheetHost &host, QWidget *page, const QString &objectName, ImportSource importSource);
    MainState &S() const;

    // The object names of the seven entry buttons, in their order, and of the Excel button's menu.
    struct EntryButtonNames {
        const char *add, *remove, *edit, *all, *query, *excel, *print;
        const char *excelMenu;
    };
    // Makes the seven entry buttons in `parent`; the row holds them, then the spare width.
    QHBoxLayout *buildEntryButtons(QWidget *parent, const EntryButtonNames &names);
    struct EntryActions {
        std::function<void()> add, remove, edit, all, query, print;
    };
    // The buttons' clicks and F2 增加, F3 删除, F4 修改, F5 全部记录, F6 查询, F7 导入EXCEL, F8 打印 on
    // `keys` run the actions.
    void connectEntryButtons(KeyPanel *keys, const EntryActions &actions);
    // A search panel's three buttons and their keys: F6 searches, F5 lists every row, Esc closes it.
    struct SearchButtons {
        QPushButton *search, *all, *cancel;
    };
    struct SearchActions {
        std::function<void()> search, all, cancel;
    };
    void connectSearchPanel(KeyPanel *keys, const SearchButtons &buttons, const SearchActions &actions);
    // Buttons one under another at the top.
    static QVBoxLayout *buttonColumn(std::initializer_list<QWidget *> buttons);
    // The list: rows chosen by a click only, several with Ctrl or Shift, as its tip says.
    DataGrid *buildListGrid(QWidget *parent, const QString &objectName, const QString &keyField);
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
