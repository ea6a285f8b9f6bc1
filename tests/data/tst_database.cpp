// The database file: creation with its tables and seed rows, header repair, exclusive opening,
// the legacy file name and the upgrade of files of earlier layouts.
#include "TestSupport.h"

#include "data/U_database.h"
#include "data/Udataconn.h"
#include "db/Db.h"
#include "grid/DataGrid.h"
#include "report/XlsxCells.h"
#include "prompt/Guard.h"
#include "prompt/Prompt.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

#include <sys/stat.h>

namespace {

// Lists the user tables sorted by name. Tables whose names start with sqlite, such as
// sqlite_sequence created by AUTOINCREMENT, are left out.
QStringList tables()
{
    QStringList names;
    Db::Query q(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite%' ORDER BY name"));
    q.exec();
    while (q.next())
        names << q.value(0).toString();
    return names;
}

// Reads the field names through the program's own connection, in table order. QSqlDatabase::record
// gives an empty record for an unknown table.
QStringList columns(const QString &table)
{
    QStringList names;
    const QSqlRecord rec = Udataconn::adoConn().record(table);
    for (int i = 0; i < rec.count(); ++i)
        names << rec.fieldName(i);
    return names;
}

// The table name is pasted into the SQL text.
int count(const QString &table) { return Db::scalar(QStringLiteral("SELECT count(*) FROM ") + table).toInt(); }

// Builds a file of an earlier layout directly with SQLite, outside the program's connection.
void writeOldFile(const QString &path, const QStringList &statements)
{
    {
        // Uses its own connection named "old", so the program's connection stays untouched.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("old"));
        db.setDatabaseName(path);
        QVERIFY(db.open());
        QSqlQuery q(db);
        for (const QString &s : statements)
            QVERIFY2(q.exec(s), qPrintable(s + q.lastError().text()));
        db.close();
    }
    // The handle was destroyed when the inner block closed, which Qt needs before a connection can
    // be removed.
    QSqlDatabase::removeDatabase(QStringLiteral("old"));
}

} // namespace

// Each test makes its own TestHome, and the program's connection is closed after every test, so
// each start opens only that test's file.
class TestDatabase : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { Udataconn::close(); }

    void firstStartCreatesTheBooks()
    {
        TestHome home;
        // A leftover temp.db is planted to show that the first start removes it.
        QFile stale(home.file("temp.db"));
        QVERIFY(stale.open(QIODevice::WriteOnly));
        stale.write("stale copy");
        stale.close();

        U_database::PrepareDatabase();
        // A first start must raise no prompt at all.
        QVERIFY2(Prompt::records().isEmpty(), qPrintable(Prompt::texts().join('|')));
        QVERIFY(QFile::exists(home.file("dbOffice.db")));
        QVERIFY(!QFile::exists(home.file("temp.db")));
        struct stat st;
        QCOMPARE(::stat(QFile::encodeName(home.file("dbOffice.db")).constData(), &st), 0);
        // The file is created readable and writable by its owner only, checked through POSIX stat.
        QCOMPARE(int(st.st_mode & 0777), 0600);

        // tables() orders with SQLite's binary comparison and QStringList::sort is case-sensitive,
        // so both put DRBG and KhGHS before the lowercase names.
        QStringList expected = { "DRBG", "KhGHS", "ckdb", "ckxx", "cjyhpwd", "cydx", "dxzc",
                                 "hdmc", "hkjl", "userinfo", "ypRk", "ypck", "zjsz" };
        expected.sort();
        QCOMPARE(tables(), expected);
        QCOMPARE(columns("ypck"),
                 QStringList({ "ID", "商品大类", "商品名称", "商品规格", "商品编码", "出库单价", "出库数量", "合计",
                               "已付金额", "欠款金额", "客户", "出库人", "出库日期", "仓库", "是否还款", "备注", "单据号" }));
        QCOMPARE(columns("userinfo").mid(0, 4), QStringList({ "userId", "userPass", "userName", "rkright" }));
        QCOMPARE(columns("userinfo").size(), 20);
        QCOMPARE(columns("userinfo").last(), QStringLiteral("Zxsjright"));
        // No account is seeded, while cydx gets 2 rows and hdmc 13.
        QCOMPARE(count("userinfo"), 0);
        QCOMPARE(count("cydx"), 2);
        QCOMPARE(count("hdmc"), 13);
        QCOMPARE(Db::scalar("SELECT 活动名称 FROM hdmc ORDER BY ID LIMIT 1").toString(), QStringLiteral("经营鼓励资金"));
        QCOMPARE(Db::scalar("SELECT 活动类型 || 活动名称 FROM hdmc ORDER BY ID DESC LIMIT 1").toString(),
                 QStringLiteral("银行支出银行取款"));
        // The lookup ignores case: CKDB finds ckdb, while ckdb2 matches nothing.
        QVERIFY(Udataconn::TableExistsWithConnect("CKDB"));
        QVERIFY(!Udataconn::TableExistsWithConnect("ckdb2"));
    }

