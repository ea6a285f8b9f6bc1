// Reading the first worksheet of a workbook: .xlsx and .ods through our own package reader,
// the old binary .xls through FreeXL, each cell turned into the text a spreadsheet shows for it.
#include "excel/Workbook.h"

#include "Errors.h"
#include "excel/WorkbookXml.h"
#include "text/NumberText.h"

#include <QDataStream>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <freexl.h>
#include <malloc.h>

#include <algorithm>
#include <cmath>
#include <new>

namespace Workbook {

namespace {
Limits g_limits;
}

Limits limits() { return g_limits; }
void setLimits(const Limits &limits) { g_limits = limits; }

void Sheet::set(int row, int column, const Cell &cell)
{
    if (cell.text.isEmpty() && !cell.error)
        return;
    if (row < 1 || column < 1 || column > 0xffff)
        return;
    const Entry entry{ quint32(row), quint16(column), quint16(cell.error), quint32(m_texts.size()), quint32(cell.text.size()) };
    if (!m_entries.isEmpty()) {
        const Entry &last = m_entries.constLast();
        if (last.row > entry.row || (last.row == entry.row && last.column >= entry.column))
            m_ordered = false;
    }
    m_entries.append(entry);
    m_texts += cell.text;
    rows = qMax(rows, row);
    columns = qMax(columns, column);
}

const Sheet::Entry *Sheet::find(int row, int column) const
{
    auto before = [](const Entry &a, const Entry &b) { return a.row < b.row || (a.row == b.row && a.column < b.column); };
    if (!m_ordered) {
        // A cell set again keeps its last value.
        std::stable_sort(m_entries.begin(), m_entries.end(), before);
        QList<Entry> kept;
        kept.reserve(m_entries.size());
        for (const Entry &e : std::as_const(m_entries)) {
            if (!kept.isEmpty() && kept.constLast().row == e.row && kept.constLast().column == e.column)
                kept.last() = e;
            else
                kept.append(e);
        }
        m_entries = kept;
        m_ordered = true;
    }
    const Entry wanted{ quint32(row), quint16(column), 0, 0, 0 };
    const auto it = std::lower_bound(m_entries.cbegin(), m_entries.cend(), wanted, before);
    return it != m_entries.cend() && it->row == wanted.row && it->column == wanted.column ? &*it : nullptr;
}

QString Sheet::text(int row, int column) const
{
    if (row < 1 || column < 1 || column > 0xffff)
        return QString();
    const Entry *e = find(row, column);
    return e ? m_texts.mid(qsizetype(e->offset), qsizetype(e->length)) : QString();
}

bool Sheet::isError(int row, int column) const
{
    if (row < 1 || column < 1 || column > 0xffff)
        return false;
    const Entry *e = find(row, column);
    return e && e->error;
}

QByteArray Sheet::toBytes() const
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << qint32(rows) << qint32(columns) << quint8(m_ordered) << qint64(m_entries.size()) << qint64(m_texts.size());
    out.writeRawData(reinterpret_cast<const char *>(m_entries.constData()), int(m_entries.size() * qsizetype(sizeof(Entry))));
    out.writeRawData(reinterpret_cast<const char *>(m_texts.constData()), int(m_texts.size() * 2));
    return bytes;
}

Sheet Sheet::fromBytes(const QByteArray &bytes)
{
    QDataStream in(bytes);
    qint32 rows = 0, columns = 0;
    quint8 ordered = 0;
    qint64 entries = 0, chars = 0;
    in >> rows >> columns >> ordered >> entries >> chars;
    Sheet sheet;
    const qint64 room = bytes.size() - in.device()->pos();
    if (in.status() != QDataStream::Ok || entries < 0 || chars < 0
        || entries * qint64(sizeof(Entry)) + chars * 2 > room)
        return sheet;
    sheet.m_entries.resize(entries);
    in.readRawData(reinterpret_cast<char *>(sheet.m_entries.data()), int(entries * qint64(sizeof(Entry))));
    sheet.m_texts.resize(chars);
    in.readRawData(reinterpret_cast<char *>(sheet.m_texts.data()), int(chars * 2));
    for (const Entry &e : std::as_const(sheet.m_entries))
        if (qint64(e.offset) + e.length > chars)
            return Sheet();
    sheet.m_ordered = ordered != 0;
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
    return Xml::detectPackage(content);
}

QString numberText(double value)
{
    // A sheet keeps 15 digits; beyond that the binary value's own digits are noise that a code
    // or a bill number typed as a number must not take on.
    if (std::isfinite(value) && std::fabs(value) >= 1e15) {
        const QString e = QString::number(std::fabs(value), 'e', 14);  // d.ddddddddddddddde+XX
        const int exponent = e.mid(e.indexOf(QLatin1Char('e')) + 1).toInt();
        QString digits = e.left(1) + e.mid(2, 14);
        digits += QString(exponent + 1 - digits.size(), QLatin1Char('0'));
        return value < 0 ? QLatin1Char('-') + digits : digits;
    }
    return NumberText::format(value);
}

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

