// The model, view, footer and check box cells of the data grid. Numbers are shown as the
// shortest text of at most 15 significant digits, a stored value with more whole, right-aligned.
#include "grid/GridParts.h"

#include "db/DbStream.h"
#include "prompt/Guard.h"
#include "text/NumberText.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSqlRecord>
#include <QStyle>
#include <QTimer>
#include <QToolTip>

#include <algorithm>
#include <functional>

namespace {
// Null and zero both read as unticked. Any other value that converts to a non-zero number ticks.
bool isTicked(const QVariant &v)
{
    return !v.isNull() && v.toDouble() != 0;
}
}

// With a point in the text, trailing zeros go and then a bare point, so 12.500 becomes 12.5 and
// 7.00 becomes 7. A negative decimals skips this and uses NumberText::whole.
QString gridNumberText(double value, int decimals)
{
    if (decimals < 0)
        return NumberText::whole(value);
    // Made from what the double holds: a 13-digit amount shows no noise at its fourth decimal.
    QString text = NumberText::fixed(value, decimals);
    // The check for a point keeps the zeros of a whole number such as 100.
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    // A small negative value rounded away would read "-0".
    if (text == QLatin1String("-0"))
        text = QStringLiteral("0");
    return text;
}

QString GridModel::shownFigure(const QVariant &value, int maxDecimals)
{
    // The view's own number text would follow the locale (group separators) and show 6 digits only.
    if (maxDecimals >= 0)
        return gridNumberText(value.toDouble(), maxDecimals);
    // Without a decimals limit, only doubles and floats are formatted here; integers and other
    // types use QVariant's own text.
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float)
        return NumberText::whole(value.toDouble());
    return value.toString();
}

// Returns nothing for a column out of range, a check box column or an unmapped one. Only cells
// already in memory are scanned, up to `rows` rows in all. Rows that are not numbers still count
// toward that limit.
QStringList GridModel::widestFigures(int column, int rows) const
{
    if (column < 0 || column >= m_columns.size() || m_columns[column].checkBox || m_columns[column].source < 0)
        return {};
    const Column &c = m_columns[column];
    const qsizetype width = m_rows.fields.size();
    // Digits are of one width in the fonts a grid uses, and a point or a minus narrower than
    // one, so no text two characters shorter than the longest can be wider.
    QSet<QString> texts;
    // The cut uses the longest text seen so far. A text kept early can still fail the final
    // filter. For example, "12.5" is kept before "1234.56" arrives, and then 4 + 1 < 7 drops it.
    qsizetype longest = 0;
    int seen = 0;
    const auto take = [&](const QList<QVariant> &cells) {
        // Cells hold the rows one after another, so row r's field is at r * width + source.
        // Stepping by width from c.source visits that field in each row.
        for (qsizetype at = c.source; at < cells.size() && seen < rows; at += width, ++seen) {
            if (!NumberText::isNumber(cells[at]))
                continue;
            const QString text = shownFigure(cells[at], c.maxDecimals);
            if (text.size() + 1 < longest)
                continue;
            longest = std::max(longest, text.size());
            texts.insert(text);
        }
    };
    // A keyed list keeps nothing in m_rows.cells; a paged one keeps its first rows there.
    if (!m_rows.keyed)
        take(m_rows.cells);
    // Pages come in hash order, so when `rows` cuts the scan short, which held pages are counted
    // does not follow their place in the list.
    for (const QList<QVariant> &page : std::as_const(m_pages))
        take(page);
    QStringList widest;
    for (const QString &text : std::as_const(texts))
        if (text.size() + 1 >= longest)
            widest << text;
    return widest;
}

// Dropping the held pages keeps rows of an earlier load from being served for this one. The
// read-ahead and failure state start over here too. No reset is signalled here; clear shows the
// begin/end pairing around it.
void GridModel::setRows(GridRows rows)
{
    m_rows = std::move(rows);
    m_pages.clear();
    m_recent.clear();
    m_failed = false;
    m_nextPage = -1;
    m_span = 1;
}

