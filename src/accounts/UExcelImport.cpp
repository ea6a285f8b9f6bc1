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

QString partnerSelect(const QString &kind)
{
    return QStringLiteral("select Peocode as ") + kind
           + QStringLiteral("简称,peotype, PeoContPeoname as 主联系人,PeoCompanyname as 公司名, PeoTel as 联系电话,"
                            "Peomobil as 手机, PeoEmail as 电子邮箱, Peofax as 传真,PeoAddr as 通讯地址 , "
                            "Peopostcode as 邮编, Peosex as 性别,Peojob as 职务,PeoQQ as QQMSN,Peowww as 网址, "
                            "Peoywy as 业务员, PeoMemo as 备注 from KhGHS limit 1");
}

// A run stops at the first row it cannot take; the reason names the row and the field.
struct Abort {
    enum class Why { Empty, NotNumber, NotDate, TooLong, ErrorValue, Refused };
    Abort(int row, const QString &field, const QString &value, Why why, int size = 0, const QString &cause = {})
        : row(row), field(field), value(value), why(why), size(size), cause(cause)
    {
    }
    int row;
    QString field;
    QString value;
    Why why;
    int size;
    QString cause; // why the books refused the row, in the user's words
};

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
    ImportTarget t;
    switch (source) {
    case ImportSource::Purchase:
        t.LedgerImport = true;
        if (state.PurchaseMode == 2) {
            t.TargetTitle = QStringLiteral("采购退货");
            t.NegateReturns = true;
            t.TargetSQL = QStringLiteral(
                "select id,商品大类,商品名称,商品规格,商品编码,入库日期 as 退货日期,入库数量 as 退货数量,入库单价 as 退货单价, "
                "合计 , 供货商,仓库,入库人 as 退货人,单据号,备注 from yprk  where 入库数量<0 limit 1");
        } else {
            t.TargetTitle = QStringLiteral("采购进货");
            t.TargetSQL = QStringLiteral(
                "select id,商品大类,商品名称,商品规格,商品编码,  入库日期 as 进货日期,入库数量 as 进货数量,入库单价 as 进货单价, "
                "合计, 已付金额,欠款金额,供货商,仓库,入库人 as 进货人,单据号,备注 from yprk  where 入库数量>=0 limit 1");
        }
        break;
    case ImportSource::Sales:
        t.LedgerImport = true;
        if (state.SalesMode == 2) {
            t.TargetTitle = QStringLiteral("销售退货");
            t.NegateReturns = true;
            t.TargetSQL = QStringLiteral(
                "SELECT id,商品大类,商品名称,商品规格,商品编码,   出库日期 as 退货日期,出库数量 as 退货数量,出库单价 as 退货单价,"
                "合计 , 客户,仓库,出库人 as 退货人,单据号,备注 from ypck  where 出库数量<0 limit 1");
        } else {
            t.TargetTitle = QStringLiteral("销售出货");
            t.TargetSQL = QStringLiteral(
                "SELECT id,商品大类,商品名称,商品规格,商品编码,   出库日期 as 出货日期,出库数量 as 出货数量,出库单价 as 出货单价,"
                "合计, 已付金额,欠款金额,客户,仓库,出库人 as 出货人,单据号,备注 from ypck where 出库数量>=0 limit 1");
        }
        break;
    case ImportSource::Income:
        t.TargetTitle = QStringLiteral("收入支出");
        t.TargetSQL = QStringLiteral("SELECT *   from zjsz limit 1");
        break;
    case ImportSource::Partners: {
        const int type = state.PartnerType >= 1 && state.PartnerType <= 3 ? state.PartnerType : 1;
        t.PartnerType = type;
        t.TargetTitle = Partners::KindWord(type) + QStringLiteral("清单");
        t.TargetSQL = partnerSelect(Partners::KindWord(type));
        break;
    }
    case ImportSource::Transfers:
        t.TargetTitle = QStringLiteral("仓库调拨");
        t.TargetSQL = QStringLiteral("select id,调出仓库,调入仓库,调拨日期,调拨数量,调拨单价, 商品大类,商品名称,商品规格,"
                                     "商品编码,经手人,备注 from ckDB limit 1");
        break;
    }
    return t;
}

QStringList TargetTable::names() const
{
    QStringList list;
    for (const ImportField &f : fields)
        list << f.name;
    return list;
}

