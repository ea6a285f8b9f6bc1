// The Excel export, written with libxlsxwriter row by row in its constant-memory mode, so a long
// list takes no more memory than a short one; a first pass over the rows sizes the columns.
#include "data/OLEExpExcel.h"

#include "data/ULists.h"
#include "data/U_database.h"
#include "db/Db.h"
#include "grid/DataGrid.h"
#include "grid/MasterDetailGrid.h"
#include "prompt/Prompt.h"
#include "report/XlsxCells.h"
#include "text/NumberText.h"

#include <QDate>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QSqlRecord>
#include <QUrl>

#include <xlsxwriter.h>

#include <cmath>
#include <functional>
#include <memory>
#include <optional>

namespace {

QString g_testFolder;
std::function<void(const QString &)> g_testOpened;

// Every Yes/No column of the books: a statement's export shows them as 是 and 否.
const QSet<QString> &booleanFields()
{
    static const QSet<QString> names = [] {
        QSet<QString> s;
        for (const U_database::Table &t : U_database::Schema())
            for (const U_database::Column &c : t.columns)
                if (c.type == U_database::ColumnType::Bit)
                    s.insert(c.name);
        return s;
    }();
    return names;
}

QString exportFolder()
{
    if (!g_testFolder.isEmpty())
        return g_testFolder;
    return Prompt::documentsFolder();
}

QString fileNameFor(const QStringList &title)
{
    QString stem = title.isEmpty() ? QString() : title.first().trimmed();
    static const QString unsafe = QStringLiteral("/\\:*?\"<>|");
    for (QChar &c : stem)
        if (unsafe.contains(c) || c.isSpace())
            c = QLatin1Char('_');
    if (stem.isEmpty())
        stem = QStringLiteral("导出");
    return stem + QDateTime::currentDateTime().toString(QStringLiteral("_yyyyMMdd_HHmmss"));
}

// A new file each time: an export in the same second must not overwrite the one still open.
QString freshFile(const QString &folder, const QString &stem)
{
    QString file = folder + QLatin1Char('/') + stem + QStringLiteral(".xlsx");
    for (int n = 2; QFileInfo::exists(file); ++n)
        file = folder + QLatin1Char('/') + stem + QStringLiteral("_%1.xlsx").arg(n);
    return file;
}

QByteArray utf8(const QString &s) { return s.toUtf8(); }

// One workbook being written: its sheet, its formats and the row the next line goes to.
class Sheet
{
public:
    Sheet(const QString &file, const TOLEExcel &owner) : m_owner(owner)
    {
        lxw_workbook_options options{};
        options.constant_memory = LXW_TRUE;
        m_book = workbook_new_opt(utf8(file).constData(), &options);
        if (!m_book)
            return;
        m_sheet = workbook_add_worksheet(m_book, nullptr);
        // Excel's own text format "@", so the cells read as typed text, not as numbers.
        m_text = workbook_add_format(m_book);
        format_set_num_format_index(m_text, 49);
        m_date = workbook_add_format(m_book);
        format_set_num_format(m_date, "yyyy-mm-dd");
        m_cell = fontFormat(owner.CellFont);
        m_title = fontFormat(owner.TitleFont);
        if (m_cell) {
            copyFont(m_text, owner.CellFont);
            copyFont(m_date, owner.CellFont);
        }
    }
    ~Sheet()
    {
        if (m_book && !m_closed)
            workbook_close(m_book);
    }
    bool isOpen() const { return m_book && m_sheet; }

    // The workbook's file is complete only after this; the error's text when it failed.
    QString close()
    {
        m_closed = true;
        const lxw_error error = workbook_close(m_book);
        return error == LXW_NO_ERROR ? QString() : QString::fromUtf8(lxw_strerror(error));
    }

    int row = 0;