void GridModel::clear()
{
    beginResetModel();
    setRows(GridRows());
    m_columns.clear();
    endResetModel();
}

int GridModel::fieldIndex(const QString &field) const
{
    for (int i = 0; i < m_rows.fields.size(); ++i)
        if (m_rows.fields[i].compare(field, Qt::CaseInsensitive) == 0)
            return i;
    // "table.field" names the field, as a record's lookup allows.
    const qsizetype dot = field.indexOf(QLatin1Char('.'));
    // The part after the first dot is looked up again, so "a.b.c" tries "b.c" and then "c".
    return dot < 0 ? -1 : fieldIndex(field.mid(dot + 1));
}

bool GridModel::isHeld(int row) const
{
    if (row < 0 || row >= m_rows.count)
        return false;
    if (!m_rows.keyed && (!m_rows.paged || qsizetype(row) * m_rows.fields.size() < m_rows.cells.size()))
        return true;
    // Page p holds rows p * 128 to p * 128 + 127, so row 300 is held only if page 2 is.
    return m_pages.contains(row / PageRows);
}

void GridModel::dropRows(QList<int> rows)
{
    // Removing from the highest row down keeps the rows still to remove at their indices. Only
    // keyed lists drop rows; for any other list the call does nothing.
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    for (const int row : rows) {
        if (row < 0 || row >= m_rows.count || !m_rows.keyed)
            continue;
        beginRemoveRows(QModelIndex(), row, row);
        m_rows.keys.removeAt(row);
        --m_rows.count;
        // The pages from the row on now hold other rows.
        for (auto it = m_pages.begin(); it != m_pages.end();) {
            // A page is dropped when it holds the removed row or any later row. Removing row 200
            // drops page 1 (rows 128 to 255) and every later page, but keeps page 0, since 1 * 128
            // is not above 200.
            if ((it.key() + 1) * PageRows > row) {
                m_recent.removeOne(it.key());
                it = m_pages.erase(it);
            } else {
                ++it;
            }
        }
        endRemoveRows();
    }
}

int GridModel::heldRows() const
{
    // At least 1, so a result without fields does not divide by zero.
    const int width = qMax(1, int(m_rows.fields.size()));
    if (!m_rows.keyed && !m_rows.paged)
        return m_rows.count;
    int held = m_rows.keyed ? 0 : int(m_rows.cells.size()) / width;
    for (const QList<QVariant> &page : m_pages)
        held += int(page.size()) / width;
    return held;
}

void GridModel::readAll()
{
    if (!m_rows.paged)
        return;
    const int width = int(m_rows.fields.size());
    QList<QVariant> cells(qsizetype(m_rows.count) * width);
    // The count and 0 fill the LIMIT and OFFSET that rowSql ends with. Rows the statement does not
    // return stay null.
    Db::Stream rows(m_rows.rowSql, m_rows.values + QVariantList{ m_rows.count, 0 }, m_rows.db);
    for (qsizetype at = 0; at < cells.size() && rows.next(); at += width)
        for (int c = 0; c < width; ++c)
            cells[at + c] = rows.value(c);
    // Nothing is changed before the read completes, so a DbError thrown by the stream leaves the
    // model paged as it was.
    m_rows.cells = std::move(cells);
    m_rows.paged = false;
    m_pages.clear();
    m_recent.clear();
    if (m_rows.count > 0 && !m_columns.isEmpty())
        emit dataChanged(index(0, 0), index(m_rows.count - 1, int(m_columns.size()) - 1));
}

