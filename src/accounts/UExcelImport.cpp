// The Excel import without its window: targets, header scan, required columns and the run,
// each row checked before anything is written, the whole run in one transaction.
#include "accounts/UExcelImport.h"

#include "Errors.h"
#include "accounts/UDRBG.h"
#include "data/UPartners.h"
#include "db/Db.h"
#include "excel/Workbook.h"
#include "shell/MainState.h"
#include "shell/Names.h"
#include "text/NumberText.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QSet>
#include <QVariant>
#include <algorithm>
#include <cmath>
#include <optional>

namespace {

using T = U_database::ColumnType;

const QString Quantity = QStringLiteral("数量");
const QString UnitPrice = QStringLiteral("单价");
const QString DateWord = QStringLiteral("日期");
const QString ShortName = QStringLiteral("简称");
const QString Total = QStringLiteral("合计");
const QString Paid = QStringLiteral("已付金额");
const QString Owed = QStringLiteral("欠款金额");
const QString Warehouse = QStringLiteral("仓库");
const QString ProductClass = QStringLiteral("商品大类");
const QString ProductName = QStringLiteral("商品名称");
const QString ProductModel = QStringLiteral("商品规格");
const QString ProductCode = QStringLiteral("商品编码");

bool isId(const QString &name) { return name == QLatin1String("ID") || name == QLatin1String("id"); }

int firstFieldNaming(const QStringList &fields, const QString &word)
{
    for (int f = 0; f < fields.size(); ++f)
        if (fields[f].contains(word))
            return f;
    return -1;
}

// One column of a target as the targets below list it: the stored column, the title the
// workbook gives it (none: the column's own name, shown in the sample as the table spells it)
// and whether the memo marks it required.
struct Spec {
    QString column;
    QString title = {};
    bool required = false;
};

// The fields of a target, each with the kind and length the schema gives its column.
ImportTarget described(const QString &title, const QString &tableName, const QList<Spec> &specs)
{
    const U_database::Table *table = U_database::FindTable(tableName);
    if (!table)
        throw AppError(QStringLiteral("导入目标的表不存在：") + tableName);
    ImportTarget target;
    target.TargetTitle = title;
    target.Table = table->name;
    for (const Spec &spec : specs) {
        const auto c = std::find_if(table->columns.begin(), table->columns.end(), [&](const U_database::Column &c) {
            return c.name.compare(spec.column, Qt::CaseInsensitive) == 0;
        });
        if (c == table->columns.end())
            throw AppError(QStringLiteral("导入目标的列不存在：") + spec.column);
        const bool ownName = spec.title.isEmpty();
        target.Fields << ImportField{ c->name, ownName ? spec.column : spec.title, ownName ? c->name : spec.title,
                                      c->type, c->size, spec.required };
    }
    return target;
}

// The four columns that name a product, each of which a goods or transfer workbook must have.
QList<Spec> productKey()
{
    return { { ProductClass, {}, true }, { ProductName, {}, true }, { ProductModel, {}, true }, { ProductCode, {}, true } };
}

// Goods in and goods out have the same columns; each names them in its own words (进货, 出货 or
// 退货 for what is stored as 入库 or 出库). Returns are stored negative and carry no payments.
ImportTarget goodsTarget(const QString &title, const QString &table, const QString &stored, const QString &shown,
                         const QString &partner, bool returns)
{
    QList<Spec> specs = QList<Spec>{ { QStringLiteral("id") } } + productKey();
    specs << Spec{ stored + DateWord, shown + DateWord } << Spec{ stored + Quantity, shown + Quantity, true }
          << Spec{ stored + UnitPrice, shown + UnitPrice, true } << Spec{ Total };
    if (!returns)
        specs << Spec{ Paid } << Spec{ Owed };
    specs << Spec{ partner } << Spec{ Warehouse } << Spec{ stored + QStringLiteral("人"), shown + QStringLiteral("人") }
          << Spec{ QStringLiteral("单据号") } << Spec{ QStringLiteral("备注") };
    ImportTarget target = described(title, table, specs);
    target.LedgerImport = true;
    target.NegateReturns = returns;
    return target;
}

ImportTarget partnerTarget(int type)
{
    const QString kind = Partners::KindWord(type);
    ImportTarget target = described(kind + QStringLiteral("清单"), QStringLiteral("KhGHS"),
                                    { { QStringLiteral("Peocode"), kind + ShortName, true },
                                      { QStringLiteral("peotype") },
                                      { QStringLiteral("PeoContPeoname"), QStringLiteral("主联系人") },
                                      { QStringLiteral("PeoCompanyname"), QStringLiteral("公司名") },
                                      { QStringLiteral("PeoTel"), QStringLiteral("联系电话") },
                                      { QStringLiteral("Peomobil"), QStringLiteral("手机") },
                                      { QStringLiteral("PeoEmail"), QStringLiteral("电子邮箱") },
                                      { QStringLiteral("Peofax"), QStringLiteral("传真") },
                                      { QStringLiteral("PeoAddr"), QStringLiteral("通讯地址") },
                                      { QStringLiteral("Peopostcode"), QStringLiteral("邮编") },
                                      { QStringLiteral("Peosex"), QStringLiteral("性别") },
                                      { QStringLiteral("Peojob"), QStringLiteral("职务") },
                                      { QStringLiteral("PeoQQ"), QStringLiteral("QQMSN") },
                                      { QStringLiteral("Peowww"), QStringLiteral("网址") },
                                      { QStringLiteral("Peoywy"), QStringLiteral("业务员") },
                                      { QStringLiteral("PeoMemo"), QStringLiteral("备注") } });
    target.PartnerType = type;
    return target;
}

// Income and expense rows take every column of their table under its own name.
ImportTarget incomeTarget()
{
    const QString table = QStringLiteral("zjsz");
    QList<Spec> specs;
    for (const U_database::Column &c : U_database::FindTable(table)->columns)
        specs << Spec{ c.name };
    ImportTarget target = described(QStringLiteral("收入支出"), table, specs);
    // An expense is stored negative: the workbook's amounts are taken with their sign.
    for (ImportField &f : target.Fields)
        f.signedAmount = f.type == T::Float;
    return target;
}

ImportTarget transferTarget()
{
    const QList<Spec> moved{ { QStringLiteral("id") },
                             { QStringLiteral("调出仓库") },
                             { QStringLiteral("调入仓库") },
                             { QStringLiteral("调拨日期") },
                             { QStringLiteral("调拨数量"), {}, true },
                             { QStringLiteral("调拨单价"), {}, true } };
    const QList<Spec> after{ { QStringLiteral("经手人") }, { QStringLiteral("备注") } };
    return described(QStringLiteral("仓库调拨"), QStringLiteral("ckdb"), moved + productKey() + after);
}

QString quoted(const QString &name) { return QLatin1Char('"') + name + QLatin1Char('"'); }

// A run stops at the first row it cannot take; the reason names the row and the field.
struct Abort {
    enum class Why { Empty, NotNumber, NotDate, TooLong, ErrorValue, Refused, Amount };
    Abort(int row, const QString &field, const QString &value, Why why, int size = 0, const QString &cause = {})
        : row(row), field(field), value(value), why(why), size(size), cause(cause)
    {
    }
    int row;
    QString field;
    QString value;
    Why why;
    int size;
    QString cause; // why the books or the amount rule refused the row, in the user's words
};

// An amount cell as an amount box reads it: full-width digits taken, no exponent, at most twelve
// digits before the point and four after it, and a minus only where the field takes one.
double amountCell(int row, const ImportField &field, const QString &cell, bool signedAmount)
{
    QString text = NumberText::plainAmountText(cell);
    const bool minus = signedAmount && text.startsWith(QLatin1Char('-'));
    if (minus)
        text.remove(0, 1);
    double value = 0;
    const NumberText::Amount kind = NumberText::parseAmount(text, &value);
    QString cause;
    switch (kind) {
    case NumberText::Amount::Number:
        return minus && value != 0 ? -value : value;
    case NumberText::Amount::NotNumber:
        throw Abort{ row, field.name, cell, Abort::Why::NotNumber };
    case NumberText::Amount::Negative:
        cause = QStringLiteral("不能为负数");
        break;
    case NumberText::Amount::TooLarge:
        cause = QStringLiteral("整数部分超过%1位").arg(NumberText::AmountWholeDigits);
        break;
    case NumberText::Amount::TooPrecise:
        cause = QStringLiteral("小数部分超过%1位").arg(NumberText::AmountDecimals);
        break;
    }
    throw Abort{ row, field.name, cell, Abort::Why::Amount, 0, cause };
}

// A date as typed or read: yyyy-M-d with an optional time; "/", "\" and "." count as "-".
QString dateText(QString v, bool *ok)
{
    for (QChar sep : { QLatin1Char('/'), QLatin1Char('\\'), QLatin1Char('.') })
        if (v.contains(sep)) {
            v.replace(sep, QLatin1Char('-'));
            break;
        }
    static const QRegularExpression form(
        QStringLiteral("^(\\d{4})-(\\d{1,2})-(\\d{1,2})(?:[ T](\\d{1,2}):(\\d{1,2})(?::(\\d{1,2}))?)?$"));
    const QRegularExpressionMatch m = form.match(v);
    *ok = false;
    if (!m.hasMatch())
        return QString();
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
    if (!date.isValid() || !time.isValid())
        return QString();
    *ok = true;
    const QString day = date.toString(QStringLiteral("yyyy-MM-dd"));
    return time == QTime(0, 0) ? day : day + QLatin1Char(' ') + time.toString(QStringLiteral("HH:mm:ss"));
}

QString today() { return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")); }

double number(const QVariant &v) { return v.isNull() ? 0.0 : v.toDouble(); }

} // namespace

ImportTarget TargetFor(ImportSource source, const MainState &state)
{
    const QString in = QStringLiteral("入库"), out = QStringLiteral("出库"), returned = QStringLiteral("退货");
    switch (source) {
    case ImportSource::Purchase:
        if (state.PurchaseMode == 2)
            return goodsTarget(QStringLiteral("采购退货"), QStringLiteral("yprk"), in, returned, QStringLiteral("供货商"), true);
        return goodsTarget(QStringLiteral("采购进货"), QStringLiteral("yprk"), in, QStringLiteral("进货"), QStringLiteral("供货商"), false);
    case ImportSource::Sales:
        if (state.SalesMode == 2)
            return goodsTarget(QStringLiteral("销售退货"), QStringLiteral("ypck"), out, returned, QStringLiteral("客户"), true);
        return goodsTarget(QStringLiteral("销售出货"), QStringLiteral("ypck"), out, QStringLiteral("出货"), QStringLiteral("客户"), false);
    case ImportSource::Income:
        return incomeTarget();
    case ImportSource::Partners:
        return partnerTarget(state.PartnerType >= 1 && state.PartnerType <= 3 ? state.PartnerType : 1);
    case ImportSource::Transfers:
        return transferTarget();
    }
    return {};
}

QStringList ImportTarget::names() const
{
    QStringList list;
    for (const ImportField &f : Fields)
        list << f.name;
    return list;
}

QString SampleSQL(const ImportTarget &target)
{
    QStringList items;
    for (const ImportField &f : target.Fields)
        items << quoted(f.column) + QStringLiteral(" AS ") + quoted(f.caption);
    QString sql = QStringLiteral("SELECT ") + items.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") + quoted(target.Table);
    // Goods and their returns share a table: the sample shows a row of its own sign.
    const int quantity = firstFieldNaming(target.names(), Quantity);
    if (target.LedgerImport && quantity >= 0)
        sql += QStringLiteral(" WHERE ") + quoted(target.Fields[quantity].column)
               + (target.NegateReturns ? QStringLiteral(" < 0") : QStringLiteral(" >= 0"));
    return sql + QStringLiteral(" LIMIT 1");
}

QString FieldMemo(const QList<ImportField> &fields)
{
    QStringList shown;
    for (const ImportField &f : fields) {
        if (f.name.isEmpty() || f.name == QLatin1String("peotype") || isId(f.name))
            continue;
        shown << (f.required ? f.name + QStringLiteral("(*)") : f.name);
    }
    return shown.join(QLatin1Char(','));
}

HeaderScan ScanHeader(const Workbook::Sheet &sheet, const QStringList &fields)
{
    HeaderScan scan;
    scan.columnOf = QList<int>(fields.size(), 0);
    QList<bool> exact(fields.size(), false);
    static const QString fuzzyWords[] = { QStringLiteral("数量"), QStringLiteral("价格"), QStringLiteral("日期") };
    for (int row = 1; row <= 5 && scan.headerRow == 0; ++row) {
        for (int f = 0; f < fields.size(); ++f) {
            const QString &field = fields[f];
            if (isId(field))
                continue;
            for (int c = 1; c <= sheet.columns; ++c) {
                const QString v = sheet.text(row, c);
                if (v.isEmpty() || isId(v))
                    continue;
                if (v == field) {
                    scan.columnOf[f] = c;
                    exact[f] = true;
                    ++scan.exactMatches;
                    scan.headerRow = row;
                } else if (!exact[f]) {
                    for (const QString &w : fuzzyWords)
                        if (v.contains(w) && field.contains(w)) {
                            scan.columnOf[f] = c;
                            break;
                        }
                }
            }
        }
    }
    return scan;
}

QString MissingColumnMessage(const ImportTarget &target, const HeaderScan &scan)
{
    const QStringList fields = target.names();
    if (scan.headerRow == 0)
        return QStringLiteral("EXCEL中缺少要导入的表格对应的列名(标题行)，请先在EXCEL中增加列名(标题行)后，再重新导入");
    auto mapped = [&](const std::function<bool(const QString &)> &test) {
        for (int f = 0; f < fields.size(); ++f)
            if (scan.columnOf[f] && test(fields[f]))
                return true;
        return false;
    };
    const QString tail = QStringLiteral("，请先在EXCEL中增加此列名后，再重新导入");
    if (fields.contains(ProductClass)) {
        for (const QString &key : { ProductClass, ProductName, ProductModel, ProductCode })
            if (!mapped([&](const QString &f) { return f == key; }))
                return QStringLiteral("EXCEL中缺少列名\"") + key + QLatin1Char('"') + tail;
    }
    const bool hasShortName = std::any_of(fields.begin(), fields.end(), [](const QString &f) { return f.contains(ShortName); });
    if (hasShortName && !mapped([](const QString &f) { return f.contains(ShortName); }))
        return QStringLiteral("EXCEL中缺少列名") + Partners::KindWord(target.PartnerType) + ShortName + tail;
    if (target.LedgerImport) {
        for (const QString &f : fields)
            if (f.contains(Quantity)) {
                if (!mapped([](const QString &g) { return g.contains(Quantity); }))
                    return QStringLiteral("EXCEL中缺少列名") + f + tail;
                break;
            }
        for (const char *price : { "进货单价", "退货单价", "出货单价" }) {
            const QString p = QString::fromUtf8(price);
            if (fields.contains(p) && !mapped([&](const QString &g) { return g.contains(p); }))
                return QStringLiteral("EXCEL中缺少列名\"") + p + QLatin1Char('"') + tail;
        }
    }
    return QString();
}

int ProgressMaximum(const Workbook::Sheet &sheet, const ImportTarget &target)
{
    return int(qMin<qint64>(qint64(sheet.rows) * 100 + target.Fields.size(), std::numeric_limits<int>::max()));
}

namespace {

// The report's first line must fit its column; a long path gives way in its middle.
QString reportPath(const QString &path, int room)
{
    if (path.size() <= room)
        return path;
    const int keep = qMax(0, room - 3);
    return path.left(keep / 3) + QStringLiteral("...") + path.right(keep - keep / 3);
}

QString abortDetail(const Abort &a)
{
    const QString head = QStringLiteral("EXCEL第%1行记录").arg(a.row) + a.field;
    // A whole page of text in the message would push its button off the screen.
    constexpr int shown = 40;
    const QString value = a.value.size() > shown ? a.value.left(shown) + QStringLiteral("…") : a.value;
    switch (a.why) {
    case Abort::Why::Empty:
        return head + QStringLiteral("为空,导入取消,请在EXCEL中输入好后再导入;");
    case Abort::Why::NotNumber:
        return head + QStringLiteral("\"%1\"不是数字,导入取消,请在EXCEL中改好后再导入;").arg(value);
    case Abort::Why::NotDate:
        return head + QStringLiteral("\"%1\"不是日期,导入取消,请在EXCEL中改好后再导入;").arg(value);
    case Abort::Why::TooLong:
        return head + QStringLiteral("\"%1\"超过%2个字,导入取消,请在EXCEL中改好后再导入;").arg(value).arg(a.size);
    case Abort::Why::ErrorValue:
        return head + QStringLiteral("是错误值%1,导入取消,请在EXCEL中改好后再导入;").arg(value);
    case Abort::Why::Refused:
        return QStringLiteral("EXCEL第%1行记录无法写入(%2),导入取消;").arg(a.row).arg(a.cause);
    case Abort::Why::Amount:
        return head + (value.isEmpty() ? QString() : QStringLiteral("\"%1\"").arg(value)) + a.cause
               + QStringLiteral(",导入取消,请在EXCEL中改好后再导入;");
    }
    return QString();
}

ImportOutcome aborted(const Abort &a)
{
    ImportOutcome out;
    out.kind = ImportOutcome::Kind::Aborted;
    out.message = QStringLiteral("检测到") + abortDetail(a);
    if (a.why == Abort::Why::Empty)
        out.report = QStringLiteral("导入不成功,EXCEL第%1行有空白的").arg(a.row) + a.field;
    else if (a.why == Abort::Why::Refused)
        out.report = QStringLiteral("导入不成功,EXCEL第%1行无法写入").arg(a.row);
    else
        out.report = QStringLiteral("导入不成功,EXCEL第%1行的").arg(a.row)
                     + (a.field.isEmpty() ? QStringLiteral("金额") : a.field) + QStringLiteral("不正确");
    out.unknownDetail = QLatin1Char(' ') + abortDetail(a);
    return out;
}

ImportOutcome cancelled()
{
    ImportOutcome out;
    out.kind = ImportOutcome::Kind::Cancelled;
    out.message = QStringLiteral("导入已取消，没有导入任何记录。");
    return out;
}

// The fields that the rules of a run look at, found once by their titles.
struct FieldRoles {
    explicit FieldRoles(const ImportTarget &target) : FieldRoles(target, target.names()) {}
    FieldRoles(const ImportTarget &target, const QStringList &fields)
        : quantity(firstFieldNaming(fields, Quantity)), price(firstFieldNaming(fields, UnitPrice)),
          total(fields.indexOf(Total)), paid(fields.indexOf(Paid)), owed(fields.indexOf(Owed)),
          warehouse(fields.indexOf(Warehouse)), partnerType(fields.indexOf(QStringLiteral("peotype"))),
          shortName(target.PartnerType ? fields.indexOf(Partners::KindWord(target.PartnerType) + ShortName) : -1)
    {
        for (int f = 0; f < fields.size(); ++f)
            if (fields[f].contains(DateWord))
                lastDate = f;
    }
    int quantity, price, total, paid, owed, warehouse, partnerType, shortName;
    int lastDate = -1; // the date a row still lacks at the end is today
};

// The statement that appends a row: every field but the counter, each value bound.
struct Insert {
    explicit Insert(const ImportTarget &target)
    {
        QStringList columns, marks;
        for (int f = 0; f < target.Fields.size(); ++f)
            if (target.Fields[f].type != T::Counter) {
                fields << f;
                columns << quoted(target.Fields[f].column);
                marks << QStringLiteral("?");
            }
        sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                  .arg(quoted(target.Table), columns.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
    }
    QList<int> fields;
    QString sql;
};

// One run over the rows of a sheet, step by step; a bad row throws Abort, a stop from the
// progress throws Stop, and either leaves the run's transaction undone.
class ImportRun
{
public:
    ImportRun(const Workbook::Sheet &sheet, const ImportTarget &target, const ImportProgressFn &progress)
        : m_sheet(sheet), m_target(target), m_progress(progress), m_roles(target), m_insert(target)
    {
    }
    ImportOutcome run(const QString &path);

private:
    struct Stop {};
    using Values = QList<QVariant>;