Sheet readXls(const QString &path, const std::function<void(int)> &rowRead)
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
    if (opened == FREEXL_INSUFFICIENT_MEMORY)
        throw std::bad_alloc();
    if (opened != FREEXL_OK)
        Xml::damaged(QStringLiteral("FreeXL %1").arg(opened));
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
        if (out.cellCount() > g_limits.cells)
            Xml::tooManyCells(g_limits.cells);
        if (rowRead)
            rowRead(int(row) + 1);
    }
    return out;
}

// Where the bytes come from: a file by its path, or bytes already read.
struct Source {
    QString path;
    QByteArray content;
};

Sheet readInProcess(const Source &source, const std::function<void(int)> &rowRead)
{
    QByteArray head = source.content.left(8);
    if (source.content.isEmpty()) {
        QFile file(source.path);
        if (!file.open(QIODevice::ReadOnly))
            unreadable(QStringLiteral("文件不存在或无法打开"));
        head = file.read(8);
    }
    static const QByteArray ole2("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    if (head.startsWith(ole2)) {
        // FreeXL reads from a file.
        if (source.content.isEmpty())
            return readXls(source.path, rowRead);
        QTemporaryFile file;
        if (!file.open() || file.write(source.content) != source.content.size() || !file.flush())
            unreadable(QStringLiteral("无法写入临时文件"));
        return readXls(file.fileName(), rowRead);
    }
    if (!head.startsWith(QByteArray("PK\x03\x04", 4)))
        unreadable(QStringLiteral("文件不是EXCEL工作簿（.xls、.xlsx 或 .ods）"));
    return Xml::readPackage(source.path, source.content, rowRead);
}

// Longer than any workbook within the limits takes to read.
constexpr int ReadLimitMs = 600'000;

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

// The reading process speaks in messages: a kind, a length and its bytes.
QByteArray message(char kind, const QByteArray &body)
{
    QByteArray m(1, kind);
    const quint32 size = quint32(body.size());
    m.append(reinterpret_cast<const char *>(&size), sizeof size);
    return m + body;
}

QString memoryText() { return QStringLiteral("%1 MB").arg(g_limits.memoryBytes >> 20); }

// The heap the reading process has in use.
qint64 heapInUse()
{
    const struct mallinfo2 info = ::mallinfo2();
    return qint64(info.uordblks + info.hblkhd);
}

// The memory the reading process may take beyond what it shares with the program at its start:
// a hard cap on its address space, and the heap it uses watched as it reads, since it may
// first fill the free room the program's heap had at the fork. Address sanitizer builds
// reserve more address space than any cap allows, so they go without the hard cap.
void capMemory()
{
#if defined(__SANITIZE_ADDRESS__)
    return;
#else
    long pages = 0;
    if (FILE *f = ::fopen("/proc/self/statm", "r")) {
        if (::fscanf(f, "%ld", &pages) != 1)
            pages = 0;
        ::fclose(f);
    }
    const rlim_t cap = rlim_t(pages) * rlim_t(::sysconf(_SC_PAGESIZE)) + rlim_t(g_limits.memoryBytes);
    rlimit limit{ cap, cap };
    ::setrlimit(RLIMIT_AS, &limit);
#endif
}

[[noreturn]] void childMain(int fd, const Source &source)
{
    // The child dies quietly: no crash handler of the program, no library's complaint.
    for (int sig : { SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL })
        ::signal(sig, SIG_DFL);
    const int null = ::open("/dev/null", O_WRONLY);
    if (null >= 0)
        ::dup2(null, STDERR_FILENO);
    capMemory();
    QByteArray answer;
    try {
        QElapsedTimer sinceReport;
        sinceReport.start();
        const qint64 heapAtStart = heapInUse();
        int rowsSinceCheck = 0;
        const Sheet sheet = readInProcess(source, [&](int row) {
            if (++rowsSinceCheck >= 512) {
                rowsSinceCheck = 0;
                if (heapInUse() - heapAtStart > g_limits.memoryBytes)
                    throw std::bad_alloc();
            }
            if (sinceReport.elapsed() >= 100) {
                const qint32 r = row;
                writeAll(fd, message('P', QByteArray(reinterpret_cast<const char *>(&r), sizeof r)));
                sinceReport.restart();
            }
        });
        answer = message('S', sheet.toBytes());
    } catch (const FileError &e) {
        answer = message('E', e.text().toUtf8());
    } catch (const std::bad_alloc &) {
        answer = message('M', QByteArray());
    } catch (...) {
        answer = message('E', QByteArray());
    }
    ::_exit(writeAll(fd, answer) ? 0 : 1);
}

