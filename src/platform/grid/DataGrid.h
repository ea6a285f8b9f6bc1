// The data grid that shows every list: a query's rows fetched as they are needed, titles in
// levels that sort on a click, check box columns, and a footer with texts and sums.
#pragma once

#include "db/Db.h"
#include "text/NumberText.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QWidget>

#include <functional>

class QFontMetrics;
struct GridRows;
class QTableView;
class GridModel;
class GridView;
class CheckBoxDelegate;

struct GridColumn
{
    QString field;          // column name (alias) of the query
    QString title;          // "Top|Sub" gives a two-level title; adjacent columns with the same Top share one top cell
    // In the units of the column tables, pixels of a font smaller than ours that the grid scales
    // to its own font; -1 = the grid's default width (64 such units).
    int width = -1;
    // The width is in this screen's pixels as they stand (a layout file, a column the user dragged).
    bool pixelWidth = false;
    bool checkBox = false;  // show the value as a read-only check box (non-zero = checked)
    enum class Footer { None, Text, Sum };
    Footer footer = Footer::None;
    QString footerText;     // for Footer::Text
    bool visible = true;
    // Cells and footer show at most this many decimals and no trailing zeros ("#0.##" is 2);
    // -1 shows the value as stored.
    int maxDecimals = -1;
};

// A column titled by its field, as most lists show them.
inline GridColumn gridColumn(const QString &field, int width, GridColumn::Footer footer = GridColumn::Footer::None)
{
    GridColumn c;
    c.field = field;
    c.title = field;
    c.width = width;
    c.footer = footer;
    return c;
}

class DataGrid : public QWidget
{
    Q_OBJECT

public:
    static constexpr int DefaultColumnWidth = 64;

    // How many of the font's pixels one unit of the column tables is: the tables were measured
    // in a font whose digits were 6 pixels and whose Chinese characters were 12; never below 1.
    static double widthScale(const QFontMetrics &metrics);
    // The pixels a column takes at this grid's font, before it is fitted to what it shows.
    int pixelWidth(const GridColumn &column) const;
    // The widest value a column of this title shows in full (a date, an amount, an operator's name);
    // empty when the title says nothing of its values. The program installs its rule at start;
    // without one no title says anything.
    using WidestValueRule = std::function<QString(const QString &title)>;
    static void setWidestValueRule(WidestValueRule rule);
    static QString widestValue(const QString &title);

    explicit DataGrid(QWidget *parent = nullptr);

    // Columns shown, in order. With no columns set, every field of the query is shown with its name as title.
    // A field the query lacks shows an empty column. With a query open, the sums are run again (may throw DbError).
    void setColumns(const QList<GridColumn> &columns);
    // The columns as set, with the widths the user has dragged them to; empty when none were set.
    QList<GridColumn> columns() const;
    void clearColumns();

    // Runs the query (values bound in order, never pasted into the SQL) on the given connection and shows it.
    // Clears the sort. Throws DbError on failure, and then the grid keeps what it showed.
    void setQuery(const QString &sql, const QVariantList &values = {}, const QSqlDatabase &db = Db::database());
    // Runs the same query again, keeping the sort, the current row (when it still exists) and the scroll; throws DbError.
    void reload();
    // The rows of these key values were deleted from the table: they leave the list and their
    // amounts leave the sums, without reading the list again. Reloads instead when the list is
    // not held by its keys or one of the rows is not at hand.
    void dropDeleted(const QVariantList &keys);
    // Drops the query and its rows, keeping the columns. A list not yet fetched to its end keeps a read open
    // on its tables, and SQLite refuses to drop or alter them ("database table is locked") until this is called.
    void clear();
    QString sql() const { return m_sql; }
    // The statement as the rows are shown, with the order a title click gave them.
    QString statement() const;
    QVariantList values() const { return m_values; }

    bool isEmpty() const;
    // Every row of the list, known at once. A list with a key field holds only its keys and the
    // rows around where they are looked at, reading others as they are wanted. A long list
    // without one whose rows come straight from its tables (no sort, grouping or distinct to
    // build first) holds its first rows and reads the others by their place as they are wanted;
    // any other list holds every row.
    int rowCount() const;
    bool canFetchMore() const;              // a long list without a key that does not hold every row
    void fetchAll();                        // such a list reads and holds every row; throws DbError
    int heldRows() const;                   // rows held in memory now
    QVariant value(int row, const QString &field) const;  // any field of the query, shown or not
    QStringList fields() const;             // the query's field names

    // After a load the first row is current (and selected); -1 only for an empty list.
    int currentRow() const;
    void setCurrentRow(int row);            // -1 clears; a row past the end is ignored
    QVariant currentValue(const QString &field) const;
    QList<int> selectedRows() const;        // selected rows in ascending order (Ctrl/Shift multi-selection)
    QTableView *view() const;

