// Customer profit and staff sales performance. The unit cost of every product is computed once
// per query into a TEMP table; one pass over the selected goods-out rows sums them per party
// into a second one, which the master lists, and the detail of one master row reads that
// party's rows joined to the costs.
#include "analysis/UProfitLists.h"

#include "data/ULists.h"
#include "data/UPeriodSelector.h"
#include "db/Db.h"
#include "db/DbStream.h"
#include "text/NumberText.h"
#include "shell/Names.h"

#include <cstring>
#include <optional>
#include <string>
#include <unordered_map>

namespace {

// A product box takes part even when empty: then any text qualifies, and a row without one does not.
void addProductBox(SqlConditions &c, const QString &column, const QString &typed)
{
    if (typed.trimmed().isEmpty())
        c.add(column + QStringLiteral(" IS NOT NULL"));
    else
        c.addContains(column, typed);
}

// Every condition that selects goods-out rows and prices their products, with `q` before each
// goods-out column ("k." in the master and detail, none in the unit cost passes).
struct Conditions {
    SqlConditions product;        // on goods-out rows
    SqlConditions party;          // customer and operator boxes
    SqlConditions sold;           // S: goods-out rows of the period, in the warehouse
    SqlConditions inPeriod;       // P: goods-in rows of the period, in the warehouse
    SqlConditions inUntilEnd;     // E: goods-in rows up to the end of the period, in the warehouse
    SqlConditions warehouse;      // W: goods-in rows in the warehouse
};

Conditions conditionsOf(const ProfitRequest &r, const QString &q)
{
    Conditions c;
    // The class, name and code tests stand even for empty boxes, so rows lacking one never qualify.
    addProductBox(c.product, q + QStringLiteral("商品大类"), r.product.cls);
    addProductBox(c.product, q + QStringLiteral("商品名称"), r.product.name);
    if (!r.product.spec.trimmed().isEmpty())
        c.product.addContains(q + QStringLiteral("商品规格"), r.product.spec);
    addProductBox(c.product, q + QStringLiteral("商品编码"), r.product.code);

    if (!r.allParties) {
        if (!r.customer.trimmed().isEmpty())
            c.party.addContains(q + QStringLiteral("客户"), r.customer);
        if (!r.operatorName.trimmed().isEmpty())
            c.party.addContains(q + QStringLiteral("出库人"), r.operatorName);
    }

    const StockPeriod &p = r.period;
    if (p.item != TPeriodSelector::AllTime) {
        c.sold.addRange(q + QStringLiteral("出库日期"), p.range);
        c.inPeriod.addRange(QStringLiteral("入库日期"), p.range);
        c.inUntilEnd = PurchasedBeforeEnd(p);
    }

    // 所有仓库 puts no condition anywhere; any other text, the empty one too, names the warehouse.
    if (r.warehouse.trimmed() != Names::AllWarehouses) {
        const QString w = r.warehouse.trimmed();
        c.sold.add(q + QStringLiteral("仓库 = ?"), { w });
        c.warehouse.add(QStringLiteral("仓库 = ?"), { w });
        c.inPeriod.add(QStringLiteral("仓库 = ?"), { w });
        c.inUntilEnd.add(QStringLiteral("仓库 = ?"), { w });
    }
    return c;
}

QString partyColumn(ProfitBy by) { return by == ProfitBy::Customer ? QStringLiteral("客户") : QStringLiteral("出库人"); }

// The goods-out rows `k` with their product's cost row `c`; a key column may be null on both sides.
QString costedRows(ProfitBy by)
{
    return QStringLiteral("ypck k LEFT JOIN %1 c ON c.商品编码 IS k.商品编码 AND c.商品规格 IS k.商品规格 "
                          "AND c.商品名称 IS k.商品名称 AND c.商品大类 IS k.商品大类")
        .arg(CostTableName(by));
}

// The TEMP table of the master's sums, one row per customer or operator.
QString sumsTableName(ProfitBy by) { return by == ProfitBy::Customer ? QStringLiteral("temp.khzb") : QStringLiteral("temp.ckrzb"); }

// A sum as exact_sum() forms it: each value at the books' unit, nulls left out, null when every
// value was.
struct EngineSum : NumberText::ExactSum {
    QVariant result() const { return any() ? QVariant(value()) : QVariant(); }
};

struct PartySums {
    bool null = true;
    std::string spelling;   // UTF-8, the one of its rows' spellings that the lists show
    EngineSum qty, total, cost, profit;
};

std::string bytesOf(QByteArrayView text) { return text.isEmpty() ? std::string() : std::string(text.data(), size_t(text.size())); }

// Sums every selected goods-out row under its party, as grouping on the party column does:
// parties equal but for letter case form one group, null apart from empty. The rows come in
// product order, so a product's unit cost is looked up once for its run of rows, where joining
// the cost table seeks its index for each of a million rows.
QList<PartySums> sumParties(const ProfitRequest &r, const Conditions &c)
{
    std::unordered_map<std::string, std::optional<double>> costs;
    {
        Db::Stream cost(QStringLiteral("SELECT %1, 单件成本 FROM %2").arg(ProductKeyText(), CostTableName(r.by)));
        while (cost.next())
            costs[bytesOf(cost.bytes(0))] = cost.isNull(1) ? std::nullopt : std::optional<double>(cost.real(1));
    }

    // Unqualified, so that the key matches the expression of the ledger's key index.
    SqlPiece pass;
    pass.add(QStringLiteral("SELECT %1, %2, 出库数量, 合计 FROM ypck WHERE (1 = 1)").arg(ProductKeyText(), partyColumn(r.by)));
    const SqlConditions rows = c.product.with(c.party).with(c.sold);
    pass.add(rows.joined(), rows.values);
    pass.add(QStringLiteral(" ORDER BY ") + ProductKeyText());

    QList<PartySums> groups;
    int nullGroup = -1;
    // A party's group by its spelling folded as the column compares it.
    std::unordered_map<std::string, int> groupOf;
    std::string folded;   // reused for every row
    const auto groupOfRow = [&](const Db::Stream &row) -> PartySums & {
        if (row.isNull(1)) {
            if (nullGroup < 0) {
                nullGroup = int(groups.size());
                groups.append(PartySums());
            }
            return groups[nullGroup];
        }
        const QByteArrayView text = row.bytes(1);
        folded.assign(text.data() ? text.data() : "", size_t(text.size()));
        Db::foldNoCase(folded.data(), folded.data() + folded.size());
        const auto [at, added] = groupOf.try_emplace(folded, int(groups.size()));
        if (added) {
            groups.append(PartySums());
            groups.last().null = false;
            groups.last().spelling = bytesOf(text);
        }
        PartySums &g = groups[at->second];
        if (SpellsBefore(text, g.spelling))
            g.spelling = bytesOf(text);
        return g;
    };

    std::string key;
    std::optional<double> unit;
    Db::Stream row(pass.sql, pass.values);
    while (row.next()) {
        const QByteArrayView rowKey = row.bytes(0);
        if (key.size() != size_t(rowKey.size()) || (!key.empty() && std::memcmp(key.data(), rowKey.data(), key.size()) != 0)) {
            key = bytesOf(rowKey);
            const auto found = costs.find(key);
            unit = found == costs.end() ? std::nullopt : found->second;
        }
        PartySums &g = groupOfRow(row);
        const bool hasQty = !row.isNull(2), hasTotal = !row.isNull(3);
        const double qty = row.real(2), total = row.real(3);
        if (hasQty)
            g.qty.add(qty);
        if (hasTotal)
            g.total.add(total);
        if (hasQty && unit) {
            g.cost.add(qty * *unit);
            if (hasTotal)
                g.profit.add(total - qty * *unit);
        }
    }
    return groups;
}

} // namespace

