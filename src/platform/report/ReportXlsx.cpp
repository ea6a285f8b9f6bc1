// The Excel export of a report: its prepared pages written into a workbook, each memo in the cell
// its position gives it, numbers as numbers in the format they print in, codes as text.
#include "report/Report.h"

#include "Errors.h"
#include "report/ReportExpr.h"
#include "report/FigureText.h"
#include "report/XlsxCells.h"
#include "text/NumberText.h"

#include <QFile>
#include <QHash>
#include <QMap>
#include <QSet>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <future>
#include <xlsxwriter.h>

namespace {

// The cell formats of an exported workbook, one for each look of memo and number format.
class XlsxFormats
{
public:
    explicit XlsxFormats(lxw_workbook *book) : m_book(book) {}

    // numberFormat: how a number cell shows ("0.00"); empty for text and plain numbers.
    lxw_format *of(const ReportObject &o, const QString &numberFormat, bool wrap)
    {
        const QString key = QStringLiteral("%1|%2|%3|%4|%5|%6").arg(o.bold).arg(int(o.alignment)).arg(o.frames).arg(o.fontSize).arg(wrap).arg(numberFormat);
        lxw_format *f = m_formats.value(key);
        if (f)
            return f;
        f = workbook_add_format(m_book);
        format_set_font_name(f, "WenQuanYi Zen Hei");
        format_set_font_size(f, o.fontSize);
        if (o.bold)
            format_set_bold(f);
        if (wrap)
            format_set_text_wrap(f);
        if (numberFormat == QLatin1String("@"))
            format_set_num_format_index(f, 49); // the workbook's own text format
        else if (!numberFormat.isEmpty())
            format_set_num_format(f, numberFormat.toUtf8().constData());
        format_set_align(f, o.alignment & Qt::AlignHCenter ? LXW_ALIGN_CENTER : o.alignment & Qt::AlignRight ? LXW_ALIGN_RIGHT : LXW_ALIGN_LEFT);
        format_set_align(f, o.alignment & Qt::AlignTop ? LXW_ALIGN_VERTICAL_TOP
                            : o.alignment & Qt::AlignBottom ? LXW_ALIGN_VERTICAL_BOTTOM : LXW_ALIGN_VERTICAL_CENTER);
        if (o.frames & ReportObject::LeftSide)
            format_set_left(f, LXW_BORDER_THIN);
        if (o.frames & ReportObject::TopSide)
            format_set_top(f, LXW_BORDER_THIN);
        if (o.frames & ReportObject::RightSide)
            format_set_right(f, LXW_BORDER_THIN);
        if (o.frames & ReportObject::BottomSide)
            format_set_bottom(f, LXW_BORDER_THIN);
        m_formats.insert(key, f);
        return f;
    }

private:
    lxw_workbook *m_book;
    QHash<QString, lxw_format *> m_formats;
};

// The distinct starts of memos along one direction, in whole millimetres, with the farthest
// value seen from each start; sorted, they become a sheet's columns or rows.
struct MemoEdges
{
    QList<int> starts;
    QHash<int, double> reach;

    void add(double start, double value)
    {
        const int at = int(std::lround(start));
        if (!starts.contains(at))
            starts << at;
        reach[at] = qMax(reach.value(at), value);
    }
    void sort() { std::sort(starts.begin(), starts.end()); }
    int indexOf(double start) const { return int(starts.indexOf(int(std::lround(start)))); }
};

// Whether the cells of a memo stay text in a workbook even when they read as numbers: a memo that
// shows one field the text-field rule names, or whose value is text in the data, as codes
// and bill numbers are kept (a code of thirteen digits is no amount, and one with a leading zero
// must not sit in the same column as numbers).
bool keepsText(const ReportObject &o, const QMap<QString, ReportDataSet *> &sets)
{
    const QList<ReportExpr::Segment> segments = ReportExpr::split(o.text.trimmed());
    if (segments.size() != 1 || !segments.first().expression)
        return false;
    const ReportExpr::NodePtr node = ReportExpr::parse(segments.first().text);
    if (!node || node->kind != ReportExpr::Node::Field)
        return false;
    if (XlsxCells::isTextField(node->text))
        return true;
    const ReportDataSet *set = sets.value(node->link.toLower());
    return set && set->heldValue(node->text).typeId() == QMetaType::QString;
}

// A cell text that the printers call a figure, with the format that shows it as printed; false
// for anything else. Digits beyond what a number keeps exactly stay text.
bool plainNumber(const QString &text, double *value, QString *format)
{
    FigureText::Shape shape;
    if (!FigureText::isFigure(text, &shape) || shape.digits > 17)
        return false;
    QString bare = text;
    bool ok = false;
    *value = bare.remove(QLatin1Char(',')).toDouble(&ok);
    // Past fifteen digits only a figure its double holds whole is a number (a thirteen-digit
    // total with three decimals), so that a sum of the column counts it; a longer code stays text.
    if (!ok || (shape.digits > 15 && NumberText::fixed(*value, shape.decimals) != bare))
        return false;
    // Shown as printed: a general format would turn a long number into 1E+09 in a narrow cell.
    *format = XlsxCells::numberFormat(shape.decimals, shape.grouped);
    return true;
}

// The widths a sheet's columns need beyond their paper width: a number or code in one column, and
// in a range of merged columns together.
struct ColumnNeeds
{
    QHash<int, double> single;
    QMap<QPair<int, int>, double> spans; // in order, so the widths come out the same each time

