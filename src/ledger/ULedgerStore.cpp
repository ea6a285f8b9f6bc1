// Storing and deleting ledger rows: the checks of an entry in their order, the code ownership,
// the partner added with the row, the return set-off, and the delete of chosen rows.
#include "ledger/ULedgerStore.h"

#include "data/UPartnerNames.h"
#include "data/UAmounts.h"
#include "data/ULookup.h"
#include "data/UPeriod.h"
#include "db/Db.h"
#include "grid/ChosenRows.h"
#include "ledger/ULedgerSide.h"
#include "prompt/Guard.h"
#include "prompt/Prompt.h"
#include "text/NumberText.h"
#include "widgets/DateBox.h"

#include <QStringList>

#include <cmath>

EntryCheck CheckLedgerEntry(const LedgerEntry &e)
{
    const LedgerSide &side = Side(e.purchase);
    EntryCheck out;
    out.total = e.total;
    out.paid = e.paid;
    out.arrears = e.arrears;
    auto refuse = [&out](const QString &text, bool focusPaid = false) {
        out.refusal = text;
        out.focusPaid = focusPaid;
        return out;
    };
    const QString word = e.returns ? QStringLiteral("退货") : side.text(side.word);
    if (e.purchase) {
        if (e.cls.trimmed().isEmpty())
            return refuse(QStringLiteral("商品大类不能为空！"));
        if (e.name.trimmed().isEmpty())
            return refuse(QStringLiteral("商品名称不能为空！"));
        if (e.code.trimmed().isEmpty())
            return refuse(QStringLiteral("商品编码不能为空！"));
    } else {
        if (e.code.trimmed().isEmpty())
            return refuse(QStringLiteral("商品编码不能为空！"));
        // The class comes from the code lookup: empty means the code is unknown.
        if (e.cls.trimmed().isEmpty())
            return refuse(QStringLiteral("您输入的商品编码不存在，请重新输入"));
    }
    if (!e.day.isValid()) {
        // A typed day that is no day is refused, not stored as another.
        refuse(DateBox::refusalText(word + QStringLiteral("日期"), e.dayText));
        out.focusDate = true;
        return out;
    }
    if (e.count.trimmed().isEmpty())
        return refuse(word + QStringLiteral("数量不能为空！"));
    if (e.price.trimmed().isEmpty())
        return refuse(word + QStringLiteral("单价不能为空！"));

    // An amount is refused as no number, or by name for a minus, more digits than the books print
    // whole, or more than four decimals (unless an edit keeps the stored value).
    const auto amountRefusal = [&e](const QString &text, double *value, const QString &subject) {
        const QString refusal = NumberText::amountRefusal(text, value, subject, subject + QStringLiteral("输入有误,应为数字！"));
        const bool kept = e.stored.contains(text) && NumberText::parseAmount(text, value) == NumberText::Amount::TooPrecise;
        return kept ? QString() : refusal;
    };
    LedgerRow &r = out.row;
    QString refusal = amountRefusal(e.price, &r.price, word + QStringLiteral("单价"));
    if (refusal.isEmpty())
        refusal = amountRefusal(e.count, &r.count, word + QStringLiteral("数量"));
    if (!refusal.isEmpty())
        return refuse(refusal);
    // A product beyond what a number holds would be stored as 0.
    if (!std::isfinite(r.price * r.count))
        return refuse(QStringLiteral("金额超出范围,请检查单价和数量！"));

    // An empty total is the product; an empty paid box is paid in full when nothing is owed.
    // The arrears follow each filled box as they do while typing.
    if (out.total.trimmed().isEmpty()) {
        out.total = ProductText(r.price, r.count);
        out.arrears = ArrearsLabel(out.total, out.paid, out.arrears);
    }
    if (!e.returns && out.paid.trimmed().isEmpty()) {
        if (out.arrears != QStringLiteral("0"))
            return refuse(QStringLiteral("已付金额不能为空！"));
        out.paid = out.total;
        out.arrears = ArrearsLabel(out.total, out.paid, out.arrears);
    }

    refusal = amountRefusal(out.total, &r.total, QStringLiteral("合计"));
    if (refusal.isEmpty() && !e.returns)
        refusal = amountRefusal(out.paid, &r.paid, QStringLiteral("已付金额"));
    if (!refusal.isEmpty())
        return refuse(refusal);
    if (e.paidShown && !e.returns && r.paid > r.total)
        return refuse(QStringLiteral("已付金额大于合计，请重新输入"), true);
    if (!e.returns)
        NumberText::parse(out.arrears, &r.arrears);

    r.purchase = e.purchase;
    r.returns = e.returns;
    r.cls = e.cls;
    r.name = e.name;
    r.spec = e.spec;
    r.code = e.code;
    r.op = e.op;
    r.day = e.day;
    r.warehouse = e.warehouse;
    r.partner = e.partner;
    r.memo = e.memo;
    return out;
}

