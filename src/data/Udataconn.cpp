// The shared connection to the database file and the table-exists tests.
// The file is held exclusively from the moment it is opened until the program ends.
#include "data/Udataconn.h"

#include "db/Db.h"
#include "system/System.h"

#include <QSqlError>
#include <QSqlQuery>

namespace Udataconn {

QString databasePath() { return System::programFile(DatabaseFileName); }

QSqlDatabase adoConn()
{
    if (!QSqlDatabase::contains(ConnectionName))
        QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), ConnectionName);
    return QSqlDatabase::database(ConnectionName, false);
}

bool open(QString *error)
{
    Db::setDefaultConnectionName(ConnectionName);
    QSqlDatabase db = adoConn();
    if (db.isOpen())
        db.close();
    db.setDatabaseName(databasePath());
    // A locked file must fail at once instead of waiting for a lock that is never released.
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
    if (!db.open()) {
        if (error)
            *error = Db::driverText(db.lastError());
        return false;
    }
    // Taking the exclusive lock also reads the header, so a file that is not a database fails here.
    QSqlQuery q(db);
    const char *const steps[] = { "PRAGMA locking_mode=EXCLUSIVE", "PRAGMA foreign_keys=OFF",
                                  "BEGIN EXCLUSIVE", "COMMIT" };
    for (const char *step : steps) {
        if (!q.exec(QString::fromLatin1(step))) {
            if (error)
                *error = Db::driverText(q.lastError());
            q.finish();
            db.close();
            return false;
        }
    }
    return true;
}

void close()
{
    if (QSqlDatabase::contains(ConnectionName))
        adoConn().close();
}

bool TableExists(const QString &name)
{
    // The tables are listed and compared in upper case, as the lookup has always done.
    Db::Query q(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite!_%' ESCAPE '!'"),
                {}, adoConn());
    q.exec();
    const QString wanted = name.toUpper();
    while (q.next()) {
        if (q.value(0).toString().toUpper() == wanted)
            return true;
    }
    return false;
}

bool TableExistsWithConnect(const QString &name)
{
    if (!adoConn().isOpen()) {
        QString error;
        if (!open(&error))
            throw DbError(error);
    }
    return TableExists(name);
}

} // namespace Udataconn