QString PartyField(ProfitBy by) { return by == ProfitBy::Customer ? QStringLiteral("客户") : QStringLiteral("员工"); }

QString CostTableName(ProfitBy by)
{
    return by == ProfitBy::Customer ? QStringLiteral("temp.spcb_kh") : QStringLiteral("temp.spcb_yg");
}

ProfitCaptions ProfitCaptionsOf(const ProfitRequest &r)
{
    ProfitCaptions c;
    const PeriodWords words = PeriodWordsOf(r.period);
    c.periodKind = words.kind;
    c.periodCaption = words.caption;
    c.caption = r.warehouse + c.periodCaption
        + (r.by == ProfitBy::Customer ? QStringLiteral("客户利润") : QStringLiteral("员工销售业绩(利润)"));
    // The caption names the boxes also when a preset left them out.
    if (!r.customer.isEmpty())
        c.caption = QStringLiteral("客户:") + r.customer.trimmed() + c.caption;
    if (!r.operatorName.isEmpty())
        c.caption = QStringLiteral("出货人:") + r.operatorName.trimmed() + c.caption;
    return c;
}

void BuildProfitTables(const ProfitRequest &r)
{
    const Conditions c = conditionsOf(r, QString());
    UnitCostSpec spec;
    spec.user = r.by == ProfitBy::Customer ? CostUser::CustomerProfit : CostUser::StaffPerformance;
    spec.warehouse = c.warehouse;
    spec.period = c.inPeriod;
    spec.periodEnd = c.inUntilEnd;
    // The sold quantity that the first two steps compare with counts only the chosen party's sales.
    spec.sold = c.sold.with(c.party);
    const SqlPiece table = UnitCostTable(spec);
    const QString name = CostTableName(r.by), sums = sumsTableName(r.by);
    // The tables stay for the connection and are emptied for each query: SQLite refuses to drop a
    // table while any list anywhere still has rows to fetch.
    // The key columns compare without case, as the ledger's own columns do.
    Db::exec(QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS %1 (商品大类 TEXT COLLATE NOCASE, 商品名称 TEXT COLLATE NOCASE, "
                            "商品规格 TEXT COLLATE NOCASE, 商品编码 TEXT COLLATE NOCASE, 单件成本 REAL, "
                            "出库数量1 REAL, 出库金额1 REAL)")
                 .arg(name.mid(5)));
    Db::exec(QStringLiteral("CREATE INDEX IF NOT EXISTS %1_key ON %2 (商品编码, 商品规格, 商品名称, 商品大类)").arg(name, name.mid(5)));
    Db::exec(QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS %1 (party TEXT COLLATE NOCASE, 销售数量合计 REAL, "
                            "销售金额合计 REAL, 销售成本 REAL, 利润 REAL)")
                 .arg(sums.mid(5)));
    Db::Transaction tx;
    Db::exec(QStringLiteral("DELETE FROM %1").arg(name));
    Db::exec(QStringLiteral("INSERT INTO %1 ").arg(name) + table.sql, table.values);
    Db::exec(QStringLiteral("DELETE FROM %1").arg(sums));
    Db::Stream insert(QStringLiteral("INSERT INTO %1 VALUES (?, ?, ?, ?, ?)").arg(sums));
    for (const PartySums &g : sumParties(r, c)) {
        if (g.null)
            insert.bind(0, QVariant());
        else
            insert.bind(0, QString::fromStdString(g.spelling));
        insert.bind(1, g.qty.result());
        insert.bind(2, g.total.result());
        insert.bind(3, g.cost.result());
        insert.bind(4, g.profit.result());
        insert.run();
    }
    tx.commit();
}

