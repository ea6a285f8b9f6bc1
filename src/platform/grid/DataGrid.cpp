// The data grid: runs a list's query with bound values, shows it through the column list,
// sorts by re-running it ordered, and sums footer columns with one aggregate statement.
#include "grid/DataGrid.h"

#include "grid/GridHeader.h"
#include "grid/GridParts.h"
#include "db/DbStream.h"
#include "prompt/Guard.h"
#include "text/NumberText.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QItemSelection>
#include <QSet>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace {
QString quoted(const QString &name)
{
    QString n = name;
    n.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + n + QLatin1Char('"');
}

// The list's statement as a sub-select: a trailing ";" would end it early and a trailing "--"
// comment would swallow the closing parenthesis, hence the trimming and the line breaks.
QString subSelect(const QString &sql)
{
    QString s = sql.trimmed();
    while (s.endsWith(QLatin1Char(';')))
        s = s.chopped(1).trimmed();
    return QLatin1String("(\n") + s + QLatin1String("\n)");
}

// The statement without a final ORDER BY at its top level: order changes no sum, and SQLite
// would copy every row of an ordered sub-select before adding it up. A LIMIT after it keeps it.
QString withoutFinalOrder(const QString &sql)
{
    int depth = 0;
    QChar quote;
    int orderAt = -1;
    for (int i = 0; i < sql.size(); ++i) {
        const QChar c = sql.at(i);
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('['))
            quote = c == QLatin1Char('[') ? QLatin1Char(']') : c;
        else if (c == QLatin1Char('('))
            ++depth;
        else if (c == QLatin1Char(')'))
            --depth;
        else if (depth == 0 && sql.mid(i, 8).compare(QLatin1String("ORDER BY"), Qt::CaseInsensitive) == 0
                 && (i == 0 || sql.at(i - 1).isSpace()))
            orderAt = i;
    }
    if (orderAt < 0)
        return sql;
    const QString tail = sql.mid(orderAt);
    if (tail.contains(QLatin1String("LIMIT"), Qt::CaseInsensitive) || tail.contains(QLatin1Char('(')))
        return sql;
    return sql.left(orderAt);
}

// A list without a key holds this many rows from its first; a longer one reads the others by
// their place as they are wanted.
constexpr int HeadRows = 2048;

// The list's rows from a place on: the values, then how many rows and from which place.
QString byPlace(const QString &statement)
{
    return QLatin1String("SELECT * FROM ") + subSelect(statement) + QLatin1String(" LIMIT ? OFFSET ?");
}

// Whether a row of the statement is reached by its place for no more than a walk up to it: its
// rows come from one walk over one table (or an index holding every field it reads), with
// nothing sorted, grouped, made distinct or looked up in another table on the way, all of which
// every read would do again for every row before the place.
bool readsByPlace(const QString &paged, const QVariantList &values, const QSqlDatabase &db)
{
    int walks = 0;
    try {
        Db::Stream plan(QLatin1String("EXPLAIN ") + paged, values + QVariantList{ 0, 0 }, db);
        while (plan.next()) {
            const QByteArrayView op = plan.bytes(1);
            if (op == "OpenRead")
                ++walks;
            else if (op.startsWith("Agg") || op.startsWith("Sorter") || op.startsWith("Open"))
                return false;
        }
    } catch (const DbError &) {
        // A statement that cannot stand inside another (a pragma) is read whole as it is.
        return false;
    }
    return walks == 1;
}

// How many rows the list has, and the sums of the fields (null where a field has no value), in
// one pass that reads only them; the sums are exact, as the rows' own sums are.
int countAndSum(const QString &sql, const QVariantList &values, const QSqlDatabase &db, const QStringList &fields,
                QVariantList &sums)
{
    QString select = QStringLiteral("count(*)");
    for (const QString &f : fields)
        select += QLatin1String(", exact_sum(") + quoted(f) + QLatin1Char(')');
    if (!fields.isEmpty())
        Db::addExactSum(db);
    Db::Stream pass(QLatin1String("SELECT ") + select + QLatin1String(" FROM ") + subSelect(withoutFinalOrder(sql)), values, db);
    sums.clear();
    if (!pass.next())
        return 0;
    for (int k = 0; k < fields.size(); ++k)
        sums << pass.value(k + 1);
    return int(pass.integer(0));
}

// A footer's running sum, which also counts its values, so that a deleted row's amount can come off.
using Total = NumberText::ExactSum;

