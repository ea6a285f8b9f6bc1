// The benchmark's books: a reproducible ledger of goods-in, goods-out and transfer rows over a
// shop's products, partners, warehouses and staff, written in bulk into a folder that is then kept.
#include "BenchData.h"

#include "Errors.h"
#include "data/U_database.h"
#include "data/Udataconn.h"
#include "db/Db.h"
#include "prompt/Prompt.h"

#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QList>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

namespace BenchData {

// Flushed at once so progress shows during a long generation, and kept on stderr so stdout carries
// only the result lines.
void note(const QString &text)
{
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    std::fflush(stderr);
}

// Takes the vector by value, so sorting leaves the caller's order alone. An even count averages
// the two middle values: {4, 1, 3, 2} sorts to 1 2 3 4 and gives 2.5. The vector must not be
// empty.
double median(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    const size_t n = times.size();
    return n % 2 ? times[n / 2] : (times[n / 2 - 1] + times[n / 2]) / 2;
}

void printMedian(const QString &operation, const std::vector<double> &times)
{
    // The operation name goes out as UTF-8, whereas note uses the local encoding.
    std::printf("bench %s median_ms=%.1f\n", operation.toUtf8().constData(), median(times));
    std::fflush(stdout);
}

namespace {

// Turns this file's UTF-8 literals into QString.
QString u(const char *s) { return QString::fromUtf8(s); }

// Raise whenever the generated books change, so that kept folders are written again.
// 2: transfers between the warehouses. 3: the covering product indexes.
const int DataVersion = 3;
// The mark in the folder's root, holding DataVersion as plain digits; BenchWarehouseStock reads a
// file of the same name to follow the version.
const QString VersionFile = QStringLiteral("bench-data-version");

QStringList words(std::initializer_list<const char *> list)
{
    QStringList out;
    for (const char *w : list)
        out << u(w);
    return out;
}

const QStringList &classes()
{
    static const QStringList list = words({
        "饮料", "零食", "粮油", "调味品", "日用品", "洗护用品", "文具", "五金工具", "电线电缆", "灯具",
        "厨具", "餐具", "纸品", "酒类", "茶叶", "乳制品", "冷冻食品", "糖果", "饼干", "方便食品",
        "干货", "家电配件", "手机配件", "电脑配件", "办公用品", "清洁用品", "床上用品", "服装", "鞋帽", "箱包",
        "玩具", "体育用品", "汽车用品", "宠物用品", "母婴用品", "化妆品", "保健品", "水果", "蔬菜", "肉类",
        "水产", "种子", "化肥", "建材", "涂料", "管件", "卫浴", "劳保用品", "包装材料", "礼品" });
    return list;
}

// Prices are whole cents so that totals, paid and arrears stay exact integers until they are
// bound.
struct Product {
    QString cls, name, spec, code;
    qint64 buyCents = 0, sellCents = 0;
};

struct Row {
    int product = 0;
    qint64 priceCents = 0;
    int qty = 0;
};

// Everything the rows draw from; one seed, so every run of a size writes the same books.
struct World {
    QList<Product> products;
    QStringList suppliers, customers, warehouses, operators, dates, notes;
    // There is one fixed seed, and every draw from pick, chance or rng advances it. Adding,
    // removing or reordering any draw therefore changes every later row, and then DataVersion has
    // to rise.
    std::mt19937_64 rng{ 20190101 };

