// The multi-level title row of the data grid: how titles split into cells, and the header
// that paints those cells and tells a click on a column's own title from one on a group.
#include "grid/GridHeader.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionHeader>
#include <QTextLayout>

namespace {
QStringList partsOf(const QString &title)
{
    return title.split(QLatin1Char('|'));
}

// The lines of a text no wider than the width, broken between words where it can, else anywhere,
// and how tall they stand: a fallback font for Chinese may stand taller than the header's own.
struct Wrapped
{
    QStringList lines;
    int height = 0;
};

Wrapped wrapped(const QString &text, const QFont &font, int width)
{
    Wrapped out;
    QTextLayout layout(text, font);
    QTextOption option(Qt::AlignCenter);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    qreal height = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(qMax(1, width));
        out.lines.append(text.mid(line.textStart(), line.textLength()).trimmed());
        height += line.height();
    }
    layout.endLayout();
    out.height = qCeil(height);
    return out;
}
}

int titleLevels(const QStringList &titles)
{
    int levels = 1;
    for (const QString &t : titles)
        levels = qMax(levels, int(t.count(QLatin1Char('|'))) + 1);
    return levels;
}

QList<TitleCell> titleCells(const QStringList &titles)
{
    const int levels = titleLevels(titles);
    QList<QStringList> parts;
    parts.reserve(titles.size());
    for (const QString &t : titles)
        parts.append(partsOf(t));

    QList<TitleCell> cells;
    for (int level = 0; level < levels; ++level) {
        for (int i = 0; i < parts.size();) {
            const QStringList &p = parts[i];
            if (level == p.size() - 1) {
                // The lowest part belongs to the column alone and reaches down to the bottom row.
                cells.append({ level, levels - level, i, i, p[level], true });
                ++i;
            } else if (level < p.size() - 1) {
                // A group joins neighbours whose titles agree on every part down to this level.
                const QStringList prefix = p.mid(0, level + 1);
                int last = i;
                while (last + 1 < parts.size() && parts[last + 1].size() - 1 > level
                       && parts[last + 1].mid(0, level + 1) == prefix)
                    ++last;
                cells.append({ level, 1, i, last, p[level], false });
                i = last + 1;
            } else {
                ++i;
            }
        }
    }
    return cells;
}

TitleHeader::TitleHeader(QWidget *parent) : QHeaderView(Qt::Horizontal, parent)
{
    setSectionsClickable(true);
    setHighlightSections(false);
    setDefaultAlignment(Qt::AlignCenter);
    connect(this, &QHeaderView::sectionClicked, this, [this](int logical) {
        if (m_pressOnOwn)
            emit ownTitleClicked(logical);
    });
}

void TitleHeader::setSortMark(int logicalIndex, Qt::SortOrder order)
{
    const bool moved = m_sortSection != logicalIndex;
    m_sortSection = logicalIndex;
    m_sortOrder = order;
    viewport()->update();
    // The arrow takes room from its title, which may then need another line.
    if (m_wrap && moved)
        emit geometriesChanged();
}

void TitleHeader::setTitlesWrap(bool wrap)
{
    if (m_wrap == wrap)
        return;
    m_wrap = wrap;
    if (wrap) {
        // A narrower or wider column may change how many lines its title needs.
        connect(this, &QHeaderView::sectionResized, this, &QHeaderView::geometriesChanged, Qt::UniqueConnection);
    } else {
        disconnect(this, &QHeaderView::sectionResized, this, &QHeaderView::geometriesChanged);
    }
    emit geometriesChanged();
    viewport()->update();
}

int TitleHeader::rowHeight() const
{
    QStyleOptionHeader opt;
    initStyleOption(&opt);
    opt.text = QStringLiteral("Xg");
    opt.fontMetrics = fontMetrics();
    return style()->sizeFromContents(QStyle::CT_HeaderSection, &opt, QSize(), this).height();
}

QSize TitleHeader::sizeHint() const
{
    QSize size = QHeaderView::sizeHint();
    if (!m_wrap) {
        size.setHeight(rowHeight() * titleLevels(titlesOf(shownSections())));
        return size;
    }
    int height = 0;
    for (int h : layout().rowHeights)
        height += h;
    size.setHeight(height);
    return size;
}

int TitleHeader::labelWidth(int cellWidth, bool sorted) const
{
    // Measured on a cell one row tall: the arrow's room grows with the cell's height in some styles.
    QStyleOptionHeader opt;
    initStyleOption(&opt);
    opt.rect = QRect(0, 0, cellWidth, rowHeight());
    opt.sortIndicator = sorted ? QStyleOptionHeader::SortDown : QStyleOptionHeader::None;
    return style()->subElementRect(QStyle::SE_HeaderLabel, &opt, this).width();
}

