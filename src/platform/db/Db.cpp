// Statements on a named database connection, with bound values and checked results,
// and nested transaction scopes built on savepoints.
#include "db/Db.h"

#include <QHash>
#include <QSqlError>

namespace Db {

namespace {
QString g_defaultName = QStringLiteral("adoConn");
// Open transaction scopes per connection; the outermost one owns BEGIN/COMMIT.
QHash<QString, int> g_depth;

[[noreturn]] void fail(const QSqlError &error, const QString &sql)
{
    QString text = driverText(error);
    if (text.isEmpty())
        text = QStringLiteral("数据库操作失败：") + sql;
    throw DbError(text);
}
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

} // namespace Db
