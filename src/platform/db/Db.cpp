// Statements on a named database connection, with bound values and checked results,
// and nested transaction scopes built on savepoints.
#include "db/Db.h"

#include <QHash>
#include <QRegularExpression>
#include <QSqlError>

namespace Db {

namespace {
QString g_defaultName = QStringLiteral("adoConn");
// Open transaction scopes per connection; the outermost one owns BEGIN/COMMIT.
QHash<QString, int> g_depth;

[[noreturn]] void fail(const QSqlError &error, const QString &sql) { raise(error, sql); }

QHash<QString, QString> &columnCaptions()
{
    static QHash<QString, QString> captions;
    return captions;
}

QString captionOf(QString column)
{
    column = column.trimmed();
    if (column.size() >= 2 && (column.front() == QLatin1Char('"') || column.front() == QLatin1Char('`')
                               || column.front() == QLatin1Char('[')))
        column = column.mid(1, column.size() - 2);
    // "table.column" in the texts of UNIQUE and NOT NULL failures.
    const int dot = column.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0)
        column = column.mid(dot + 1);
    for (auto it = columnCaptions().cbegin(); it != columnCaptions().cend(); ++it)
        if (it.key().compare(column, Qt::CaseInsensitive) == 0)
            return it.value();
    return column;
}

QString constraintCause(const QString &text)
{
    // The column checks read CHECK(length("col") <= n); SQLite names the failed expression.
    static const QRegularExpression lengthCheck(
        QStringLiteral("CHECK constraint failed: .*length\\(\\s*([^)]+?)\\s*\\)\\s*<=\\s*(\\d+)"));
    QRegularExpressionMatch m = lengthCheck.match(text);
    if (m.hasMatch())
        return QStringLiteral("%1的长度不能超过%2个字符").arg(captionOf(m.captured(1)), m.captured(2));
    static const QRegularExpression unique(QStringLiteral("UNIQUE constraint failed: ([^,\\s]+)"));
    m = unique.match(text);
    if (m.hasMatch())
        return QStringLiteral("%1已经存在，不能重复").arg(captionOf(m.captured(1)));
    static const QRegularExpression notNull(QStringLiteral("NOT NULL constraint failed: (\\S+)"));
    m = notNull.match(text);
    if (m.hasMatch())
        return QStringLiteral("%1不能为空").arg(captionOf(m.captured(1)));
    return QStringLiteral("数据不符合数据库的要求");
}
}

int resultCode(const QSqlError &error)
{
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok);
    // Extended codes carry the primary code in their low byte.
    return ok && code > 0 ? (code & 0xff) : -1;
}

void raise(const QSqlError &error, const QString &sql)
{
    QString text = driverText(error);
    if (text.isEmpty())
        text = QStringLiteral("数据库操作失败：") + sql;
    throw DbError(text, resultCode(error));
}

void setColumnCaptions(const QHash<QString, QString> &captions) { columnCaptions() = captions; }

QString cause(int code, const QString &text)
{
    // SQLite's primary result codes.
    switch (code) {
    case 3:  // SQLITE_PERM
    case 23: // SQLITE_AUTH
        return QStringLiteral("没有写入数据库文件的权限");
    case 5:  // SQLITE_BUSY
    case 6:  // SQLITE_LOCKED
        return QStringLiteral("数据库文件正被其他程序使用");
    case 7:  // SQLITE_NOMEM
        return QStringLiteral("内存不足");
    case 8:  // SQLITE_READONLY
        return QStringLiteral("数据库文件是只读的，不能写入");
    case 10: // SQLITE_IOERR
        return QStringLiteral("读写磁盘出错");
    case 11: // SQLITE_CORRUPT
    case 26: // SQLITE_NOTADB
        return QStringLiteral("数据库文件已损坏");
    case 13: // SQLITE_FULL
        return QStringLiteral("磁盘空间已满");
    case 14: // SQLITE_CANTOPEN: the file, or the journal next to it, cannot be created or opened
        return QStringLiteral("无法写入数据库文件所在的文件夹");
    case 18: // SQLITE_TOOBIG
        return QStringLiteral("数据太长");
    case 19: // SQLITE_CONSTRAINT
        return constraintCause(text);
    default:
        break;
    }
    if (text.contains(QLatin1String("too many SQL variables")))
        return QStringLiteral("一次处理的记录太多");
    if (text.contains(QLatin1String("no such table")) || text.contains(QLatin1String("no such column")))
        return QStringLiteral("数据库文件缺少表或字段");
    // Our own texts are already in the user's words.
    for (const QChar c : text)
        if (c.unicode() >= 0x2E80)
            return text;
    return QStringLiteral("数据库操作失败");
}

