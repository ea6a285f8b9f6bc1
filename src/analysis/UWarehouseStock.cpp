// Stock per warehouse, set-based: each ledger table is read in one pass grouped by product and
// warehouse, and the sums are laid out side by side here, one column per warehouse.
#include "analysis/UWarehouseStock.h"

#include "data/UPeriod.h"
#include "db/Db.h"
#include "shell/SharedLists.h"

#include <QHash>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <cmath>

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

QString likeValue(const QString &typed) { return QLatin1Char('%') + typed.trimmed() + QLatin1Char('%'); }

QString cleanedName(const QString &name)
{
    QString label = name.trimmed();
    for (const char *mark : { "?", "-", " ", "/", "\\", "%", ".", "(", ")", "*" })
        label.remove(QLatin1String(mark));
    return label;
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
    QHash<QByteArray, int> column;   // folded warehouse name -> shown column
    for (int i = 0; i < result.warehouses.size(); ++i)
        column.insert(folded(result.warehouses[i]).toUtf8(), i);

    SqlConditions filter;
    if (!r.allProducts) {
        // The class, name and code tests stand even for empty boxes, as in the stock query.
        filter.add(QStringLiteral("商品大类 LIKE ?"), { likeValue(r.product.cls) });
        filter.add(QStringLiteral("商品名称 LIKE ?"), { likeValue(r.product.name) });
        if (!r.product.spec.isEmpty())
            filter.add(QStringLiteral("商品规格 LIKE ?"), { likeValue(r.product.spec) });
        filter.add(QStringLiteral("商品编码 LIKE ?"), { likeValue(r.product.code) });
    }
    const QString where = filter.parts.isEmpty() ? QString() : QStringLiteral(" WHERE ") + filter.parts.join(QStringLiteral(" AND "));
    const QString keys = KeyFields.join(QStringLiteral(", "));
    // The texts leave the engine as bytes, which the driver copies without converting them.
    QStringList keyBytes;
    for (const QString &k : KeyFields)
        keyBytes << QStringLiteral("CAST(%1 AS BLOB)").arg(k);

    struct Sums {
        QList<double> moved[4];   // goods in, goods out, transfers in, transfers out, per shown warehouse
        double allIn = 0, allOut = 0;
    };
    const int n = int(result.warehouses.size());
    QHash<QByteArray, int> rowOf;
    QList<Sums> sums;
    // A warehouse as stored -> its shown column, or -1; filled as the names come.
    QHash<QByteArray, int> stored;
    auto columnOf = [&](const QByteArray &name) {
        auto it = stored.constFind(name);
        if (it == stored.constEnd())
            it = stored.insert(name, column.value(name.toLower(), -1));   // ASCII letters only, as the columns compare
        return *it;
    };
    // Each pass walks the product index in key order, so a product's rows arrive together.
    const struct {
        const char *table, *warehouse, *qty;
    } passes[] = { { "ypRk", "仓库", "入库数量" }, { "ypck", "仓库", "出库数量" },
                   { "ckdb", "调入仓库", "调拨数量" }, { "ckdb", "调出仓库", "调拨数量" } };
    for (int kind = 0; kind < 4; ++kind) {
        const auto &p = passes[kind];
        const QString warehouse = QString::fromUtf8(p.warehouse);
        Db::Query q(QStringLiteral("SELECT %1, CAST(%2 AS BLOB), sum(%3) FROM %4%5 GROUP BY %6, %2")
                        .arg(keyBytes.join(QStringLiteral(", ")), warehouse, QString::fromUtf8(p.qty),
                             QString::fromUtf8(p.table), where, keys),
                    filter.values);
        q.raw().setForwardOnly(true);
        q.exec();
        QByteArray last[4];
        int current = -1;
        while (q.next()) {
            QByteArray key[4];
            bool same = current >= 0;
            for (int k = 0; k < 4; ++k) {
                // A missing text and an empty one are the same empty part.
                key[k] = q.value(k).toByteArray();
                same = same && key[k] == last[k];
            }
            if (!same) {
                QByteArray fold;
                for (const QByteArray &k : key)
                    fold += k.toLower() + '\x1f';   // ASCII letters only, as the columns compare
                auto it = rowOf.find(fold);
                if (it == rowOf.end()) {
                    it = rowOf.insert(fold, int(result.rows.size()));
                    WarehouseStockRow row;
                    for (const QByteArray &k : key)
                        row.key << QString::fromUtf8(k);
                    result.rows << row;
                    Sums s;
                    for (QList<double> &m : s.moved)
                        m = QList<double>(n, 0.0);
                    sums << s;
                }
                current = *it;
                for (int k = 0; k < 4; ++k)
                    last[k] = key[k];
            }
            const double qty = q.value(5).toDouble();
            Sums &s = sums[current];
            if (kind == 0)
                s.allIn += qty;
            else if (kind == 1)
                s.allOut += qty;
            const int at = columnOf(q.value(4).toByteArray());
            if (at >= 0)
                s.moved[kind][at] += qty;
        }
    }

    for (int i = 0; i < result.rows.size(); ++i) {
        const Sums &s = sums[i];
        WarehouseStockRow &row = result.rows[i];
        row.stock.reserve(n);
        for (int c = 0; c < n; ++c)
            row.stock << round4(round4(s.moved[0][c]) + s.moved[2][c] - round4(s.moved[1][c]) - s.moved[3][c]);
        row.total = round4(round4(s.allIn) - round4(s.allOut));
    }
    // Key order as the columns compare: letters without regard to case.
    QList<QPair<QStringList, int>> order;
    order.reserve(result.rows.size());
    for (int i = 0; i < result.rows.size(); ++i) {
        QStringList fold;
        for (const QString &k : result.rows[i].key)
            fold << folded(k);
        order << qMakePair(fold, i);
    }
    std::sort(order.begin(), order.end());
    QList<WarehouseStockRow> sorted;
    sorted.reserve(result.rows.size());
    for (const auto &o : order)
        sorted << std::move(result.rows[o.second]);
    result.rows = std::move(sorted);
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
        QSqlQuery insert(db);
        if (!insert.prepare(QStringLiteral("INSERT INTO %1 VALUES (%2)")
                                .arg(TableName, QStringList(columns.size(), QStringLiteral("?")).join(QStringLiteral(", ")))))
            throw DbError(Db::driverText(insert.lastError()));
        for (const WarehouseStockRow &row : stock.rows) {
            int at = 0;
            for (const QString &k : row.key)
                insert.bindValue(at++, k);
            double chosen = 0;
            for (double v : row.stock) {
                insert.bindValue(at++, v);
                chosen += v;
            }
            if (chosenSum)
                insert.bindValue(at++, chosen);
            insert.bindValue(at++, row.total);
            if (!insert.exec())
                throw DbError(Db::driverText(insert.lastError()));
        }
        tx.commit();
    }
    return { QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(TableName), db };
}
