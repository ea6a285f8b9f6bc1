// The lookups of the entry panels while the user types. Each one reads only the rows of one
// product or one partner through the lookup indexes, so it answers at once on a large ledger.
#include "data/ULookup.h"

#include "db/Db.h"
#include "data/UPeriod.h"
#include "text/NumberText.h"

#include <QPair>

namespace {

// The table and column names of one ledger, so that the purchase and sale lookups share one query
// text: In names the goods-in rows (ypRk), Out the goods-out rows (ypck).
struct LedgerNames {
    const char *table, *qty, *price, *date, *partner, *warehouse;
};
const LedgerNames In{ "ypRk", "入库数量", "入库单价", "入库日期", "供货商", "仓库" };
const LedgerNames Out{ "ypck", "出库数量", "出库单价", "出库日期", "客户", "仓库" };

// Turns the UTF-8 literals of table and column names into QString for arg() and concatenation.
QString u(const char *s) { return QString::fromUtf8(s); }

// Rows of one product: the code finds them through the index, the rest is compared on the few.
// An empty specification may be stored as nothing at all; texts compare without regard to case.
const QString KeyCondition = QStringLiteral("商品编码 = ? AND ifnull(商品规格, '') = ? COLLATE NOCASE "
                                            "AND ifnull(商品大类, '') = ? COLLATE NOCASE "
                                            "AND ifnull(商品名称, '') = ? COLLATE NOCASE");
// The first two terms of KeyCondition, for lookups that know only a code and a specification; it
// binds two values, code first.
const QString CodeSpecCondition = QStringLiteral("商品编码 = ? AND ifnull(商品规格, '') = ? COLLATE NOCASE");

// The order follows the placeholders of KeyCondition (code, spec, class, name), not the order of
// ProductKey's fields.
QVariantList keyValues(const ProductKey &k) { return { k.code, k.spec, k.cls, k.name }; }

} // namespace

// Trimmed first, so a box holding only spaces, or the all-warehouses word with spaces around it,
// also means every warehouse.
bool IsAllWarehouses(const QString &warehouse)
{
    const QString w = warehouse.trimmed();
    return w.isEmpty() || w == QStringLiteral("所有仓库");
}

// The tables are tried in turn and the first hit wins. Class and name come from the stored row,
// while spec and code are the caller's own texts, so the key keeps the case the caller typed even
// where NOCASE matched another spelling.
std::optional<ProductKey> FirstProductKey(const QString &code, const QString &spec, const QString &warehouse)
{
    const char *tables[] = { "ypRk", "ypck", "ckdb" };
    for (const char *table : tables) {
        QString sql = QStringLiteral("SELECT ifnull(商品大类, ''), ifnull(商品名称, '') FROM %1 WHERE %2")
                          .arg(QString::fromLatin1(table), CodeSpecCondition);
        QVariantList values{ code, spec };
        // Transfers count only where they touch the chosen warehouse.
        if (table == tables[2] && !IsAllWarehouses(warehouse)) {
            // The unary + on a column is SQLite's way to keep an index on that column out of the
            // plan, so the code index finds the rows.
            sql += QStringLiteral(" AND (+调入仓库 = ? OR +调出仓库 = ?)");
            values << warehouse.trimmed() << warehouse.trimmed();
        }
        // The row with the lowest ID, that is the earliest stored one.
        Db::Query q(sql + QStringLiteral(" ORDER BY ID LIMIT 1"), values);
        q.exec();
        if (q.next())
            return ProductKey{ q.value(0).toString(), q.value(1).toString(), spec, code };
    }
    return std::nullopt;
}

