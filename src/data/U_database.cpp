// Creation and upgrade of the database file: the thirteen tables, their seed rows
// and lookup indexes, the header repair at start, and the start-up sequence.
#include "data/U_database.h"

#include "data/UUnitCost.h"
#include "data/Udataconn.h"
#include "db/Db.h"
#include "prompt/Guard.h"
#include "prompt/Prompt.h"
#include "system/System.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSqlRecord>

#include <fcntl.h>
#include <unistd.h>

namespace U_database {

namespace {

using T = ColumnType;

Column counter(const char *name) { return { QString::fromUtf8(name), T::Counter, 0, true }; }
Column text(const char *name, int size) { return { QString::fromUtf8(name), T::Varchar, size, false }; }
Column num(const char *name) { return { QString::fromUtf8(name), T::Float, 0, false }; }
Column bit(const char *name) { return { QString::fromUtf8(name), T::Bit, 0, false }; }
Column date(const char *name) { return { QString::fromUtf8(name), T::DateTime, 0, false }; }
Column memo(const char *name) { return { QString::fromUtf8(name), T::Memo, 0, false }; }

QList<Column> productKey()
{
    return { text("商品大类", 30), text("商品名称", 30), text("商品规格", 30), text("商品编码", 30) };
}

QList<Table> buildSchema()
{
    QList<Table> s;
    s << Table{ "dxzc", { counter("ID"), text("序列号", 200), text("密码", 200), text("签名", 200) } };
    s << Table{ "cydx", { counter("ID"), text("短信内容", 255) } };
    s << Table{ "DRBG", { counter("ID"), date("导入日期"), text("导入报告", 200), memo("未知详情"), memo("失败详情") } };
    s << Table{ "ckdb", QList<Column>{ counter("ID"), text("调出仓库", 20), text("调入仓库", 20), date("调拨日期"),
                                       num("调拨数量"), num("调拨单价") }
                            + productKey() + QList<Column>{ text("经手人", 50), text("备注", 50) } };
    s << Table{ "ckxx", { counter("ID"), text("仓库名称", 20), text("负责人", 20), text("联系电话", 20),
                          text("仓库地址", 50), bit("默认仓库"), text("备注", 50) } };
    s << Table{ "cjyhpwd", { text("pwd", 20) } };
    s << Table{ "KhGHS", { Column{ "PeoId", T::Counter, 0, true }, text("Peocode", 20), text("PeoTel", 30),
                           text("PeoEmail", 20), text("PeoQQ", 20), text("PeoContPeoname", 10),
                           text("PeoCompanyname", 40), text("PeoAddr", 60), text("Peomobil", 60), text("Peofax", 60),
                           text("Peowww", 60), text("Peopostcode", 60), text("Peosex", 60), text("Peojob", 60),
                           text("Peoywy", 60), text("PeoMemo", 60), bit("PeoDXTX"), text("Peotype", 2) } };
    Table user{ "userinfo", { Column{ "userId", T::Varchar, 20, true }, text("userPass", 20), text("userName", 20) } };
    for (const char *right : { "rkright", "ckright", "ckdbright", "kcright", "splrright", "yhright", "khglright",
                               "statright", "SZright", "Noeditright", "NoHKright", "Nockqtyhright", "Sjbfright",
                               "Sjhyright", "ggyhright", "dbright", "Zxsjright" })
        user.columns << bit(right);
    s << user;
    s << Table{ "ypck", QList<Column>{ counter("ID") } + productKey()
                            + QList<Column>{ num("出库单价"), num("出库数量"), num("合计"), num("已付金额"),
                                             num("欠款金额"), text("客户", 20), text("出库人", 20), date("出库日期"),
                                             text("仓库", 20), bit("是否还款"), text("备注", 50), text("单据号", 20) } };
    s << Table{ "hdmc", { counter("ID"), text("活动类型", 20), text("活动名称", 20), text("备注", 50) } };
    s << Table{ "zjsz", { counter("ID"), date("日期"), text("活动名称", 30), text("往来单位", 30), num("金额"),
                          text("经手人", 30), text("仓库", 20), text("备注", 35) } };
    s << Table{ "hkjl", { counter("ID"), text("HKDH", 20), text("PeoHYcode", 20), text("djh", 100), date("HKRQ"),
                          num("HKJE"), text("HDLX", 20), text("JSR", 20), text("bz", 50) } };
    s << Table{ "ypRk", QList<Column>{ counter("ID") } + productKey()
                            + QList<Column>{ num("入库单价"), num("入库数量"), num("合计"), num("已付金额"),
                                             num("欠款金额"), text("供货商", 20), text("入库人", 20), date("入库日期"),
                                             text("仓库", 20), bit("是否还款"), text("备注", 50), text("单据号", 20) } };
    return s;
}

QString quoted(const QString &name) { return QLatin1Char('"') + name + QLatin1Char('"'); }

// Lookup indexes: they change no result, only the speed of the lookups while typing and of the lists.
struct Index {
    const char *name;
    const char *table;
    const char *columns;
};
const Index kIndexes[] = {
    { "ix_yprk_code", "ypRk", "\"商品编码\", \"商品规格\", \"仓库\"" },
    // The product key first, then every column the stock and profit sums read, so that each
    // grouped pass walks one index in key order and never visits the table.
    { "ix_yprk_product_sums", "ypRk",
      "\"商品大类\", \"商品名称\", \"商品规格\", \"商品编码\", \"仓库\", \"入库日期\", \"入库数量\", \"合计\"" },
    // For the stock and profit sums: the product key as one text (@key stands for ProductKeyText),
    // then the columns that the sums read, in the order of the index above; once more led by the
    // warehouse, so that the sums over one warehouse read its part alone.
    { "ix_yprk_key_sums", "ypRk",
      "@key, \"仓库\", \"入库日期\", \"入库数量\", \"合计\", \"商品大类\", \"商品名称\", \"商品规格\", \"商品编码\"" },
    { "ix_yprk_warehouse_sums", "ypRk",
      "\"仓库\", @key, \"入库日期\", \"入库数量\", \"合计\", \"商品大类\", \"商品名称\", \"商品规格\", \"商品编码\"" },
    { "ix_yprk_partner_debt", "ypRk", "\"供货商\", \"入库日期\", \"欠款金额\"" },
    { "ix_yprk_date", "ypRk", "\"入库日期\"" },
    { "ix_yprk_warehouse", "ypRk", "\"仓库\"" },
    { "ix_yprk_operator", "ypRk", "\"入库人\"" },
    { "ix_yprk_bill", "ypRk", "\"单据号\"" },
    { "ix_ypck_code", "ypck", "\"商品编码\", \"商品规格\", \"仓库\"" },
    { "ix_ypck_product_sums", "ypck",
      "\"商品大类\", \"商品名称\", \"商品规格\", \"商品编码\", \"仓库\", \"出库日期\", \"出库数量\", \"合计\", \"客户\", \"出库人\"" },
    { "ix_ypck_key_sums", "ypck",
      "@key, \"仓库\", \"出库日期\", \"出库数量\", \"合计\", \"客户\", \"出库人\", \"商品大类\", \"商品名称\", \"商品规格\", \"商品编码\"" },
    { "ix_ypck_warehouse_sums", "ypck",
      "\"仓库\", @key, \"出库日期\", \"出库数量\", \"合计\", \"客户\", \"出库人\", \"商品大类\", \"商品名称\", \"商品规格\", \"商品编码\"" },
    { "ix_ypck_partner_debt", "ypck", "\"客户\", \"出库日期\", \"欠款金额\"" },
    { "ix_ypck_date", "ypck", "\"出库日期\"" },
    { "ix_ypck_warehouse", "ypck", "\"仓库\"" },
    { "ix_ypck_operator", "ypck", "\"出库人\"" },
    { "ix_ypck_bill", "ypck", "\"单据号\"" },
    { "ix_ckdb_code", "ckdb", "\"商品编码\", \"商品规格\"" },
    { "ix_ckdb_product", "ckdb", "\"商品大类\", \"商品名称\", \"商品规格\", \"商品编码\"" },
    // The transfers of a product in the order they were made, as the index above gives them.
    { "ix_ckdb_key_sums", "ckdb",
      "@key, \"ID\", \"调出仓库\", \"调入仓库\", \"调拨日期\", \"调拨数量\", \"商品大类\", \"商品名称\", \"商品规格\", \"商品编码\"" },
    { "ix_ckdb_from", "ckdb", "\"调出仓库\"" },
    { "ix_ckdb_to", "ckdb", "\"调入仓库\"" },
    { "ix_khghs_code", "KhGHS", "\"Peocode\", \"Peotype\"" },
};

const char *const kSmsSeeds[] = {
    "恭祝新老用户新春愉快，财源广进，万事如意!",
    "欢度春节，全场商品享受8折优惠，部分商品买一送一，来店消费均有赠品相送！",
};

const char *const kActivitySeeds[][2] = {
    { "经营收入", "经营鼓励资金" }, { "经营支出", "员工工资" }, { "经营支出", "房租" },
    { "经营支出", "水电费" },       { "经营支出", "税费" },     { "经营支出", "杂费" },
    { "日常支出", "车辆交通" },     { "日常支出", "维修保养" }, { "日常支出", "日常用品" },
    { "日常支出", "医疗保健" },     { "日常收入", "奖金分红收入" }, { "银行存入", "银行存款" },
    { "银行支出", "银行取款" },
};

QSet<QString> columnNames(const QString &table)
{
    QSet<QString> names;
    const QSqlRecord rec = Udataconn::adoConn().record(table);
    for (int i = 0; i < rec.count(); ++i)
        names.insert(rec.fieldName(i).toUpper());
    return names;
}

// One column of an earlier layout: added when missing, then filled. SQLite's REAL is already
// eight bytes, so the old widening of the quantity columns has nothing to do.
struct ColumnStep {
    const char *column;
    const char *definition;   // as it goes after ADD COLUMN
    QList<const char *> fills;
};

struct TableSteps {
    const char *table;
    QList<ColumnStep> steps;
};

QList<TableSteps> upgradeSteps()
{
    QList<TableSteps> all;
    TableSteps partners{ "KhGHS", { { "PeoDXTX", "BIT", {} } } };
    for (const char *c : { "Peomobil", "Peofax", "Peowww", "Peopostcode", "Peosex", "Peojob", "Peoywy" })
        partners.steps << ColumnStep{ c, "VARCHAR20", {} };
    all << partners;
    all << TableSteps{ "zjsz", { { "仓库", "VARCHAR20", { "UPDATE zjsz SET \"仓库\" = '总仓库' WHERE \"仓库\" IS NULL" } } } };
    all << TableSteps{ "ckdb", { { "调拨单价", "FLOAT", {} } } };
    TableSteps users{ "userinfo", {} };
    for (const char *c : { "statright", "ckdbright", "Noeditright", "NoHKright", "Nockqtyhright", "Sjbfright",
                           "Sjhyright", "Zxsjright", "khglright", "ggyhright", "dbright", "SZright", "splrright" })
        users.steps << ColumnStep{ c, "BIT", {} };
    all << users;
    all << TableSteps{ "ckxx", { { "默认仓库", "BIT", {} } } };
    all << TableSteps{ "ypck",
                       { { "是否还款", "BIT", {} },
                         { "欠款金额", "FLOAT", {} },
                         // The total is what the row was sold for and stays; the paid part is what
                         // the arrears leave of it (a return's set-off included), to the money unit.
                         { "已付金额", "FLOAT",
                           { "UPDATE ypck SET \"已付金额\" = round(\"合计\" - iif(\"欠款金额\" IS NULL, 0, \"欠款金额\"), 4)" } },
                         { "单据号", "VARCHAR20", {} },
                         { "仓库", "VARCHAR20", { "UPDATE ypck SET \"仓库\" = '总仓库' WHERE \"仓库\" IS NULL" } },
                         { "客户", "VARCHAR20", {} } } };
    all << TableSteps{ "ypRk",
                       { { "是否还款", "BIT", {} },
                         { "欠款金额", "FLOAT", { "UPDATE ypRk SET \"欠款金额\" = 0" } },
                         // As for sales: the arrears a row kept are the part not yet paid. Without
                         // arrears (a file that lacked both columns has 0 by now) paid is the total
                         // exactly, whatever its decimals.
                         { "已付金额", "FLOAT",
                           { "UPDATE ypRk SET \"已付金额\" = CASE WHEN ifnull(\"欠款金额\", 0) = 0 THEN \"合计\" "
                             "ELSE round(\"合计\" - \"欠款金额\", 4) END" } },
                         { "单据号", "VARCHAR20", {} },
                         { "仓库", "VARCHAR20", { "UPDATE ypRk SET \"仓库\" = '总仓库' WHERE \"仓库\" IS NULL" } },
                         { "供货商", "VARCHAR20", {} } } };
    return all;
}

QString addedColumnDefinition(const QString &column, const QString &kind)
{
    if (kind == QLatin1String("BIT"))
        return ColumnDefinition({ column, T::Bit, 0, false });
    if (kind == QLatin1String("FLOAT"))
        return ColumnDefinition({ column, T::Float, 0, false });
    return ColumnDefinition({ column, T::Varchar, 20, false });
}

const QStringList kUpgradeTableOrder = { "dxzc", "cydx", "DRBG", "cjyhpwd", "hkjl", "CKDB", "ckxx", "hdmc", "zjsz",
                                         "KhGHS", "userinfo", "ypck", "ypRk" };

} // namespace

const QList<Table> &Schema()
{
    static const QList<Table> schema = buildSchema();
    return schema;
}

const Table *FindTable(const QString &name)
{
    for (const Table &t : Schema())
        if (t.name.compare(name, Qt::CaseInsensitive) == 0)
            return &t;
    return nullptr;
}

QString ColumnDefinition(const Column &c)
{
    const QString n = quoted(c.name);
    switch (c.type) {
    case T::Counter:
        return n + QStringLiteral(" INTEGER PRIMARY KEY AUTOINCREMENT");
    case T::Varchar: {
        QString def = n + QStringLiteral(" TEXT COLLATE NOCASE");
        if (c.primaryKey)
            def += QStringLiteral(" NOT NULL PRIMARY KEY");
        return def + QStringLiteral(" CHECK(length(%1) <= %2)").arg(n).arg(c.size);
    }
    case T::Float:
        return n + QStringLiteral(" REAL");
    case T::Bit:
        return n + QStringLiteral(" INTEGER NOT NULL DEFAULT 0");
    case T::DateTime:
    case T::Memo:
        return n + QStringLiteral(" TEXT");
    }
    return n;
}

QString CreateTableStatement(const Table &table)
{
    QStringList defs;
    for (const Column &c : table.columns)
        defs << ColumnDefinition(c);
    return QStringLiteral("CREATE TABLE %1 (%2)").arg(quoted(table.name), defs.join(QStringLiteral(", ")));
}

bool CreateDatabaseIfMissing()
{
    const QString db = Udataconn::databasePath();
    const QString legacy = System::programFile(QStringLiteral("dbOffice.mdb"));
    if (QFile::exists(legacy)) {
        // The rename fails, and nothing else happens, when the current name exists as well.
        QFile::rename(legacy, db);
        return false;
    }
    if (QFile::exists(db))
        return false;
    // An empty file is an empty SQLite database; only the owner may read the books.
    const QByteArray native = QFile::encodeName(db);
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        throw FileError(QStringLiteral("无法创建数据库文件：") + db);
    ::close(fd);
    return true;
}

void RestoreJetHeader(const QString &path)
{
    static const char signature[16] = { 'S', 'Q', 'L', 'i', 't', 'e', ' ', 'f', 'o', 'r', 'm', 'a', 't', ' ', '3', '\0' };
    QFile f(path);
    if (f.size() < 100 || !f.open(QIODevice::ReadWrite | QIODevice::ExistingOnly))
        return;
    const QByteArray head = f.read(100);
    if (head.startsWith(QByteArray(signature, 16)))
        return;
    // Only a file whose header beyond the signature is SQLite's gets the signature back:
    // any other file is left exactly as it is (the fixed payload fractions 64, 32, 32).
    if (head.size() < 100 || uchar(head[21]) != 64 || uchar(head[22]) != 32 || uchar(head[23]) != 32)
        return;
    f.seek(0);
    f.write(signature, 16);
    f.flush();
    ::fsync(f.handle());
}

bool PrepareDatabase()
{
    bool created = false;
    if (!Guard::run([&] { created = CreateDatabaseIfMissing(); }))
        return true;
    // A file of no bytes is books that were lost (a failed copy, a full disk), not a first start:
    // the user decides before empty books take its place.
    const QString path = Udataconn::databasePath();
    if (!created && QFileInfo(path).size() == 0 && QFileInfo(path).isFile()) {
        if (!Prompt::ask(QStringLiteral("数据库文件 %1 是空的（0 字节），原有的账目可能已经丢失。\n"
                                        "要恢复账目，请选“否”退出程序，再用备份替换这个文件。\n"
                                        "要在这个文件里新建一套空账本吗？")
                             .arg(QDir::toNativeSeparators(path))))
            return false;
        created = true;
    }
    // An earlier edition repaired the header through a copy; a copy left behind is stale.
    QFile::remove(System::programFile(QStringLiteral("temp.db")));
    RestoreJetHeader(path);
    QString error;
    if (!Udataconn::open(&error)) {
        // The cause in the user's words under the message; the driver's text stays in the details.
        const QString cause = Udataconn::openFailureCause();
        Prompt::informWithDetail(QStringLiteral("数据库打开出错!") + (cause.isEmpty() ? QString() : QLatin1Char('\n') + cause), error);
        return true;
    }
    const QString readOnly = Udataconn::readOnlyCause();
    if (!readOnly.isEmpty()) {
        // Nothing can be created or upgraded in books that take no writes.
        Prompt::warn(QStringLiteral("数据库文件不能写入：%1。\n本次只能查看账目，任何修改都不能保存。").arg(readOnly));
        return true;
    }
    Guard::run([&] {
        if (created)
            CreateAllTables();
        else
            UpgradeDatabase();
    });
    return true;
}

void SeedRows()
{
    if (!Db::exists(QStringLiteral("SELECT 1 FROM cydx LIMIT 1"))) {
        for (const char *t : kSmsSeeds)
            Db::exec(QStringLiteral("INSERT INTO cydx (\"短信内容\") VALUES (?)"), { QString::fromUtf8(t) });
    }
    if (!Db::exists(QStringLiteral("SELECT 1 FROM hdmc LIMIT 1"))) {
        for (const auto &row : kActivitySeeds)
            Db::exec(QStringLiteral("INSERT INTO hdmc (\"活动类型\", \"活动名称\") VALUES (?, ?)"),
                     { QString::fromUtf8(row[0]), QString::fromUtf8(row[1]) });
    }
}

// Indexes an earlier build made for sums that are now formed otherwise: each only slowed every
// sale and took room in the file.
const char *const kRetiredIndexes[] = { "ix_ypck_customer_profit", "ix_ypck_operator_profit" };

void CreateIndexes()
{
    for (const char *name : kRetiredIndexes)
        Db::exec(QStringLiteral("DROP INDEX IF EXISTS ") + QString::fromLatin1(name));
    // The key text must read exactly as the statements write it, or they cannot use the index.
    const QString key = QLatin1Char('(') + ProductKeyText() + QLatin1Char(')');
    for (const Index &ix : kIndexes)
        Db::exec(QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2 (%3)")
                     .arg(QString::fromLatin1(ix.name), quoted(QString::fromLatin1(ix.table)),
                          QString::fromUtf8(ix.columns).replace(QStringLiteral("@key"), key)));
}

bool CreateAllTables()
{
    // One transaction: a failure never leaves a file with only some of the tables.
    Db::Transaction tx;
    for (const Table &t : Schema())
        Db::exec(CreateTableStatement(t));
    SeedRows();
    CreateIndexes();
    tx.commit();
    return true;
}

bool UpgradeDatabase()
{
    for (const QString &name : kUpgradeTableOrder) {
        if (!Udataconn::TableExistsWithConnect(name))
            Db::exec(CreateTableStatement(*FindTable(name)));
    }
    {
        Db::Transaction tx;
        SeedRows();
        tx.commit();
    }
    for (const TableSteps &table : upgradeSteps()) {
        const QString tableName = QString::fromUtf8(table.table);
        // The column list is read once per table, before any of its statements runs.
        const QSet<QString> present = columnNames(tableName);
        for (const ColumnStep &step : table.steps) {
            const QString column = QString::fromUtf8(step.column);
            if (present.contains(column.toUpper()))
                continue;
            // A column and its fills stand or fall together, so a failed fill is retried next start.
            Db::Transaction tx;
            Db::exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2")
                         .arg(quoted(tableName), addedColumnDefinition(column, QString::fromLatin1(step.definition))));
            for (const char *fill : step.fills)
                Db::exec(QString::fromUtf8(fill));
            tx.commit();
        }
    }
    Db::Transaction tx;
    CreateIndexes();
    tx.commit();
    return true;
}

} // namespace U_database
