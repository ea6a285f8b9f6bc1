// The data grid: runs a list's query with bound values, shows it through the column list,
// sorts by re-running it ordered, and sums footer columns with one aggregate statement.
#include "grid/DataGrid.h"

#include "grid/GridHeader.h"
#include "grid/GridParts.h"
#include "prompt/Guard.h"
#include "text/NumberText.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QItemSelection>
#include <QSet>
#include <QScrollBar>
#include <QSqlRecord>
#include <QStyle>
#include <QVBoxLayout>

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

[[noreturn]] void fail(const QSqlError &error, const QString &sql) { Db::raise(error, sql); }

// The model scrolls back and forth in the result, so the query must not be forward-only.
QSqlQuery openQuery(const QString &sql, const QVariantList &values, const QSqlDatabase &db)
{
    if (!db.isOpen())
        throw DbError(QStringLiteral("数据库未打开"));
    QSqlQuery query(db);
    query.setForwardOnly(false);
    if (!query.prepare(sql))
        fail(query.lastError(), sql);
    for (const QVariant &v : values)
        query.addBindValue(v);
    if (!query.exec())
        fail(query.lastError(), sql);
    return query;
}

QStringList fieldsOf(const QSqlRecord &record)
{
    QStringList fields;
    for (int i = 0; i < record.count(); ++i)
        fields.append(record.fieldName(i));
    return fields;
}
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
    connect(m_view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) {
                if (m_view->movingByKey() && current.isValid())
                    emit cellClicked(current.row());
            });
    connect(m_view->titleHeader(), &TitleHeader::ownTitleClicked, this, &DataGrid::onTitleClicked);
    connect(m_view->horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int column, int, int newSize) { onSectionResized(column, newSize); });

    applyColumns({}, nullptr, Place::Fresh);
}