QList<int> GridModel::rowsWithTexts(int source, const QSet<QString> &texts) const
{
    QList<int> rows;
    if (source < 0 || source >= m_rows.fields.size() || m_rows.keyed)
        return rows;
    if (!m_rows.paged) {
        // The search stops once as many rows as texts have matched. If two rows share one text,
        // some other text may never be reached.
        for (int row = 0; row < m_rows.count && rows.size() < texts.size(); ++row)
            if (texts.contains(fieldValue(row, source).toString()))
                rows << row;
        return rows;
    }
    // One pass over the list rather than a read of every page it does not hold.
    Db::Stream all(m_rows.rowSql, m_rows.values + QVariantList{ m_rows.count, 0 }, m_rows.db);
    // Reading through rowAt would read and hold every page, pushing out those near the view.
    for (int row = 0; row < m_rows.count && rows.size() < texts.size() && all.next(); ++row)
        if (texts.contains(all.value(source).toString()))
            rows << row;
    return rows;
}

void GridModel::readPage(int page) const
{
    // A paged list read on from where its last read ended reads twice as far each time, so a
    // pass over it costs a few statements rather than one per page.
    int pages = 1;
    if (m_rows.paged) {
        // The span doubles only when this read starts where the last one ended, capped at
        // HeldPages / 2 = 24. Otherwise it falls back to 1. Starting fresh at page 0, reads of
        // pages 0, 1, 3 and 7 take 1, 2, 4 and 8 pages. A keyed list always reads one page.
        m_span = page == m_nextPage ? qMin(m_span * 2, HeldPages / 2) : 1;
        pages = m_span;
    }
    const int first = page * PageRows;
    const int last = qMin(m_rows.count, first + pages * PageRows);
    // The page count is recomputed from the rows that exist. For example, with 300 rows, a
    // two-page read at page 2 covers rows 256 to 299, which is (44 + 127) / 128 = 1 page.
    pages = (last - first + PageRows - 1) / PageRows;
    const int width = int(m_rows.fields.size());
    // The buffer starts as nulls; rows the database does not return stay empty.
    QList<QVariant> cells((last - first) * width);
    try {
        if (m_rows.paged) {
            Db::Stream rows(m_rows.rowSql, m_rows.values + QVariantList{ last - first, first }, m_rows.db);
            for (qsizetype at = 0; at < cells.size() && rows.next(); at += width)
                for (int c = 0; c < width; ++c)
                    cells[at + c] = rows.value(c);
        } else {
            QHash<qint64, int> rowOfKey;
            // One placeholder is added for each key of the page, then the closing parenthesis.
            // Rows can come back in any order and are placed through the key column. A row whose
            // key is not in the page is ignored.
            QString sql = m_rows.rowSql;
            QVariantList values = m_rows.values;
            for (int r = first; r < last; ++r) {
                rowOfKey.insert(m_rows.keys[r], r - first);
                sql += r == first ? QLatin1String("?") : QLatin1String(",?");
                values << m_rows.keys[r];
            }
            sql += QLatin1Char(')');
            Db::Stream rows(sql, values, m_rows.db);
            while (rows.next()) {
                const auto at = rowOfKey.constFind(rows.integer(m_rows.keyColumn));
                if (at == rowOfKey.cend())
                    continue;
                for (int c = 0; c < width; ++c)
                    cells[*at * width + c] = rows.value(c);
            }
        }
    } catch (const DbError &e) {
        // Painting cannot stop for a message: the rows show empty and the failure is told after.
        if (!m_failed) {
            // m_failed is cleared only by setRows, so one message covers every failed read of a
            // load. The error is copied into the timer's lambda because the caught reference ends
            // with the catch block.
            m_failed = true;
            const DbError copy = e;
            QTimer::singleShot(0, [copy] { Guard::reportFailure(copy); });
        }
    }
    // A page that failed is still stored below as empty cells, so it is not read again until it is
    // evicted.
    m_nextPage = page + pages;
    // Rows far from where the view looks are let go; they are read again when wanted.
    for (int p = page; p < page + pages; ++p)
        m_recent.removeOne(p);
    // The pages just read are first taken out of the recency list so they cannot be evicted here.
    // Then the least recently used pages go until the new ones fit. With 48 held and 2 new, the
    // two oldest go.
    while (!m_recent.isEmpty() && m_recent.size() + pages > HeldPages)
        m_pages.remove(m_recent.takeFirst());
    const qsizetype pageCells = qsizetype(PageRows) * width;
    for (int p = 0; p < pages; ++p) {
        // mid clips at the end of the buffer, so a last page holds only the rows that exist.
        m_pages.insert(page + p, cells.mid(p * pageCells, pageCells));
        m_recent.append(page + p);
    }
}