bool CodeTakenByOther(const QString &code, const QString &cls, const QString &name, const QString &editedId)
{
    const auto owner = CodeOwner(code);
    if (!owner || (owner->first == cls && owner->second == name))
        return false;
    if (editedId.isEmpty() || CodeRowCount(code, 2) != 1)
        return true;
    const QString ownCode = Db::scalar(QStringLiteral("SELECT 商品编码 FROM ypRk WHERE ID = ?"), { editedId.toLongLong() }).toString();
    return ownCode != code;
}

bool StoreLedgerRow(const LedgerRow &row, const QString &editedId)
{
    const LedgerSide &side = Side(row.purchase);
    const QString partner = row.partner.trimmed();
    // The partner and the row are stored together or not at all.
    const bool stored = Guard::write([&] {
        Db::Transaction tx;
        double paid = row.paid, arrears = row.arrears, count = row.count, total = row.total;
        if (row.returns) {
            count = -row.count;
            total = -row.total;
            const ReturnSplit split = SettleReturnAgainstDebt(row.purchase, partner, row.day, row.total, editedId);
            paid = split.paid;
            arrears = split.arrears;
        }
        Partners::AddIfMissing(partner, side.partnerType.toInt());
        const QStringList columns{ QStringLiteral("商品大类"), QStringLiteral("商品名称"), QStringLiteral("商品规格"),
                                   QStringLiteral("商品编码"), side.text(side.priceColumn), side.text(side.qtyColumn),
                                   QStringLiteral("合计"), QStringLiteral("已付金额"), QStringLiteral("欠款金额"),
                                   side.text(side.operatorColumn), side.text(side.dateColumn), QStringLiteral("仓库"),
                                   side.text(side.partnerColumn), QStringLiteral("备注") };
        QVariantList values{ row.cls.trimmed(), row.name.trimmed(), row.spec.trimmed(), row.code.trimmed(),
                             row.price, count, total, paid, arrears, row.op.trimmed(), DateText(row.day),
                             row.warehouse.trimmed(), partner, row.memo };
        const QString table = side.text(side.table);
        int written = 0;
        if (editedId.isEmpty()) {
            written = Db::exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                   .arg(table, columns.join(QStringLiteral(", ")),
                                        QStringList(columns.size(), QStringLiteral("?")).join(QStringLiteral(", "))),
                               values);
        } else {
            values << editedId.toLongLong();
            written = Db::exec(QStringLiteral("UPDATE %1 SET %2 = ? WHERE ID = ?").arg(table, columns.join(QStringLiteral(" = ?, "))),
                               values);
        }
        if (written != 1)
            throw DbError(QStringLiteral("这条记录已经不存在"));
        tx.commit();
    });
    return stored;
}

