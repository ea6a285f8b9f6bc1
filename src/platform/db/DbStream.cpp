// A statement run straight on SQLite under a Qt connection: values are read where the engine
// keeps them and bound without a QVariant each.
#include "db/DbStream.h"

#include <QHash>
#include <QMutex>
#include <QSet>
#include <QSqlDriver>

#include "text/NumberText.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <type_traits>
#include <unordered_map>

namespace Db {

namespace {

sqlite3 *handleOf(const QSqlDatabase &db, const QString &what)
{
    if (!db.isOpen())
        throw DbError(QStringLiteral("数据库未打开"));
    // The driver names its handle's type; anything but SQLite's own cannot be used this way.
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0 || !*static_cast<sqlite3 *const *>(handle.constData()))
        throw DbError(QStringLiteral("数据库操作失败：") + what);
    return *static_cast<sqlite3 *const *>(handle.constData());
}

// A label as the books compare it.
QByteArray folded(QByteArrayView text)
{
    QByteArray f = text.toByteArray();
    Db::foldNoCase(f.data(), f.data() + f.size());
    return f;
}

} // namespace

struct LabelMap {
    QHash<QByteArray, int> slotOfFolded;
    // Labels as the rows spell them, looked up without folding again; the last one apart, as
    // a group's rows come ordered by label more often than not. The texts are reused buffers,
    // so a row costs no allocation.
    std::unordered_map<std::string, int> slotOfStored;
    std::string last;
    int lastSlot = -2;
    int count = 0;

    int slot(QByteArrayView label)
    {
        // An empty label may come without a buffer at all.
        if (lastSlot != -2 && size_t(label.size()) == last.size()
            && (last.empty() || std::memcmp(label.data(), last.data(), last.size()) == 0))
            return lastSlot;
        if (label.isEmpty())
            last.clear();
        else
            last.assign(label.data(), size_t(label.size()));
        auto it = slotOfStored.find(last);
        if (it == slotOfStored.end())
            it = slotOfStored.emplace(last, slotOfFolded.value(folded(label), -1)).first;
        lastSlot = it->second;
        return lastSlot;
    }
};

namespace {

// The map travels as a pointer bound to the function's third argument, so the function is
// registered once per connection and never changed: SQLite refuses to change a function while
// any statement of the connection runs, as a list that has not fetched all its rows does.
const char *const LabelMapType = "LabelSums";

void labelSumStep(sqlite3_context *context, int, sqlite3_value **argv)
{
    auto *map = static_cast<LabelMap *>(sqlite3_value_pointer(argv[2], LabelMapType));
    if (!map) {
        sqlite3_result_error(context, "label sums without their labels", -1);
        return;
    }
    // The group's count of labels first, then a sum per label and the sum of all.
    auto *sums = static_cast<double *>(sqlite3_aggregate_context(context, int(sizeof(double)) * (map->count + 2)));
    if (!sums) {
        sqlite3_result_error_nomem(context);
        return;
    }
    sums[0] = map->count;
    const double value = sqlite3_value_double(argv[1]);
    sums[map->count + 1] += value;
    if (map->count == 0)
        return;
    const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(argv[0]));
    const int at = map->slot(text ? QByteArrayView(text, sqlite3_value_bytes(argv[0])) : QByteArrayView());
    if (at >= 0)
        sums[at + 1] += value;
}

void labelSumFinal(sqlite3_context *context)
{
    auto *sums = static_cast<double *>(sqlite3_aggregate_context(context, 0));
    if (!sums)
        sqlite3_result_null(context);
    else
        sqlite3_result_blob(context, sums + 1, int(sizeof(double)) * (int(sums[0]) + 1), SQLITE_TRANSIENT);
}

} // namespace

LabelSums::LabelSums(const QString &name, const QStringList &labels, const QSqlDatabase &db) : m_map(new LabelMap)
{
    sqlite3 *handle = handleOf(db, name);
    m_map->count = int(labels.size());
    for (int i = 0; i < labels.size(); ++i)
        m_map->slotOfFolded.insert(folded(labels[i].toUtf8()), i);
    // Busy means the function is there already and a statement runs: it stays as it is.
    const QByteArray function = name.toUtf8();
    const int rc = sqlite3_create_function_v2(handle, function.constData(), 3, SQLITE_UTF8, nullptr, nullptr,
                                              labelSumStep, labelSumFinal, nullptr);
    if (rc != SQLITE_OK && rc != SQLITE_BUSY)
        throw DbError(QString::fromUtf8(sqlite3_errmsg(handle)), rc & 0xff);
}

