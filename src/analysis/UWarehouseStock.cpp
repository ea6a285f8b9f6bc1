// Stock per warehouse, set-based: each ledger table is read in one pass grouped by product, whose
// aggregate lays the product's warehouses side by side; here they become one column per warehouse.
#include "analysis/UWarehouseStock.h"

#include "data/ULists.h"
#include "data/UPeriod.h"
#include "data/UUnitCost.h"
#include "db/Db.h"
#include "db/DbStream.h"
#include "shell/SharedLists.h"

#include <QHash>
#include <QSet>
#include <QSqlError>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

const QString TableName = QStringLiteral("warehouse_stock");
const QString ConnectionName = QStringLiteral("warehouse-stock");
const QStringList KeyFields{ QStringLiteral("商品大类"), QStringLiteral("商品名称"), QStringLiteral("商品规格"),
                             QStringLiteral("商品编码") };

// Texts compare as the ledger's columns do: ASCII letters without regard to case.
QString folded(const QString &text)
{
    QString f = text;
    for (QChar &c : f)
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            c = QChar(c.unicode() + 32);
    return f;
}

// round(x, 4) as the engine rounds: halves away from zero.
double round4(double x) { return std::round(x * 10000) / 10000; }

QString cleanedName(const QString &name)
{
    QString label = name.trimmed();
    for (const char *mark : { "?", "-", " ", "/", "\\", "%", ".", "(", ")", "*" })
        label.remove(QLatin1String(mark));
    return label;
}

// A product's texts with ASCII letters folded, as the columns compare them; each part carries its
// length, so no text can run into the next.
void appendFolded(std::string &out, QByteArrayView part)
{
    const auto size = quint32(part.size());
    out.append(reinterpret_cast<const char *>(&size), sizeof size);
    for (char c : part)
        out.push_back(c >= 'A' && c <= 'Z' ? char(c + 32) : c);
}

// Key order as the columns compare: part by part, letters without regard to case.
bool foldedBefore(const std::string &a, const std::string &b)
{
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        quint32 la, lb;
        std::memcpy(&la, a.data() + i, sizeof la);
        std::memcpy(&lb, b.data() + j, sizeof lb);
        i += sizeof la;
        j += sizeof lb;
        const int c = std::memcmp(a.data() + i, b.data() + j, std::min(la, lb));
        if (c != 0)
            return c < 0;
        if (la != lb)
            return la < lb;
        i += la;
        j += lb;
    }
    return a.size() - i < b.size() - j;
}

} // namespace

QStringList WarehousesOnBooks()
{
    QStringList names;
    QSet<QString> seen;
    auto take = [&](const QString &name) {
        if (!seen.contains(folded(name))) {
            seen.insert(folded(name));
            names << name;
        }
    };
    const QList<QPair<QString, QString>> columns{ { QStringLiteral("ypRk"), QStringLiteral("仓库") },
                                                  { QStringLiteral("ypck"), QStringLiteral("仓库") },
                                                  { QStringLiteral("ckdb"), QStringLiteral("调入仓库") },
                                                  { QStringLiteral("ckdb"), QStringLiteral("调出仓库") } };
    for (const auto &[table, column] : columns) {
        for (const QString &name : DistinctValues(table, column))
            take(name);
        if (Db::exists(QStringLiteral("SELECT 1 FROM %1 WHERE %2 IS NULL LIMIT 1").arg(table, column)))
            take(QStringLiteral(""));
    }
    std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) { return folded(a) < folded(b); });
    return names;
}

QString WarehouseLabel(const QString &name)
{
    const QString label = cleanedName(name);
    if (!label.isEmpty() && label[0] >= QLatin1Char('0') && label[0] <= QLatin1Char('9'))
        return QStringLiteral("XTT") + label;
    return label;
}