    void advance(int by, int rowsDone = 0);
    void resetProgress() const;
    ImportOutcome writeRows(const QString &path);
    void importRow(int row);
    bool isBlank(int row) const;
    bool isExportTotal(int row);
    bool repeatsTitles(int row);
    QString passedOverNote() const;
    Values readRow(int row) const;
    QVariant emptyValue(int row, const ImportField &field) const;
    QVariant cellValue(int row, const ImportField &field, QString text) const;
    bool isKnownPartner(int row, const Values &values);
    void completeAmounts(int row, Values &values) const;
    void addWarehouse(const Values &values);
    void store(int row, const Values &values);

    const Workbook::Sheet &m_sheet;
    const ImportTarget &m_target;
    const ImportProgressFn &m_progress;
    const FieldRoles m_roles;
    const Insert m_insert;
    HeaderScan m_scan;
    QList<int> m_mapped; // the fields a column was found for, in the target's order
    QString m_today;
    ImportOutcome m_out;
    ImportProgress m_at;
    QSet<QString> m_knownWarehouses;
    QStringList m_skipDetails;
    QStringList m_totalRows;  // the export's own total rows, passed over and named in the report
    int m_titleRows = 0;      // its titles repeated on a later page
    std::optional<Db::Query> m_insertQuery, m_partnerQuery;
};

void ImportRun::advance(int by, int rowsDone)
{
    m_at.position += by;
    m_at.rowsDone += rowsDone;
    m_at.rowsStored = m_out.written;
    if (m_progress && !m_progress(m_at))
        throw Stop{};
}

void ImportRun::resetProgress() const
{
    if (m_progress)
        m_progress(ImportProgress{});
}

ImportOutcome ImportRun::run(const QString &path)
{
    m_scan = ScanHeader(m_sheet, m_target.names());
    try {
        advance(m_scan.exactMatches);
    } catch (const Stop &) {
        return cancelled();
    }
    m_out.message = MissingColumnMessage(m_target, m_scan);
    if (!m_out.message.isEmpty()) {
        resetProgress();
        return m_out;
    }
    for (int f = 0; f < m_target.Fields.size(); ++f)
        if (m_scan.columnOf[f])
            m_mapped << f;
    return writeRows(path);
}

ImportOutcome ImportRun::writeRows(const QString &path)
{
    m_today = today();
    const QString now = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    try {
        Db::Transaction transaction;
        m_insertQuery.emplace(m_insert.sql);
        m_partnerQuery.emplace(QStringLiteral("SELECT PeoContPeoname FROM KhGHS WHERE Peocode = ? AND Peotype = ?"));
        for (int row = m_scan.headerRow + 1; row <= m_sheet.rows; ++row)
            importRow(row);
        m_out.kind = ImportOutcome::Kind::Complete;
        m_out.message = QStringLiteral("导入完成");
        const QString counts = QStringLiteral("文件,成功%1条,失败%2条.").arg(m_out.written).arg(m_out.skipped) + passedOverNote();
        // 导入报告 holds 200 characters; the path gives way.
        m_out.report = QStringLiteral("导入") + reportPath(path, qMax(30, 198 - int(counts.size()))) + counts;
        m_out.failDetail = m_skipDetails.join(QString());
        ImportReports::Write(now, m_out.report, QString(), m_out.failDetail);
        transaction.commit();
    } catch (const Abort &a) {
        // The transaction is gone with its scope: no row of the run remains.
        m_out = aborted(a);
        ImportReports::Write(now, m_out.report, m_out.unknownDetail, QString());
        resetProgress();
    } catch (const Stop &) {
        // Stopped by the user: the books stay as they were, and no report is written.
        m_out = cancelled();
        resetProgress();
    }
    return m_out;
}

void ImportRun::importRow(int row)
{
    // A list the program exported ends with its total row, and repeats its titles on each page.
    if (isExportTotal(row) || repeatsTitles(row)) {
        advance(100, 1);
        return;
    }
    // A row with nothing in any imported column is no record; it is passed over.
    if (isBlank(row)) {
        advance(100, 1);
        return;
    }
    Values values = readRow(row);
    if (m_target.PartnerType) {
        if (m_roles.partnerType >= 0)
            values[m_roles.partnerType] = QString::number(m_target.PartnerType);
        if (isKnownPartner(row, values)) {
            ++m_out.skipped;
            advance(100, 1);
            return;
        }
    }
    if (m_target.LedgerImport && m_roles.quantity >= 0 && m_roles.price >= 0) {
        completeAmounts(row, values);
        addWarehouse(values);
    }
    if (m_roles.lastDate >= 0 && values[m_roles.lastDate].isNull())
        values[m_roles.lastDate] = m_today;
    store(row, values);
    ++m_out.written;
    advance(100, 1);
}

// The row "合计（共 N 条记录）" that a printed list's export ends with, in any column.
bool ImportRun::isExportTotal(int row)
{
    static const QRegularExpression total(QStringLiteral("^合计\\s*[（(]\\s*共\\s*\\d+\\s*条记录\\s*[）)]$"));
    for (int c = 1; c <= m_sheet.columns; ++c) {
        const QString text = m_sheet.text(row, c).trimmed();
        if (text.startsWith(Total) && total.match(text).hasMatch()) {
            m_totalRows << QString::number(row);
            return true;
        }
    }
    return false;
}

// A row whose every imported column shows the title row's text again.
bool ImportRun::repeatsTitles(int row)
{
    for (int f : m_mapped) {
        const int c = m_scan.columnOf[f];
        if (m_sheet.text(row, c).trimmed() != m_sheet.text(m_scan.headerRow, c).trimmed())
            return false;
    }
    ++m_titleRows;
    return true;
}

QString ImportRun::passedOverNote() const
{
    QString note;
    if (!m_totalRows.isEmpty()) {
        QString rows = m_totalRows.mid(0, 3).join(QChar(0x3001));
        if (m_totalRows.size() > 3)
            rows += QStringLiteral("等%1行").arg(m_totalRows.size());
        note += QStringLiteral("EXCEL第%1行为导出的合计行,未导入.").arg(rows);
    }
    if (m_titleRows)
        note += QStringLiteral("重复的标题行%1行,未导入.").arg(m_titleRows);
    return note;
}

// A cell holding an error value stops the run, even in a row otherwise blank.
bool ImportRun::isBlank(int row) const
{
    bool blank = true;
    for (int f : m_mapped) {
        const int c = m_scan.columnOf[f];
        if (m_sheet.isError(row, c))
            throw Abort{ row, m_target.Fields[f].name, m_sheet.text(row, c), Abort::Why::ErrorValue };
        if (!m_sheet.text(row, c).trimmed().isEmpty())
            blank = false;
    }
    return blank;
}

ImportRun::Values ImportRun::readRow(int row) const
{
    Values values(m_target.Fields.size());
    for (int f : m_mapped) {
        const ImportField &field = m_target.Fields[f];
        QString text = m_sheet.text(row, m_scan.columnOf[f]).trimmed();
        if (text.isEmpty()) {
            values[f] = emptyValue(row, field);
            continue;
        }
        // A return's quantity and total are stored negative; a sheet may show them so already.
        if (m_target.NegateReturns && field.type == T::Float && (field.name.contains(Quantity) || field.name.contains(Total)))
            values[f] = -std::fabs(amountCell(row, field, text, true)) + 0.0;
        else
            values[f] = cellValue(row, field, text);
    }
    return values;
}

QVariant ImportRun::emptyValue(int row, const ImportField &field) const
{
    if (field.name.contains(ShortName) || field.name.contains(ProductCode))
        throw Abort{ row, field.name, QString(), Abort::Why::Empty };
    if (field.name.contains(Quantity) || field.name.contains(UnitPrice))
        return 0.0;
    if (field.name.contains(DateWord))
        return m_today;
    if (field.name.contains(ProductClass) || field.name.contains(ProductName))
        return QStringLiteral("未知");
    return QVariant();
}

QVariant ImportRun::cellValue(int row, const ImportField &field, QString text) const
{
    switch (field.type) {
    case T::Float: {
        const double d = amountCell(row, field, text, field.signedAmount);
        return d == 0 ? 0.0 : d;
    }
    case T::DateTime: {
        bool ok = false;
        const QString d = dateText(text, &ok);
        if (!ok)
            throw Abort{ row, field.name, text, Abort::Why::NotDate };
        return d;
    }
    case T::Bit:
        if (text == QStringLiteral("是") || text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0 || text == QLatin1String("1"))
            return 1;
        if (text == QStringLiteral("否") || text.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0 || text == QLatin1String("0"))
            return 0;
        throw Abort{ row, field.name, text, Abort::Why::NotNumber };
    case T::Varchar:
        if (field.size > 0 && text.size() > field.size)
            throw Abort{ row, field.name, text, Abort::Why::TooLong, field.size };
        return text;
    default:
        return text;
    }
}

// A partner whose short name its kind already holds is passed over and named in the report.
bool ImportRun::isKnownPartner(int row, const Values &values)
{
    if (m_roles.shortName < 0)
        return false;
    const QString name = values[m_roles.shortName].toString();
    Db::Query &lookup = *m_partnerQuery;
    lookup.raw().bindValue(0, name);
    lookup.raw().bindValue(1, QString::number(m_target.PartnerType));
    lookup.exec();
    const bool known = lookup.next();
    if (known) {
        const QString text = Partners::KindWord(m_target.PartnerType) + QStringLiteral("简称:\"") + name
                             + QStringLiteral("\" 主联系人:\"") + lookup.value(0).toString() + QStringLiteral("\",此联系人已存在,不导入");
        m_skipDetails << QStringLiteral("EXCEL第%1行记录,").arg(row) + text;
    }
    lookup.raw().finish();
    return known;
}

// Total, paid and owed of a goods row complete each other as the sheet completes them: the total
// is price times quantity in whole units of 1/10000, paid and owed make up the total; a return's
// payments are never positive.
void ImportRun::completeAmounts(int row, Values &values) const
{
    const int totalField = m_roles.total, paidField = m_roles.paid, owedField = m_roles.owed;
    const auto refuse = [&](int field, const QString &cause) {
        throw Abort{ row, field >= 0 ? m_target.Fields[field].name : QString(), QString(), Abort::Why::Amount, 0, cause };
    };
    if (totalField >= 0 && values[totalField].isNull()) {
        const double product = NumberText::roundUnits(number(values[m_roles.quantity]) * number(values[m_roles.price]));
        // The sheet refuses a total too large to print whole; so does the import.
        if (!(std::fabs(product) < 1e12))
            refuse(totalField, QStringLiteral("(单价×数量)整数部分超过%1位").arg(NumberText::AmountWholeDigits));
        values[totalField] = product;
    }
    const double total = totalField >= 0 ? number(values[totalField]) : 0;
    const auto units = [](const QVariant &v) { return qint64(std::nearbyint(number(v) * 10000.0)); };
    const bool paidGiven = paidField >= 0 && !values[paidField].isNull();
    const bool owedGiven = owedField >= 0 && !values[owedField].isNull();
    if (paidField >= 0) {
        if (!paidGiven)
            values[paidField] = owedGiven ? NumberText::roundUnits(total - number(values[owedField])) : total;
        if (total < 0 && number(values[paidField]) > 0)
            values[paidField] = -number(values[paidField]);
    }
    if (owedField >= 0) {
        if (!owedGiven)
            values[owedField] = NumberText::roundUnits(total - number(values[paidField]));
        if (total < 0 && number(values[owedField]) > 0)
            values[owedField] = -number(values[owedField]);
    }
    if (total < 0 || paidField < 0 || owedField < 0)
        return;
    // What the sheet would refuse: more paid than the total, or amounts that do not add up.
    if (units(values[paidField]) > units(values[totalField]))
        refuse(paidField, QStringLiteral("大于合计"));
    if (units(values[paidField]) < 0)
        refuse(owedField, QStringLiteral("大于合计"));
    if (units(values[paidField]) + units(values[owedField]) != units(values[totalField]))
        refuse(-1, QStringLiteral("已付金额加欠款金额不等于合计"));
}

// A new warehouse joins the list; the built-in main warehouse is never a row of it.
void ImportRun::addWarehouse(const Values &values)
{
    const QString name = m_roles.warehouse >= 0 ? values[m_roles.warehouse].toString() : QString();
    if (name.isEmpty() || name == Names::MainWarehouse || m_knownWarehouses.contains(name))
        return;
    if (!Db::exists(QStringLiteral("SELECT 1 FROM ckxx WHERE 仓库名称 = ?"), { name }))
        Db::exec(QStringLiteral("INSERT INTO ckxx (仓库名称) VALUES (?)"), { name });
    m_knownWarehouses.insert(name);
}

void ImportRun::store(int row, const Values &values)
{
    QSqlQuery &insert = m_insertQuery->raw();
    for (int i = 0; i < m_insert.fields.size(); ++i) {
        const int f = m_insert.fields[i];
        QVariant v = values[f];
        // Flags are never left unknown, as a new row in the entry sheets never is.
        if (v.isNull() && m_target.Fields[f].type == T::Bit)
            v = 0;
        insert.bindValue(i, v);
    }
    if (!insert.exec()) {
        const QSqlError error = insert.lastError();
        throw Abort{ row, QString(), QString(), Abort::Why::Refused, 0, Db::cause(Db::resultCode(error), Db::driverText(error)) };
    }
}

} // namespace

ImportOutcome RunImport(const Workbook::Sheet &sheet, const ImportTarget &target, const QString &path,
                        const ImportProgressFn &progress)
{
    return ImportRun(sheet, target, progress).run(path);
}
