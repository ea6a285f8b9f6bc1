// The shared connection to the database file and the table-exists tests.
// Every window's queries run on this one connection.
#pragma once

#include <QSqlDatabase>
#include <QString>

#include "system/System.h"

namespace Udataconn {

inline const QString ConnectionName = QStringLiteral("adoConn");
inline const QString DatabaseFileName = QStringLiteral("dbOffice.db");

QString databasePath();          // dbOffice.db in the program folder
// The books' files as the program folder holds them, for the one-time copy of old books at start.
System::BookFiles bookFiles();
QSqlDatabase adoConn();

// Opens the file exclusively: no other process can read or write it while the program runs.
// On failure the connection stays closed and the driver's text is returned in *error.
bool open(QString *error = nullptr);
// Why the last open failed, in the user's words ("数据库文件已损坏", ...).
QString openFailureCause();
void close();
// Why the open file takes no writes (read-only file, folder, full disk), or empty when it does.
QString readOnlyCause();

// Looks the name up among the user tables without regard to case; the connection must be open.
bool TableExists(const QString &name);
// The same test, opening the connection first when it is closed. The connection is left open:
// closing it would give up the exclusive hold on the file.
bool TableExistsWithConnect(const QString &name);

} // namespace Udataconn
