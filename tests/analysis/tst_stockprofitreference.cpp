// The stock and profit query against the statement it replaced: on generated books with returns,
// transfers, empty and null specifications, case variants of a code and of a warehouse, and rows
// without a quantity or a total, every request gives the same rows, cell for cell.
#include "Books.h"
#include "TestBooks.h"

#include "analysis/UStockProfit.h"
#include "data/U_database.h"
#include "data/UPeriodSelector.h"
#include "data/Udataconn.h"
#include "db/Db.h"

#include <QSqlRecord>
#include <QtTest>

#include <random>

Q_DECLARE_METATYPE(StockProfitRequest)

namespace {

QString u(const char *s) { return QString::fromUtf8(s); }

// The earlier statement, kept here as the reference: one pass per ledger table with a CASE sum
// per figure, the passes combined by max() over their union, the chain evaluated on every product.
namespace reference {

// Keys is the exact-text grouping key used inside each pass; KeysNocase is used only by the outer
// grouping and the final order, so rows whose keys differ only in letter case, such as "ab-7" and
// "AB-7", end up as one output row.
const QString Keys = u("商品大类, 商品名称, 商品规格, 商品编码");
const QString KeysNocase = u("商品大类 COLLATE NOCASE, 商品名称 COLLATE NOCASE, 商品规格 COLLATE NOCASE, 商品编码 COLLATE NOCASE");

// One output column of a pass: the alias it is selected under, and the aggregate SQL together with
// its bound values.
struct Figure {
    QString alias;
    SqlPiece expr;
};

// Returns a copy of c with the parts and values of more appended. Both lists grow in step, so each
// placeholder keeps its value in the same position.
SqlConditions with(SqlConditions c, const SqlConditions &more)
{
    c.parts << more.parts;
    c.values << more.values;
    return c;
}

// A null value is bound as an empty string rather than as NULL, so the test matches rows holding
// '' and never matches rows where the column is NULL.
SqlConditions equals(const QString &column, const QString &value)
{
    SqlConditions c;
    c.add(column + u(" = ?"), { value.isNull() ? u("") : value });
    return c;
}

// Builds sum(...), or round(sum(...), 4) when rounded. With orZero, NULL cells count as 0. With
// conditions, the CASE has no ELSE, so rows that fail the test give NULL and sum skips them; if no
// row passes, the whole sum is NULL. For example, caseSum(true, true, "q", none) gives
// round(sum(ifnull(q, 0)), 4).
SqlPiece caseSum(bool rounded, bool orZero, const QString &column, const SqlConditions &when)
{
    const QString value = orZero ? u("ifnull(%1, 0)").arg(column) : column;
    SqlPiece p;
    p.add(rounded ? u("round(sum(") : u("sum("));
    if (when.parts.isEmpty())
        p.add(value);
    else
        p.add(u("CASE WHEN ") + when.parts.join(u(" AND ")), when.values).add(u(" THEN ") + value + u(" END"));
    p.add(rounded ? u("), 4)") : u(")"));
    return p;
}

// Folds the steps from last to first, so the first step is tested outermost. It yields amount /
// quantity for the first step whose quantity is neither NULL nor 0, or 0 if no step qualifies. A
// step with a third element is also skipped when its quantity is below sold. For steps {a_q, a_m},
// {b_q, b_m} this gives iif(a_q = 0 OR a_q IS NULL, iif(b_q = 0 OR b_q IS NULL, 0, b_m / b_q), a_m
// / a_q).
QString chain(const QList<QStringList> &steps, const QString &sold)
{
    QString e = u("0");
    for (auto it = steps.crbegin(); it != steps.crend(); ++it) {
        const QString &q = (*it)[0];
        const QString test = it->size() > 2 ? u("(%1 IS NULL) OR (%1 = 0) OR (%1 < %2)").arg(q, sold) : u("%1 = 0 OR %1 IS NULL").arg(q);
        e = u("iif(%1, %2, %3 / %4)").arg(test, e, (*it)[1], q);
    }
    return e;
}

// Every pass selects every alias, in the same order: its own expression where it has one, and NULL
// otherwise. This keeps the UNION ALL columns aligned. The outer max() then keeps the one non-null
// value per alias; for keys that differ only in case it keeps the larger one. The outer key
// columns are not aggregated, so either spelling may appear.
SqlPiece combine(const QList<QPair<QString, QList<Figure>>> &passes)
{
    QStringList aliases;
    for (const auto &pass : passes)
        for (const Figure &f : pass.second)
            aliases << f.alias;
    SqlPiece p;
    p.add(u("SELECT ") + Keys);
    for (const QString &a : aliases)
        p.add(u(", max(%1) AS %1").arg(a));
    p.add(u(" FROM ("));
    for (int i = 0; i < passes.size(); ++i) {
        p.add(i ? u(" UNION ALL SELECT ") : u("SELECT ")).add(Keys);
        for (const QString &a : aliases) {
            p.add(u(", "));
            bool own = false;
            for (const Figure &f : passes[i].second)
                if (f.alias == a) {
                    p.add(f.expr);
                    own = true;
                }
            if (!own)
                p.add(u("NULL"));
            p.add(u(" AS ") + a);
        }
        // passes[i].first is the ledger table read by this pass; grouping here is by exact key
        // text.
        p.add(u(" FROM ") + passes[i].first + u(" GROUP BY ") + Keys);
    }
    p.add(u(") GROUP BY ") + KeysNocase);
    return p;
}

// named is true for any non-empty warehouse box, including blanks only. w is the trimmed name, so
// " 二号仓 " matches B. When the name is the all-warehouses one, no warehouse test is built at all.
// For an empty box, the warehouse figures still test against '', but the period figures stay
// unrestricted because periodW is set only when a name was given.
SqlPiece statement(const StockProfitRequest &r)
{
    const bool named = !r.warehouse.isEmpty();
    const QString w = r.warehouse.trimmed();
    const bool all = named && w == u("所有仓库");
    SqlConditions inW, tIn, tOut, periodW;
    if (!all) {
        inW = equals(u("仓库"), w);
        tIn = equals(u("调入仓库"), w);
        tOut = equals(u("调出仓库"), w);
        if (named)
            periodW = inW;
    }
    SqlConditions inPeriod, inEnd, outPeriod, tPeriod;
    const StockPeriod &p = r.period;
    // inEnd bounds the in date from above. For ByRange it is the day after lastDay; otherwise it
    // is range.to. If that date is invalid, 1 = 0 makes every in2 figure match no row. For the
    // backwards range from the data rows, lastDay is the first of April, so end is the second of
    // April.
    if (p.item != TPeriodSelector::AllTime) {
        inPeriod.addRange(u("入库日期"), p.range);
        outPeriod.addRange(u("出库日期"), p.range);
        tPeriod.addRange(u("调拨日期"), p.range);
        const QDate end = p.item == TPeriodSelector::ByRange ? p.lastDay.addDays(1) : p.range.to;
        if (end.isValid())
            inEnd.add(u("入库日期 < ?"), { DateText(end) });
        else
            inEnd.add(u("1 = 0"));
    }
    // Trims the box and wraps it in % for a substring match, so " 甲 " becomes %甲% and matches both
    // 甲店 and 丙甲.
    const auto like = [](const QString &t) { return QVariant(u("%") + t.trimmed() + u("%")); };
    SqlConditions filter;
    // Customer and operator filters apply only when allProducts is off, and they only reach the
    // sold figures through out1.
    if (!r.allProducts) {
        if (!r.customer.isEmpty())
            filter.add(u("客户 LIKE ?"), { like(r.customer) });
        if (!r.operatorName.isEmpty())
            filter.add(u("出库人 LIKE ?"), { like(r.operatorName) });
    }
    // in3 and inall3 count only rows with a positive q. Negative return rows, zero rows and NULL
    // rows are all excluded.
    SqlConditions positive;
    positive.add(u("入库数量 > 0"));
    const SqlConditions none;
    const QString q = u("入库数量"), out = u("出库数量"), m = u("合计"), moved = u("调拨数量");
    const SqlConditions in1 = with(inPeriod, periodW), in2 = with(inEnd, periodW);
    const SqlConditions sold = with(with(outPeriod, periodW), filter);
    // Quantity sums are rounded to 4 places and count NULL as 0; amount sums are raw and skip
    // NULL. The suffixes mean: all is unconditioned, 1 is within the period, 2 is before the end
    // bound, w is the warehouse, 3 is positive rows in the warehouse, and all3 is positive rows
    // anywhere.
    const QList<Figure> in{
        { u("inall_q"), caseSum(true, true, q, none) }, { u("inall_m"), caseSum(false, false, m, none) },
        { u("in1_q"), caseSum(true, true, q, in1) }, { u("in1_m"), caseSum(false, false, m, in1) },
        { u("in2_q"), caseSum(true, true, q, in2) }, { u("in2_m"), caseSum(false, false, m, in2) },
        { u("inw_q"), caseSum(true, true, q, inW) }, { u("inw_m"), caseSum(false, false, m, inW) },
        { u("in3_q"), caseSum(true, true, q, with(positive, inW)) }, { u("in3_m"), caseSum(false, false, m, with(positive, inW)) },
        { u("inall3_q"), caseSum(true, true, q, positive) }, { u("inall3_m"), caseSum(false, false, m, positive) },
    };
    // out1 combines the period, the named warehouse and the customer/operator filter; outw tests
    // only the warehouse.
    const QList<Figure> outs{
        { u("outall_q"), caseSum(true, true, out, none) }, { u("outall_m"), caseSum(false, false, m, none) },
        { u("outw_q"), caseSum(true, true, out, inW) }, { u("outw_m"), caseSum(false, false, m, inW) },
        { u("out1_q"), caseSum(true, true, out, sold) }, { u("out1_m"), caseSum(false, false, m, sold) },
    };
    // Transfer sums are not rounded here. tIn tests the destination column and tOut the source
    // column; the select rounds them later.
    const QList<Figure> transfers{
        { u("tin_q"), caseSum(false, true, moved, tIn) }, { u("tin1_q"), caseSum(false, true, moved, with(tIn, tPeriod)) },
        { u("tout_q"), caseSum(false, true, moved, tOut) }, { u("tout1_q"), caseSum(false, true, moved, with(tOut, tPeriod)) },
    };
    const SqlPiece sums = combine({ { u("ypRk"), in }, { u("ypck"), outs }, { u("ckdb"), transfers } });

    // acAll uses all inbound rows and falls back to positive rows when the total quantity is 0 or
    // NULL. acW tries the warehouse first. uc tries the period, then the rows before the end
    // bound; each of those is skipped if its quantity is below out1_q, so with in1_q = 3 and
    // out1_q = 5 it falls to in2.
    const QString acAll = chain({ { u("inall_q"), u("inall_m") }, { u("inall3_q"), u("inall3_m") } }, QString());
    const QString acW = chain({ { u("inw_q"), u("inw_m") }, { u("in3_q"), u("in3_m") }, { u("inall3_q"), u("inall3_m") } }, QString());
    const QString uc = chain({ { u("in1_q"), u("in1_m"), u("") }, { u("in2_q"), u("in2_m"), u("") }, { u("inw_q"), u("inw_m") },
                               { u("in3_q"), u("in3_m") }, { u("inall3_q"), u("inall3_m") } },
                             u("out1_q"));
    // %1 is the rounding precision: 4 where the stock is selected, 3 in the stock sign filter.
    const QString stAll = u("round(ifnull(inall_q, 0) - ifnull(outall_q, 0), %1)");
    const QString stW = u("round(ifnull(inw_q, 0) + ifnull(tin_q, 0) - ifnull(outw_q, 0) - ifnull(tout_q, 0), %1)");

    SqlPiece s;
    // The rate is shown with up to 15 significant digits and a trailing %, and gets a leading
    // blank when non-negative. rate + 0.0 makes printf receive a real. When no quantity went out,
    // the out amount itself counts as profit.
    s.add(u("SELECT 商品大类, 商品名称, 商品规格, 商品编码, inall_q AS 累计进货数量, inw_q AS 仓库进货数量, in1_q AS 进货数量, "
            "round(inall_m, 2) AS 累计进货金额, round(inw_m, 2) AS 仓库进货金额, round(in1_m, 2) AS 进货金额, "
            "round(tin_q, 4) AS 仓库调入数量, round(tin1_q, 4) AS 调入数量, outall_q AS 累计出货数量, outw_q AS 仓库出货数量, "
            "out1_q AS 出货数量, round(outall_m, 2) AS 累计出货金额, round(outw_m, 2) AS 仓库出货金额, round(out1_m, 2) AS 出货金额, "
            "round(tout_q, 4) AS 仓库调出数量, round(tout1_q, 4) AS 调出数量, st_all AS 所有仓库累计库存数, "
            "round(st_all * ac_all, 2) AS 所有仓库累计库存金额, st_w AS 仓库库存数, round(st_w * ac_w, 2) AS 仓库库存金额, "
            "CASE WHEN rate IS NULL THEN NULL ELSE iif(rate >= 0, ' ', '') || printf('%.15g', rate + 0.0) || '%' END AS 利润率, "
            "ac_all * outall_q AS 累计销售成本, ac_w * outw_q AS 仓库销售成本, "
            "iif(outall_q = 0, outall_m, exact_diff(outall_m, ac_all * outall_q)) AS 累计利润, p_w AS 仓库利润, "
            "uc * out1_q AS 销售成本, exact_diff(out1_m, uc * out1_q) AS 利润 "));
    // Each layer adds columns the next layer needs. The innermost adds the average costs ac_all,
    // ac_w and uc; the next adds p_w and both stocks. Above that, rate is p_w / |outw_m| rounded
    // to 3 places, times 100, so p_w = 12.5 and outw_m = 50 give 25; it is 0 when outw_m is 0.
    s.add(u("FROM (SELECT *, iif(outw_m = 0, 0, round(p_w / abs(outw_m), 3) * 100) AS rate FROM "
            "(SELECT *, iif(outw_q = 0, outw_m, exact_diff(outw_m, ac_w * outw_q)) AS p_w, %1 AS st_all, %2 AS st_w FROM "
            "(SELECT *, %3 AS ac_all, %4 AS ac_w, %5 AS uc FROM (")
              .arg(stAll.arg(4), stW.arg(4), acAll, acW, uc));
    // 1 = 1 lets every later condition start with AND.
    s.add(sums).add(u(")))) WHERE (1 = 1)"));
    const bool anySign = r.stockAboveZero || r.stockZero || r.stockBelowZero;
    const ProductKey &k = r.product;
    // With a customer or operator but no sign filter, only products with sales or transfers out in
    // the period remain. With all four product boxes empty, any period activity is enough to keep
    // a product.
    if (!r.allProducts && !anySign) {
        if (!r.customer.isEmpty() || !r.operatorName.isEmpty())
            s.add(u(" AND (out1_q <> 0 OR out1_m <> 0 OR tout1_q <> 0)"));
        else if (k.cls.isEmpty() && k.name.isEmpty() && k.spec.isEmpty() && k.code.isEmpty())
            s.add(u(" AND (in1_q <> 0 OR in1_m <> 0 OR out1_q <> 0 OR out1_m <> 0 OR tin1_q <> 0 OR tout1_q <> 0)"));
    }
    // An empty box becomes %%, which still drops products whose value is NULL, since NULL LIKE
    // gives NULL. The specification test is added only when that box is filled, so products with a
    // NULL specification otherwise stay.
    if (!r.allProducts) {
        s.add(u(" AND 商品大类 LIKE ? AND 商品名称 LIKE ?"), { like(k.cls), like(k.name) });
        if (!k.spec.isEmpty())
            s.add(u(" AND 商品规格 LIKE ?"), { like(k.spec) });
        s.add(u(" AND 商品编码 LIKE ?"), { like(k.code) });
    }
    // The stock is recomputed here at 3 places: the all-warehouse figure when all warehouses are
    // asked for, otherwise the warehouse figure. Any ticked sign keeps a row.
    if (anySign) {
        const QString stock = (all ? stAll : stW).arg(3);
        QStringList tests;
        if (r.stockAboveZero)
            tests << stock + u(" > 0");
        if (r.stockZero)
            tests << stock + u(" = 0");
        if (r.stockBelowZero)
            tests << stock + u(" < 0");
        s.add(u(" AND (") + tests.join(u(" OR ")) + u(")"));
    }
    s.add(u(" ORDER BY ") + KeysNocase);
    return s;
}

} // namespace reference

// Reads every column of every row, by position, into plain lists so the two statements can be
// compared cell for cell.
QList<QVariantList> rowsOf(const SqlPiece &statement)
{
    Db::Query q(statement.sql, statement.values);
    q.exec();
    QList<QVariantList> rows;
    while (q.next()) {
        QVariantList row;
        for (int i = 0; i < q.raw().record().count(); ++i)
            row << q.value(i);
        rows << row;
    }
    return rows;
}

const QString A = u("一号仓"), B = u("二号仓");

// Books of a few thousand rows drawn from one seed: 40 products, one of them with its code in
// two cases, specifications empty, null or filled, five warehouse names (one in two cases, the
// empty one, none), returns, rows without a quantity or a total, dates with and without a time.
void writeBooks()
{
    // A fixed seed gives the same books on every run. pick(n) draws uniformly from 0 to n - 1.
    std::mt19937 rng(20240611);
    auto pick = [&](int n) { return int(std::uniform_int_distribution<int>(0, n - 1)(rng)); };
    const QStringList classes{ u("饮料"), u("零食"), u("文具"), u("五金") };
    const QVariantList specs{ u("500g"), u("1kg"), u(""), QVariant(QMetaType(QMetaType::QString)) };
    struct Key {
        QVariant cls, name, spec, code;
    };
    QList<Key> keys;
    // 40 keys, plus one added below, for 41 in all. The class and specification both follow i % 4,
    // so each class always has the same kind of specification. Four codes share each name, and the
    // codes run P00 to P39.
    for (int i = 0; i < 40; ++i)
        keys << Key{ classes[i % 4], u("商品%1").arg(i / 4), specs[i % 4], u("P%1").arg(i, 2, 10, QLatin1Char('0')) };
    keys[7].code = u("ab-7");
    keys << Key{ keys[7].cls, keys[7].name, keys[7].spec, u("AB-7") };   // the same product, typed in capitals
    keys[12].name = QVariant(QMetaType(QMetaType::QString));            // a product without a name
    // The first five places are the ones transfers draw from. The sixth, a null name, appears only
    // in buy and sell rows.
    const QVariantList places{ A, B, u("Mall"), u("mall"), u(""), QVariant(QMetaType(QMetaType::QString)) };
    const QStringList customers{ u("甲店"), u("乙店"), u("丙甲") };
    const QVariant nothing(QMetaType(QMetaType::Double));

    // A day within three years of the start, with one in six getting a time as well.
    auto date = [&] {
        const QString day = DateText(QDate(2014, 1, 1).addDays(pick(3 * 365)));
        return pick(6) == 0 ? day + u(" 18:30:00") : day;
    };
    // One quantity in 50 is NULL; the rest run from 0.01 to 20.00. When returns are allowed, one
    // in 12 is negated.
    auto quantity = [&](bool returns) -> QVariant {
        if (pick(50) == 0)
            return nothing;
        const double q = (pick(2000) + 1) / 100.0;
        return returns && pick(12) == 0 ? -q : q;
    };
    // One total in 50 is NULL. Otherwise it is the quantity, or 1 if the quantity is NULL, times a
    // price of 100 to 4099 cents, rounded to the cent.
    auto amount = [&](const QVariant &qty) -> QVariant {
        if (pick(50) == 0)
            return nothing;
        return std::round((qty.isNull() ? 1.0 : qty.toDouble()) * (pick(4000) + 100)) / 100.0;
    };
    // All rows are written in one transaction, which is committed after the last row.
    Db::Transaction tx;
    for (int i = 0; i < 1500; ++i) {
        const Key &k = keys[pick(int(keys.size()))];
        const QVariant qty = quantity(true);
        Books::buy().product(k.cls, k.name, k.spec, k.code).qty(qty).total(amount(qty)).on(date()).warehouse(places[pick(int(places.size()))]).add();
    }
    for (int i = 0; i < 1500; ++i) {
        const Key &k = keys[pick(int(keys.size()))];
        const QVariant qty = quantity(true);
        Books::sell().product(k.cls, k.name, k.spec, k.code).qty(qty).total(amount(qty)).on(date()).warehouse(places[pick(int(places.size()))]).partner(customers[pick(3)]).by(u("员工%1").arg(pick(2))).add();
    }
    // A day with rows of every kind in one warehouse, and a product whose stock comes to zero.
    for (const char *code : { "P01", "P02" }) {
        // Both codes share keys[1]'s class, name and specification. Each gets a buy and a sell in
        // B on the day asked for by the day row, one of them at a time of day.
        Books::buy().product(keys[1].cls, keys[1].name, keys[1].spec, u(code)).qty(5.5).total(30.25).on(u("2015-03-02")).warehouse(B).add();
        Books::sell().product(keys[1].cls, keys[1].name, keys[1].spec, u(code)).qty(2).total(19.9).on(u("2015-03-02 09:15:00")).warehouse(B).partner(customers[0]).by(u("员工0")).add();
    }
    // Z1 is bought 3 in A and sold 3 in B, so its all-warehouse stock is 0 while each single
    // warehouse shows a non-zero stock.
    Books::buy().product(classes[0], u("清仓"), u(""), u("Z1")).qty(3).total(12).on(u("2015-06-03")).warehouse(A).add();
    Books::sell().product(classes[0], u("清仓"), u(""), u("Z1")).qty(3).total(15).on(u("2015-06-09")).warehouse(B).partner(customers[1]).by(u("员工1")).add();
    // Products whose chain runs to its end: all returned (in its warehouse or another), only sold,
    // only moved.
    Books::buy().product(classes[1], "退完", "", "N1").qty(4).total(26).on("2015-01-05").warehouse(A).add();
    // N1 is returned in full in the warehouse it came into. N2 is returned in B at a different
    // total.
    Books::purchaseReturn().product(classes[1], "退完", "", "N1").qty(4).total(26).on("2015-02-05").warehouse(A).add();
    Books::buy().product(classes[1], "别处退完", "", "N2").qty(4).total(26).on("2015-01-05").warehouse(A).add();
    Books::purchaseReturn().product(classes[1], "别处退完", "", "N2").qty(4).total(24).on("2015-02-05").warehouse(B).add();
    Books::sell().product(classes[1], "退完", "", "N1").qty(1).total(9).on("2015-06-05").warehouse(A).partner("甲店").by("员工0").add();
    Books::sell().product(classes[1], "只卖", "", "S1").qty(2).total(9).on("2015-06-06").warehouse(A).partner("乙店").by("员工1").add();
    Books::sell().product(classes[1], "别处退完", "", "N2").qty(1).total(9).on("2015-06-05").warehouse(A).partner("甲店").by("员工0").add();
    Books::transfer(B, A).product(classes[2], "只调", "", "T1").qty(2).on("2015-06-07").add();
    for (int i = 0; i < 300; ++i) {
        const Key &k = keys[pick(int(keys.size()))];
        const int from = pick(5);
        // Drawn in this order: the quantity, the day, then where the goods went.
        const QVariant qty = quantity(false);
        const QString day = date();
        // The destination index (from + 1 + pick(4)) % 5 is never equal to from; for example, from
        // = 4 with a draw of 0 sends goods to place 0.
        Books::transfer(places[from], places[(from + 1 + pick(4)) % 5]).product(k.cls, k.name, k.spec, k.code).qty(qty).on(day).add();
    }
    tx.commit();
}

// Every field other than the period and the warehouse keeps its default.
StockProfitRequest request(const StockPeriod &period, const QString &warehouse)
{
    StockProfitRequest r;
    r.period = period;
    r.warehouse = warehouse;
    return r;
}

// range.to is the day after to, but never earlier than from, so a backwards range has an empty
// span. lastDay keeps to itself.
StockPeriod rangeOf(const QDate &from, const QDate &to) { return { TPeriodSelector::ByRange, { from, qMax(from, to.addDays(1)) }, to }; }

} // namespace

