// Reading workbooks: the first worksheet of an .xlsx, .ods or .xls file as the texts its cells
// show to a program that asks a spreadsheet for each cell's value as text.
#pragma once

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>

#include <functional>

namespace Workbook {

enum class Format { Unknown, Xlsx, Ods, Xls };

// The format the file's bytes announce; the name of the file plays no part.
Format detect(const QByteArray &content);

struct Cell {
    QString text;
    bool error = false;  // an error value (#DIV/0!, #N/A, ...); `text` holds its name
};

// The first worksheet the user can see (a hidden one is passed over). Rows and columns count
// from 1; `rows` and `columns` are the last row and column that hold a value, so rows above or
// columns left of the data count as they would in the sheet.
class Sheet
{
public:
    int rows = 0;
    int columns = 0;

    QString text(int row, int column) const;
    bool isError(int row, int column) const;
    // The cells set so far (a cell set twice counts twice until it is read).
    qint64 cellCount() const { return m_entries.size(); }

    // Sets a cell; an empty text without an error leaves the cell as it was.
    void set(int row, int column, const Cell &cell);

    // The sheet as bytes and back, for handing it from the reading process to the program.
    QByteArray toBytes() const;
    static Sheet fromBytes(const QByteArray &bytes);

private:
    // Large sheets are kept compact: every text in one buffer, each cell a small entry into it,
    // found by binary search once the entries are in order.
    struct Entry {
        quint32 row;
        quint16 column;
        quint16 error;
        quint32 offset;
        quint32 length;
    };
    const Entry *find(int row, int column) const;
    mutable QList<Entry> m_entries;
    mutable bool m_ordered = true;
    QString m_texts;
};

// What a workbook may cost before it is refused for its size: the bytes its parts unpack to
// (checked against the file's own directory before reading, and again while reading), the
// memory of the reading process, and the cells that hold a value.
struct Limits {
    qint64 unpackedBytes = 512ll << 20;
    qint64 memoryBytes = 1024ll << 20;
    qint64 cells = 3'000'000;
};
Limits limits();
void setLimits(const Limits &limits);

// Thrown when the progress callback asks to stop.
struct Cancelled {};

// Called while a workbook is read with the rows read so far, often enough to keep a window
// painted; false stops the reading.
using Progress = std::function<bool(int rowsRead)>;

// Numbers come out as at most 15 significant digits (6901234567890 stays whole), date cells as
// yyyy-MM-dd with " HH:mm:ss" when they hold a time of day (rounded to the second), Booleans
// as True and False, formulas as their stored result. Throws FileError with a text in the
// user's words when the file is missing, not a workbook, damaged, beyond the limits or has no
// worksheet. The file is read in a child process under the memory limit, so a file that
// upsets a library or asks for too much ends that process, not the program.
Sheet readFirstSheet(const QString &path, const Progress &progress = {});
// The same on bytes already read.
Sheet readFirstSheet(const QByteArray &content, const Progress &progress = {});

// Texts of numbers and date serials, shared by the readers and open to tests.
QString numberText(double value);
// A date serial (days since the workbook's origin) as yyyy-MM-dd[ HH:mm:ss]; empty when the
// value is no date a sheet can show.
QString serialDateText(double serial, const QDate &origin = QDate(1899, 12, 30));
// Whether a number format shows a date or a time: a built-in id or the format's own text.
bool isDateFormat(int builtinId, const QString &formatText);

} // namespace Workbook
