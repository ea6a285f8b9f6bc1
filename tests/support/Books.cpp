// Rows for a test's books, written with bound values.
#include "Books.h"

#include "db/Db.h"

namespace Books {

// Each column name is put in double quotes so that Chinese names are used as they stand; values
// are bound in order to ? marks, so columns and values must match in count and order.
qint64 insert(const QString &table, const QStringList &columns, const QVariantList &values)
{
    QStringList quoted, marks;
    for (const QString &c : columns) {
        quoted << QLatin1Char('"') + c + QLatin1Char('"');
        marks << QStringLiteral("?");
    }
    // For columns Peocode and Peotype in KhGHS this builds INSERT INTO KhGHS ("Peocode",
    // "Peotype") VALUES (?, ?).
    Db::Query q(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                    .arg(table, quoted.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
                values);
    q.exec();
    return q.lastInsertId().toLongLong();
}

// The direction chooses the table, ypRk for goods in and ypck for goods out, and every row starts
// in 总仓库.
Goods::Goods(bool in, bool isReturn) : Row(in ? "ypRk" : "ypck"), m_in(in), m_return(isReturn)
{
    warehouse(QString::fromUtf8("总仓库"));
}

// Four set calls in one chain; a column set again later takes the later value.
Goods &Goods::product(const QVariant &category, const QVariant &name, const QVariant &spec, const QVariant &code)
{
    return set("商品大类", category).set("商品名称", name).set("商品规格", spec).set("商品编码", code);
}

Transfer::Transfer(const QVariant &from, const QVariant &to) : Row("ckdb")
{
    set("调出仓库", from).set("调入仓库", to);
}

Transfer &Transfer::product(const QVariant &category, const QVariant &name, const QVariant &spec, const QVariant &code)
{
    return set("商品大类", category).set("商品名称", name).set("商品规格", spec).set("商品编码", code);
}

// The stored amount is written as given; expense() has already negated it.
Entry::Entry(const QVariant &activity, double stored) : Row("zjsz")
{
    set("活动名称", activity).set("金额", stored);
}

Repayment::Repayment(const QVariant &partner, double amount, const QVariant &kind) : Row("hkjl")
{
    set("PeoHYcode", partner).set("HKJE", amount).set("HDLX", kind);
}

// Only code and type here; the setters add the other columns.
Partner::Partner(const QVariant &code, const QVariant &type) : Row("KhGHS")
{
    set("Peocode", code).set("Peotype", type);
}

Warehouse::Warehouse(const QVariant &name) : Row("ckxx")
{
    set("仓库名称", name);
}

} // namespace Books