// The pointer goes into the cells or into a held page. A later readPage can evict that page, so
// the pointer must be used before the next row read, as fieldValue does.
const QVariant *GridModel::rowAt(int row) const
{
    if (row < 0 || row >= m_rows.count)
        return nullptr;
    const int width = int(m_rows.fields.size());
    if (!m_rows.keyed && (!m_rows.paged || qsizetype(row) * width < m_rows.cells.size()))
        return m_rows.cells.constData() + qsizetype(row) * width;
    const int page = row / PageRows;
    auto it = m_pages.constFind(page);
    if (it == m_pages.cend()) {
        readPage(page);
        it = m_pages.constFind(page);
    } else if (m_recent.last() != page) {
        m_recent.removeOne(page);
        m_recent.append(page);
    }
    return it->constData() + qsizetype(row - page * PageRows) * width;
}

QVariant GridModel::fieldValue(int row, int source) const
{
    if (source < 0 || source >= m_rows.fields.size())
        return QVariant();
    const QVariant *cells = rowAt(row);
    // Out-of-range rows and unmapped fields give a null value rather than failing.
    return cells ? cells[source] : QVariant();
}

int GridModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows.count;
}

int GridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant GridModel::data(const QModelIndex &index, int role) const
{
    // Unmapped columns give nothing for any role, as do indexes beyond the column map.
    if (!index.isValid() || index.column() >= m_columns.size())
        return QVariant();
    const Column &c = m_columns[index.column()];
    if (c.source < 0)
        return QVariant();

    switch (role) {
    case Qt::DisplayRole: {
        if (c.checkBox)
            return QVariant();
        // Display, alignment and check state each go through fieldValue, so asking for them can
        // read a page from the database.
        const QVariant v = fieldValue(index.row(), c.source);
        if (v.isNull())
            return QVariant();
        if (NumberText::isNumber(v))
            return shownFigure(v, c.maxDecimals);
        return v;
    }
    case Qt::EditRole:
        return fieldValue(index.row(), c.source);
    case Qt::ForegroundRole:
        if (foreground) {
            const QColor color = foreground(index.row(), index.column());
            if (color.isValid())
                return color;
        }
        return QVariant();
    case Qt::CheckStateRole:
        if (!c.checkBox)
            return QVariant();
        return isTicked(fieldValue(index.row(), c.source)) ? Qt::Checked : Qt::Unchecked;
    case Qt::TextAlignmentRole:
        if (c.checkBox)
            return int(Qt::AlignCenter);
        // Alignment follows each cell's value, so a column mixing numbers and text aligns them
        // differently.
        return int((NumberText::isNumber(fieldValue(index.row(), c.source)) ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    default:
        return QVariant();
    }
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Vertical)
        return role == Qt::DisplayRole ? QVariant(section + 1) : QVariant();
    if (section < 0 || section >= m_columns.size())
        return QVariant();
    // A long title that its column cuts reads whole under the pointer.
    if (role == Qt::ToolTipRole)
        return m_columns[section].title.section(QLatin1Char('|'), -1);
    // Display gives the whole title, '|' included. The tooltip gives only the part after the last
    // '|', so "Amount|Net" shows Net under the pointer.
    if (role != Qt::DisplayRole)
        return QVariant();
    return m_columns[section].title;
}

GridFooter::GridFooter(QTableView *view) : QWidget(view), m_view(view)
{
    // Parented to the view, it lives and moves with it; paintEvent fills the background itself.
    setAutoFillBackground(false);
}

void GridFooter::setCells(const QStringList &texts, const QList<Qt::Alignment> &alignments)
{
    m_texts = texts;
    m_alignments = alignments;
    update();
}

void GridFooter::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Button));
    const QColor line = palette().color(QPalette::Mid);
    p.setPen(line);
    p.drawLine(0, 0, width() - 1, 0);

    const QHeaderView *header = m_view->horizontalHeader();
    // The cells of frozen columns stand still; the others scroll and pass beneath them.
    int frozenRight = m_origin;
    // frozenRight becomes the right edge of the rightmost visible frozen column. With no frozen
    // header, it stays at the column origin.
    if (m_frozenHeader) {
        for (int logical = 0; logical < m_frozen && logical < header->count(); ++logical)
            if (!header->isSectionHidden(logical))
                frozenRight = qMax(frozenRight, m_origin + m_frozenHeader->sectionViewportPosition(logical)
                                                    + m_frozenHeader->sectionSize(logical));
    }
    for (int logical = 0; logical < header->count(); ++logical) {
        if (header->isSectionHidden(logical))
            continue;
        const bool frozen = m_frozenHeader && logical < m_frozen;
        const QRect cell = cellRect(logical);
        // Cells off either end are skipped, as are scrolled cells that lie wholly beneath the
        // frozen ones.
        if (cell.right() < m_origin || cell.left() > width() || (!frozen && cell.right() < frozenRight))
            continue;
        // Frozen cells clip from the origin, others from frozenRight, so a scrolled cell partly
        // under the frozen columns is cut at their edge.
        p.setClipRect(QRect(frozen ? m_origin : frozenRight, 0, width(), height()));
        p.setPen(line);
        p.drawLine(cell.topRight(), cell.bottomRight());
        const QString text = m_texts.value(logical);
        if (text.isEmpty())
            continue;
        // The 3 left and 4 right pixels of padding are the 7 that the tooltip test in event
        // subtracts.
        const QRect area = cell.adjusted(3, 0, -4, 0);
        p.setPen(palette().color(QPalette::ButtonText));
        p.drawText(area, int(m_alignments.value(logical, Qt::AlignLeft) | Qt::AlignVCenter),
                   fontMetrics().elidedText(text, Qt::ElideRight, area.width()));
    }
}

