// Reading workbooks: the first worksheet of an .xlsx, .ods or .xls file as the texts its cells
// show to a program that asks a spreadsheet for each cell's value as text.
#pragma once

#include <QByteArray>
#include <QDate>
#include <QHash>
#include <QString>

namespace Workbook {

enum class Format { Unknown, Xlsx, Ods, Xls };

// The format the file's first bytes announce; the name of the file plays no part.
Format detect(const QByteArray &content);

struct Cell {
    QString text;
    bool error = false;  // an error value (#DIV/0!, #N/A, ...); `text` holds its name
};

// The first worksheet. Rows and columns count from 1; `rows` and `columns` are the last row and
// column that hold a value, so rows above or columns left of the data count as they would in
// the sheet.
class Sheet
{
public:
    int rows = 0;
    int columns = 0;

    QString text(int row, int column) const { return m_cells.value(key(row, column)).text; }
    bool isError(int row, int column) const { return m_cells.value(key(row, column)).error; }

    // Sets a cell; an empty text without an error leaves the cell empty.
    void set(int row, int column, const Cell &cell);

    // The sheet as bytes and back, for handing it from the reading process to the program.
    QByteArray toBytes() const;
    static Sheet fromBytes(const QByteArray &bytes);

private:
    static qint64 key(int row, int column) { return (qint64(row) << 20) | qint64(column); }
    QHash<qint64, Cell> m_cells;
};

// Numbers come out as at most 15 significant digits (6901234567890 stays whole), date cells as
// yyyy-MM-dd with " HH:mm:ss" when they hold a time of day (rounded to the second), Booleans
// as True and False, formulas as their stored result. Throws FileError with a readable text
// when the file is missing, not a workbook, damaged or has no worksheet. The file is parsed in
// a child process, so a damaged file that upsets a library ends that process, not the program.
Sheet readFirstSheet(const QString &path);
// The same on bytes already read.
Sheet readFirstSheet(const QByteArray &content);

// Texts of numbers and date serials, shared by the readers and open to tests.
QString numberText(double value);
// A date serial (days since the workbook's origin) as yyyy-MM-dd[ HH:mm:ss]; empty when the
// value is no date a sheet can show.
QString serialDateText(double serial, const QDate &origin = QDate(1899, 12, 30));
// Whether a number format shows a date or a time: a built-in id or the format's own text.
bool isDateFormat(int builtinId, const QString &formatText);

} // namespace Workbook
