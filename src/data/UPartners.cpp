// Trading partners: the three kinds, the partner list with its aliased columns and layout files,
// the search, and the one insert and uniqueness rule that every window writing partners follows.
#include "data/UPartners.h"

#include "db/Db.h"
#include "data/ULists.h"

namespace Partners {

namespace {

// One column of the partner list: the database column and the title it is selected as.
struct ListColumn {
    const char *column;
    const char *alias;   // null: the kind word + 简称
};

// The list's columns in grid order; the first and last are hidden.
const ListColumn Columns[] = {
    { "peoid", "peoid" },
    { "Peocode", nullptr },
    { "PeoContPeoname", "主联系人" },
    { "PeoCompanyname", "公司名" },
    { "PeoTel", "联系电话" },
    { "Peomobil", "手机" },
    { "PeoEmail", "电子邮箱" },
    { "Peofax", "传真" },
    { "PeoAddr", "通讯地址" },
    { "Peopostcode", "邮编" },
    { "Peosex", "性别" },
    { "Peojob", "职务" },
    { "PeoQQ", "QQMSN" },
    { "Peowww", "网址" },
    { "Peoywy", "业务员" },
    { "PeoMemo", "备注" },
    { "peotype", "peotype" },
};

// The columns a search looks in: every stored field except the id and the kind. Each one gets its
// own LIKE term and its own bound copy of the pattern.
const char *const SearchColumns[] = { "Peocode", "PeoTel", "Peomobil", "PeoEmail", "Peosex", "Peojob", "Peofax", "PeoQQ",
                                      "PeoContPeoname", "PeoCompanyname", "PeoAddr", "Peopostcode", "Peowww", "Peoywy",
                                      "PeoMemo" };

// For example, type 2 gives 供货商简称; a type without a kind word gives 简称 alone.
QString alias(const ListColumn &c, int type)
{
    return c.alias ? QString::fromUtf8(c.alias) : KindWord(type) + QStringLiteral("简称");
}

// The order must stay the same as FieldColumns, because Insert and Update bind these values by
// position.
QVariantList values(const Fields &f)
{
    QVariantList v;
    for (const QString *s : { &f.name, &f.contact, &f.company, &f.tel, &f.mobile, &f.email, &f.fax, &f.address,
                              &f.postcode, &f.sex, &f.job, &f.qq, &f.www, &f.salesman, &f.memo })
        v << (s->trimmed().isNull() ? QStringLiteral("") : s->trimmed());  // an empty field stores an empty text, not NULL
    return v;
}

} // namespace

// An empty word counts as a customer; an unknown word gives 0, which KindWord maps back to an
// empty text.
int TypeOf(const QString &kindWord)
{
    if (kindWord.isEmpty() || kindWord == QStringLiteral("客户"))
        return 1;
    if (kindWord == QStringLiteral("供货商"))
        return 2;
    if (kindWord == QStringLiteral("往来单位"))
        return 3;
    return 0;
}

QString KindWord(int type)
{
    switch (type) {
    case 1:
        return QStringLiteral("客户");
    case 2:
        return QStringLiteral("供货商");
    case 3:
        return QStringLiteral("往来单位");
    }
    return QString();
}

// Any type other than 2 or 3, including 0, uses the customer layout file.
QString LayoutFileName(int type)
{
    switch (type) {
    case 2:
        return QStringLiteral("ghscolumn.ini");
    case 3:
        return QStringLiteral("wldwcolumn.ini");
    }
    return QStringLiteral("khcolumn.ini");
}

// Fifteen default widths for grid columns 1 to 15 (Peocode to PeoMemo); the hidden id and kind
// columns take none.
const QList<int> &ListWidths()
{
    // The telephone and mobile columns are wide enough for a whole number ("0571-88880014", "13800000014").
    static const QList<int> widths{ 80, 60, 90, 85, 85, 60, 62, 60, 60, 60, 62, 60, 64, 60, 90 };
    return widths;
}

const QStringList &FieldColumns()
{
    static const QStringList columns{ "Peocode", "PeoContPeoname", "PeoCompanyname", "PeoTel", "Peomobil",
                                      "PeoEmail", "Peofax", "PeoAddr", "Peopostcode", "Peosex",
                                      "Peojob", "PeoQQ", "Peowww", "Peoywy", "PeoMemo" };
    return columns;
}

// The repeated "?, " gives fifteen placeholders, and the final ? binds Peotype, which is stored as
// text. That makes sixteen values in all. Returns the id of the new row.
qint64 Insert(const Fields &fields, int type)
{
    QVariantList v = values(fields);
    v << QString::number(type);
    Db::Query q(QStringLiteral("INSERT INTO KhGHS (%1, Peotype) VALUES (%2?)")
                    .arg(FieldColumns().join(QStringLiteral(", ")), QStringLiteral("?, ").repeated(FieldColumns().size())),
                v);
    q.exec();
    return q.lastInsertId().toLongLong();
}

// The join leaves "= ?" off the last column, and the format adds it, giving fifteen assignments;
// the id binds last, in the WHERE. When no row changes, a DbError is thrown because the row was
// deleted meanwhile.
void Update(const QString &id, const Fields &fields)
{
    QVariantList v = values(fields);
    v << id.toLongLong();
    if (Db::exec(QStringLiteral("UPDATE KhGHS SET %1 = ? WHERE PeoId = ?").arg(FieldColumns().join(QStringLiteral(" = ?, "))), v) == 0)
        throw DbError(QStringLiteral("这条记录已经不存在"));
}

// For each source it counts rows under the old name that do not also match the new one (kept), and
// rows under the new name that do not also match the old one (awaiting). A change of case alone
// matches both names, so it counts nothing. Arrears are summed only over the awaiting goods rows.
// Any type other than 1 to 3 yields an empty result.
RenameRecords RecordsOfRename(const QString &name, const QString &newName, int type)
{
    // Most edits keep the name: no record can be left behind or taken over, and nothing need be counted.
    if (name.trimmed() == newName.trimmed())
        return {};
    struct Source {
        const char *word, *table, *column, *logKind;   // logKind: the repayment log's HDLX of the kind
        bool arrears;                                   // the goods rows, which hold the arrears
    };
    QList<Source> sources;
    if (type == 1)
        sources = { { "销售记录", "ypck", "客户", nullptr, true }, { "还款记录", "hkjl", "PeoHYcode", "客户还款", false } };
    else if (type == 2)
        sources = { { "采购记录", "ypRk", "供货商", nullptr, true }, { "还款记录", "hkjl", "PeoHYcode", "还供货商款", false } };
    else if (type == 3)
        sources = { { "收支记录", "zjsz", "往来单位", nullptr, false } };
    const QString oldName = name.trimmed(), other = newName.trimmed();
    RenameRecords found;
    qint64 arrears = 0;   // in whole ten-thousandths, as the books keep money
    // Both names in one pass over each kind of record, compared by the column's own rule (no case).
    for (const Source &source : sources) {
        const QString column = QString::fromUtf8(source.column);
        QString sql = QStringLiteral("SELECT ifnull(sum(%2 = ? AND %2 <> ?), 0), ifnull(sum(%2 = ? AND %2 <> ?), 0), %3 "
                                     "FROM %1 WHERE %2 IN (?, ?)")
                          .arg(QString::fromUtf8(source.table), column,
                               source.arrears ? QStringLiteral("ifnull(sum(CASE WHEN %1 = ? AND %1 <> ? THEN round(欠款金额 * 10000) END), 0)").arg(column)
                                              : QStringLiteral("0"));
        // The order follows the placeholders: both counts, then the arrears CASE when there is
        // one, then the IN list, and the HDLX value last.
        QVariantList v{ oldName, other, other, oldName };
        if (source.arrears)
            v << other << oldName;
        v << oldName << other;
        if (source.logKind) {
            sql += QStringLiteral(" AND HDLX = ?");
            v << QString::fromUtf8(source.logKind);
        }
        Db::Query q(sql, v);
        q.exec();
        if (!q.next())
            continue;
        if (const int n = q.value(0).toInt())
            found.kept << NamedRecords{ QString::fromUtf8(source.word), n };
        if (const int n = q.value(1).toInt())
            found.awaiting << NamedRecords{ QString::fromUtf8(source.word), n };
        arrears += q.value(2).toLongLong();
    }
    // Each row is rounded to whole ten-thousandths before the sum, so 12.34 and 0.01 give 123400 +
    // 100 = 123500, that is 12.35, with no float drift.
    found.arrears = double(arrears) / 10000;
    return found;
}

// For example, {销售记录 3, 还款记录 2} gives "5 条记录（销售记录 3 条、还款记录 2 条）", while a single kind gives "3
// 条销售记录".
QString RecordsText(const QList<NamedRecords> &records)
{
    if (records.size() == 1)
        return QStringLiteral("%1 条%2").arg(records[0].count).arg(records[0].word);
    int total = 0;
    QStringList parts;
    for (const NamedRecords &r : records) {
        total += r.count;
        parts << QStringLiteral("%1 %2 条").arg(r.word).arg(r.count);
    }
    return QStringLiteral("%1 条记录（%2）").arg(total).arg(parts.join(QStringLiteral("、")));
}

// The values bind in text order: the type, then one pattern for each search column, then the
// salesman. Newest partners come first.
KeptQuery ListQuery(int type, const std::optional<QString> &ownSalesman, const QString &search)
{
    QStringList select;
    for (const ListColumn &c : Columns)
        select << QStringLiteral("%1 AS \"%2\"").arg(QString::fromLatin1(c.column), alias(c, type));
    KeptQuery q;
    q.sql = QStringLiteral("SELECT ") + select.join(QStringLiteral(", ")) + QStringLiteral(" FROM KhGHS WHERE Peotype = ?");
    q.values << QString::number(type);
    const QString text = search.trimmed();
    if (!text.isEmpty()) {
        QStringList tests;
        const QString pattern = ContainsPattern(text);
        for (const char *column : SearchColumns) {
            tests << QString::fromLatin1(column) + QStringLiteral(" LIKE ? ESCAPE '\\'");
            q.values << pattern;
        }
        q.sql += QStringLiteral(" AND (") + tests.join(QStringLiteral(" OR ")) + QLatin1Char(')');
    }
    if (ownSalesman) {
        q.sql += QStringLiteral(" AND Peoywy = ?");
        q.values << *ownSalesman;
    }
    q.sql += QStringLiteral(" ORDER BY peoid DESC");
    return q;
}

// Field and title are both the alias that ListQuery selects under, so each grid column finds its
// query column by name.
QList<GridColumn> ListColumns(int type)
{
    QList<GridColumn> columns;
    for (const ListColumn &c : Columns) {
        GridColumn g;
        g.field = alias(c, type);
        g.title = g.field;
        columns << g;
    }
    columns.first().visible = false;
    columns.last().visible = false;
    return columns;
}

} // namespace Partners