    void text(int column, const QString &value, lxw_format *format = nullptr)
    {
        worksheet_write_string(m_sheet, lxw_row_t(row), lxw_col_t(column), utf8(value).constData(), format ? format : m_cell);
    }
    void number(int column, double value, int decimals)
    {
        worksheet_write_number(m_sheet, lxw_row_t(row), lxw_col_t(column), value, numberFormat(decimals));
    }
    void boolean(int column, bool value) { worksheet_write_boolean(m_sheet, lxw_row_t(row), lxw_col_t(column), value, m_cell); }
    void date(int column, const QDate &d)
    {
        lxw_datetime dt{ d.year(), d.month(), d.day(), 0, 0, 0 };
        worksheet_write_datetime(m_sheet, lxw_row_t(row), lxw_col_t(column), &dt, m_date);
    }
    lxw_format *textFormat() const { return m_text; }
    // The heading row: a title of two levels ("进货统计|总仓库进货数") on two lines of its cell.
    void headings(const QStringList &titles)
    {
        if (!m_heading) {
            m_heading = workbook_add_format(m_book);
            format_set_text_wrap(m_heading);
            format_set_align(m_heading, LXW_ALIGN_VERTICAL_TOP);
            copyFont(m_heading, m_owner.TitleFont);
        }
        int lines = 1;
        for (const QString &t : titles)
            lines = qMax(lines, int(t.count(QLatin1Char('|'))) + 1);
        if (lines > 1)
            worksheet_set_row(m_sheet, lxw_row_t(row), lines * 15.0, nullptr);
        for (int c = 0; c < titles.size(); ++c)
            text(c, titles[c].split(QLatin1Char('|')).join(QLatin1Char('\n')), m_heading);
        ++row;
    }
    // A column's width, and the text format for the whole column when `text`.
    void column(int column, double width, bool text)
    {
        worksheet_set_column(m_sheet, lxw_col_t(column), lxw_col_t(column), width, text ? m_text : nullptr);
    }

    void titleLines(const QStringList &lines)
    {
        for (const QString &line : lines) {
            text(1, line, m_title);
            ++row;
        }
    }
    // A block starts at the current row; one empty row follows its longest list.
    void block(const TPageColontitle &b)
    {
        lxw_format *f = fontFormat(b.Font);
        const int first = row;
        int longest = 0;
        const QList<QPair<int, const QStringList *>> parts{ { 0, &b.LeftText }, { 2, &b.CenterText }, { 4, &b.RightText } };
        for (const auto &part : parts)
            longest = qMax(longest, int(part.second->size()));
        for (int i = 0; i < longest; ++i) {
            row = first + i;
            for (const auto &part : parts)
                if (i < part.second->size())
                    text(part.first, part.second->at(i), f);
        }
        row = first + longest + 1;
    }

private:
    lxw_format *numberFormat(int decimals)
    {
        lxw_format *&f = m_numbers[qBound(0, decimals, 4)];
        if (!f) {
            f = workbook_add_format(m_book);
            format_set_num_format(f, utf8(XlsxCells::numberFormat(decimals)).constData());
            if (m_cell)
                copyFont(f, m_owner.CellFont);
        }
        return f;
    }
    lxw_format *fontFormat(const QFont &font)
    {
        if (m_owner.IgnoreFont)
            return nullptr;
        lxw_format *f = workbook_add_format(m_book);
        copyFont(f, font);
        return f;
    }
    void copyFont(lxw_format *f, const QFont &font)
    {
        if (m_owner.IgnoreFont)
            return;
        format_set_font_name(f, utf8(font.family()).constData());
        if (font.pointSizeF() > 0)
            format_set_font_size(f, font.pointSizeF());
        if (font.bold())
            format_set_bold(f);
        if (font.italic())
            format_set_italic(f);
        if (font.underline())
            format_set_underline(f, LXW_UNDERLINE_SINGLE);
        if (font.strikeOut())
            format_set_font_strikeout(f);
    }

    const TOLEExcel &m_owner;
    lxw_workbook *m_book = nullptr;
    lxw_worksheet *m_sheet = nullptr;
    lxw_format *m_text = nullptr, *m_date = nullptr, *m_cell = nullptr, *m_title = nullptr;
    lxw_format *m_numbers[5] = {};
    lxw_format *m_heading = nullptr;
    bool m_closed = false;
};

QString textOf(const QVariant &v)
{
    if (v.typeId() == QMetaType::Double)
        return QString::number(v.toDouble(), 'g', 15);
    return v.toString();
}

int blockRows(const TPageColontitle &b)
{
    return 1 + int(qMax(b.LeftText.size(), qMax(b.CenterText.size(), b.RightText.size())));
}

} // namespace

bool IsSkippedExportField(const QString &name)
{
    static const QStringList skipped{ QStringLiteral("id"),     QStringLiteral("ID"),  QStringLiteral("是否出库"),
                                      QStringLiteral("peoHYid"), QStringLiteral("peoid"), QStringLiteral("PID"),
                                      QStringLiteral("peotype") };
    return skipped.contains(name, Qt::CaseSensitive);
}

