// Reading the first worksheet of a workbook: .xlsx and .ods through orcus's spreadsheet model,
// the old binary .xls through FreeXL, each cell turned into the text a spreadsheet shows for it.
#include "excel/Workbook.h"

#include "Errors.h"
#include "text/NumberText.h"

#include <QDataStream>
#include <QElapsedTimer>
#include <QFile>
#include <QSet>
#include <QTemporaryFile>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <freexl.h>
#include <ixion/address.hpp>
#include <ixion/cell.hpp>
#include <ixion/formula_result.hpp>
#include <ixion/model_context.hpp>
#include <orcus/format_detection.hpp>
#include <orcus/orcus_ods.hpp>
#include <orcus/orcus_xlsx.hpp>
#include <orcus/spreadsheet/document.hpp>
#include <orcus/spreadsheet/factory.hpp>
#include <orcus/spreadsheet/import_interface.hpp>
#include <orcus/spreadsheet/sheet.hpp>
#include <orcus/spreadsheet/styles.hpp>

#include <cmath>
#include <memory>

namespace Workbook {

namespace ss = orcus::spreadsheet;
namespace iface = orcus::spreadsheet::iface;

void Sheet::set(int row, int column, const Cell &cell)
{
    if (cell.text.isEmpty() && !cell.error)
        return;
    m_cells.insert(key(row, column), cell);
    rows = qMax(rows, row);
    columns = qMax(columns, column);
}

QByteArray Sheet::toBytes() const
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << qint32(rows) << qint32(columns) << qint32(m_cells.size());
    for (auto it = m_cells.cbegin(); it != m_cells.cend(); ++it)
        out << it.key() << it.value().text << it.value().error;
    return bytes;
}

Sheet Sheet::fromBytes(const QByteArray &bytes)
{
    QDataStream in(bytes);
    qint32 rows = 0, columns = 0, count = 0;
    in >> rows >> columns >> count;
    Sheet sheet;
    for (qint32 i = 0; i < count && in.status() == QDataStream::Ok; ++i) {
        qint64 at = 0;
        Cell cell;
        in >> at >> cell.text >> cell.error;
        sheet.m_cells.insert(at, cell);
    }
    sheet.rows = rows;
    sheet.columns = columns;
    return sheet;
}