[[noreturn]] void memoryRefused()
{
    unreadable(QStringLiteral("读取这个工作簿所需的内存超过了导入上限 %1。请把数据分成几个较小的工作簿再导入。").arg(memoryText()));
}

// Closes the pipe and, unless the child was seen to finish, kills it and waits for it.
struct Reaper
{
    pid_t pid;
    int fd;
    bool done = false;
    ~Reaper()
    {
        ::close(fd);
        if (!done) {
            ::kill(pid, SIGKILL);
            int status = 0;
            while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
        }
    }
};

// The libraries abort on some damaged files and might not survive every crafted one; the
// reading runs in a child process under a memory cap, which hands the sheet back.
Sheet readIsolated(const Source &source, const Progress &progress)
{
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        unreadable(QStringLiteral("无法启动读取文件的进程。\n详细信息：%1").arg(QString::fromLocal8Bit(strerror(errno))));
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        unreadable(QStringLiteral("无法启动读取文件的进程。\n详细信息：%1").arg(QString::fromLocal8Bit(strerror(errno))));
    }
    if (pid == 0) {
        ::close(fds[0]);
        childMain(fds[1], source);
    }
    ::close(fds[1]);
    Reaper reaper{ pid, fds[0] };

    // Progress messages are taken as they come; the answer, the last message, stays in the
    // buffer, which is sized for it at once and read in place.
    QByteArray buffer;
    bool answering = false;
    char chunk[65536];
    QElapsedTimer clock;
    clock.start();
    int rowsRead = 0;
    for (;;) {
        if (progress && !progress(rowsRead))
            throw Cancelled{};
        if (clock.elapsed() > ReadLimitMs)
            unreadable(QStringLiteral("读取超过了 %1 分钟仍未完成，已停止。").arg(ReadLimitMs / 60000));
        pollfd p{ fds[0], POLLIN, 0 };
        const int ready = ::poll(&p, 1, progress ? 50 : 1000);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready == 0)
            continue;
        const ssize_t n = ::read(fds[0], chunk, sizeof chunk);
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (n <= 0)
            break;
        buffer.append(chunk, int(n));
        while (!answering && buffer.size() >= 5) {
            quint32 size = 0;
            memcpy(&size, buffer.constData() + 1, sizeof size);
            if (buffer.at(0) != 'P') {
                answering = true;
                buffer.reserve(qsizetype(size) + 5);
                break;
            }
            if (quint32(buffer.size() - 5) < size)
                break;
            if (size == 4)
                memcpy(&rowsRead, buffer.constData() + 5, sizeof rowsRead);
            buffer.remove(0, int(size) + 5);
        }
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    reaper.done = true;
    char kind = 0;
    QByteArray answer;
    if (answering) {
        quint32 size = 0;
        memcpy(&size, buffer.constData() + 1, sizeof size);
        if (quint32(buffer.size() - 5) == size) {
            kind = buffer.at(0);
            answer = QByteArray::fromRawData(buffer.constData() + 5, qsizetype(size));
        }
    }
    if (kind == 'S')
        return Sheet::fromBytes(answer);
    if (kind == 'E')
        throw FileError(answer.isEmpty() ? QStringLiteral("无法读取该EXCEL文件：文件已损坏，或不是电子表格程序保存的工作簿。")
                                         : QString::fromUtf8(answer));
    if (kind == 'M')
        memoryRefused();
    // The process ended without an answer: a library gave up on the file, or ran out of the
    // memory it was allowed.
    if (WIFSIGNALED(status))
        unreadable(QStringLiteral("读取时出错而中止：文件可能已损坏，或读取所需的内存超过了导入上限 %1。\n详细信息：信号 %2")
                       .arg(memoryText())
                       .arg(WTERMSIG(status)));
    unreadable(QStringLiteral("读取时出错而中止：文件可能已损坏。"));
}

} // namespace

Sheet readFirstSheet(const QByteArray &content, const Progress &progress)
{
    if (content.isEmpty())
        unreadable(QStringLiteral("文件是空的"));
    return readIsolated(Source{ QString(), content }, progress);
}

Sheet readFirstSheet(const QString &path, const Progress &progress)
{
    // A pipe or a device would hold the program at its opening, waiting for a writer.
    const QFileInfo info(path);
    if (info.exists() && !info.isFile())
        unreadable(QStringLiteral("所选的不是一个文件。"));
    // Only the first bytes are looked at here; the reading process reads the file itself.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        unreadable(QStringLiteral("文件不存在或无法打开。\n详细信息：%1").arg(file.errorString()));
    if (file.size() == 0)
        unreadable(QStringLiteral("文件是空的"));
    file.close();
    return readIsolated(Source{ path, QByteArray() }, progress);
}

} // namespace Workbook
