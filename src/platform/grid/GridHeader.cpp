// The multi-level title row of the data grid: how titles split into cells, and the header
// that paints those cells and tells a click on a column's own title from one on a group.
#include "grid/GridHeader.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionHeader>

namespace {
QStringList partsOf(const QString &title)
{
    return title.split(QLatin1Char('|'));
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
    m_sortSection = logicalIndex;
    m_sortOrder = order;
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
    size.setHeight(rowHeight() * titleLevels(titlesOf(shownSections())));
    return size;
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
    const QList<int> sections = shownSections();
    const int pos = sections.indexOf(logicalIndex);
    if (pos < 0)
        return;
    const QStringList titles = titlesOf(sections);
    const int levels = titleLevels(titles);
    const int origin = sectionViewportPosition(logicalIndex);

    for (const TitleCell &cell : titleCells(titles)) {
        if (pos < cell.first || pos > cell.last)
            continue;
        const int firstLogical = sections[cell.first];
        const int lastLogical = sections[cell.last];
        const int left = rect.left() + sectionViewportPosition(firstLogical) - origin;
        const int right = rect.left() + sectionViewportPosition(lastLogical) + sectionSize(lastLogical) - origin;
        const int top = rect.top() + rect.height() * cell.level / levels;
        const int bottom = rect.top() + rect.height() * (cell.level + cell.rows) / levels;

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
        // A title wider than its cell reads from its start and ends in "…", never as a piece of its middle.
        const int room = style()->subElementRect(QStyle::SE_HeaderLabel, &opt, this).width();
        if (room > 0)
            opt.text = opt.fontMetrics.elidedText(opt.text, Qt::ElideRight, room);
        painter->save();
        painter->setClipRect(rect, Qt::IntersectClip);
        style()->drawControl(QStyle::CE_Header, &opt, painter, this);
        painter->restore();
    }
}

bool TitleHeader::onOwnPart(const QPoint &pos) const
{
    const int logical = logicalIndexAt(pos);
    const QList<int> sections = shownSections();
    const int column = sections.indexOf(logical);
    if (column < 0 || height() <= 0)
        return false;
    const QStringList titles = titlesOf(sections);
    const int levels = titleLevels(titles);
    const int level = qBound(0, pos.y() * levels / height(), levels - 1);
    for (const TitleCell &cell : titleCells(titles)) {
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