// Builds one SELECT of scalar subqueries, and each binds the key's four values plus the warehouse
// when it has one. A single warehouse gives four subqueries and 20 values; all warehouses give two
// subqueries and 8 values.
double ProductStockOf(const ProductKey &key, const QString &warehouse)
{
    const bool all = IsAllWarehouses(warehouse);
    const QString w = warehouse.trimmed();
    QVariantList values;
    // An empty place adds no warehouse term. With round4, each ledger's own sum is rounded to 4
    // places before subtraction; the transfer sums are not rounded alone, only the whole result
    // is.
    auto sum = [&](const QString &column, const QString &table, const QString &place, bool round4) {
        QString s = QStringLiteral("(SELECT %1 FROM %2 WHERE %3%4)")
                        .arg(round4 ? QStringLiteral("round(ifnull(sum(%1), 0), 4)").arg(column)
                                    : QStringLiteral("ifnull(sum(%1), 0)").arg(column),
                             table, KeyCondition, place.isEmpty() ? QString() : QStringLiteral(" AND +%1 = ?").arg(place));
        values << keyValues(key);
        if (!place.isEmpty())
            values << w;
        return s;
    };
    QString expr = sum(u("入库数量"), u("ypRk"), all ? QString() : u("仓库"), true) + u(" - ")
                   + sum(u("出库数量"), u("ypck"), all ? QString() : u("仓库"), true);
    // Over all warehouses a transfer moves nothing.
    if (!all)
        expr += u(" + ") + sum(u("调拨数量"), u("ckdb"), u("调入仓库"), false) + u(" - ")
                + sum(u("调拨数量"), u("ckdb"), u("调出仓库"), false);
    return Db::scalar(QStringLiteral("SELECT round(%1, 4)").arg(expr), values).toDouble();
}

// None when no stored row has this code and specification, which tells an unknown product apart
// from a stock of 0.
std::optional<double> ProductStock(const QString &code, const QString &spec, const QString &warehouse)
{
    const auto key = FirstProductKey(code, spec, warehouse);
    if (!key)
        return std::nullopt;
    return ProductStockOf(*key, warehouse);
}