bool IsTextExportField(const QString &name)
{
    // By the parts of a name, so that every spelling of the books finds its codes: 商品编码 and
    // 赠品编码, 联系电话 and PeoTel, 手机 and Peomobil, 单据号, djh and HKDH.
    static const QStringList parts{ QStringLiteral("编码"), QStringLiteral("编号"), QStringLiteral("单据号"), QStringLiteral("单号"),
                                    QStringLiteral("条码"), QStringLiteral("卡号"), QStringLiteral("电话"), QStringLiteral("手机"),
                                    QStringLiteral("号码"), QStringLiteral("传真"), QStringLiteral("邮编"), QStringLiteral("账号"),
                                    QStringLiteral("规格"), QStringLiteral("code"), QStringLiteral("tel"), QStringLiteral("mobil"),
                                    QStringLiteral("fax"), QStringLiteral("qq"), QStringLiteral("djh"), QStringLiteral("hkdh") };
    for (const QString &p : parts)
        if (name.contains(p, Qt::CaseInsensitive))
            return true;
    return false;
}

TOLEExcel::TOLEExcel() = default;

void TOLEExcel::setTestHook(const QString &folder, std::function<void(const QString &)> opened)
{
    g_testFolder = folder;
    g_testOpened = folder.isEmpty() ? nullptr : std::move(opened);
}

bool TOLEExcel::Connect()
{
    m_connected = false;
    const QString folder = FileName.isEmpty() ? exportFolder() : QFileInfo(FileName).absolutePath();
    if (!QDir().mkpath(folder)) {
        Prompt::inform(QStringLiteral("无法创建文件夹：") + folder);
        return false;
    }
    // The title is set after connecting, as callers do: the name is chosen when the file is written.
    m_folder = folder;
    m_file.clear();
    m_connected = true;
    return true;
}

QString TOLEExcel::target()
{
    m_file = FileName.isEmpty() ? freshFile(m_folder, fileNameFor(Title)) : FileName;
    return m_file;
}

namespace {

// The workbook closed, then shown; false after a message when either failed.
bool finish(Sheet &sheet, const QString &file, bool visible)
{
    const QString error = sheet.close();
    if (!error.isEmpty()) {
        Prompt::inform(QStringLiteral("导出EXCEL文件失败：") + file + QLatin1Char('\n') + error);
        return false;
    }
    if (!visible)
        return true;
    if (g_testOpened) {
        g_testOpened(file);
        return true;
    }
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(file))) {
        Prompt::inform(QStringLiteral("EXCEL文件已导出到 ") + file + QStringLiteral("，但无法用电子表格程序打开它。"));
        return false;
    }
    return true;
}

bool tooManyRows(qint64 rows, int around)
{
    if (around + rows <= LXW_ROW_MAX)
        return false;
    Prompt::inform(QStringLiteral("共有%1条记录，超过了EXCEL工作表的最大行数（%2行），无法导出！请先查询出较少的记录再导出。")
                       .arg(rows)
                       .arg(LXW_ROW_MAX));
    return true;
}

bool cannotOpen(const Sheet &sheet, const QString &file)
{
    if (sheet.isOpen())
        return false;
    Prompt::inform(QStringLiteral("无法创建EXCEL文件：") + file);
    return true;
}

} // namespace

