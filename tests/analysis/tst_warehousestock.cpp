// Stock per warehouse: the column titles, the stock of each warehouse beside the total, and the
// sheet with its warehouse choice, presets, alarm, wait notice and print.
#include "TestBooks.h"

#include "Books.h"
#include "HostDouble.h"
#include "StockSheets.h"
#include "analysis/UWarehouseStock.h"
#include "analysis/UWarehouseStockSheet.h"
#include "data/U_database.h"
#include "data/Udataconn.h"
#include "data/Ukcdd.h"
#include "db/Db.h"
#include "grid/DataGrid.h"
#include "prompt/Guard.h"
#include "prompt/Prompt.h"
#include "report/GridPrinter.h"
#include "widgets/GlobalWindows.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QStyle>
#include <QtTest>

#include <random>

namespace {

QString u(const char *s) { return QString::fromUtf8(s); }

// Stationery coded `code` and named <code>名 without a spec: bought on 1-2 and sold on 1-3 at no
// cost, moved on 1-4.
template<class Row>
Row stationery(Row row, const QString &code)
{
    // Works for any row builder whose product call returns the same builder, so purchases, sales
    // and transfers all share one key: class 文具, name <code>名, an empty spec and the code. Two
    // products then differ only by code.
    return row.product(u("文具"), code + u("名"), u(""), code);
}
// Leaves the warehouse and the quantity to the caller, who chains them before add().
Books::Goods bought(const QString &code) { return stationery(Books::buy(), code).total(0).on(u("2024-01-02")); }
Books::Goods sold(const QString &code) { return stationery(Books::sell(), code).total(0).on(u("2024-01-03")); }
// A transfer names both warehouses when it is built, so callers chain only the quantity.
Books::Transfer moved(const QString &code, const QString &from, const QString &to)
{
    return stationery(Books::transfer(from, to), code).on(u("2024-01-04"));
}

// The stock of a product in each shown warehouse, by warehouse name, and its total.
QHash<QString, double> stockOf(const WarehouseStock &s, const QString &code, double *total = nullptr)
{
    // Relies on each row's stock list running in step with s.warehouses. A warehouse that is not
    // shown reads as 0 through QHash::value. If several rows carry the code, the last one wins
    // both in the map and in the total. An unknown code leaves *total untouched.
    QHash<QString, double> out;
    for (const WarehouseStockRow &r : s.rows)
        if (r.key[3] == code) {
            for (int i = 0; i < s.warehouses.size(); ++i)
                out.insert(s.warehouses[i], r.stock[i]);
            if (total)
                *total = r.total;
        }
    return out;
}

// Every column, hidden or not, in the grid's order, with group titles kept as "group|name".
QStringList columnTitles(DataGrid *g)
{
    QStringList out;
    for (const GridColumn &c : g->columns())
        out << c.title;
    return out;
}

int rowOf(DataGrid *g, const QString &code)
{
    // Fetches every row first, so a product past the rows loaded so far is still found. Returns
    // the first match, or -1.
    g->fetchAll();
    for (int r = 0; r < g->rowCount(); ++r)
        if (g->value(r, u("商品编码")).toString() == code)
            return r;
    return -1;
}

} // namespace

// The stand-in main window with the sheets these tests drive.
using Host = HostWith<StockSheets>;

// Each test gets fresh books from init and builds its own host through open. The sheet is made
// over the host's WarehouseStock page and is entered with w->open(Opener::WarehouseStock). The
// exceptions are againWhileAListFetches, which drives the sheet without entering it, and the first
// three tests, which call the computation directly.
class TestWarehouseStock : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestBooks> home;
    Host *w = nullptr;
    TWarehouseStockSheet *s = nullptr;

    void open(const QString &login = u("超级用户"))
    {
        // The sheet is built over the host's page before the host is shown. Prompts are then
        // cleared, so a test only sees messages raised by its own steps.
        w = new Host(login);
        s = new TWarehouseStockSheet(*w, w->page(Page::WarehouseStock));
        w->show();
        Prompt::clearRecords();
    }

    DataGrid *grid() const { return s->Grid; }

