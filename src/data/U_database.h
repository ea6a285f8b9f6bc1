// Creation and upgrade of the database file: the thirteen tables, their seed rows
// and lookup indexes, the header repair at start, and the start-up sequence.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace U_database {

enum class ColumnType { Counter, Varchar, Float, Bit, DateTime, Memo };

struct Column {
    QString name;
    ColumnType type;
    int size = 0;            // characters of a varchar
    bool primaryKey = false; // a key that is not a counter (userinfo.userId)
};

struct Table {
    QString name;
    QList<Column> columns;
};

// The tables in creation order, each with its columns in order.
const QList<Table> &Schema();
const Table *FindTable(const QString &name);  // without regard to case
// The column definition as it goes into CREATE TABLE or ADD COLUMN.
QString ColumnDefinition(const Column &column);
QString CreateTableStatement(const Table &table);

// Gives a legacy dbOffice.mdb the current name, or creates an empty dbOffice.db (mode 0600).
// True only when a new file was made.
bool CreateDatabaseIfMissing();
// Rewrites SQLite's 16-byte signature at the start of the file when it differs; the rest of the
// file is never touched. Does nothing to a missing or empty file, or to one that is not SQLite's.
void RestoreJetHeader(const QString &path);

// The start-up sequence: file, header repair, exclusive open, then the tables (created or upgraded).
// Messages go through the prompt unit; a failing step is shown in the standard error box.
// A file that takes no writes is opened for reading with a warning. False when the file is empty
// (lost books) and the user chose not to start new ones: the program then ends.
bool PrepareDatabase();

// The thirteen tables and the seed rows of a new file, in one transaction.
bool CreateAllTables();
// Brings a file of an earlier layout to the current one; each step is a transaction of its own.
bool UpgradeDatabase();
// The seed rows of the two seeded tables, each only when its table is empty.
void SeedRows();
// The lookup indexes, each only when missing.
void CreateIndexes();

} // namespace U_database