LabelSums::~LabelSums() { delete m_map; }

namespace {

// SQLite hands the context over zeroed, which is the empty sum; it is copied in and out because
// SQLite's memory need not be aligned for the sum's 128-bit integer.
static_assert(std::is_trivially_copyable_v<NumberText::ExactSum>);

void exactStep(sqlite3_context *context, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return;
    void *memory = sqlite3_aggregate_context(context, int(sizeof(NumberText::ExactSum)));
    if (!memory) {
        sqlite3_result_error_nomem(context);
        return;
    }
    NumberText::ExactSum total;
    std::memcpy(static_cast<void *>(&total), memory, sizeof total);
    total.add(sqlite3_value_double(argv[0]));
    std::memcpy(memory, static_cast<const void *>(&total), sizeof total);
}

void exactFinal(sqlite3_context *context)
{
    const void *memory = sqlite3_aggregate_context(context, 0);
    NumberText::ExactSum total;
    if (memory)
        std::memcpy(static_cast<void *>(&total), memory, sizeof total);
    if (!total.any())
        sqlite3_result_null(context);
    else
        sqlite3_result_double(context, total.value());
}

// a - b exact at the books' unit: a profit is the amount less the cost as each prints.
void exactDiff(sqlite3_context *context, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    NumberText::ExactSum difference;
    difference.add(sqlite3_value_double(argv[0]));
    difference.remove(sqlite3_value_double(argv[1]));
    sqlite3_result_double(context, difference.value());
}

// The connections that know exact_sum. Registering it again would expire every prepared
// statement of the connection, on every long list opened. SQLite drops the function when the
// connection closes, and the connection then leaves the set: a new one at the same address is
// not taken for it.
QMutex withSumLock;
QSet<const sqlite3 *> withSum;

void forgetSum(void *handle)
{
    const QMutexLocker lock(&withSumLock);
    withSum.remove(static_cast<const sqlite3 *>(handle));
}

} // namespace

void addExactSum(const QSqlDatabase &db)
{
    sqlite3 *handle = handleOf(db, QStringLiteral("exact_sum"));
    {
        const QMutexLocker lock(&withSumLock);
        if (withSum.contains(handle))
            return;
    }
    // Not under the lock: SQLite calls forgetSum itself when the registration fails.
    int rc = sqlite3_create_function_v2(handle, "exact_diff", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, exactDiff,
                                        nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_create_function_v2(handle, "exact_sum", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, handle, nullptr,
                                        exactStep, exactFinal, forgetSum);
    if (rc != SQLITE_OK)
        throw DbError(QString::fromUtf8(sqlite3_errmsg(handle)), rc & 0xff);
    const QMutexLocker lock(&withSumLock);
    withSum.insert(handle);
}

void LabelSums::read(QByteArrayView blob, double *sums, int count)
{
    if (blob.size() >= qsizetype(sizeof(double)) * (count + 1))
        std::memcpy(sums, blob.data(), sizeof(double) * size_t(count + 1));
    else
        std::fill(sums, sums + count + 1, 0.0);
}

Stream::Stream(const QString &sql, const QVariantList &values, const QSqlDatabase &db) : m_db(db), m_handle(handleOf(db, sql))
{
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(m_handle, text.constData(), int(text.size()), &m_stmt, nullptr) != SQLITE_OK || !m_stmt)
        fail();
    // The values go to the ? marks in order; named marks are bound apart.
    int next = 0;
    for (int i = 1; i <= sqlite3_bind_parameter_count(m_stmt) && next < values.size(); ++i)
        if (!sqlite3_bind_parameter_name(m_stmt, i))
            bind(i - 1, values[next++]);
}

void Stream::bind(const char *name, const LabelSums &sums)
{
    const int index = sqlite3_bind_parameter_index(m_stmt, name);
    if (index == 0 || sqlite3_bind_pointer(m_stmt, index, sums.m_map, LabelMapType, nullptr) != SQLITE_OK)
        throw DbError(QStringLiteral("数据库操作失败：") + QString::fromUtf8(name));
}