int indexOf(const QStringList &fields, const QString &field)
{
    for (int i = 0; i < fields.size(); ++i)
        if (fields[i].compare(field, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// The values of a sort column, ordered as SQLite orders them: nulls, then numbers, then texts by
// the column's collation (folded or trimmed as they are read), then blobs.
class SortColumn
{
public:
    // BINARY, NOCASE and RTRIM are SQLite's own; any other collation is not known here.
    static bool knows(const QByteArray &collation)
    {
        return collation == "BINARY" || collation == "NOCASE" || collation == "RTRIM";
    }
    explicit SortColumn(const QByteArray &collation)
        : m_fold(collation == "NOCASE"), m_trim(collation == "RTRIM")
    {
    }

    void add(const Db::Stream &row, int column)
    {
        Value v;
        switch (row.type(column)) {
        case Db::Stream::Null:
            break;
        case Db::Stream::Integer:
            v.kind = 1;
            v.isWhole = true;
            v.whole = row.integer(column);
            break;
        case Db::Stream::Real:
            v.kind = 1;
            v.real = row.real(column);
            break;
        default: {
            const bool text = row.type(column) == Db::Stream::Text;
            QByteArrayView bytes = text ? row.bytes(column) : row.blob(column);
            if (text && m_trim)
                while (!bytes.isEmpty() && bytes.back() == ' ')
                    bytes.chop(1);
            v.kind = text ? 2 : 3;
            v.at = qint64(m_texts.size());
            v.size = int(bytes.size());
            m_texts.append(bytes.data(), size_t(bytes.size()));
            if (text && m_fold)
                Db::foldNoCase(m_texts.data() + v.at, m_texts.data() + m_texts.size());
            break;
        }
        }
        m_values.push_back(v);
    }

    // The rows' places in the order asked; equal values come newest key first.
    std::vector<int> order(Qt::SortOrder sortOrder, const QList<qint64> &keys);

private:
    struct Value {
        union {
            qint64 whole = 0;
            double real;
            qint64 at;  // where a text's bytes start
        };
        int size = 0;
        int rank = -1;  // a text's place among the column's distinct texts
        char kind = 0;  // 0 null, 1 number, 2 text, 3 blob
        bool isWhole = false;
        double number() const { return isWhole ? double(whole) : real; }
    };

    int compareBytes(const Value &x, const Value &y) const
    {
        const int c = std::memcmp(m_texts.data() + x.at, m_texts.data() + y.at, size_t(qMin(x.size, y.size)));
        return c != 0 ? c : (x.size < y.size ? -1 : x.size > y.size ? 1 : 0);
    }

    int compare(const Value &x, const Value &y) const
    {
        if (x.kind != y.kind)
            return x.kind < y.kind ? -1 : 1;
        switch (x.kind) {
        case 0:
            return 0;
        case 1:
            if (x.isWhole && y.isWhole)
                return x.whole < y.whole ? -1 : x.whole > y.whole ? 1 : 0;
            return x.number() < y.number() ? -1 : x.number() > y.number() ? 1 : 0;
        case 2:
            return x.rank < y.rank ? -1 : x.rank > y.rank ? 1 : 0;
        default:
            return compareBytes(x, y);
        }
    }

    // A list repeats its names, classes and dates many times over: each distinct text is
    // compared once, and the rows then by the texts' ranks.
    void rankTexts();

    bool m_fold, m_trim;
    int m_distinct = 0;
    std::vector<Value> m_values;
    std::string m_texts;
};

std::vector<int> SortColumn::order(Qt::SortOrder sortOrder, const QList<qint64> &keys)
{
    rankTexts();
    std::vector<int> places(m_values.size());
    for (size_t i = 0; i < places.size(); ++i)
        places[i] = int(i);
    std::sort(places.begin(), places.end(), [&](int a, int b) { return keys[a] > keys[b]; });
    const bool ascending = sortOrder == Qt::AscendingOrder;
    if (std::all_of(m_values.cbegin(), m_values.cend(), [](const Value &v) { return v.kind == 0 || v.kind == 2; })) {
        // Only texts and nulls: the rows fall into their text's place, one pass each way.
        std::vector<int> starts(m_distinct + 2, 0);
        const auto bucket = [&](int place) {
            const Value &v = m_values[size_t(place)];
            const int b = v.kind == 0 ? 0 : v.rank + 1;
            return ascending ? b : m_distinct - b;
        };
        for (const int p : places)
            ++starts[size_t(bucket(p)) + 1];
        for (size_t b = 1; b < starts.size(); ++b)
            starts[b] += starts[b - 1];
        std::vector<int> sorted(places.size());
        for (const int p : places)
            sorted[size_t(starts[size_t(bucket(p))]++)] = p;
        return sorted;
    }
    const auto less = [this](int a, int b) { return compare(m_values[size_t(a)], m_values[size_t(b)]) < 0; };
    if (ascending)
        std::stable_sort(places.begin(), places.end(), less);
    else
        std::stable_sort(places.begin(), places.end(), [&](int a, int b) { return less(b, a); });
    return places;
}

void SortColumn::rankTexts()
{
    std::unordered_map<std::string_view, int> distinct;
    std::vector<Value *> firsts;
    for (Value &v : m_values) {
        if (v.kind != 2)
            continue;
        const auto [at, added] = distinct.emplace(std::string_view(m_texts.data() + v.at, size_t(v.size)),
                                                  int(firsts.size()));
        if (added)
            firsts.push_back(&v);
        v.rank = at->second;
    }
    std::vector<int> byText(firsts.size());
    for (size_t i = 0; i < byText.size(); ++i)
        byText[i] = int(i);
    std::sort(byText.begin(), byText.end(), [&](int a, int b) { return compareBytes(*firsts[size_t(a)], *firsts[size_t(b)]) < 0; });
    std::vector<int> rankOf(byText.size());
    for (size_t r = 0; r < byText.size(); ++r)
        rankOf[size_t(byText[r])] = int(r);
    for (Value &v : m_values)
        if (v.kind == 2)
            v.rank = rankOf[size_t(v.rank)];
    m_distinct = int(firsts.size());
}

// Ids are mostly dense: a bit for each number from the least to the greatest, else a sorted copy.
bool eachOnce(const QList<qint64> &keys)
{
    if (keys.isEmpty())
        return true;
    const auto [least, greatest] = std::minmax_element(keys.cbegin(), keys.cend());
    const quint64 span = quint64(*greatest) - quint64(*least);
    if (span < quint64(keys.size()) * 64) {
        std::vector<bool> seen(size_t(span) + 1);
        for (const qint64 k : keys) {
            const size_t at = size_t(quint64(k) - quint64(*least));
            if (seen[at])
                return false;
            seen[at] = true;
        }
        return true;
    }
    QList<qint64> sorted = keys;
    std::sort(sorted.begin(), sorted.end());
    return std::adjacent_find(sorted.begin(), sorted.end()) == sorted.end();
}

// The keys of a keyed list in its order, with the sums of the given fields from the same pass.
// A sort reads each row's key and value and orders them here, equal values newest key first:
// SQLite would read whole rows and sort them on disk, several times slower on a long list.
// False when the keys are not whole numbers each met once: such a list is read whole.
bool readKeys(GridRows &rows, const QString &sql, const QString &sortField, Qt::SortOrder order,
              const QStringList &sumFields, QList<Total> &totals)
{
    const bool sorted = !sortField.isEmpty();
    QString select = quoted(rows.fields[rows.keyColumn]);
    if (sorted)
        select += QLatin1String(", ") + quoted(rows.fields[indexOf(rows.fields, sortField)]);
    for (const QString &f : sumFields)
        select += QLatin1String(", ") + quoted(f);
    const int firstSum = sorted ? 2 : 1;
    try {
        // A sort needs the values, not the list's order: without it SQLite may read a narrow index.
        Db::Stream keys(QLatin1String("SELECT ") + select + QLatin1String(" FROM ") + subSelect(sorted ? withoutFinalOrder(sql) : sql),
                        rows.values, rows.db);
        const QByteArray collation = sorted ? keys.collation(1) : QByteArray("BINARY");
        if (!SortColumn::knows(collation))
            return false;
        SortColumn values(collation);
        while (keys.next()) {
            if (!keys.isInteger(0))
                return false;
            rows.keys.append(keys.integer(0));
            if (sorted)
                values.add(keys, 1);
            for (int k = 0; k < totals.size(); ++k)
                if (!keys.isNull(firstSum + k))
                    totals[k].add(keys.real(firstSum + k));
        }
        if (sorted) {
            const QList<qint64> listed = rows.keys;
            const std::vector<int> places = values.order(order, listed);
            for (size_t i = 0; i < places.size(); ++i)
                rows.keys[qsizetype(i)] = listed[places[i]];
        }
    } catch (const DbError &) {
        // A list the key cannot be picked out of (a name the outer statement cannot see) is read whole.
        return false;
    }
    if (!eachOnce(rows.keys))
        return false;
    rows.count = int(rows.keys.size());
    rows.keyed = true;
    rows.rowSql = QLatin1String("SELECT * FROM ") + subSelect(withoutFinalOrder(sql)) + QLatin1String(" WHERE ")
                  + quoted(rows.fields[rows.keyColumn]) + QLatin1String(" IN (");
    return true;
}
}

// An exact sum shown with the digits the books hold, none of a double's noise.
static QString sumText(double total, int maxDecimals)
{
    return maxDecimals < 0 ? NumberText::figure(total) : gridNumberText(total, maxDecimals);
}

DataGrid::DataGrid(QWidget *parent) : QWidget(parent)
{
    m_view = new GridView(this);
    m_view->setObjectName(QStringLiteral("gridView"));
    m_model = new GridModel(this);
    m_checkBoxes = new CheckBoxDelegate(this);
    m_view->setModel(m_model);

    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_view->setSortingEnabled(false);
    m_view->setWordWrap(false);
    m_view->setTabKeyNavigation(false);
    m_view->horizontalHeader()->setDefaultSectionSize(pixelWidth(GridColumn()));
    m_view->verticalHeader()->hide();
    const int rowHeight = fontMetrics().height() + 6;
    m_view->verticalHeader()->setMinimumSectionSize(rowHeight);
    m_view->verticalHeader()->setDefaultSectionSize(rowHeight);
    m_view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    setFocusProxy(m_view);

    connect(m_view, &QAbstractItemView::clicked, this, [this](const QModelIndex &index) { emit cellClicked(index.row()); });
    connect(m_view, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex &index) { emit cellDoubleClicked(index.row()); });
    connect(m_view, &GridView::rowMovedByKey, this, &DataGrid::cellClicked);
    connect(m_view->titleHeader(), &TitleHeader::ownTitleClicked, this, &DataGrid::onTitleClicked);
    connect(m_view->horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int column, int, int newSize) { onSectionResized(column, newSize); });

    applyColumns({}, nullptr, Place::Fresh);
}

