// Rows for a test's books, built by name and written with bound values. Only the columns a test
// names are written, so every other column keeps what the schema gives a new row (mostly NULL).
#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

namespace Books {

// Writes one row and gives its ID; a failure throws, as every Db call does.
qint64 insert(const QString &table, const QStringList &columns, const QVariantList &values);

template<class Self>
class Row
{
public:
    // A column named a second time takes the later value.
    Self &set(const QString &column, const QVariant &value)
    {
        const qsizetype at = m_columns.indexOf(column);
        if (at < 0) {
            m_columns << column;
            m_values << value;
        } else {
            m_values[at] = value;
        }
        return static_cast<Self &>(*this);
    }
    // Leaves the column out, so it keeps what the schema gives a new row.
    Self &omit(const QString &column)
    {
        const qsizetype at = m_columns.indexOf(column);
        if (at >= 0) {
            m_columns.removeAt(at);
            m_values.removeAt(at);
        }
        return static_cast<Self &>(*this);
    }
    qint64 add() const { return insert(m_table, m_columns, m_values); }

protected:
    explicit Row(const char *table) : m_table(QString::fromUtf8(table)) {}
    Self &set(const char *column, const QVariant &value) { return set(QString::fromUtf8(column), value); }

private:
    QString m_table;
    QStringList m_columns;
    QVariantList m_values;
};

// A row of any table by its column names, for what the named rows below leave out.
class AnyRow : public Row<AnyRow>
{
public:
    explicit AnyRow(const char *table) : Row(table) {}
    using Row::set;
};

// Goods in (ypRk) or out (ypck), a return with its amounts stored negative as the sheets store it.
// A row is in 总仓库 unless it names another warehouse, or none with noWarehouse().
class Goods : public Row<Goods>
{
public:
    Goods(bool in, bool isReturn);
    using Row::set;

    // A product known by its code alone: category 类, name 品<code>, no spec.
    Goods &coded(const QString &code) { return product("类", QString::fromUtf8("品") + code, "", code); }

    Goods &product(const QVariant &category, const QVariant &name, const QVariant &spec, const QVariant &code);
    Goods &category(const QVariant &v) { return set("商品大类", v); }
    Goods &name(const QVariant &v) { return set("商品名称", v); }
    Goods &spec(const QVariant &v) { return set("商品规格", v); }
    Goods &code(const QVariant &v) { return set("商品编码", v); }
    Goods &price(double v) { return set(m_in ? "入库单价" : "出库单价", v); }
    // Amounts are numbers, or a null where a test wants an empty cell.
    Goods &qty(const QVariant &v) { return set(m_in ? "入库数量" : "出库数量", signed_(v)); }
    Goods &total(const QVariant &v) { return set("合计", signed_(v)); }
    Goods &paid(const QVariant &v) { return set("已付金额", signed_(v)); }
    Goods &owed(const QVariant &v) { return set("欠款金额", signed_(v)); }
    Goods &partner(const QVariant &v) { return set(m_in ? "供货商" : "客户", v); }   // supplier or customer
    Goods &by(const QVariant &v) { return set(m_in ? "入库人" : "出库人", v); }       // the operator
    Goods &on(const QVariant &date) { return set(m_in ? "入库日期" : "出库日期", date); }
    Goods &warehouse(const QVariant &v) { return set("仓库", v); }
    Goods &noWarehouse() { return omit(QString::fromUtf8("仓库")); }
    Goods &settled(bool v) { return set("是否还款", v ? 1 : 0); }
    Goods &note(const QVariant &v) { return set("备注", v); }
    Goods &bill(const QVariant &v) { return set("单据号", v); }

private:
    QVariant signed_(const QVariant &v) const { return m_return && !v.isNull() && v.toDouble() != 0 ? QVariant(-v.toDouble()) : v; }
    bool m_in;
    bool m_return;
};

inline Goods buy() { return Goods(true, false); }
inline Goods sell() { return Goods(false, false); }
inline Goods purchaseReturn() { return Goods(true, true); }
inline Goods salesReturn() { return Goods(false, true); }

// Goods moved between warehouses (ckdb).
class Transfer : public Row<Transfer>
{
public:
    Transfer(const QVariant &from, const QVariant &to);
    using Row::set;
    Transfer &product(const QVariant &category, const QVariant &name, const QVariant &spec, const QVariant &code);
    Transfer &qty(const QVariant &v) { return set("调拨数量", v); }
    Transfer &price(double v) { return set("调拨单价", v); }
    Transfer &on(const QVariant &date) { return set("调拨日期", date); }
    Transfer &by(const QVariant &v) { return set("经手人", v); }
    Transfer &note(const QVariant &v) { return set("备注", v); }
};

inline Transfer transfer(const QVariant &from, const QVariant &to) { return Transfer(from, to); }

// An income or expense entry (zjsz), the expense stored negative as the sheet stores it.
class Entry : public Row<Entry>
{
public:
    Entry(const QVariant &activity, double stored);
    using Row::set;
    Entry &on(const QVariant &date) { return set("日期", date); }
    Entry &partner(const QVariant &v) { return set("往来单位", v); }
    Entry &by(const QVariant &v) { return set("经手人", v); }
    Entry &warehouse(const QVariant &v) { return set("仓库", v); }
    Entry &note(const QVariant &v) { return set("备注", v); }
};

inline Entry income(const QVariant &activity, double amount) { return Entry(activity, amount); }
inline Entry expense(const QVariant &activity, double amount) { return Entry(activity, amount != 0 ? -amount : 0); }

// A repayment log row (hkjl); `kind` is 客户还款, 还供货商款 and so on.
class Repayment : public Row<Repayment>
{
public:
    Repayment(const QVariant &partner, double amount, const QVariant &kind);
    using Row::set;
    Repayment &on(const QVariant &date) { return set("HKRQ", date); }
    Repayment &by(const QVariant &v) { return set("JSR", v); }
    Repayment &bill(const QVariant &v) { return set("HKDH", v); }
    Repayment &rows(const QVariant &v) { return set("djh", v); }   // the settled rows' IDs
    Repayment &note(const QVariant &v) { return set("bz", v); }
};

inline Repayment repay(const QVariant &partner, double amount, const QVariant &kind)
{
    return Repayment(partner, amount, kind);
}

// A trading partner (KhGHS); `type` is '1' customer, '2' supplier, '3' other.
class Partner : public Row<Partner>
{
public:
    Partner(const QVariant &code, const QVariant &type);
    using Row::set;
    Partner &phone(const QVariant &v) { return set("PeoTel", v); }
    Partner &mobile(const QVariant &v) { return set("Peomobil", v); }
    Partner &salesman(const QVariant &v) { return set("Peoywy", v); }
    Partner &company(const QVariant &v) { return set("PeoCompanyname", v); }
    Partner &sms(bool v) { return set("PeoDXTX", v ? 1 : 0); }
};

inline Partner partner(const QVariant &code, const QVariant &type) { return Partner(code, type); }

// A warehouse (ckxx).
class Warehouse : public Row<Warehouse>
{
public:
    explicit Warehouse(const QVariant &name);
    using Row::set;
    Warehouse &keeper(const QVariant &v) { return set("负责人", v); }
    Warehouse &phone(const QVariant &v) { return set("联系电话", v); }
    Warehouse &address(const QVariant &v) { return set("仓库地址", v); }
    Warehouse &isDefault(bool v) { return set("默认仓库", v ? 1 : 0); }
    Warehouse &note(const QVariant &v) { return set("备注", v); }
};

inline Warehouse warehouse(const QVariant &name) { return Warehouse(name); }

} // namespace Books