Stream::~Stream() { sqlite3_finalize(m_stmt); }

void Stream::fail() const
{
    const int code = sqlite3_errcode(m_handle);
    throw DbError(QString::fromUtf8(sqlite3_errmsg(m_handle)), code & 0xff);
}

bool Stream::next()
{
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc != SQLITE_DONE)
        fail();
    return false;
}

QByteArrayView Stream::bytes(int column) const
{
    // Text first, then its length, as SQLite asks, so the length is that of the UTF-8 form.
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, column));
    return text ? QByteArrayView(text, sqlite3_column_bytes(m_stmt, column)) : QByteArrayView();
}

bool Stream::isNull(int column) const { return sqlite3_column_type(m_stmt, column) == SQLITE_NULL; }

double Stream::real(int column) const { return sqlite3_column_double(m_stmt, column); }

QByteArrayView Stream::blob(int column) const
{
    const auto *data = static_cast<const char *>(sqlite3_column_blob(m_stmt, column));
    return data ? QByteArrayView(data, sqlite3_column_bytes(m_stmt, column)) : QByteArrayView();
}

qint64 Stream::integer(int column) const { return sqlite3_column_int64(m_stmt, column); }

bool Stream::isInteger(int column) const { return sqlite3_column_type(m_stmt, column) == SQLITE_INTEGER; }

QVariant Stream::value(int column) const
{
    switch (sqlite3_column_type(m_stmt, column)) {
    case SQLITE_NULL:
        return QVariant();
    case SQLITE_INTEGER:
        return QVariant(qlonglong(sqlite3_column_int64(m_stmt, column)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(m_stmt, column));
    case SQLITE_BLOB:
        return QVariant(blob(column).toByteArray());
    default:
        return QVariant(QString::fromUtf8(bytes(column)));
    }
}

Stream::Type Stream::type(int column) const { return Type(sqlite3_column_type(m_stmt, column)); }

QByteArray Stream::collation(int column) const
{
    const char *table = sqlite3_column_table_name(m_stmt, column);
    const char *origin = sqlite3_column_origin_name(m_stmt, column);
    const char *collation = nullptr;
    if (!table || !origin
        || sqlite3_table_column_metadata(m_handle, sqlite3_column_database_name(m_stmt, column), table, origin, nullptr,
                                         &collation, nullptr, nullptr, nullptr) != SQLITE_OK
        || !collation)
        return QByteArrayLiteral("BINARY");
    return QByteArray(collation).toUpper();
}

int Stream::columnCount() const { return sqlite3_column_count(m_stmt); }

QString Stream::columnName(int column) const
{
    const QString name = QString::fromUtf8(sqlite3_column_name(m_stmt, column));
    // Qt's driver keeps what follows the last dot, so the names match the ones a QSqlRecord gives.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? name : name.mid(dot + 1);
}

void Stream::bind(int index, double value)
{
    if (sqlite3_bind_double(m_stmt, index + 1, value) != SQLITE_OK)
        fail();
}

void Stream::bind(int index, const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    if (sqlite3_bind_text(m_stmt, index + 1, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT) != SQLITE_OK)
        fail();
}

void Stream::bind(int index, const QVariant &value)
{
    int rc = SQLITE_OK;
    if (value.isNull()) {
        rc = sqlite3_bind_null(m_stmt, index + 1);
    } else {
        switch (value.typeId()) {
        case QMetaType::Double:
        case QMetaType::Float:
            rc = sqlite3_bind_double(m_stmt, index + 1, value.toDouble());
            break;
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Bool:
            rc = sqlite3_bind_int64(m_stmt, index + 1, value.toLongLong());
            break;
        case QMetaType::QByteArray: {
            const QByteArray blob = value.toByteArray();
            rc = sqlite3_bind_blob(m_stmt, index + 1, blob.constData(), int(blob.size()), SQLITE_TRANSIENT);
            break;
        }
        default:
            bind(index, value.toString());
            return;
        }
    }
    if (rc != SQLITE_OK)
        fail();
}

void Stream::run()
{
    while (next()) {
    }
    sqlite3_reset(m_stmt);
}

} // namespace Db