int TargetTable::indexOf(const QString &name) const
{
    for (int i = 0; i < fields.size(); ++i)
        if (fields[i].name == name)
            return i;
    return -1;
}

TargetTable DescribeTarget(const QString &sql)
{
    static const QRegularExpression shape(QStringLiteral("^\\s*select\\s+(.*?)\\s+from\\s+(\\w+)"),
                                          QRegularExpression::CaseInsensitiveOption
                                              | QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch m = shape.match(sql);
    if (!m.hasMatch())
        throw AppError(QStringLiteral("导入目标的语句无法识别：") + sql);
    TargetTable target;
    const U_database::Table *table = U_database::FindTable(m.captured(2));
    if (!table)
        throw AppError(QStringLiteral("导入目标的表不存在：") + m.captured(2));
    target.table = table->name;
    auto columnOf = [&](const QString &name) -> const U_database::Column * {
        for (const U_database::Column &c : table->columns)
            if (c.name.compare(name, Qt::CaseInsensitive) == 0)
                return &c;
        return nullptr;
    };
    static const QRegularExpression alias(QStringLiteral("^(\\S+)\\s+as\\s+(\\S+)$"), QRegularExpression::CaseInsensitiveOption);
    for (const QString &rawItem : m.captured(1).split(QLatin1Char(','))) {
        const QString item = rawItem.simplified();
        if (item == QLatin1String("*")) {
            for (const U_database::Column &c : table->columns)
                target.fields << ImportField{ c.name, c.name, c.type, c.size };
            continue;
        }
        const QRegularExpressionMatch a = alias.match(item);
        const QString column = a.hasMatch() ? a.captured(1) : item;
        const QString name = a.hasMatch() ? a.captured(2) : item;
        const U_database::Column *c = columnOf(column);
        if (!c)
            throw AppError(QStringLiteral("导入目标的列不存在：") + column);
        target.fields << ImportField{ name, c->name, c->type, c->size };
    }
    return target;
}

QString FieldMemo(const QStringList &fields)
{
    QStringList shown;
    for (const QString &f : fields) {
        if (f.isEmpty() || f == QLatin1String("peotype") || isId(f))
            continue;
        const bool required = f == ProductClass || f == ProductName || f == ProductCode || f == ProductModel
                              || f.contains(Quantity) || f.contains(UnitPrice) || f.contains(ShortName);
        shown << (required ? f + QStringLiteral("(*)") : f);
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

QString MissingColumnMessage(const ImportTarget &target, const QStringList &fields, const HeaderScan &scan)
{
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

int ProgressMaximum(const Workbook::Sheet &sheet, const QStringList &fields)
{
    return int(qMin<qint64>(qint64(sheet.rows) * 100 + fields.size(), std::numeric_limits<int>::max()));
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
        out.report = QStringLiteral("导入不成功,EXCEL第%1行的").arg(a.row) + a.field + QStringLiteral("不正确");
    out.unknownDetail = QLatin1Char(' ') + abortDetail(a);
    return out;
}

} // namespace

ImportOutcome RunImport(const Workbook::Sheet &sheet, const ImportTarget &target, const QString &path,
                        const ImportProgressFn &progress)
{
    const TargetTable table = DescribeTarget(target.TargetSQL);
    const QStringList fields = table.names();
    ImportOutcome out;
    ImportProgress at;
    struct Stop {};
    auto advance = [&](int by, int rowsDone = 0) {
        at.position += by;
        at.rowsDone += rowsDone;
        at.rowsStored = out.written;
        if (progress && !progress(at))
            throw Stop{};
    };
    auto reset = [&] {
        if (progress)
            progress(ImportProgress{});
    };

    const HeaderScan scan = ScanHeader(sheet, fields);
    try {
        advance(scan.exactMatches);
    } catch (const Stop &) {
        out.kind = ImportOutcome::Kind::Cancelled;
        out.message = QStringLiteral("导入已取消，没有导入任何记录。");
        return out;
    }
    out.message = MissingColumnMessage(target, fields, scan);
    if (!out.message.isEmpty()) {
        reset();
        return out;
    }

    // Fields written: every one but the counter.
    QList<int> written;
    for (int f = 0; f < table.fields.size(); ++f)
        if (table.fields[f].type != T::Counter)
            written << f;
    QStringList columns, marks;
    for (int f : written) {
        columns << QLatin1Char('"') + table.fields[f].column + QLatin1Char('"');
        marks << QStringLiteral("?");
    }
    const int quantityField = [&] {
        for (int f = 0; f < fields.size(); ++f)
            if (fields[f].contains(Quantity))
                return f;
        return -1;
    }();
    const int priceField = [&] {
        for (int f = 0; f < fields.size(); ++f)
            if (fields[f].contains(UnitPrice))
                return f;
        return -1;
    }();
    const int lastDateField = [&] {
        int last = -1;
        for (int f = 0; f < fields.size(); ++f)
            if (fields[f].contains(DateWord))
                last = f;
        return last;
    }();
    const int totalField = table.indexOf(Total), paidField = table.indexOf(Paid), owedField = table.indexOf(Owed);
    const int warehouseField = table.indexOf(Warehouse);
    const int typeField = table.indexOf(QStringLiteral("peotype"));
    const QString shortNameField = Partners::KindWord(target.PartnerType) + ShortName;
    const int nameField = target.PartnerType ? table.indexOf(shortNameField) : -1;
    // Mapped fields in the order their columns were found.
    QList<int> mapped;
    for (int f = 0; f < fields.size(); ++f)
        if (scan.columnOf[f])
            mapped << f;

    const int first = scan.headerRow + 1;
    const QString todayText = today();
    const QString now = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    QSet<QString> knownWarehouses;
    QStringList skipDetails;

    try {
        Db::Transaction transaction;
        Db::Query insert(QStringLiteral("INSERT INTO \"%1\" (%2) VALUES (%3)")
                             .arg(table.table, columns.join(QLatin1Char(',')), marks.join(QLatin1Char(','))));
        Db::Query duplicate(QStringLiteral("SELECT PeoContPeoname FROM KhGHS WHERE Peocode = ? AND Peotype = ?"));
        for (int r = first; r <= sheet.rows; ++r) {
            QList<QVariant> values(fields.size());
            bool blank = true;
            for (int f : mapped) {
                const int c = scan.columnOf[f];
                if (sheet.isError(r, c))
                    throw Abort{ r, fields[f], sheet.text(r, c), Abort::Why::ErrorValue };
                if (!sheet.text(r, c).trimmed().isEmpty())
                    blank = false;
            }
            // A row with nothing in any imported column is no record; it is passed over.
            if (blank) {
                advance(100, 1);
                continue;
            }
            for (int f : mapped) {
                const ImportField &field = table.fields[f];
                QString v = sheet.text(r, scan.columnOf[f]).trimmed();
                if (v.isEmpty()) {
                    if (field.name.contains(ShortName) || field.name.contains(ProductCode))
                        throw Abort{ r, field.name, v, Abort::Why::Empty };
                    if (field.name.contains(Quantity) || field.name.contains(UnitPrice))
                        values[f] = 0.0;
                    else if (field.name.contains(DateWord))
                        values[f] = todayText;
                    else if (field.name.contains(ProductClass) || field.name.contains(ProductName))
                        values[f] = QStringLiteral("未知");
                    continue;
                }
                if (target.NegateReturns && (field.name.contains(Quantity) || field.name.contains(Total))
                    && !v.contains(QLatin1Char('-')))
                    v.prepend(QLatin1Char('-'));
                switch (field.type) {
                case T::Float: {
                    double d = 0;
                    if (!NumberText::parse(v, &d))
                        throw Abort{ r, field.name, v, Abort::Why::NotNumber };
                    values[f] = d == 0 ? 0.0 : d;
                    break;
                }
                case T::DateTime: {
                    bool ok = false;
                    const QString d = dateText(v, &ok);
                    if (!ok)
                        throw Abort{ r, field.name, v, Abort::Why::NotDate };
                    values[f] = d;
                    break;
                }
                case T::Bit:
                    if (v == QStringLiteral("是") || v.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0 || v == QLatin1String("1"))
                        values[f] = 1;
                    else if (v == QStringLiteral("否") || v.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0 || v == QLatin1String("0"))
                        values[f] = 0;
                    else
                        throw Abort{ r, field.name, v, Abort::Why::NotNumber };
                    break;
                case T::Varchar:
                    if (field.size > 0 && v.size() > field.size)
                        throw Abort{ r, field.name, v, Abort::Why::TooLong, field.size };
                    values[f] = v;
                    break;
                default:
                    values[f] = v;
                    break;
                }
            }

            if (target.PartnerType) {
                if (typeField >= 0)
                    values[typeField] = QString::number(target.PartnerType);
                if (nameField >= 0) {
                    const QString name = values[nameField].toString();
                    duplicate.raw().bindValue(0, name);
                    duplicate.raw().bindValue(1, QString::number(target.PartnerType));
                    duplicate.exec();
                    if (duplicate.next()) {
                        const QString text = Partners::KindWord(target.PartnerType) + QStringLiteral("简称:\"") + name
                                             + QStringLiteral("\" 主联系人:\"") + duplicate.value(0).toString()
                                             + QStringLiteral("\",此联系人已存在,不导入");
                        skipDetails << QStringLiteral("EXCEL第%1行记录,").arg(r) + text;
                        ++out.skipped;
                        duplicate.raw().finish();
                        advance(100, 1);
                        continue;
                    }
                    duplicate.raw().finish();
                }
            }

            if (target.LedgerImport && quantityField >= 0 && priceField >= 0) {
                if (totalField >= 0 && values[totalField].isNull())
                    values[totalField] = NumberText::roundUnits(number(values[quantityField]) * number(values[priceField]));
                const double total = totalField >= 0 ? number(values[totalField]) : 0;
                if (paidField >= 0) {
                    if (values[paidField].isNull())
                        values[paidField] = owedField >= 0 && !values[owedField].isNull()
                                                ? NumberText::roundUnits(total - number(values[owedField]))
                                                : total;
                    if (total < 0 && number(values[paidField]) > 0)
                        values[paidField] = -number(values[paidField]);
                }
                if (owedField >= 0) {
                    if (values[owedField].isNull())
                        values[owedField] = NumberText::roundUnits(total - number(values[paidField]));
                    if (total < 0 && number(values[owedField]) > 0)
                        values[owedField] = -number(values[owedField]);
                }
                // A new warehouse joins the list; the built-in main warehouse is never a row of it.
                const QString name = warehouseField >= 0 ? values[warehouseField].toString() : QString();
                if (!name.isEmpty() && name != Names::MainWarehouse && !knownWarehouses.contains(name)) {
                    if (!Db::exists(QStringLiteral("SELECT 1 FROM ckxx WHERE 仓库名称 = ?"), { name }))
                        Db::exec(QStringLiteral("INSERT INTO ckxx (仓库名称) VALUES (?)"), { name });
                    knownWarehouses.insert(name);
                }
            }
            if (lastDateField >= 0 && values[lastDateField].isNull())
                values[lastDateField] = todayText;

            for (int i = 0; i < written.size(); ++i) {
                const ImportField &field = table.fields[written[i]];
                QVariant v = values[written[i]];
                // Flags are never left unknown, as a new row in the entry sheets never is.
                if (v.isNull() && field.type == T::Bit)
                    v = 0;
                insert.raw().bindValue(i, v);
            }
            if (!insert.raw().exec()) {
                const QSqlError error = insert.raw().lastError();
                throw Abort{ r, QString(), QString(), Abort::Why::Refused, 0, Db::cause(Db::resultCode(error), Db::driverText(error)) };
            }
            ++out.written;
            advance(100, 1);
        }
        out.kind = ImportOutcome::Kind::Complete;
        out.message = QStringLiteral("导入完成");
        out.report = QStringLiteral("导入") + reportPath(path, 170) + QStringLiteral("文件,成功%1条,失败%2条.").arg(out.written).arg(out.skipped);
        out.failDetail = skipDetails.join(QString());
        ImportReports::Write(now, out.report, QString(), out.failDetail);
        transaction.commit();
    } catch (const Abort &a) {
        // The transaction is gone with its scope: no row of the run remains.
        out = aborted(a);
        ImportReports::Write(now, out.report, out.unknownDetail, QString());
        reset();
    } catch (const Stop &) {
        // Stopped by the user: the books stay as they were, and no report is written.
        out = ImportOutcome{};
        out.kind = ImportOutcome::Kind::Cancelled;
        out.message = QStringLiteral("导入已取消，没有导入任何记录。");
        reset();
    }
    return out;
}