    // Re-runs the query as SELECT * FROM (<sql>) ORDER BY "<field>" ASC|DESC (then the key field
    // descending, when there is one) and marks the column's title.
    // An empty field drops the sort. A field the query lacks, or a failing statement, throws DbError.
    // With a key field, the rows chosen and the current row stay so through the sort.
    void sortBy(const QString &field, Qt::SortOrder order);
    // The field that tells the rows apart (an id), for keeping the choice through a sort. A list
    // whose key is a whole number met once per row is held by its keys, so it may be of any length.
    void setKeyField(const QString &field) { m_keyField = field; }
    // For lists whose 修改 and 删除 act on the row clicked: a new query leaves no row current
    // or selected, so nothing shows chosen before a click.
    void setChosenByClickOnly(bool on) { m_chosenByClickOnly = on; }
    QString sortField() const { return m_sortField; }
    Qt::SortOrder sortOrder() const { return m_sortOrder; }
    // On by default: a click on a column's own title sorts by it (a click on a group cell above does not).
    void setSortOnTitleClick(bool on) { m_sortOnClick = on; }

    // Shows the sort arrow on a column whose order the query itself gives; nothing is re-run.
    void markSorted(const QString &field, Qt::SortOrder order);
    // Colours the text of cells, for example stock below its alarm in red; an invalid colour
    // leaves a cell as it is.
    void setCellColor(std::function<QColor(int row, const QString &field)> color);
    // The values of a field in the selected rows, in the rows' order.
    QVariantList selectedValues(const QString &field) const;
    // Selects exactly the rows whose field holds one of `values` (compared as texts), fetching as far as
    // it must; the row holding `current` becomes the current row. No values: no row selected or current.
    void selectByValues(const QString &field, const QVariantList &values, const QVariant &current = QVariant());

    // The first `count` shown columns stay at the left while the others scroll; 0 frees them.
    void setFrozenColumns(int count);
    int frozenColumns() const;

    // A column of the tables' width is as wide as the widest figure of the rows read to show
    // (no more than this many) and of its footer; a width the user gave it stays.
    static constexpr int FittedRows = 5000;
    // The narrowest width at which the figures of a shown column (its view's index) and its
    // footer's total show whole, as of the last load; 0 when it shows none.
    int figureWidth(int column) const;

    bool isFooterShown() const;
    // The text in the footer cell under the first shown column of the field.
    QString footerText(const QString &field) const;

signals:
    void cellClicked(int row);         // a row was clicked (mouse) or the current row moved by a key
    void cellDoubleClicked(int row);
    void titleClicked(const QString &field);  // after the sort it caused
    void loaded();                     // after each setQuery, reload and sortBy

private:
    QList<GridColumn> shownColumns(const QStringList &fields) const;
    QStringList footerSums(const QString &sql, const QVariantList &values, const QSqlDatabase &db,
                           const QStringList &fields, const QList<GridColumn> &shown) const;
    // How much of the view's place a new load keeps.
    enum class Place { Fresh, KeepColumn, KeepAll };
    void load(const QString &sql, const QVariantList &values, const QSqlDatabase &db, const QString &sortField,
              Qt::SortOrder order, Place place, bool runSums);
    void applyColumns(const QStringList &sums, GridRows *rows, Place place);
    // The rows whose field holds one of the values (compared as texts), in ascending order.
    QList<int> rowsHolding(const QString &field, const QVariantList &values) const;
    void updateFooter();
    // Widens the columns of the tables' widths to their kind of value, their footer total and
    // the titles of a two-level title.
    void fitColumns(const QStringList &footerTexts);
    QStringList rowSums(const QList<GridColumn> &shown) const;
    void onTitleClicked(int column);
    void setSortMark(int column, Qt::SortOrder order);
    void onSectionResized(int column, int newSize);
    int firstShownColumn() const;

    GridView *m_view;
    GridModel *m_model;
    CheckBoxDelegate *m_checkBoxes;

    QList<GridColumn> m_columns;
    QList<GridColumn> m_shown;        // what the view's columns are now
    QHash<QString, int> m_autoWidths; // dragged widths of columns shown without a column list
    QStringList m_sums;               // per shown column, the summed text
    QList<int> m_figureWidths;        // per shown column, what its figures need
    QList<NumberText::ExactSum> m_totals; // per shown column, the exact sum; empty when unknown
    QString m_sql;
    QVariantList m_values;
    QSqlDatabase m_db;
    QString m_sortField;
    QString m_keyField;
    bool m_chosenByClickOnly = false;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    bool m_sortOnClick = true;
    bool m_applying = false;
};