namespace {
// Whether two column sets show the same sums in the same places, whatever their titles and widths.
bool sameSums(const QList<GridColumn> &a, const QList<GridColumn> &b)
{
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i)
        if (a[i].field != b[i].field || a[i].visible != b[i].visible || a[i].footer != b[i].footer
            || a[i].maxDecimals != b[i].maxDecimals)
            return false;
    return true;
}
} // namespace

void DataGrid::setColumns(const QList<GridColumn> &columns)
{
    const QList<GridColumn> old = m_columns;
    m_columns = columns;
    // A window that sets its columns again before its next query would otherwise sum the whole
    // of the old list once more for footers that stay as they are.
    if (!m_sql.isEmpty() && sameSums(old, columns)) {
        applyColumns(m_sums, nullptr, Place::KeepAll);
        return;
    }
    m_totals.clear();
    QStringList sums;
    if (!m_sql.isEmpty() && !m_model->isKeyed() && !m_model->isPaged()) {
        sums = rowSums(shownColumns(fields()));
    } else if (!m_sql.isEmpty()) {
        try {
            sums = footerSums(m_sql, m_values, m_db, fields(), shownColumns(fields()));
        } catch (...) {
            m_columns = old;
            throw;
        }
    }
    applyColumns(sums, nullptr, Place::KeepAll);
}