    // Opening the books hands the platform what only the books know: which columns hold codes and
    // how wide a column's values run by its title.
    void openBooksHandTheirRulesDown()
    {
        TestHome home;
        U_database::PrepareDatabase();
        // Opening the books installs the code-column and width rules checked below.
        QVERIFY(Udataconn::open());
        // Code, phone and voucher columns are to be kept as text. Sums, amounts and names are not.
        for (const char *code : { "商品编码", "赠品编码", "会员卡号", "手机", "Peomobil", "联系电话", "PeoTel", "单据号", "djh", "HKDH", "商品规格" })
            QVERIFY2(XlsxCells::isTextField(QString::fromUtf8(code)), code);
        for (const char *figure : { "合计", "进货数量", "欠款金额", "商品名称" })
            QVERIFY2(!XlsxCells::isTextField(QString::fromUtf8(figure)), figure);
        const struct {
            const char *title, *widest;
        } widths[] = { { "出货日期", "2026-12-12" }, { "发送时间", "2026-12-12 23:59:59" }, { "利润统计|利润率", "-1000.00%" },
                       { "销售统计|总仓库12月出货金额", "-123456.78" }, { "客户", "城东农贸批发市场" }, { "供货商简称", "城东农贸批发市场" },
                       { "出货人", "超级用户" }, { "还款人", "超级用户" }, { "商品名称", "" }, { "销售数量合计", "" },
                       { "最终收益|采购进货", "-123456.78" }, { "出货单价", "-123456.78" } };
        // Titles with a bar part and plain titles are both checked. Some titles have an empty
        // expected value.
        for (const auto &w : widths)
            QCOMPARE(DataGrid::widestValue(QString::fromUtf8(w.title)), QString::fromUtf8(w.widest));
    }

    void columnsRefuseWhatTheyCannotHold()
    {
        TestHome home;
        U_database::PrepareDatabase();
        // A bit that the insert does not set reads False; text compares without case.
        Db::exec("INSERT INTO userinfo (userId, userPass, userName) VALUES ('Li', 'x', '李四')");
        // A bit column the insert left out reads 0, and 'LI' finds the row stored as 'Li'.
        QCOMPARE(Db::scalar("SELECT rkright FROM userinfo WHERE userId = 'LI'").toInt(), 0);
        // 'li' collides with 'Li' because the key compares without case.
        QVERIFY_THROWS_EXCEPTION(DbError, Db::exec("INSERT INTO userinfo (userId) VALUES ('li')"));
        // 21 ASCII characters are refused while 20 CJK characters, 60 bytes in UTF-8, are
        // accepted, so the limit counts characters.
        QVERIFY_THROWS_EXCEPTION(DbError, Db::exec("INSERT INTO ckxx (仓库名称) VALUES (?)", { QString(21, 'x') }));
        Db::exec("INSERT INTO ckxx (仓库名称) VALUES (?)", { QString(20, QChar(0x4ED3)) });
        // The activity text "name(type)" can exceed what zjsz holds: the row is refused, not cut.
        QVERIFY_THROWS_EXCEPTION(DbError, Db::exec("INSERT INTO zjsz (活动名称) VALUES (?)", { QString(31, 'a') }));
    }