private slots:
    void init()
    {
        home = std::make_unique<TestBooks>();
        // QB: 总仓库 10 - 3 - 2 moved = 5, 东仓 5 + 2 = 7, total 12. XP: 东仓 1.5 - 1 = 0.5.
        bought(u("QB")).warehouse(u("总仓库")).qty(10).add();
        bought(u("QB")).warehouse(u("东仓")).qty(5).add();
        sold(u("QB")).warehouse(u("总仓库")).qty(3).add();
        moved(u("QB"), u("总仓库"), u("东仓")).qty(2).add();
        bought(u("XP")).warehouse(u("东仓")).qty(1.5).add();
        sold(u("XP")).warehouse(u("东仓")).qty(1).add();
        // CZ lies only in 西仓 and is never sold. Unticking 西仓 therefore leaves it 0 among the
        // chosen warehouses while its all-warehouse total stays 4.
        bought(u("CZ")).warehouse(u("西仓")).qty(4).add();
        // 'kc' holds the stock right and 'no' lacks it. Tests log in by these ids to be let in or
        // refused.
        Db::exec(u("INSERT INTO userinfo (userId, userName, kcright) VALUES ('kc', '库管', 1), ('no', '无权', 0)"));
    }

    void cleanup()
    {
        // Only the host is deleted; s is just forgotten, so no later step can reach a stale sheet.
        delete w;
        w = nullptr;
        s = nullptr;
        home.reset();
    }

    // WarehouseLabel is checked only on the first name. The titles keep the names themselves under
    // the group. Spaces, hyphens and brackets drop out of a label, and a label starting with a
    // digit gains a prefix. A bar inside a name becomes a full-width bar, so the header still
    // splits only at the group bar. "A-1" and "A1" both label as A1, so the titles show the names.
    // "仓 " and "仓" read alike, so the second becomes 仓(2).
    void titles_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("leading digit") << QStringList{ u("1号仓") } << u("XTT1号仓") << QStringList{ u("各仓库库存数|1号仓") };
        QTest::newRow("marks removed") << QStringList{ u(" A-1 (south) ") } << u("A1south") << QStringList{ u("各仓库库存数|A1south") };
        QTest::newRow("empty name") << QStringList{ u("") } << u("") << QStringList{ u("各仓库库存数| ") };
        QTest::newRow("a bar stays one title") << QStringList{ u("东|西") } << u("东|西") << QStringList{ u("各仓库库存数|东｜西") };
        QTest::newRow("labels that collide show their names")
            << QStringList{ u("A-1"), u("A1"), u("B") } << u("A1")
            << QStringList{ u("各仓库库存数|A-1"), u("各仓库库存数|A1"), u("各仓库库存数|B") };
        QTest::newRow("names that read alike are numbered")
            << QStringList{ u("仓 "), u("仓") } << u("仓") << QStringList{ u("各仓库库存数|仓"), u("各仓库库存数|仓(2)") };
    }

    void titles()
    {
        QFETCH(QStringList, names);
        QFETCH(QString, label);
        QFETCH(QStringList, expected);
        QCOMPARE(WarehouseLabel(names.first()), label);
        QCOMPARE(WarehouseStockTitles(names), expected);
    }

    void stockPerWarehouse()
    {
        // Labels that collide, odd characters, a name in another case, a row without a warehouse,
        // and a product that only a transfer names.
        bought(u("AB")).warehouse(u("A-1")).qty(1).add();
        bought(u("AB")).warehouse(u("A1")).qty(4).add();
        bought(u("AB")).warehouse(u("a1")).qty(0.25).add();
        bought(u("AB")).warehouse(u("x');DROP TABLE a--")).qty(2).add();
        bought(u("AB")).warehouse(QVariant(QMetaType::fromType<QString>())).qty(6).add();
        moved(u("YD"), u("西仓"), u("东仓")).qty(1).add();

        // "a1" folds into A1 and the row without a warehouse reads as the empty name, which sorts
        // first, ahead of the Latin and then the Chinese names.
        QCOMPARE(WarehousesOnBooks(), QStringList({ u(""), u("A-1"), u("A1"), u("x');DROP TABLE a--"), u("东仓"),
                                                    u("总仓库"), u("西仓") }));
        WarehouseStockRequest r;
        r.allProducts = true;
        // With allProducts set the product boxes are ignored and every ticked warehouse is
        // computed.
        r.warehouses = WarehousesOnBooks();
        const WarehouseStock all = ComputeWarehouseStock(r);
        double total = 0;
        QCOMPARE(stockOf(all, u("QB"), &total).value(u("总仓库")), 5.0);
        QCOMPARE(stockOf(all, u("QB")).value(u("东仓")), 7.0);
        QCOMPARE(total, 12.0);   // a transfer moves nothing over all warehouses
        const QHash<QString, double> ab = stockOf(all, u("AB"), &total);
        QCOMPARE(ab.value(u("A-1")), 1.0);
        // A1 joins A1's 4 and a1's 0.25. The AB total is 1 + 4.25 + 2 + 6 = 13.25.
        QCOMPARE(ab.value(u("A1")), 4.25);
        QCOMPARE(ab.value(u("x');DROP TABLE a--")), 2.0);
        QCOMPARE(ab.value(u("")), 6.0);
        QCOMPARE(total, 13.25);
        // YD was only moved, 1 from 西仓 to 东仓: -1 in 西仓, +1 in 东仓, 0 over all.
        QCOMPARE(stockOf(all, u("YD"), &total).value(u("西仓")), -1.0);
        QCOMPARE(total, 0.0);
        QStringList order;
        for (const WarehouseStockRow &row : all.rows)
            order << row.key[3];
        // Rows come sorted by key, so codes run in order within the one class 文具.
        QCOMPARE(order, QStringList({ "AB", "CZ", "QB", "XP", "YD" }));

        // A warehouse no longer on the books is left out; the product boxes filter by like.
        r.warehouses = QStringList{ u("西仓"), u("北仓") };
        r.allProducts = false;
        // "q" matches QB without regard to case. 北仓 has no rows on the books and is dropped from
        // the result. QB was never in 西仓, so its one cell is 0.
        r.product.code = u("q");
        const WarehouseStock some = ComputeWarehouseStock(r);
        QCOMPARE(some.warehouses, QStringList{ u("西仓") });
        QCOMPARE(some.rows.size(), 1);
        QCOMPARE(some.rows[0].key[3], u("QB"));
        QCOMPARE(some.rows[0].stock, QList<double>{ 0.0 });
    }

    // "%" and "_" typed into a product box are the characters themselves, not wildcards.
    void productFilterMatchesAsTyped_data()
    {
        // Taken as wildcards, "%" would match all five codes and "A_" would also match AB1. The
        // lists only hold the codes that contain the text as typed.
        QTest::addColumn<QString>("code");
        QTest::addColumn<QStringList>("found");
        QTest::newRow("percent") << "%" << QStringList{ "50%" };
        QTest::newRow("underscore") << "A_" << QStringList{ "A_1" };
        QTest::newRow("backslash") << "\\" << QStringList{ "C\\D" };
        QTest::newRow("plain") << "A" << QStringList{ "AB1", "A_1" };
    }
    void productFilterMatchesAsTyped()
    {
        QFETCH(QString, code);
        QFETCH(QStringList, found);
        for (const char *c : { "A_1", "AB1", "50%", "500", "C\\D" })
            bought(u(c)).warehouse(u("总仓库")).qty(1).add();
        WarehouseStockRequest r;
        r.warehouses = WarehousesOnBooks();
        r.allProducts = false;
        r.product.code = code;
        QStringList codes;
        for (const WarehouseStockRow &row : ComputeWarehouseStock(r).rows)
            codes << row.key[3];
        // Sorted because only the set found matters here, not the order of the rows.
        codes.sort();
        QCOMPARE(codes, found);
    }

    void matchesReference()
    {
        // Generated books: null and empty texts and case variants of one product, warehouses that
        // differ in case or are missing, returns, rows without a quantity, and transfers.
        std::mt19937 random(20240917);
        auto pick = [&](const QVariantList &from) { return from[int(random() % from.size())]; };
        // A null text, standing for a missing value in a column.
        const QVariant none{ QMetaType::fromType<QString>() };
        const QVariantList classes{ u("文具"), u("WJ"), u("wj"), none };
        const QVariantList specs{ u(""), none, u("红"), u("A4") };
        const QVariantList codes{ u("p1"), u("P1"), u("p2"), u("p3"), u("p'4"), none };
        const QVariantList warehouses{ u("东仓"), u("A-1"), u("a-1"), u("A1"), u(""), none, u("x'y") };
        auto quantity = [&]() -> QVariant {
            // One draw in 40 leaves the quantity null. The others run from (1 - 8) * 1.25 = -8.75
            // up to 38.75 plus a fraction under 1, so negative rows act as returns.
            const int r = int(random() % 40);
            return r == 0 ? QVariant(QMetaType::fromType<double>()) : QVariant((r - 8) * 1.25 + (random() % 100) / 100.0);
        };
        for (int i = 0; i < 400; ++i) {
            const QVariantList key{ pick(classes), u("笔"), pick(specs), pick(codes) };
            // Each row goes with equal chance to purchases, sales or transfers. A transfer may
            // leave and enter the same warehouse.
            switch (random() % 3) {
            case 0:
                Db::exec(u("INSERT INTO ypRk (商品大类, 商品名称, 商品规格, 商品编码, 仓库, 入库数量) VALUES (?, ?, ?, ?, ?, ?)"),
                         key + QVariantList{ pick(warehouses), quantity() });
                break;
            case 1:
                Db::exec(u("INSERT INTO ypck (商品大类, 商品名称, 商品规格, 商品编码, 仓库, 出库数量) VALUES (?, ?, ?, ?, ?, ?)"),
                         key + QVariantList{ pick(warehouses), quantity() });
                break;
            default:
                Db::exec(u("INSERT INTO ckdb (商品大类, 商品名称, 商品规格, 商品编码, 调出仓库, 调入仓库, 调拨数量) "
                           "VALUES (?, ?, ?, ?, ?, ?, ?)"),
                         key + QVariantList{ pick(warehouses), pick(warehouses), quantity() });
            }
        }

        // The reference: each warehouse's stock of each product summed on its own, the texts
        // compared as the columns compare them and a missing text read as the empty one.
        const QString same = u("lower(ifnull(t.商品大类, '')) = p.a AND lower(ifnull(t.商品名称, '')) = p.b "
                               "AND lower(ifnull(t.商品规格, '')) = p.c AND lower(ifnull(t.商品编码, '')) = p.d");
        // The warehouse argument is a column name: empty means no warehouse condition. Purchase
        // and sale sums can be rounded to four decimals; transfer sums are not. ifnull turns a
        // product missing from a table into 0.
        auto sum = [&](const QString &table, const QString &qty, const QString &warehouse, bool rounded) {
            const QString where = warehouse.isEmpty() ? same : same + u(" AND lower(ifnull(t.%1, '')) = lower(?)").arg(warehouse);
            return u(rounded ? "ifnull((SELECT round(sum(t.%2), 4) FROM %1 t WHERE %3), 0)" : "ifnull((SELECT sum(t.%2) FROM %1 t WHERE %3), 0)")
                .arg(table, qty, where);
        };
        // Every product key from all three tables, lowered and with null read as empty, including
        // products that only a transfer names.
        const QString products = u("(SELECT DISTINCT lower(ifnull(商品大类, '')) a, lower(ifnull(商品名称, '')) b, "
                                   "lower(ifnull(商品规格, '')) c, lower(ifnull(商品编码, '')) d FROM "
                                   "(SELECT 商品大类, 商品名称, 商品规格, 商品编码 FROM ypRk UNION ALL "
                                   "SELECT 商品大类, 商品名称, 商品规格, 商品编码 FROM ypck UNION ALL "
                                   "SELECT 商品大类, 商品名称, 商品规格, 商品编码 FROM ckdb)) p");
        auto reference = [&](const QString &warehouse) {
            QHash<QString, double> out;
            // A null warehouse asks for the total, purchases less sales, with transfers cancelling
            // out. An empty but non-null name asks for the stock of the unnamed warehouse, where
            // null and empty rows both match. The four bound values fill the ? marks in the order
            // purchases in, transfers in, sales out, transfers out.
            const QString stock = warehouse.isNull()
                                      ? u("round(%1 - %2, 4)").arg(sum(u("ypRk"), u("入库数量"), QString(), true),
                                                                  sum(u("ypck"), u("出库数量"), QString(), true))
                                      : u("round(%1 + %2 - %3 - %4, 4)")
                                            .arg(sum(u("ypRk"), u("入库数量"), u("仓库"), true), sum(u("ckdb"), u("调拨数量"), u("调入仓库"), false),
                                                 sum(u("ypck"), u("出库数量"), u("仓库"), true), sum(u("ckdb"), u("调拨数量"), u("调出仓库"), false));
            const QVariantList bound = warehouse.isNull() ? QVariantList{} : QVariantList{ warehouse, warehouse, warehouse, warehouse };
            // Keys are joined with '|' the way each row's key is joined below, so the two sides
            // can be matched.
            Db::Query q(u("SELECT p.a || '|' || p.b || '|' || p.c || '|' || p.d, %1 FROM %2").arg(stock, products), bound);
            q.exec();
            while (q.next())
                out.insert(q.value(0).toString(), q.value(1).toDouble());
            return out;
        };

        WarehouseStockRequest r;
        r.allProducts = true;
        r.warehouses = WarehousesOnBooks();
        // The generated names A-1 and a-1, A1, x'y and the empty one, together with init's 东仓, 总仓库
        // and 西仓, make 7 names.
        QCOMPARE(r.warehouses.size(), 7);   // A-1 and a-1 are one, a missing name is the empty one
        // The second pass ticks only a-1 and the empty name. Even then every product on the books
        // must appear, with its total over all warehouses.
        for (const QStringList &ticked : { r.warehouses, QStringList{ u("a-1"), u("") } }) {
            r.warehouses = ticked;
            const WarehouseStock stock = ComputeWarehouseStock(r);
            QList<QHash<QString, double>> expected;
            for (const QString &w : stock.warehouses)
                expected << reference(w);
            const QHash<QString, double> total = reference(QString());
            QCOMPARE(stock.rows.size(), total.size());
            for (const WarehouseStockRow &row : stock.rows) {
                const QString key = row.key.join(u("|")).toLower();
                QVERIFY2(total.contains(key), qPrintable(key));
                QVERIFY2(qAbs(row.total - total[key]) < 1e-9, qPrintable(key));
                for (int c = 0; c < stock.warehouses.size(); ++c)
                    QVERIFY2(qAbs(row.stock[c] - expected[c][key]) < 1e-9, qPrintable(key + u(" in ") + stock.warehouses[c]));
            }
        }
    }

    void entering()
    {
        open(u("no"));
        QWidget *before = w->currentSheet();
        w->S.PurchaseMode = 1;
        w->S.SalesMode = 2;
        w->open(Opener::WarehouseStock);
        QCOMPARE(Prompt::texts(), QStringList{ u("对不起，您无此权限") });
        QCOMPARE(w->currentSheet(), before);
        QCOMPARE(w->S.PurchaseMode, 0);   // the modes are left before the right is tested
        QCOMPARE(w->S.SalesMode, 0);
        delete w;

        // Snapshot of the tables before a permitted query, compared at the end of the test.
        const QStringList schema = Db::texts(u("SELECT name FROM sqlite_master ORDER BY name"));
        open(u("kc"));
        w->S.SalesMode = 1;
        w->open(Opener::WarehouseStock);
        QVERIFY(Prompt::texts().isEmpty());
        QCOMPARE(w->currentSheet(), s->Page);
        QCOMPARE(w->S.SalesMode, 0);
        // On entry every warehouse is ticked, so no column for the chosen warehouses' sum appears.
        QCOMPARE(s->warehouses(), QStringList({ u("东仓"), u("总仓库"), u("西仓") }));
        QCOMPARE(s->tickedWarehouses(), s->warehouses());
        QCOMPARE(columnTitles(grid()), QStringList({ u("商品大类"), u("商品名称"), u("商品规格"), u("商品编码"), u("各仓库库存数|东仓"),
                                               u("各仓库库存数|总仓库"), u("各仓库库存数|西仓"), u("所有仓库累计库存数") }));
        QCOMPARE(grid()->rowCount(), 3);
        const int qb = rowOf(grid(), u("QB"));
        // Fields are numbered by position: w0 is 东仓, where QB has 7, and w1 is 总仓库, where QB has
        // 5.
        QCOMPARE(grid()->value(qb, u("w0")).toDouble(), 7.0);
        QCOMPARE(grid()->value(qb, u("w1")).toDouble(), 5.0);
        QCOMPARE(grid()->value(qb, u("所有仓库累计库存数")).toDouble(), 12.0);
        QCOMPARE(grid()->footerText(u("商品大类")), u("合计"));
        // 东仓 holds QB 7 + XP 0.5 = 7.5. Over all products the total is 12 + 0.5 + 4 = 16.5.
        QCOMPARE(grid()->footerText(u("w0")), u("7.5"));
        QCOMPARE(grid()->footerText(u("所有仓库累计库存数")), u("16.5"));
        QVERIFY(FrmKCDD && FrmKCDD->isHidden());
        // The user's file gains no table.
        QCOMPARE(Db::texts(u("SELECT name FROM sqlite_master ORDER BY name")), schema);
    }

    void chosenWarehouses()
    {
        open();
        w->open(Opener::WarehouseStock);
        // Two of three: their sum beside them.
        QTest::keyClick(grid()->view(), Qt::Key_F5);
        QVERIFY(s->FindPanel->isVisible());
        QVERIFY(s->WarehouseGroup->isVisible());
        s->WarehouseItems[2]->setChecked(false);
        // F5 on the panel's button runs the query and closes the panel, while F5 on the grid opens
        // it.
        QTest::keyClick(s->SearchButton, Qt::Key_F5);
        QVERIFY(s->FindPanel->isHidden());
        QCOMPARE(grid()->fields(), QStringList({ u("商品大类"), u("商品名称"), u("商品规格"), u("商品编码"), u("w0"), u("w1"),
                                                 u("查询仓库累计库存数"), u("所有仓库累计库存数") }));
        const int cz = rowOf(grid(), u("CZ"));
        QCOMPARE(grid()->value(cz, u("查询仓库累计库存数")).toDouble(), 0.0);
        QCOMPARE(grid()->value(cz, u("所有仓库累计库存数")).toDouble(), 4.0);
        QCOMPARE(grid()->value(rowOf(grid(), u("QB")), u("查询仓库累计库存数")).toDouble(), 12.0);
        // The sum over 东仓 and 总仓库 is QB 12 + XP 0.5 + CZ 0.
        QCOMPARE(grid()->footerText(u("查询仓库累计库存数")), u("12.5"));

        // None: the key and the total only.
        s->OpenFindClick();
        // F3 in the panel unticks every warehouse.
        QTest::keyClick(s->SearchButton, Qt::Key_F3);
        QVERIFY(s->tickedWarehouses().isEmpty());
        s->SearchClick();
        QCOMPARE(grid()->fields(), QStringList({ u("商品大类"), u("商品名称"), u("商品规格"), u("商品编码"), u("所有仓库累计库存数") }));
        QCOMPARE(grid()->rowCount(), 3);

        // F6 ticks them all again and keeps the product boxes; F7 lists every product.
        s->FindCodeBox->setEditText(u("X"));
        // The code box "X" keeps only XP, whose 东仓 stock is 0.5.
        QTest::keyClick(grid()->view(), Qt::Key_F6);
        QCOMPARE(s->tickedWarehouses().size(), 3);
        QCOMPARE(grid()->rowCount(), 1);
        QCOMPARE(grid()->value(0, u("w0")).toDouble(), 0.5);
        QTest::keyClick(grid()->view(), Qt::Key_F7);
        QCOMPARE(grid()->rowCount(), 3);
        // The preset's all products end with it: the next query keeps to the boxes again.
        s->SearchClick();
        QCOMPARE(grid()->rowCount(), 1);
    }

    void elevenWarehouses()
    {
        // W00 to W10 hold 1 to 11 of KL, so its total is 66. These names sort before the Chinese
        // ones, so they fill columns 4 to 14 in order.
        for (int i = 0; i < 11; ++i)
            bought(u("KL")).warehouse(QStringLiteral("W%1").arg(i, 2, 10, QLatin1Char('0'))).qty(i + 1).add();
        open();
        w->open(Opener::WarehouseStock);
        QCOMPARE(s->warehouses().size(), 14);
        const int kl = rowOf(grid(), u("KL"));
        for (int i = 0; i < 11; ++i) {
            QCOMPARE(columnTitles(grid())[4 + i], QStringLiteral("各仓库库存数|W%1").arg(i, 2, 10, QLatin1Char('0')));
            QCOMPARE(grid()->value(kl, WarehouseStockField(i)).toDouble(), double(i + 1));
        }
        QCOMPARE(grid()->value(kl, u("所有仓库累计库存数")).toDouble(), 66.0);
        // From fourteen warehouses on the notice says the wait is long.
        QVERIFY(FrmKCDD->labdd->text().startsWith(u("由于涉及的仓库较多(累计共14个仓库)")));
        // With 13 warehouses ticked the notice keeps its plain text.
        s->WarehouseItems[0]->setChecked(false);
        s->SearchClick();
        QCOMPARE(FrmKCDD->labdd->text(), u("正在计算中，请等待......."));
        QVERIFY(FrmKCDD->isHidden());
    }

    void sumsShowWhole()
    {
        // A sum of many digits and a long name widen their column; a short one keeps its width.
        bought(u("QB")).warehouse(u("东仓")).qty(987654321.25).add();
        // This name sorts before 东仓, so it takes w0 and moves 东仓 to w1, whose footer then holds
        // 987654321.25 + 7 + 0.5. w3 is 西仓, short in both name and sum, and keeps the default
        // width of 50 scaled to the font.
        bought(u("QB")).warehouse(u("一个名字很长的仓库名称")).qty(1).add();
        open();
        w->open(Opener::WarehouseStock);
        QHeaderView *header = grid()->view()->horizontalHeader();
        const QFontMetrics cells = grid()->view()->fontMetrics();
        const int east = int(grid()->fields().indexOf(u("w1")));
        QCOMPARE(columnTitles(grid())[east], u("各仓库库存数|东仓"));
        QVERIFY(header->sectionSize(east) > cells.horizontalAdvance(grid()->footerText(u("w1"))));
        const int longName = int(grid()->fields().indexOf(u("w0")));
        QVERIFY(header->sectionSize(longName) > header->fontMetrics().horizontalAdvance(u("一个名字很长的仓库名称")));
        QCOMPARE(header->sectionSize(int(grid()->fields().indexOf(u("w3")))), qRound(50 * DataGrid::widthScale(cells)));
    }

    // The group title over the warehouses reads whole, over one warehouse too.
    void groupTitleReadsWhole()
    {
        open();
        w->open(Opener::WarehouseStock);
        QHeaderView *header = grid()->view()->horizontalHeader();
        // The group title's text plus a header margin on each side.
        const int need = header->fontMetrics().horizontalAdvance(u("各仓库库存数"))
                         + 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
        for (const int ticked : { 3, 1 }) {
            s->OpenFindClick();
            // With a single warehouse ticked, its one column must hold the whole group title on
            // its own.
            for (int i = 0; i < s->WarehouseItems.size(); ++i)
                s->WarehouseItems[i]->setChecked(i < ticked);
            s->SearchClick();
            int width = 0;
            for (int i = 0; i < ticked; ++i)
                width += header->sectionSize(int(grid()->fields().indexOf(WarehouseStockField(i))));
            QVERIFY2(width > need, qPrintable(QStringLiteral("%1 warehouses: %2 of %3").arg(ticked).arg(width).arg(need)));
        }
    }

    void againWhileAListFetches()
    {
        // Another list of the books still has rows to fetch: the query runs again and again.
        bought(u("ZZ")).warehouse(u("东仓")).qty(1).add();
        open();
        // A query on purchases is left with rows still to fetch. The checks below need the stock
        // query to run each time and this query to go on reading afterwards.
        Db::Query pending(u("SELECT ID FROM ypRk"));
        pending.exec();
        QVERIFY(pending.next());
        for (int i = 0; i < 3; ++i) {
            Guard::run([this] { s->AllProductsClick(); });
            QCOMPARE(Prompt::texts(), QStringList());
            // QB, XP, CZ and ZZ.
            QCOMPARE(grid()->rowCount(), 4);
        }
        QVERIFY(pending.next());
    }

    void failureClosesTheNotice()
    {
        open();
        w->open(Opener::WarehouseStock);
        // Without the transfers table the query fails. There must be exactly one message, the wait
        // notice must be closed and the grid left empty.
        Db::exec(u("DROP TABLE ckdb"));
        Guard::run([this] { s->SearchClick(); });
        QCOMPARE(Prompt::records().size(), 1);
        QVERIFY(FrmKCDD->isHidden());
        QCOMPARE(grid()->rowCount(), 0);
    }

    void stockAlarm()
    {
        // XP: 5 in 东仓 and -4.5 in 总仓库, 0.5 over all.
        bought(u("XP")).warehouse(u("东仓")).qty(4.5).add();
        sold(u("XP")).warehouse(u("总仓库")).qty(4.5).add();
        open();
        w->open(Opener::WarehouseStock);
        // The alarm is on from the start, and XP's total of 0.5 is below the threshold.
        QVERIFY(s->AlarmCheck->isChecked());
        const int xp = rowOf(grid(), u("XP")), qb = rowOf(grid(), u("QB"));
        QVERIFY(s->alarmed(xp, u("商品编码")));
        QVERIFY(s->alarmed(xp, u("所有仓库累计库存数")));
        // Only the key and the total turn red; 东仓's 5 in w0 does not.
        QVERIFY(!s->alarmed(xp, u("w0")));
        QVERIFY(!s->alarmed(qb, u("商品编码")));
        QCOMPARE(grid()->view()->model()->index(xp, 0).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));

        s->AlarmCountEdit->setText(u("0.4"));
        QVERIFY(!s->alarmed(xp, u("商品编码")));
        s->AlarmCountEdit->setText(u("x"));
        QCOMPARE(Prompt::texts(), QStringList{ u("库存报警数量输入有误,应为数字！") });
        // The refused text leaves 0.4 in force.
        QCOMPARE(s->alarm().threshold(), 0.4);
        s->AlarmCountEdit->setText(u("13"));
        // QB's total of 12 is now below 13.
        QVERIFY(s->alarmed(qb, u("商品编码")));
        s->AlarmCheck->click();
        QVERIFY(!s->AlarmPanel->isEnabled());
        QVERIFY(!s->alarmed(qb, u("商品编码")));
        // Both settings come back with the next query.
        s->AllProductsClick();
        QVERIFY(!s->AlarmCheck->isChecked());
        QCOMPARE(s->AlarmCountEdit->text(), u("13"));
    }

    void print()
    {
        open();
        w->open(Opener::WarehouseStock);
        const GridPrintOptions o = TWarehouseStockSheet::printOptions();
        QCOMPARE(o.title, u("各仓库库存"));
        QVERIFY(o.pageHeader.isEmpty());
        // The footer uses the printer's date and page fields.
        QCOMPARE(o.pageFooter.left, u(" 打印日期:&[Date]"));
        QCOMPARE(o.pageFooter.right, u("&[Page]/&[Pages]"));
        // The print data keeps the "group|name" header of the first warehouse column.
        QCOMPARE(GridPrintData::fromGrid(*grid()).titles.value(4), u("各仓库库存数|东仓"));
        ModalAnswerer answer;
        // F9 opens exactly one modal window, which the answerer closes and counts.
        QTest::keyClick(grid()->view(), Qt::Key_F9);
        QCOMPARE(answer.count(), 1);
    }
};

// Builds the application and runs each test slot, with init before it and cleanup after it.
QTEST_MAIN(TestWarehouseStock)
#include "tst_warehousestock.moc"