Format detect(const QByteArray &content)
{
    static const QByteArray ole2("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    if (content.startsWith(ole2))
        return Format::Xls;
    if (!content.startsWith(QByteArray("PK\x03\x04", 4)))
        return Format::Unknown;
    try {
        switch (orcus::detect(reinterpret_cast<const unsigned char *>(content.constData()), size_t(content.size()))) {
        case orcus::format_t::xlsx:
            return Format::Xlsx;
        case orcus::format_t::ods:
            return Format::Ods;
        default:
            return Format::Unknown;
        }
    } catch (...) {
        return Format::Unknown;
    }
}

QString numberText(double value) { return NumberText::format(value); }

QString serialDateText(double serial, const QDate &origin)
{
    // Beyond 9999-12-31 (or before the origin) a sheet shows no date either.
    if (!std::isfinite(serial) || serial < 0 || serial >= 2958466)
        return QString();
    qint64 days = qint64(std::floor(serial));
    qint64 seconds = std::llround((serial - double(days)) * 86400.0);
    if (seconds >= 86400) {
        ++days;
        seconds -= 86400;
    }
    const QString time = QStringLiteral("%1:%2:%3")
                             .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
                             .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
                             .arg(seconds % 60, 2, 10, QLatin1Char('0'));
    if (days == 0 && seconds > 0)
        return time;
    const QString date = origin.addDays(days).toString(QStringLiteral("yyyy-MM-dd"));
    return seconds > 0 ? date + QLatin1Char(' ') + time : date;
}

bool isDateFormat(int builtinId, const QString &formatText)
{
    // The built-in date and time formats, the East Asian ones (27 to 36, 50 to 58) included.
    if ((builtinId >= 14 && builtinId <= 22) || (builtinId >= 27 && builtinId <= 36)
        || (builtinId >= 45 && builtinId <= 47) || (builtinId >= 50 && builtinId <= 58))
        return true;
    // Only the first section decides; quoted text, escaped and padding characters and
    // bracketed colours or locales play no part, elapsed-time brackets do.
    const QString section = formatText.section(QLatin1Char(';'), 0, 0);
    bool quoted = false;
    for (int i = 0; i < section.size(); ++i) {
        const QChar c = section[i].toLower();
        if (quoted) {
            quoted = c != QLatin1Char('"');
            continue;
        }
        if (c == QLatin1Char('"')) {
            quoted = true;
        } else if (c == QLatin1Char('\\') || c == QLatin1Char('_') || c == QLatin1Char('*')) {
            ++i;
        } else if (c == QLatin1Char('[')) {
            const int end = section.indexOf(QLatin1Char(']'), i);
            const QString inside = section.mid(i + 1, end < 0 ? -1 : end - i - 1).toLower();
            if (!inside.isEmpty() && (inside[0] == QLatin1Char('h') || inside[0] == QLatin1Char('m') || inside[0] == QLatin1Char('s'))
                && inside.count(inside[0]) == inside.size())
                return true;
            if (end < 0)
                break;
            i = end;
        } else if (QStringLiteral("ydhms").contains(c)) {
            return true;
        }
    }
    return false;
}

namespace {

[[noreturn]] void unreadable(const QString &reason)
{
    throw FileError(QStringLiteral("无法读取该EXCEL文件：%1").arg(reason));
}

// More cells in the sheet's data area than any import could mean; reading them would only
// make the program appear to hang.
constexpr qint64 MaxCells = 20'000'000;

// .ods files give a date cell as its parts and a formula's stored result separately; the model
// keeps neither the cell's being a date nor a text result, so the first sheet's calls are
// watched on their way into it.
class OdsFormulaWatch : public iface::import_formula
{
public:
    iface::import_formula *inner = nullptr;
    QSet<qint64> *answered = nullptr;
    qint64 position = 0;
    QHash<qint64, QString> *texts = nullptr;

    void set_position(ss::row_t row, ss::col_t col) override
    {
        position = (qint64(row) << 20) | qint64(col);
        inner->set_position(row, col);
    }
    void set_formula(ss::formula_grammar_t grammar, std::string_view formula) override { inner->set_formula(grammar, formula); }
    void set_shared_formula_index(size_t index) override { inner->set_shared_formula_index(index); }
    void set_result_string(std::string_view value) override
    {
        answered->insert(position);
        texts->insert(position, QString::fromUtf8(value.data(), int(value.size())));
        inner->set_result_string(value);
    }
    void set_result_value(double value) override
    {
        answered->insert(position);
        inner->set_result_value(value);
    }
    void set_result_bool(bool value) override
    {
        answered->insert(position);
        inner->set_result_bool(value);
    }
    void set_result_empty() override
    {
        answered->insert(position);
        inner->set_result_empty();
    }
    void commit() override { inner->commit(); }
};

class OdsSheetWatch : public iface::import_sheet
{
public:
    iface::import_sheet *inner = nullptr;
    QHash<qint64, QString> dates;        // cells that hold a date, with their texts
    QSet<qint64> answeredFormulas;       // formula cells whose stored result was given
    QHash<qint64, QString> formulaTexts; // text results of formulas
    OdsFormulaWatch formula;

    static qint64 at(ss::row_t row, ss::col_t col) { return (qint64(row) << 20) | qint64(col); }

    iface::import_sheet_view *get_sheet_view() override { return inner->get_sheet_view(); }
    iface::import_sheet_properties *get_sheet_properties() override { return inner->get_sheet_properties(); }
    iface::import_data_table *get_data_table() override { return inner->get_data_table(); }
    iface::import_auto_filter *get_auto_filter() override { return inner->get_auto_filter(); }
    iface::import_table *get_table() override { return inner->get_table(); }
    iface::import_conditional_format *get_conditional_format() override { return inner->get_conditional_format(); }
    iface::import_named_expression *get_named_expression() override { return inner->get_named_expression(); }
    iface::import_array_formula *get_array_formula() override { return inner->get_array_formula(); }
    iface::import_formula *get_formula() override
    {
        formula.inner = inner->get_formula();
        formula.answered = &answeredFormulas;
        formula.texts = &formulaTexts;
        return formula.inner ? &formula : nullptr;
    }
    void set_auto(ss::row_t row, ss::col_t col, std::string_view s) override
    {
        dates.remove(at(row, col));
        inner->set_auto(row, col, s);
    }
    void set_string(ss::row_t row, ss::col_t col, ss::string_id_t id) override
    {
        dates.remove(at(row, col));
        inner->set_string(row, col, id);
    }
    void set_value(ss::row_t row, ss::col_t col, double value) override
    {
        dates.remove(at(row, col));
        inner->set_value(row, col, value);
    }
    void set_bool(ss::row_t row, ss::col_t col, bool value) override
    {
        dates.remove(at(row, col));
        inner->set_bool(row, col, value);
    }
    void set_date_time(ss::row_t row, ss::col_t col, int year, int month, int day, int hour, int minute,
                       double second) override
    {
        const QDate date(year, month, day);
        qint64 seconds = qint64(hour) * 3600 + qint64(minute) * 60 + std::llround(second);
        QString text;
        if (date.isValid()) {
            const QDate shown = date.addDays(seconds / 86400);
            seconds %= 86400;
            text = shown.toString(QStringLiteral("yyyy-MM-dd"));
            if (seconds > 0)
                text += QStringLiteral(" %1:%2:%3")
                            .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
                            .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
                            .arg(seconds % 60, 2, 10, QLatin1Char('0'));
        }
        dates.insert(at(row, col), text);
        inner->set_date_time(row, col, year, month, day, hour, minute, second);
    }
    void set_format(ss::row_t row, ss::col_t col, size_t xf) override { inner->set_format(row, col, xf); }
    void set_format(ss::row_t r1, ss::col_t c1, ss::row_t r2, ss::col_t c2, size_t xf) override
    {
        inner->set_format(r1, c1, r2, c2, xf);
    }
    void fill_down_cells(ss::row_t row, ss::col_t col, ss::row_t size) override { inner->fill_down_cells(row, col, size); }
    ss::range_size_t get_sheet_size() const override { return inner->get_sheet_size(); }
};

class OdsFactoryWatch : public iface::import_factory
{
public:
    explicit OdsFactoryWatch(ss::import_factory &inner) : m_inner(inner) {}
    OdsSheetWatch first;

    iface::import_global_settings *get_global_settings() override { return m_inner.get_global_settings(); }
    iface::import_shared_strings *get_shared_strings() override { return m_inner.get_shared_strings(); }
    iface::import_named_expression *get_named_expression() override { return m_inner.get_named_expression(); }
    iface::import_styles *get_styles() override { return m_inner.get_styles(); }
    iface::import_reference_resolver *get_reference_resolver(ss::formula_ref_context_t cxt) override
    {
        return m_inner.get_reference_resolver(cxt);
    }
    iface::import_pivot_cache_definition *create_pivot_cache_definition(ss::pivot_cache_id_t id) override
    {
        return m_inner.create_pivot_cache_definition(id);
    }
    iface::import_pivot_cache_records *create_pivot_cache_records(ss::pivot_cache_id_t id) override
    {
        return m_inner.create_pivot_cache_records(id);
    }
    iface::import_sheet *append_sheet(ss::sheet_t index, std::string_view name) override
    {
        iface::import_sheet *sheet = m_inner.append_sheet(index, name);
        if (index != 0 || !sheet)
            return sheet;
        first.inner = sheet;
        return &first;
    }
    iface::import_sheet *get_sheet(std::string_view name) override
    {
        iface::import_sheet *sheet = m_inner.get_sheet(name);
        return sheet && sheet == first.inner ? &first : sheet;
    }
    iface::import_sheet *get_sheet(ss::sheet_t index) override
    {
        iface::import_sheet *sheet = m_inner.get_sheet(index);
        return sheet && sheet == first.inner ? &first : sheet;
    }
    void finalize() override { m_inner.finalize(); }

private:
    ss::import_factory &m_inner;
};

QString fromView(std::string_view v) { return QString::fromUtf8(v.data(), int(v.size())); }

Sheet readModel(const QByteArray &content, Format format)
{
    ss::document doc{ ss::range_size_t{ 1048576, 16384 } };
    ss::import_factory factory(doc);
    OdsFactoryWatch watch(factory);
    const bool ods = format == Format::Ods;
    std::unique_ptr<orcus::iface::import_filter> filter;
    if (ods)
        filter = std::make_unique<orcus::orcus_ods>(&watch);
    else
        filter = std::make_unique<orcus::orcus_xlsx>(&factory);
    filter->read_stream(std::string_view(content.constData(), size_t(content.size())));

    if (doc.get_sheet_count() == 0)
        unreadable(QStringLiteral("文件中没有工作表"));
    const ss::sheet *sheet = doc.get_sheet(ss::sheet_t(0));
    if (!sheet)
        unreadable(QStringLiteral("文件中没有工作表"));
    const ixion::abs_range_t range = sheet->get_data_range();
    Sheet out;
    if (!range.valid() || range.last.row < 0 || range.last.column < 0)
        return out;
    if (qint64(range.last.row + 1) * qint64(range.last.column + 1) > MaxCells)
        unreadable(QStringLiteral("工作表的数据区太大"));

    const ixion::model_context &cx = doc.get_model_context();
    const ss::styles &styles = doc.get_styles();
    const orcus::date_time_t originParts = doc.get_origin_date();
    QDate origin(originParts.year, originParts.month, originParts.day);
    if (!origin.isValid())
        origin = QDate(1899, 12, 30);
    // The custom number formats by their id; a cell's format names the id.
    QHash<size_t, QString> customFormats;
    for (size_t i = 0; i < styles.get_number_format_count(); ++i)
        if (const ss::number_format_t *nf = styles.get_number_format(i))
            customFormats.insert(nf->identifier, fromView(nf->format_string));

    auto number = [&](ss::row_t row, ss::col_t col, double value) {
        if (!ods) {
            const ss::cell_format_t *cf = styles.get_cell_format(sheet->get_cell_format(row, col));
            const size_t id = cf ? cf->number_format : 0;
            if (isDateFormat(int(id), customFormats.value(id))) {
                const QString date = serialDateText(value, origin);
                if (!date.isEmpty())
                    return date;
            }
        }
        return numberText(value);
    };

    for (ss::row_t row = 0; row <= range.last.row; ++row) {
        for (ss::col_t col = 0; col <= range.last.column; ++col) {
            const ixion::abs_address_t address(0, row, col);
            const qint64 at = OdsSheetWatch::at(row, col);
            Cell cell;
            switch (cx.get_celltype(address)) {
            case ixion::celltype_t::string:
                cell.text = fromView(cx.get_string_value(address));
                break;
            case ixion::celltype_t::numeric:
                cell.text = ods && watch.first.dates.contains(at) ? watch.first.dates.value(at)
                                                                  : number(row, col, cx.get_numeric_value(address));
                break;
            case ixion::celltype_t::boolean:
                cell.text = cx.get_boolean_value(address) ? QStringLiteral("True") : QStringLiteral("False");
                break;
            case ixion::celltype_t::formula: {
                if (ods && watch.first.formulaTexts.contains(at)) {
                    cell.text = watch.first.formulaTexts.value(at);
                    break;
                }
                ixion::formula_cell *fc = doc.get_model_context().get_formula_cell(address);
                if (!fc)
                    break;
                if (ods && !watch.first.answeredFormulas.contains(at)) {
                    // The model drops the text results of .ods formulas (and their error
                    // values); the formula is worked out again, and one that cannot be is an error.
                    try {
                        fc->reset();
                        fc->interpret(doc.get_model_context(), address);
                    } catch (...) {
                        cell = Cell{ QStringLiteral("#VALUE!"), true };
                        break;
                    }
                }
                const ixion::formula_result result = fc->get_result_cache(ixion::formula_result_wait_policy_t::throw_exception);
                switch (result.get_type()) {
                case ixion::formula_result::result_type::value:
                    cell.text = number(row, col, result.get_value());
                    break;
                case ixion::formula_result::result_type::string:
                    cell.text = QString::fromStdString(result.get_string());
                    break;
                case ixion::formula_result::result_type::error:
                    cell = Cell{ fromView(ixion::get_formula_error_name(result.get_error())), true };
                    break;
                case ixion::formula_result::result_type::matrix:
                    cell = Cell{ QStringLiteral("#VALUE!"), true };
                    break;
                }
                break;
            }
            default:
                break;
            }
            out.set(row + 1, col + 1, cell);
        }
    }
    return out;
}

Sheet readXls(const QString &path)
{
    const void *handle = nullptr;
    struct Closer {
        const void *&h;
        ~Closer()
        {
            if (h)
                freexl_close(h);
        }
    } closer{ handle };
    const int opened = freexl_open(QFile::encodeName(path).constData(), &handle);
    if (opened == FREEXL_FILE_NOT_FOUND)
        unreadable(QStringLiteral("文件不存在或无法打开"));
    if (opened != FREEXL_OK)
        unreadable(QStringLiteral("文件已损坏或不是EXCEL文件（代码 %1）").arg(opened));
    unsigned int password = 0;
    if (freexl_get_info(handle, FREEXL_BIFF_PASSWORD, &password) == FREEXL_OK && password == FREEXL_BIFF_OBFUSCATED)
        unreadable(QStringLiteral("文件有密码保护"));
    unsigned int sheets = 0;
    if (freexl_get_info(handle, FREEXL_BIFF_SHEET_COUNT, &sheets) != FREEXL_OK || sheets == 0)
        unreadable(QStringLiteral("文件中没有工作表"));
    if (freexl_select_active_worksheet(handle, 0) != FREEXL_OK)
        unreadable(QStringLiteral("无法打开第一个工作表"));
    unsigned int rows = 0;
    unsigned short columns = 0;
    if (freexl_worksheet_dimensions(handle, &rows, &columns) != FREEXL_OK)
        unreadable(QStringLiteral("无法读取工作表的大小"));
    if (qint64(rows) * qint64(columns) > MaxCells)
        unreadable(QStringLiteral("工作表的数据区太大"));
    Sheet out;
    for (unsigned int row = 0; row < rows; ++row) {
        for (unsigned short col = 0; col < columns; ++col) {
            FreeXL_CellValue value;
            if (freexl_get_cell_value(handle, row, col, &value) != FREEXL_OK)
                continue;
            Cell cell;
            switch (value.type) {
            case FREEXL_CELL_INT:
                cell.text = QString::number(value.value.int_value);
                break;
            case FREEXL_CELL_DOUBLE:
                cell.text = numberText(value.value.double_value);
                break;
            case FREEXL_CELL_TEXT:
            case FREEXL_CELL_SST_TEXT:
            case FREEXL_CELL_DATE:
            case FREEXL_CELL_TIME:
                cell.text = value.value.text_value ? QString::fromUtf8(value.value.text_value) : QString();
                break;
            case FREEXL_CELL_DATETIME:
                cell.text = value.value.text_value ? QString::fromUtf8(value.value.text_value) : QString();
                // Midnight is a date alone, as for the other formats.
                if (cell.text.endsWith(QLatin1String(" 00:00:00")))
                    cell.text.chop(9);
                break;
            default:
                break;
            }
            out.set(int(row) + 1, int(col) + 1, cell);
        }
    }
    return out;
}

} // namespace

namespace {

Sheet readInProcess(const QByteArray &content, const QString &path)
{
    const Format format = detect(content);
    if (format == Format::Unknown)
        unreadable(QStringLiteral("文件不是EXCEL工作簿（.xls、.xlsx 或 .ods）"));
    try {
        if (format == Format::Xls) {
            // FreeXL reads from a file.
            if (!path.isEmpty())
                return readXls(path);
            QTemporaryFile file;
            if (!file.open() || file.write(content) != content.size() || !file.flush())
                unreadable(QStringLiteral("无法写入临时文件"));
            return readXls(file.fileName());
        }
        return readModel(content, format);
    } catch (const FileError &) {
        throw;
    } catch (const std::exception &e) {
        unreadable(QStringLiteral("文件已损坏（%1）").arg(QString::fromLocal8Bit(e.what())));
    } catch (...) {
        unreadable(QStringLiteral("文件已损坏"));
    }
}

// Longer than any sound workbook takes; a parser caught in a loop is stopped then.
constexpr int ReadLimitMs = 120'000;

bool writeAll(int fd, const QByteArray &bytes)
{
    qint64 done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

// The libraries abort on some damaged files (assertions left in the build) and might not
// survive every crafted one; the reading runs in a child process that hands the sheet back.
Sheet readIsolated(const QByteArray &content, const QString &path)
{
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return readInProcess(content, path);
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return readInProcess(content, path);
    }
    if (pid == 0) {
        ::close(fds[0]);
        // The child dies quietly: no crash handler of the program, no library's complaint.
        for (int sig : { SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL })
            ::signal(sig, SIG_DFL);
        const int null = ::open("/dev/null", O_WRONLY);
        if (null >= 0)
            ::dup2(null, STDERR_FILENO);
        QByteArray answer;
        try {
            answer = QByteArray("S") + readInProcess(content, path).toBytes();
        } catch (const FileError &e) {
            answer = QByteArray("E") + e.text().toUtf8();
        } catch (...) {
            answer = QByteArray("E");
        }
        _exit(writeAll(fds[1], answer) ? 0 : 1);
    }
    ::close(fds[1]);
    QByteArray answer;
    char buffer[65536];
    bool timedOut = false;
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        pollfd p{ fds[0], POLLIN, 0 };
        const int left = int(qMax<qint64>(0, ReadLimitMs - clock.elapsed()));
        const int ready = ::poll(&p, 1, left);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0) {
            timedOut = true;
            break;
        }
        const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        answer.append(buffer, int(n));
    }
    ::close(fds[0]);
    if (timedOut)
        ::kill(pid, SIGKILL);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (timedOut)
        unreadable(QStringLiteral("读取超时，文件可能已损坏"));
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || answer.isEmpty())
        unreadable(QStringLiteral("文件已损坏"));
    if (answer.startsWith('E'))
        throw FileError(answer.size() > 1 ? QString::fromUtf8(answer.mid(1))
                                          : QStringLiteral("无法读取该EXCEL文件：文件已损坏"));
    return Sheet::fromBytes(answer.mid(1));
}

} // namespace

Sheet readFirstSheet(const QByteArray &content) { return readIsolated(content, QString()); }

Sheet readFirstSheet(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        unreadable(file.errorString());
    const QByteArray content = file.readAll();
    if (file.error() != QFileDevice::NoError)
        unreadable(file.errorString());
    return readIsolated(content, path);
}

} // namespace Workbook