// Compares the shipped query with the reference statement on shared books, then checks its index
// use.
class TestStockProfitReference : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestBooks> m_home;

private slots:
    // The books are written once and shared by every data row.
    void initTestCase()
    {
        m_home = std::make_unique<TestBooks>();
        writeBooks();
    }

    void cleanupTestCase() { m_home.reset(); }

    // Each row is one request. Rows reuse r, so each case resets it through request() before
    // setting its own fields.
    void sameRowsAsReference_data()
    {
        QTest::addColumn<StockProfitRequest>("req");
        const StockPeriod month{ TPeriodSelector::ByMonth, MonthRange(2015, 6), {} };
        const StockPeriod year{ TPeriodSelector::ByYear, YearRange(2015), {} };
        const StockPeriod day{ TPeriodSelector::ByDay, DayRange(QDate(2015, 3, 2)), {} };
        const StockPeriod range = rangeOf(QDate(2014, 11, 20), QDate(2015, 2, 10));
        const StockPeriod allTime;
        QTest::newRow("month, a warehouse") << request(month, A);
        QTest::newRow("day, another") << request(day, B);
        QTest::newRow("year, all warehouses") << request(year, u("所有仓库"));
        QTest::newRow("range, empty box") << request(range, QString());
        QTest::newRow("all time, a name in two cases") << request(allTime, u("mall"));
        StockProfitRequest r = request(rangeOf(QDate(2015, 5, 1), QDate(2015, 4, 1)), A);
        r.allProducts = true;
        QTest::newRow("range backwards, all products") << r;
        r = request(month, A);
        r.customer = u(" 甲 ");
        QTest::newRow("customer") << r;
        r = request(year, B);
        r.operatorName = u("员工1");
        QTest::newRow("operator") << r;
        r = request(year, QString());
        r.customer = u("乙");
        QTest::newRow("customer, empty box") << r;
        r = request(allTime, A);
        r.stockAboveZero = r.stockBelowZero = true;
        QTest::newRow("stock above or below zero") << r;
        r = request(month, u("所有仓库"));
        r.stockZero = true;
        QTest::newRow("stock zero, all warehouses") << r;
        r = request(allTime, A);
        r.product.cls = u("饮");
        r.product.code = u("p0");
        QTest::newRow("product boxes") << r;
        r = request(allTime, QString());
        r.product.spec = u("g");
        QTest::newRow("specification box, empty warehouse") << r;
        r = request(month, u(" 二号仓 "));
        r.allProducts = true;
        QTest::newRow("month preset, name with blanks") << r;
        r = request(year, A);
        r.allProducts = true;
        QTest::newRow("year preset") << r;
        r = request(allTime, u("所有仓库"));
        r.allProducts = true;
        QTest::newRow("all time, all products, all warehouses") << r;
    }

    // A non-empty reference is required, so an empty result on both sides cannot pass. The first
    // four fields are compared case-insensitively along with their null-ness. All other fields
    // must match in null-ness, type and value, so 4 and 4.0 stored as different types would fail.
    void sameRowsAsReference()
    {
        QFETCH(StockProfitRequest, req);
        const QList<QVariantList> want = rowsOf(reference::statement(req));
        const QList<QVariantList> got = rowsOf(BuildStockProfitQuery(req).statement);
        QVERIFY(!want.isEmpty());
        QCOMPARE(got.size(), want.size());
        const QStringList fields = StockProfitFields();
        for (int i = 0; i < want.size(); ++i) {
            for (int f = 0; f < fields.size(); ++f) {
                const QVariant &a = got[i][f], &b = want[i][f];
                // A product typed in two cases may show either spelling; its figures are the same.
                const bool same = f < 4 ? a.toString().compare(b.toString(), Qt::CaseInsensitive) == 0 && a.isNull() == b.isNull()
                                        : a.isNull() == b.isNull() && a.typeId() == b.typeId() && a == b;
                QVERIFY2(same, qPrintable(u("row %1 (%2) %3: %4, reference %5")
                                              .arg(i)
                                              .arg(got[i][3].toString(), fields[f], a.toString(), b.toString())));
            }
        }
    }

    // The passes read the ledger only through the key-text indexes, which the statement can use
    // only while it writes the key text exactly as the indexes were made.
    void passesUseKeyTextIndexes()
    {
        // Column 3 of SQLite's EXPLAIN QUERY PLAN output is the detail text. Each listed index
        // must be named there exactly once as a covering index.
        const SqlPiece s = BuildStockProfitQuery(request({ TPeriodSelector::ByMonth, MonthRange(2015, 6), {} }, A)).statement;
        Db::Query q(u("EXPLAIN QUERY PLAN ") + s.sql, s.values);
        q.exec();
        QStringList plan;
        while (q.next())
            plan << q.value(3).toString();
        for (const char *index : { "ix_yprk_key_sums", "ix_yprk_warehouse_sums", "ix_ypck_key_sums", "ix_ypck_warehouse_sums",
                                   "ix_ckdb_key_sums" })
            QVERIFY2(plan.filter(u("COVERING INDEX ") + u(index)).size() == 1, qPrintable(plan.join(u("\n"))));
    }
};

QTEST_MAIN(TestStockProfitReference)
#include "tst_stockprofitreference.moc"
