// The shared connection to the database file and the table-exists tests.
// The file is held exclusively from the moment it is opened until the program ends.
#include "data/Udataconn.h"

#include "data/OLEExpExcel.h"
#include "data/Usettings.h"
#include "db/Db.h"
#include "report/XlsxCells.h"
#include "system/System.h"

#include <QFileInfo>
#include <QHash>
#include <QSqlError>
#include <QSqlQuery>

namespace Udataconn {

namespace {
QString g_readOnlyCause;
QString g_openFailureCause;

// The columns whose names are not the words of the screens that fill them.
const QHash<QString, QString> &columnCaptions()
{
    static const QHash<QString, QString> captions = {
        { "bz", "备注" },           { "HKDH", "还款单号" },        { "PeoHYcode", "往来单位" },
        { "djh", "单据号" },        { "HKRQ", "还款日期" },        { "HKJE", "还款金额" },
        { "HDLX", "还款类型" },     { "JSR", "经手人" },           { "userId", "用户名" },
        { "userPass", "密码" },     { "userName", "姓名" },        { "pwd", "密码" },
        { "Peocode", "简称" },      { "PeoTel", "联系电话" },      { "PeoEmail", "电子邮箱" },
        { "PeoQQ", "QQ" },          { "PeoContPeoname", "主联系人" }, { "PeoCompanyname", "公司名" },
        { "PeoAddr", "通讯地址" },  { "Peomobil", "手机" },        { "Peofax", "传真" },
        { "Peowww", "网址" },       { "Peopostcode", "邮编" },     { "Peosex", "性别" },
        { "Peojob", "职务" },       { "Peoywy", "业务员" },        { "PeoMemo", "备注" },
        { "Peotype", "类型" },
    };
    return captions;
}

bool fail(QSqlDatabase &db, QSqlQuery &q, QString *error)
{
    g_openFailureCause = Db::cause(Db::resultCode(q.lastError()), Db::driverText(q.lastError()));
    if (error)
        *error = Db::driverText(q.lastError());
    q.finish();
    db.close();
    return false;
}
}

QString databasePath() { return System::programFile(DatabaseFileName); }

System::BookFiles bookFiles()
{
    // The settings, the grid layouts and the designed templates go along; the database of an
    // older edition counts as books too.
    return { { DatabaseFileName, QStringLiteral("dbOffice.mdb") }, { QFileInfo(Usettings::iniPath()).fileName() },
             { QStringLiteral("cknewcolumn") }, { QStringLiteral("*.chm") } };
}

QString readOnlyCause() { return g_readOnlyCause; }

QString openFailureCause() { return g_openFailureCause; }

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
    g_openFailureCause.clear();
    if (!db.open()) {
        g_openFailureCause = Db::cause(Db::resultCode(db.lastError()), Db::driverText(db.lastError()));
        if (error)
            *error = Db::driverText(db.lastError());
        return false;
    }
    Db::setColumnCaptions(columnCaptions());
    // Reports and exports keep the books' codes as text by the one rule of the export.
    XlsxCells::setTextFieldRule(IsTextExportField);
    g_readOnlyCause.clear();
    QSqlQuery q(db);
    // Helper threads halve the sort of a long list by a column, which the lists do on a title click.
    for (const char *step : { "PRAGMA locking_mode=EXCLUSIVE", "PRAGMA foreign_keys=OFF", "PRAGMA threads=4" })
        if (!q.exec(QString::fromLatin1(step)))
            return fail(db, q, error);
    // Taking the exclusive lock also reads the header, so a file that is not a database fails here.
    // A write that is undone at once shows whether the file and its folder take writes at all,
    // so books that cannot be written are told at start and not at the first add.
    if (q.exec(QStringLiteral("BEGIN EXCLUSIVE"))) {
        if (!q.exec(QStringLiteral("PRAGMA user_version")) || !q.next())
            return fail(db, q, error);
        const int version = q.value(0).toInt();
        q.finish();
        if (q.exec(QStringLiteral("PRAGMA user_version = %1").arg(version))) {
            if (!q.exec(QStringLiteral("COMMIT")))
                return fail(db, q, error);
            return true;
        }
        g_readOnlyCause = Db::cause(Db::resultCode(q.lastError()), Db::driverText(q.lastError()));
        // A full disk or a failed journal may have undone the transaction already, and then the
        // rollback finds none; the books only need to read on.
        q.exec(QStringLiteral("ROLLBACK"));
        q.finish();
        if (!q.exec(QStringLiteral("SELECT count(*) FROM sqlite_master")))
            return fail(db, q, error);
        q.finish();
        return true;
    }
    const int code = Db::resultCode(q.lastError());
    if (code != 8 /* SQLITE_READONLY */)
        return fail(db, q, error);
    // A file that cannot be written is still held: the first read keeps its lock for the whole run.
    g_readOnlyCause = Db::cause(code, Db::driverText(q.lastError()));
    if (!q.exec(QStringLiteral("SELECT count(*) FROM sqlite_master")))
        return fail(db, q, error);
    q.finish();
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
