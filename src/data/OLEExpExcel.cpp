// The Excel export, written with libxlsxwriter row by row in its constant-memory mode, so a long
// list takes no more memory than a short one.
#include "data/OLEExpExcel.h"

#include "data/U_database.h"
#include "db/Db.h"
#include "grid/DataGrid.h"
#include "grid/MasterDetailGrid.h"
#include "prompt/Prompt.h"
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
    void number(int column, double value) { worksheet_write_number(m_sheet, lxw_row_t(row), lxw_col_t(column), value, m_cell); }
    void boolean(int column, bool value) { worksheet_write_boolean(m_sheet, lxw_row_t(row), lxw_col_t(column), value, m_cell); }
    void date(int column, const QDate &d)
    {
        lxw_datetime dt{ d.year(), d.month(), d.day(), 0, 0, 0 };
        worksheet_write_datetime(m_sheet, lxw_row_t(row), lxw_col_t(column), &dt, m_date);
    }
    lxw_format *textFormat() const { return m_text; }
    lxw_format *titleFormat() const { return m_title; }
    void textColumn(int column) { worksheet_set_column(m_sheet, lxw_col_t(column), lxw_col_t(column), LXW_DEF_COL_WIDTH, m_text); }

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
    static const QStringList texts{ QStringLiteral("商品编码"), QStringLiteral("会员卡号"), QStringLiteral("手机"),
                                    QStringLiteral("联系电话"), QStringLiteral("赠品编码"), QStringLiteral("商品规格") };
    return texts.contains(name);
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

bool TOLEExcel::ExportDataSet(const QString &sql, const QVariantList &values)
{
    if (!m_connected)
        return false;
    const int around = int(Title.size()) + blockRows(PageHeader) + 1 + blockRows(PageFooter);
    const qint64 rows = Db::scalar(QStringLiteral("SELECT count(*) FROM (%1)").arg(sql), values).toLongLong();
    if (tooManyRows(rows, around))
        return false;

    Db::Query query(sql, values);
    query.raw().setForwardOnly(true);
    query.exec();
    const QSqlRecord record = query.raw().record();
    struct Field {
        int index;
        QString name;
        bool text, boolean;
    };
    QList<Field> fields;
    for (int i = 0; i < record.count(); ++i) {
        const QString name = record.fieldName(i);
        if (!IsSkippedExportField(name))
            fields << Field{ i, name, IsTextExportField(name), booleanFields().contains(name) };
    }

    Sheet sheet(target(), *this);
    if (cannotOpen(sheet, m_file))
        return false;
    for (int c = 0; c < fields.size(); ++c)
        if (fields[c].name.contains(QStringLiteral("日期")))
            sheet.textColumn(c);
    sheet.titleLines(Title);
    sheet.block(PageHeader);
    for (int c = 0; c < fields.size(); ++c)
        sheet.text(c, fields[c].name, sheet.titleFormat());
    ++sheet.row;
    while (query.next()) {
        for (int c = 0; c < fields.size(); ++c) {
            const Field &f = fields[c];
            const QVariant v = query.value(f.index);
            if (v.isNull())
                continue;
            if (f.boolean)
                sheet.text(c, v.toInt() != 0 ? QStringLiteral("是") : QStringLiteral("否"));
            else if (f.text)
                sheet.text(c, textOf(v), sheet.textFormat());
            else if (NumberText::isNumber(v))
                sheet.number(c, NumberText::held(v.toDouble()));
            else
                sheet.text(c, v.toString());
        }
        ++sheet.row;
    }
    sheet.block(PageFooter);
    return finish(sheet, m_file, Visible);
}

bool TOLEExcel::ExportGrid(const DataGrid &grid)
{
    if (!m_connected || grid.sql().isEmpty())
        return false;
    QList<GridColumn> columns;
    // The "+" that opens a master row onto its details means nothing on paper.
    for (const GridColumn &c : grid.columns())
        if (c.visible && c.field != MasterDetailGrid::marker())
            columns << c;
    if (grid.columns().isEmpty()) {
        for (const QString &field : grid.fields()) {
            GridColumn c;
            c.field = field;
            c.title = field;
            columns << c;
        }
    }
    const int around = int(Title.size()) + blockRows(PageHeader) + 1 + blockRows(PageFooter);
    const qint64 rows = Db::scalar(QStringLiteral("SELECT count(*) FROM (%1)").arg(grid.sql()), grid.values()).toLongLong();
    if (tooManyRows(rows, around))
        return false;

    // The rows in the order the grid shows them, read once from the start.
    Db::Query query(grid.statement(), grid.values());
    query.raw().setForwardOnly(true);
    query.exec();
    const QSqlRecord record = query.raw().record();

    Sheet sheet(target(), *this);
    if (cannotOpen(sheet, m_file))
        return false;
    sheet.titleLines(Title);
    sheet.block(PageHeader);
    for (int c = 0; c < columns.size(); ++c)
        sheet.text(c, columns[c].title.split(QLatin1Char('|')).join(QLatin1Char(' ')), sheet.titleFormat());
    ++sheet.row;
    QList<int> indexes;
    for (const GridColumn &c : columns)
        indexes << record.indexOf(c.field);
    while (query.next()) {
        for (int c = 0; c < columns.size(); ++c) {
            if (indexes[c] < 0)
                continue;
            const QVariant v = query.value(indexes[c]);
            if (v.isNull())
                continue;
            const GridColumn &col = columns[c];
            if (col.field == QStringLiteral("商品编码")) {
                sheet.text(c, textOf(v), sheet.textFormat());
            } else if (col.checkBox) {
                sheet.boolean(c, v.toInt() != 0);
            } else if (NumberText::isNumber(v)) {
                sheet.number(c, NumberText::held(v.toDouble()));
            } else {
                // A stored day arrives as a date, as the grid shows it.
                const QString t = v.toString();
                const QDate d = QDate::fromString(t.left(10), QStringLiteral("yyyy-MM-dd"));
                if (col.field.contains(QStringLiteral("日期")) && d.isValid() && (t.size() == 10 || t.size() == 19))
                    sheet.date(c, d);
                else
                    sheet.text(c, t);
            }
        }
        ++sheet.row;
    }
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