QList<GridColumn> DataGrid::columns() const
{
    return m_columns;
}

void DataGrid::clearColumns()
{
    setColumns({});
}

void DataGrid::setQuery(const QString &sql, const QVariantList &values, const QSqlDatabase &db)
{
    load(sql, values, db, QString(), Qt::AscendingOrder, Place::Fresh, true);
}

void DataGrid::reload()
{
    if (m_sql.isEmpty())
        return;
    load(m_sql, m_values, m_db, m_sortField, m_sortOrder, Place::KeepAll, true);
}

void DataGrid::dropDeleted(const QVariantList &keys)
{
    // Only rows at hand can leave: their amounts come off the sums as they were added on.
    const QList<int> rows = m_model->isKeyed() && m_totals.size() == m_shown.size() ? rowsHolding(m_keyField, keys)
                                                                                      : QList<int>();
    const bool atHand = !rows.isEmpty() && rows.size() == keys.size()
                        && std::all_of(rows.cbegin(), rows.cend(), [this](int row) { return m_model->isHeld(row); });
    if (!atHand) {
        reload();
        return;
    }
    for (int i = 0; i < m_shown.size(); ++i) {
        const int source = m_model->fieldIndex(m_shown[i].field);
        if (m_shown[i].footer != GridColumn::Footer::Sum || source < 0)
            continue;
        for (const int row : rows) {
            const QVariant v = m_model->fieldValue(row, source);
            if (!v.isNull())
                m_totals[i].remove(v.toDouble());
        }
        m_sums[i] = m_totals[i].any() ? sumText(m_totals[i].value(), m_shown[i].maxDecimals) : QString();
    }
    m_model->dropRows(rows);
    updateFooter();
    emit loaded();
}

void DataGrid::clear()
{
    m_sql.clear();
    m_values.clear();
    m_db = QSqlDatabase();
    m_sortField.clear();
    m_sortOrder = Qt::AscendingOrder;
    m_totals.clear();
    m_model->clear();
    applyColumns({}, nullptr, Place::Fresh);
    emit loaded();
}

void DataGrid::sortBy(const QString &field, Qt::SortOrder order)
{
    if (m_sql.isEmpty())
        return;
    // A sort shows the same rows in another order: what the user chose is still chosen, so a
    // delete or an edit after it acts on those rows and not on whichever row the sort put first.
    const bool keep = !m_keyField.isEmpty() && fields().contains(m_keyField, Qt::CaseInsensitive);
    const QVariantList chosen = keep ? selectedValues(m_keyField) : QVariantList();
    const QVariant current = keep ? currentValue(m_keyField) : QVariant();
    load(m_sql, m_values, m_db, field, order, Place::KeepColumn, false);
    if (keep)
        selectByValues(m_keyField, chosen, current);
}

// Equal values come newest key first, as a long list orders them itself (a name the list lacks
// reads as a constant to SQLite and orders nothing).
static QString sortedStatement(const QString &sql, const QString &sortField, Qt::SortOrder order, const QString &keyField)
{
    if (sortField.isEmpty())
        return sql;
    QString statement = QLatin1String("SELECT * FROM ") + subSelect(sql) + QLatin1String(" ORDER BY ") + quoted(sortField)
                        + (order == Qt::AscendingOrder ? QLatin1String(" ASC") : QLatin1String(" DESC"));
    if (!keyField.isEmpty() && keyField.compare(sortField, Qt::CaseInsensitive) != 0)
        statement += QLatin1String(", ") + quoted(keyField) + QLatin1String(" DESC");
    return statement;
}

namespace {

// The summed columns: their place among the shown ones, in the statement, and their fields.
struct SumColumns
{
    QList<int> at;
    QList<int> source;
    QStringList fields;
};

SumColumns sumColumns(const QList<GridColumn> &shown, const QStringList &fields)
{
    SumColumns summed;
    for (int i = 0; i < shown.size(); ++i) {
        const int source = indexOf(fields, shown[i].field);
        if (shown[i].footer == GridColumn::Footer::Sum && source >= 0) {
            summed.at << i;
            summed.source << source;
            summed.fields << fields[source];
        }
    }
    return summed;
}

GridRows emptyRows(const Db::Stream &statement, const QVariantList &values, const QSqlDatabase &db)
{
    GridRows rows;
    for (int i = 0; i < statement.columnCount(); ++i)
        rows.fields.append(statement.columnName(i));
    rows.values = values;
    rows.db = db;
    return rows;
}

} // namespace

QString DataGrid::statement() const
{
    return sortedStatement(m_sql, m_sortField, m_sortOrder, m_keyField);
}