    void add(int first, int last, double width)
    {
        double &need = first == last ? single[first] : spans[qMakePair(first, last)];
        need = qMax(need, width);
    }
    // The final widths: the paper's, each raised to what its own cells need, and a merged
    // range's shortfall given to its last column.
    QList<double> widths(QList<double> paper) const
    {
        for (auto it = single.cbegin(); it != single.cend(); ++it)
            paper[it.key()] = qMax(paper.at(it.key()), it.value());
        for (auto it = spans.cbegin(); it != spans.cend(); ++it) {
            double sum = 0;
            for (int c = it.key().first; c <= it.key().second; ++c)
                sum += paper.at(c);
            if (sum < it.value())
                paper[it.key().second] += it.value() - sum;
        }
        return paper;
    }
};

// Writes one page's memos from rowBase on, a row for each distinct top; returns the rows used.
// A memo whose paper width covers further columns of the sheet is written over them as a merged
// range, up to the next memo on its row, so that a title or a header line keeps its width and its
// alignment. A text wraps only when it is wider than that range, its row then made tall enough
// for its lines. The widths that numbers and codes need are raised in `needs`; `paper` holds the
// columns' widths on paper, which the sheet's columns keep at least.
int writeXlsxPage(lxw_worksheet *sheet, const QList<ReportObject> &objects, const MemoEdges &columns, const QList<double> &paper,
                  int rowBase, XlsxFormats &formats, const QSet<QString> &textMemos, ColumnNeeds &needs)
{
    MemoEdges rows;
    for (const ReportObject &o : objects)
        if (o.kind == ReportObject::Memo)
            rows.add(o.rect.top(), o.rect.height());
    rows.sort();
    const QList<int> &tops = rows.starts;
    QList<double> heights;
    for (int r = 0; r < tops.size(); ++r) {
        const double hMm = r + 1 < tops.size() ? qMin(double(tops.at(r + 1) - tops.at(r)), rows.reach.value(tops.at(r)))
                                               : rows.reach.value(tops.at(r));
        heights << qMax(8.0, hMm * 72 / 25.4);
    }
    struct Cell {
        QString text;
        const ReportObject *owner = nullptr;
        double right = 0; // the farthest right edge of the memos joined in the cell
        bool keepsText = false;
    };
    // By row, then by column: the next memo on a row bounds the range of the one before.
    QMap<int, QMap<int, Cell>> cells;
    for (const ReportObject &o : objects) {
        if (o.kind != ReportObject::Memo)
            continue;
        Cell &cell = cells[rows.indexOf(o.rect.top())][columns.indexOf(o.rect.left())];
        cell.text = cell.text.isEmpty() ? o.text : cell.text + QLatin1Char(' ') + o.text;
        if (!cell.owner)
            cell.owner = &o;
        cell.right = qMax(cell.right, o.rect.right());
        if (textMemos.contains(o.name))
            cell.keepsText = true;
    }
    for (auto row = cells.cbegin(); row != cells.cend(); ++row) {
        for (auto it = row->cbegin(); it != row->cend(); ++it) {
            const Cell &cell = it.value();
            const ReportObject &owner = *cell.owner;
            const int first = it.key();
            const int next = std::next(it) == row->cend() ? int(columns.starts.size()) : std::next(it).key();
            int last = first;
            while (last + 1 < next && columns.starts.at(last + 1) < std::lround(cell.right))
                ++last;
            double room = 0;
            for (int c = first; c <= last; ++c)
                room += paper.at(c);
            const lxw_row_t r = lxw_row_t(rowBase + row.key());
            const lxw_col_t c = lxw_col_t(first);
            double number = 0;
            QString format;
            lxw_format *look = nullptr;
            const bool isNumber = !cell.keepsText && plainNumber(cell.text, &number, &format);
            if (isNumber || cell.keepsText) {
                look = formats.of(owner, isNumber ? format : QStringLiteral("@"), false);
                needs.add(first, last, XlsxCells::width(cell.text, owner.fontSize));
            } else {
                // Lines wider than the range wrap within it.
                int lines = 0;
                bool wrap = false;
                for (const QString &line : cell.text.split(QLatin1Char('\n'))) {
                    const double width = XlsxCells::width(line, owner.fontSize);
                    lines += qMax(1, int(std::ceil(width / qMax(1.0, room))));
                    wrap = wrap || width > room;
                }
                wrap = wrap || lines > 1;
                look = formats.of(owner, QString(), wrap);
                heights[row.key()] = qMax(heights.at(row.key()), lines * owner.fontSize * 1.35 + 2);
            }
            const QByteArray utf8 = isNumber ? QByteArray() : cell.text.toUtf8();
            if (last == first || worksheet_merge_range(sheet, r, c, r, lxw_col_t(last), utf8.constData(), look) != LXW_NO_ERROR) {
                if (!isNumber)
                    worksheet_write_string(sheet, r, c, utf8.constData(), look);
            }
            if (isNumber)
                worksheet_write_number(sheet, r, c, number, look);
        }
    }
    for (int r = 0; r < heights.size(); ++r)
        worksheet_set_row(sheet, lxw_row_t(rowBase + r), heights.at(r), nullptr);
    return int(tops.size());
}

// Writing the workbook out takes seconds for thousands of pages: it runs beside the event loop,
// the notice staying at the last page; a stop meanwhile drops the written file.
void closeXlsx(lxw_workbook *book, const QString &path, int pages, const PageProgress &progress)
{
    lxw_error result = LXW_NO_ERROR;
    if (progress) {
        std::future<lxw_error> closing = std::async(std::launch::async, [book] { return workbook_close(book); });
        bool stopped = false;
        while (closing.wait_for(std::chrono::milliseconds(30)) != std::future_status::ready)
            stopped = !progress(pages, pages) || stopped;
        result = closing.get();
        if (stopped)
            throw ReportCancelled();
    } else {
        result = workbook_close(book);
    }
    if (result != LXW_NO_ERROR)
        throw FileError(QStringLiteral("无法写入文件：") + path + QLatin1Char('\n') + QString::fromUtf8(lxw_strerror(result)));
}

} // namespace

