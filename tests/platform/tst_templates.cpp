// Tests of the shipped templates: each one loads, holds the memos the program fills, reads only
// fields its datasets have, and renders a small dataset into a bill or report with its totals.
#include "report/Report.h"
#include "report/ReportExpr.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QtTest>

namespace {

const QString Link1 = QStringLiteral("RMDBDataSet1");
const QString Link2 = QStringLiteral("RMDBDataSet2");

// The sources' copy first, so the test checks what is committed; the build's copy when moved.
QString templateFolder()
{
    const QString source = QFileInfo(QStringLiteral(__FILE__)).absolutePath() + QStringLiteral("/../../templates");
    if (QFileInfo::exists(source + QStringLiteral("/XSDJ.chm")))
        return QDir::cleanPath(source);
    return QCoreApplication::applicationDirPath() + QStringLiteral("/templates");
}

ReportTemplate loadShipped(const QString &file)
{
    return ReportTemplate::load(templateFolder() + QLatin1Char('/') + file);
}

QStringList list(const char *words)
{
    return QString::fromUtf8(words).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// Field names of the record lists, per kind: goods-in, purchase return, goods-out, sales return.
QStringList recordFields(bool purchase, bool returns)
{
    QStringList f = list("id 商品大类 商品名称 商品规格 商品编码 合计 已付金额 欠款金额 仓库 单据号 备注");
    f << (purchase ? QStringLiteral("供货商") : QStringLiteral("客户"));
    if (returns)
        f << list("退货日期 退货数量 退货单价 退货合计 退货人") << (purchase ? QStringLiteral("入库数量") : QStringLiteral("出库数量"));
    else if (purchase)
        f << list("进货日期 进货数量 进货单价 进货人");
    else
        f << list("出货日期 出货数量 出货单价 出货人");
    return f;
}

const QStringList &partnerFields()
{
    static const QStringList f = list("PeoId Peocode PeoTel PeoEmail PeoQQ PeoContPeoname PeoCompanyname PeoAddr Peomobil Peofax "
                                      "Peowww Peopostcode Peosex Peojob Peoywy PeoMemo PeoDXTX Peotype");
    return f;
}

const QStringList &stockFields()
{
    static const QStringList f = list("商品大类 商品名称 商品规格 商品编码 累计进货数量 仓库进货数量 进货数量 累计进货金额 仓库进货金额 进货金额 "
                                      "仓库调入数量 调入数量 累计出货数量 仓库出货数量 出货数量 累计出货金额 仓库出货金额 出货金额 "
                                      "仓库调出数量 调出数量 所有仓库累计库存数 所有仓库累计库存金额 仓库库存数 仓库库存金额 利润率 "
                                      "累计销售成本 仓库销售成本 累计利润 仓库利润 销售成本 利润");
    return f;
}

// Stock memo keys and the query field each one prints.
const QList<QPair<QString, QString>> &stockKeys()
{
    static const QList<QPair<QString, QString>> keys = [] {
        const QStringList k = list("ckjhs ckjhje jhs jhje ckchs ckchje chs chje ckdrs drs ckdcs dcs kcs kcje cklr lr ckxscb xscb");
        const QStringList f = list("仓库进货数量 仓库进货金额 进货数量 进货金额 仓库出货数量 仓库出货金额 出货数量 出货金额 仓库调入数量 "
                                   "调入数量 仓库调出数量 调出数量 仓库库存数 仓库库存金额 仓库利润 利润 仓库销售成本 销售成本");
        QList<QPair<QString, QString>> out;
        for (int i = 0; i < k.size(); ++i)
            out << qMakePair(k.at(i), f.at(i));
        return out;
    }();
    return keys;
}

struct Shipped {
    const char *file;
    const char *memos;   // names the program fills
    int kind;            // 0 bill, 1 ledger list, 2 stock
    bool purchase, returns;
};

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
};

QStringList fieldsFor(const Shipped &s)
{
    return s.kind == 2 ? stockFields() : recordFields(s.purchase, s.returns);
}

QString word(bool purchase, bool returns, const char *what)
{
    return (returns ? QStringLiteral("退货") : purchase ? QStringLiteral("进货") : QStringLiteral("出货")) + QString::fromUtf8(what);
}

// Three rows of one bill; quantities 2, 3, 4 at 10.5 each.
ReportDataSet records(const Shipped &s)
{
    const QStringList fields = fieldsFor(s);
    ReportDataSet ds(fields);
    const QString partner = s.purchase ? QStringLiteral("供货商") : QStringLiteral("客户");
    const QString amount = s.returns ? QStringLiteral("退货合计") : QStringLiteral("合计");
    for (int i = 0; i < 3; ++i) {
        QVariantList row;
        for (const QString &f : fields) {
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
        ds.appendRow(row);
    }
    ds.first();
    return ds;
}

ReportDataSet partners()
{
    ReportDataSet ds(partnerFields());
    QVariantList row;
    for (const QString &f : partnerFields())
        row << (f == QLatin1String("Peocode") ? QStringLiteral("O'Neil商行") : f + QStringLiteral("值"));
    ds.appendRow(row);
    ds.first();
    return ds;
}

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

int countNamed(const Report &r, int page, const QString &name)
{
    int n = 0;
    for (const TextBox &b : r.textBoxes(page))
        n += b.name == name;
    return n;
}

// Darkest pixels of a rendered page: a page that drew nothing has none.
int inkedPixels(const Report &r, int page)
{
    const QSizeF mm = r.pages().at(page).size;
    QImage img(int(mm.width() * 4), int(mm.height() * 4), QImage::Format_RGB32);
    img.setDotsPerMeterX(4000);
    img.setDotsPerMeterY(4000);
    img.fill(Qt::white);
    QPainter p(&img);
    r.renderPage(p, page);
    p.end();
    int ink = 0;
    for (int y = 0; y < img.height(); y += 2)
        for (int x = 0; x < img.width(); x += 2)
            ink += qGray(img.pixel(x, y)) < 128;
    return ink;
}

} // namespace

class TstTemplates : public QObject
{
    Q_OBJECT

private slots:
    void shippedTemplatesHoldTheirMemos_data();
    void shippedTemplatesHoldTheirMemos();
    void stockMemosCoverEveryKeyWithTheProgramsTexts();
    void billsRenderOneLinePerProductWithTotals_data();
    void billsRenderOneLinePerProductWithTotals();
    void ledgerReportsRepeatHeadersAndSumAtTheEnd();
    void stockReportRendersValuesAndTotals();
};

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
    QCOMPARE(t.pages.size(), 1);
    for (const QString &name : list(s.memos)) {
        const ReportObject *o = t.findObject(name);
        QVERIFY2(o && o->kind == ReportObject::Memo, qPrintable(name));
    }
    bool hasData = false;
    QSet<QString> names;
    static const QRegularExpression fieldRef(QStringLiteral("(RMDBDataSet\\d)\\s*\\.\\s*\"([^\"]+)\""));
    for (const ReportBand &b : t.pages.first().bands) {
        hasData |= b.type == ReportBand::MasterData && b.dataset == Link1;
        for (const ReportObject &o : b.objects) {
            if (o.kind != ReportObject::Memo)
                continue;
            QVERIFY2(!o.name.isEmpty() && !names.contains(o.name.toLower()), qPrintable(o.name));
            names.insert(o.name.toLower());
            for (const ReportExpr::Segment &seg : ReportExpr::split(o.text)) {
                if (!seg.expression)
                    continue;
                QString why;
                QVERIFY2(ReportExpr::parse(seg.text, &why), qPrintable(o.name + QLatin1Char(' ') + why));
                for (auto m = fieldRef.globalMatch(seg.text); m.hasNext();) {
                    const auto match = m.next();
                    const QStringList known = match.captured(1) == Link1 ? fieldsFor(s) : partnerFields();
                    QVERIFY2(s.kind == 0 || match.captured(1) == Link1, qPrintable(o.name));
                    QVERIFY2(known.contains(match.captured(2)), qPrintable(o.name + QLatin1Char(' ') + match.captured(2)));
                }
            }
        }
    }
    QVERIFY(hasData);
    // The sales bill is already in the new expressions, so the old-expression rewrite leaves it alone.
    if (QByteArray(s.file) == "XSDJ.chm") {
        QCOMPARE(t.findObject(QStringLiteral("hj"))->text, QStringLiteral("[Sum(RMDBDataSet1.\"合计\")]"));
        for (const char *old : { "Memo19", "Memo26", "Memo48", "Memo30", "Memo33", "Memo22" }) {
            const ReportObject *o = t.findObject(QString::fromUtf8(old));
            QVERIFY(!o || (!o->text.contains(QStringLiteral("已付")) && !o->text.contains(QStringLiteral("应付"))
                           && !o->text.contains(QStringLiteral("*"))));
        }
    }
}