QRect GridFooter::cellRect(int logical) const
{
    const QHeaderView *header = m_view->horizontalHeader();
    const bool frozen = m_frozenHeader && logical < m_frozen;
    // Frozen columns take their place from the frozen header, which does not scroll. Widths always
    // come from the main header, which the resize connections in setFrozenCount keep equal.
    const int x = frozen ? m_frozenHeader->sectionViewportPosition(logical) : header->sectionViewportPosition(logical);
    return QRect(m_origin + x, 1, header->sectionSize(logical), height() - 1);
}

bool GridFooter::event(QEvent *event)
{
    // A total its column cuts reads whole under the pointer, as a cell's value does.
    if (event->type() != QEvent::ToolTip)
        return QWidget::event(event);
    auto *help = static_cast<QHelpEvent *>(event);
    const QHeaderView *header = m_view->horizontalHeader();
    // Frozen columns come first and stand over those passing beneath them.
    for (int logical = 0; logical < header->count(); ++logical) {
        const QRect cell = cellRect(logical);
        const QString text = m_texts.value(logical);
        if (header->isSectionHidden(logical) || !cell.contains(help->pos()) || text.isEmpty())
            continue;
        // A tip is shown only when the text is wider than the padded area it was painted in. Once
        // the first cell under the pointer is reached, the loop ends.
        if (fontMetrics().horizontalAdvance(text) > cell.width() - 7) {
            QToolTip::showText(help->globalPos(), text, this, cell);
            return true;
        }
        break;
    }
    // Any earlier tip is hidden, and true is returned so the tooltip event goes no further.
    QToolTip::hideText();
    event->ignore();
    return true;
}