QStringList WarehouseStockTitles(const QStringList &warehouses)
{
    // The label without the prefix that only a column name needed; a "|" would split the title.
    auto shown = [](const QString &text) {
        QString t = text;
        t.replace(QLatin1Char('|'), QChar(0xFF5C));
        return t;
    };
    QStringList texts;
    for (const QString &w : warehouses)
        texts << shown(cleanedName(w));
    for (int i = 0; i < texts.size(); ++i)
        if (texts.count(texts[i]) > 1) {
            const QString same = texts[i];
            for (int j = 0; j < texts.size(); ++j)
                if (texts[j] == same)
                    texts[j] = shown(warehouses[j].trimmed());
        }
    QStringList titles;
    QHash<QString, int> seen;
    for (const QString &t : texts) {
        const int n = ++seen[t];
        QString text = n > 1 ? QStringLiteral("%1(%2)").arg(t).arg(n) : t;
        titles << QStringLiteral("各仓库库存数|") + (text.isEmpty() ? QStringLiteral(" ") : text);
    }
    return titles;
}

QStringList WarehousesShown(const QStringList &ticked)
{
    QSet<QString> chosen;
    for (const QString &w : ticked)
        chosen.insert(folded(w));
    QStringList shown;
    for (const QString &w : WarehousesOnBooks())
        if (chosen.contains(folded(w)))
            shown << w;
    return shown;
}

QString WarehouseStockField(int index) { return QStringLiteral("w%1").arg(index); }

