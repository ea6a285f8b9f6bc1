// The unit cost chain and the stock and profit query on small books: the chain's steps and null
// rule, the period bounds, the warehouse choice, which products are listed, captions and titles.
#include "Books.h"
#include "TestBooks.h"

#include "analysis/UStockProfit.h"
#include "data/UUnitCost.h"
#include "data/U_database.h"
#include "data/Udataconn.h"
#include "db/Db.h"
#include "data/UPeriodSelector.h"
#include "text/NumberText.h"

#include <QComboBox>
#include <QSqlRecord>
#include <QtTest>

#include <cmath>
#include <map>
#include <optional>
#include <random>

// QTest::addColumn and QFETCH need these types registered as metatypes before they can be used as
// data-table columns in periods_data, listing_data and matchesPerProductComputation_data.
Q_DECLARE_METATYPE(StockPeriod)
Q_DECLARE_METATYPE(StockProfitRequest)

namespace {

// Every warehouse, product, column and caption literal in these tests is Chinese text, so each one
// passes through this UTF-8 conversion.
QString u(const char *s) { return QString::fromUtf8(s); }

// The two named warehouses; buy, sell and request rows use A unless a test names another one.
const QString A = u("一号仓"), B = u("二号仓");

// The key is (class, name, spec, code) with an empty spec and a name made from the code. For
// example, "C1" gives the name 商品C1, and listing_data's product-box cases match on these parts.
ProductKey product(const QString &code) { return { u("测试"), u("商品") + code, QString(""), code }; }

// Rows of product `code`, in 一号仓 unless they name another; a quantity or total may be null.
template<class Row>
Row of(Row row, const QString &code)
{
    const ProductKey k = product(code);
    // The product key is applied last, so the callers only chain the ledger-specific fields onto
    // the builder.
    return row.product(k.cls, k.name, k.spec, k.code);
}

// qty and total are QVariants so a test can write a null column. The random comparison passes a
// typed null double for that.
void buy(const QString &code, QVariant qty, QVariant total, const QString &date, const QString &warehouse = A)
{
    of(Books::buy(), code).qty(qty).total(total).on(date).warehouse(warehouse).add();
}

void sell(const QString &code, QVariant qty, QVariant total, const QString &date, const QString &warehouse = A,
          const QString &customer = u("张三"), const QString &seller = u("李四"))
{
    // The customer and seller are what listing's customer and operator filters match against by
    // substring.
    of(Books::sell(), code).qty(qty).total(total).on(date).warehouse(warehouse).partner(customer).by(seller).add();
}

void move(const QString &code, QVariant qty, const QString &date, const QString &from, const QString &to)
{
    // A transfer row carries a quantity and a date but no total. Its from and to warehouses are
    // fixed by Books::transfer.
    of(Books::transfer(from, to), code).qty(qty).on(date).add();
}

// The third member stays empty for month, day and year. Only rangeOf fills it.
StockPeriod monthOf(int year, int month) { return { TPeriodSelector::ByMonth, MonthRange(year, month), {} }; }
StockPeriod dayOf(const QDate &d) { return { TPeriodSelector::ByDay, DayRange(d), {} }; }
StockPeriod yearOf(int year) { return { TPeriodSelector::ByYear, YearRange(year), {} }; }
StockPeriod rangeOf(const QDate &from, const QDate &to)
{
    // The stored range is half-open, so its end is the day after `to`. It is clamped to `from`, so
    // a backwards range such as 12-31 to 12-01 becomes the empty range [12-31, 12-31). The typed
    // `to` is kept in the third member, which periods_data's caption 2015-12-31至2015-12-01 shows.
    return { TPeriodSelector::ByRange, { from, qMax(from, to.addDays(1)) }, to };
}
// This is a default-constructed period. The tests read it as all time: the caption is 所有时间, and
// expected() skips the date tests unless the item differs from AllTime.
StockPeriod allTime() { return {}; }

using Row = QMap<QString, QVariant>;

// Runs a built statement and returns every result row as a map from column name to value. Tests
// then look up columns by their Chinese names.
QList<Row> rowsOf(const SqlPiece &statement)
{
    Db::Query q(statement.sql, statement.values);
    q.exec();
    QList<Row> rows;
    // The column names come from the record once, before iterating, so each row is filled in
    // column order.
    const QSqlRecord rec = q.raw().record();
    while (q.next()) {
        Row r;
        for (int i = 0; i < rec.count(); ++i)
            r[rec.fieldName(i)] = q.value(i);
        rows << r;
    }
    return rows;
}

// A cell as the grid shows it: empty for null, numbers in their shortest form at 10 places.
QString cell(const QVariant &v)
{
    // A null cell becomes the empty string, so the data tables write "" for a null cost, profit or
    // rate.
    if (v.isNull())
        return QString();
    // Text columns such as 利润率 are compared exactly as the query returns them, with no number
    // formatting.
    if (v.typeId() == QMetaType::QString)
        return v.toString();
    // Rounding at 10 places removes binary noise before formatting. For example, 58/13 computed by
    // SQL and by num() yield the same text.
    return NumberText::format(std::round(v.toDouble() * 1e10) / 1e10);
}

// Expected numbers go through the same rounding and formatting as cell(), so both sides of each
// QCOMPARE are produced the same way.
QString num(double v) { return NumberText::format(std::round(v * 1e10) / 1e10); }
// A profit is the amount less the cost, each at the books' unit of 1/10000.
QString profitOf(double amount, double cost)
{
    // For example, profitOf(40, 4 * 58.0 / 13) subtracts about 17.846 from 40 at the books'
    // precision, instead of printing the raw double difference.
    NumberText::ExactSum difference;
    difference.add(amount);
    difference.remove(cost);
    return NumberText::format(difference.value());
}

// Returns the first row whose 商品编码 equals the code. If there is none, it returns an empty map, so
// every cell() of it is "" and matchesPerProductComputation uses isEmpty() to mean "not listed".
Row rowOf(const QList<Row> &rows, const QString &code)
{
    for (const Row &r : rows)
        if (r.value(u("商品编码")).toString() == code)
            return r;
    return {};
}

QString codesOf(const QList<Row> &rows)
{
    QStringList codes;
    for (const Row &r : rows)
        codes << r.value(u("商品编码")).toString();
    // Sorting makes the comparison independent of the order in which the query returns its rows.
    codes.sort();
    return codes.join(QLatin1Char(' '));
}

// Every other request field keeps its default: no customer, operator, product box, stock sign or
// allProducts. Listing tests then set those fields one at a time.
StockProfitRequest request(const StockPeriod &period, const QString &warehouse)
{
    StockProfitRequest r;
    r.period = period;
    r.warehouse = warehouse;
    return r;
}

// The text of the chain for warehouse A and September 2015, as the product profit query builds it.
UnitCostSpec septemberInA(CostUser user)
{
    // The spec has four parts. The warehouse part limits rows to A. The period part covers
    // September goods in within A (step 1). periodEnd covers goods in before October within A
    // (step 2). The sold part covers September sales in A, which every step is checked against.
    UnitCostSpec s;
    s.user = user;
    s.warehouse.add(u("仓库 = ?"), { A });
    s.period.addRange(u("入库日期"), MonthRange(2015, 9));
    s.period.add(u("仓库 = ?"), { A });
    // The bound is exclusive, matching MonthRange's half-open end. Purchases dated 2015-10-01,
    // such as C8's, stay out of step 2.
    s.periodEnd.add(u("入库日期 < ?"), { QStringLiteral("2015-10-01") });
    s.periodEnd.add(u("仓库 = ?"), { A });
    s.sold.addRange(u("出库日期"), MonthRange(2015, 9));
    s.sold.add(u("仓库 = ?"), { A });
    return s;
}

// One product per rule of the chain; September 2015 in warehouse A is the period.
void chainBooks()
{
    // C1 has 10 units for 50, giving a unit cost of 5. Selling 4 costs 20, for a profit of 32 − 20
    // = 12.
    buy("C1", 10, 50, "2015-09-03");                       // step 1
    sell("C1", 4, 32, "2015-09-20");
    // C2 buys only 3 units in September against 4 sold. Step 2 takes August as well: 13 units for
    // 58 gives 58/13.
    buy("C2", 10, 40, "2015-08-10");                       // step 1 too few, step 2
    buy("C2", 3, 18, "2015-09-10");
    sell("C2", 4, 40, "2015-09-11");
    // In C3 the August buy and return net to zero up to the period end, so step 2 is empty. The
    // warehouse total is also zero. Only the positive purchases in A remain: 10 for 50 gives 5.
    buy("C3", 10, 50, "2015-08-01");                       // all returned: positive purchases in A
    buy("C3", -10, -50, "2015-08-05");
    sell("C3", 2, 20, "2015-09-02");
    // C4 has no purchase in A at all, so the chain falls through to positive purchases in every
    // warehouse: 10 for 70 gives 7, a cost of 14 and a profit of 16.
    buy("C4", 10, 70, "2015-08-01", B);                    // reached A by transfer: all warehouses
    move("C4", 5, "2015-08-02", B, A);
    sell("C4", 2, 30, "2015-09-02");
    sell("C5", 2, 20, "2015-09-02");                       // never bought
    // Only C6's September purchase counts: 5 for 15 gives 3. The August row would pull the average
    // to 4.
    buy("C6", 5, 15, "2015-09-01");                        // no sales: null S1 rejects nothing
    buy("C6", 5, 25, "2015-08-01");
    // C7 has no September purchase. Up to the end the net is −3 units for −20; step 2 fails
    // because −3 < 1 sold. The warehouse total of −3 is not zero, so −20 / −3 = 20/3 is used.
    buy("C7", 5, 20, "2015-07-01");                        // more returned than bought
    buy("C7", -8, -40, "2015-07-02");
    sell("C7", 1, 10, "2015-09-05");
    // C8 buys 2 against 3 sold, so step 1 fails. Step 2 up to September 30 still has 2 units. The
    // warehouse-wide average then includes October: 12 units for 30 gives 2.5.
    buy("C8", 2, 20, "2015-09-01");                        // later purchases stay out of step 2
    sell("C8", 3, 60, "2015-09-02");
    buy("C8", 10, 10, "2015-10-01");
    // In A, C9 has 1 unit for 9 in September, giving a unit cost of 9. Its only sale is in B, so
    // A's row shows no cost or profit.
    buy("C9", 4, 20, "2015-09-01", B);                     // sales in B do not reach A's chain
    buy("C9", 1, 9, "2015-09-01");
    sell("C9", 3, 30, "2015-09-01", B);
}

// Books of the random comparison.
struct LedgerRow {
    // An index from 0 to 14, which becomes the code P00 to P14.
    int product;
    // nullopt stands for a null column, the same way a null QVariant does in buy and sell.
    std::optional<double> qty, total;
    QString date, warehouse, customer, seller, to;   // `to` only for transfers
};

} // namespace