GridView::GridView(QWidget *parent) : QTableView(parent)
{
    setHorizontalHeader(new TitleHeader(this));
    // The footer starts hidden and appears through setFooterShown.
    m_footer = new GridFooter(this);
    m_footer->hide();
    auto repaint = [this] { m_footer->update(); };
    // The footer repaints whenever column sizes, order, header geometry or horizontal scrolling
    // change.
    connect(horizontalHeader(), &QHeaderView::sectionResized, m_footer, repaint);
    connect(horizontalHeader(), &QHeaderView::sectionMoved, m_footer, repaint);
    connect(horizontalHeader(), &QHeaderView::geometriesChanged, m_footer, repaint);
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, m_footer, repaint);
}

TitleHeader *GridView::titleHeader() const
{
    return static_cast<TitleHeader *>(horizontalHeader());
}

void GridView::setFooterShown(bool shown)
{
    // Returning early avoids a re-layout; updateGeometries makes or frees the footer's room.
    if (m_footerShown == shown)
        return;
    m_footerShown = shown;
    m_footer->setVisible(shown);
    updateGeometries();
}

void GridView::setFrozenCount(int count)
{
    m_frozenCount = qMax(0, count);
    // The second view is made once, on the first count above 0, and is never deleted. A count of 0
    // hides it through updateFrozen. It takes the model and selection model that exist now, and
    // connects to model()'s reset, so a model must be set before the first such call.
    if (m_frozenCount > 0 && !m_frozen) {
        m_frozen = new QTableView(this);
        m_frozen->setObjectName(QStringLiteral("frozenView"));
        // The filter lets eventFilter show cut values inside the frozen columns.
        m_frozen->viewport()->installEventFilter(this);
        auto *header = new TitleHeader(m_frozen);
        m_frozen->setHorizontalHeader(header);
        m_frozen->setModel(model());
        m_frozen->setSelectionModel(selectionModel());
        m_frozen->setFocusPolicy(Qt::NoFocus);
        m_frozen->setFrameShape(QFrame::NoFrame);
        m_frozen->setEditTriggers(QAbstractItemView::NoEditTriggers);
        m_frozen->setSelectionBehavior(selectionBehavior());
        m_frozen->setSelectionMode(selectionMode());
        m_frozen->setWordWrap(false);
        m_frozen->verticalHeader()->hide();
        m_frozen->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        m_frozen->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_frozen->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_frozen->setVerticalScrollMode(verticalScrollMode());
        // One scroll position for both; widths dragged on either side hold for both.
        connect(verticalScrollBar(), &QScrollBar::valueChanged, m_frozen->verticalScrollBar(), &QScrollBar::setValue);
        connect(m_frozen->verticalScrollBar(), &QScrollBar::valueChanged, verticalScrollBar(), &QScrollBar::setValue);
        connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int logical, int, int size) {
            // The size checks on both sides stop the two resize connections from echoing each
            // other endlessly.
            if (logical < m_frozenCount && m_frozen->horizontalHeader()->sectionSize(logical) != size)
                m_frozen->horizontalHeader()->resizeSection(logical, size);
            updateFrozen();
        });
        connect(header, &QHeaderView::sectionResized, this, [this](int logical, int, int size) {
            if (horizontalHeader()->sectionSize(logical) != size)
                horizontalHeader()->resizeSection(logical, size);
        });
        connect(model(), &QAbstractItemModel::modelReset, this, [this] { updateFrozen(); });
    }
    updateFrozen();
}