namespace {

// Money as the books count it, in whole units of 1/10000.
QString amountText(double units) { return NumberText::format(units / 10000); }

// The partners named in a warning: up to three by name, more as "…等N个客户".
QString partnerNames(const QStringList &names, const QString &kindWord)
{
    if (names.isEmpty())
        return QString();
    if (names.size() <= 3)
        return names.join(QStringLiteral("、"));
    return QStringLiteral("%1等%2个%3").arg(names.mid(0, 3).join(QStringLiteral("、")), QString::number(names.size()), kindWord);
}

} // namespace

QString DeleteQuestion(bool purchase, const QVariantList &ids)
{
    const LedgerSide &side = Side(purchase);
    const QString table = side.text(side.table);
    const QString partnerColumn = side.text(side.partnerColumn);
    const QString plain = ChosenRows::deleteQuestion(int(ids.size()));
    const Db::IdSet chosen(ids);

    // Goods rows and return rows apart: a return's paid amount is what was refunded and its
    // arrears what it set off, both stored negative.
    struct Part {
        int rows = 0;
        double paid = 0, arrears = 0;
    } goods, returns;
    bool carriesMoney = false;
    Db::Query sums(QStringLiteral("SELECT ifnull(%1, 0) < 0, count(*), sum(round(ifnull(已付金额, 0) * 10000)), "
                                  "sum(round(ifnull(欠款金额, 0) * 10000)), "
                                  "max(round(ifnull(已付金额, 0) * 10000) <> 0 OR round(ifnull(欠款金额, 0) * 10000) <> 0) "
                                  "FROM %2 WHERE ID IN (%3) GROUP BY 1")
                       .arg(side.text(side.qtyColumn), table, chosen.select()));
    sums.exec();
    while (sums.next()) {
        Part &part = sums.value(0).toBool() ? returns : goods;
        part.rows = sums.value(1).toInt();
        part.paid = sums.value(2).toDouble();
        part.arrears = sums.value(3).toDouble();
        carriesMoney = carriesMoney || sums.value(4).toBool();
    }
    if (!carriesMoney)
        return plain;

    // The partners whose accounts lose something, in the order of their rows.
    QStringList partners;
    Db::Query named(QStringLiteral("SELECT trim(%1) AS p FROM %2 WHERE ID IN (%3) AND trim(ifnull(%1, '')) <> '' "
                                   "AND (round(ifnull(已付金额, 0) * 10000) <> 0 OR round(ifnull(欠款金额, 0) * 10000) <> 0) "
                                   "GROUP BY p COLLATE NOCASE ORDER BY min(ID)")
                        .arg(partnerColumn, table, chosen.select()));
    named.exec();
    while (named.next())
        partners << named.value(0).toString();

    const QString goodsPart = QStringLiteral("已付 %1 元、欠款 %2 元").arg(amountText(goods.paid), amountText(goods.arrears));
    const QString returnPart =
        QStringLiteral("已退还 %1 元、抵消欠款 %2 元").arg(amountText(-returns.paid), amountText(-returns.arrears));
    QString what;
    if (ids.size() <= 1)
        what = returns.rows ? QStringLiteral("该退货记录") + returnPart : QStringLiteral("该记录") + goodsPart;
    else if (!returns.rows)
        what = QStringLiteral("这%1条记录共").arg(ids.size()) + goodsPart;
    else if (!goods.rows)
        what = QStringLiteral("这%1条退货记录共").arg(ids.size()) + returnPart;
    else
        what = QStringLiteral("这%1条记录中，%2记录%3，退货记录%4")
                   .arg(QString::number(ids.size()), side.text(side.word), goodsPart, returnPart);
    const QString whose = partners.isEmpty() ? QStringLiteral("删除后不再计入账目")
                                             : QStringLiteral("删除后不再计入%1的账目")
                                                   .arg(partnerNames(partners, side.text(side.partnerCaption)));
    return what + QStringLiteral("，") + whose + QLatin1Char('\n') + plain;
}

bool DeleteLedgerRows(bool purchase, const QVariantList &ids)
{
    const LedgerSide &side = Side(purchase);
    return ChosenRows::remove(side.text(side.table), QStringLiteral("ID"), ids);
}
