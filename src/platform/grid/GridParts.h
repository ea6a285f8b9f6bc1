// The pieces behind the data grid: the lazily fetching model with its column map, the table
// view with a footer row, the footer itself and the read-only check box cells.
#pragma once

#include <QColor>
#include <functional>

#include "grid/GridHeader.h"

#include <QList>
#include <QAbstractTableModel>
#include <QHash>
#include <QSet>
#include <QSqlDatabase>
#include <QStringList>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QWidget>

// A number with at most `decimals` decimals, no trailing zeros; -1 gives the shortest text of
// at most 15 significant digits.
QString gridNumberText(double value, int decimals);

// What a load read: the query's fields and either every row; or for a list with a key field
// only the keys in the list's order, its rows read a page at a time around where the view looks;
// or for a long list without a key its first rows, the others read by their place when wanted.
struct GridRows
{
    QStringList fields;
    int count = 0;
    QList<QVariant> cells;     // the rows held from the first, field by field: all of them unless keyed or paged
    bool keyed = false;
    QList<qint64> keys;        // keyed: the key of each row, in order
    int keyColumn = -1;
    bool paged = false;        // no key: the rows after those in `cells` are read by their place
    // keyed: the rows whose keys are bound after the values, up to "IN ("; paged: the list with
    // LIMIT ? OFFSET ? bound after the values.
    QString rowSql;
    QVariantList values;
    QSqlDatabase db;
};

// The query's fields shown through a list of columns; a column whose field the query lacks shows nothing.
class GridModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    struct Column
    {
        int source = -1; // field position in the query's record
        QString title;
        bool checkBox = false;
        int maxDecimals = -1;
    };

    using QAbstractTableModel::QAbstractTableModel;
    using QAbstractTableModel::beginResetModel;
    using QAbstractTableModel::endResetModel;

    // Call between beginResetModel() and endResetModel().
    void setColumnMap(const QList<Column> &columns) { m_columns = columns; }
    void setRows(GridRows rows);
    void clear();

    // Text colour of a cell; an invalid colour keeps the view's own.
    std::function<QColor(int row, int column)> foreground;

    QStringList fields() const { return m_rows.fields; }
    // The field's position, its name compared without regard to case; -1 when the query lacks it.
    int fieldIndex(const QString &field) const;
    // The raw value of a field of the query, read from the database when its page is not held.
    QVariant fieldValue(int row, int source) const;
    bool isKeyed() const { return m_rows.keyed; }
    // A long list without a key that holds only some of its rows.
    bool isPaged() const { return m_rows.paged; }
    // How a cell shows a number of the books.
    static QString shownFigure(const QVariant &value, int maxDecimals);
    // The texts of the figures a column shows in the rows held now (no more than `rows` of
    // them; nothing is read for it) that may be the widest of them.
    QStringList widestFigures(int column, int rows) const;
    // A paged list reads every row and holds them from now on; throws DbError.
    void readAll();
    // Without a key: the rows whose field reads as one of the texts, in ascending order, until
    // as many rows as texts are found.
    QList<int> rowsWithTexts(int source, const QSet<QString> &texts) const;
    const QList<qint64> &keys() const { return m_rows.keys; }
    int keyColumnIndex() const { return m_rows.keyColumn; }
    // Whether the row is in memory now, so reading it needs no statement.
    bool isHeld(int row) const;
    // The rows leave a keyed list, as removed rows do.
    void dropRows(QList<int> rows);
    // Rows held in memory at the moment (every row when neither keyed nor paged).
    int heldRows() const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    static constexpr int PageRows = 128;
    static constexpr int HeldPages = 48;

private:
    const QVariant *rowAt(int row) const;
    void readPage(int page) const;

    QList<Column> m_columns;
    GridRows m_rows;
    mutable QHash<int, QList<QVariant>> m_pages;
    mutable QList<int> m_recent;      // pages by last use, the latest at the end
    mutable bool m_failed = false;    // a page could not be read; said once per load
    mutable int m_nextPage = -1;      // paged: the page after the last read
    mutable int m_span = 1;           // paged: the pages the last read took
};

// The footer under the rows, cell for cell under the columns of the view.
class GridFooter : public QWidget
{
    Q_OBJECT

public:
    explicit GridFooter(QTableView *view);
    void setCells(const QStringList &texts, const QList<Qt::Alignment> &alignments);
    QString text(int column) const { return m_texts.value(column); }
    // Where the columns start, in footer coordinates.
    void setColumnOrigin(int x) { m_origin = x; }
    // The first `count` columns stand still at the left, where `header` places them.
    void setFrozen(int count, const QHeaderView *header)
    {
        m_frozen = count;
        m_frozenHeader = header;
    }

    // Where a column's cell stands, in footer coordinates.
    QRect cellRect(int logical) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;

private:
    QTableView *m_view;
    QStringList m_texts;
    QList<Qt::Alignment> m_alignments;
    int m_origin = 0;
    int m_frozen = 0;
    const QHeaderView *m_frozenHeader = nullptr;
};

// A table view that keeps room for the footer between the rows and the horizontal scroll bar,
// and tells when a key moved the current row.
class GridView : public QTableView
{
    Q_OBJECT

public:
    explicit GridView(QWidget *parent = nullptr);
    GridFooter *footer() const { return m_footer; }
    void setFooterShown(bool shown);
    bool isFooterShown() const { return m_footerShown; }
    TitleHeader *titleHeader() const;
    void relayout() { updateGeometries(); }

    // The first `count` columns stay at the left while the others scroll under them: a second
    // view over the same model and selection, laid over the left edge. 0 frees them.
    void setFrozenCount(int count);
    int frozenCount() const { return m_frozenCount; }
    QTableView *frozenView() const { return m_frozen; }

signals:
    // A key moved the current row or changed the rows chosen; they are selected by then.
    void rowMovedByKey(int row);

protected:
    void updateGeometries() override;
    void keyPressEvent(QKeyEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex &index, const QEvent *event) const override;
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;

private:
    void updateFrozen();

    GridFooter *m_footer;
    bool m_footerShown = false;
    QTableView *m_frozen = nullptr;
    int m_frozenCount = 0;
};

// Paints a non-zero value as a ticked box and zero or empty as an empty box, centred; never edits.
class CheckBoxDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *, QAbstractItemModel *, const QStyleOptionViewItem &, const QModelIndex &) override
    {
        return false;
    }
};