namespace {

// A value its column cuts (a column the user narrowed, a long name) reads whole under the pointer;
// a value shown whole leaves the pointer to the grid's own hint.
bool showCutValue(QTableView *view, QEvent *event)
{
    // Anything but a tooltip, or a point with no cell, goes back to the view's own handling.
    if (event->type() != QEvent::ToolTip)
        return false;
    auto *help = static_cast<QHelpEvent *>(event);
    const QModelIndex index = view->indexAt(help->pos());
    if (!index.isValid())
        return false;
    const QString text = index.data(Qt::DisplayRole).toString();
    const QRect cell = view->visualRect(index);
    // The margins match twice the focus frame margin plus one, per side.
    const int margins = 2 * (view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1);
    if (text.isEmpty() || view->fontMetrics().horizontalAdvance(text) <= cell.width() - margins)
        return false;
    QToolTip::showText(help->globalPos(), text, view->viewport(), cell);
    return true;
}

} // namespace

bool GridView::viewportEvent(QEvent *event)
{
    // A shown tip consumes the event; otherwise the table handles it.
    return showCutValue(this, event) || QTableView::viewportEvent(event);
}

bool GridView::eventFilter(QObject *watched, QEvent *event)
{
    // Only the frozen view's viewport gets this treatment; other watched objects pass to the base.
    if (m_frozen && watched == m_frozen->viewport() && showCutValue(m_frozen, event))
        return true;
    return QTableView::eventFilter(watched, event);
}

void GridView::updateFrozen()
{
    if (!m_frozen)
        return;
    // The footer is told the frozen count and header before any early return, so it matches the
    // frozen view.
    m_footer->setFrozen(m_frozenCount, m_frozenCount > 0 ? m_frozen->horizontalHeader() : nullptr);
    int width = 0;
    const int columns = model() ? model()->columnCount() : 0;
    for (int c = 0; c < columns; ++c) {
        // Columns past the count, or hidden in the main view, are hidden in the frozen one. The
        // widths and delegates of the others are copied so both sides draw alike.
        const bool shown = c < m_frozenCount && !isColumnHidden(c);
        m_frozen->setColumnHidden(c, !shown);
        if (!shown)
            continue;
        m_frozen->horizontalHeader()->resizeSection(c, columnWidth(c));
        m_frozen->setItemDelegateForColumn(c, itemDelegateForColumn(c));
        width += columnWidth(c);
    }
    m_frozen->verticalHeader()->setDefaultSectionSize(verticalHeader()->defaultSectionSize());
    // When all frozen columns are hidden the width is 0, and the frozen view is hidden and left
    // unplaced.
    m_frozen->setVisible(width > 0);
    if (width == 0)
        return;
    const int headerHeight = horizontalHeader()->height();
    m_frozen->horizontalHeader()->setFixedHeight(headerHeight);
    const QRect vp = viewport()->geometry();
    // The frozen view starts a header's height above the viewport so its header covers the main
    // header's left part. It is no wider than the viewport.
    m_frozen->setGeometry(vp.left(), vp.top() - headerHeight, qMin(width, vp.width()), vp.height() + headerHeight);
    m_frozen->verticalScrollBar()->setValue(verticalScrollBar()->value());
    m_frozen->raise();
}

void GridView::updateGeometries()
{
    // The base lays out the headers and resets the viewport margins; the footer takes its room back
    // afterwards. The resize that follows re-enters here and settles at once, as the margins then agree.
    QTableView::updateGeometries();
    // m is read before the margins are set, so on the first pass the footer is placed with the old
    // margins. The re-entry described above places it again.
    const QMargins m = viewportMargins();
    // The footer is one row high plus 1 for its top line.
    const int bottom = m_footerShown ? verticalHeader()->defaultSectionSize() + 1 : 0;
    if (m.bottom() != bottom)
        setViewportMargins(m.left(), m.top(), m.right(), bottom);
    if (m_footerShown) {
        const QRect vp = viewport()->geometry();
        // The footer reaches left under the vertical header, and its columns start after that
        // margin.
        m_footer->setColumnOrigin(m.left());
        m_footer->setGeometry(vp.left() - m.left(), vp.bottom() + 1, vp.width() + m.left() + m.right(), bottom);
        m_footer->update();
    }
    updateFrozen();
}

