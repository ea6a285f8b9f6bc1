// Tests of the shipped templates: each one loads, holds the memos the program fills, reads only
// fields its datasets have, renders a small dataset into a bill or report with its totals, and
// prepares a shop's fixture into the pages kept under reference/ (UPDATE_REFERENCES=1 rewrites them).
#include "DrawnTexts.h"
#include "db/Db.h"
#include "report/Report.h"
#include "report/ReportExpr.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

namespace {

// Name under which the main set is bound with setDataSet. The template checks accept a master band
// only when it reads this name, and a field reference to it is checked against fieldsFor().
const QString Link1 = QStringLiteral("RMDBDataSet1");
// Second binding. For bills and ledger lists it carries the partner rows. For the arrears (kind 4)
// and profit (kinds 5 and 6) reports it carries the detail rows linked under the master.
const QString Link2 = QStringLiteral("RMDBDataSet2");

// The sources' copy first, so the test checks what is committed; the build's copy when moved.
QString templateFolder()
{
    // __FILE__ lies in tests/platform, so going up two folders reaches the templates folder of the
    // source tree.
    const QString source = QFileInfo(QStringLiteral(__FILE__)).absolutePath() + QStringLiteral("/../../templates");
    // One known template serves as the marker. If it is missing, the source tree is taken to be
    // absent and the copy installed beside the test binary is used instead.
    if (QFileInfo::exists(source + QStringLiteral("/XSDJ.chm")))
        return QDir::cleanPath(source);
    // Nothing checks that this fallback exists. A missing folder only shows up later, when a load
    // fails.
    return QCoreApplication::applicationDirPath() + QStringLiteral("/templates");
}

// Joins the chosen folder and the file name and returns whatever ReportTemplate::load gives. The
// callers then check the page count and the objects themselves.
ReportTemplate loadShipped(const QString &file)
{
    return ReportTemplate::load(templateFolder() + QLatin1Char('/') + file);
}

// Splits UTF-8 text on spaces and drops empty parts. For example, list("a  b ") gives {"a", "b"},
// so extra spaces where string pieces are joined add no empty field names.
QStringList list(const char *words)
{
    return QString::fromUtf8(words).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// Field names of the record lists, per kind: goods-in, purchase return, goods-out, sales return.
QStringList recordFields(bool purchase, bool returns)
{
    // The eleven columns shared by all four record kinds. records() and ledgerRows() both build
    // their rows in this exact order, so inserting a name shifts every later value.
    QStringList f = list("id 商品大类 商品名称 商品规格 商品编码 合计 已付金额 欠款金额 仓库 单据号 备注");
    // The partner column is named for the side of the trade. word() and the fixture builders pick
    // the same name from the same flag.
    f << (purchase ? QStringLiteral("供货商") : QStringLiteral("客户"));
    // Returns add five columns and then the quantity of the bill the goods came back from: 11 + 1
    // + 6 = 18 fields. Other records add four columns, giving 16.
    if (returns)
        f << list("退货日期 退货数量 退货单价 退货合计 退货人") << (purchase ? QStringLiteral("入库数量") : QStringLiteral("出库数量"));
    else if (purchase)
        f << list("进货日期 进货数量 进货单价 进货人");
    else
        f << list("出货日期 出货数量 出货单价 出货人");
    // The order returned here is the column order of every record set. The templates reference
    // these columns by name, so the shipped-template test fails on any name that is missing.
    return f;
}

const QStringList &partnerFields()
{
    // Built once on first use and returned by reference, so callers may keep the reference. It
    // holds eighteen names and is used both for the partner set and to check Link2 references in
    // bills.
    static const QStringList f = list("PeoId Peocode PeoTel PeoEmail PeoQQ PeoContPeoname PeoCompanyname PeoAddr Peomobil Peofax "
                                      "Peowww Peopostcode Peosex Peojob Peoywy PeoMemo PeoDXTX Peotype");
    return f;
}

const QStringList &stockFields()
{
    // Thirty-one stock columns. The first four are text, and the rest are figures that
    // stockRows(int) fills by position. That makes index 22 the warehouse stock count and 23 its
    // amount, which the stock test relies on.
    static const QStringList f = list("商品大类 商品名称 商品规格 商品编码 累计进货数量 仓库进货数量 进货数量 累计进货金额 仓库进货金额 进货金额 "
                                      "仓库调入数量 调入数量 累计出货数量 仓库出货数量 出货数量 累计出货金额 仓库出货金额 出货金额 "
                                      "仓库调出数量 调出数量 所有仓库累计库存数 所有仓库累计库存金额 仓库库存数 仓库库存金额 利润率 "
                                      "累计销售成本 仓库销售成本 累计利润 仓库利润 销售成本 利润");
    return f;
}

// Stock memo keys and the query field each one prints.
const QList<QPair<QString, QString>> &stockKeys()
{
    // Built once by an immediately called lambda. The two word lists must keep the same length and
    // order, because pair i joins the i-th key with the i-th field: "ckjhs" pairs with "仓库进货数量".
    static const QList<QPair<QString, QString>> keys = [] {
        const QStringList k = list("ckjhs ckjhje jhs jhje ckchs ckchje chs chje ckdrs drs ckdcs dcs kcs kcje cklr lr ckxscb xscb");
        const QStringList f = list("仓库进货数量 仓库进货金额 进货数量 进货金额 仓库出货数量 仓库出货金额 出货数量 出货金额 仓库调入数量 "
                                   "调入数量 仓库调出数量 调出数量 仓库库存数 仓库库存金额 仓库利润 利润 仓库销售成本 销售成本");
        QList<QPair<QString, QString>> out;
        // Pairs run by index over the key list, so a field list shorter than the key list would
        // stop the loop at a failing at().
        for (int i = 0; i < k.size(); ++i)
            out << qMakePair(k.at(i), f.at(i));
        return out;
    }();
    return keys;
}

// One shipped template and what the tests need to know about it. The kind decides which fields,
// fixture, title and checks apply.
struct Shipped {
    const char *file;
    // Space-separated memo names that the program writes into. Each one must exist as a Memo
    // object in the template.
    const char *memos;   // names the program fills
    int kind;            // 0 bill, 1 ledger list, 2 stock, 3 transfer bill, 4 arrears report, 5 customer profit, 6 staff performance
    // The two flags pick the field names and the prefix through recordFields() and word(). They
    // also pick the title column and the fixture rows through titleOf() and linesFor().
    bool purchase, returns;
};

// Tests index into this array by position. Entries 0 to 3 must be the four bills and 4 to 7 the
// four ledger lists, and entry 0 is the sales bill. Reordering it breaks those tests and the
// mapping of reference files.
const Shipped AllTemplates[] = {
    { "XSDJ.chm", "mcaption mcaption1 mkdr MMDJH KDRQ mwqqk Mljqk hj Memo32", 0, false, false },
    { "XSTHDJ.chm", "mcaption mcaption1 mkdr MMDJH KDRQ mwqqk Mljqk hj Memo32", 0, false, true },
    { "CGDJ.chm", "mcaption mcaption1 mkdr MMDJH KDRQ mwqqk Mljqk hj Memo32", 0, true, false },
    { "CGTHDJ.chm", "mcaption mcaption1 mkdr MMDJH KDRQ mwqqk Mljqk hj Memo32", 0, true, true },
    { "xsbb.chm", "mcaption mcaption1 mkdr mwqqk Mljqk", 1, false, false },
    { "xsthbb.chm", "mcaption mcaption1 mkdr mwqqk Mljqk", 1, false, true },
    { "cgbb.chm", "mcaption mcaption1 mkdr mwqqk Mljqk", 1, true, false },
    { "cgthbb.chm", "mcaption mcaption1 mkdr mwqqk Mljqk", 1, true, true },
    { "ckkcck.chm", "mcaption mcaption1 mkdr ckjhs ckjhje jhs jhje ckchs ckchje chs chje ckdrs drs ckdcs dcs kcs kcje", 2, false, false },
    { "cksplr.chm", "mcaption mcaption1 mkdr jhs jhje chs chje ckchs ckchje lr cklr kcs kcje", 2, false, false },
    { "cksplrcb.chm", "mcaption mcaption1 mkdr jhs jhje chs chje ckchs ckchje xscb ckxscb lr cklr kcs kcje", 2, false, false },
    { "CKDB.chm", "mcaption mcaption1 mkdr hjsl hj", 3, false, false },
    { "CKDBWDJ.chm", "mcaption mcaption1 mkdr hjsl", 3, false, false },
    { "GHSQK.chm", "mcaption mcaption1 mkdr hj hjyf hjqk", 4, true, false },
    { "KHQK.chm", "mcaption mcaption1 mkdr hj hjyf hjqk", 4, false, false },
    // Customer profit (5) and staff performance (6): a master list with each party's rows under it.
    { "KHLR.chm", "mcaption mcaption1 mkdr", 5, false, false },
    { "YGLR.chm", "mcaption mcaption1 mkdr", 6, false, false },
};

// The arrears reports: one row per partner, and the partner's open goods rows under it.
QStringList arrearsMasterFields(bool purchase)
{
    // Five master columns. The first holds the literal "+", which arrearsRows() writes into each
    // master row; the partner column comes next and is the link key.
    return list(purchase ? "+ 供货商 合计 已付金额 欠款金额" : "+ 客户 合计 已付金额 欠款金额");
}

QStringList arrearsDetailFields(bool purchase)
{
    // The first field is the partner, and arrearsRows() uses that first field as the key linking
    // detail to master.
    return list(purchase ? "供货商 进货日期 商品大类 商品名称 商品规格 商品编码 进货数量 进货单价 合计 已付金额 欠款金额 进货人 备注"
                         : "客户 出货日期 商品大类 商品名称 商品规格 商品编码 出货数量 出货单价 合计 已付金额 欠款金额 出货人 备注");
}

// Two partners: one with two open rows, one with one; large: twelve-digit debts, one of four decimals,
// and the ten-digit quantity a box takes.
void arrearsRows(bool purchase, ReportDataSet &master, ReportDataSet &detail, bool large = false)
{
    // One open goods row before it is summed. Total is qty × price, and the debt is total minus
    // paid.
    struct Open {
        const char *partner, *date, *name, *spec, *code;
        double qty, price, paid;
    };
    // Small case: 200 × 0.85 = 170 with 100 paid, and 50 × 3.2 = 160 with none paid. So the first
    // partner's master row is 330 total, 100 paid, 230 owed. The second partner's is 260, 60, 200.
    static const Open small[] = {
        { "宏达建材", "2024-03-18", "膨胀螺栓", "M10×80", "PZ1080", 200, 0.85, 100 },
        { "宏达建材", "2024-03-05", "水泥钉", "2寸", "SND200", 50, 3.2, 0 },
        { "永固五金厂", "2024-03-12", "合页", "4寸不锈钢", "HY0400", 40, 6.5, 60 },
    };
    // Large case. 9999999999 × 0.0125 = 124999999.9875 keeps four decimals, and the machine rows
    // reach twelve digits before the point.
    static const Open big[] = {
        { "宏达建材", "2026-12-18", "数控机床", "VMC850", "6901234567892", 1, 999999999999.99, 0 },
        { "宏达建材", "2026-12-05", "膨胀螺栓", "M10×80", "PZ1080", 8000, 0.0125, 0 },
        { "宏达建材", "2026-12-06", "钢珠", "Φ3mm", "GZ0300", 9999999999, 0.0125, 0 },
        { "永固五金厂", "2026-12-12", "加工中心", "VMC1160", "JC1160", 1, 987654321098.7654, 12345.67 },
    };
    // Both arrays are copied into one list so that a single loop serves either case.
    const QList<Open> rows = large ? QList<Open>(std::begin(big), std::end(big)) : QList<Open>(std::begin(small), std::end(small));
    // Both output sets are replaced outright. Rows from an earlier call are never kept, and the
    // detail set is linked afresh at the end.
    master = ReportDataSet(arrearsMasterFields(purchase));
    detail = ReportDataSet(arrearsDetailFields(purchase));
    const QStringList d = arrearsDetailFields(purchase);
    // Per partner: total, paid and owed, in that order. They are summed from the same doubles that
    // the detail rows hold.
    QMap<QString, QList<double>> sums;
    // A QMap iterates its keys sorted, so this list keeps the order of first appearance for the
    // master rows.
    QStringList order;
    for (const Open &o : rows) {
        // Raw double product with no rounding, so the detail rows and the master sums carry the
        // same unrounded figure.
        const double total = o.qty * o.price;
        detail.appendRow({ QString::fromUtf8(o.partner), QString::fromUtf8(o.date), QStringLiteral("五金工具"), QString::fromUtf8(o.name),
                           QString::fromUtf8(o.spec), QString::fromUtf8(o.code), o.qty, o.price, total, o.paid, total - o.paid,
                           QStringLiteral("李强"), QString() });
        const QString p = QString::fromUtf8(o.partner);
        // The first sighting of a partner starts its three sums at zero and fixes its place in the
        // master order.
        if (!sums.contains(p)) {
            order << p;
            sums[p] = { 0, 0, 0 };
        }
        sums[p][0] += total;
        sums[p][1] += o.paid;
        sums[p][2] += total - o.paid;
    }
    // Master rows follow first appearance: two partners in both the small and the large case.
    for (const QString &p : order)
        master.appendRow({ QStringLiteral("+"), p, sums[p][0], sums[p][1], sums[p][2] });
    // The partner is the detail's first field, and the master names its partner column the same
    // way. That is why the same name is passed for both sides of the link.
    const QString key = d.first();
    detail.setMaster(&master, key, key);
}

// The transfer list's fields, as its bills read them.
const QStringList &transferFields()
{
    // Thirteen transfer columns. transferRows() fills them by name from a map, so unknown names
    // would come out as empty values.
    static const QStringList f = list("id 调出仓库 调入仓库 调拨日期 调拨数量 调拨单价 调拨合计金额 商品大类 商品名称 商品规格 商品编码 经手人 备注");
    return f;
}

// The master and the detail fields of the customer profit (5) and staff performance (6) lists.
QStringList profitMasterFields(int kind)
{
    // Kind 5 has nine master fields and kind 6 has six. profitRows() appends four contact values
    // or the name again after the first five sums.
    return kind == 5 ? list("客户 销售数量合计 销售金额合计 销售成本 客户利润 联系电话 手机 公司名 地址")
                     : list("员工 销售数量合计 销售金额合计 销售成本 员工利润 员工名");
}

QStringList profitDetailFields(int kind)
{
    // The party column comes first and twelve shared columns follow. The last two depend on the
    // kind: for kind 6 the customer becomes a detail column after the sums. That gives 1 + 12 + 2
    // = 15 fields either way.
    return list(kind == 5 ? "客户" : "员工")
        + list("商品大类 商品名称 商品规格 商品编码 出货日期 出货数量 出货单价 出货合计 销售成本 利润 已付金额 欠款金额")
        + list(kind == 5 ? "出货人 备注" : "客户 备注");
}

// Fields the main set (Link1) offers to a template of this kind. The checks run 4, then 3, then 5
// and 6, then 2, so kinds 0 and 1 fall through to the record fields.
QStringList fieldsFor(const Shipped &s)
{
    if (s.kind == 4)
        return arrearsMasterFields(s.purchase);
    if (s.kind == 3)
        return transferFields();
    if (s.kind >= 5)
        return profitMasterFields(s.kind);
    return s.kind == 2 ? stockFields() : recordFields(s.purchase, s.returns);
}

// Returns take precedence over purchase. word(true, true, "日期") gives the return prefix, and
// word(true, false, "数量") gives the goods-in prefix.
QString word(bool purchase, bool returns, const char *what)
{
    return (returns ? QStringLiteral("退货") : purchase ? QStringLiteral("进货") : QStringLiteral("出货")) + QString::fromUtf8(what);
}

// Three rows of one bill; quantities 2, 3, 4 at 10.5 each.
ReportDataSet records(const Shipped &s)
{
    // Synthetic rows for the render tests: row i has quantity i + 2 at price 10.5. The bill test
    // reads 2 + 3 + 4 = 9 × 10.5 = 94.5 from them.
    const QStringList fields = fieldsFor(s);
    ReportDataSet ds(fields);
    const QString partner = s.purchase ? QStringLiteral("供货商") : QStringLiteral("客户");
    const QString amount = s.returns ? QStringLiteral("退货合计") : QStringLiteral("合计");
    for (int i = 0; i < 3; ++i) {
        QVariantList row;
        for (const QString &f : fields) {
            // Each field takes the first rule that matches, so order matters. The kind's own
            // quantity and price come first, then its amount column. Without a return, "合计" is
            // that amount; with returns it falls to qty × 5.25. Row 1 of a sales bill gives 3 ×
            // 10.5 = 31.50, which the bill test looks for.
            const double qty = i + 2;
            if (f == word(s.purchase, s.returns, "数量"))
                row << qty;
            else if (f == word(s.purchase, s.returns, "单价"))
                row << 10.5;
            else if (f == amount)
                row << qty * 10.5;
            else if (f == QLatin1String("已付金额") || f == QLatin1String("欠款金额") || f == QLatin1String("合计")
                     || f.endsWith(QLatin1String("数量")))
                row << qty * 5.25;
            else if (f == QLatin1String("id"))
                row << i + 1;
            else if (f == partner)
                row << QStringLiteral("O'Neil商行");
            else if (f.endsWith(QLatin1String("日期")))
                row << QStringLiteral("2024-03-15");
            else
                row << QStringLiteral("%1%2").arg(f).arg(i + 1);
        }
        // Every row has exactly one value per field because the inner loop walks the same field
        // list the set was made with.
        ds.appendRow(row);
    }
    // Every builder here moves the set to its first row before handing it over.
    ds.first();
    return ds;
}

ReportDataSet partners()
{
    // A single partner row. Its Peocode equals the partner name that records() writes, and every
    // other field holds its own name plus "值". That lets the bill test search for, for example,
    // "PeoTel值".
    ReportDataSet ds(partnerFields());
    QVariantList row;
    for (const QString &f : partnerFields())
        row << (f == QLatin1String("Peocode") ? QStringLiteral("O'Neil商行") : f + QStringLiteral("值"));
    ds.appendRow(row);
    ds.first();
    return ds;
}

// The first four fields hold text such as the field name plus the row number. Every other field f
// holds f × (row + 1). The warehouse stock count (field 22) gives 22, 44 and 66 over three rows.
ReportDataSet stockRows(int count)
{
    ReportDataSet ds(stockFields());
    for (int i = 0; i < count; ++i) {
        QVariantList row;
        for (int f = 0; f < stockFields().size(); ++f)
            row << (f < 4 ? QVariant(QStringLiteral("%1%2").arg(stockFields().at(f)).arg(i + 1)) : QVariant(double(f * (i + 1))));
        ds.appendRow(row);
    }
    ds.first();
    return ds;
}

QString pageText(const Report &r, int page, const QString &name)
{
    for (const TextBox &b : r.textBoxes(page))
        if (b.name == name)
            return b.text;
    return QStringLiteral("<none>");
}

// Counts boxes of one name on a page. A memo in a data band appears once per printed row, e.g.
// three times for three bill lines.
int countNamed(const Report &r, int page, const QString &name)
{
    int n = 0;
    // The comparison converts to 0 or 1 and is added straight in.
    for (const TextBox &b : r.textBoxes(page))
        n += b.name == name;
    return n;
}

// Darkest pixels of a rendered page: a page that drew nothing has none.
int inkedPixels(const Report &r, int page)
{
    // Four pixels per millimetre: a 210 × 297 mm page becomes an 840 × 1188 pixel image.
    const QSizeF mm = r.pageSize(page);
    QImage img(int(mm.width() * 4), int(mm.height() * 4), QImage::Format_RGB32);
    // 4000 dots per metre matches the four pixels per millimetre, so a painter working from the
    // device's resolution lands on the same scale.
    img.setDotsPerMeterX(4000);
    img.setDotsPerMeterY(4000);
    img.fill(Qt::white);
    QPainter p(&img);
    r.renderPage(p, page);
    p.end();
    int ink = 0;
    // Samples every second pixel in each direction, one pixel in four, and counts the ones darker
    // than mid-gray. The callers' threshold of 500 is a count of these samples.
    for (int y = 0; y < img.height(); y += 2)
        for (int x = 0; x < img.width(); x += 2)
            ink += qGray(img.pixel(x, y)) < 128;
    return ink;
}

// The shop's fixture for the reference pages: what the program puts into each template, with
// fixed dates and header values.
namespace Shop {

// Fixed header values keep the reference pages the same from run to run.
const QString Name = QStringLiteral("鑫源五金商店");
const QString Header = QStringLiteral("电话：0571-88886666   地址：杭州市西湖区文三路100号");
const QString Issuer = QStringLiteral("开单人：张三");

// One row of the shop's books as the fixture holds it. The money columns are derived from qty,
// price and paid when the sets are built.
struct Line {
    const char *date, *billNo, *partner, *category, *name, *spec, *code;
    double qty, price, paid;
    const char *operatorName, *note;
    // The multiplier for a return's 合计 column in ledgerRows(): 2 × 268 on the sales return. It is
    // zero on rows that are not returns.
    double billedQty; // returns: the quantity of the bill the goods came back from
};

// The first row's partner and bill number decide the partner filter, the arrears memos and the
// bill number and date memos in prepareShop().
const Line SalesBill[] = {
    { "2024-03-15", "1240315001", "宏达建材", "五金工具", "十字螺丝刀", "6×150mm", "LS0615", 20, 8.5, 170, "王芳", "加急", 0 },
    { "2024-03-15", "1240315001", "宏达建材", "五金工具", "活动扳手", "10寸", "BS1000", 5, 32, 100, "王芳", "", 0 },
    { "2024-03-15", "1240315001", "宏达建材", "电动工具", "手电钻", "500W", "DZ0500", 2, 268, 400, "王芳", "含钻头一套", 0 },
};
const Line PurchaseBill[] = {
    { "2024-03-12", "2240312001", "永固五金厂", "五金工具", "十字螺丝刀", "6×150mm", "LS0615", 100, 6.2, 620, "李强", "", 0 },
    { "2024-03-12", "2240312001", "永固五金厂", "五金工具", "活动扳手", "10寸", "BS1000", 20, 24.5, 0, "李强", "月结", 0 },
};
const Line SalesReturn[] = {
    { "2024-03-18", "1240318001", "宏达建材", "电动工具", "手电钻", "500W", "DZ0500", 1, 268, 268, "王芳", "开关失灵", 2 },
};
const Line PurchaseReturn[] = {
    { "2024-03-19", "2240319001", "永固五金厂", "五金工具", "活动扳手", "10寸", "BS1000", 3, 24.5, 73.5, "李强", "锈蚀", 20 },
};
const Line SalesList[] = {
    { "2024-03-15", "1240315001", "宏达建材", "五金工具", "十字螺丝刀", "6×150mm", "LS0615", 20, 8.5, 170, "王芳", "加急", 0 },
    { "2024-03-15", "1240315001", "宏达建材", "电动工具", "手电钻", "500W", "DZ0500", 2, 268, 400, "王芳", "", 0 },
    { "2024-03-16", "1240316001", "顺发装修队", "五金工具", "活动扳手", "10寸", "BS1000", 3, 32, 96, "赵磊", "", 0 },
};
const Line PurchaseList[] = {
    { "2024-03-12", "2240312001", "永固五金厂", "五金工具", "十字螺丝刀", "6×150mm", "LS0615", 100, 6.2, 620, "李强", "", 0 },
    { "2024-03-14", "2240314001", "博力电器", "电动工具", "手电钻", "500W", "DZ0500", 5, 198, 500, "李强", "月结", 0 },
};
const Line SalesReturnList[] = {
    { "2024-03-18", "1240318001", "宏达建材", "电动工具", "手电钻", "500W", "DZ0500", 1, 268, 268, "王芳", "开关失灵", 2 },
    { "2024-03-20", "1240320001", "顺发装修队", "五金工具", "活动扳手", "10寸", "BS1000", 1, 32, 0, "赵磊", "", 3 },
};
const Line PurchaseReturnList[] = {
    { "2024-03-19", "2240319001", "永固五金厂", "五金工具", "活动扳手", "10寸", "BS1000", 3, 24.5, 73.5, "李强", "锈蚀", 20 },
    { "2024-03-21", "2240321001", "博力电器", "电动工具", "手电钻", "500W", "DZ0500", 1, 198, 0, "李强", "", 5 },
};

// Books with the largest amounts the boxes take: twelve digits before the point, four decimals
// where a price has them, totals of thirteen digits, a price of 0.0125 and bill numbers of twelve
// characters that another program gave. Quantities: the ten digits a box takes, and on the lists
// the twelve digits and decimals the import takes.
const Line SalesBillLarge[] = {
    { "2026-12-01", "XS20261201-7", "宏达建材", "机床设备", "数控机床", "VMC850", "6901234567892", 1, 999999999999.99, 0, "王芳", "", 0 },
    { "2026-12-01", "XS20261201-7", "宏达建材", "五金工具", "膨胀螺栓", "M10×80", "PZ1080", 8000, 0.0125, 100, "王芳", "", 0 },
    { "2026-12-01", "XS20261201-7", "宏达建材", "五金工具", "钢珠", "Φ3mm", "GZ0300", 9999999999, 0.0125, 0, "王芳", "", 0 },
};
const Line PurchaseBillLarge[] = {
    { "2026-12-01", "RK20261201-7", "永固五金厂", "机床设备", "数控机床", "VMC850", "6901234567892", 1, 876543210987.6543, 0, "李强", "", 0 },
    { "2026-12-01", "RK20261201-7", "永固五金厂", "五金工具", "膨胀螺栓", "M10×80", "PZ1080", 8000, 0.0125, 100, "李强", "", 0 },
    { "2026-12-01", "RK20261201-7", "永固五金厂", "五金工具", "钢珠", "Φ3mm", "GZ0300", 9999999999, 0.0125, 0, "李强", "", 0 },
};
const Line SalesReturnLarge[] = {
    { "2026-12-18", "XS20261218-2", "宏达建材", "机床设备", "数控机床", "VMC850", "6901234567892", 1, 999999999999.99, 999999999999.99, "王芳", "精度不符", 1 },
    { "2026-12-18", "XS20261218-2", "宏达建材", "五金工具", "钢珠", "Φ3mm", "GZ0300", 9999999999, 0.0125, 0, "王芳", "", 9999999999 },
};
const Line PurchaseReturnLarge[] = {
    { "2026-12-19", "RK20261219-1", "永固五金厂", "机床设备", "数控机床", "VMC850", "6901234567892", 1, 876543210987.6543, 0, "李强", "", 1 },
    { "2026-12-19", "RK20261219-1", "永固五金厂", "五金工具", "钢珠", "Φ3mm", "GZ0300", 9999999999, 0.0125, 0, "李强", "", 9999999999 },
};
const Line SalesListLarge[] = {
    { "2026-12-01", "XS20261201-7", "宏达建材", "机床设备", "数控机床", "VMC850", "6901234567892", 1, 999999999999.99, 0, "王芳", "", 0 },
    { "2026-12-01", "XS20261201-7", "宏达建材", "五金工具", "膨胀螺栓", "M10×80", "PZ1080", 8000, 0.0125, 100, "王芳", "", 0 },
    { "2026-12-02", "XS20261202-1", "顺发装修队", "机床设备", "加工中心", "VMC1160", "JC1160", 1, 987654321098.7654, 987654321098.7654, "赵磊", "", 0 },
    { "2026-12-02", "XS20261202-2", "顺发装修队", "五金工具", "钢珠", "Φ3mm", "GZ0300", 987654321098.765, 0.001, 0, "赵磊", "", 0 },
};
const Line PurchaseListLarge[] = {
    { "2026-12-01", "RK20261201-7", "永固五金厂", "机床设备", "数控机床", "VMC850", "6901234567892", 1, 876543210987.6543, 0, "李强", "", 0 },
    { "2026-12-01", "RK20261201-7", "永固五金厂", "五金工具", "膨胀螺栓", "M10×80", "PZ1080", 8000, 0.0125, 100, "李强", "", 0 },
    { "2026-12-03", "RK20261203-2", "博力电器", "机床设备", "加工中心", "VMC1160", "JC1160", 1, 123456789012.34, 0, "李强", "", 0 },
    { "2026-12-03", "RK20261203-3", "博力电器", "五金工具", "钢珠", "Φ3mm", "GZ0300", 987654321098.765, 0.001, 0, "李强", "", 0 },
};
const Line SalesReturnListLarge[] = {
    { "2026-12-18", "XS20261218-2", "宏达建材", "机床设备", "数控机床", "VMC850", "6901234567892", 1, 999999999999.99, 999999999999.99, "王芳", "精度不符", 1 },
    { "2026-12-20", "XS20261220-1", "顺发装修队", "机床设备", "加工中心", "VMC1160", "JC1160", 1, 987654321098.7654, 0, "赵磊", "", 1 },
    { "2026-12-20", "XS20261220-2", "顺发装修队", "五金工具", "钢珠", "Φ3mm", "GZ0300", 987654321098.765, 0.001, 0, "赵磊", "", 987654321098.765 },
};
const Line PurchaseReturnListLarge[] = {
    { "2026-12-19", "RK20261219-1", "永固五金厂", "机床设备", "数控机床", "VMC850", "6901234567892", 1, 876543210987.6543, 0, "李强", "", 1 },
    { "2026-12-21", "RK20261221-1", "博力电器", "机床设备", "加工中心", "VMC1160", "JC1160", 1, 123456789012.34, 123456789012.34, "李强", "", 1 },
    { "2026-12-21", "RK20261221-2", "博力电器", "五金工具", "钢珠", "Φ3mm", "GZ0300", 987654321098.765, 0.001, 0, "李强", "", 987654321098.765 },
};

// Deduces the row count from the array type, so the tables can grow without updating any count.
template<size_t N>
QList<Line> asList(const Line (&rows)[N])
{
    return QList<Line>(rows, rows + N);
}

// Large data comes in two forms: bills (kind 0) get the bill tables, and every other large caller
// gets the list tables. The small case splits the same way. Within each group the purchase and
// return flags pick one of four tables.
QList<Line> linesFor(const Shipped &s, bool large = false)
{
    if (large && s.kind == 0)
        return s.purchase ? (s.returns ? asList(PurchaseReturnLarge) : asList(PurchaseBillLarge))
                          : (s.returns ? asList(SalesReturnLarge) : asList(SalesBillLarge));
    if (large)
        return s.purchase ? (s.returns ? asList(PurchaseReturnListLarge) : asList(PurchaseListLarge))
                          : (s.returns ? asList(SalesReturnListLarge) : asList(SalesListLarge));
    if (s.kind == 0)
        return s.purchase ? (s.returns ? asList(PurchaseReturn) : asList(PurchaseBill))
                          : (s.returns ? asList(SalesReturn) : asList(SalesBill));
    return s.purchase ? (s.returns ? asList(PurchaseReturnList) : asList(PurchaseList))
                      : (s.returns ? asList(SalesReturnList) : asList(SalesList));
}

// The record list's rows as the program reads them from the ledger.
ReportDataSet ledgerRows(const Shipped &s, bool large)
{
    // Rows are built in the record field order. The value map below may hold extra names; only the
    // names in this list are read.
    const QStringList fields = recordFields(s.purchase, s.returns);
    ReportDataSet ds(fields);
    int id = 0;
    // A return is stored with negative money, and its list shows what is paid and owed as stored.
    const double sign = s.returns ? -1 : 1;
    // ids run from 1 in table order, and the row order of the table is kept.
    for (const Line &l : linesFor(s, large)) {
        // The unrounded amount of this line. A return's 退货合计 takes it, while its 合计 is the billed
        // quantity at the same price.
        const double total = l.qty * l.price;
        // For a purchase return row: 合计 is 20 × 24.5 = 490, 退货合计 is 3 × 24.5 = 73.5, paid is
        // −73.5, and owed is −(73.5 − 73.5).
        const QMap<QString, QVariant> values{
            { QStringLiteral("id"), ++id },
            { QStringLiteral("商品大类"), QString::fromUtf8(l.category) },
            { QStringLiteral("商品名称"), QString::fromUtf8(l.name) },
            { QStringLiteral("商品规格"), QString::fromUtf8(l.spec) },
            { QStringLiteral("商品编码"), QString::fromUtf8(l.code) },
            { QStringLiteral("合计"), (s.returns ? l.billedQty : l.qty) * l.price },
            { QStringLiteral("已付金额"), sign * l.paid },
            { QStringLiteral("欠款金额"), sign * (total - l.paid) },
            { QStringLiteral("仓库"), QStringLiteral("总仓库") },
            { QStringLiteral("单据号"), QString::fromUtf8(l.billNo) },
            { QStringLiteral("备注"), QString::fromUtf8(l.note) },
            { s.purchase ? QStringLiteral("供货商") : QStringLiteral("客户"), QString::fromUtf8(l.partner) },
            { word(s.purchase, s.returns, "日期"), QString::fromUtf8(l.date) },
            { word(s.purchase, s.returns, "数量"), l.qty },
            { word(s.purchase, s.returns, "单价"), l.price },
            { word(s.purchase, s.returns, "人"), QString::fromUtf8(l.operatorName) },
            { QStringLiteral("退货合计"), total },
            { s.purchase ? QStringLiteral("入库数量") : QStringLiteral("出库数量"), l.billedQty },
        };
        // A field missing from the map comes out as an invalid QVariant from value().
        QVariantList row;
        for (const QString &f : fields)
            row << values.value(f);
        ds.appendRow(row);
    }
    ds.first();
    return ds;
}

// The partners of the bill's kind; the bill shows the one of its first row, as the program filters it.
ReportDataSet partnerRows(const QString &partner)
{
    // Two partner rows with six filled columns each, in the order of the index list below. Every
    // other partner field stays an empty string.
    static const char *const rows[][6] = {
        { "宏达建材", "杭州宏达建材有限公司", "李明", "0571-86001234", "13900001111", "杭州市拱墅区莫干山路88号" },
        { "永固五金厂", "永康市永固五金制品厂", "陈国栋", "0579-87112233", "13705790001", "浙江省永康市五金城B区12号" },
    };
    ReportDataSet ds(partnerFields());
    for (const auto &p : rows) {
        QVariantList row;
        for (const QString &f : partnerFields()) {
            // Position in this list selects the column of the row above: Peocode takes column 0,
            // the company name column 1, and so on up to the address at 5.
            const int i = list("Peocode PeoCompanyname PeoContPeoname PeoTel Peomobil PeoAddr").indexOf(f);
            row << (i >= 0 ? QVariant(QString::fromUtf8(p[i])) : QVariant(QString()));
        }
        ds.appendRow(row);
    }
    // Only the row whose Peocode equals the given partner passes the filter. The name is captured
    // by value so the filter outlives the argument.
    ds.setFilter([partner](const ReportDataSet::Row &r) { return r.value(QStringLiteral("Peocode")).toString() == partner; });
    ds.first();
    return ds;
}

// Rounds to two decimals through the cent count: 208.5 stays 208.5, and 1.004 becomes 1.
double cents(double v)
{
    return std::round(v * 100) / 100;
}

// Money as the stock query gives it: to the ten-thousandth.
double money4(double v)
{
    // Four decimals through ten-thousandths. For example, 120 × (8.5 − 6.2) carries a binary tail
    // in double and rounds back to 276.
    return std::round(v * 10000) / 10000;
}

// A stock and profit list of the main warehouse for March; a few goods went on to the shop counter.
// Large: two machines of twelve-digit prices and costs of four decimals, one of them sold at a loss;
// steel balls counted by the twelve digits the import takes, and a product sold before it was
// booked in, whose stock is negative.
ReportDataSet stockRows(bool large)
{
    // The totals for one product. in and out are since the start; the period and move columns are
    // March's and the transfers.
    struct Goods {
        const char *category, *name, *spec, *code;
        double cost, price;
        double in, periodIn, moveIn, periodMoveIn, out, periodOut, moveOut, periodMoveOut;
    };
    // The first three rows are small. The other four exceed a billion in price or quantity and
    // appear only in the large case.
    static const Goods goods[] = {
        { "五金工具", "十字螺丝刀", "6×150mm", "LS0615", 6.2, 8.5, 200, 100, 0, 0, 120, 20, 30, 10 },
        { "五金工具", "活动扳手", "10寸", "BS1000", 24.5, 32, 40, 20, 5, 5, 18, 3, 10, 0 },
        { "电动工具", "手电钻", "500W", "DZ0500", 198, 268, 10, 5, 0, 0, 6, 3, 0, 0 },
        { "机床设备", "数控机床", "VMC850", "6901234567892", 876543210987.6543, 999999999999.99, 2, 2, 0, 0, 1, 1, 0, 0 },
        { "机床设备", "加工中心", "VMC1160", "JC1160", 987654321098.7654, 901234567890.12, 1, 1, 0, 0, 1, 1, 0, 0 },
        { "五金工具", "钢珠", "Φ3mm", "GZ0300", 0.001, 0.0125, 987654321098.765, 987654321098.765, 9999999999, 9999999999,
          123456789012.345, 9999999999, 987654321098.765, 9999999999 },
        { "五金工具", "铆钉", "M4", "MD0400", 0.002, 0.01, 0, 0, 0, 0, 9999999999, 9999999999, 0, 0 },
    };
    ReportDataSet ds(stockFields());
    for (const Goods &g : goods) {
        // The small case keeps only the three rows below a billion in price, quantity in and
        // quantity out.
        if (!large && (g.price >= 1e9 || g.in >= 1e9 || g.out >= 1e9))
            continue;
        // Stock counts transfers while the all-warehouse stock below does not. For the first
        // screwdriver row: 200 + 0 − 120 − 30 = 50 here, against 200 − 120 = 80 there.
        const double stock = g.in + g.moveIn - g.out - g.moveOut;
        // Profit over all sales. A price below cost, as on the second machine, makes it negative.
        const double profit = g.out * (g.price - g.cost);
        const double periodProfit = g.periodOut * (g.price - g.cost);
        // The cumulative and warehouse figures hold the same numbers. The margin is 100 × (price −
        // cost) / price in cents: 100 × 2.3 / 8.5 gives 27.06 for the screwdriver.
        const QMap<QString, QVariant> values{
            { QStringLiteral("商品大类"), QString::fromUtf8(g.category) },
            { QStringLiteral("商品名称"), QString::fromUtf8(g.name) },
            { QStringLiteral("商品规格"), QString::fromUtf8(g.spec) },
            { QStringLiteral("商品编码"), QString::fromUtf8(g.code) },
            { QStringLiteral("累计进货数量"), g.in },
            { QStringLiteral("仓库进货数量"), g.in },
            { QStringLiteral("进货数量"), g.periodIn },
            { QStringLiteral("累计进货金额"), money4(g.in * g.cost) },
            { QStringLiteral("仓库进货金额"), money4(g.in * g.cost) },
            { QStringLiteral("进货金额"), money4(g.periodIn * g.cost) },
            { QStringLiteral("仓库调入数量"), g.moveIn },
            { QStringLiteral("调入数量"), g.periodMoveIn },
            { QStringLiteral("累计出货数量"), g.out },
            { QStringLiteral("仓库出货数量"), g.out },
            { QStringLiteral("出货数量"), g.periodOut },
            { QStringLiteral("累计出货金额"), money4(g.out * g.price) },
            { QStringLiteral("仓库出货金额"), money4(g.out * g.price) },
            { QStringLiteral("出货金额"), money4(g.periodOut * g.price) },
            { QStringLiteral("仓库调出数量"), g.moveOut },
            { QStringLiteral("调出数量"), g.periodMoveOut },
            { QStringLiteral("所有仓库累计库存数"), g.in - g.out },
            { QStringLiteral("所有仓库累计库存金额"), money4((g.in - g.out) * g.cost) },
            { QStringLiteral("仓库库存数"), stock },
            { QStringLiteral("仓库库存金额"), money4(stock * g.cost) },
            { QStringLiteral("利润率"), cents(100 * (g.price - g.cost) / g.price) },
            { QStringLiteral("累计销售成本"), money4(g.out * g.cost) },
            { QStringLiteral("仓库销售成本"), money4(g.out * g.cost) },
            { QStringLiteral("累计利润"), money4(profit) },
            { QStringLiteral("仓库利润"), money4(profit) },
            { QStringLiteral("销售成本"), money4(g.periodOut * g.cost) },
            { QStringLiteral("利润"), money4(periodProfit) },
        };
        QVariantList row;
        for (const QString &f : stockFields())
            row << values.value(f);
        ds.appendRow(row);
    }
    ds.first();
    return ds;
}

// Goods moved from the main warehouse to the shop counter and to the east store; large: two
// machines at twelve-digit prices of four decimals, and steel balls by the twelve digits the import takes.
ReportDataSet transferRows(bool large)
{
    // One transfer row. The total is qty × price and is left unrounded, e.g. 30 × 6.2.
    struct Move {
        const char *from, *to, *date, *category, *name, *spec, *code;
        double qty, price;
        const char *handler, *note;
    };
    static const Move moves[] = {
        { "总仓库", "门市部", "2024-03-22", "五金工具", "十字螺丝刀", "6×150mm", "LS0615", 30, 6.2, "李强", "补货" },
        { "总仓库", "门市部", "2024-03-22", "五金工具", "活动扳手", "10寸", "BS1000", 5, 24.5, "李强", "" },
        { "总仓库", "城东店", "2024-03-22", "电动工具", "手电钻", "500W", "DZ0500", 2, 198, "李强", "展示用" },
    };
    static const Move bigMoves[] = {
        { "总仓库", "门市部", "2026-12-22", "机床设备", "数控机床", "VMC850", "6901234567892", 1, 876543210987.6543, "李强", "展示样机" },
        { "总仓库", "城东店", "2026-12-22", "机床设备", "加工中心", "VMC1160", "JC1160", 1, 987654321098.7654, "李强", "" },
        { "总仓库", "门市部", "2026-12-22", "五金工具", "十字螺丝刀", "6×150mm", "LS0615", 30, 6.2, "李强", "补货" },
        { "总仓库", "城东店", "2026-12-22", "五金工具", "钢珠", "Φ3mm", "GZ0300", 987654321098.765, 0.001, "李强", "" },
    };
    ReportDataSet ds(transferFields());
    int id = 0;
    // The large list has four moves and the small one three. ids restart at 1 on each call.
    for (const Move &m : large ? QList<Move>(std::begin(bigMoves), std::end(bigMoves)) : QList<Move>(std::begin(moves), std::end(moves))) {
        const QMap<QString, QVariant> values{
            { QStringLiteral("id"), ++id },
            { QStringLiteral("调出仓库"), QString::fromUtf8(m.from) },
            { QStringLiteral("调入仓库"), QString::fromUtf8(m.to) },
            { QStringLiteral("调拨日期"), QString::fromUtf8(m.date) },
            { QStringLiteral("调拨数量"), m.qty },
            { QStringLiteral("调拨单价"), m.price },
            { QStringLiteral("调拨合计金额"), m.qty * m.price },
            { QStringLiteral("商品大类"), QString::fromUtf8(m.category) },
            { QStringLiteral("商品名称"), QString::fromUtf8(m.name) },
            { QStringLiteral("商品规格"), QString::fromUtf8(m.spec) },
            { QStringLiteral("商品编码"), QString::fromUtf8(m.code) },
            { QStringLiteral("经手人"), QString::fromUtf8(m.handler) },
            { QStringLiteral("备注"), QString::fromUtf8(m.note) },
        };
        QVariantList row;
        for (const QString &f : transferFields())
            row << values.value(f);
        ds.appendRow(row);
    }
    ds.first();
    return ds;
}

// The captions the stock print gives the column memos for 总仓库 and March, with no customer or
// operator chosen: the warehouse's own figures under its name, the period's under name and month.
void fillStockCaptions(Report &r)
{
    // Keys starting "ck" or "kc" take the warehouse name, and all others take the warehouse plus
    // the month.
    const QString warehouse = QStringLiteral("总仓库");
    const QString period = warehouse + QStringLiteral("3月");
    const QStringList keys = list("ckjhs ckjhje jhs jhje ckchs ckchje chs chje ckdrs drs ckdcs dcs kcs kcje cklr lr ckxscb xscb");
    const QStringList words = list("进货数 进货金额 进货数 进货金额 出货数 出货金额 出货数 出货金额 累计调入数 调入数 累计调出数 调出数 "
                                   "库存数 库存金额 利润 利润 销售成本 销售成本");
    // Keys and words pair by index and must stay in step. Only memos the template has are set. For
    // example, "jhs" becomes the warehouse plus "3月进货数", and "kcs" becomes the warehouse plus
    // "库存数".
    for (int i = 0; i < keys.size(); ++i)
        if (r.hasMemo(keys.at(i)))
            r.setMemoText(keys.at(i), (keys.at(i).startsWith(QLatin1String("ck")) || keys.at(i).startsWith(QLatin1String("kc"))
                                           ? warehouse
                                           : period)
                                          + words.at(i));
}

// Two fixed decimals after cents(): 120 gives "120.00".
QString money(double v)
{
    return QString::number(cents(v), 'f', 2);
}

// The datasets a prepared report reads; they must outlive prepare().
struct Fixture {
    // Bound as Link1. The report keeps pointers to the sets, so the Fixture must live until the
    // pages are dumped.
    ReportDataSet main;
    // Partner rows for kinds 0 and 1, detail rows for kinds 4 to 6, and unused for kinds 2 and 3.
    ReportDataSet partner;
};

QString titleOf(const Shipped &s)
{
    // The row is kind 0 or 1, and the column is 2 for purchase plus 1 for returns. A purchase
    // return list reads titles[1][3].
    static const char *const titles[][4] = {
        // sales, sales return, purchase, purchase return
        { "商品销售单", "商品销售退货单", "商品采购单", "商品采购退货单" },
        { "销售出货报表", "销售退货报表", "采购进货报表", "采购退货报表" },
    };
    // The two stock kinds share kind 2, so the file name tells the stock view apart from the
    // profit reports.
    if (s.kind == 2)
        return QString::fromUtf8(QByteArray(s.file) == "ckkcck.chm" ? "库存查看报表" : "商品利润报表");
    if (s.kind == 3)
        return QStringLiteral("仓库调拨单");
    if (s.kind == 4)
        return QString::fromUtf8(s.purchase ? "采购进货应付（欠款）报表" : "销售出货应收（欠款）报表");
    if (s.kind >= 5)
        return QString::fromUtf8(s.kind == 5 ? "客户利润报表" : "员工销售业绩报表");
    return QString::fromUtf8(titles[s.kind][(s.purchase ? 2 : 0) + (s.returns ? 1 : 0)]);
}

// March's sales of the shop per customer or per operator, and their goods-out rows: the master
// as the sheet lists it (highest profit first, or by operator descending) and the detail newest first.
void profitRows(int kind, ReportDataSet &master, ReportDataSet &detail, bool large = false)
{
    // One goods-out row. Totals and costs are rounded to four decimals as they are built.
    struct Sale {
        const char *customer, *seller, *category, *name, *spec, *code, *date;
        double qty, price, cost, paid;
    };
    static const Sale sales[] = {
        { "顺发装修队", "赵磊", "五金工具", "活动扳手", "10寸", "BS1000", "2024-03-16", 3, 32, 24.5, 96 },
        { "宏达建材", "王芳", "电动工具", "手电钻", "500W", "DZ0500", "2024-03-15", 2, 268, 198, 400 },
        { "宏达建材", "王芳", "五金工具", "十字螺丝刀", "6×150mm", "LS0615", "2024-03-15", 20, 8.5, 6.2, 170 },
    };
    // Large: two machines at twelve-digit prices and costs of four decimals, one sold at a loss, and
    // steel balls by the twelve digits the import takes.
    static const Sale bigSales[] = {
        { "顺发装修队", "赵磊", "机床设备", "加工中心", "VMC1160", "JC1160", "2026-12-16", 1, 901234567890.12, 987654321098.7654, 0 },
        { "宏达建材", "王芳", "机床设备", "数控机床", "VMC850", "6901234567892", "2026-12-15", 1, 999999999999.99, 876543210987.6543,
          500000000000 },
        { "宏达建材", "王芳", "五金工具", "十字螺丝刀", "6×150mm", "LS0615", "2026-12-15", 20, 8.5, 6.2, 170 },
        { "宏达建材", "王芳", "五金工具", "钢珠", "Φ3mm", "GZ0300", "2026-12-15", 987654321098.765, 0.0125, 0.001, 0 },
    };
    // The party column is named by kind. The value map keys it this way, so it lands in the first
    // detail field.
    const QString party = kind == 5 ? QStringLiteral("客户") : QStringLiteral("员工");
    detail = ReportDataSet(profitDetailFields(kind));
    QStringList order;
    QMap<QString, QList<double>> sums;   // quantity, amount, cost, profit
    for (const Sale &x : large ? QList<Sale>(std::begin(bigSales), std::end(bigSales)) : QList<Sale>(std::begin(sales), std::end(sales))) {
        const QString who = QString::fromUtf8(kind == 5 ? x.customer : x.seller);
        // For the drill: 2 × 268 = 536 total and 2 × 198 = 396 cost, so 140 profit.
        const double total = money4(x.qty * x.price), cost = money4(x.qty * x.cost);
        const QMap<QString, QVariant> values{
            { party, who }, { QStringLiteral("商品大类"), QString::fromUtf8(x.category) },
            { QStringLiteral("商品名称"), QString::fromUtf8(x.name) }, { QStringLiteral("商品规格"), QString::fromUtf8(x.spec) },
            { QStringLiteral("商品编码"), QString::fromUtf8(x.code) }, { QStringLiteral("出货日期"), QString::fromUtf8(x.date) },
            { QStringLiteral("出货数量"), x.qty }, { QStringLiteral("出货单价"), x.price }, { QStringLiteral("出货合计"), total },
            { QStringLiteral("销售成本"), cost }, { QStringLiteral("利润"), money4(total - cost) },
            { QStringLiteral("已付金额"), x.paid }, { QStringLiteral("欠款金额"), total - x.paid },
            { QStringLiteral("出货人"), QString::fromUtf8(x.seller) }, { QStringLiteral("客户"), QString::fromUtf8(x.customer) },
            { QStringLiteral("备注"), QString() },
        };
        QVariantList row;
        for (const QString &f : profitDetailFields(kind))
            row << values.value(f);
        detail.appendRow(row);
        // The first sighting starts the party's four sums. The later sort reorders this list, not
        // the detail rows.
        if (!sums.contains(who)) {
            order << who;
            sums[who] = { 0, 0, 0, 0 };
        }
        QList<double> &t = sums[who];
        t[0] += x.qty;
        t[1] += total;
        t[2] += cost;
        // Profit is added from each row's rounded value, so the master profit is exactly the sum
        // of its detail profits.
        t[3] += money4(total - cost);
    }
    // Customers sort by profit, highest first: 186 for the first customer (140 + 46) before 22.5.
    // Staff sort by name in descending code-unit order.
    std::sort(order.begin(), order.end(), [&](const QString &a, const QString &b) {
        return kind == 5 ? sums[a][3] > sums[b][3] : a > b;
    });
    master = ReportDataSet(profitMasterFields(kind));
    for (const QString &who : order) {
        const QList<double> &t = sums[who];
        // The first five master columns are the party and its four sums.
        QVariantList row{ who, t[0], t[1], t[2], t[3] };
        // Only one customer has contact values. Any other customer gets four empty strings, and
        // staff rows repeat the name in the last column.
        if (kind == 5)
            row << (who == QStringLiteral("宏达建材") ? QVariantList{ QStringLiteral("0571-86001234"), QStringLiteral("13900001111"),
                                                                    QStringLiteral("杭州宏达建材有限公司"), QStringLiteral("杭州市拱墅区莫干山路88号") }
                                                    : QVariantList{ QString(), QString(), QString(), QString() });
        else
            row << who;
        master.appendRow(row);
    }
    master.first();
    detail.first();
}

// The rows of a set in memory read instead from a statement, as the program prints a list: from a
// table of their own, in their order. The set keeps its filter and its detail sets their link.
void readFromStatement(ReportDataSet &set)
{
    // Each call creates a new table (rows1, rows2, …), so repeated calls on the same open
    // connection never reuse a name.
    static int tables = 0;
    const QString table = QStringLiteral("rows%1").arg(++tables);
    QStringList columns, marks;
    // Column names are double-quoted because they are not plain identifiers, e.g. "+" in the
    // arrears master or the non-ASCII field names.
    for (const QString &f : set.fields()) {
        columns << QLatin1Char('"') + f + QLatin1Char('"');
        marks << QStringLiteral("?");
    }
    // Runs on Db's default connection, so a caller must set one first, as the statement test does.
    Db::exec(QStringLiteral("CREATE TABLE %1 (%2)").arg(table, columns.join(QLatin1Char(','))));
    // Copies every row the set holds, reading each value by row index and field name.
    for (int r = 0; r < set.sourceCount(); ++r) {
        QVariantList values;
        for (const QString &f : set.fields())
            values << set.valueAt(r, f);
        // Values are bound to "?" marks, so text with quotes such as "O'Neil商行" needs no escaping.
        Db::exec(QStringLiteral("INSERT INTO %1 VALUES (%2)").arg(table, marks.join(QLatin1Char(','))), values);
    }
    // ORDER BY rowid returns the rows in insertion order, which is the order they had in memory.
    set.setQuery(QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(table), {});
}

// Fills the report the way the program's print does and prepares its pages.
void prepareShop(Report &r, const Shipped &s, Fixture &f, bool streamed = false, bool large = false)
{
    // Each kind builds its sets into the Fixture and binds them by address, so f must outlive
    // r.prepare() and the dump.
    if (s.kind == 2) {
        f.main = stockRows(large);
        fillStockCaptions(r);
    } else if (s.kind == 3) {
        f.main = transferRows(large);
    } else if (s.kind == 4) {
        // The main set is the master of partners, and f.partner holds their open rows linked under
        // it.
        arrearsRows(s.purchase, f.main, f.partner, large);
        r.setDataSet(Link2, &f.partner);
    } else if (s.kind >= 5) {
        profitRows(s.kind, f.main, f.partner, large);
        r.setDataSet(Link2, &f.partner);
    } else {
        // Kinds 0 and 1: ledger rows, plus the partner set filtered to the first row's partner.
        f.main = ledgerRows(s, large);
        const QList<Line> rows = linesFor(s, large);
        const QString partner = QString::fromUtf8(rows.first().partner);
        f.partner = partnerRows(partner);
        r.setDataSet(Link2, &f.partner);
        // Arrears of the first row's partner: before these rows, and with them.
        double owed = 0;
        // For the sales bill: 0 + 60 + 136 = 196 owed on these rows. With 120 before, the memos
        // read "120.00" and "316.00". Returns add their unsigned amounts here.
        for (const Line &l : rows)
            if (QString::fromUtf8(l.partner) == partner)
                owed += l.qty * l.price - l.paid;
        // The opening debt is a fixed value per side.
        const double before = s.purchase ? 1500 : 120;
        r.setMemoText(QStringLiteral("mwqqk"), money(before));
        r.setMemoText(QStringLiteral("Mljqk"), money(before + owed));
        if (s.kind == 0) {
            // The bill number comes from the first row. All rows of one bill share it.
            const QString no = QString::fromUtf8(rows.first().billNo);
            r.setMemoText(QStringLiteral("MMDJH"), QStringLiteral("单据号:") + no);
            // A number of another program's form: the bill shows the row's own date.
            const QString date = large ? QString::fromUtf8(rows.first().date).mid(2).remove(QLatin1Char('-')) : no.mid(1, 6);
            // The date is six digits, YYMMDD. "1240315001".mid(1, 6) gives "240315", which prints
            // as 24年03月15日. The large case takes "2026-12-01" and gives "261201".
            r.setMemoText(QStringLiteral("KDRQ"), QStringLiteral("开单日期:%1年%2月%3日").arg(date.mid(0, 2), date.mid(2, 2), date.mid(4, 2)));
        }
    }
    // Main set and memos are set after the kind-specific sets, and the caption joins the shop name
    // to the template's title.
    r.setDataSet(Link1, &f.main);
    r.setMemoText(QStringLiteral("mcaption"), Shop::Name + titleOf(s));
    r.setMemoText(QStringLiteral("mcaption1"), Header);
    r.setMemoText(QStringLiteral("mkdr"), Issuer);
    // Swaps the bound set's rows for a query on that same object, so it must come after binding
    // and before prepare().
    if (streamed)
        readFromStatement(f.main);
    // Lays out the pages from everything bound and set above.
    r.prepare();
}

// The pages as text: a line per page, then one per memo with its position in whole millimetres.
// The clock memos show the day and time of the run, which the dump names instead.
QStringList dumpPages(const Report &r, const QStringList &todays)
{
    // A time of day like 14:05:09 as a whole word. It is replaced so that references do not depend
    // on the moment of the run.
    static const QRegularExpression clock(QStringLiteral("\\b\\d\\d:\\d\\d:\\d\\d\\b"));
    QStringList out;
    for (int p = 0; p < r.pageCount(); ++p) {
        const QSizeF size = r.pageSize(p);
        // For example: "page 1 of 2, 210 x 297 mm". Sizes are rounded to whole millimetres.
        out << QStringLiteral("page %1 of %2, %3 x %4 mm").arg(p + 1).arg(r.pageCount()).arg(qRound(size.width())).arg(qRound(size.height()));
        for (const ReportObject &o : r.pageObjects(p)) {
            // Only memos are dumped. Lines, frames and pictures leave no line.
            if (o.kind != ReportObject::Memo)
                continue;
            QString text = o.text;
            // Each date given is replaced first. Two dates cover a run that crosses midnight
            // during prepare().
            for (const QString &today : todays)
                text.replace(today, QStringLiteral("<today>"));
            text.replace(clock, QStringLiteral("<time>"));
            text.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
            // Page, x and y in whole millimetres, each padded to three places: "1  44  40" for a
            // memo at 44, 40 mm on page 1.
            QString line = QStringLiteral("%1 %2 %3").arg(p + 1).arg(qRound(o.rect.x()), 3).arg(qRound(o.rect.y()), 3);
            // An empty memo leaves only its position.
            if (!text.isEmpty())
                line += QStringLiteral("  ") + text;
            // A text that does not fit its memo names how it is drawn instead.
            const MemoFit fit = fitMemo(o);
            if (fit.text != o.text)
                line += QStringLiteral("  drawn as ") + fit.text;
            else if (fit.font.pointSizeF() != o.fontSize)
                line += QStringLiteral("  drawn at %1 pt").arg(fit.font.pointSizeF());
            if (fit.flags & Qt::TextWrapAnywhere)
                line += QStringLiteral(", wrapped anywhere");
            out << line;
        }
    }
    return out;
}

// Dates from before and after preparing go to the dump, so a clock memo printed on either day
// matches.
QStringList shopPages(Report &r, const Shipped &s, bool streamed = false, bool large = false)
{
    Fixture f;
    const QString before = QDate::currentDate().toString(Qt::ISODate);
    prepareShop(r, s, f, streamed, large);
    return dumpPages(r, { before, QDate::currentDate().toString(Qt::ISODate) });
}

QString referencePath(const Shipped &s, bool large = false)
{
    // REFERENCE_DIR comes from the build. "XSDJ.chm" maps to XSDJ.txt, or XSDJ-large.txt for the
    // large books.
    return QStringLiteral(REFERENCE_DIR "/") + QFileInfo(QString::fromUtf8(s.file)).completeBaseName()
           + (large ? QStringLiteral("-large.txt") : QStringLiteral(".txt"));
}

// Empty when the lines equal the reference file; else the first change as a short line diff.
QString referenceDifference(const QString &path, const QStringList &actual)
{
    QFile file(path);
    // A missing reference returns a non-empty message, so the test fails and says how to create
    // the file.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return QStringLiteral("no reference %1; UPDATE_REFERENCES=1 writes it").arg(path);
    QStringList expected = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    // writeReference() ends the file with a newline, which split() turns into a trailing empty
    // string; it is dropped before comparing.
    if (!expected.isEmpty() && expected.last().isEmpty())
        expected.removeLast();
    if (expected == actual)
        return QString();

    // Longest common subsequence, so that one added or lost line shows as one line.
    const int n = int(expected.size());
    const int m = int(actual.size());
    QList<QList<int>> common(n + 1, QList<int>(m + 1, 0));
    for (int i = n - 1; i >= 0; --i)
        for (int j = m - 1; j >= 0; --j)
            common[i][j] = expected.at(i) == actual.at(j) ? common[i + 1][j + 1] + 1 : qMax(common[i + 1][j], common[i][j + 1]);
    QStringList lines;
    int firstChange = -1;
    int expectedLine = 0;
    // Equal lines pass as context. Otherwise an expected line is dropped while that keeps the
    // common length at least as long, and only then is an actual line added. For {A,B,C} against
    // {A,X,C} this prints "- B" and then "+ X".
    for (int i = 0, j = 0; i < n || j < m;) {
        if (i < n && j < m && expected.at(i) == actual.at(j)) {
            lines << QStringLiteral("  ") + expected.at(i++);
            ++j;
            continue;
        }
        // Remembers where in the output the first change begins, and the 1-based expected line it
        // starts at.
        if (firstChange < 0) {
            firstChange = int(lines.size());
            expectedLine = i + 1;
        }
        if (i < n && (j == m || common[i + 1][j] >= common[i][j + 1]))
            lines << QStringLiteral("- ") + expected.at(i++);
        else
            lines << QStringLiteral("+ ") + actual.at(j++);
    }
    // Two lines of context before the first change, and twelve lines in all.
    const int from = qMax(0, firstChange - 2);
    return QStringLiteral("%1 differs from line %2 (- kept, + now):\n%3\n")
        .arg(QFileInfo(path).fileName())
        .arg(expectedLine)
        .arg(lines.mid(from, 12).join(QLatin1Char('\n')));
}

void writeReference(const QString &path, const QStringList &lines)
{
    // Creates the reference folder if needed. QVERIFY2 ends this function on a failed open, so
    // nothing is written then.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
    // Lines are joined with a trailing newline, which referenceDifference() strips again.
    file.write((lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
}

} // namespace Shop

} // namespace

class TstTemplates : public QObject
{
    Q_OBJECT

private slots:
    void shippedTemplatesHoldTheirMemos_data();
    void shippedTemplatesHoldTheirMemos();
    void stockMemosCoverEveryKeyWithTheProgramsTexts();
    void figureColumnsHoldTheWidestFigure();
    void billsRenderOneLinePerProductWithTotals_data();
    void billsRenderOneLinePerProductWithTotals();
    void ledgerReportsRepeatHeadersAndSumAtTheEnd();
    void stockReportRendersValuesAndTotals();
    void profitReportsPrintEachPartyWithItsRows();
    void pagesMatchTheirReference_data();
    void pagesMatchTheirReference();
    void pagesFromAStatementMatchTheirReference();
    void largeAmountsPrintWholeAndMatchTheirReference_data();
    void largeAmountsPrintWholeAndMatchTheirReference();
    void editedMemoDiffersFromTheReference();
};

// One row per template, named after its file. The index leads back into AllTemplates.
void TstTemplates::shippedTemplatesHoldTheirMemos_data()
{
    QTest::addColumn<int>("index");
    for (int i = 0; i < int(std::size(AllTemplates)); ++i)
        QTest::newRow(AllTemplates[i].file) << i;
}

// Loads, names, parsable expressions and field names: a typo in any of them prints an empty cell.
void TstTemplates::shippedTemplatesHoldTheirMemos()
{
    QFETCH(int, index);
    const Shipped &s = AllTemplates[index];
    const ReportTemplate t = loadShipped(QString::fromUtf8(s.file));
    // Every shipped template has exactly one page; the band loops below read only that page.
    QCOMPARE(t.pages.size(), 1);
    for (const QString &name : list(s.memos)) {
        const ReportObject *o = t.findObject(name);
        QVERIFY2(o && o->kind == ReportObject::Memo, qPrintable(name));
    }
    bool hasData = false;
    QSet<QString> names;
    // Captures the dataset name and the quoted field, allowing spaces around the dot.
    // RMDBDataSet1."合计" gives RMDBDataSet1 and 合计.
    static const QRegularExpression fieldRef(QStringLiteral("(RMDBDataSet\\d)\\s*\\.\\s*\"([^\"]+)\""));
    for (const ReportBand &b : t.pages.first().bands) {
        // At least one master data band must be bound to the main set.
        hasData |= b.type == ReportBand::MasterData && b.dataset == Link1;
        for (const ReportObject &o : b.objects) {
            if (o.kind != ReportObject::Memo)
                continue;
            // Memo names must be non-empty and unique regardless of case, so lookups by name find
            // one object.
            QVERIFY2(!o.name.isEmpty() && !names.contains(o.name.toLower()), qPrintable(o.name));
            names.insert(o.name.toLower());
            // Only expression segments are parsed, and literal text around them is skipped.
            for (const ReportExpr::Segment &seg : ReportExpr::split(o.text)) {
                if (!seg.expression)
                    continue;
                QString why;
                // On failure the reason is printed with the memo name.
                QVERIFY2(ReportExpr::parse(seg.text, &why), qPrintable(o.name + QLatin1Char(' ') + why));
                for (auto m = fieldRef.globalMatch(seg.text); m.hasNext();) {
                    const auto match = m.next();
                    // Fields of the dataset referenced: the main set by kind, otherwise the detail
                    // set for kinds 4 to 6 and the partner set for bills.
                    const QStringList known = match.captured(1) == Link1 ? fieldsFor(s)
                                              : s.kind == 4              ? arrearsDetailFields(s.purchase)
                                              : s.kind >= 5              ? profitDetailFields(s.kind)
                                                                         : partnerFields();
                    // Only bills and kinds 4 to 6 may read the second set. Lists, stock and
                    // transfers read the main set alone.
                    QVERIFY2(s.kind == 0 || s.kind >= 4 || match.captured(1) == Link1, qPrintable(o.name));
                    QVERIFY2(known.contains(match.captured(2)), qPrintable(o.name + QLatin1Char(' ') + match.captured(2)));
                }
            }
        }
    }
    QVERIFY(hasData);
    // The sales bill is already in the new expressions, so the old-expression rewrite leaves it alone.
    if (QByteArray(s.file) == "XSDJ.chm") {
        // The sales bill total must hold exactly this sum expression.
        QCOMPARE(t.findObject(QStringLiteral("hj"))->text, QStringLiteral("[Sum(RMDBDataSet1.\"合计\")]"));
        // Each listed memo is either gone or free of these words and of "*".
        for (const char *old : { "Memo19", "Memo26", "Memo48", "Memo30", "Memo33", "Memo22" }) {
            const ReportObject *o = t.findObject(QString::fromUtf8(old));
            QVERIFY(!o || (!o->text.contains(QStringLiteral("已付")) && !o->text.contains(QStringLiteral("应付"))
                           && !o->text.contains(QStringLiteral("*"))));
        }
    }
}

void TstTemplates::stockMemosCoverEveryKeyWithTheProgramsTexts()
{
    // Keys found in any of the three stock templates. Together they must cover every key.
    QSet<QString> seen;
    for (const char *file : { "ckkcck.chm", "cksplr.chm", "cksplrcb.chm" }) {
        const ReportTemplate t = loadShipped(QString::fromUtf8(file));
        // A caption memo for a key requires "v" + key and "hj" + key. For "kcs", vkcs must read
        // the warehouse stock field and hjkcs must sum it.
        for (const auto &[key, field] : stockKeys()) {
            const ReportObject *caption = t.findObject(key);
            if (!caption)
                continue;
            // The three memos of a key come together, and with the texts the report print writes.
            const ReportObject *value = t.findObject(QStringLiteral("v") + key);
            const ReportObject *total = t.findObject(QStringLiteral("hj") + key);
            QVERIFY2(value && total, qPrintable(QString::fromUtf8(file) + QLatin1Char(' ') + key));
            QCOMPARE(value->text, QStringLiteral("[RMDBDataSet1.\"%1\"]").arg(field));
            QCOMPARE(total->text, QStringLiteral("[Sum([RMDBDataSet1.\"%1\"])]").arg(field));
            QVERIFY(!caption->text.isEmpty());
            seen.insert(key);
        }
    }
    // Every key of stockKeys() occurs in at least one stock template.
    QCOMPARE(seen.size(), stockKeys().size());
    // Cost of goods sold belongs only to the profit report that shows it.
    QVERIFY(!loadShipped(QStringLiteral("cksplr.chm")).findObject(QStringLiteral("xscb")));
    QVERIFY(loadShipped(QStringLiteral("cksplrcb.chm")).findObject(QStringLiteral("xscb")));
}

// A box takes twelve digits before the point and four after, a loss or a return is negative, and a
// total may reach thirteen digits: every money figure of a shipped template prints whole at 5 pt
// or more, whatever the books hold. A quantity prints with at most fifteen significant digits, so
// below 10^15 (a thousand times the largest row the import takes) it is at most seventeen
// characters: its column holds that, for a row and for a total of stock, returns and transfers out.
void TstTemplates::figureColumnsHoldTheWidestFigure()
{
    // An expression ending in a quoted field whose name holds a money word, followed only by
    // closing brackets. The quantity pattern works the same way with its own words.
    static const QRegularExpression money(QStringLiteral("\\.\"[^\"]*(金额|单价|合计|成本|利润)\"[\\])]*$"));
    static const QRegularExpression quantity(QStringLiteral("\\.\"[^\"]*(数量|库存数)[^\"]*\"[\\])]*$"));
    // Row and total samples are the widest strings of each kind. Money: 1 + 12 + 1 + 4 = 18
    // characters for a row and 19 for a total. Quantities: 17 characters for both.
    const struct {
        const QRegularExpression &field;
        QString row, total;
        int atLeast;   // memos the pattern found when this was written
    } kinds[] = {
        { money, QStringLiteral("-999999999999.9999"), QStringLiteral("-9999999999999.9999"), 119 },
        { quantity, QStringLiteral("-999999999999.999"), QStringLiteral("-9999999999999.99"), 62 },
    };
    QStringList narrow;
    for (const auto &kind : kinds) {
        int checked = 0;
        for (const Shipped &s : AllTemplates) {
            const ReportTemplate t = loadShipped(QString::fromUtf8(s.file));
            for (const ReportBand &b : t.pages.first().bands)
                for (ReportObject o : b.objects) {
                    const QList<ReportExpr::Segment> parts = ReportExpr::split(o.text);
                    // Only memos whose whole text is a single expression are checked.
                    if (o.kind != ReportObject::Memo || parts.size() != 1 || !parts.first().expression)
                        continue;
                    const QString expression = parts.first().text;
                    // Money expressions that name a quantity are left out. A quantity field
                    // matched by the money pattern is checked once, as a quantity.
                    if (!kind.field.match(expression).hasMatch() || (&kind.field == &money && expression.contains(QStringLiteral("数量"))))
                        continue;
                    // Sum expressions get the total sample, and every other expression gets the
                    // row sample.
                    o.text = expression.startsWith(QStringLiteral("Sum(")) ? kind.total : kind.row;
                    // Marks the memo as a number, which fitMemo() needs to fit it as a figure.
                    o.number = true;
                    ++checked;
                    // Fitting that changes the text means the figure would not print whole, so the
                    // memo is listed.
                    if (fitMemo(o).text != o.text)
                        narrow << QString::fromUtf8(s.file) + QLatin1Char(' ') + o.name;
                }
        }
        // A floor on matches, so a pattern that stops matching cannot pass by checking nothing.
        QVERIFY2(checked >= kind.atLeast, qPrintable(QString::number(checked)));
    }
    QVERIFY2(narrow.isEmpty(), qPrintable(narrow.join(QStringLiteral(", "))));
}

void TstTemplates::billsRenderOneLinePerProductWithTotals_data()
{
    QTest::addColumn<int>("index");
    // The first four entries of AllTemplates are the bills.
    for (int i = 0; i < 4; ++i)
        QTest::newRow(AllTemplates[i].file) << i;
}

void TstTemplates::billsRenderOneLinePerProductWithTotals()
{
    QFETCH(int, index);
    const Shipped &s = AllTemplates[index];
    Report r;
    // The first folder is searched before the templates folder. Here it does not exist, so the
    // shipped copy loads.
    QVERIFY(r.loadFrom(QString::fromUtf8(s.file), QStringLiteral("/nonexistent"), templateFolder()));
    ReportDataSet main = records(s);
    ReportDataSet partner = partners();
    r.setDataSet(Link1, &main);
    r.setDataSet(Link2, &partner);
    // Only two memos are set by hand. The caption keeps the template's own text, which the title
    // check below relies on.
    r.setMemoText(QStringLiteral("MMDJH"), QStringLiteral("单据号:1240315001"));
    r.setMemoText(QStringLiteral("mwqqk"), QStringLiteral("12.5"));
    r.prepare();
    QCOMPARE(r.pageCount(), 1);
    // More than 500 dark samples shows that the page drew something.
    QVERIFY(inkedPixels(r, 0) > 500);

    const QString title = pageText(r, 0, QStringLiteral("mcaption"));
    QVERIFY2(title.startsWith(QStringLiteral("商品")) && title.endsWith(QStringLiteral("单")), qPrintable(title));
    QCOMPARE(pageText(r, 0, QStringLiteral("MMDJH")), QStringLiteral("单据号:1240315001"));
    QCOMPARE(pageText(r, 0, QStringLiteral("mwqqk")), QStringLiteral("12.5"));
    // 2 + 3 + 4 at 10.5: 94.5 in figures and in capitals.
    QCOMPARE(pageText(r, 0, QStringLiteral("hj")), QStringLiteral("94.50"));
    // The amount in capitals ends with the 94.50 total.
    QVERIFY2(pageText(r, 0, QStringLiteral("Memo32")).endsWith(QStringLiteral("玖拾肆元伍角")), qPrintable(pageText(r, 0, QStringLiteral("Memo32"))));
    // One Memo19 box per bill line: three rows give three boxes.
    QCOMPARE(countNamed(r, 0, QStringLiteral("Memo19")), 3);
    QStringList texts;
    for (const TextBox &b : r.textBoxes(0))
        texts << b.text;
    // Fragments from the rows of records() and the single partner row. 31.50 is row 1's 3 × 10.5.
    for (const char *expected : { "商品名称1", "商品名称3", "商品编码2", "商品规格2", "商品大类1", "31.50", "O'Neil商行", "PeoTel值",
                                  "PeoAddr值", "PeoContPeoname值" }) {
        bool found = false;
        for (const QString &t : texts)
            found |= t.contains(QString::fromUtf8(expected));
        QVERIFY2(found, expected);
    }
    // A name of the partner block that reads nothing would print a bare label: none may be empty.
    for (const char *name : { "mPartner", "mContact", "mPhone", "mAddress", "mCompany", "mOperator" })
        QVERIFY2(!pageText(r, 0, QString::fromUtf8(name)).trimmed().isEmpty(), name);
}

void TstTemplates::ledgerReportsRepeatHeadersAndSumAtTheEnd()
{
    // Entries 4 to 7 are the four ledger lists.
    for (int index = 4; index < 8; ++index) {
        const Shipped &s = AllTemplates[index];
        Report r;
        r.load(templateFolder() + QLatin1Char('/') + QString::fromUtf8(s.file));
        ReportDataSet three = records(s);
        // 120 rows cycle the three sample rows, making 40 copies of each: enough for at least
        // three pages.
        ReportDataSet many(three.fields());
        for (int i = 0; i < 120; ++i) {
            QVariantList row;
            for (const QString &f : three.fields())
                row << three.valueAt(i % 3, f);
            many.appendRow(row);
        }
        r.setDataSet(Link1, &many);
        r.prepare();
        QVERIFY2(r.pageCount() >= 3, s.file);
        const int last = r.pageCount() - 1;
        for (int p = 0; p <= last; ++p) {
            // The column header is repeated on every page. It is the kind's date field name.
            QCOMPARE(pageText(r, p, QStringLiteral("mTitle2")), word(s.purchase, s.returns, "日期"));
            // Page numbering counts every page, e.g. "第 2 页 共 3 页".
            QCOMPARE(pageText(r, p, QStringLiteral("mPage")), QStringLiteral("第 %1 页 共 %2 页").arg(p + 1).arg(last + 1));
            QVERIFY(inkedPixels(r, p) > 500);
        }
        // The caption prints once, on the first page only.
        QCOMPARE(countNamed(r, 0, QStringLiteral("mcaption")), 1);
        QCOMPARE(countNamed(r, last, QStringLiteral("mcaption")), 0);
        // 40 bills of 94.5 each; the row count and the sums appear once, after the last line.
        QStringList lastTexts;
        for (const TextBox &b : r.textBoxes(last))
            lastTexts << b.text;
        // 40 × 94.5 = 3780 in amount and 40 × (2 + 3 + 4) = 360 in quantity.
        QVERIFY(lastTexts.contains(QStringLiteral("3780.00")));
        QVERIFY(lastTexts.contains(QStringLiteral("360")));
        QCOMPARE(pageText(r, last, QStringLiteral("mSumTitle")), QStringLiteral("合计（共 120 条记录）"));
        QCOMPARE(countNamed(r, 0, QStringLiteral("mSumTitle")), 0);
    }
}

void TstTemplates::stockReportRendersValuesAndTotals()
{
    Report r;
    r.load(templateFolder() + QStringLiteral("/ckkcck.chm"));
    // Three rows of position-derived figures. See stockRows(int).
    ReportDataSet rows = stockRows(3);
    r.setDataSet(Link1, &rows);
    // The caption is set by hand, since fillStockCaptions() is not called here.
    r.setMemoText(QStringLiteral("kcs"), QStringLiteral("总仓库库存数"));
    r.prepare();
    QCOMPARE(r.pageCount(), 1);
    QVERIFY(inkedPixels(r, 0) > 500);
    // 仓库库存数 is field 22: 22, 44, 66 and 132 in total; amounts keep two decimals.
    QCOMPARE(pageText(r, 0, QStringLiteral("kcs")), QStringLiteral("总仓库库存数"));
    QCOMPARE(pageText(r, 0, QStringLiteral("hjkcs")), QStringLiteral("132"));
    // Field 23 gives 23 + 46 + 69 = 138, and amounts keep two decimals.
    QCOMPARE(pageText(r, 0, QStringLiteral("hjkcje")), QStringLiteral("138.00"));
    QCOMPARE(countNamed(r, 0, QStringLiteral("vkcs")), 3);
    // The name column on the first row reads the field name plus "1".
    QCOMPARE(pageText(r, 0, QStringLiteral("vKey3")), QStringLiteral("商品名称1"));
}

// Each master row is followed by its own goods-out rows only, and the totals add the master.
void TstTemplates::profitReportsPrintEachPartyWithItsRows()
{
    for (int kind : { 5, 6 }) {
        Report r;
        r.load(templateFolder() + (kind == 5 ? QStringLiteral("/KHLR.chm") : QStringLiteral("/YGLR.chm")));
        ReportDataSet master, detail;
        Shop::profitRows(kind, master, detail);
        r.setDataSet(Link1, &master);
        r.setDataSet(Link2, &detail);
        r.prepare();
        QCOMPARE(r.pageCount(), 1);
        QVERIFY(inkedPixels(r, 0) > 500);
        QStringList order;
        // Master names and detail product names in page order, which shows each detail row
        // printing under its own master.
        for (const TextBox &b : r.textBoxes(0))
            if (b.name == QLatin1String("vMaster1") || b.name == QLatin1String("vDetail2"))
                order << b.text;
        // 宏达建材 (王芳) sold the drill and the screwdrivers, 顺发装修队 (赵磊) the spanner.
        QCOMPARE(order, kind == 5 ? QStringList({ QStringLiteral("宏达建材"), QStringLiteral("手电钻"), QStringLiteral("十字螺丝刀"),
                                                  QStringLiteral("顺发装修队"), QStringLiteral("活动扳手") })
                                  : QStringList({ QStringLiteral("赵磊"), QStringLiteral("活动扳手"), QStringLiteral("王芳"),
                                                  QStringLiteral("手电钻"), QStringLiteral("十字螺丝刀") }));
        // 3 x 32 + 2 x 268 + 20 x 8.5 = 802; profit 802 - 3 x 24.5 - 2 x 198 - 20 x 6.2 = 208.5.
        QCOMPARE(pageText(r, 0, QStringLiteral("hj3")), QStringLiteral("802"));
        QCOMPARE(pageText(r, 0, QStringLiteral("hj5")), QStringLiteral("208.50"));
    }
}

void TstTemplates::pagesMatchTheirReference_data()
{
    // Reuses the same rows so that every shipped template has a reference page file.
    shippedTemplatesHoldTheirMemos_data();
}

void TstTemplates::pagesMatchTheirReference()
{
    QFETCH(int, index);
    const Shipped &s = AllTemplates[index];
    Report r;
    QVERIFY(r.loadFrom(QString::fromUtf8(s.file), QStringLiteral("/nonexistent"), templateFolder()));
    const QStringList pages = Shop::shopPages(r, s);
    // With UPDATE_REFERENCES=1 the reference is rewritten and nothing is compared.
    if (qEnvironmentVariableIntValue("UPDATE_REFERENCES") == 1) {
        Shop::writeReference(Shop::referencePath(s), pages);
        qInfo("wrote %s", qPrintable(Shop::referencePath(s)));
        return;
    }
    const QString diff = Shop::referenceDifference(Shop::referencePath(s), pages);
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
}

// A list prints from its statement, read as the pages are laid out: the pages are those of its
// rows in memory, the first page's heading from the first row, the footers from the last.
void TstTemplates::pagesFromAStatementMatchTheirReference()
{
    {
        // A named in-memory SQLite connection that the statement-backed sets read from.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("statementRows"));
        db.setDatabaseName(QStringLiteral(":memory:"));
        QVERIFY(db.open());
        // readFromStatement() runs on the default connection, so it is pointed here and reset
        // afterwards.
        Db::setDefaultConnectionName(QStringLiteral("statementRows"));
        for (const Shipped &s : AllTemplates) {
            Report r;
            QVERIFY(r.loadFrom(QString::fromUtf8(s.file), QStringLiteral("/nonexistent"), templateFolder()));
            // Compared against the same references as the in-memory run, so both routes must give
            // identical pages.
            const QString diff = Shop::referenceDifference(Shop::referencePath(s), Shop::shopPages(r, s, true));
            QVERIFY2(diff.isEmpty(), qPrintable(diff));
        }
        // The inner scope ends before removeDatabase(), so no QSqlDatabase handle to the
        // connection remains when it is removed.
        Db::setDefaultConnectionName(QString());
    }
    QSqlDatabase::removeDatabase(QStringLiteral("statementRows"));
}

void TstTemplates::largeAmountsPrintWholeAndMatchTheirReference_data()
{
    shippedTemplatesHoldTheirMemos_data();
}

// Books with twelve-digit amounts, thirteen-digit totals, a price of 0.0125, twelve-character bill
// numbers, ten- and twelve-digit quantities and negative stock: every figure prints whole inside its
// box, on the preview's and the PDF's resolution.
void TstTemplates::largeAmountsPrintWholeAndMatchTheirReference()
{
    QFETCH(int, index);
    const Shipped &s = AllTemplates[index];
    Report r;
    QVERIFY(r.loadFrom(QString::fromUtf8(s.file), QStringLiteral("/nonexistent"), templateFolder()));
    Shop::Fixture f;
    // Large books and no statement: the same fixture the large references were written from.
    Shop::prepareShop(r, s, f, false, true);
    for (int page = 0; page < r.pageCount(); ++page)
        for (int dpi : { 96, 300 }) {
            const QString outside = memoDrawnOutside(r, page, dpi);
            QVERIFY2(outside.isEmpty(), qPrintable(QStringLiteral("page %1, %2 dpi: %3").arg(page + 1).arg(dpi).arg(outside)));
        }
    // "####" is the guard of a template designed too narrow; a shipped one has room for every figure.
    QStringList hidden;
    for (int page = 0; page < r.pageCount(); ++page)
        for (const ReportObject &o : r.pageObjects(page))
            if (o.kind == ReportObject::Memo && fitMemo(o).text != o.text && fitMemo(o).text.startsWith(QLatin1Char('#')))
                hidden << o.name + QLatin1Char(' ') + o.text;
    QVERIFY2(hidden.isEmpty(), qPrintable(QStringLiteral("printed as ####: ") + hidden.join(QStringLiteral(", "))));
    // Only today's date is replaced, since prepare() ran before the date was taken.
    const QStringList pages = Shop::dumpPages(r, { QDate::currentDate().toString(Qt::ISODate) });
    const QString path = Shop::referencePath(s, true);
    if (qEnvironmentVariableIntValue("UPDATE_REFERENCES") == 1) {
        Shop::writeReference(path, pages);
        qInfo("wrote %s", qPrintable(path));
        return;
    }
    const QString diff = Shop::referenceDifference(path, pages);
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
}

// A caption edited in the program folder's copy shows up as a difference at its line.
void TstTemplates::editedMemoDiffersFromTheReference()
{
    // The sales bill, whose reference has its column headers on the first page.
    const Shipped &s = AllTemplates[0];
    QTemporaryDir folder;
    ReportTemplate t = loadShipped(QString::fromUtf8(s.file));
    // findObject() hands back the object to edit. Only the saved copy changes.
    t.findObject(QStringLiteral("mTitle3"))->text = QStringLiteral("品名");
    t.save(folder.filePath(QString::fromUtf8(s.file)));

    Report r;
    // The copy in the first folder is preferred, as the file name check confirms.
    QVERIFY(r.loadFrom(QString::fromUtf8(s.file), folder.path(), templateFolder()));
    QCOMPARE(r.fileName(), folder.filePath(QString::fromUtf8(s.file)));
    const QString diff = Shop::referenceDifference(Shop::referencePath(s), Shop::shopPages(r, s));
    // The changed header line at x 44, y 40 is listed as removed and then added, followed by the
    // unchanged next header as context.
    QVERIFY2(diff.contains(QStringLiteral("\n- 1  44  40  商品名称\n+ 1  44  40  品名\n  1  87  40  规格型号\n")), qPrintable(diff));
}

// Generates main(), which creates the application object and runs every private slot in order.
QTEST_MAIN(TstTemplates)
#include "tst_templates.moc"