const TitleHeader::Layout &TitleHeader::layout() const
{
    const QList<int> sections = shownSections();
    const QStringList titles = titlesOf(sections);
    QString key = font().toString() + QLatin1Char('\n') + QString::number(m_sortSection) + QLatin1Char(m_wrap ? 'w' : 'e');
    for (int i = 0; i < sections.size(); ++i)
        key += QStringLiteral("\n%1 %2 ").arg(sections[i]).arg(sectionSize(sections[i])) + titles[i];
    if (key == m_layoutKey)
        return m_layout;
    m_layoutKey = key;
    m_layout = Layout{ sections, titleCells(titles), {}, {}, {} };
    const int levels = titleLevels(titles);
    const int row = rowHeight();
    m_layout.rowHeights = QList<int>(levels, row);
    if (!m_wrap)
        return m_layout;

    // Each row is as tall as its tallest one-row cell; a title reaching down over several rows
    // stretches the lowest of them when it needs more.
    const int oneLine = fontMetrics().height();
    const auto need = [&](int i) { return row - oneLine + qMax(oneLine, m_layout.textHeights[i]); };
    for (const TitleCell &cell : m_layout.cells) {
        int width = 0;
        for (int k = cell.first; k <= cell.last; ++k)
            width += sectionSize(sections[k]);
        const bool sorted = cell.own && sections[cell.first] == m_sortSection;
        const Wrapped text = wrapped(cell.text, font(), labelWidth(width, sorted));
        m_layout.lines.append(text.lines);
        m_layout.textHeights.append(text.height);
        if (cell.rows == 1)
            m_layout.rowHeights[cell.level] = qMax(m_layout.rowHeights[cell.level], need(int(m_layout.lines.size()) - 1));
    }
    for (int i = 0; i < m_layout.cells.size(); ++i) {
        const TitleCell &cell = m_layout.cells[i];
        int have = 0;
        for (int l = cell.level; l < cell.level + cell.rows; ++l)
            have += m_layout.rowHeights[l];
        if (cell.rows > 1 && need(i) > have)
            m_layout.rowHeights[levels - 1] += need(i) - have;
    }
    return m_layout;
}

QList<int> TitleHeader::rowEdges(const Layout &layout, int height) const
{
    const int levels = int(layout.rowHeights.size());
    QList<int> edges;
    if (!m_wrap) {
        for (int l = 0; l <= levels; ++l)
            edges.append(height * l / qMax(1, levels));
        return edges;
    }
    // A header held to another height than its own gives or takes the difference in its last row.
    int y = 0;
    for (int l = 0; l < levels; ++l) {
        edges.append(qMin(y, height));
        y += layout.rowHeights[l];
    }
    edges.append(height);
    return edges;
}

int TitleHeader::narrowestWidth(const QString &title, int lines, bool sorted) const
{
    // The label is the section less a fixed margin (and the arrow's room): find the narrowest label.
    const int probe = 1000;
    const int frame = probe - labelWidth(probe, sorted);
    int low = 1, high = qMax(1, fontMetrics().horizontalAdvance(title) + 1);
    while (low < high) {
        const int mid = (low + high) / 2;
        if (wrapped(title, font(), mid).lines.size() <= qMax(1, lines))
            high = mid;
        else
            low = mid + 1;
    }
    return high + frame;
}

QString TitleHeader::oneLine(const QStyleOptionHeader &opt) const
{
    // A title wider than its cell reads from its start and ends in "…", never as a piece of its middle.
    const int room = style()->subElementRect(QStyle::SE_HeaderLabel, &opt, this).width();
    return room > 0 ? opt.fontMetrics.elidedText(opt.text, Qt::ElideRight, room) : opt.text;
}

QStringList TitleHeader::titleLines(int logicalIndex) const
{
    const Layout &lay = layout();
    const int pos = lay.sections.indexOf(logicalIndex);
    for (int i = 0; pos >= 0 && i < lay.cells.size(); ++i) {
        const TitleCell &cell = lay.cells[i];
        if (!cell.own || cell.first != pos)
            continue;
        if (m_wrap)
            return lay.lines[i];
        const QList<int> edges = rowEdges(lay, height());
        QStyleOptionHeader opt;
        initStyleOption(&opt);
        opt.rect = QRect(0, 0, sectionSize(logicalIndex), edges[cell.level + cell.rows] - edges[cell.level]);
        opt.sortIndicator = logicalIndex == m_sortSection ? QStyleOptionHeader::SortDown : QStyleOptionHeader::None;
        opt.text = cell.text;
        return { oneLine(opt) };
    }
    return {};
}