void GridView::keyPressEvent(QKeyEvent *event)
{
    const int before = currentIndex().row();
    const QItemSelection chosen = selectionModel() ? selectionModel()->selection() : QItemSelection();
    QTableView::keyPressEvent(event);
    // Told after the key has done all it does, so whoever listens sees the rows it chose; a key
    // that changes the choice without moving the row (Ctrl+Space, an arrow sideways) is told too.
    const int after = currentIndex().row();
    // Only a key that leaves a current row emits, and only when the row or the selection has
    // changed.
    if (after >= 0 && (after != before || (selectionModel() && selectionModel()->selection() != chosen)))
        emit rowMovedByKey(after);
}

QItemSelectionModel::SelectionFlags GridView::selectionCommand(const QModelIndex &index, const QEvent *event) const
{
    // A key that moves the cursor chooses the row it reaches, as a click does, Ctrl or not; only
    // Shift adds the rows on the way. The view's own rule leaves the choice behind on Ctrl+End.
    if (event && event->type() == QEvent::KeyPress && selectionMode() == ExtendedSelection) {
        // This applies only in extended selection; with Shift the selection grows to the reached
        // row, otherwise only that row stays chosen.
        const auto *key = static_cast<const QKeyEvent *>(event);
        switch (key->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Home:
        case Qt::Key_End:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            return (key->modifiers() & Qt::ShiftModifier ? QItemSelectionModel::SelectCurrent
                                                         : QItemSelectionModel::ClearAndSelect)
                   | QItemSelectionModel::Rows;
        default:
            break;
        }
    }
    return QTableView::selectionCommand(index, event);
}

QModelIndex GridView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    const QModelIndex current = currentIndex();
    const QModelIndex to = QTableView::moveCursor(cursorAction, modifiers);
    // Only Ctrl+Home and Ctrl+End with a valid target are changed.
    if (cursorAction != MoveEnd && cursorAction != MoveHome)
        return to;
    if (!(modifiers & Qt::ControlModifier) || !to.isValid())
        return to;
    // Ctrl+Home and Ctrl+End go to the first and last row, staying in the column looked at; with
    // no row chosen yet the view would start from the first row whatever the key.
    if (current.isValid())
        return isColumnHidden(current.column()) ? to : to.sibling(to.row(), current.column());
    // Without a current cell, Ctrl+Home keeps the base result and Ctrl+End goes to the last row
    // that is not hidden. The loop stops at row 0 even if that row is hidden.
    if (cursorAction == MoveHome)
        return to;
    int last = model()->rowCount(rootIndex()) - 1;
    while (last > 0 && isRowHidden(last))
        --last;
    return to.sibling(last, to.column());
}

void CheckBoxDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem opt(option);
    initStyleOption(&opt, index);
    // The background and selection are drawn without the style's own indicator and text, so only
    // the centred box below shows the value.
    opt.features &= ~QStyleOptionViewItem::HasCheckIndicator;
    opt.text.clear();
    QStyle *style = opt.widget ? opt.widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);

    QStyleOptionButton box;
    // The box keeps only the enabled state of the cell and is always marked read-only.
    box.state = (option.state & QStyle::State_Enabled) | QStyle::State_ReadOnly;
    box.state |= index.data(Qt::CheckStateRole).toInt() == Qt::Checked ? QStyle::State_On : QStyle::State_Off;
    const QSize size(style->pixelMetric(QStyle::PM_IndicatorWidth, &box, opt.widget),
                     style->pixelMetric(QStyle::PM_IndicatorHeight, &box, opt.widget));
    box.rect = QStyle::alignedRect(opt.direction, Qt::AlignCenter, size, option.rect);
    style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter, opt.widget);
}