    // Uniform over 0 to n − 1; n must be at least 1.
    int pick(int n) { return int(std::uniform_int_distribution<int>(0, n - 1)(rng)); }
    bool chance(double p) { return std::uniform_real_distribution<double>(0, 1)(rng) < p; }
};

void buildWorld(World &w)
{
    const QStringList brands = words({ "金源", "华美", "鑫达", "永丰", "宏图", "天意", "利民", "佳禾", "恒通", "福星",
                                       "春晖", "瑞祥", "顺发", "长城", "海燕", "白鹤", "红星", "绿洲", "东方", "南山",
                                       "凯旋", "新光", "百合", "金鹰", "双喜", "吉祥", "康乐", "大众", "万家", "明珠",
                                       "新星", "银河", "青松", "飞跃", "富强", "盛世", "九州", "华夏", "如意", "德胜" });
    const QStringList grades = words({ "精选", "优质", "特级", "经典", "家用", "商用", "加厚", "升级" });
    const QStringList specs = words({ "500g", "1kg", "2.5kg", "250ml*24", "500ml*12", "1.5L", "A4", "12支/盒",
                                      "大号", "中号", "小号", "红色", "蓝色", "白色", "Φ20mm", "2.5平方",
                                      "4平方", "10米/卷", "20只/包", "礼盒装", "散装", "箱装", "6寸", "8寸",
                                      "XL", "L", "M", "标准型", "加强型", "通用型" });
    const QStringList &cls = classes();
    // The class cycles every row, the brand every 50 rows and the grade every 2000. For i below
    // 10000 the three indexes together tell i apart, so each name is distinct; for example, i =
    // 2051 gives class 1, brand 1 and grade 1. The code is 690 followed by i + 1 padded to ten
    // digits, so i = 0 gives 6900000000001.
    for (int i = 0; i < 10000; ++i) {
        Product p;
        p.cls = cls[i % cls.size()];
        p.name = brands[(i / cls.size()) % brands.size()] + grades[(i / (cls.size() * brands.size())) % grades.size()]
                 + p.cls;
        p.spec = specs[w.pick(specs.size())];
        p.code = QStringLiteral("690%1").arg(i + 1, 10, 10, QLatin1Char('0'));
        // Prices from 1 to 5000 yuan, evenly spread on a log scale, as a shop's range is.
        const double logPrice = std::uniform_real_distribution<double>(std::log(100.0), std::log(500000.0))(w.rng);
        // The draw is log-uniform between 100 and 500000 cents, so each tenfold of price gets
        // about as many products; the floor of one cent keeps every price positive.
        p.buyCents = qMax<qint64>(1, std::llround(std::exp(logPrice)));
        // Selling price is 1.1 to 1.6 times the buying price, rounded to the cent.
        p.sellCents = std::llround(double(p.buyCents) * std::uniform_real_distribution<double>(1.1, 1.6)(w.rng));
        w.products << p;
    }

    const QStringList places = words({ "广州", "深圳", "义乌", "温州", "苏州", "杭州", "宁波", "厦门", "泉州", "东莞",
                                       "佛山", "中山", "武汉", "长沙", "成都", "重庆", "西安", "郑州", "济南", "青岛",
                                       "南京", "合肥", "南昌", "福州", "昆明", "贵阳", "沈阳", "天津", "石家庄", "太原" });
    const QStringList trades = words({ "华盛商贸", "鑫源商行", "恒达批发", "永信贸易", "宏发实业", "利丰百货",
                                       "顺通物流", "金桥商贸", "联华供应", "新天地" });
    const QStringList surnames = words({ "张", "王", "李", "赵", "刘", "陈", "杨", "黄", "周", "吴",
                                         "徐", "孙", "胡", "朱", "高", "林", "何", "郭", "马", "罗",
                                         "梁", "宋", "郑", "谢", "韩", "唐", "冯", "于", "董", "萧" });
    const QStringList shops = words({ "记超市", "氏便利店", "家小卖部", "记五金", "记副食", "氏商店", "记批发部",
                                      "家食杂店", "记百货", "氏建材" });
    // Every place joined with every trade gives 300 supplier names, and every surname with every
    // shop ending gives 300 customer names.
    for (const QString &place : places)
        for (const QString &trade : trades)
            w.suppliers << place + trade;
    for (const QString &name : surnames)
        for (const QString &shop : shops)
            w.customers << name + shop;
    w.warehouses = words({ "总仓库", "一号仓库", "二号仓库", "门市仓库", "城东仓库" });
    w.operators = words({ "张伟", "李娜", "王强", "刘洋" });
    w.notes = words({ "促销", "赠品另计", "月结", "样品", "急单" });

    // One yyyy-MM-dd text per day of the range, 2922 in all; every ledger and transfer date is an
    // index into this list.
    for (QDate d(2019, 1, 1); d <= QDate(2026, 12, 31); d = d.addDays(1))
        w.dates << d.toString(QStringLiteral("yyyy-MM-dd"));
}

void writeWarehouses(const World &w)
{
    // One row per warehouse, with operator and phone suffix cycling by index; only the first
    // warehouse is flagged as the default.
    Db::Query q(u("INSERT INTO ckxx (\"仓库名称\", \"负责人\", \"联系电话\", \"仓库地址\", \"默认仓库\", \"备注\") "
                  "VALUES (?, ?, ?, ?, ?, ?)"));
    for (int i = 0; i < w.warehouses.size(); ++i) {
        QSqlQuery &raw = q.raw();
        raw.bindValue(0, w.warehouses[i]);
        raw.bindValue(1, w.operators[i % w.operators.size()]);
        raw.bindValue(2, QStringLiteral("0571-8800%1").arg(i + 1, 4, 10, QLatin1Char('0')));
        raw.bindValue(3, u("工业园区") + QString::number(i + 1) + u("号"));
        raw.bindValue(4, i == 0 ? 1 : 0);
        raw.bindValue(5, QStringLiteral(""));
        q.exec();
    }
}

// One ledger table: dates rise with the rows as they do in a shop's books, with a few days of jitter.
void writeLedger(World &w, bool purchase, qint64 count)
{
    const QString sql = purchase
        ? u("INSERT INTO ypRk (\"商品大类\", \"商品名称\", \"商品规格\", \"商品编码\", \"入库单价\", \"入库数量\", \"合计\", "
            "\"已付金额\", \"欠款金额\", \"供货商\", \"入库人\", \"入库日期\", \"仓库\", \"备注\", \"单据号\") "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
        : u("INSERT INTO ypck (\"商品大类\", \"商品名称\", \"商品规格\", \"商品编码\", \"出库单价\", \"出库数量\", \"合计\", "
            "\"已付金额\", \"欠款金额\", \"客户\", \"出库人\", \"出库日期\", \"仓库\", \"备注\", \"单据号\") "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    const QStringList &partners = purchase ? w.suppliers : w.customers;
    const QString billPrefix = purchase ? QStringLiteral("RK") : QStringLiteral("CK");
    const QString empty = QStringLiteral("");
    const int days = int(w.dates.size());
    const int maxQty = purchase ? 200 : 20;

    Db::Query q(sql);
    QSqlQuery &raw = q.raw();
    for (qint64 i = 0; i < count; ++i) {
        const int pi = w.pick(int(w.products.size()));
        const Product &p = w.products[pi];
        const bool isReturn = w.chance(0.05);
        // About one row in twenty is a return of 1 to 5 units, with negative quantity and total.
        // Other rows take 1 to maxQty units, so purchases run up to 200 and sales up to 20.
        const int qty = isReturn ? -(1 + w.pick(5)) : 1 + w.pick(maxQty);
        const qint64 price = purchase ? p.buyCents : p.sellCents;
        const qint64 total = price * qty;
        // Totals in whole cents, so paid and arrears add up to the total exactly.
        qint64 paid = total;
        // Returns are always fully paid. About one other row in five pays only 0 to 9 tenths,
        // truncated to the cent: a total of 1234 with a draw of 3 pays 370 and owes 864.
        if (!isReturn && w.chance(0.2))
            paid = total * w.pick(10) / 10;
        const qint64 arrears = total - paid;
        // Row i sits at its share of the date list, plus −3 to +3 days, clamped to the list's
        // ends. With 2922 days and 500000 rows, row 250000 lands on day 1461 ± 3.
        const int day = qBound(0, int(i * days / count) + w.pick(7) - 3, days - 1);
        const QString &date = w.dates[day];

        raw.bindValue(0, p.cls);
        raw.bindValue(1, p.name);
        raw.bindValue(2, p.spec);
        raw.bindValue(3, p.code);
        raw.bindValue(4, double(price) / 100.0);
        raw.bindValue(5, double(qty));
        raw.bindValue(6, double(total) / 100.0);
        raw.bindValue(7, double(paid) / 100.0);
        raw.bindValue(8, double(arrears) / 100.0);
        // Partner, operator and warehouse are each drawn afresh for every row.
        raw.bindValue(9, partners[w.pick(int(partners.size()))]);
        raw.bindValue(10, w.operators[w.pick(int(w.operators.size()))]);
        raw.bindValue(11, date);
        raw.bindValue(12, w.warehouses[w.pick(int(w.warehouses.size()))]);
        raw.bindValue(13, w.chance(0.03) ? w.notes[w.pick(int(w.notes.size()))] : empty);
        // About one row in twenty gets a bill number made of the prefix, the date without dashes
        // and a two-digit suffix from 00 to 99.
        raw.bindValue(14, w.chance(0.05) ? billPrefix + QString(date).remove(QLatin1Char('-'))
                                               + QStringLiteral("-%1").arg(w.pick(100), 2, 10, QLatin1Char('0'))
                                         : empty);
        q.exec();
        if ((i + 1) % 100000 == 0)
            note(QStringLiteral("  %1: %2 rows").arg(purchase ? u("ypRk") : u("ypck")).arg(i + 1));
    }
}

// Moves between warehouses: far fewer than ledger rows, as in a shop, but enough that a stock
// lookup for one warehouse meets transfer rows of its product.
void writeTransfers(World &w, qint64 count)
{
    Db::Query q(u("INSERT INTO ckdb (\"商品大类\", \"商品名称\", \"商品规格\", \"商品编码\", \"调出仓库\", \"调入仓库\", "
                  "\"调拨日期\", \"调拨数量\", \"调拨单价\", \"经手人\", \"备注\") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    QSqlQuery &raw = q.raw();
    const int days = int(w.dates.size());
    const int places = int(w.warehouses.size());
    for (qint64 i = 0; i < count; ++i) {
        const Product &p = w.products[w.pick(int(w.products.size()))];
        const int from = w.pick(places);
        // Adding 1 to places − 1 to from, modulo places, never lands back on from. With five
        // warehouses and from = 4, the draws 0 to 3 give to = 0 to 3. At least two warehouses are
        // needed.
        const int to = (from + 1 + w.pick(places - 1)) % places;
        raw.bindValue(0, p.cls);
        raw.bindValue(1, p.name);
        raw.bindValue(2, p.spec);
        raw.bindValue(3, p.code);
        raw.bindValue(4, w.warehouses[from]);
        raw.bindValue(5, w.warehouses[to]);
        // Transfer dates rise evenly with the rows and, unlike the ledger, have no jitter.
        raw.bindValue(6, w.dates[qBound(0, int(i * days / count), days - 1)]);
        raw.bindValue(7, double(1 + w.pick(20)));
        raw.bindValue(8, double(p.buyCents) / 100.0);
        raw.bindValue(9, w.operators[w.pick(int(w.operators.size()))]);
        raw.bindValue(10, QStringLiteral(""));
        q.exec();
    }
}

// A failure of the start-up sequence is only a recorded message; make it an error here.
void openProgramDatabase()
{
    // Messages are recorded while the database is prepared. Any message at all counts as failure,
    // as does a connection left closed.
    Prompt::startRecording();
    U_database::PrepareDatabase();
    const QStringList texts = Prompt::texts();
    Prompt::stopRecording();
    if (!texts.isEmpty() || !Udataconn::adoConn().isOpen())
        throw DbError(QStringLiteral("cannot open %1: %2").arg(Udataconn::databasePath(), texts.join(QStringLiteral("; "))));
}

void generate(const QString &folder, qint64 rows)
{
    // Whatever the folder held is removed first. TALLBOOK_HOME is then set before opening, so the
    // program's start-up code makes its database inside this folder.
    QDir(folder).removeRecursively();
    if (!QDir().mkpath(folder))
        throw FileError(QStringLiteral("cannot create ") + folder);
    qputenv("TALLBOOK_HOME", QFile::encodeName(folder));
    openProgramDatabase();

    QElapsedTimer timer;
    timer.start();
    // Speed over safety: an interrupted run leaves only the scratch folder, which the next run replaces.
    for (const char *pragma : { "PRAGMA journal_mode=OFF", "PRAGMA synchronous=OFF", "PRAGMA cache_size=-262144" }) {
        // A negative cache_size counts kibibytes, so −262144 gives a 256 MiB page cache.
        Db::Query q(QString::fromLatin1(pragma));
        q.exec();
    }
    // Building the lookup indexes once at the end is far quicker than keeping them up row by row.
    QStringList indexes;
    {
        // Indexes whose sql is NULL are the ones SQLite makes for constraints, which cannot be
        // dropped. So only declared indexes on the two ledger tables are listed and dropped.
        Db::Query q(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL "
                                   "AND tbl_name IN ('ypRk', 'ypck')"));
        q.exec();
        while (q.next())
            indexes << q.value(0).toString();
    }
    for (const QString &name : indexes)
        Db::exec(QStringLiteral("DROP INDEX \"%1\"").arg(name));

    World world;
    buildWorld(world);
    {
        // All rows go in one transaction, and the order of the writes fixes which draws each table
        // gets.
        Db::Transaction tx;
        writeWarehouses(world);
        // An odd count gives the extra row to goods-out: 1000001 rows make 500000 purchases and
        // 500001 sales.
        writeLedger(world, true, rows / 2);
        writeLedger(world, false, rows - rows / 2);
        // After the ledger, so the ledger rows stay those of earlier versions of the books.
        writeTransfers(world, qMax<qint64>(1, rows / 200));
        tx.commit();
    }
    note(QStringLiteral("  rows written in %1 s, building indexes").arg(timer.elapsed() / 1000.0, 0, 'f', 1));
    {
        Db::Transaction tx;
        // The indexes are built by the program's own index code in a transaction of their own,
        // once all rows are in.
        U_database::CreateIndexes();
        tx.commit();
    }
    note(QStringLiteral("  generated in %1 s").arg(timer.elapsed() / 1000.0, 0, 'f', 1));
    // Closed before the journal is removed and the mark is written. The mark comes last, so a
    // folder left without it by a failure is never taken as current.
    Udataconn::close();
    // Everything is committed and closed; the journal left by the table creation holds nothing.
    QFile::remove(Udataconn::databasePath() + QStringLiteral("-journal"));
    QFile mark(folder + QLatin1Char('/') + VersionFile);
    if (!mark.open(QIODevice::WriteOnly) || mark.write(QByteArray::number(DataVersion)) < 0)
        throw FileError(QStringLiteral("cannot write ") + mark.fileName());
}

// A kept folder written by another version of the generator holds other books.
bool isCurrent(const QString &folder)
{
    // Current only when the database file exists and the trimmed mark equals DataVersion.
    QFile mark(folder + QLatin1Char('/') + VersionFile);
    return QFile::exists(folder + QLatin1Char('/') + Udataconn::DatabaseFileName) && mark.open(QIODevice::ReadOnly)
           && mark.readAll().trimmed() == QByteArray::number(DataVersion);
}

} // namespace

QString sizeName(qint64 rows)
{
    // Millions are tested first because every multiple of a million is also one of a thousand:
    // 2000000 gives "2m", 250000 "250k" and 1500 "1500", while zero and negatives stay plain.
    if (rows > 0 && rows % 1000000 == 0)
        return QString::number(rows / 1000000) + QLatin1Char('m');
    if (rows > 0 && rows % 1000 == 0)
        return QString::number(rows / 1000) + QLatin1Char('k');
    return QString::number(rows);
}

QString folderFor(qint64 rows)
{
    // One folder per row count under the system temp folder, for example ending in
    // tallbook-bench-1000000.
    return QDir::tempPath() + QStringLiteral("/tallbook-bench-") + QString::number(rows);
}

QString prepare(qint64 rows)
{
    const QString folder = folderFor(rows);
    if (!isCurrent(folder)) {
        // Written aside and renamed when complete, so a kept folder is always a whole one.
        const QString scratch = folder + QStringLiteral(".part");
        note(QStringLiteral("generating %1 ledger rows in %2").arg(rows).arg(folder));
        generate(scratch, rows);
        // The old folder is removed only once the new one is whole, since the rename fails while
        // the target still exists.
        QDir(folder).removeRecursively();
        if (!QDir().rename(scratch, folder))
            throw FileError(QStringLiteral("cannot rename %1 to %2").arg(scratch, folder));
    } else {
        note(QStringLiteral("reusing %1").arg(folder));
    }
    // Set and opened again on both branches, because generate closes its connection and its folder
    // has since been renamed.
    qputenv("TALLBOOK_HOME", QFile::encodeName(folder));
    openProgramDatabase();
    return folder;
}

} // namespace BenchData