// Each data-driven test opens fresh books, writes its own ledger rows and checks query results by
// column name. captionsAndTitles and typedMonthIsValidated need no books.
class TestStockProfit : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestBooks> m_home;

    // A new TestBooks replaces any previous one. cleanup drops it after each test function.
    void openBooks() { m_home = std::make_unique<TestBooks>(); }

private slots:
    // QtTest calls cleanup after every test function, so the books of one test never reach the
    // next.
    void cleanup() { m_home.reset(); }

    void chainSteps_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("unitCost");
        QTest::addColumn<QString>("cost");
        QTest::addColumn<QString>("profit");
        // The columns are the unit cost from the chain table, then the cost and profit from the
        // stock and profit query for the same product.
        QTest::newRow("period purchases") << "C1" << "5" << "20" << "12";
        // The unit cost is 58/13 ≈ 4.4615, and the cost of the 4 units sold is about 17.846.
        QTest::newRow("too few in period: up to the end") << "C2" << num(58.0 / 13) << num(4 * 58.0 / 13) << profitOf(40, 4 * 58.0 / 13);
        QTest::newRow("all returned: positive in warehouse") << "C3" << "5" << "10" << "10";
        QTest::newRow("transfer only: positive everywhere") << "C4" << "7" << "14" << "16";
        // Nothing was ever bought, so the unit cost is 0, and the profit is the whole sales amount
        // of 20.
        QTest::newRow("never bought: cost 0") << "C5" << "0" << "0" << "20";
        // With no sales the cost and profit cells are null. The chain still shows step 1's 15/5 =
        // 3.
        QTest::newRow("no sales: empty cost, step 1 kept") << "C6" << "3" << "" << "";
        // One unit is sold, so the cost equals the unit cost of 20/3 and the profit is 10 − 20/3.
        QTest::newRow("net negative is not rejected") << "C7" << num(20.0 / 3) << num(20.0 / 3) << profitOf(10, 20.0 / 3);
        QTest::newRow("purchases after the period ignored") << "C8" << "2.5" << "7.5" << "52.5";
        // September purchases in A give 9, while the sale happened in B, so A's cost and profit
        // stay null.
        QTest::newRow("sales of another warehouse") << "C9" << "9" << "" << "";
    }

    // The same product is read twice. First comes its unit cost from UnitCostTable for the
    // ProductProfit user. Then comes its cost and profit from the full query for September in A,
    // whose cost is that unit cost times the units sold.
    void chainSteps()
    {
        QFETCH(QString, code);
        QFETCH(QString, unitCost);
        QFETCH(QString, cost);
        QFETCH(QString, profit);
        openBooks();
        chainBooks();
        const Row chain = rowOf(rowsOf(UnitCostTable(septemberInA(CostUser::ProductProfit))), code);
        QCOMPARE(cell(chain.value(u("单件成本"))), unitCost);
        const Row r = rowOf(rowsOf(BuildStockProfitQuery(request(monthOf(2015, 9), A)).statement), code);
        QCOMPARE(cell(r.value(u("销售成本"))), cost);
        QCOMPARE(cell(r.value(u("利润"))), profit);
    }

    // A sum of more than 4 decimal places rounds to 0 only where the user rounds it.
    void roundingPerUser_data()
    {
        // The user is stored as an int and cast back to CostUser in roundingPerUser.
        QTest::addColumn<int>("user");
        QTest::addColumn<QString>("unitCost");
        // Rounded to 4 places, a purchase of 0.00004 units becomes 0. Every step is then empty and
        // the chain ends at 0.
        QTest::newRow("product profit rounds every sum") << int(CostUser::ProductProfit) << "0";
        // When the period sum is kept, 1 / 0.00004 = 25000. The sale of 0.00003 does not exceed
        // the purchase, so step 1 stands.
        QTest::newRow("customer profit keeps the period sum") << int(CostUser::CustomerProfit) << "25000";
        QTest::newRow("staff performance as customer profit") << int(CostUser::StaffPerformance) << "25000";
        QTest::newRow("business summary as customer profit") << int(CostUser::BusinessProfit) << "25000";
        QTest::newRow("commission rounds nothing") << int(CostUser::StaffCommission) << "25000";
    }

    void roundingPerUser()
    {
        QFETCH(int, user);
        QFETCH(QString, unitCost);
        openBooks();
        // The quantities are chosen below 1/10000 so that only the rounding of the sums decides
        // the result.
        buy("R1", 0.00004, 1, "2015-09-01");
        sell("R1", 0.00003, 2, "2015-09-02");
        const Row r = rowOf(rowsOf(UnitCostTable(septemberInA(CostUser(user)))), "R1");
        QCOMPARE(cell(r.value(u("单件成本"))), unitCost);
    }

    // The period bounds, checked on goods in inside the period and on step 2 of the chain, which
    // reads the goods in up to the period's end: 1 + 2 + 4 up to the end of December gives 7/3.
    void periods_data()
    {
        // In each row, "bought" and "sold" are the period's quantities, "unitCost" is what the
        // period's sales cost per unit, and "kind" and "caption" are the period captions.
        QTest::addColumn<StockPeriod>("period");
        QTest::addColumn<QString>("bought");
        QTest::addColumn<QString>("sold");
        QTest::addColumn<QString>("unitCost");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("caption");
        // December takes 12-01 and 12-31 18:30, so 2 units are bought against 3 sold. Step 1
        // fails, and up to the end 3 units for 7 gives 7/3.
        QTest::newRow("December ends with its last day") << monthOf(2015, 12) << "2" << "3" << num(7.0 / 3) << u("12月") << u("一号仓12月");
        // The purchase at 18:30 still falls inside the day. There is no sale that day, so unitCost
        // is not compared, and the 4 is that purchase's price.
        QTest::newRow("day with a time of day") << dayOf(QDate(2015, 12, 31)) << "1" << "" << "4" << u("日期") << u("一号仓12月31日");
        QTest::newRow("year") << yearOf(2015) << "3" << "3" << num(7.0 / 3) << u("2015年") << u("一号仓2015年");
        // The range ends on the day after 12-31, so the 18:30 purchase is inside it and the
        // figures match December.
        QTest::newRow("range to the last day") << rangeOf(QDate(2015, 12, 1), QDate(2015, 12, 31)) << "2" << "3" << num(7.0 / 3)
                                               << u("时间段") << u("一号仓2015-12-01至2015-12-31");
        // Only the 11-30 purchase falls in this one-day range: 1 unit bought for 1, with no sale.
        QTest::newRow("range of one day") << rangeOf(QDate(2015, 11, 30), QDate(2015, 11, 30)) << "1" << "" << "1"
                                          << u("时间段") << u("一号仓2015-11-30至2015-11-30");
        // The clamped range is empty, so no goods in and no sales are found.
        QTest::newRow("range backwards finds nothing") << rangeOf(QDate(2015, 12, 31), QDate(2015, 12, 1)) << "" << "" << ""
                                                       << u("时间段") << u("一号仓2015-12-31至2015-12-01");
        // All 4 units, bought for 1 + 2 + 4 + 8 = 15, cover the 3 sold, so step 1 gives 15/4 =
        // 3.75.
        QTest::newRow("all time") << allTime() << "4" << "3" << "3.75" << u("所有时间") << u("一号仓所有时间");
    }

    void periods()
    {
        QFETCH(StockPeriod, period);
        QFETCH(QString, bought);
        QFETCH(QString, sold);
        QFETCH(QString, unitCost);
        QFETCH(QString, kind);
        QFETCH(QString, caption);
        openBooks();
        buy("D1", 1, 1, "2015-11-30");
        buy("D1", 1, 2, "2015-12-01");
        buy("D1", 1, 4, "2015-12-31 18:30:00");
        buy("D1", 1, 8, "2016-01-01");
        sell("D1", 3, 300, "2015-12-15");
        StockProfitRequest r = request(period, A);
        // The product box selects D1. The listing tests show that a product box lists a product
        // even without activity in the period.
        r.product.code = "D1";
        const StockProfitQuery q = BuildStockProfitQuery(r);
        const Row row = rowOf(rowsOf(q.statement), "D1");
        QCOMPARE(cell(row.value(u("进货数量"))), bought);
        QCOMPARE(cell(row.value(u("出货数量"))), sold);
        // The unit cost shows through the cost of what was sold, or through the stock value.
        if (!sold.isEmpty())
            QCOMPARE(num(row.value(u("销售成本")).toDouble() / 3), unitCost);
        // The sales caption matches the period caption in every row here.
        QCOMPARE(q.captions.periodKind, kind);
        QCOMPARE(q.captions.periodCaption, caption);
        QCOMPARE(q.captions.salesPeriodCaption, caption);
    }

    // Each row is one warehouse box checked against the same W1 ledger, with all-time figures.
    void warehouses_data()
    {
        QTest::addColumn<QString>("warehouse");
        QTest::addColumn<QStringList>("cells");   // 仓库进货数量 仓库调入数量 仓库调出数量 仓库出货数量 仓库库存数 所有仓库累计库存数
        QTest::addColumn<QString>("caption");
        // A bought 10 and moved 3 out, leaving 7. Across all warehouses, 15 bought less 3 sold
        // leaves 12, because transfers cancel out there.
        QTest::newRow("A") << A << QStringList{ "10", "", "3", "", "7", "12" } << A;
        // B bought 4, received 3 and sold 2, leaving 5.
        QTest::newRow("B") << B << QStringList{ "4", "3", "", "2", "5", "12" } << B;
        // The box is trimmed before it is matched, so " 二号仓 " reads B's rows and its caption is
        // plain 二号仓.
        QTest::newRow("name with blanks") << u(" 二号仓 ") << QStringList{ "4", "3", "", "2", "5", "12" } << B;
        // With all warehouses, every purchase counts, including the unnamed one: 10 + 4 + 1 = 15.
        // Each transfer counts both in and out.
        QTest::newRow("all: transfers both ways") << u("所有仓库") << QStringList{ "15", "3", "3", "3", "12", "12" } << u("所有仓库");
        // An empty box matches the rows whose warehouse is empty: 1 bought and 1 sold leaves 0,
        // and the caption stays empty.
        QTest::newRow("empty box: rows without a name") << QString() << QStringList{ "1", "", "", "1", "0", "12" } << QString();
    }

    void warehouses()
    {
        QFETCH(QString, warehouse);
        QFETCH(QStringList, cells);
        QFETCH(QString, caption);
        openBooks();
        buy("W1", 10, 20, "2015-09-01", A);
        buy("W1", 4, 12, "2015-09-01", B);
        // The empty warehouse name gives the empty-box row something to find.
        buy("W1", 1, 2, "2015-09-01", "");
        move("W1", 3, "2015-09-02", A, B);
        sell("W1", 2, 10, "2015-09-03", B);
        sell("W1", 1, 5, "2015-09-03", "");
        // All time is used so that only the warehouse box, and not the period, changes the
        // figures.
        const StockProfitQuery q = BuildStockProfitQuery(request(allTime(), warehouse));
        const Row r = rowOf(rowsOf(q.statement), "W1");
        QStringList got;
        for (const char *f : { "仓库进货数量", "仓库调入数量", "仓库调出数量", "仓库出货数量", "仓库库存数", "所有仓库累计库存数" })
            got << cell(r.value(u(f)));
        QCOMPARE(got, cells);
        QCOMPARE(q.captions.warehouseCaption, caption);
        // The all-warehouse columns never follow the box.
        QCOMPARE(cell(r.value(u("累计进货数量"))), QStringLiteral("15"));
        QCOMPARE(cell(r.value(u("累计出货数量"))), QStringLiteral("3"));
    }

    // Each request differs from September in A by one setting. The expected codes are sorted to
    // match codesOf.
    void listing_data()
    {
        QTest::addColumn<StockProfitRequest>("req");
        QTest::addColumn<QString>("codes");
        const StockProfitRequest sep = request(monthOf(2015, 9), A);
        // L1 was bought, L2 was sold and L3 was moved out in September in A. L4, L5 and L6 had no
        // activity then, and N1 is dropped for its null class.
        QTest::newRow("activity in period and warehouse") << sep << "L1 L2 L3";
        StockProfitRequest r = sep;
        r.stockAboveZero = r.stockZero = r.stockBelowZero = true;
        QTest::newRow("all three signs: everything with a class") << r << "L1 L2 L3 L4 L5 L6";
        r = sep;
        r.stockBelowZero = true;
        // L2 sold one unit without any purchase, and L5 did the same in August, so both stand at
        // −1.
        QTest::newRow("stock below zero") << r << "L2 L5";
        r = sep;
        r.stockAboveZero = true;
        // L1 stands at 5, L3 at 5 − 1 = 4 and L4 at 5. L6 is 0 in A because it was bought in B.
        QTest::newRow("stock above zero") << r << "L1 L3 L4";
        r = sep;
        r.customer = u(" 王 ");
        // The trimmed 王 matches the customer 老王. L3 counts as well, through its transfer out in
        // the period.
        QTest::newRow("customer: sales to them or transfers out") << r << "L2 L3";
        r = sep;
        r.operatorName = u("赵");
        // 赵 matches the seller 赵六 of the L2 sale.
        QTest::newRow("operator alone") << r << "L2 L3";
        r = sep;
        r.product.code = "L";
        // "L" is a substring of every L code and of no N code.
        QTest::newRow("product box: no activity needed") << r << "L1 L2 L3 L4 L5 L6";
        r = sep;
        r.product.spec = u("大");
        // Only L4's spec was changed to 大号, which contains 大.
        QTest::newRow("specification typed") << r << "L4";
        r = sep;
        r.allProducts = true;
        r.customer = u("王");
        // Although a customer is set, all products also lists N1, whose class is null.
        QTest::newRow("all products ignore every filter") << r << "L1 L2 L3 L4 L5 L6 N1";
    }

    void listing()
    {
        QFETCH(StockProfitRequest, req);
        QFETCH(QString, codes);
        openBooks();
        buy("L1", 5, 10, "2015-09-01");                               // bought in the period
        sell("L2", 1, 10, "2015-09-02", A, u("老王"), u("赵六"));      // sold to 王 by 赵
        buy("L3", 5, 10, "2015-08-01");
        move("L3", 1, "2015-09-03", A, B);                           // moved out in the period
        buy("L4", 5, 10, "2015-08-01");                              // stock, no activity
        // The helpers always write an empty spec, so the spec is set directly in the goods-in
        // table to test the spec box.
        Db::exec(u("UPDATE ypRk SET 商品规格 = '大号' WHERE 商品编码 = 'L4'"));
        sell("L5", 1, 10, "2015-08-01");                             // negative stock, no activity
        buy("L6", 1, 10, "2015-08-01", B);                           // zero stock in A
        buy("N1", 5, 10, "2015-09-01");
        // A null class keeps N1 out of every listing except the one for all products.
        Db::exec(u("UPDATE ypRk SET 商品大类 = NULL WHERE 商品编码 = 'N1'"));
        QCOMPARE(codesOf(rowsOf(BuildStockProfitQuery(req).statement)), codes);
    }

    void rateText_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("rate");
        QTest::addColumn<QString>("profitW");
        // T1 has a unit cost of 4, so 4 units cost 16 against 20 sold, a profit of 4. The rate is
        // 4/20 = 20%, shown with a leading blank because it is not negative.
        QTest::newRow("positive carries a blank") << "T1" << " 20%" << "4";
        // T2 was never bought, so its cost is 0, and a zero sales amount gives 0% rather than a
        // division.
        QTest::newRow("sales amount 0") << "T2" << " 0%" << "0";
        // T3 has a unit cost of 5, so 2 units cost 10 against 8 sold, a profit of −2. The rate is
        // −2/8 = −25%, shown with no blank.
        QTest::newRow("negative") << "T3" << "-25%" << "-2";
        QTest::newRow("no sales: empty") << "T4" << "" << "";
        // T5 sells for 8 what was bought for 7. The rate of 1/8 shows one decimal, 12.5%.
        QTest::newRow("one decimal") << "T5" << " 12.5%" << "1";
    }

    void rateText()
    {
        QFETCH(QString, code);
        QFETCH(QString, rate);
        QFETCH(QString, profitW);
        openBooks();
        buy("T1", 10, 40, "2015-09-01");
        sell("T1", 4, 20, "2015-09-02");
        sell("T2", 2, 0, "2015-09-02");
        buy("T3", 10, 50, "2015-09-01");
        sell("T3", 2, 8, "2015-09-02");
        buy("T4", 10, 50, "2015-09-01");
        buy("T5", 1, 7, "2015-09-01");
        sell("T5", 1, 8, "2015-09-02");
        const Row r = rowOf(rowsOf(BuildStockProfitQuery(request(monthOf(2015, 9), A)).statement), code);
        QCOMPARE(cell(r.value(u("利润率"))), rate);
        QCOMPARE(cell(r.value(u("仓库利润"))), profitW);
    }

    // BuildStockProfitQuery is called only for its captions and titles, so no books are opened.
    void captionsAndTitles()
    {
        // The leading blank of " 总仓库" survives in the period caption but not in the warehouse
        // caption.
        StockProfitRequest r = request(dayOf(QDate(2015, 9, 8)), u(" 总仓库"));
        r.customer = u(" 王 ");
        r.operatorName = u("赵 ");
        StockProfitCaptions c = BuildStockProfitQuery(r).captions;
        // The filter caption joins the trimmed customer and operator with nothing between them.
        QCOMPARE(c.filterCaption, u("王赵"));
        QCOMPARE(c.periodCaption, u(" 总仓库9月8日"));
        QCOMPARE(c.warehouseCaption, u("总仓库"));
        // A title is the group name, then "|", then the filter caption, then the period caption,
        // then the field name, with the trailing 量 of 出货数量 dropped.
        QCOMPARE(StockProfitTitle(u("出货数量"), c), u("销售统计|王赵 总仓库9月8日出货数"));
        QCOMPARE(StockProfitTitle(u("销售成本"), c), u("销售成本统计|王赵 总仓库9月8日销售成本"));
        // Stock titles take only the warehouse caption, with no filter or period.
        QCOMPARE(StockProfitTitle(u("仓库库存数"), c), u("库存统计|总仓库库存数"));
        // A field outside every group keeps its plain name as its title.
        QCOMPARE(StockProfitTitle(u("商品名称"), c), u("商品名称"));
        r.allProducts = true;
        c = BuildStockProfitQuery(r).captions;
        // For all products the filter caption is empty, because the customer and operator filters
        // do not apply.
        QCOMPARE(c.filterCaption, QString());
        QCOMPARE(StockProfitTitle(u("利润"), c), u("利润统计| 总仓库9月8日利润"));
        // The random comparison checks every field after the first four, so expected() must supply
        // an entry for each of the other 27.
        QCOMPARE(StockProfitFields().size(), 31);
    }

    void typedMonthIsValidated()
    {
        TPeriodSelector selector(u("RB_SeltimeTypeXstj"), {}, {}, TPeriodSelector::ByMonth);
        selector.MonthBox->setEditText(QStringLiteral("13"));
        // Month 13 is rejected with AppError rather than turned into a date.
        QVERIFY_THROWS_EXCEPTION(AppError, StockPeriodOf(selector));
        selector.MonthBox->setEditText(QStringLiteral("12"));
        selector.YearBox->setEditText(QStringLiteral("2015"));
        const StockPeriod p = StockPeriodOf(selector);
        QCOMPARE(p.range.from, QDate(2015, 12, 1));
        // The typed month gives a half-open range: December 2015 ends at 2016-01-01.
        QCOMPARE(p.range.to, QDate(2016, 1, 1));
    }

    // The set-based figures equal those of a plain computation per product on random books.
    void matchesPerProductComputation_data()
    {
        QTest::addColumn<StockProfitRequest>("req");
        // Each request covers a different combination of period kind, warehouse box, customer
        // filter and stock signs over the same random books.
        QTest::newRow("month in A") << request(monthOf(2015, 6), A);
        QTest::newRow("year, all warehouses") << request(yearOf(2015), u("所有仓库"));
        // An empty box combined with a range exercises expected()'s rule that period sums ignore
        // the warehouse while warehouse sums use the unnamed rows.
        QTest::newRow("range, empty box") << request(rangeOf(QDate(2015, 3, 10), QDate(2015, 8, 20)), QString());
        StockProfitRequest r = request(monthOf(2015, 5), B);
        r.customer = u("甲");
        QTest::newRow("customer filter") << r;
        r = request(allTime(), A);
        r.stockAboveZero = r.stockBelowZero = true;
        QTest::newRow("all time, stock signs") << r;
    }

    void matchesPerProductComputation()
    {
        QFETCH(StockProfitRequest, req);
        openBooks();
        // The fixed seed makes the 400 rows, and any failure, repeat from run to run.
        std::mt19937 rng(42);
        auto pick = [&](int n) { return int(std::uniform_int_distribution<int>(0, n - 1)(rng)); };
        const QStringList places{ A, B, u("三号仓"), QString("") };
        const QStringList customers{ u("甲店"), u("乙店"), u("丙甲") };
        QList<LedgerRow> ins, outs, moves;
        for (int i = 0; i < 400; ++i) {
            // Values 0–4 write goods in, 5–8 write sales and 9 writes a transfer, so roughly half,
            // four tenths and one tenth of the rows.
            const int table = pick(10);
            LedgerRow row;
            row.product = pick(15);
            // The quantity runs from 0.01 to 9.00 and is negative about one time in eight.
            const double q = (pick(900) + 1) / 100.0 * (pick(8) == 0 ? -1 : 1);
            // About one quantity in 40 is null, and about one total in 50.
            row.qty = pick(40) == 0 ? std::nullopt : std::optional<double>(q);
            // The total is the quantity times a price from 0.01 to 50.00, rounded to cents.
            row.total = pick(50) == 0 ? std::nullopt : std::optional<double>(std::round(q * (pick(5000) + 1)) / 100.0);
            // The dates are ISO texts from 2015-01-01 to 2015-12-31.
            row.date = QDate(2015, 1, 1).addDays(pick(365)).toString(Qt::ISODate);
            row.warehouse = places[pick(4)];
            row.customer = customers[pick(3)];
            row.seller = u("员工") + QString::number(pick(2));
            const QString code = QStringLiteral("P%1").arg(row.product, 2, 10, QLatin1Char('0'));
            // A null becomes a QVariant of type double holding no value, not an invalid QVariant.
            auto opt = [](const std::optional<double> &v) { return v ? QVariant(*v) : QVariant(QMetaType(QMetaType::Double)); };
            if (table < 5) {
                ins << row;
                buy(code, opt(row.qty), opt(row.total), row.date, row.warehouse);
            } else if (table < 9) {
                outs << row;
                sell(code, opt(row.qty), opt(row.total), row.date, row.warehouse, row.customer, row.seller);
            } else {
                // Taking the index plus 1 or 2, mod 3, always gives a named warehouse other than
                // the source. For example, from A (0) it gives B or 三号仓, and from "" (3) it gives
                // B or 三号仓.
                row.to = places[(places.indexOf(row.warehouse) + 1 + pick(2)) % 3];
                moves << row;
                move(code, opt(row.qty), row.date, row.warehouse, row.to);
            }
        }

        const QList<Row> got = rowsOf(BuildStockProfitQuery(req).statement);
        const QStringList fields = StockProfitFields();
        int listed = 0;
        for (int p = 0; p < 15; ++p) {
            const QString code = QStringLiteral("P%1").arg(p, 2, 10, QLatin1Char('0'));
            // expected() returns nullopt when the product should not be listed. The query's row
            // must then be absent as well.
            const std::optional<std::map<QString, QString>> want = expected(req, p, ins, outs, moves);
            const Row row = rowOf(got, code);
            QCOMPARE(row.isEmpty(), !want.has_value());
            if (!want)
                continue;
            ++listed;
            // Fields after the first four are compared. The failure message names the code, the
            // field and both values.
            for (const QString &f : fields.mid(4))
                QVERIFY2(cell(row.value(f)) == want->at(f),
                         qPrintable(QStringLiteral("%1 %2: %3, expected %4").arg(code, f, cell(row.value(f)), want->at(f))));
        }
        // Rows for codes outside P00–P14, or duplicates, would make the sizes differ.
        QCOMPARE(got.size(), listed);
        // This keeps a request that lists nothing from passing without comparing any figure.
        QVERIFY(listed > 0);
    }

