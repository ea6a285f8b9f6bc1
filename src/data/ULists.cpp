// What the lists of every part of the program share: the search pattern, the shown spelling of a
// party, columns that fill their grid, and the layout files.
#include "data/ULists.h"

#include "Errors.h"
#include "grid/GridHeader.h"
#include "grid/GridLayout.h"
#include "grid/GridParts.h"
#include "prompt/Prompt.h"
#include "system/System.h"

#include <QByteArrayView>
#include <algorithm>
#include <QDir>
#include <QEvent>
#include <QHeaderView>
#include <QStyle>
#include <QTableView>
#include <QFile>

QString ContainsPattern(const QString &text)
{
    QString escaped = text;
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    escaped.replace(QLatin1Char('%'), QStringLiteral("\\%"));
    escaped.replace(QLatin1Char('_'), QStringLiteral("\\_"));
    return QLatin1Char('%') + escaped + QLatin1Char('%');
}

QString PartySpelling(const QString &column) { return QStringLiteral("min(%1 COLLATE BINARY)").arg(column); }

bool SpellsBefore(QByteArrayView a, QByteArrayView b)
{
    // UTF-8 in byte order is character-code order, as the engine's binary comparison sees it.
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](char x, char y) { return uchar(x) < uchar(y); });
}

ColumnFit::ColumnFit(DataGrid *grid, QList<int> weights) : QObject(grid), m_grid(grid), m_weights(std::move(weights))
{
    grid->view()->viewport()->installEventFilter(this);
}

void ColumnFit::apply()
{
    m_applied = true;
    measure();
    distribute();
}

void ColumnFit::measure()
{
    m_contentWidths.clear();
    m_wrappedWidths.clear();
    QTableView *view = m_grid->view();
    QHeaderView *header = view->horizontalHeader();
    const QAbstractItemModel *model = view->model();
    const QList<GridColumn> columns = m_grid->columns();
    const QFontMetrics cells = view->fontMetrics();
    const QFontMetrics titles = header->fontMetrics();
    // The margins the view and its footer draw text within, and a little air.
    const int cellPad = 2 * (view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1) + 4;
    const int footerPad = 7 + 4;
    const int titlePad = 2 * view->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, view) + 8;
    const int rows = std::min(model->rowCount(), MeasuredRows);
    // Only the rows the grid holds: a list held by its keys would read page after page for this
    // on every load, where the grid's own measure of its figures reads none.
    const auto *held = qobject_cast<const GridModel *>(model);
    int shownIndex = 0;
    for (int v = 0; v < header->count(); ++v) {
        const int logical = header->logicalIndex(v);
        if (header->isSectionHidden(logical))
            continue;
        const int weight = m_weights.value(shownIndex++);
        const auto *wrapping = qobject_cast<const TitleHeader *>(header);
        const bool wrapped = weight == Wrapped && wrapping && wrapping->titlesWrap();
        if (weight != Content && !wrapped)
            continue;
        const QString fullTitle = model->headerData(logical, Qt::Horizontal).toString();
        const QString title = fullTitle.section(QLatin1Char('|'), -1);
        // The sort arrow stands beside the title of the column the list is sorted by.
        const bool sorted = logical < columns.size() && !m_grid->sortField().isEmpty()
                            && columns[logical].field.compare(m_grid->sortField(), Qt::CaseInsensitive) == 0;
        int width = titles.horizontalAdvance(title) + titlePad;
        if (sorted)
            width += view->style()->pixelMetric(QStyle::PM_HeaderMarkSize, nullptr, header) + titlePad / 2;
        int values = 0;
        for (int r = 0; r < rows; ++r)
            if (!held || held->isHeld(r))
                values = std::max(values, cells.horizontalAdvance(model->index(r, logical).data().toString()) + cellPad);
        if (logical < columns.size())
            values = std::max(values, cells.horizontalAdvance(m_grid->footerText(columns[logical].field)) + footerPad);
        values = std::max(values, m_grid->figureWidth(logical));
        if (!wrapped) {
            m_contentWidths.insert(logical, std::max(width, values));
            continue;
        }
        const int above = int(fullTitle.count(QLatin1Char('|')));
        QList<int> widths;
        for (int lines = 1; lines <= MostTitleLines; ++lines)
            widths << std::max(values, wrapping->narrowestWidth(title, lines - above, sorted));
        m_wrappedWidths.insert(logical, widths);
    }
}