void DataGrid::load(const QString &sql, const QVariantList &values, const QSqlDatabase &db, const QString &sortField,
                    Qt::SortOrder order, Place place, bool runSums)
{
    if (!db.isOpen())
        throw DbError(QStringLiteral("数据库未打开"));
    const QString sorted = sortedStatement(sql, sortField, order, m_keyField);
    Db::Stream all(sorted, values, db);
    GridRows rows = emptyRows(all, values, db);
    // SQLite reads a double-quoted name it cannot resolve as a text constant and would sort by nothing.
    if (!sortField.isEmpty() && indexOf(rows.fields, sortField) < 0)
        throw DbError(QStringLiteral("没有这个字段：") + sortField);

    // The footer sums come from the pass that reads the rows (or their keys, or counts a long
    // list read by place), never from a second run.
    const QList<GridColumn> shown = shownColumns(rows.fields);
    const SumColumns summed = runSums ? sumColumns(shown, rows.fields) : SumColumns();
    const QList<int> &sumAt = summed.at;
    const QList<int> &sumSource = summed.source;
    const QStringList &sumFields = summed.fields;
    QList<Total> totals(sumAt.size());
    rows.keyColumn = m_keyField.isEmpty() ? -1 : indexOf(rows.fields, m_keyField);
    const int width = int(rows.fields.size());
    const auto readRow = [&](const Db::Stream &from) {
        for (int c = 0; c < width; ++c)
            rows.cells.append(from.value(c));
        for (int k = 0; k < sumSource.size(); ++k)
            if (!from.isNull(sumSource[k]))
                totals[k].add(rows.cells[rows.cells.size() - width + sumSource[k]].toDouble());
        ++rows.count;
    };
    // A list with a key is held by its keys, read in one pass with the sums; only keys that are
    // not whole numbers met once send it to be read whole.
    bool keyed = false;
    if (rows.keyColumn >= 0) {
        GridRows byKeys = rows;
        QList<Total> keyedTotals(sumAt.size());
        if (readKeys(byKeys, sql, sortField, order, sumFields, keyedTotals)) {
            rows = std::move(byKeys);
            totals = keyedTotals;
            keyed = true;
        }
    }
    // Any other list whose rows are reached by their place reads its first rows; when there are
    // more, a narrow pass counts and sums them, and they are read as they are wanted. The rest
    // (sorted, grouped) are read whole in one pass: a read by place would sort or group again.
    bool paged = false;
    QVariantList pagedSums;
    const QString paging = byPlace(sorted);
    if (!keyed && readsByPlace(paging, values, db)) {
        {
            Db::Stream head(paging, values + QVariantList{ HeadRows + 1, 0 }, db);
            while (rows.count < HeadRows && head.next())
                readRow(head);
            paged = rows.count == HeadRows && head.next();
        }
        if (paged) {
            rows.paged = true;
            rows.rowSql = paging;
            rows.count = countAndSum(sql, values, db, sumFields, pagedSums);
        }
    } else if (!keyed) {
        while (all.next())
            readRow(all);
    }
    QStringList sums = m_sums;
    if (runSums) {
        sums = QStringList();
        m_totals.clear();
        for (int i = 0; i < shown.size(); ++i) {
            sums.append(QString());
            m_totals.append(Total());
        }
        for (int k = 0; k < sumAt.size(); ++k) {
            if (paged) {
                if (!pagedSums.value(k).isNull())
                    sums[sumAt[k]] = sumText(pagedSums.value(k).toDouble(), shown[sumAt[k]].maxDecimals);
                continue;
            }
            if (totals[k].any())
                sums[sumAt[k]] = sumText(totals[k].value(), shown[sumAt[k]].maxDecimals);
            m_totals[sumAt[k]] = totals[k];
        }
        // How many values a paged list's sums hold is not counted: they are not taken apart.
        if (paged)
            m_totals.clear();
    }

    m_sql = sql;
    m_values = values;
    m_db = db;
    m_sortField = sortField;
    m_sortOrder = order;
    applyColumns(sums, &rows, place);
    emit loaded();
}

double DataGrid::widthScale(const QFontMetrics &metrics)
{
    const double digits = metrics.horizontalAdvance(QStringLiteral("0123456789")) / 60.0;
    const double chinese = metrics.horizontalAdvance(QStringLiteral("中文字符")) / 48.0;
    return qMax(1.0, qMax(digits, chinese));
}

int DataGrid::pixelWidth(const GridColumn &column) const
{
    const int width = column.width > 0 ? column.width : DefaultColumnWidth;
    if (column.pixelWidth && column.width > 0)
        return width;
    return qRound(width * widthScale(m_view->fontMetrics()));
}

QList<GridColumn> DataGrid::shownColumns(const QStringList &fields) const
{
    if (!m_columns.isEmpty())
        return m_columns;
    QList<GridColumn> shown;
    for (const QString &f : fields) {
        GridColumn c;
        c.field = f;
        c.title = f;
        c.width = m_autoWidths.value(f.toLower(), -1);
        c.pixelWidth = c.width > 0;
        shown.append(c);
    }
    return shown;
}

QStringList DataGrid::footerSums(const QString &sql, const QVariantList &values, const QSqlDatabase &db,
                                 const QStringList &fields, const QList<GridColumn> &shown) const
{
    QStringList sums;
    QStringList summed;
    QList<int> at;
    for (int i = 0; i < shown.size(); ++i) {
        sums.append(QString());
        if (shown[i].footer == GridColumn::Footer::Sum && fields.contains(shown[i].field, Qt::CaseInsensitive)) {
            summed.append(shown[i].field);
            at.append(i);
        }
    }
    if (summed.isEmpty())
        return sums;
    // One pass over the list for every sum, however many columns carry one.
    QVariantList totals;
    countAndSum(sql, values, db, summed, totals);
    for (int k = 0; k < at.size(); ++k) {
        if (!totals.value(k).isNull())
            sums[at[k]] = sumText(totals.value(k).toDouble(), shown[at[k]].maxDecimals);
    }
    return sums;
}