    void damagedHeaderIsRepairedAndRowsKept()
    {
        TestHome home;
        U_database::PrepareDatabase();
        // The 500 rows are spread over values 0 to 499 so the sum check below proves that every
        // row survived.
        for (int i = 0; i < 500; ++i)
            Db::exec("INSERT INTO ypck (商品名称, 出库数量) VALUES (?, ?)", { QStringLiteral("商品%1").arg(i), i });
        // The connection is closed so the raw overwrite of the header hits the file and not open
        // pages.
        Udataconn::close();

        QFile f(home.file("dbOffice.db"));
        QVERIFY(f.open(QIODevice::ReadWrite));
        const QByteArray before = f.readAll();
        f.seek(0);
        // This zeroes the 16-byte format string at the start of the file.
        f.write(QByteArray(16, '\0'));
        f.close();

        U_database::PrepareDatabase();
        QVERIFY2(Prompt::records().isEmpty(), qPrintable(Prompt::texts().join('|')));
        QCOMPARE(count("ypck"), 500);
        // 0 + 1 + … + 499 = 499 × 500 / 2 = 124750.
        QCOMPARE(Db::scalar("SELECT sum(出库数量) FROM ypck").toInt(), 499 * 500 / 2);
        Udataconn::close();
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The restart writes the standard format string back.
        QCOMPARE(f.read(16), QByteArray("SQLite format 3\0", 16));
    }