void TstTemplates::stockMemosCoverEveryKeyWithTheProgramsTexts()
{
    QSet<QString> seen;
    for (const char *file : { "ckkcck.chm", "cksplr.chm", "cksplrcb.chm" }) {
        const ReportTemplate t = loadShipped(QString::fromUtf8(file));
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
    QCOMPARE(seen.size(), stockKeys().size());
    // Cost of goods sold belongs only to the profit report that shows it.
    QVERIFY(!loadShipped(QStringLiteral("cksplr.chm")).findObject(QStringLiteral("xscb")));
    QVERIFY(loadShipped(QStringLiteral("cksplrcb.chm")).findObject(QStringLiteral("xscb")));
}

void TstTemplates::billsRenderOneLinePerProductWithTotals_data()
{
    QTest::addColumn<int>("index");
    for (int i = 0; i < 4; ++i)
        QTest::newRow(AllTemplates[i].file) << i;
}

void TstTemplates::billsRenderOneLinePerProductWithTotals()
{
    QFETCH(int, index);
    const Shipped &s = AllTemplates[index];
    Report r;
    QVERIFY(r.loadFrom(QString::fromUtf8(s.file), QStringLiteral("/nonexistent"), templateFolder()));
    ReportDataSet main = records(s);
    ReportDataSet partner = partners();
    r.setDataSet(Link1, &main);
    r.setDataSet(Link2, &partner);
    r.setMemoText(QStringLiteral("MMDJH"), QStringLiteral("单据号:1240315001"));
    r.setMemoText(QStringLiteral("mwqqk"), QStringLiteral("12.5"));
    r.prepare();
    QCOMPARE(r.pageCount(), 1);
    QVERIFY(inkedPixels(r, 0) > 500);

    const QString title = pageText(r, 0, QStringLiteral("mcaption"));
    QVERIFY2(title.startsWith(QStringLiteral("商品")) && title.endsWith(QStringLiteral("单")), qPrintable(title));
    QCOMPARE(pageText(r, 0, QStringLiteral("MMDJH")), QStringLiteral("单据号:1240315001"));
    QCOMPARE(pageText(r, 0, QStringLiteral("mwqqk")), QStringLiteral("12.5"));
    // 2 + 3 + 4 at 10.5: 94.5 in figures and in capitals.
    QCOMPARE(pageText(r, 0, QStringLiteral("hj")), QStringLiteral("94.50"));
    QVERIFY2(pageText(r, 0, QStringLiteral("Memo32")).endsWith(QStringLiteral("玖拾肆元伍角")), qPrintable(pageText(r, 0, QStringLiteral("Memo32"))));
    QCOMPARE(countNamed(r, 0, QStringLiteral("Memo19")), 3);
    QStringList texts;
    for (const TextBox &b : r.textBoxes(0))
        texts << b.text;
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
    for (int index = 4; index < 8; ++index) {
        const Shipped &s = AllTemplates[index];
        Report r;
        r.load(templateFolder() + QLatin1Char('/') + QString::fromUtf8(s.file));
        ReportDataSet three = records(s);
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
            QCOMPARE(pageText(r, p, QStringLiteral("mTitle2")), word(s.purchase, s.returns, "日期"));
            QCOMPARE(pageText(r, p, QStringLiteral("mPage")), QStringLiteral("第 %1 页 共 %2 页").arg(p + 1).arg(last + 1));
            QVERIFY(inkedPixels(r, p) > 500);
        }
        QCOMPARE(countNamed(r, 0, QStringLiteral("mcaption")), 1);
        QCOMPARE(countNamed(r, last, QStringLiteral("mcaption")), 0);
        // 40 bills of 94.5 each; the row count and the sums appear once, after the last line.
        QStringList lastTexts;
        for (const TextBox &b : r.textBoxes(last))
            lastTexts << b.text;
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
    ReportDataSet rows = stockRows(3);
    r.setDataSet(Link1, &rows);
    r.setMemoText(QStringLiteral("kcs"), QStringLiteral("总仓库库存数"));
    r.prepare();
    QCOMPARE(r.pageCount(), 1);
    QVERIFY(inkedPixels(r, 0) > 500);
    // 仓库库存数 is field 22: 22, 44, 66 and 132 in total; amounts keep two decimals.
    QCOMPARE(pageText(r, 0, QStringLiteral("kcs")), QStringLiteral("总仓库库存数"));
    QCOMPARE(pageText(r, 0, QStringLiteral("hjkcs")), QStringLiteral("132"));
    QCOMPARE(pageText(r, 0, QStringLiteral("hjkcje")), QStringLiteral("138.00"));
    QCOMPARE(countNamed(r, 0, QStringLiteral("vkcs")), 3);
    QCOMPARE(pageText(r, 0, QStringLiteral("vKey3")), QStringLiteral("商品名称1"));
}

QTEST_MAIN(TstTemplates)
#include "tst_templates.moc"
