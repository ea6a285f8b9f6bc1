// Other income and expense: the six activity types, activity names and their stored text, the
// sign rule of an entry, writing an entry with its partner, and the query panel's statements.
#include "accounts/UIncome.h"

#include "data/UPartners.h"
#include "db/Db.h"
#include "data/ULists.h"

namespace Income {

namespace {

// Builds the SQL text and parameters for two tables: hdmc holds activities as name, type and note,
// and zjsz holds entries that name their activity by the text 名称(类型). The sign rule links them: an
// entry whose activity text holds 支出 is stored negated and shown back as typed. StoreEntry adds a
// missing partner and writes the entry in one transaction. BuildQuery turns a QueryRequest into
// either a detail list or sums per activity text.
const QString ActivitySelect = QStringLiteral("SELECT ID AS id, 活动名称, 活动类型, 备注 FROM hdmc");
const QString EntryColumns = QStringLiteral("ID, 日期, 活动名称, 往来单位, 金额, 经手人, 仓库, 备注");
// Backslash is the escape character of each LIKE built with this suffix, so the patterns bound to
// it are read with that escape.
const QString Like = QStringLiteral(" LIKE ? ESCAPE '\\'");

QString quotedName(const QString &name)
{
    // Quotes a column alias as an SQL identifier and doubles any inner double quote, so a title
    // 5月"金额 becomes "5月""金额".
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

} // namespace

const QStringList &ActivityTypes()
{
    static const QStringList types{ "经营支出", "经营收入", "日常支出", "日常收入", "银行支出", "银行存入" };
    return types;
}

QString ActivityText(const QString &name, const QString &type) { return name + QLatin1Char('(') + type + QLatin1Char(')'); }

// The test looks at the whole text, name included, so 支出调整(经营收入) also counts as an expense.
bool IsExpense(const QString &activityText) { return activityText.contains(QStringLiteral("支出")); }

// With 房租(经营支出) a typed 500 is stored as -500; ShownAmount undoes this, so the pair gives back the
// typed value.
double StoredAmount(const QString &activityText, double typed) { return IsExpense(activityText.trimmed()) ? -typed : typed; }

double ShownAmount(const QString &activityText, double stored) { return IsExpense(activityText.trimmed()) ? -stored : stored; }

KeptQuery ActivityList(const QString &type)
{
    if (type.isEmpty())
        return { ActivitySelect, {} };
    return { ActivitySelect + QStringLiteral(" WHERE 活动类型 = ?"), { type } };
}

KeptQuery ActivitySearch(const QString &piece)
{
    return { ActivitySelect + QStringLiteral(" WHERE 活动名称") + Like, { ContainsPattern(piece) } };
}

QStringList ActivityTexts()
{
    QStringList texts;
    // Type is column 0 and name is column 1, hence the swapped arguments below; ORDER BY ID keeps
    // the table's ID order.
    Db::Query q(QStringLiteral("SELECT 活动类型, 活动名称 FROM hdmc ORDER BY ID"));
    q.exec();
    while (q.next())
        texts << ActivityText(q.value(1).toString(), q.value(0).toString());
    return texts;
}

QStringList ActivityTypesInUse()
{
    return Db::texts(QStringLiteral("SELECT 活动类型 FROM hdmc GROUP BY 活动类型"));
}

bool ActivityTaken(const QString &name, const QString &type, const QString &exceptId)
{
    QString sql = QStringLiteral("SELECT 1 FROM hdmc WHERE 活动名称 = ? AND 活动类型 = ?");
    QVariantList v{ name.trimmed(), type.trimmed() };
    // An edit passes its own id so the activity does not collide with itself; with no id, every
    // row counts.
    if (!exceptId.isEmpty()) {
        sql += QStringLiteral(" AND ID <> ?");
        v << exceptId.toLongLong();
    }
    return Db::exists(sql, v);
}

qint64 AddActivity(const QString &name, const QString &type, const QString &note)
{
    Db::Query q(QStringLiteral("INSERT INTO hdmc (活动类型, 活动名称, 备注) VALUES (?, ?, ?)"), { type, name.trimmed(), note });
    q.exec();
    return q.lastInsertId().toLongLong();
}

void UpdateActivity(const QString &id, const QString &name, const QString &type, const QString &note)
{
    // When no row changes, the id is gone, and that becomes a DbError rather than a silent no-op.
    if (Db::exec(QStringLiteral("UPDATE hdmc SET 活动类型 = ?, 活动名称 = ?, 备注 = ? WHERE ID = ?"),
                 { type, name.trimmed(), note, id.toLongLong() })
        == 0)
        throw DbError(QStringLiteral("这条记录已经不存在"));
}

void StoreEntry(const Entry &e, const QString &id)
{
    const QString activity = e.activity.trimmed();
    // The partner and the entry stand or fall together.
    Db::Transaction tx;
    // The partner is added inside the transaction and before the entry, so when the insert or
    // update fails, the partner is not stored either.
    Partners::AddIfMissing(e.partner, 3);
    // The values follow the column order of both statements; the update binds the id as its last
    // parameter.
    const QVariantList values{ DateText(e.date), activity, e.partner.trimmed(), StoredAmount(activity, e.amount),
                               e.handler.trimmed(), e.warehouse.trimmed(), e.note.trimmed() };
    if (id.isEmpty()) {
        Db::exec(QStringLiteral("INSERT INTO zjsz (日期, 活动名称, 往来单位, 金额, 经手人, 仓库, 备注) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                 values);
    } else if (Db::exec(QStringLiteral("UPDATE zjsz SET 日期 = ?, 活动名称 = ?, 往来单位 = ?, 金额 = ?, 经手人 = ?, "
                                       "仓库 = ?, 备注 = ? WHERE ID = ?"),
                        values + QVariantList{ id.toLongLong() })
               == 0) {
        // An entry gone since it was chosen takes its new partner with it.
        throw DbError(QStringLiteral("这条记录已经不存在"));
    }
    tx.commit();
}

KeptQuery EntryList(const std::optional<QString> &ownHandler, bool ordered)
{
    KeptQuery q{ QStringLiteral("SELECT ") + EntryColumns + QStringLiteral(" FROM zjsz"), {} };
    if (ownHandler) {
        q.sql += QStringLiteral(" WHERE 经手人 = ?");
        q.values << *ownHandler;
    }
    // With ordered false, the row order is left to the database.
    if (ordered)
        q.sql += QStringLiteral(" ORDER BY ID DESC, 日期 DESC");
    return q;
}

QueryResult BuildQuery(const QueryRequest &r)
{
    SqlConditions where;
    if (r.period)
        where.addRange(QStringLiteral("日期"), *r.period);
    if (!r.partner.trimmed().isEmpty())
        where.addContains(QStringLiteral("往来单位"), r.partner);
    if (!r.handler.trimmed().isEmpty())
        where.addContains(QStringLiteral("经手人"), r.handler);
    if (!r.warehouse.trimmed().isEmpty())
        where.add(QStringLiteral("仓库 = ?"), { r.warehouse.trimmed() });
    switch (r.kind) {
    // Income is matched by 收入 or 存入, so 银行存入 counts; the parentheses keep the OR inside the other
    // AND conditions.
    case QueryRequest::AllIncome:
        where.add(QStringLiteral("(活动名称") + Like + QStringLiteral(" OR 活动名称") + Like + QLatin1Char(')'),
                  { ContainsPattern(QStringLiteral("收入")), ContainsPattern(QStringLiteral("存入")) });
        break;
    case QueryRequest::AllExpense:
        where.addContains(QStringLiteral("活动名称"), QStringLiteral("支出"));
        break;
    case QueryRequest::OneActivity:
        where.addContains(QStringLiteral("活动名称"), r.activity);
        break;
    // The type is found inside the activity text, so 日常支出 matches 水电(日常支出).
    case QueryRequest::OneType:
        where.addContains(QStringLiteral("活动名称"), r.type);
        break;
    default:
        break;
    }
    if (r.ownHandler)
        where.add(QStringLiteral("经手人 = ?"), { *r.ownHandler });

    QueryResult result;
    // Sums are given only for kinds 0 to 2; OneActivity or OneType with grouped set still gets the
    // detail list.
    result.grouped = r.grouped && r.kind <= QueryRequest::Both;
    if (result.grouped) {
        // Without a title, the period word names the column: 5月 gives 5月金额, and an empty word
        // gives 金额.
        result.amountTitle = r.amountTitle.isEmpty() ? r.periodWord + QStringLiteral("金额") : r.amountTitle;
        // The (1=1) keeps the statement valid when no condition is joined after it.
        result.query.sql = QStringLiteral("SELECT 活动名称, exact_sum(金额) AS %1 FROM zjsz WHERE (1=1)%2 GROUP BY 活动名称")
                               .arg(quotedName(result.amountTitle), where.joined());
    } else {
        result.query.sql = QStringLiteral("SELECT ") + EntryColumns + QStringLiteral(" FROM zjsz WHERE (1=1)")
                           + where.joined() + QStringLiteral(" ORDER BY ID DESC, 日期 DESC");
    }
    // The values are in the order the conditions were added, which is the order of their
    // placeholders.
    result.query.values = where.values;
    return result;
}

} // namespace Income