void DataGrid::applyColumns(const QStringList &sums, GridRows *rows, Place place)
{
    const int oldRow = place == Place::KeepAll ? currentRow() : -1;
    const bool noneChosen = place == Place::KeepAll && oldRow < 0 && m_model->rowCount() > 0;
    const int oldColumns = m_model->columnCount();
    const int hScroll = m_view->horizontalScrollBar()->value();
    const int vScroll = m_view->verticalScrollBar()->value();

    m_applying = true;
    m_model->beginResetModel();
    if (rows)
        m_model->setRows(std::move(*rows));
    m_shown = shownColumns(m_model->fields());
    QList<GridModel::Column> map;
    for (const GridColumn &c : m_shown)
        map.append({ m_model->fieldIndex(c.field), c.title.isEmpty() ? c.field : c.title, c.checkBox, c.maxDecimals });
    m_model->setColumnMap(map);
    m_model->endResetModel();

    QHeaderView *header = m_view->horizontalHeader();
    for (int i = 0; i < m_shown.size(); ++i) {
        const GridColumn &c = m_shown[i];
        header->resizeSection(i, pixelWidth(c));
        m_view->setColumnHidden(i, !c.visible);
        m_view->setItemDelegateForColumn(i, c.checkBox ? m_checkBoxes : nullptr);
    }
    for (int i = int(m_shown.size()); i < oldColumns; ++i)
        m_view->setItemDelegateForColumn(i, nullptr);
    int sortColumn = -1;
    for (int i = 0; i < m_shown.size() && sortColumn < 0 && !m_sortField.isEmpty(); ++i) {
        if (m_shown[i].visible && m_shown[i].field.compare(m_sortField, Qt::CaseInsensitive) == 0)
            sortColumn = i;
    }
    setSortMark(sortColumn, m_sortOrder);
    m_sums = sums;
    m_applying = false;

    // Kept in place, rows shown with none chosen keep none: their window left them so.
    if ((m_chosenByClickOnly && place == Place::Fresh) || noneChosen) {
        setCurrentRow(-1);
    } else if (m_model->rowCount() > 0) {
        setCurrentRow(qMin(qMax(oldRow, 0), m_model->rowCount() - 1));
    }
    m_view->relayout();
    updateFooter();
    if (place != Place::Fresh)
        m_view->horizontalScrollBar()->setValue(hScroll);
    if (place == Place::KeepAll)
        m_view->verticalScrollBar()->setValue(vScroll);
}

void DataGrid::updateFooter()
{
    QStringList texts;
    QList<Qt::Alignment> alignments;
    bool any = false;
    for (int i = 0; i < m_shown.size(); ++i) {
        const GridColumn &c = m_shown[i];
        switch (c.footer) {
        case GridColumn::Footer::None:
            texts.append(QString());
            alignments.append(Qt::AlignLeft);
            break;
        case GridColumn::Footer::Text:
            texts.append(c.footerText);
            alignments.append(Qt::AlignLeft);
            break;
        case GridColumn::Footer::Sum:
            texts.append(m_sums.value(i));
            alignments.append(Qt::AlignRight);
            break;
        }
        any = any || (c.visible && c.footer != GridColumn::Footer::None);
    }
    m_view->footer()->setCells(texts, alignments);
    m_view->setFooterShown(any && !isEmpty());
    fitColumns(texts);
}

static DataGrid::WidestValueRule &widestValueRule()
{
    static DataGrid::WidestValueRule rule;
    return rule;
}

void DataGrid::setWidestValueRule(WidestValueRule rule)
{
    widestValueRule() = std::move(rule);
}

QString DataGrid::widestValue(const QString &title)
{
    return widestValueRule() ? widestValueRule()(title.section(QLatin1Char('|'), -1)) : QString();
}

void DataGrid::fitColumns(const QStringList &footerTexts)
{
    // Only widths from the column tables: a layout file or a dragged column keeps what it holds.
    const QFontMetrics metrics = m_view->fontMetrics();
    const QFontMetrics titleMetrics = m_view->horizontalHeader()->fontMetrics();
    const int cellPad = 2 * (m_view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_view) + 1) + 4;
    const int titlePad = 2 * m_view->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, m_view) + 8;
    QHeaderView *header = m_view->horizontalHeader();
    QList<int> widths;
    QList<int> shown;
    QStringList titles;
    m_figureWidths.clear();
    // A list held by its keys that holds no rows yet reads the first page it is about to show.
    if (m_model->heldRows() == 0 && m_model->rowCount() > 0)
        m_model->fieldValue(0, 0);
    for (int i = 0; i < m_shown.size(); ++i) {
        const GridColumn &c = m_shown[i];
        // The figures of the rows read to be shown and the footer's total show whole.
        int figures = 0;
        if (c.visible) {
            for (const QString &text : m_model->widestFigures(i, FittedRows))
                figures = qMax(figures, metrics.horizontalAdvance(text) + cellPad);
            if (c.footer == GridColumn::Footer::Sum)
                figures = qMax(figures, metrics.horizontalAdvance(footerTexts.value(i)) + cellPad + 4);
        }
        m_figureWidths.append(figures);
        int w = pixelWidth(c);
        if (!c.pixelWidth && c.visible) {
            const QString title = c.title.isEmpty() ? c.field : c.title;
            if (!c.checkBox) {
                const QString value = widestValue(title);
                if (!value.isEmpty())
                    w = qMax(w, metrics.horizontalAdvance(value) + cellPad);
            }
            // Footers hold totals, wider than any row, or a caption such as "全部调拨记录合计".
            if (c.footer != GridColumn::Footer::None)
                w = qMax(w, metrics.horizontalAdvance(footerTexts.value(i)) + cellPad + 4);
            w = qMax(w, figures);
            // The titles of a column under a group title are short; they show whole.
            if (title.contains(QLatin1Char('|')))
                w = qMax(w, titleMetrics.horizontalAdvance(title.section(QLatin1Char('|'), -1)) + titlePad);
        }
        widths.append(w);
        if (c.visible) {
            shown.append(i);
            titles.append(c.title.isEmpty() ? c.field : c.title);
        }
    }
    // A group title wider than its columns widens its last column, when all its columns are the tables'.
    for (const TitleCell &cell : titleCells(titles)) {
        if (cell.own)
            continue;
        int total = 0;
        bool ours = true;
        for (int k = cell.first; k <= cell.last; ++k) {
            total += widths[shown[k]];
            ours = ours && !m_shown[shown[k]].pixelWidth;
        }
        const int need = titleMetrics.horizontalAdvance(cell.text) + titlePad;
        if (ours && total < need)
            widths[shown[cell.last]] += need - total;
    }
    const bool applying = m_applying;
    m_applying = true;
    for (int i = 0; i < widths.size() && i < header->count(); ++i)
        if (m_shown[i].visible && header->sectionSize(i) != widths[i])
            header->resizeSection(i, widths[i]);
    m_applying = applying;
}

