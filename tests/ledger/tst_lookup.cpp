// The lookups of the entry panels on small books: stock per warehouse, the price steps,
// the return set-off against arrears, the customer note and the product lists.
#include "TestBooks.h"

#include "data/U_database.h"
#include "data/Udataconn.h"
#include "db/Db.h"
#include "data/ULookup.h"
#include "text/NumberText.h"

#include <QtTest>

namespace {

// Stands in for "no value" in every comparison below, so that an empty optional and a lookup that
// returns an empty string stay apart in QCOMPARE.
const QString None = QStringLiteral("<none>");

// Converts the UTF-8 literals used for table, column, product and partner names into QString.
QString u(const char *s) { return QString::fromUtf8(s); }

// Builds a parameterised INSERT and returns the new row's id. Each column name is double-quoted
// and gets one "?" mark, and values binds to the marks in the same order, so both lists must have
// the same length. Example: table ypRk with columns a and b gives INSERT INTO ypRk ("a","b")
// VALUES (?,?).
qlonglong insert(const QString &table, const QStringList &columns, const QVariantList &values)
{
    QStringList quoted, marks;
    for (const QString &c : columns) {
        quoted << QLatin1Char('"') + c + QLatin1Char('"');
        marks << QStringLiteral("?");
    }
    Db::Query q(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, quoted.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
                values);
    q.exec();
    return q.lastInsertId().toLongLong();
}

// The four columns that identify a product in each goods table, in the same order keyOf lists a
// key's fields.
const QStringList KeyColumns{ u("商品大类"), u("商品名称"), u("商品规格"), u("商品编码") };

QVariantList keyOf(const ProductKey &k) { return { k.cls, k.name, k.spec, k.code }; }

// Writes a goods-in row. stockBooks also passes negative quantities here to stand for a purchase
// return.
void goodsIn(const ProductKey &k, double qty, const QString &warehouse)
{
    insert(u("ypRk"), KeyColumns + QStringList{ u("入库数量"), u("仓库") }, keyOf(k) + QVariantList{ qty, warehouse });
}

// Writes a goods-out row, which lowers the stock of its warehouse.
void goodsOut(const ProductKey &k, double qty, const QString &warehouse)
{
    insert(u("ypck"), KeyColumns + QStringList{ u("出库数量"), u("仓库") }, keyOf(k) + QVariantList{ qty, warehouse });
}

// Writes a transfer row. It moves qty from one warehouse to the other and leaves the sum over all
// warehouses unchanged.
void transfer(const ProductKey &k, double qty, const QString &from, const QString &to)
{
    insert(u("ckdb"), KeyColumns + QStringList{ u("调拨数量"), u("调出仓库"), u("调入仓库") },
           keyOf(k) + QVariantList{ qty, from, to });
}

// One goods or return row of a partner with its price and date.
void deal(bool purchase, const ProductKey &k, const QVariant &partner, double qty, const QVariant &price, const QString &date)
{
    // A purchase row goes into the goods-in table under supplier, quantity, price and date
    // columns. A sales row goes into the goods-out table under the customer versions of those
    // columns. A negative qty is a return row.
    const QStringList cols = purchase ? QStringList{ u("供货商"), u("入库数量"), u("入库单价"), u("入库日期") }
                                      : QStringList{ u("客户"), u("出库数量"), u("出库单价"), u("出库日期") };
    insert(purchase ? u("ypRk") : u("ypck"), KeyColumns + cols, keyOf(k) + QVariantList{ partner, qty, price, date });
}

// A row that only matters for the partner's arrears.
qlonglong debtRow(bool purchase, const QString &partner, double paid, double arrears, const QString &date)
{
    // The row has no product key. Its total is paid plus arrears, so paid 20 and arrears 50 store
    // 合计 70.
    const QStringList cols = purchase ? QStringList{ u("供货商"), u("入库日期") } : QStringList{ u("客户"), u("出库日期") };
    return insert(purchase ? u("ypRk") : u("ypck"), cols + QStringList{ u("合计"), u("已付金额"), u("欠款金额") },
                  { partner, date, paid + arrears, paid, arrears });
}

// Shared by the stock books and eachPriceStepAlone.
const ProductKey Cola{ u("饮料"), u("可乐"), u("500ml"), u("KL") };

// Cola: 10 bought into A, 3 moved A→B, 2 sold from B, so A 7, B 1, all 8.
// Other products each show one rule; see the rows of the stock table.
void stockBooks()
{
    const QString a = u("一号仓"), b = u("二号仓"), c = u("三号仓");
    goodsIn(Cola, 10, a);
    transfer(Cola, 3, a, b);
    goodsOut(Cola, 2, b);
    goodsIn({ u("饮料"), u("雪碧"), u("1L"), u("XB") }, 8, b);
    const ProductKey back{ u("零食"), u("薯片"), u("大包"), u("SP") };
    goodsIn(back, 5, a);
    // The -5 cancels the 5 bought, which gives the "full purchase return" row its stock of 0.
    goodsIn(back, -5, a);
    const ProductKey noise{ u("零食"), u("瓜子"), QString(), u("GZ") };
    // 0.1 + 0.2 - 0.3 is not exactly 0 in doubles, and the stock row still expects "0", so the
    // lookup must round away the leftover.
    goodsIn(noise, 0.1, a);
    goodsIn(noise, 0.2, a);
    goodsOut(noise, 0.3, a);
    // Four-place rounding turns this into 1.2346.
    goodsIn({ u("零食"), u("花生"), QString(), u("HS") }, 1.23456, a);
    const ProductKey third{ u("零食"), u("糖"), QString(), u("T3") };
    goodsIn(third, 1, a);
    // A third moved into B shows there as 0.3333.
    transfer(third, 1.0 / 3, a, b);
    // A product that was only ever sold gives a negative stock of -3 instead of no value.
    goodsOut({ u("零食"), u("饼干"), QString(), u("BG") }, 3, a);
    // Two products under one code and model: the first stored one is shown.
    goodsIn({ u("文具"), u("铅笔"), QString(), u("QB") }, 5, a);
    // Same code QB with no model: the lookup is expected to report the pencil's 5, not 12 or the
    // pen's 7.
    goodsIn({ u("文具"), u("钢笔"), QString(), u("QB") }, 7, a);
    // A model typed in another case is the same product, as the NOCASE columns group it.
    goodsIn({ u("服装"), u("T恤"), u("XL"), u("TX") }, 4, a);
    // XL and xl add up to 10 for model XL.
    goodsIn({ u("服装"), u("T恤"), u("xl"), u("TX") }, 6, a);
}

} // namespace