// The partner has three cases: nullopt matches any partner, an empty text matches rows whose
// partner is NULL or empty, and any other text matches that partner without regard to case. The
// latest row is chosen by the date column.
std::optional<QString> LastPriceStep(bool purchase, const QString &code, const QString &spec,
                                     const std::optional<QString> &partner)
{
    const LedgerNames &n = purchase ? In : Out;
    QString sql = QStringLiteral("SELECT %1 FROM %2 WHERE %3 AND %4 >= 0").arg(u(n.price), u(n.table), CodeSpecCondition, u(n.qty));
    QVariantList values{ code, spec };
    if (partner) {
        sql += QStringLiteral(" AND ifnull(%1, '') = ? COLLATE NOCASE").arg(u(n.partner));
        values << (partner->isNull() ? QStringLiteral("") : *partner);   // a null text would bind NULL
    }
    sql += QStringLiteral(" ORDER BY %1 DESC LIMIT 1").arg(u(n.date));
    Db::Query q(sql, values);
    q.exec();
    if (!q.next() || q.value(0).isNull())
        return std::nullopt;
    const QVariant v = q.value(0);
    // A price stored as a number is written by NumberText::format; any other stored type is taken
    // as its text.
    const QString text = v.typeId() == QMetaType::Double ? NumberText::format(v.toDouble()) : v.toString();
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

// The steps are the chosen partner's latest price, then the latest price of rows without a
// partner, then any latest price. An empty partner turns the first step into the no-partner
// search. Example: partner X has no rows and the box holds 12.5; with the Partner variant the
// result is none and 12.5 stays, while the Product variant goes on to the fallbacks.
std::optional<QString> LastPriceSuggestion(bool purchase, PriceVariant variant, const QString &code,
                                           const QString &spec, const QString &partner, const QString &current)
{
    if (auto own = LastPriceStep(purchase, code, spec, partner.trimmed()))
        return own;
    // A price the user typed gives way only to a price of the chosen partner.
    if (variant == PriceVariant::Partner && !(current.isEmpty() || current == QLatin1String("0")))
        return std::nullopt;
    if (auto none = LastPriceStep(purchase, code, spec, QString()))
        return none;
    return LastPriceStep(purchase, code, spec, std::nullopt);
}

// Three sums are taken over the customer's goods-out rows: the net total, the positive amounts and
// the negative amounts. Rows of 300, 200 and −100 give a note of 400, and because a negative part
// exists it also shows 500 and −100.
QString CustomerArrearsNote(const QString &customer)
{
    const QString c = customer.trimmed();
    if (c.isEmpty())
        return QString();
    Db::Query q(QStringLiteral("SELECT ifnull(exact_sum(欠款金额), 0), "
                               "ifnull(exact_sum(CASE WHEN 欠款金额 > 0 THEN 欠款金额 END), 0), "
                               "ifnull(exact_sum(CASE WHEN 欠款金额 < 0 THEN 欠款金额 END), 0) "
                               "FROM ypck WHERE 客户 = ?"),
                { c });
    q.exec();
    if (!q.next())
        return QString();
    const double a = q.value(0).toDouble(), t = q.value(1).toDouble(), d = q.value(2).toDouble();
    // Written as !(a > 0), so a net of zero, a negative net or NaN all give no note.
    if (!(a > 0))
        return QString();
    QString note = QStringLiteral("该客户累计欠款:") + NumberText::format(a);
    if (d != 0)
        note += QStringLiteral("\n其中销售出货欠款:") + NumberText::format(t) + QStringLiteral(";\n销售退货抵消欠款")
                + NumberText::format(d);
    return note;
}

double PartnerArrearsUntil(bool purchase, const QString &partner, const QDate &day, const QString &excludedId)
{
    const LedgerNames &n = purchase ? In : Out;
    SqlConditions where;
    where.add(u(n.partner) + u(" = ?"), { partner });
    // The edited row is left out, so its stored arrears are not counted against itself.
    if (!excludedId.isEmpty())
        where.add(QStringLiteral("ID <> ?"), { excludedId.toLongLong() });
    // Up to and including the day, whether a row holds a time of day or not.
    where.add(u(n.date) + u(" < ?"), { DateText(day.addDays(1)) });
    const QVariant sum = Db::scalar(QStringLiteral("SELECT exact_sum(欠款金额) FROM %1 WHERE 1 = 1%2").arg(u(n.table), where.joined()),
                                    where.values);
    // Arrears are kept in units of 1/10000; float noise must not decide which case applies.
    return NumberText::roundUnits(sum.toDouble());
}

// a is the arrears before the return and r its total; both results are negative because they are
// written on a return row. With a = 300 and r = 500 the result is paid −200 and arrears −300. With
// a = 300 and r = 100 it is paid 0 and arrears −100. With a = −50, a partner in credit, the whole
// return is refunded: paid −100 and arrears 0.
ReturnSplit SplitReturn(double a, double r)
{
    if (a >= 0 && r >= a)
        return { -(r - a), -a };
    if (a >= 0)
        return { 0, -r };
    return { -r, 0 };
}

ReturnSplit SettleReturnAgainstDebt(bool purchase, const QString &partner, const QDate &day, double returnTotal,
                                    const QString &excludedId)
{
    return SplitReturn(PartnerArrearsUntil(purchase, partner.trimmed(), day, excludedId), returnTotal);
}

// The input order is kept. An empty text is contained in every string, so it returns the whole
// list.
QStringList Matching(const QStringList &list, const QString &text)
{
    QStringList out;
    for (const QString &item : list)
        if (item.contains(text, Qt::CaseInsensitive))
            out << item;
    return out;
}

// Goods-in rows are grouped by class, name and spec, with the groups in order of their first ID.
// Class and name come from the earliest group, and specs takes one entry per group, so a spec
// stored under two class/name pairs appears twice. None when the code has no rows.
std::optional<CodeProducts> ProductsOfCode(const QString &code)
{
    Db::Query q(QStringLiteral("SELECT ifnull(商品大类, ''), ifnull(商品名称, ''), ifnull(商品规格, ''), min(ID) AS first "
                               "FROM ypRk WHERE 商品编码 = ? GROUP BY 1, 2, 3 ORDER BY first"),
                { code });
    q.exec();
    std::optional<CodeProducts> found;
    while (q.next()) {
        if (!found)
            found = CodeProducts{ q.value(0).toString(), q.value(1).toString(), {} };
        found->specs << q.value(2).toString();
    }
    return found;
}

std::optional<QPair<QString, QString>> CodeOwner(const QString &code)
{
    Db::Query q(QStringLiteral("SELECT ifnull(商品大类, ''), ifnull(商品名称, '') FROM ypRk WHERE 商品编码 = ? "
                               "ORDER BY ID LIMIT 1"),
                { code });
    q.exec();
    if (!q.next())
        return std::nullopt;
    return qMakePair(q.value(0).toString(), q.value(1).toString());
}

// The inner LIMIT stops the scan after `limit` rows, so a heavily used code costs no more than
// that. A limit of 2 tells none, one, or more than one apart.
int CodeRowCount(const QString &code, int limit)
{
    return Db::scalar(QStringLiteral("SELECT count(*) FROM (SELECT 1 FROM ypRk WHERE 商品编码 = ? LIMIT ?)"), { code, limit })
        .toInt();
}