void setDefaultConnectionName(const QString &name) { g_defaultName = name; }

QSqlDatabase database() { return QSqlDatabase::database(g_defaultName, false); }

QString driverText(const QSqlError &error)
{
    QString text = error.databaseText();
    if (text.isEmpty())
        text = error.driverText();
    return text;
}

Query::Query(const QString &sql, const QVariantList &values, const QSqlDatabase &db) : m_query(db), m_sql(sql)
{
    m_query.setForwardOnly(true);
    if (!db.isOpen())
        throw DbError(QStringLiteral("数据库未打开"));
    if (!m_query.prepare(sql))
        fail(m_query.lastError(), sql);
    for (const QVariant &v : values)
        bind(v);
}

Query &Query::bind(const QVariant &value)
{
    m_query.addBindValue(value);
    return *this;
}

Query &Query::bind(const QString &placeholder, const QVariant &value)
{
    m_query.bindValue(placeholder, value);
    return *this;
}

Query &Query::exec()
{
    if (!m_query.exec())
        fail(m_query.lastError(), m_sql);
    return *this;
}

Query &Query::execWith(const QVariantList &values)
{
    for (int i = 0; i < values.size(); ++i)
        m_query.bindValue(i, values.at(i));
    return exec();
}

int exec(const QString &sql, const QVariantList &values, const QSqlDatabase &db)
{
    Query q(sql, values, db);
    q.exec();
    return q.rowsAffected();
}

QVariant scalar(const QString &sql, const QVariantList &values, const QSqlDatabase &db)
{
    Query q(sql, values, db);
    q.exec();
    return q.next() ? q.value(0) : QVariant();
}

QStringList texts(const QString &sql, const QVariantList &values, const QSqlDatabase &db)
{
    QStringList list;
    Query q(sql, values, db);
    q.exec();
    while (q.next())
        list << q.value(0).toString();
    return list;
}

bool exists(const QString &sql, const QVariantList &values, const QSqlDatabase &db)
{
    Query q(sql, values, db);
    q.exec();
    return q.next();
}

Transaction::Transaction(const QSqlDatabase &db) : m_db(db)
{
    int &depth = g_depth[m_db.connectionName()];
    if (depth == 0) {
        Db::exec(QStringLiteral("BEGIN"), {}, m_db);
    } else {
        m_savepoint = QStringLiteral("sp%1").arg(depth);
        Db::exec(QStringLiteral("SAVEPOINT ") + m_savepoint, {}, m_db);
    }
    ++depth;
}

Transaction::~Transaction()
{
    if (m_done)
        return;
    --g_depth[m_db.connectionName()];
    // A rollback that fails here cannot be reported from a destructor; SQLite undoes the
    // open transaction itself when the connection closes.
    QSqlQuery q(m_db);
    if (m_savepoint.isEmpty()) {
        q.exec(QStringLiteral("ROLLBACK"));
    } else {
        q.exec(QStringLiteral("ROLLBACK TO ") + m_savepoint);
        q.exec(QStringLiteral("RELEASE ") + m_savepoint);
    }
}

void Transaction::commit()
{
    if (m_done)
        return;
    Db::exec(m_savepoint.isEmpty() ? QStringLiteral("COMMIT") : QStringLiteral("RELEASE ") + m_savepoint, {}, m_db);
    m_done = true;
    --g_depth[m_db.connectionName()];
}

IdSet::IdSet(const QVariantList &ids, const QSqlDatabase &db) : m_db(db)
{
    static int serial = 0;
    m_table = QStringLiteral("temp.idset%1").arg(++serial);
    Db::exec(QStringLiteral("CREATE TEMP TABLE %1 (id INTEGER PRIMARY KEY)").arg(m_table.mid(5)), {}, m_db);
    try {
        // One prepared statement run per id; the temporary file takes them in one transaction.
        Transaction tx(m_db);
        Query insert(QStringLiteral("INSERT OR IGNORE INTO %1 (id) VALUES (?)").arg(m_table), {}, m_db);
        for (const QVariant &id : ids) {
            insert.raw().bindValue(0, id.toLongLong());
            insert.exec();
        }
        tx.commit();
    } catch (...) {
        QSqlQuery(m_db).exec(QStringLiteral("DROP TABLE IF EXISTS ") + m_table);
        throw;
    }
    m_empty = ids.isEmpty();
}

IdSet::~IdSet()
{
    // A drop that fails leaves a temporary table that goes with the connection.
    QSqlQuery(m_db).exec(QStringLiteral("DROP TABLE IF EXISTS ") + m_table);
}

QString IdSet::select() const { return QStringLiteral("SELECT id FROM ") + m_table; }

} // namespace Db