void ColumnFit::distribute()
{
    QHeaderView *header = m_grid->view()->horizontalHeader();
    QList<int> shown;
    for (int v = 0; v < header->count(); ++v) {
        const int logical = header->logicalIndex(v);
        if (!header->isSectionHidden(logical))
            shown << logical;
    }
    int weightSum = 0, fixed = 0;
    QList<int> wrapped;
    const auto weight = [&](int i) { return m_weights.value(i); };
    for (int i = 0; i < shown.size(); ++i) {
        if (weight(i) == Wrapped && m_wrappedWidths.contains(shown[i])) {
            wrapped << shown[i];
        } else if (weight(i) == Content && m_contentWidths.contains(shown[i])) {
            const int w = m_contentWidths.value(shown[i]);
            if (header->sectionSize(shown[i]) != w)
                header->resizeSection(shown[i], w);
            fixed += w;
        } else if (weight(i) > 0) {
            weightSum += weight(i);
        } else {
            fixed += header->sectionSize(shown[i]);
        }
    }
    int room = m_grid->view()->viewport()->width() - fixed;
    if (!wrapped.isEmpty()) {
        // The fewest title lines at which the wrapped columns fit; past the most, they scroll.
        int lines = 0, used = 0;
        do {
            used = 0;
            for (int logical : wrapped)
                used += m_wrappedWidths.value(logical).at(lines);
        } while (used > room && ++lines < MostTitleLines);
        lines = std::min(lines, MostTitleLines - 1);
        // Without weighted columns they share what is left, so the columns end at the edge.
        const int spare = weightSum > 0 ? 0 : std::max(0, room - used);
        for (int k = 0; k < wrapped.size(); ++k) {
            const int w = m_wrappedWidths.value(wrapped[k]).at(lines) + spare / int(wrapped.size())
                          + (k < spare % wrapped.size() ? 1 : 0);
            if (header->sectionSize(wrapped[k]) != w)
                header->resizeSection(wrapped[k], w);
        }
        room -= used + spare;
    }
    if (weightSum <= 0)
        return;
    // A weighted column whose share would cut its figures keeps the width they need and the
    // others share what is left; past the edge, the list scrolls.
    QList<int> floors(shown.size());
    for (int i = 0; i < shown.size(); ++i)
        floors[i] = weight(i) > 0 ? m_grid->figureWidth(shown[i]) : 0;
    bool settled = false;
    while (!settled) {
        settled = true;
        for (int i = 0; i < shown.size(); ++i) {
            if (weight(i) <= 0 || floors[i] <= 0 || floors[i] <= std::max(0, room) * weight(i) / weightSum)
                continue;
            header->resizeSection(shown[i], floors[i]);
            room -= floors[i];
            weightSum -= weight(i);
            floors[i] = -1;
            settled = false;
        }
        if (weightSum <= 0)
            return;
    }
    if (room <= 0)
        return;
    // What rounding leaves over goes to the last weighted column, so the columns end at the edge.
    int left = room, lastWeighted = -1;
    for (int i = 0; i < shown.size(); ++i) {
        if (weight(i) <= 0 || floors[i] < 0)
            continue;
        const int w = room * weight(i) / weightSum;
        header->resizeSection(shown[i], w);
        left -= w;
        lastWeighted = i;
    }
    if (lastWeighted >= 0 && left > 0)
        header->resizeSection(shown[lastWeighted], header->sectionSize(shown[lastWeighted]) + left);
}

bool ColumnFit::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Resize && m_applied)
        distribute();
    return QObject::eventFilter(watched, event);
}

bool IsMoneyTitle(const QString &title)
{
    const QString own = title.section(QLatin1Char('|'), -1);
    // Quantities and their totals, rates, and the people and days of a deal are no money.
    static const char *const not_[] = { "数量", "率", "比例", "日期", "时间" };
    for (const char *n : not_)
        if (own.contains(QString::fromUtf8(n)))
            return false;
    if (own.endsWith(QStringLiteral("数")) || own.endsWith(QStringLiteral("人")) || own.endsWith(QStringLiteral("员")))
        return false;
    static const char *const money[] = { "金额", "合计", "价", "利润", "成本", "收入", "支出", "收益", "欠款", "还款",
                                         "已付", "进货", "出货", "退货" };
    for (const char *m : money)
        if (own.contains(QString::fromUtf8(m)))
            return true;
    return false;
}

QString WidestValueOf(const QString &own)
{
    if (own.endsWith(QStringLiteral("时间")))
        return QStringLiteral("2026-12-12 23:59:59");
    if (own.endsWith(QStringLiteral("日期")))
        return QStringLiteral("2026-12-12");
    if (own.contains(QStringLiteral("率")))
        return QStringLiteral("-1000.00%");
    if (IsMoneyTitle(own))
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

QString LayoutFolder()
{
    const QString folder = System::programFile(QStringLiteral("cknewcolumn"));
    if (!QDir().mkpath(folder))
        throw FileError(QStringLiteral("无法创建文件夹：") + folder);
    return folder;
}

QList<GridColumn> GridLayoutFile(QList<GridColumn> columns, const QString &fileName, const QList<int> &defaultWidths)
{
    const QString path = LayoutFolder() + QLatin1Char('/') + fileName;
    if (!columns.isEmpty())
        columns[0].visible = false;
    if (QFile::exists(path)) {
        // A file that cannot be read is named, and the list shows the default layout; the file is left for the user.
        QString problem;
        try {
            const QList<GridColumn> kept = GridLayout::load(path);
            if (!kept.isEmpty())
                return kept;
            problem = QStringLiteral("文件格式不正确：") + path;
        } catch (const FileError &e) {
            problem = e.text();
        }
        Prompt::error(problem);
        for (int i = 1; i < columns.size() && i - 1 < defaultWidths.size(); ++i)
            columns[i].width = defaultWidths[i - 1];
        return columns;
    }
    for (int i = 1; i < columns.size() && i - 1 < defaultWidths.size(); ++i)
        columns[i].width = defaultWidths[i - 1];
    GridLayout::save(path, columns);
    return columns;
}