SqlPiece MasterStatement(const ProfitRequest &r)
{
    const bool customer = r.by == ProfitBy::Customer;
    const QString profit = customer ? QStringLiteral("客户利润") : QStringLiteral("员工利润");
    SqlPiece p;
    // The first column carries the "+" that opens a row onto its goods-out rows.
    p.add(QStringLiteral("SELECT '+' AS \"+\", z.party AS %1, z.销售数量合计, z.销售金额合计, z.销售成本, z.%2")
              .arg(PartyField(r.by), profit));
    if (customer)
        p.add(QStringLiteral(", h.PeoTel AS 联系电话, h.Peomobil AS 手机, h.PeoCompanyname AS 公司名, h.PeoAddr AS 地址"));
    else
        // One row per operator: the account whose display name the rows carry, when there is one.
        p.add(QStringLiteral(", (SELECT u.userName FROM userinfo u WHERE u.userName = z.party LIMIT 1) AS 员工名"));
    p.add(QStringLiteral(" FROM (SELECT party, round(销售数量合计, 3) AS 销售数量合计, round(销售金额合计, 3) AS 销售金额合计, "
                         "销售成本, 利润 AS %1 FROM %2) AS z")
              .arg(profit, sumsTableName(r.by)));
    if (customer)
        p.add(QStringLiteral(" LEFT JOIN (SELECT Peocode, PeoTel, Peomobil, PeoCompanyname, PeoAddr FROM KhGHS "
                             "WHERE Peotype = '1' GROUP BY Peocode) AS h ON h.Peocode = z.party ORDER BY z.客户利润 DESC, z.party"));
    else
        p.add(QStringLiteral(" ORDER BY z.party DESC"));
    return p;
}

static SqlPiece detail(const ProfitRequest &r, const QVariant *party)
{
    const Conditions c = conditionsOf(r, QStringLiteral("k."));
    const bool customer = r.by == ProfitBy::Customer;
    SqlPiece p;
    p.add(QStringLiteral("SELECT k.%1 AS %2, k.商品大类, k.商品名称, k.商品规格, k.商品编码, k.出库日期 AS 出货日期, "
                         "k.出库数量 AS 出货数量, k.出库单价 AS 出货单价, k.合计 AS 出货合计, "
                         "c.单件成本 * k.出库数量 AS 销售成本, exact_diff(k.合计, c.单件成本 * k.出库数量) AS 利润, "
                         "k.已付金额, k.欠款金额, %3, k.备注 FROM %4 WHERE (1 = 1)")
              .arg(partyColumn(r.by), PartyField(r.by),
                   customer ? QStringLiteral("k.出库人 AS 出货人") : QStringLiteral("k.客户 AS 客户"), costedRows(r.by)));
    const SqlConditions rows = c.party.with(c.sold).with(c.product);
    p.add(rows.joined(), rows.values);
    if (party)
        p.add(QStringLiteral(" AND k.%1 IS ?").arg(partyColumn(r.by)), { *party });
    p.add(QStringLiteral(" ORDER BY k.出库日期 DESC, k.ID DESC"));
    return p;
}

SqlPiece DetailStatement(const ProfitRequest &r) { return detail(r, nullptr); }
SqlPiece DetailStatement(const ProfitRequest &r, const QVariant &party) { return detail(r, &party); }