void DataGrid::setColumns(const QList<GridColumn> &columns)
{
    const QList<GridColumn> old = m_columns;
    m_columns = columns;
    QStringList sums;
    if (!m_sql.isEmpty() && m_sumRows) {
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

void DataGrid::clear()
{
    m_sql.clear();
    m_values.clear();
    m_db = QSqlDatabase();
    m_sortField.clear();
    m_sortOrder = Qt::AscendingOrder;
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

static QString sortedStatement(const QString &sql, const QString &sortField, Qt::SortOrder order)
{
    if (sortField.isEmpty())
        return sql;
    return QLatin1String("SELECT * FROM ") + subSelect(sql) + QLatin1String(" ORDER BY ") + quoted(sortField)
           + (order == Qt::AscendingOrder ? QLatin1String(" ASC") : QLatin1String(" DESC"));
}

QString DataGrid::statement() const
{
    return sortedStatement(m_sql, m_sortField, m_sortOrder);
}

void DataGrid::load(const QString &sql, const QVariantList &values, const QSqlDatabase &db, const QString &sortField,
                    Qt::SortOrder order, Place place, bool runSums)
{
    QSqlQuery query = openQuery(sortedStatement(sql, sortField, order), values, db);
    const QStringList newFields = fieldsOf(query.record());
    // SQLite reads a double-quoted name it cannot resolve as a text constant and would sort by nothing.
    if (!sortField.isEmpty() && !newFields.contains(sortField, Qt::CaseInsensitive))
        throw DbError(QStringLiteral("没有这个字段：") + sortField);

    const bool sumRows = runSums && m_sumRows;
    const QStringList sums = runSums && !sumRows ? footerSums(sql, values, db, newFields, shownColumns(newFields)) : m_sums;

    m_sql = sql;
    m_values = values;
    m_db = db;
    m_sortField = sortField;
    m_sortOrder = order;
    applyColumns(sums, &query, place);
    if (sumRows) {
        // The rows are few and their statement dear: add them up here instead of running it twice.
        fetchAll();
        m_sums = rowSums(m_shown);
        updateFooter();
    }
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

// Rounded to the money unit first, so the order of the additions never shows in the last digits.
static QString sumText(double total, int maxDecimals)
{
    const double v = NumberText::roundUnits(total);
    return maxDecimals < 0 ? NumberText::format(v) : gridNumberText(v, maxDecimals);
}

QStringList DataGrid::footerSums(const QString &sql, const QVariantList &values, const QSqlDatabase &db,
                                 const QStringList &fields, const QList<GridColumn> &shown) const
{
    QStringList sums;
    QStringList terms;
    QList<int> at;
    for (int i = 0; i < shown.size(); ++i) {
        sums.append(QString());
        if (shown[i].footer == GridColumn::Footer::Sum && fields.contains(shown[i].field, Qt::CaseInsensitive)) {
            terms.append(QLatin1String("sum(") + quoted(shown[i].field) + QLatin1Char(')'));
            at.append(i);
        }
    }
    if (terms.isEmpty())
        return sums;
    // One pass over the list for every sum, however many columns carry one.
    Db::Query q(QLatin1String("SELECT ") + terms.join(QLatin1String(", ")) + QLatin1String(" FROM ")
                    + subSelect(withoutFinalOrder(sql)),
                values, db);
    q.exec();
    if (q.next()) {
        for (int k = 0; k < at.size(); ++k) {
            const QVariant v = q.value(k);
            // Rounded to the money unit, so the order of the additions never shows in the last digits.
            if (!v.isNull())
                sums[at[k]] = sumText(v.toDouble(), shown[at[k]].maxDecimals);
        }
    }
    return sums;
}

void DataGrid::applyColumns(const QStringList &sums, QSqlQuery *query, Place place)
{
    const int oldRow = place == Place::KeepAll ? currentRow() : -1;
    const int oldColumns = m_model->columnCount();
    const int hScroll = m_view->horizontalScrollBar()->value();
    const int vScroll = m_view->verticalScrollBar()->value();

    m_applying = true;
    m_model->beginResetModel();
    if (query)
        m_model->setQuery(std::move(*query));
    const QSqlRecord record = m_model->record();
    m_shown = shownColumns(fieldsOf(record));
    QList<GridModel::Column> map;
    for (const GridColumn &c : m_shown)
        map.append({ record.indexOf(c.field), c.title.isEmpty() ? c.field : c.title, c.checkBox, c.maxDecimals });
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

    if (m_chosenByClickOnly && place == Place::Fresh) {
        setCurrentRow(-1);
    } else if (m_model->rowCount() > 0) {
        int row = qMax(oldRow, 0);
        while (row >= m_model->rowCount() && m_model->canFetchMore())
            m_model->fetchMore();
        setCurrentRow(qMin(row, m_model->rowCount() - 1));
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

QString DataGrid::widestValue(const QString &title)
{
    const QString own = title.section(QLatin1Char('|'), -1);
    if (own.endsWith(QStringLiteral("时间")))
        return QStringLiteral("2026-12-12 23:59:59");
    if (own.endsWith(QStringLiteral("日期")))
        return QStringLiteral("2026-12-12");
    if (own.contains(QStringLiteral("率")))
        return QStringLiteral("-1000.00%");
    static const char *const amounts[] = { "金额", "合计", "价", "利润", "成本", "收入", "支出", "收益", "欠款", "还款" };
    for (const char *a : amounts)
        if (own.contains(QString::fromUtf8(a)))
            return QStringLiteral("-123456.78");
    // Partners: a shop's name of eight characters, as most are no longer.
    static const char *const partners[] = { "客户", "供货商", "往来单位", "供应商" };
    for (const char *p : partners)
        if (own == QString::fromUtf8(p))
            return QStringLiteral("城东农贸批发市场");
    if (own.endsWith(QStringLiteral("简称")))
        return QStringLiteral("城东农贸批发市场");
    // Operators and staff: the longest name the program gives one itself.
    if (own.endsWith(QStringLiteral("人")) || own.endsWith(QStringLiteral("员")) || own.startsWith(QStringLiteral("员工")))
        return QStringLiteral("超级用户");
    return {};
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
    for (int i = 0; i < m_shown.size(); ++i) {
        const GridColumn &c = m_shown[i];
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

void DataGrid::setSumsFromRows(bool on) { m_sumRows = on; }

QStringList DataGrid::rowSums(const QList<GridColumn> &shown) const
{
    QStringList sums;
    for (const GridColumn &c : shown) {
        double total = 0;
        bool any = false;
        if (c.footer == GridColumn::Footer::Sum) {
            for (int r = 0; r < rowCount(); ++r) {
                const QVariant v = value(r, c.field);
                if (!v.isNull()) {
                    total += v.toDouble();
                    any = true;
                }
            }
        }
        sums << (any ? sumText(total, c.maxDecimals) : QString());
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
    for (int row : selectedRows())
        values << value(row, field);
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
    return m_model->canFetchMore();
}

void DataGrid::fetchAll()
{
    while (m_model->canFetchMore())
        m_model->fetchMore();
}

QVariant DataGrid::value(int row, const QString &field) const
{
    return m_model->fieldValue(row, m_model->record().indexOf(field));
}

QStringList DataGrid::fields() const
{
    return fieldsOf(m_model->record());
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
    while (row >= m_model->rowCount() && m_model->canFetchMore())
        m_model->fetchMore();
    const QModelIndex current = m_view->currentIndex();
    const int column = current.isValid() && !m_view->isColumnHidden(current.column()) ? current.column() : firstShownColumn();
    if (row >= m_model->rowCount() || column < 0)
        return;
    const QModelIndex index = m_model->index(row, column);
    selection->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_view->scrollTo(index);
}

void DataGrid::selectByValues(const QString &field, const QVariantList &values, const QVariant &current)
{
    QItemSelectionModel *selectionModel = m_view->selectionModel();
    QSet<QString> wanted;
    for (const QVariant &v : values)
        wanted.insert(v.toString());
    QItemSelection selection;
    int currentRow = -1;
    int found = 0;
    const int lastColumn = m_model->columnCount() - 1;
    for (int row = 0; found < wanted.size() && lastColumn >= 0; ++row) {
        while (row >= m_model->rowCount() && m_model->canFetchMore())
            m_model->fetchMore();
        if (row >= m_model->rowCount())
            break;
        const QString v = value(row, field).toString();
        if (!wanted.contains(v))
            continue;
        ++found;
        selection.select(m_model->index(row, 0), m_model->index(row, lastColumn));
        if (current.isValid() && v == current.toString())
            currentRow = row;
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
