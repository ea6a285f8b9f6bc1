// Statements on a named database connection: every value bound as a parameter, every result
// checked, a failure thrown as DbError with the driver's text; and a transaction scope.
#pragma once

#include "Errors.h"

#include <QHash>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

namespace Db {

// The connection every query uses unless told otherwise.
void setDefaultConnectionName(const QString &name);
QSqlDatabase database();

// A prepared statement. Values are bound in order with bind(); exec() throws DbError on failure.
class Query
{
public:
    explicit Query(const QString &sql, const QVariantList &values = {}, const QSqlDatabase &db = database());

    Query &bind(const QVariant &value);
    Query &bind(const QString &placeholder, const QVariant &value);
    Query &exec();
    // Runs the prepared statement again with new values in order, as a loop over rows wants.
    Query &execWith(const QVariantList &values);

    bool next() { return m_query.next(); }
    QVariant value(int column) const { return m_query.value(column); }
    QVariant value(const QString &column) const { return m_query.value(column); }
    int rowsAffected() const { return m_query.numRowsAffected(); }
    QVariant lastInsertId() const { return m_query.lastInsertId(); }
    QSqlQuery &raw() { return m_query; }

private:
    QSqlQuery m_query;
    QString m_sql;
};

// Runs one statement and returns the number of rows it changed.
int exec(const QString &sql, const QVariantList &values = {}, const QSqlDatabase &db = database());
// The first column of the first row, or an invalid QVariant when there is no row.
QVariant scalar(const QString &sql, const QVariantList &values = {}, const QSqlDatabase &db = database());
// The first column of every row, as texts.
QStringList texts(const QString &sql, const QVariantList &values = {}, const QSqlDatabase &db = database());
// True when the statement returns at least one row.
bool exists(const QString &sql, const QVariantList &values = {}, const QSqlDatabase &db = database());

// Writes inside the scope are undone unless commit() is reached. Scopes nest (savepoints).
class Transaction
{
public:
    explicit Transaction(const QSqlDatabase &db = database());
    ~Transaction();
    void commit();

    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

private:
    QSqlDatabase m_db;
    QString m_savepoint;
    bool m_done = false;
};

// A set of row ids of any size in a temporary table, for statements over chosen rows
// ("... WHERE ID IN (" + set.select() + ")") where one bound value per row would pass SQLite's
// limit of variables. The table goes with the object.
class IdSet
{
public:
    explicit IdSet(const QVariantList &ids, const QSqlDatabase &db = database());
    ~IdSet();
    QString select() const;
    bool isEmpty() const { return m_empty; }

    IdSet(const IdSet &) = delete;
    IdSet &operator=(const IdSet &) = delete;

private:
    QSqlDatabase m_db;
    QString m_table;
    bool m_empty = true;
};

// "<what the statement was for>: <driver text>" is left to callers; this gives the driver text alone.
QString driverText(const QSqlError &error);
// SQLite's primary result code of a failure, or -1 when the driver gave none.
int resultCode(const QSqlError &error);
// Throws the failure as DbError with the driver's text and result code.
[[noreturn]] void raise(const QSqlError &error, const QString &sql);

// The cause of a database failure in the user's words, from SQLite's result code and text:
// "数据库文件是只读的…", "磁盘空间已满…", "备注的长度不能超过50个字符", ...
QString cause(int code, const QString &driverText);
// Captions of columns whose names are not the words the user sees (bz → 备注); a column that
// is not named here is shown by its own name.
void setColumnCaptions(const QHash<QString, QString> &captions);

} // namespace Db