private:
    using Opt = std::optional<double>;

    // Rounds to the given number of decimal places. A null stays null.
    static Opt round(Opt v, int places)
    {
        if (!v)
            return v;
        const double f = std::pow(10.0, places);
        return std::round(*v * f) / f;
    }

    // The sum over the rows that meet `keep`: null without such rows; a null quantity counts as
    // 0 when `orZero`, else a group of null quantities is null.
    template <class Keep>
    static Opt sum(const QList<LedgerRow> &rows, int product, bool quantity, bool orZero, Keep keep)
    {
        // any records that at least one row matched, even if all of its values were null.
        bool any = false;
        Opt total;
        for (const LedgerRow &r : rows) {
            if (r.product != product || !keep(r))
                continue;
            any = true;
            const Opt v = quantity ? r.qty : r.total;
            if (v)
                total = total.value_or(0) + *v;
        }
        // A group of matching rows whose quantities are all null gives 0 when orZero is set. With
        // no matching rows, the result is null either way.
        if (any && orZero && !total)
            return 0.0;
        return total;
    }

    // Straight from the definitions: every sum of one product on its own, the chain with
    // three-valued tests, and the listing conditions; none when the product is not listed.
    static std::optional<std::map<QString, QString>> expected(const StockProfitRequest &req, int p, const QList<LedgerRow> &ins,
                                                              const QList<LedgerRow> &outs, const QList<LedgerRow> &moves)
    {
        // named is tested before trimming. An empty box leaves the period sums unrestricted, while
        // the warehouse sums compare against the empty name.
        const bool named = !req.warehouse.isEmpty();
        const QString w = req.warehouse.trimmed();
        const bool all = w == u("所有仓库");
        const auto inW = [&](const QString &place) { return all || place == w; };
        const auto periodW = [&](const QString &place) { return !named || inW(place); };
        const bool timed = req.period.item != TPeriodSelector::AllTime;
        const QString from = DateText(req.period.range.from), to = DateText(req.period.range.to);
        // Dates are compared as text in a half-open range, so 2015-12-31 lies inside a December
        // that ends at "2016-01-01".
        const auto inPeriod = [&](const QString &d) { return !timed || (d >= from && d < to); };
        const auto untilEnd = [&](const QString &d) { return !timed || d < to; };
        // The part is trimmed and matched as a substring, so an empty part matches any text.
        const auto like = [](const QString &text, const QString &part) { return text.contains(part.trimmed()); };
        // Period sales are also filtered by customer and operator. Goods in and transfers are not.
        const auto sold = [&](const LedgerRow &r) {
            return inPeriod(r.date) && periodW(r.warehouse) && (req.customer.isEmpty() || like(r.customer, req.customer))
                   && (req.operatorName.isEmpty() || like(r.seller, req.operatorName));
        };
        const auto any = [](const LedgerRow &) { return true; };
        // A null or non-positive quantity is not a positive purchase.
        const auto pos = [](const LedgerRow &r) { return r.qty && *r.qty > 0; };

        // Each Q is a quantity sum rounded to 4 places, and each M is an unrounded total. in1 is
        // step 1, in2 is up to the period end, in3 is positive purchases in the warehouse and all3
        // is positive purchases everywhere.
        const Opt inAllQ = round(sum(ins, p, true, true, any), 4), inAllM = sum(ins, p, false, false, any);
        const auto inWRow = [&](const LedgerRow &r) { return inW(r.warehouse); };
        const Opt inWQ = round(sum(ins, p, true, true, inWRow), 4), inWM = sum(ins, p, false, false, inWRow);
        const auto in1 = [&](const LedgerRow &r) { return inPeriod(r.date) && periodW(r.warehouse); };
        const Opt in1Q = round(sum(ins, p, true, true, in1), 4), in1M = sum(ins, p, false, false, in1);
        const auto in2 = [&](const LedgerRow &r) { return untilEnd(r.date) && periodW(r.warehouse); };
        const Opt in2Q = round(sum(ins, p, true, true, in2), 4), in2M = sum(ins, p, false, false, in2);
        const auto in3 = [&](const LedgerRow &r) { return pos(r) && inW(r.warehouse); };
        const Opt in3Q = round(sum(ins, p, true, true, in3), 4), in3M = sum(ins, p, false, false, in3);
        const Opt all3Q = round(sum(ins, p, true, true, pos), 4), all3M = sum(ins, p, false, false, pos);
        const Opt outAllQ = round(sum(outs, p, true, true, any), 4), outAllM = sum(outs, p, false, false, any);
        const Opt outWQ = round(sum(outs, p, true, true, inWRow), 4), outWM = sum(outs, p, false, false, inWRow);
        const Opt out1Q = round(sum(outs, p, true, true, sold), 4), out1M = sum(outs, p, false, false, sold);
        const auto tin = [&](const LedgerRow &r) { return all || r.to == w; };
        const auto tout = [&](const LedgerRow &r) { return all || r.warehouse == w; };
        // Transfer quantities are rounded only when written out, and are never filtered by
        // customer or operator.
        const Opt tinQ = sum(moves, p, true, true, tin);
        const Opt tin1Q = sum(moves, p, true, true, [&](const LedgerRow &r) { return tin(r) && inPeriod(r.date); });
        const Opt toutQ = sum(moves, p, true, true, tout);
        const Opt tout1Q = sum(moves, p, true, true, [&](const LedgerRow &r) { return tout(r) && inPeriod(r.date); });

        // avg is only reached after empty() has ruled out a null or zero quantity. A null total
        // still makes the average null.
        const auto avg = [](Opt m, Opt q) -> Opt { return m ? Opt(*m / *q) : Opt(); };
        const auto empty = [](Opt q) { return !q || *q == 0; };
        const auto below = [](Opt q, Opt s) { return s && *q < *s; };   // null S rejects nothing
        // The all-warehouse average falls back to positive purchases everywhere, then to 0.
        const Opt acAll = !empty(inAllQ) ? avg(inAllM, inAllQ) : !empty(all3Q) ? avg(all3M, all3Q) : Opt(0.0);
        // The warehouse average tries the warehouse's net purchases, then its positive purchases,
        // then positive purchases everywhere, then 0.
        const Opt acW = !empty(inWQ) ? avg(inWM, inWQ) : !empty(in3Q) ? avg(in3M, in3Q) : !empty(all3Q) ? avg(all3M, all3Q) : Opt(0.0);
        // Step 1 is used unless it is empty or smaller than the units sold. Step 2 follows the
        // same rule, and otherwise the warehouse average is used. For example, C2's 3 < 4 fails
        // step 1, while its 13 ≥ 4 passes step 2.
        const Opt uc = !empty(in1Q) && !below(in1Q, out1Q) ? avg(in1M, in1Q)
                       : !empty(in2Q) && !below(in2Q, out1Q) ? avg(in2M, in2Q)
                                                             : acW;
        // Either factor being null makes the product null, which is how a product with no sales
        // shows an empty cost.
        const auto mul = [](Opt a, Opt b) -> Opt { return a && b ? Opt(*a * *b) : Opt(); };
        // A profit: the amount less the cost, each at the books' unit of 1/10000.
        const auto minus = [](Opt a, Opt b) -> Opt {
            if (!a || !b)
                return Opt();
            NumberText::ExactSum difference;
            difference.add(*a);
            difference.remove(*b);
            return difference.value();
        };
        // When exactly 0 units were sold, the profit is the whole amount, with no cost subtracted.
        const auto profit = [&](Opt q, Opt m, Opt ac) -> Opt {
            if (q && *q == 0)
                return m;
            return minus(m, mul(ac, q));
        };
        // Transfers are left out because they cancel across all warehouses. The warehouse stock
        // adds transfers in and subtracts transfers out.
        const double stAll = *round(inAllQ.value_or(0) - outAllQ.value_or(0), 4);
        const double stW = *round(inWQ.value_or(0) + tinQ.value_or(0) - outWQ.value_or(0) - toutQ.value_or(0), 4);
        const Opt profitW = profit(outWQ, outWM, acW);
        Opt rate;
        // A zero amount gives a 0% rate before the profit is looked at. Otherwise the fraction is
        // rounded to 3 places and multiplied by 100: 1/8 = 0.125 gives 12.5. A null amount or
        // profit leaves the rate null.
        if (outWM && *outWM == 0)
            rate = 0.0;
        else if (outWM && profitW)
            rate = *round(*profitW / std::abs(*outWM), 3) * 100;

        // Which products are listed.
        const ProductKey key = product(QStringLiteral("P%1").arg(p, 2, 10, QLatin1Char('0')));
        // Any stock sign replaces the activity rule with a test of the stock itself.
        const bool anySign = req.stockAboveZero || req.stockZero || req.stockBelowZero;
        const auto nonZero = [](Opt v) { return v && *v != 0; };
        if (!req.allProducts && !anySign) {
            // With a customer or operator set, only period sales or transfers out count as
            // activity. Otherwise purchases, sales or transfers in either direction in the period
            // do.
            if (!req.customer.isEmpty() || !req.operatorName.isEmpty()) {
                if (!(nonZero(out1Q) || nonZero(out1M) || nonZero(tout1Q)))
                    return std::nullopt;
            } else if (!(nonZero(in1Q) || nonZero(in1M) || nonZero(out1Q) || nonZero(out1M) || nonZero(tin1Q) || nonZero(tout1Q))) {
                return std::nullopt;
            }
        }
        // The product box matches class, name and code by substring. allProducts skips it.
        if (!req.allProducts && !(like(key.cls, req.product.cls) && like(key.name, req.product.name) && like(key.code, req.product.code)))
            return std::nullopt;
        if (anySign) {
            // The stock is rounded to 3 places before its sign is tested. For all warehouses it is
            // the sum without transfers.
            const double st = *round(all ? inAllQ.value_or(0) - outAllQ.value_or(0)
                                         : inWQ.value_or(0) + tinQ.value_or(0) - outWQ.value_or(0) - toutQ.value_or(0),
                                     3);
            if (!((req.stockAboveZero && st > 0) || (req.stockZero && st == 0) || (req.stockBelowZero && st < 0)))
                return std::nullopt;
        }

        // A null value becomes an empty cell, the same as in cell().
        const auto text = [](Opt v) { return v ? num(*v) : QString(); };
        std::map<QString, QString> f;
        f[u("累计进货数量")] = text(inAllQ);
        f[u("仓库进货数量")] = text(inWQ);
        f[u("进货数量")] = text(in1Q);
        // Amounts are rounded to cents, and quantities were already rounded to 4 places above.
        f[u("累计进货金额")] = text(round(inAllM, 2));
        f[u("仓库进货金额")] = text(round(inWM, 2));
        f[u("进货金额")] = text(round(in1M, 2));
        f[u("仓库调入数量")] = text(round(tinQ, 4));
        f[u("调入数量")] = text(round(tin1Q, 4));
        f[u("累计出货数量")] = text(outAllQ);
        f[u("仓库出货数量")] = text(outWQ);
        f[u("出货数量")] = text(out1Q);
        f[u("累计出货金额")] = text(round(outAllM, 2));
        f[u("仓库出货金额")] = text(round(outWM, 2));
        f[u("出货金额")] = text(round(out1M, 2));
        f[u("仓库调出数量")] = text(round(toutQ, 4));
        f[u("调出数量")] = text(round(tout1Q, 4));
        f[u("所有仓库累计库存数")] = num(stAll);
        // A stock value is the stock times the matching average, so its cell is empty when that
        // average is null.
        f[u("所有仓库累计库存金额")] = text(round(mul(stAll, acAll), 2));
        f[u("仓库库存数")] = num(stW);
        f[u("仓库库存金额")] = text(round(mul(stW, acW), 2));
        // Adding 0.0 turns −0 into 0, so no minus sign appears. Non-negative rates get the leading
        // blank seen in rateText.
        f[u("利润率")] = rate ? (*rate >= 0 ? u(" ") : QString()) + QString::number(*rate + 0.0, 'g', 15) + u("%") : QString();
        // Costs stay unrounded. cell() and num() round both sides at 10 places when they are
        // compared.
        f[u("累计销售成本")] = text(mul(acAll, outAllQ));
        f[u("仓库销售成本")] = text(mul(acW, outWQ));
        f[u("累计利润")] = text(profit(outAllQ, outAllM, acAll));
        f[u("仓库利润")] = text(profitW);
        f[u("销售成本")] = text(mul(uc, out1Q));
        // The period profit has no zero-quantity rule: the amount less the unit cost times the
        // units sold, or null if either is null.
        f[u("利润")] = text(minus(out1M, mul(uc, out1Q)));
        return f;
    }
};

QTEST_MAIN(TestStockProfit)
#include "tst_stockprofit.moc"