QList<int> TitleHeader::shownSections() const
{
    QList<int> sections;
    for (int visual = 0; visual < count(); ++visual) {
        const int logical = logicalIndex(visual);
        if (!isSectionHidden(logical))
            sections.append(logical);
    }
    return sections;
}

QStringList TitleHeader::titlesOf(const QList<int> &sections) const
{
    QStringList titles;
    if (!model())
        return titles;
    for (int logical : sections)
        titles.append(model()->headerData(logical, orientation(), Qt::DisplayRole).toString());
    return titles;
}

void TitleHeader::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    if (!rect.isValid())
        return;
    const Layout &lay = layout();
    const QList<int> &sections = lay.sections;
    const int pos = sections.indexOf(logicalIndex);
    if (pos < 0)
        return;
    const QList<int> edges = rowEdges(lay, rect.height());
    const int origin = sectionViewportPosition(logicalIndex);

    for (int i = 0; i < lay.cells.size(); ++i) {
        const TitleCell &cell = lay.cells[i];
        if (pos < cell.first || pos > cell.last)
            continue;
        const int firstLogical = sections[cell.first];
        const int lastLogical = sections[cell.last];
        const int left = rect.left() + sectionViewportPosition(firstLogical) - origin;
        const int right = rect.left() + sectionViewportPosition(lastLogical) + sectionSize(lastLogical) - origin;
        const int top = rect.top() + edges[cell.level];
        const int bottom = rect.top() + edges[cell.level + cell.rows];

        QStyleOptionHeaderV2 opt;
        initStyleOption(&opt);
        initStyleOptionForIndex(&opt, logicalIndex);
        opt.rect = QRect(left, top, right - left, bottom - top);
        opt.text = cell.text;
        opt.textAlignment = Qt::AlignCenter;
        opt.sortIndicator = QStyleOptionHeader::None;
        if (cell.own && logicalIndex == m_sortSection) {
            // Qt's own headers mark ascending with SortDown; keep to that so styles draw the usual arrow.
            opt.sortIndicator = m_sortOrder == Qt::AscendingOrder ? QStyleOptionHeader::SortDown
                                                                  : QStyleOptionHeader::SortUp;
        }
        if (!cell.own) {
            // A group cell is drawn piece by piece under each column; any per-column state would show as a seam.
            opt.state &= ~(QStyle::State_MouseOver | QStyle::State_Sunken | QStyle::State_On);
            opt.position = QStyleOptionHeader::OnlyOneSection;
        }
        painter->save();
        painter->setClipRect(rect, Qt::IntersectClip);
        if (m_wrap) {
            // The style's own steps for a header, with the label and the arrow placed as for one
            // row: the arrow keeps its size in a tall cell and leaves the wrapped lines their room.
            style()->drawControl(QStyle::CE_HeaderSection, &opt, painter, this);
            QStyleOptionHeaderV2 label = opt;
            const QRect oneRow(left, top + (bottom - top - rowHeight()) / 2, right - left, rowHeight());
            label.rect = oneRow;
            const QRect labelRow = style()->subElementRect(QStyle::SE_HeaderLabel, &label, this);
            label.rect = QRect(labelRow.left(), top, labelRow.width(), bottom - top);
            label.text = lay.lines[i].join(QLatin1Char('\n'));
            label.textElideMode = Qt::ElideNone;
            style()->drawControl(QStyle::CE_HeaderLabel, &label, painter, this);
            if (opt.sortIndicator != QStyleOptionHeader::None) {
                QStyleOptionHeaderV2 arrow = opt;
                arrow.rect = oneRow;
                arrow.rect = style()->subElementRect(QStyle::SE_HeaderArrow, &arrow, this);
                style()->drawPrimitive(QStyle::PE_IndicatorHeaderArrow, &arrow, painter, this);
            }
        } else {
            opt.text = oneLine(opt);
            style()->drawControl(QStyle::CE_Header, &opt, painter, this);
        }
        painter->restore();
    }
}

bool TitleHeader::onOwnPart(const QPoint &pos) const
{
    const int logical = logicalIndexAt(pos);
    const Layout &lay = layout();
    const int column = lay.sections.indexOf(logical);
    if (column < 0 || height() <= 0)
        return false;
    const QList<int> edges = rowEdges(lay, height());
    int level = int(lay.rowHeights.size()) - 1;
    while (level > 0 && pos.y() < edges[level])
        --level;
    for (const TitleCell &cell : lay.cells) {
        if (column >= cell.first && column <= cell.last && level >= cell.level && level < cell.level + cell.rows)
            return cell.own;
    }
    return false;
}

void TitleHeader::mousePressEvent(QMouseEvent *event)
{
    m_pressOnOwn = onOwnPart(event->position().toPoint());
    QHeaderView::mousePressEvent(event);
}