int DataGrid::figureWidth(int column) const
{
    return m_figureWidths.value(column);
}

bool DataGrid::isFooterShown() const
{
    return m_view->isFooterShown();
}

QString DataGrid::footerText(const QString &field) const
{
    for (int i = 0; i < m_shown.size(); ++i) {
        if (m_shown[i].field.compare(field, Qt::CaseInsensitive) == 0)
            return m_view->footer()->text(i);
    }
    return QString();
}

QStringList DataGrid::rowSums(const QList<GridColumn> &shown) const
{
    QStringList sums;
    for (const GridColumn &c : shown) {
        Total total;
        const int source = m_model->fieldIndex(c.field);
        if (c.footer == GridColumn::Footer::Sum && source >= 0) {
            for (int r = 0; r < rowCount(); ++r) {
                const QVariant v = m_model->fieldValue(r, source);
                if (!v.isNull())
                    total.add(v.toDouble());
            }
        }
        sums << (total.any() ? sumText(total.value(), c.maxDecimals) : QString());
    }
    return sums;
}

void DataGrid::markSorted(const QString &field, Qt::SortOrder order)
{
    for (int i = 0; i < m_shown.size(); ++i) {
        if (m_shown[i].visible && m_shown[i].field.compare(field, Qt::CaseInsensitive) == 0) {
            setSortMark(i, order);
            return;
        }
    }
}

void DataGrid::setCellColor(std::function<QColor(int row, const QString &field)> color)
{
    if (!color) {
        m_model->foreground = nullptr;
    } else {
        m_model->foreground = [this, color](int row, int column) {
            return column >= 0 && column < m_shown.size() ? color(row, m_shown[column].field) : QColor();
        };
    }
    m_view->viewport()->update();
}

QVariantList DataGrid::selectedValues(const QString &field) const
{
    QVariantList values;
    // A long list's keys are at hand; Shift+Ctrl+End must not read every row to name them.
    const bool byKey = m_model->isKeyed() && m_model->fieldIndex(field) == m_model->keyColumnIndex();
    for (int row : selectedRows())
        values << (byKey ? QVariant(m_model->keys().at(row)) : value(row, field));
    return values;
}

void DataGrid::setSortMark(int column, Qt::SortOrder order)
{
    m_view->titleHeader()->setSortMark(column, order);
    if (QTableView *frozen = m_view->frozenView())
        static_cast<TitleHeader *>(frozen->horizontalHeader())->setSortMark(column, order);
}

void DataGrid::setFrozenColumns(int count)
{
    const bool first = !m_view->frozenView();
    m_view->setFrozenCount(count);
    QTableView *frozen = m_view->frozenView();
    if (!first || !frozen)
        return;
    // The frozen columns answer clicks as the grid's own cells and titles do.
    connect(frozen, &QAbstractItemView::clicked, this, [this](const QModelIndex &index) { emit cellClicked(index.row()); });
    connect(frozen, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex &index) { emit cellDoubleClicked(index.row()); });
    auto *header = static_cast<TitleHeader *>(frozen->horizontalHeader());
    connect(header, &TitleHeader::ownTitleClicked, this, &DataGrid::onTitleClicked);
    header->setSortMark(m_view->titleHeader()->sortMarkSection(), m_sortOrder);
}

int DataGrid::frozenColumns() const { return m_view->frozenCount(); }

void DataGrid::onTitleClicked(int column)
{
    if (column < 0 || column >= m_shown.size())
        return;
    const QString field = m_shown[column].field;
    // A column whose field the query lacks is empty; there is nothing to order by.
    if (m_sortOnClick && !m_sql.isEmpty() && fields().contains(field, Qt::CaseInsensitive)) {
        const bool again = m_sortField.compare(field, Qt::CaseInsensitive) == 0 && m_sortOrder == Qt::AscendingOrder;
        if (!Guard::run([&] { sortBy(field, again ? Qt::DescendingOrder : Qt::AscendingOrder); }))
            return;
    }
    emit titleClicked(field);
}

void DataGrid::onSectionResized(int column, int newSize)
{
    // Hiding a column reports a size of 0; that is not a width to keep.
    if (m_applying || newSize <= 0 || column < 0 || column >= m_shown.size())
        return;
    m_shown[column].width = newSize;
    m_shown[column].pixelWidth = true;
    if (!m_columns.isEmpty()) {
        m_columns[column].width = newSize;
        m_columns[column].pixelWidth = true;
    }
    else
        m_autoWidths.insert(m_shown[column].field.toLower(), newSize);
}