WarehouseStock ComputeWarehouseStock(const WarehouseStockRequest &r)
{
    WarehouseStock result;
    result.warehouses = WarehousesShown(r.warehouses);
    const int n = int(result.warehouses.size());
    SqlConditions filter;
    if (!r.allProducts) {
        // The class, name and code tests stand even for empty boxes, as in the stock query.
        filter.addContains(QStringLiteral("商品大类"), r.product.cls);
        filter.addContains(QStringLiteral("商品名称"), r.product.name);
        if (!r.product.spec.isEmpty())
            filter.addContains(QStringLiteral("商品规格"), r.product.spec);
        filter.addContains(QStringLiteral("商品编码"), r.product.code);
    }
    const QString where = filter.parts.isEmpty() ? QString() : QStringLiteral(" WHERE ") + filter.parts.join(QStringLiteral(" AND "));
    const QString keys = KeyFields.join(QStringLiteral(", "));

    // Per product, in the order first met: its key as read, its folded key, and per shown warehouse
    // the four movements (goods in, goods out, transfers in, transfers out), n to a product.
    std::vector<QByteArray> keyTexts[4];
    std::vector<std::string> foldedKeys;
    std::unordered_map<std::string, int> productOf;
    std::vector<double> moved[4];
    std::vector<double> allIn, allOut;
    auto productAt = [&](const Db::Stream &q) {
        std::string fold;
        for (int k = 0; k < 4; ++k)
            appendFolded(fold, q.bytes(k));
        const auto [it, added] = productOf.try_emplace(fold, int(foldedKeys.size()));
        if (added) {
            for (int k = 0; k < 4; ++k)
                keyTexts[k].push_back(q.bytes(k).toByteArray());
            foldedKeys.push_back(std::move(fold));
            for (std::vector<double> &m : moved)
                m.resize(m.size() + size_t(n), 0.0);
            allIn.push_back(0);
            allOut.push_back(0);
        }
        return size_t(it->second);
    };

    // One pass over each table grouped by product, the product index giving the order; the
    // warehouses of a product are laid side by side as its rows go by.
    const Db::LabelSums bySide(QStringLiteral("warehouse_stock_sums"), result.warehouses);
    const struct {
        const char *table;
        const char *sums;
        int movement[2];   // what the pass's sums fill, per shown warehouse
        std::vector<double> *total;   // the first sum's total over all warehouses
    } passes[] = { { "ypRk", "warehouse_stock_sums(仓库, 入库数量, :labels)", { 0, -1 }, &allIn },
                   { "ypck", "warehouse_stock_sums(仓库, 出库数量, :labels)", { 1, -1 }, &allOut },
                   { "ckdb", "warehouse_stock_sums(调入仓库, 调拨数量, :labels), warehouse_stock_sums(调出仓库, 调拨数量, :labels)", { 2, 3 }, nullptr } };
    std::vector<double> sums(static_cast<size_t>(n) + 1);
    for (const auto &p : passes) {
        // Grouped on the key text, which the ledger's key-sum indexes lead with and hold every
        // column read here beside: one text compared per row, and no sort.
        Db::Stream q(QStringLiteral("SELECT %1, %2 FROM %3%4 GROUP BY %5")
                         .arg(keys, QString::fromUtf8(p.sums), QString::fromUtf8(p.table), where, ProductKeyText()),
                     filter.values);
        q.bind(":labels", bySide);
        while (q.next()) {
            const size_t at = productAt(q);
            for (int side = 0; side < 2 && p.movement[side] >= 0; ++side) {
                Db::LabelSums::read(q.blob(4 + side), sums.data(), n);
                double *cells = moved[p.movement[side]].data() + at * size_t(n);
                for (int c = 0; c < n; ++c)
                    cells[c] += sums[size_t(c)];
                if (side == 0 && p.total)
                    (*p.total)[at] += sums[size_t(n)];
            }
        }
    }

    std::vector<int> order(foldedKeys.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = int(i);
    std::sort(order.begin(), order.end(), [&](int a, int b) { return foldedBefore(foldedKeys[size_t(a)], foldedKeys[size_t(b)]); });
    result.rows.reserve(qsizetype(order.size()));
    for (const int i : order) {
        WarehouseStockRow row;
        for (const std::vector<QByteArray> &k : keyTexts)
            row.key << QString::fromUtf8(k[size_t(i)]);
        row.stock.reserve(n);
        const size_t at = size_t(i) * size_t(n);
        for (size_t c = at; c < at + size_t(n); ++c)
            row.stock << round4(round4(moved[0][c]) + moved[2][c] - round4(moved[1][c]) - moved[3][c]);
        row.total = round4(round4(allIn[size_t(i)]) - round4(allOut[size_t(i)]));
        result.rows << std::move(row);
    }
    return result;
}

WarehouseStockTable StoreWarehouseStock(const WarehouseStock &stock, bool chosenSum)
{
    QSqlDatabase db = QSqlDatabase::contains(ConnectionName) ? QSqlDatabase::database(ConnectionName, false)
                                                              : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), ConnectionName);
    if (!db.isOpen()) {
        db.setDatabaseName(QStringLiteral(":memory:"));
        if (!db.open())
            throw DbError(Db::driverText(db.lastError()));
    }
    const int n = int(stock.warehouses.size());
    QStringList columns;
    for (const QString &k : KeyFields)
        columns << k + QStringLiteral(" TEXT COLLATE NOCASE");
    for (int c = 0; c < n; ++c)
        columns << WarehouseStockField(c) + QStringLiteral(" REAL");
    if (chosenSum)
        columns << QStringLiteral("查询仓库累计库存数 REAL");
    columns << QStringLiteral("所有仓库累计库存数 REAL");

    Db::exec(QStringLiteral("DROP TABLE IF EXISTS ") + TableName, {}, db);
    Db::exec(QStringLiteral("CREATE TABLE %1 (%2)").arg(TableName, columns.join(QStringLiteral(", "))), {}, db);
    {
        Db::Transaction tx(db);
        Db::Stream insert(QStringLiteral("INSERT INTO %1 VALUES (%2)")
                              .arg(TableName, QStringList(columns.size(), QStringLiteral("?")).join(QStringLiteral(", "))),
                          {}, db);
        for (const WarehouseStockRow &row : stock.rows) {
            int at = 0;
            for (const QString &k : row.key)
                insert.bind(at++, k);
            double chosen = 0;
            for (double v : row.stock) {
                insert.bind(at++, v);
                chosen += v;
            }
            if (chosenSum)
                insert.bind(at++, chosen);
            insert.bind(at++, row.total);
            insert.run();
        }
        tx.commit();
    }
    return { QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(TableName), db };
}