void Report::exportXlsx(const QString &path, const PageProgress &progress) const
{
    PendingFile file(path);
    lxw_workbook *book = workbook_new(QFile::encodeName(file.closedName()).constData());
    if (!book)
        throw FileError(QStringLiteral("无法写入文件：") + path);
    XlsxFormats formats(book);
    QSet<QString> textMemos;
    for (const ReportObject &o : m_objects)
        if (o.kind == ReportObject::Memo && keepsText(o, m_sets))
            textMemos.insert(o.name);
    const int PagesPerSheet = 10;
    for (int first = 0; first < qMax(1, int(m_pages.size())); first += PagesPerSheet) {
        const int last = qMin(int(m_pages.size()), first + PagesPerSheet);
        const QByteArray sheetName = QStringLiteral("第%1页").arg(first + 1).toUtf8();
        lxw_worksheet *sheet = workbook_add_worksheet(book, sheetName.constData());
        // Printed from the spreadsheet, a page's width stays on one sheet of paper turned as the report's.
        const QSizeF paperSize = pageSize(first);
        if (paperSize.width() > paperSize.height())
            worksheet_set_landscape(sheet);
        worksheet_fit_to_pages(sheet, 1, 0);
        // Columns start at every distinct left edge (whole millimetres) of the sheet's memos.
        MemoEdges columns;
        for (int i = first; i < last; ++i)
            for (const ReportObject &placed : pageObjects(i))
                if (placed.kind == ReportObject::Memo)
                    columns.add(placed.rect.left(), placed.rect.right());
        columns.sort();
        // The columns are as wide as on paper, and wider where a number or code needs it to show whole.
        QList<double> paper;
        for (int c = 0; c < columns.starts.size(); ++c) {
            const int left = columns.starts.at(c);
            const double widthMm = c + 1 < columns.starts.size() ? columns.starts.at(c + 1) - left : columns.reach.value(left) - left;
            paper << qMax(1.0, widthMm / 1.9); // an Excel character is about 1.9 mm wide
        }
        int rowBase = 0;
        ColumnNeeds needs;
        for (int i = first; i < last; ++i) {
            rowBase += writeXlsxPage(sheet, pageObjects(i), columns, paper, rowBase, formats, textMemos, needs) + 1; // a blank row between pages
            if (progress && !progress(i + 1, int(m_pages.size()))) {
                lxw_workbook_free(book); // nothing written: the workbook is only written when closed
                throw ReportCancelled();
            }
        }
        const QList<double> widths = needs.widths(paper);
        for (int c = 0; c < widths.size(); ++c)
            worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), widths.at(c), nullptr);
    }
    closeXlsx(book, path, int(m_pages.size()), progress);
    file.commit();
}