    void fileThatIsNotSqliteIsLeftAlone()
    {
        TestHome home;
        QFile f(home.file("dbOffice.db"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        // A 16-byte header that is not SQLite's, followed by 4096 filler bytes.
        const QByteArray junk = QByteArray("Standard Jet DB\0", 16) + QByteArray(4096, 'j');
        f.write(junk);
        f.close();

        U_database::PrepareDatabase();
        QVERIFY2(Prompt::texts().contains(QStringLiteral("数据库打开出错!\n数据库文件已损坏")), qPrintable(Prompt::texts().join('|')));
        QVERIFY(f.open(QIODevice::ReadOnly));
        // After the damage prompt the file keeps every byte it had.
        QCOMPARE(f.readAll(), junk);
    }

    void emptyFileIsNotTurnedIntoNewBooksUnasked_data()
    {
        QTest::addColumn<bool>("answer");
        QTest::newRow("keep the file") << false;
        QTest::newRow("new books") << true;
    }

    void emptyFileIsNotTurnedIntoNewBooksUnasked()
    {
        QFETCH(bool, answer);
        TestHome home;
        QFile f(home.file("dbOffice.db"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();

        // PrepareDatabase asks one question that names the 0-byte size, and it returns the answer
        // given.
        Prompt::answerNext(answer);
        QCOMPARE(U_database::PrepareDatabase(), answer);
        QCOMPARE(Prompt::records().size(), 1);
        QCOMPARE(Prompt::records().first().kind, Prompt::Kind::Question);
        QVERIFY(Prompt::lastText().contains(QStringLiteral("0 字节")));
        if (answer) {
            // Yes builds full new books: 13 tables with hdmc seeded.
            QCOMPARE(tables().size(), 13);
            QCOMPARE(count("hdmc"), 13);
        } else {
            // No leaves the connection closed and the file still empty.
            QVERIFY(!Udataconn::adoConn().isOpen());
            QCOMPARE(QFileInfo(f).size(), 0);
        }
    }

    void booksThatTakeNoWritesAreToldAtStart_data()
    {
        QTest::addColumn<bool>("folder");
        QTest::addColumn<QString>("cause");
        QTest::newRow("read-only file") << false << QStringLiteral("数据库文件是只读的，不能写入");
        QTest::newRow("read-only folder") << true << QStringLiteral("无法写入数据库文件所在的文件夹");
    }

    void booksThatTakeNoWritesAreToldAtStart()
    {
        QFETCH(bool, folder);
        QFETCH(QString, cause);
        TestHome home;
        U_database::PrepareDatabase();
        Db::exec("INSERT INTO ckxx (仓库名称) VALUES ('甲')");
        Udataconn::close();
        // Only the prompts from the locked start are counted from here on.
        Prompt::clearRecords();

        // Either the folder or the file itself is made unwritable. The test is skipped where that
        // cannot be done.
        Unwritable lock(folder ? home.path() : home.file("dbOffice.db"));
        if (!lock.active())
            QSKIP("nothing here can make a file unwritable for this user");
        // The start still succeeds and raises exactly one warning that names the cause.
        QVERIFY(U_database::PrepareDatabase());
        QCOMPARE(Prompt::records().size(), 1);
        QCOMPARE(Prompt::records().first().kind, Prompt::Kind::Warning);
        QVERIFY2(Prompt::lastText().contains(cause), qPrintable(Prompt::lastText()));
        // The books still read; a write says why it failed and leaves them as they were.
        QCOMPARE(count("ckxx"), 1);
        Prompt::clearRecords();
        // Guard::write returns false on failure and prompts the failure line followed by the same
        // cause.
        QVERIFY(!Guard::write([] { Db::exec("INSERT INTO ckxx (仓库名称) VALUES ('乙')"); }));
        QCOMPARE(Prompt::lastText(), QStringLiteral("数据处理失败！\n") + cause);
        QCOMPARE(count("ckxx"), 1);
    }

    void failedWritesSayWhyInTheUsersWords()
    {
        TestHome home;
        U_database::PrepareDatabase();
        // A column's own length check names the field the user typed into.
        struct Case {
            const char *sql;
            QString value;
            QString cause;
        };
        // Each case breaks one column's rule. 51 CJK characters fail the 50-character note,
        // hkjl.bz is labelled as the note, PeoCompanyname as the company name, and a NULL userId
        // as an empty user name.
        const Case cases[] = {
            { "INSERT INTO ypck (备注) VALUES (?)", QString(51, QChar(0x5B57)), "备注的长度不能超过50个字符" },
            { "INSERT INTO hkjl (bz) VALUES (?)", QString(51, 'x'), "备注的长度不能超过50个字符" },
            { "INSERT INTO KhGHS (PeoCompanyname) VALUES (?)", QString(41, 'x'), "公司名的长度不能超过40个字符" },
            { "INSERT INTO userinfo (userId) VALUES (?)", QString(), "用户名不能为空" },
        };
        for (const Case &c : cases) {
            Prompt::clearRecords();
            // The null QString in the last case becomes an SQL NULL. Every other case binds its
            // text.
            QVERIFY(!Guard::write([&] { Db::exec(QString::fromUtf8(c.sql), { c.value.isNull() ? QVariant() : c.value }); }));
            QCOMPARE(Prompt::records().size(), 1);
            QCOMPARE(Prompt::lastText(), QStringLiteral("数据处理失败！\n") + c.cause);
            // The driver's own text is kept in the detail, not in the message.
            QVERIFY(Prompt::records().first().detail.contains(QLatin1String("constraint failed")));
        }
        // The standard error box shows the cause; the driver's English stays behind the details.
        Prompt::clearRecords();
        // Guard::run reports without the failure line and names the missing table or field.
        QVERIFY(!Guard::run([] { Db::exec("INSERT INTO nosuchtable VALUES (1)"); }));
        QCOMPARE(Prompt::lastText(), QStringLiteral("数据库文件缺少表或字段"));
        QVERIFY(Prompt::records().first().detail.contains(QLatin1String("nosuchtable")));

        // Failures that cannot be made here on demand, by SQLite's result code.
        QCOMPARE(Db::cause(13, "database or disk is full"), QStringLiteral("磁盘空间已满"));
        QCOMPARE(Db::cause(10, "disk I/O error"), QStringLiteral("读写磁盘出错"));
        QCOMPARE(Db::cause(5, "database is locked"), QStringLiteral("数据库文件正被其他程序使用"));
        QCOMPARE(Db::cause(11, "database disk image is malformed"), QStringLiteral("数据库文件已损坏"));
        QCOMPARE(Db::cause(1, "too many SQL variables"), QStringLiteral("一次处理的记录太多"));
        QCOMPARE(Db::cause(-1, "some driver text"), QStringLiteral("数据库操作失败"));
    }

    void secondConnectionIsShutOut()
    {
        TestHome home;
        U_database::PrepareDatabase();
        {
            QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
            other.setDatabaseName(home.file("dbOffice.db"));
            // A zero busy timeout makes a lock fail at once instead of waiting.
            other.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
            QVERIFY(other.open());
            QSqlQuery q(other);
            // Even a read fails, so the program holds the file exclusively.
            QVERIFY(!q.exec(QStringLiteral("SELECT count(*) FROM hdmc")));
            QVERIFY(!q.exec(QStringLiteral("INSERT INTO hdmc (活动名称) VALUES ('x')")));
            other.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("other"));
        // The refused insert left hdmc at its 13 seeded rows.
        QCOMPARE(count("hdmc"), 13);
    }

    void legacyNameIsTakenOverAndUpgraded()
    {
        TestHome home;
        // The earlier layout is written under the legacy .mdb name.
        writeOldFile(home.file("dbOffice.mdb"),
                     { "CREATE TABLE userinfo (userId TEXT PRIMARY KEY, userPass TEXT, userName TEXT, rkright INTEGER, "
                       "ckright INTEGER, kcright INTEGER, yhright INTEGER)",
                       "INSERT INTO userinfo VALUES ('wang', '1', '王五', 1, 1, 0, 0)",
                       "CREATE TABLE ypck (ID INTEGER PRIMARY KEY AUTOINCREMENT, 商品大类 TEXT, 商品名称 TEXT, "
                       "商品规格 TEXT, 商品编码 TEXT, 出库单价 REAL, 出库数量 REAL, 合计 REAL, 出库人 TEXT, 出库日期 TEXT, 备注 TEXT)",
                       "INSERT INTO ypck (商品名称, 出库单价, 出库数量, 合计) VALUES ('笔', 2.5, 4, 10)",
                       "INSERT INTO ypck (商品名称, 出库单价, 出库数量, 合计) VALUES ('纸', 1, -3, -3)",
                       "CREATE TABLE ypRk (ID INTEGER PRIMARY KEY AUTOINCREMENT, 商品大类 TEXT, 商品名称 TEXT, "
                       "商品规格 TEXT, 商品编码 TEXT, 入库单价 REAL, 入库数量 REAL, 合计 REAL, 入库人 TEXT, 入库日期 TEXT, 备注 TEXT)",
                       "INSERT INTO ypRk (商品名称, 入库单价, 入库数量, 合计) VALUES ('笔', 1.5, 10, 15)",
                       "CREATE TABLE zjsz (ID INTEGER PRIMARY KEY AUTOINCREMENT, 日期 TEXT, 活动名称 TEXT, 往来单位 TEXT, "
                       "金额 REAL, 经手人 TEXT, 备注 TEXT)",
                       "INSERT INTO zjsz (金额) VALUES (8)",
                       "CREATE TABLE KhGHS (PeoId INTEGER PRIMARY KEY AUTOINCREMENT, Peocode TEXT, Peotype TEXT)",
                       "CREATE TABLE hdmc (ID INTEGER PRIMARY KEY AUTOINCREMENT, 活动类型 TEXT, 活动名称 TEXT, 备注 TEXT)",
                       "INSERT INTO hdmc (活动类型, 活动名称) VALUES ('经营收入', '自定')" });

        U_database::PrepareDatabase();
        QVERIFY2(Prompt::records().isEmpty(), qPrintable(Prompt::texts().join('|')));
        // After the takeover, no file is left under the legacy name.
        QVERIFY(!QFile::exists(home.file("dbOffice.mdb")));
        QCOMPARE(tables().size(), 13);
        // A seeded table that already holds rows keeps them alone.
        QCOMPARE(count("hdmc"), 1);
        QCOMPARE(count("cydx"), 2);

        // Sales rows: paid equals the total, the total stays, the warehouse is the main one.
        Db::Query q("SELECT 已付金额, 欠款金额, 合计, 仓库, 是否还款 FROM ypck ORDER BY ID");
        q.exec();
        QVERIFY(q.next());
        // For sales, paid takes the total of 10, arrears stay NULL, the warehouse is the main one
        // and the repaid flag is 0.
        QCOMPARE(q.value(0).toDouble(), 10.0);
        QVERIFY(q.value(1).isNull());
        QCOMPARE(q.value(2).toDouble(), 10.0);
        QCOMPARE(q.value(3).toString(), QStringLiteral("总仓库"));
        QCOMPARE(q.value(4).toInt(), 0);
        QVERIFY(q.next());
        // The return's negative total of -3 is kept.
        QCOMPARE(q.value(2).toDouble(), -3.0);
        // Purchases get arrears 0.0 and paid 15.0. The text shows that both are stored as REAL.
        QCOMPARE(Db::scalar("SELECT 欠款金额 || '/' || 已付金额 || '/' || 仓库 FROM ypRk").toString(),
                 QStringLiteral("0.0/15.0/总仓库"));
        QCOMPARE(Db::scalar("SELECT 仓库 FROM zjsz").toString(), QStringLiteral("总仓库"));
        // The rights columns added by the upgrade start at 0, while rkright keeps its 1.
        QCOMPARE(Db::scalar("SELECT statright + Zxsjright + splrright FROM userinfo").toInt(), 0);
        QCOMPARE(Db::scalar("SELECT rkright FROM userinfo").toInt(), 1);
        QVERIFY(columns("KhGHS").contains("PeoDXTX"));
        QVERIFY(columns("KhGHS").contains("Peoywy"));
        // Columns added by the upgrade hold what they held in the earlier editions.
        QVERIFY_THROWS_EXCEPTION(DbError, Db::exec("INSERT INTO KhGHS (Peomobil) VALUES (?)", { QString(21, '1') }));

        // A second start finds nothing to do but drop an index that an earlier build made.
        const QString before = Db::scalar("SELECT group_concat(sql, ';') FROM sqlite_master").toString();
        // This index is one the start drops, so the schema must match the snapshot again.
        Db::exec("CREATE INDEX ix_ypck_customer_profit ON ypck (商品编码)");
        Udataconn::close();
        U_database::PrepareDatabase();
        QCOMPARE(Db::scalar("SELECT group_concat(sql, ';') FROM sqlite_master").toString(), before);
        // Paid is still 10, so the upgrade of the rows was not applied twice.
        QCOMPARE(Db::scalar("SELECT 已付金额 FROM ypck ORDER BY ID LIMIT 1").toDouble(), 10.0);
    }

    // Rows that kept their arrears in a file without the paid column: paid is what the arrears
    // leave of the total, the total stays, so paid and arrears add up to the total on every row.
    void rowsWithArrearsButNoPaidColumnKeepTheirTotal()
    {
        TestHome home;
        const struct {
            const char *table;
            // Each value list follows 商品名称 in the insert. For example "10, 10, 100, 30" gives
            // total 100 and arrears 30, so paid is 70. A NULL arrears gives paid equal to the
            // total.
            const char *row;   // unit price, quantity, 合计, 欠款金额
            double paid, total;
        } cases[] = {
            { "ypck", "10, 10, 100, 30", 70, 100 },
            { "ypck", "10, 10, 90, 20", 70, 90 },          // sold below the list price
            { "ypck", "10, -10, -100, -100", 0, -100 },    // a return set off against the arrears in full
            { "ypck", "10, -10, -100, -40", -60, -100 },   // partly refunded
            { "ypck", "2.5, 4, 10, NULL", 10, 10 },
            { "ypck", "3.3, 3, 9.9, 0.3", 9.6, 9.9 },
            { "ypRk", "20, 10, 200, 50", 150, 200 },
            { "ypRk", "4, -10, -40, -15", -25, -40 },       // a return partly refunded
            { "ypRk", "2.5, 4, 10, NULL", 10, 10 },
            { "ypRk", "3.3, 3, 9.9, 0.3", 9.6, 9.9 },
            { "ypRk", "0.0125, 3.333, 0.0416625, 0", 0.0416625, 0.0416625 },   // no arrears: paid is the total exactly
        };
        QStringList old = { "CREATE TABLE userinfo (userId TEXT PRIMARY KEY, userPass TEXT, userName TEXT, rkright INTEGER, "
                            "ckright INTEGER, kcright INTEGER, yhright INTEGER)",
                            "CREATE TABLE ypck (ID INTEGER PRIMARY KEY AUTOINCREMENT, 商品大类 TEXT, 商品名称 TEXT, 商品规格 TEXT, "
                            "商品编码 TEXT, 出库单价 REAL, 出库数量 REAL, 合计 REAL, 欠款金额 REAL, 出库人 TEXT, 出库日期 TEXT, 备注 TEXT)",
                            "CREATE TABLE ypRk (ID INTEGER PRIMARY KEY AUTOINCREMENT, 商品大类 TEXT, 商品名称 TEXT, 商品规格 TEXT, "
                            "商品编码 TEXT, 入库单价 REAL, 入库数量 REAL, 合计 REAL, 欠款金额 REAL, 入库人 TEXT, 入库日期 TEXT, 备注 TEXT)" };
        for (const auto &c : cases) {
            // Chooses the sales or purchase price and quantity column names for the insert.
            const bool sales = QLatin1String(c.table) == QLatin1String("ypck");
            old << QStringLiteral("INSERT INTO %1 (商品名称, %2, %3, 合计, 欠款金额) VALUES ('笔', %4)")
                       .arg(c.table, sales ? "出库单价" : "入库单价", sales ? "出库数量" : "入库数量", c.row);
        }
        writeOldFile(home.file("dbOffice.db"), old);

        U_database::PrepareDatabase();
        QVERIFY2(Prompt::records().isEmpty(), qPrintable(Prompt::texts().join('|')));
        Db::Query sales("SELECT 已付金额, 合计, 欠款金额 FROM ypck ORDER BY ID");
        sales.exec();
        Db::Query purchases("SELECT 已付金额, 合计, 欠款金额 FROM ypRk ORDER BY ID");
        purchases.exec();
        for (const auto &c : cases) {
            // Both queries are ordered by ID and rows were inserted in case order, so each case
            // meets its own row.
            Db::Query &q = QLatin1String(c.table) == QLatin1String("ypck") ? sales : purchases;
            QVERIFY(q.next());
            const QString row = QString::fromUtf8(c.table) + ": " + c.row;
            // Paid is compared loosely because 9.9 − 0.3 is not exact in binary. The total must
            // match exactly, and paid plus arrears must match it within 1e-9.
            QVERIFY2(qFuzzyCompare(q.value(0).toDouble(), c.paid), qPrintable(row + " paid " + q.value(0).toString()));
            QVERIFY2(q.value(1).toDouble() == c.total, qPrintable(row));
            QVERIFY2(qAbs(q.value(0).toDouble() + q.value(2).toDouble() - q.value(1).toDouble()) < 1e-9, qPrintable(row));
        }
        // No extra rows were made.
        QVERIFY(!sales.next());
        QVERIFY(!purchases.next());
    }

    void legacyNameIgnoredWhenCurrentFileExists()
    {
        TestHome home;
        U_database::PrepareDatabase();
        Udataconn::close();
        QFile legacy(home.file("dbOffice.mdb"));
        QVERIFY(legacy.open(QIODevice::WriteOnly));
        legacy.write("old");
        legacy.close();
        // When the current file exists, the legacy file is left in place and the existing books
        // are used.
        U_database::PrepareDatabase();
        QVERIFY(QFile::exists(home.file("dbOffice.mdb")));
        QCOMPARE(count("hdmc"), 13);
    }

    void failedCreationIsRolledBackAndRepairedNextStart()
    {
        TestHome home;
        U_database::PrepareDatabase();
        // Simulate a file whose creation stopped early: only a few tables exist.
        Db::exec("DROP TABLE userinfo");
        Db::exec("DROP TABLE ypRk");
        Udataconn::close();
        U_database::PrepareDatabase();
        QVERIFY2(Prompt::records().isEmpty(), qPrintable(Prompt::texts().join('|')));
        QVERIFY(Udataconn::TableExists("userinfo"));
        // TableExists ignores case, so YPRK finds ypRk.
        QVERIFY(Udataconn::TableExists("YPRK"));

        // A transaction that does not reach commit leaves nothing behind.
        try {
            Db::Transaction tx;
            Db::exec("INSERT INTO cydx (短信内容) VALUES ('a')");
            // This throws before commit. Leaving the block without committing undoes the cydx
            // insert, so cydx keeps its 2 seeded rows.
            Db::exec("INSERT INTO nosuchtable VALUES (1)");
            tx.commit();
        } catch (const DbError &) {
        }
        QCOMPARE(count("cydx"), 2);
    }
};

// The test class is declared in this .cpp file, so the moc output is included here for Q_OBJECT.
QTEST_MAIN(TestDatabase)
#include "tst_database.moc"
