// A statement run straight on SQLite under a Qt connection, for passes over many rows or many
// inserts, where a QVariant for every value would cost more than the statement itself.
#pragma once

#include "db/Db.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantList>


struct sqlite3;
struct sqlite3_stmt;

namespace Db {

// ASCII letters lowered in place, as SQLite's NOCASE folds them before it compares.
inline void foldNoCase(char *begin, char *end)
{
    for (char *c = begin; c != end; ++c)
        if (*c >= 'A' && *c <= 'Z')
            *c = char(*c + 32);
}

class LabelSums;
struct LabelMap;

// Makes the aggregate exact_sum(x) known to the connection: the sum of the non-null values
// exact at the books' unit of 1/10000 (NumberText::ExactSum), so a long list adds up to what its
// rows say whatever their number and order; null when there is no such value. With it comes
// exact_diff(a, b), a - b exact at that unit. Once per connection: later calls cost a look-up.
void addExactSum(const QSqlDatabase &db = database());

class Stream
{
public:
    // Prepares the statement and binds the values in order; throws DbError as Query does.
    explicit Stream(const QString &sql, const QVariantList &values = {}, const QSqlDatabase &db = database());
    ~Stream();

    // The next row; false after the last. A failure throws DbError.
    bool next();
    // A text as its UTF-8 bytes, empty for null; valid until the next row.
    QByteArrayView bytes(int column) const;
    bool isNull(int column) const;
    // A number, 0 for null.
    double real(int column) const;
    // A blob's bytes, empty for null; valid until the next row.
    QByteArrayView blob(int column) const;
    // A whole number, 0 for null.
    qint64 integer(int column) const;
    // True when the column of this row holds a whole number.
    bool isInteger(int column) const;
    // The value as Qt's SQLite driver gives it: qlonglong, double, QString, QByteArray, or null.
    QVariant value(int column) const;
    enum Type { Integer = 1, Real = 2, Text = 3, Blob = 4, Null = 5 };  // SQLite's own numbers
    Type type(int column) const;
    // The collation a column of the result sorts by: its table column's declared one, BINARY for
    // an expression.
    QByteArray collation(int column) const;
    // The result's columns, named as Qt's driver names them (without a table prefix).
    int columnCount() const;
    QString columnName(int column) const;

    // The labels of a LabelSums aggregate, to the named mark (":labels") of its third argument.
    void bind(const char *name, const LabelSums &sums);

    // Writing: bind values by place (from 0), run, and bind the next row's values.
    void bind(int index, double value);
    void bind(int index, const QString &text);
    void bind(int index, const QVariant &value);
    void run();

    Stream(const Stream &) = delete;
    Stream &operator=(const Stream &) = delete;

private:
    [[noreturn]] void fail() const;

    QSqlDatabase m_db;   // keeps the connection open while the statement lives
    sqlite3 *m_handle = nullptr;
    sqlite3_stmt *m_stmt = nullptr;
};

// The aggregate `name(label, value, :labels)`: per group, the sum of the values under each of
// the given labels and then the sum of all of them, as a blob of labels + 1 doubles (null when
// the group had no row); the labels are this object, bound to the statement with Stream::bind.
// Labels compare as the NOCASE columns do, ASCII letters without regard to case, and a null label
// reads as the empty one; values under any other label count only in the last sum. It lays a
// group's rows out side by side in one pass.
class LabelSums
{
public:
    LabelSums(const QString &name, const QStringList &labels, const QSqlDatabase &db = database());
    ~LabelSums();
    // The sums of one group's blob, labels + 1 of them; zeros for a null blob.
    static void read(QByteArrayView blob, double *sums, int count);

    LabelSums(const LabelSums &) = delete;
    LabelSums &operator=(const LabelSums &) = delete;

private:
    friend class Stream;
    LabelMap *m_map;
};

} // namespace Db