namespace {

// One column of an export: where its values come from, how they go out, and how wide and with how
// many decimals its numbers show, as the survey of all its rows found.
struct OutColumn {
    int index = -1; // in the statement's record; -1 writes nothing
    QString title;          // "Top|Sub" for a title of two levels
    bool text = false;      // codes, telephone numbers, bill numbers: text whatever they look like
    bool yesNo = false;     // a statement's Yes/No field: 是 or 否
    bool checkBox = false;  // a grid's check box: the workbook's TRUE or FALSE
    bool dates = false;     // a grid's date field: a stored day goes out as a date
    bool textColumn = false; // the whole column is text (a statement's dates)
    bool money = false;     // two decimals at least, whole amounts too
    int maxDecimals = 4;    // what the grid shows at most
    int decimals = -1;      // the most any of its numbers has; -1 before the first
    int integerChars = 0;   // the longest integer part of its numbers, with the sign
    double width = 0;
};

// What one cell receives.
struct OutCell {
    enum Kind { None, Text, Code, Number, Boolean, Date } kind = None;
    QString text;
    XlsxCells::Shown number;
    QDate date;
};

OutCell cellOf(const OutColumn &c, const QVariant &v)
{
    OutCell cell;
    if (v.isNull())
        return cell;
    if (c.yesNo) {
        cell.kind = OutCell::Text;
        cell.text = v.toInt() != 0 ? QStringLiteral("是") : QStringLiteral("否");
    } else if (c.text) {
        cell.kind = OutCell::Code;
        cell.text = textOf(v);
    } else if (c.checkBox) {
        cell.kind = OutCell::Boolean;
        cell.text = v.toInt() != 0 ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    } else if (NumberText::isNumber(v)) {
        cell.kind = OutCell::Number;
        cell.number = XlsxCells::shown(v.toDouble());
    } else {
        cell.kind = OutCell::Text;
        cell.text = v.toString();
        // A stored day arrives as a date, as the grid shows it.
        const QDate d = QDate::fromString(cell.text.left(10), QStringLiteral("yyyy-MM-dd"));
        if (c.dates && d.isValid() && (cell.text.size() == 10 || cell.text.size() == 19)) {
            cell.kind = OutCell::Date;
            cell.date = d;
            cell.text = d.toString(Qt::ISODate);
        }
    }
    return cell;
}

// Decimals a column's numbers show: none when all are whole and no money, else at least two, as
// many as the most exact of them holds, never more than the grid shows.
int shownDecimals(const OutColumn &c)
{
    if (c.decimals <= 0 && !c.money)
        return 0;
    return qMin(c.maxDecimals, qMax(2, c.decimals));
}

// Reads every row once before writing: the columns `columnsOf` makes of the statement's fields,
// each with its widest value and most decimals found, and the rows counted. Nothing, after a
// message, when they are more than a sheet holds.
using ColumnsOf = std::function<QList<OutColumn>(const QSqlRecord &)>;
std::optional<QList<OutColumn>> survey(const QString &sql, const QVariantList &values, const ColumnsOf &columnsOf, int around)
{
    Db::Query query(sql, values);
    query.raw().setForwardOnly(true);
    query.exec();
    QList<OutColumn> columns = columnsOf(query.raw().record());
    for (OutColumn &c : columns)
        for (const QString &level : c.title.split(QLatin1Char('|')))
            c.width = qMax(c.width, XlsxCells::width(level));
    qint64 rows = 0;
    while (query.next()) {
        ++rows;
        for (OutColumn &c : columns) {
            if (c.index < 0)
                continue;
            const OutCell cell = cellOf(c, query.value(c.index));
            if (cell.kind == OutCell::Number) {
                c.decimals = qMax(c.decimals, cell.number.decimals);
                // Digits before the point, also of a value beyond any integer type (1e29 from old imports).
                const double size = std::abs(cell.number.value);
                const int digits = size < 1 ? 1 : int(std::floor(std::log10(size))) + 1;
                c.integerChars = qMax(c.integerChars, digits + (cell.number.value < 0 ? 1 : 0));
            } else if (cell.kind != OutCell::None) {
                c.width = qMax(c.width, XlsxCells::width(cell.text));
            }
        }
    }
    if (tooManyRows(rows, around))
        return std::nullopt;
    // A column is never wider than a screen's part of a sheet; a long note wraps in the spreadsheet.
    const double Widest = 60;
    for (OutColumn &c : columns) {
        const int decimals = shownDecimals(c);
        if (c.integerChars > 0)
            c.width = qMax(c.width, XlsxCells::width(QString(c.integerChars + (decimals ? decimals + 1 : 0), QLatin1Char('0'))));
        c.width = qMin(c.width, Widest);
    }
    return columns;
}

// The heading row and one row for each of the statement's rows.
void writeRows(Sheet &sheet, const QString &sql, const QVariantList &values, const QList<OutColumn> &columns)
{
    for (int c = 0; c < columns.size(); ++c)
        sheet.column(c, columns[c].width, columns[c].textColumn);
    QStringList titles;
    for (const OutColumn &c : columns)
        titles << c.title;
    sheet.headings(titles);
    Db::Query query(sql, values);
    query.raw().setForwardOnly(true);
    query.exec();
    while (query.next()) {
        for (int c = 0; c < columns.size(); ++c) {
            const OutColumn &col = columns[c];
            if (col.index < 0)
                continue;
            const OutCell cell = cellOf(col, query.value(col.index));
            switch (cell.kind) {
            case OutCell::None:
                break;
            case OutCell::Text:
                sheet.text(c, cell.text);
                break;
            case OutCell::Code:
                sheet.text(c, cell.text, sheet.textFormat());
                break;
            case OutCell::Number:
                sheet.number(c, cell.number.value, shownDecimals(col));
                break;
            case OutCell::Boolean:
                sheet.boolean(c, cell.text == QLatin1String("TRUE"));
                break;
            case OutCell::Date:
                sheet.date(c, cell.date);
                break;
            }
        }
        ++sheet.row;
    }
}

} // namespace