bool DataGrid::isEmpty() const
{
    return m_model->rowCount() == 0;
}

int DataGrid::rowCount() const
{
    return m_model->rowCount();
}

bool DataGrid::canFetchMore() const
{
    return m_model->isPaged();
}

void DataGrid::fetchAll()
{
    m_model->readAll();
}

QVariant DataGrid::value(int row, const QString &field) const
{
    return m_model->fieldValue(row, m_model->fieldIndex(field));
}

QStringList DataGrid::fields() const
{
    return m_model->fields();
}

int DataGrid::heldRows() const
{
    return m_model->heldRows();
}

int DataGrid::currentRow() const
{
    const QModelIndex current = m_view->currentIndex();
    return current.isValid() ? current.row() : -1;
}

int DataGrid::firstShownColumn() const
{
    const QHeaderView *header = m_view->horizontalHeader();
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (!header->isSectionHidden(logical))
            return logical;
    }
    return m_model->columnCount() > 0 ? 0 : -1;
}

void DataGrid::setCurrentRow(int row)
{
    QItemSelectionModel *selection = m_view->selectionModel();
    if (row < 0) {
        selection->setCurrentIndex(QModelIndex(), QItemSelectionModel::Clear);
        return;
    }
    const QModelIndex current = m_view->currentIndex();
    const int column = current.isValid() && !m_view->isColumnHidden(current.column()) ? current.column() : firstShownColumn();
    if (row >= m_model->rowCount() || column < 0)
        return;
    const QModelIndex index = m_model->index(row, column);
    selection->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_view->scrollTo(index);
}

QList<int> DataGrid::rowsHolding(const QString &field, const QVariantList &values) const
{
    QList<int> rows;
    const int source = m_model->fieldIndex(field);
    if (values.isEmpty() || source < 0)
        return rows;
    if (!m_model->isKeyed()) {
        QSet<QString> wanted;
        for (const QVariant &v : values)
            wanted.insert(v.toString());
        return m_model->rowsWithTexts(source, wanted);
    }
    // A keyed list finds its rows among the keys it holds, without reading a row: the key
    // field's values directly, any other field's through one statement that names their keys.
    QSet<qint64> keys;
    if (source == m_model->keyColumnIndex()) {
        for (const QVariant &v : values) {
            bool ok = false;
            const qint64 k = v.toString().toLongLong(&ok);
            if (ok)
                keys.insert(k);
        }
    } else {
        // As given and as texts, so an id typed as text still meets a whole number.
        QStringList marks;
        QVariantList bound = m_values;
        for (const QVariant &v : values) {
            marks << QStringLiteral("?");
            bound << v;
        }
        for (const QVariant &v : values)
            bound << v.toString();
        const QString name = quoted(m_model->fields().value(source));
        Db::Stream found(QLatin1String("SELECT ") + quoted(m_model->fields().value(m_model->keyColumnIndex()))
                             + QLatin1String(" FROM ") + subSelect(withoutFinalOrder(m_sql)) + QLatin1String(" WHERE ") + name
                             + QLatin1String(" IN (") + marks.join(QLatin1Char(',')) + QLatin1String(") OR CAST(") + name
                             + QLatin1String(" AS TEXT) IN (") + marks.join(QLatin1Char(',')) + QLatin1Char(')'),
                         bound, m_db);
        while (found.next())
            keys.insert(found.integer(0));
    }
    const QList<qint64> &all = m_model->keys();
    for (int row = 0; row < all.size() && rows.size() < keys.size(); ++row)
        if (keys.contains(all[row]))
            rows << row;
    return rows;
}

void DataGrid::selectByValues(const QString &field, const QVariantList &values, const QVariant &current)
{
    QItemSelectionModel *selectionModel = m_view->selectionModel();
    const int lastColumn = m_model->columnCount() - 1;
    const QList<int> rows = lastColumn >= 0 ? rowsHolding(field, values) : QList<int>();
    QItemSelection selection;
    int currentRow = -1;
    for (int k = 0; k < rows.size();) {
        // Neighbouring rows make one range, so choosing many rows stays cheap.
        int end = k;
        while (end + 1 < rows.size() && rows[end + 1] == rows[end] + 1)
            ++end;
        selection.select(m_model->index(rows[k], 0), m_model->index(rows[end], lastColumn));
        k = end + 1;
    }
    const bool listed = current.isValid()
                        && std::any_of(values.cbegin(), values.cend(), [&](const QVariant &v) { return v.toString() == current.toString(); });
    if (listed && !rows.isEmpty()) {
        const QList<int> at = values.size() == 1 ? rows : rowsHolding(field, { current });
        if (!at.isEmpty())
            currentRow = at.first();
    }
    if (currentRow >= 0)
        selectionModel->setCurrentIndex(m_model->index(currentRow, qMax(firstShownColumn(), 0)), QItemSelectionModel::NoUpdate);
    else
        selectionModel->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    selectionModel->select(selection, QItemSelectionModel::ClearAndSelect);
}

QVariant DataGrid::currentValue(const QString &field) const
{
    return value(currentRow(), field);
}

QList<int> DataGrid::selectedRows() const
{
    QList<int> rows;
    for (const QItemSelectionRange &range : m_view->selectionModel()->selection()) {
        for (int row = range.top(); row <= range.bottom(); ++row)
            rows.append(row);
    }
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

QTableView *DataGrid::view() const
{
    return m_view;
}