// Each slot either feeds rows through QTest data columns or writes its own rows. The lookups of
// ULookup are then checked against hand-traced numbers.
class TestLookup : public QObject
{
    Q_OBJECT
private slots:
    // stock is the lookup result as NumberText prints it, or None when ProductStock returns no
    // value at all.
    void stockPerWarehouse_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("model");
        QTest::addColumn<QString>("warehouse");
        QTest::addColumn<QString>("stock");
        const QString a = u("一号仓"), b = u("二号仓");
        // A: 10 bought minus 3 moved out gives 7.
        QTest::newRow("bought in A, moved out of A") << "KL" << "500ml" << a << "7";
        // B: 3 moved in minus 2 sold gives 1.
        QTest::newRow("moved into B, sold from B") << "KL" << "500ml" << b << "1";
        QTest::newRow("warehouse trimmed") << "KL" << "500ml" << u(" 二号仓 ") << "1";
        // Over all warehouses a transfer cancels itself: 10 bought minus 2 sold gives 8.
        QTest::newRow("all warehouses ignore transfers") << "KL" << "500ml" << u("所有仓库") << "8";
        QTest::newRow("empty box is all warehouses") << "KL" << "500ml" << "" << "8";
        // The product is known but this warehouse has no rows, so the result is 0, not None.
        QTest::newRow("warehouse without rows") << "KL" << "500ml" << u("三号仓") << "0";
        QTest::newRow("code in another case") << "kl" << "500ml" << a << "7";
        QTest::newRow("bought only in B, seen from A") << "XB" << "1L" << a << "0";
        QTest::newRow("bought only in B, never moved") << "XB" << "1L" << b << "8";
        QTest::newRow("full purchase return") << "SP" << u("大包") << a << "0";
        QTest::newRow("float noise rounds to 0") << "GZ" << "" << a << "0";
        QTest::newRow("rounded to 4 places") << "HS" << "" << "" << "1.2346";
        QTest::newRow("transfer rounded too") << "T3" << "" << b << "0.3333";
        QTest::newRow("sold without buying") << "BG" << "" << a << "-3";
        QTest::newRow("first of two products") << "QB" << "" << a << "5";
        QTest::newRow("model in another case") << "TX" << "XL" << a << "10";
        // None appears only when no row matches both the code and the model.
        QTest::newRow("unknown code") << "ZZ" << "" << "" << None;
        QTest::newRow("known code, other model") << "KL" << "1L" << "" << None;
    }

    void stockPerWarehouse()
    {
        QFETCH(QString, code);
        QFETCH(QString, model);
        QFETCH(QString, warehouse);
        QFETCH(QString, stock);
        // home is held for the whole test body, so the rows written by stockBooks and the lookup
        // use the same books.
        TestBooks home;
        stockBooks();
        const std::optional<double> got = ProductStock(code, model, warehouse);
        // The stock is compared as formatted text, so rounding and float noise are checked the way
        // a panel would show them.
        QCOMPARE(got ? NumberText::format(*got) : None, stock);
    }

    void priceSteps_data()
    {
        QTest::addColumn<bool>("purchase");
        QTest::addColumn<int>("variant");   // PriceVariant
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("partner");
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("price");
        // With Product the lookup always suggests a stored price when one is found. With Partner,
        // the fed rows show that the partner's own price replaces a typed one. If the partner has
        // no own row, a typed nonzero price is left alone (None), while an empty box or 0 is
        // filled from the wider steps.
        const int product = int(PriceVariant::Product), partner = int(PriceVariant::Partner);
        for (bool purchase : { true, false }) {
            const QByteArray side = purchase ? "purchase: " : "sales: ";
            auto row = [&](const char *name) -> QTestData & { return QTest::newRow(side + name) << purchase; };
            // Zhang's latest row is the -1 return at 7 on 03-01. It is skipped, which leaves 6
            // from 02-01 ahead of 5 from 01-01.
            row("own latest, return skipped") << product << "KL" << u("张三") << "" << "6";
            row("partner name trimmed") << product << "KL" << u(" 张三 ") << "" << "6";
            // Wang's only row is under model 1L, another product. The step falls to the row with
            // an empty partner, at 4.
            row("no own rows: rows without partner") << product << "KL" << u("王五") << "" << "4";
            // QS has no row without a partner, so the latest row of any partner wins: Li's 12.5 of
            // 05-01 beats his 11 of 01-01.
            row("no rows without partner: any partner") << product << "QS" << u("王五") << "" << "12.5";
            // Zhang's latest ZP row has price 0, and 0 is returned rather than passed over for the
            // older 3.
            row("price 0 is a price") << product << "ZP" << u("张三") << "" << "0";
            // Zhang's latest KP row has a null price, so his step gives nothing; it does not fall
            // back to his older 3. With no partner-less rows, Li's 8 comes from the any-partner
            // step.
            row("top row without a price fails its step") << product << "KP" << u("张三") << "" << "8";
            row("unknown product") << product << "ZZ" << u("张三") << "" << None;
            row("partner: own price replaces typed one") << partner << "KL" << u("张三") << "99" << "6";
            // Wang has no own 500ml row, so the typed 99 stays and no suggestion is made.
            row("partner: typed price kept") << partner << "KL" << u("王五") << "99" << None;
            row("partner: empty box filled") << partner << "KL" << u("王五") << "" << "4";
            // A typed 0 counts as an empty box and is filled from the partner-less row, at 4.
            row("partner: 0 replaced") << partner << "KL" << u("王五") << "0" << "4";
            row("partner: 0 replaced from any partner") << partner << "QS" << u("王五") << "0" << "12.5";
        }
    }

    void priceSteps()
    {
        QFETCH(bool, purchase);
        QFETCH(int, variant);
        QFETCH(QString, code);
        QFETCH(QString, partner);
        QFETCH(QString, current);
        QFETCH(QString, price);
        TestBooks home;
        const ProductKey kl{ u("饮料"), u("可乐"), u("500ml"), u("KL") };
        deal(purchase, kl, u("张三"), 2, 5, "2015-01-01");
        // A date with a time of day still sorts among plain dates: this row at 6 is Zhang's latest
        // non-return row.
        deal(purchase, kl, u("张三"), 1, 6, "2015-02-01 09:30:00");
        deal(purchase, kl, u("张三"), -1, 7, "2015-03-01");
        deal(purchase, kl, u(""), 1, 4, "2015-04-01");
        deal(purchase, kl, u("李四"), 1, 9, "2015-05-01");
        // Li's 3 is dated before his 9, so 9 is his latest, even though the 3 was stored later.
        deal(purchase, kl, u("李四"), 1, 3, "2014-12-31");
        // The same code under another model is another product.
        deal(purchase, { u("饮料"), u("可乐"), u("1L"), u("KL") }, u("王五"), 1, 20, "2015-06-01");
        const ProductKey qs{ u("饮料"), u("汽水"), u("500ml"), u("QS") };
        deal(purchase, qs, u("李四"), 1, 12.5, "2015-05-01");
        deal(purchase, qs, u("李四"), 1, 11, "2015-01-01");
        const ProductKey zp{ u("饮料"), u("赠品"), u("500ml"), u("ZP") };
        deal(purchase, zp, u("张三"), 1, 3, "2015-01-01");
        deal(purchase, zp, u("张三"), 1, 0, "2015-02-01");
        const ProductKey kp{ u("饮料"), u("空价"), u("500ml"), u("KP") };
        deal(purchase, kp, u("张三"), 1, 3, "2015-01-01");
        deal(purchase, kp, u("张三"), 1, QVariant(), "2015-02-01");
        deal(purchase, kp, u("李四"), 1, 8, "2015-03-01");

        // The model is fixed at 500ml, so the 1L row of code KL never takes part.
        const std::optional<QString> got = LastPriceSuggestion(purchase, PriceVariant(variant), code, u("500ml"), partner, current);
        QCOMPARE(got.value_or(None), price);
    }

    // Calls each step on its own. A partner name looks only at that partner's rows, an empty
    // QString only at rows with an empty partner, and nullopt at rows of any partner.
    void eachPriceStepAlone()
    {
        TestBooks home;
        deal(false, Cola, u("张三"), 1, 6, "2015-02-01");
        deal(false, Cola, u("张三"), -1, 7, "2015-03-01");
        deal(false, Cola, u(""), 1, 4, "2015-01-01");
        deal(false, Cola, u("李四"), 1, 9, "2015-05-01");
        // Zhang's return at 7 is skipped, which leaves his 6.
        QCOMPARE(LastPriceStep(false, u("KL"), u("500ml"), u("张三")).value_or(None), u("6"));
        QCOMPARE(LastPriceStep(false, u("KL"), u("500ml"), QString()).value_or(None), u("4"));
        // With any partner allowed, Li's 9 of 05-01 is the latest.
        QCOMPARE(LastPriceStep(false, u("KL"), u("500ml"), std::nullopt).value_or(None), u("9"));
        QCOMPARE(LastPriceStep(false, u("KL"), u("500ml"), u("王五")).value_or(None), None);
        // The goods-in table holds none of these rows.
        QCOMPARE(LastPriceStep(true, u("KL"), u("500ml"), std::nullopt).value_or(None), None);
    }

    // SplitReturn first sets the return total off against the arrears and pays out the rest. Both
    // parts come back as negatives. Example: arrears 150 and a return of 200 give -150 set off and
    // -50 paid back. Arrears of zero or below set nothing off.
    void splitRules_data()
    {
        QTest::addColumn<double>("arrears");
        QTest::addColumn<double>("total");
        QTest::addColumn<double>("paid");
        QTest::addColumn<double>("setOff");
        QTest::newRow("return below arrears") << 150.0 << 80.0 << 0.0 << -80.0;
        QTest::newRow("return above arrears") << 150.0 << 200.0 << -50.0 << -150.0;
        QTest::newRow("return equal to arrears") << 150.0 << 150.0 << 0.0 << -150.0;
        QTest::newRow("no arrears") << 0.0 << 30.0 << -30.0 << 0.0;
        QTest::newRow("partner owes nothing") << -20.0 << 30.0 << -30.0 << 0.0;
    }

    void splitRules()
    {
        QFETCH(double, arrears);
        QFETCH(double, total);
        QFETCH(double, paid);
        QFETCH(double, setOff);
        const ReturnSplit s = SplitReturn(arrears, total);
        QCOMPARE(s.paid, paid);
        QCOMPARE(s.arrears, setOff);
        // However the split falls, the two parts always add up to minus the return total.
        QCOMPARE(s.paid + s.arrears, -total);
        // A zero is written into the row's cells; it must not read "-0".
        QCOMPARE(NumberText::format(s.paid), NumberText::format(paid));
        QCOMPARE(NumberText::format(s.arrears), NumberText::format(setOff));
    }

    void returnsInSequence_data()
    {
        QTest::addColumn<bool>("purchase");
        QTest::newRow("purchase") << true;
        QTest::newRow("sales") << false;
    }

    // Each return is stored before the next, so it lowers the arrears the next one sees.
    void returnsInSequence()
    {
        // Runs once for the purchase side and once for the sales side, over the goods-in and
        // goods-out tables.
        QFETCH(bool, purchase);
        TestBooks home;
        const QString p = u("华盛商贸");
        // This partner owes 100 + 50 = 150. The 999 of the other partner below must not count.
        debtRow(purchase, p, 0, 100, "2015-03-01");
        debtRow(purchase, p, 20, 50, "2015-03-02");
        debtRow(purchase, u("别家"), 0, 999, "2015-03-01");
        const double totals[] = { 80, 200, 10 };
        // Traced: 80 against 150 sets off -80 and leaves 70 owed. 200 then sets off -70 and pays
        // back -130. 10 meets no arrears and is paid back in full.
        const ReturnSplit expected[] = { { 0, -80 }, { -130, -70 }, { -10, 0 } };
        for (int i = 0; i < 3; ++i) {
            // The padded name must match the stored one after trimming, and each return is dated a
            // day after the one before.
            const ReturnSplit s = SettleReturnAgainstDebt(purchase, u(" 华盛商贸 "), QDate(2015, 4, 1 + i), totals[i]);
            QCOMPARE(s.paid, expected[i].paid);
            QCOMPARE(s.arrears, expected[i].arrears);
            // Storing the split as a row is what lowers the arrears that the next round sees.
            debtRow(purchase, p, s.paid, s.arrears, QDate(2015, 4, 1 + i).toString(Qt::ISODate));
        }
        // After the three returns the arrears are 150 - 80 - 70 = 0.
        QCOMPARE(PartnerArrearsUntil(purchase, p, QDate(2015, 12, 31), QString()), 0.0);
    }

    void arrearsUpToTheDay_data()
    {
        QTest::addColumn<QDate>("day");
        QTest::addColumn<bool>("leaveOutReturn");
        QTest::addColumn<double>("arrears");
        // Only the 100 of 03-01 is dated up to 03-04.
        QTest::newRow("day before the return") << QDate(2015, 3, 4) << false << 100.0;
        // On 03-05 the 20 stored with 18:30 still counts for that day: 100 + 20 - 30 = 90.
        QTest::newRow("same day, with a time of day") << QDate(2015, 3, 5) << false << 90.0;
        // Leaving out the return row by its id gives 100 + 20 = 120.
        QTest::newRow("edited return left out") << QDate(2015, 3, 5) << true << 120.0;
        // By 03-10 the 50 is added: 90 + 50 = 140.
        QTest::newRow("later rows counted later") << QDate(2015, 3, 10) << false << 140.0;
        QTest::newRow("before any row") << QDate(2015, 1, 1) << false << 0.0;
    }

    void arrearsUpToTheDay()
    {
        QFETCH(QDate, day);
        QFETCH(bool, leaveOutReturn);
        QFETCH(double, arrears);
        TestBooks home;
        const QString s = u("鑫源商行");
        debtRow(true, s, 0, 100, "2015-03-01");
        debtRow(true, s, 0, 50, "2015-03-10");
        debtRow(true, s, 0, 20, "2015-03-05 18:30:00");
        const qlonglong ret = debtRow(true, s, 0, -30, "2015-03-05");
        // Rows of another supplier, and a sales row under the same name, do not count toward this
        // supplier's arrears.
        debtRow(true, u("别家"), 0, 77, "2015-03-01");
        debtRow(false, s, 0, 55, "2015-03-01");
        // An empty id excludes no row.
        const QString excluded = leaveOutReturn ? QString::number(ret) : QString();
        QCOMPARE(PartnerArrearsUntil(true, s, day, excluded), arrears);
    }

    void editedReturnKeepsItsSplit()
    {
        TestBooks home;
        const QString s = u("鑫源商行");
        debtRow(true, s, 0, 100, "2015-03-01");
        // 130 against arrears of 100 splits into -100 set off and -30 paid back, and that split is
        // stored below.
        const ReturnSplit first = SettleReturnAgainstDebt(true, s, QDate(2015, 3, 5), 130);
        const qlonglong id = debtRow(true, s, first.paid, first.arrears, "2015-03-05");
        // Excluding the stored return by id makes the lookup see the 100 owed before it. Without
        // the exclusion it would see 0 and pay all 130 back.
        const ReturnSplit again = SettleReturnAgainstDebt(true, s, QDate(2015, 3, 5), 130, QString::number(id));
        QCOMPARE(again.paid, -30.0);
        QCOMPARE(again.arrears, -100.0);
        QCOMPARE(again.paid, first.paid);
        QCOMPARE(again.arrears, first.arrears);
    }

    void floatNoiseRefundsNothingExtra()
    {
        TestBooks home;
        const QString s = u("恒达批发");
        debtRow(true, s, 0, 0.1, "2015-03-01");
        debtRow(true, s, 0, 0.2, "2015-03-01");
        debtRow(true, s, 0, -0.3, "2015-03-01");
        // The three arrears add to a tiny nonzero double. The sum must come back as exactly 0.
        QCOMPARE(PartnerArrearsUntil(true, s, QDate(2015, 3, 1), QString()), 0.0);
        // With no arrears left, the whole 10 is paid back, and the set-off prints as "0" rather
        // than a tiny number or "-0".
        const ReturnSplit r = SettleReturnAgainstDebt(true, s, QDate(2015, 3, 1), 10);
        QCOMPARE(r.paid, -10.0);
        QCOMPARE(NumberText::format(r.arrears), u("0"));
    }

    void customerNote_data()
    {
        QTest::addColumn<QString>("customer");
        QTest::addColumn<QString>("note");
        // 王五 owes 100 + 50 + 0 = 150. With no negative rows, only the total line is shown.
        QTest::newRow("arrears, no returns") << u("王五") << u("该客户累计欠款:150");
        QTest::newRow("name trimmed") << u(" 王五 ") << u("该客户累计欠款:150");
        // 100 - 30.5 = 69.5. The note adds the positive sum from sales and the negative sum from
        // returns.
        QTest::newRow("arrears and returns")
            << u("赵六") << u("该客户累计欠款:69.5\n其中销售出货欠款:100;\n销售退货抵消欠款-30.5");
        // 0.1 + 0.2 is shown as 0.3.
        QTest::newRow("rounded sums") << u("周九") << u("该客户累计欠款:0.3");
        // A note appears only for arrears above zero: 20 - 20 leaves none, and 孙八's -10 is below
        // zero.
        QTest::newRow("returns cancel the arrears") << u("钱七") << "";
        QTest::newRow("negative arrears") << u("孙八") << "";
        QTest::newRow("unknown customer") << u("无名") << "";
        QTest::newRow("empty box") << "" << "";
        // 吴十 has only a goods-in row, which counts for suppliers, not customers.
        QTest::newRow("supplier's rows do not count") << u("吴十") << "";
    }

    void customerNote()
    {
        QFETCH(QString, customer);
        QFETCH(QString, note);
        TestBooks home;
        debtRow(false, u("王五"), 0, 100, "2015-01-01");
        debtRow(false, u("王五"), 10, 50, "2015-01-02");
        debtRow(false, u("王五"), 30, 0, "2015-01-03");
        debtRow(false, u("赵六"), 0, 100, "2015-01-01");
        debtRow(false, u("赵六"), 0, -30.5, "2015-01-02");
        debtRow(false, u("周九"), 0, 0.1, "2015-01-01");
        debtRow(false, u("周九"), 0, 0.2, "2015-01-01");
        debtRow(false, u("钱七"), 0, 20, "2015-01-01");
        debtRow(false, u("钱七"), 0, -20, "2015-01-02");
        debtRow(false, u("孙八"), -10, -10, "2015-01-02");
        debtRow(true, u("吴十"), 0, 40, "2015-01-02");
        QCOMPARE(CustomerArrearsNote(customer), note);
    }

    void distinctValuesAndMatching()
    {
        TestBooks home;
        goodsIn({ u("饮料"), u("可乐"), u("500ml"), u("KL") }, 1, QString());
        goodsIn({ u("饮料"), u("雪碧"), u("500ml"), u("XB") }, 1, QString());
        goodsIn({ u("饮料"), u("可乐"), u("1L"), u("KL2") }, 1, QString());
        goodsIn({ u("饮料"), u("可乐"), u("1L"), u("KL3") }, 1, QString());
        goodsIn({ u("零食"), u("可乐"), u("大包"), u("LK") }, 1, QString());
        goodsIn({ u("Tea"), u("Green"), QString(), u("G1") }, 1, QString());
        goodsIn({ u("TEA"), u("green"), QString(), u("G2") }, 1, QString());
        // Goods out and transfers are not offered in the purchase lists.
        goodsOut({ u("酒类"), u("啤酒"), QString(), u("PJ") }, 1, QString());
        transfer({ u("茶叶"), u("绿茶"), QString(), u("LC") }, 1, QString(), QString());

        auto sorted = [](QStringList l) {
            l.sort(Qt::CaseInsensitive);
            return l;
        };
        // Tea and TEA fold into one class, giving three classes. Which spelling survives is not
        // fixed, hence the toLower below.
        const QStringList classes = DistinctValues(u("ypRk"), u("商品大类"));
        QCOMPARE(classes.size(), 3);
        QCOMPARE(sorted(classes).first().toLower(), u("tea"));
        QCOMPARE(sorted(classes).mid(1), QStringList({ u("零食"), u("饮料") }));
        // Each extra filter column narrows the values to rows that match all the given values.
        QCOMPARE(sorted(DistinctValues(u("ypRk"), u("商品名称"), { u("商品大类") }, { u("饮料") })),
                 QStringList({ u("可乐"), u("雪碧") }));
        // The filter value matches case-insensitively, and Green and green fold into one name.
        QCOMPARE(DistinctValues(u("ypRk"), u("商品名称"), { u("商品大类") }, { u("tea") }).size(), 1);
        QCOMPARE(sorted(DistinctValues(u("ypRk"), u("商品规格"), { u("商品大类"), u("商品名称") }, { u("饮料"), u("可乐") })),
                 QStringList({ u("1L"), u("500ml") }));
        QCOMPARE(sorted(DistinctValues(u("ypRk"), u("商品编码"), { u("商品大类"), u("商品名称"), u("商品规格") },
                                       { u("饮料"), u("可乐"), u("1L") })),
                 QStringList({ u("KL2"), u("KL3") }));
        // 酒类 exists only in the goods-out table, so the goods-in list has nothing for it.
        QCOMPARE(DistinctValues(u("ypRk"), u("商品名称"), { u("商品大类") }, { u("酒类") }), QStringList());

        const QStringList list{ u("Tea"), u("零食"), u("饮料"), u("饮水机") };
        // Matching keeps the list's order and matches a substring without regard to case, as "EA"
        // finding Tea shows. An empty filter returns the whole list.
        QCOMPARE(Matching(list, u("饮")), QStringList({ u("饮料"), u("饮水机") }));
        QCOMPARE(Matching(list, u("EA")), QStringList({ u("Tea") }));
        QCOMPARE(Matching(list, QString()), list);
        QCOMPARE(Matching(list, u("酒")), QStringList());
    }

    void productsAndOwnerOfACode()
    {
        TestBooks home;
        // The first stored row sorts after the second, so a grouped order would give the wrong owner.
        goodsIn({ u("饮料"), u("可乐"), u("500ml"), u("DM") }, 1, QString());
        goodsIn({ u("零食"), u("薯片"), u("大包"), u("DM") }, 1, QString());
        goodsIn({ u("饮料"), u("可乐"), u("500ml"), u("DM") }, 1, QString());
        goodsIn({ u("饮料"), u("可乐"), u("1L"), u("DM") }, 1, QString());
        goodsOut({ u("酒类"), u("啤酒"), QString(), u("OUT") }, 1, QString());
        transfer({ u("茶叶"), u("绿茶"), QString(), u("MOVE") }, 1, QString(), QString());

        // Class and name come from the first stored row. The specs come in first-stored order with
        // the duplicate 500ml dropped: 500ml, 大包, 1L.
        const auto found = ProductsOfCode(u("DM"));
        QVERIFY(found);
        QCOMPARE(found->cls, u("饮料"));
        QCOMPARE(found->name, u("可乐"));
        QCOMPARE(found->specs, QStringList({ u("500ml"), u("大包"), u("1L") }));
        // Codes that are unknown, or that occur only in goods out or transfers, find no product.
        for (const char *absent : { "ZZ", "OUT", "MOVE" })
            QVERIFY2(!ProductsOfCode(u(absent)), absent);

        QCOMPARE(CodeOwner(u("DM")).value_or(QPair<QString, QString>()), qMakePair(u("饮料"), u("可乐")));
        QVERIFY(!CodeOwner(u("OUT")));
        // The count is capped at the second argument: 4 DM rows give 2 with a cap of 2, and 4 with
        // a cap of 10.
        QCOMPARE(CodeRowCount(u("DM"), 2), 2);
        QCOMPARE(CodeRowCount(u("DM"), 10), 4);
        QCOMPARE(CodeRowCount(u("OUT"), 2), 0);
    }
};

// The .moc include is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestLookup)
#include "tst_lookup.moc"