bool TOLEExcel::ExportDataSet(const QString &sql, const QVariantList &values)
{
    if (!m_connected)
        return false;
    const auto fieldsOf = [](const QSqlRecord &record) {
        QList<OutColumn> columns;
        for (int i = 0; i < record.count(); ++i) {
            const QString name = record.fieldName(i);
            if (IsSkippedExportField(name))
                continue;
            OutColumn c;
            c.index = i;
            c.title = name;
            c.text = IsTextExportField(name);
            c.money = IsMoneyTitle(name);
            c.yesNo = booleanFields().contains(name);
            c.textColumn = name.contains(QStringLiteral("日期"));
            columns << c;
        }
        return columns;
    };
    const int around = int(Title.size()) + blockRows(PageHeader) + 1 + blockRows(PageFooter);
    const auto columns = survey(sql, values, fieldsOf, around);
    if (!columns)
        return false;

    Sheet sheet(target(), *this);
    if (cannotOpen(sheet, m_file))
        return false;
    sheet.titleLines(Title);
    sheet.block(PageHeader);
    writeRows(sheet, sql, values, *columns);
    sheet.block(PageFooter);
    return finish(sheet, m_file, Visible);
}

bool TOLEExcel::ExportGrid(const DataGrid &grid)
{
    if (!m_connected || grid.sql().isEmpty())
        return false;
    QList<GridColumn> shown;
    // The "+" that opens a master row onto its details means nothing on paper.
    for (const GridColumn &c : grid.columns())
        if (c.visible && c.field != MasterDetailGrid::marker())
            shown << c;
    if (grid.columns().isEmpty()) {
        for (const QString &field : grid.fields()) {
            GridColumn c;
            c.field = field;
            c.title = field;
            shown << c;
        }
    }
    const auto fieldsOf = [&shown](const QSqlRecord &record) {
        QList<OutColumn> columns;
        for (const GridColumn &g : shown) {
            OutColumn c;
            c.index = record.indexOf(g.field);
            c.title = g.title;
            c.text = IsTextExportField(g.field);
            c.money = IsMoneyTitle(g.field) || IsMoneyTitle(g.title);
            c.checkBox = g.checkBox;
            c.dates = g.field.contains(QStringLiteral("日期"));
            if (g.maxDecimals >= 0)
                c.maxDecimals = qMin(4, g.maxDecimals);
            columns << c;
        }
        return columns;
    };
    const int around = int(Title.size()) + blockRows(PageHeader) + 1 + blockRows(PageFooter);
    // The survey reads the rows in any order, so the sort is left to the pass that writes them.
    const auto columns = survey(grid.sql(), grid.values(), fieldsOf, around);
    if (!columns)
        return false;

    Sheet sheet(target(), *this);
    if (cannotOpen(sheet, m_file))
        return false;
    sheet.titleLines(Title);
    sheet.block(PageHeader);
    // The rows in the order the grid shows them, read once from the start; its sort keeps every
    // column where the statement has it.
    writeRows(sheet, grid.statement(), grid.values(), *columns);
    sheet.block(PageFooter);
    return finish(sheet, m_file, Visible);
}

namespace {

// A connected export that opens its workbook; none when no file could be chosen.
std::optional<TOLEExcel> shownExport(const QString &title)
{
    TOLEExcel excel;
    if (!excel.Connect())
        return std::nullopt;
    excel.Visible = true;
    excel.Title = QStringList{ title };
    return excel;
}

} // namespace

void ShowRowsInExcel(const QString &title, const QString &sql, const QVariantList &values)
{
    if (auto excel = shownExport(title))
        excel->ExportDataSet(sql, values);
}

void ShowGridInExcel(const QString &title, const DataGrid &grid)
{
    if (auto excel = shownExport(title))
        excel->ExportGrid(grid);
}
