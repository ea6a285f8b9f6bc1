// The print host that every bill and report goes through, and the bill numbers.
// Numbers are written only when a bill was really printed, in one statement.
#include "data/Udjdy.h"

#include "shell/MainState.h"
#include "data/Usettings.h"
#include "db/Db.h"
#include "prompt/Guard.h"
#include "prompt/Prompt.h"
#include "report/ReportDesigner.h"
#include "report/ReportPreview.h"
#include "system/System.h"
#include "text/NumberText.h"

#include <memory>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <QCoreApplication>
#include <QRegularExpression>

Tfpreview &fpreview()
{
    static Tfpreview host;
    return host;
}

Tfpreview::Tfpreview()
{
    RMReport1.setDataSet(QStringLiteral("RMDBDataSet1"), &RMDBDataSet1);
    RMReport1.setDataSet(QStringLiteral("RMDBDataSet2"), &RMDBDataSet2);
    RMReport1.setPageBeginHandler([this](int page) { RMReport1BeginPage(page); });
    RMReport1.setPrintedHandler([this] { Guard::run([this] { RMReport1PrintReportEvent(); }); });
}

bool Tfpreview::loadTemplate(const QString &fileName)
{
    if (RMReport1.loadFrom(fileName, System::programFolder(), QCoreApplication::applicationDirPath() + QStringLiteral("/templates")))
        return true;
    Prompt::inform(QStringLiteral("找不到打印模板文件：") + fileName);
    return false;
}

QVariantList IdsOf(const ReportDataSet &rows)
{
    QVariantList ids;
    for (int row : rows.visibleRows())
        ids << rows.valueAt(row, QStringLiteral("id"));
    return ids;
}

AfterPrint::~AfterPrint()
{
    if (m_work)
        Guard::run(m_work);
}

void Tfpreview::fillHeaderMemos(const QString &title, const QString &issuer)
{
    const IniFile ini(Usettings::iniPath());
    const QString top1 = Usettings::read(ini, Usettings::top1);
    const QString top2 = Usettings::read(ini, Usettings::top2).trimmed();
    const QString top3 = Usettings::read(ini, Usettings::top3).trimmed();
    if (RMReport1.hasMemo(QStringLiteral("mcaption")) && !top1.trimmed().isEmpty())
        RMReport1.setMemoText(QStringLiteral("mcaption"), top1 + title);
    if (RMReport1.hasMemo(QStringLiteral("mcaption1"))) {
        if (!top2.isEmpty() && !top3.isEmpty())
            RMReport1.setMemoText(QStringLiteral("mcaption1"), QStringLiteral("电话：") + top2 + QStringLiteral("   地址：") + top3);
        else if (!top2.isEmpty())
            RMReport1.setMemoText(QStringLiteral("mcaption1"), QStringLiteral("电话：") + top2);
        else if (!top3.isEmpty())
            RMReport1.setMemoText(QStringLiteral("mcaption1"), QStringLiteral(" 地址：") + top3);
    }
    if (!issuer.isNull() && RMReport1.hasMemo(QStringLiteral("mkdr")))
        RMReport1.setMemoText(QStringLiteral("mkdr"), QStringLiteral("开单人：") + issuer);
}

bool Tfpreview::billMode() const
{
    return SalesMode == 1 || SalesMode == 2 || PurchaseMode == 1 || PurchaseMode == 2;
}

void Tfpreview::RMReport1BeginPage(int)
{
    if (!billMode())
        return;
    const bool numbered = RMReport1.hasMemo(QStringLiteral("MMDJH")) || RMReport1.hasMemo(QStringLiteral("MDJH"));
    QString no;
    if (numbered) {
        no = RMDBDataSet1.value(QStringLiteral("单据号")).toString();
        if (no.isEmpty())
            no = DefaultBillNo;
    }
    if (RMReport1.hasMemo(QStringLiteral("MMDJH")))
        RMReport1.setMemoText(QStringLiteral("MMDJH"), QStringLiteral("单据号:") + no);
    if (RMReport1.hasMemo(QStringLiteral("MDJH")))
        RMReport1.setMemoText(QStringLiteral("MDJH"), no);
    const bool sales = SalesMode == 1 || SalesMode == 2;
    if (RMReport1.hasMemo(QStringLiteral("KDRQ"))) {
        // The row's own date, as the lists and the tables name it.
        QVariant rowDate;
        for (const QString &field : sales ? QStringList{ QStringLiteral("出货日期"), QStringLiteral("退货日期"), QStringLiteral("出库日期") }
                                          : QStringList{ QStringLiteral("进货日期"), QStringLiteral("退货日期"), QStringLiteral("入库日期") })
            if (RMDBDataSet1.fieldIndex(field) >= 0) {
                rowDate = RMDBDataSet1.value(field);
                break;
            }
        RMReport1.setMemoText(QStringLiteral("KDRQ"), BillDateText(no, rowDate));
    }
    // The partner block shows the partner of the row the page starts with.
    const QString partner = RMDBDataSet1.value(sales ? QStringLiteral("客户") : QStringLiteral("供货商")).toString();
    RMDBDataSet2.setFilter([partner](const ReportDataSet::Row &row) {
        return row.value(QStringLiteral("Peocode")).toString().compare(partner, Qt::CaseInsensitive) == 0;
    });
    RMDBDataSet2.first();
}

void Tfpreview::RMReport1PrintReportEvent()
{
    // Only a printed bill gives its rows a number, and only rows that have none.
    if (!billMode() || DefaultBillNo.isEmpty())
        return;
    if (!RMReport1.hasMemo(QStringLiteral("MMDJH")) && !RMReport1.hasMemo(QStringLiteral("MDJH")))
        return;
    const QVariantList ids = IdsOf(RMDBDataSet1);
    if (ids.isEmpty())
        return;
    const QString table = SalesMode == 1 || SalesMode == 2 ? QStringLiteral("ypck") : QStringLiteral("ypRk");
    // Any number of printed rows: their ids go through a temporary table, not one value each.
    Db::Transaction tx;
    const Db::IdSet printed(ids);
    Db::exec(QStringLiteral("UPDATE %1 SET 单据号 = ? WHERE ID IN (%2) AND ifnull(单据号, '') = ''").arg(table, printed.select()),
             { DefaultBillNo });
    tx.commit();
}

void Tfpreview::showPreview(QWidget *parent, std::function<void()> design)
{
    // The preview lays out its pages while it shows them, and stops when it is closed.
    RMReport1.releasePages();
    {
        ReportPreview preview(RMReport1, parent);
        if (design)
            preview.setDesignHandler(std::move(design));
        preview.exec();
    }
    RMReport1.releasePages();
}

void Tfpreview::release()
{
    RMDBDataSet1.clearFilter();
    RMDBDataSet1.clear();
    RMDBDataSet2.clearFilter();
    RMDBDataSet2.clear();
    RMReport1.releasePages();
#ifdef __GLIBC__
    // The pages of a long list are many small blocks; the heap hands them back to the system.
    malloc_trim(0);
#endif
}

QString NextBillNo(bool sales, const QDate &today)
{
    const QString prefix = (sales ? QStringLiteral("1") : QStringLiteral("2")) + today.toString(QStringLiteral("yyMMdd"));
    const QString table = sales ? QStringLiteral("ypck") : QStringLiteral("ypRk");
    // Numbers of another shape are passed over; the sequence goes on past 999 without reaching
    // into the next day's numbers.
    static const QRegularExpression shape(QStringLiteral("^\\d+$"));
    qlonglong largest = 0;
    for (const QString &no : Db::texts(QStringLiteral("SELECT DISTINCT 单据号 FROM %1 WHERE 单据号 LIKE ?").arg(table),
                                       { prefix + QLatin1Char('%') })) {
        const QString sequence = no.mid(prefix.size());
        if (!no.startsWith(prefix) || sequence.size() < 3 || !shape.match(sequence).hasMatch())
            continue;
        largest = qMax(largest, sequence.toLongLong());
    }
    return prefix + QStringLiteral("%1").arg(largest + 1, 3, 10, QLatin1Char('0'));
}

QString BillDateText(const QString &no, const QVariant &rowDate)
{
    // A number typed or imported in another form says nothing of its day: the row's date does.
    static const QRegularExpression ours(QStringLiteral("^[12](\\d\\d)(\\d\\d)(\\d\\d)\\d{3,}$"));
    const QRegularExpressionMatch m = ours.match(no);
    QDate day;
    if (m.hasMatch())
        day = QDate(2000 + m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    if (!day.isValid()) {
        day = rowDate.toDate();
        if (!day.isValid())
            day = QDate::fromString(rowDate.toString().trimmed().left(10), Qt::ISODate);
    }
    if (!day.isValid())
        return QStringLiteral("开单日期:年月日");
    return QStringLiteral("开单日期:") + day.toString(QStringLiteral("yy")) + QStringLiteral("年") + day.toString(QStringLiteral("MM"))
           + QStringLiteral("月") + day.toString(QStringLiteral("dd")) + QStringLiteral("日");
}

// Amounts on paper carry two decimals at least, like the other amounts of the bill, and every
// decimal the books hold.
static QString money(double v)
{
    return NumberText::figure(v, 2);
}

void FillArrearsMemos(Report &report, const QString &table, const QString &partnerColumn, const QString &partner,
                      const PrintedRows &printed)
{
    const QString total = QStringLiteral("SELECT ifnull(exact_sum(欠款金额), 0) FROM %1 WHERE %2 = ?").arg(table, partnerColumn);
    if (report.hasMemo(QStringLiteral("mwqqk"))) {
        QString before = total;
        QVariantList values{ partner };
        std::unique_ptr<Db::IdSet> excluded;
        if (!printed.ids.isEmpty()) {
            excluded = std::make_unique<Db::IdSet>(printed.ids);
            before += QStringLiteral(" AND ID NOT IN (%1)").arg(excluded->select());
        } else if (!printed.sql.isEmpty()) {
            // The whole list: its statement names the rows, none of them read here.
            before += QStringLiteral(" AND ID NOT IN (SELECT id FROM (%1))").arg(printed.sql);
            values << printed.values;
        }
        report.setMemoText(QStringLiteral("mwqqk"), money(Db::scalar(before, values).toDouble()));
    }
    if (report.hasMemo(QStringLiteral("Mljqk")))
        report.setMemoText(QStringLiteral("Mljqk"), money(Db::scalar(total, { partner }).toDouble()));
}

void FillStockMemos(Report &report, const MainState &s)
{
    const QString sales = s.FilterCaption + s.SalesPeriodCaption;
    const struct {
        const char *key;
        QString caption;
        const char *field;
    } memos[] = {
        { "ckjhs", s.WarehouseCaption + QStringLiteral("进货数"), "仓库进货数量" },
        { "ckjhje", s.WarehouseCaption + QStringLiteral("进货金额"), "仓库进货金额" },
        { "jhs", s.PeriodCaption + QStringLiteral("进货数"), "进货数量" },
        { "jhje", s.PeriodCaption + QStringLiteral("进货金额"), "进货金额" },
        { "ckchs", s.WarehouseCaption + QStringLiteral("出货数"), "仓库出货数量" },
        { "ckchje", s.WarehouseCaption + QStringLiteral("出货金额"), "仓库出货金额" },
        { "chs", sales + QStringLiteral("出货数"), "出货数量" },
        { "chje", sales + QStringLiteral("出货金额"), "出货金额" },
        { "ckdrs", s.WarehouseCaption + QStringLiteral("累计调入数"), "仓库调入数量" },
        { "drs", s.PeriodCaption + QStringLiteral("调入数"), "调入数量" },
        { "ckdcs", s.WarehouseCaption + QStringLiteral("累计调出数"), "仓库调出数量" },
        { "dcs", s.PeriodCaption + QStringLiteral("调出数"), "调出数量" },
        { "kcs", s.WarehouseCaption + QStringLiteral("库存数"), "仓库库存数" },
        { "kcje", s.WarehouseCaption + QStringLiteral("库存金额"), "仓库库存金额" },
        { "cklr", s.WarehouseCaption + QStringLiteral("利润"), "仓库利润" },
        { "lr", sales + QStringLiteral("利润"), "利润" },
        { "ckxscb", s.WarehouseCaption + QStringLiteral("销售成本"), "仓库销售成本" },
        { "xscb", sales + QStringLiteral("销售成本"), "销售成本" },
    };
    for (const auto &m : memos) {
        const QString key = QString::fromLatin1(m.key);
        const QString field = QString::fromUtf8(m.field);
        if (report.hasMemo(key))
            report.setMemoText(key, m.caption);
        if (report.hasMemo(QStringLiteral("v") + key))
            report.setMemoText(QStringLiteral("v") + key, QStringLiteral("[RMDBDataSet1.\"%1\"]").arg(field));
        if (report.hasMemo(QStringLiteral("hj") + key))
            report.setMemoText(QStringLiteral("hj") + key, QStringLiteral("[Sum([RMDBDataSet1.\"%1\"])]").arg(field));
    }
}

void ReportPrint(const ReportPrintJob &job, const MainState &state, QWidget *parent)
{
    Tfpreview &host = fpreview();
    const AfterPrint release([&host] { host.release(); });
    host.PurchaseMode = 0;
    host.SalesMode = 0;
    host.DefaultBillNo.clear();
    // The rows are read from the statement as the pages are laid out; the host keeps no copy.
    host.RMDBDataSet1.setQuery(job.sql, job.values);
    host.RMDBDataSet1.setFilter(job.filter);
    host.RMDBDataSet2.clear();
    if (!host.loadTemplate(job.file))
        return;
    Report &report = host.RMReport1;
    // Without a chosen row the whole list prints, and all of it is left out of the arrears before.
    if (!job.table.isEmpty())
        FillArrearsMemos(report, job.table, job.partnerColumn, job.partner,
                         job.excludedIds.isEmpty() ? PrintedRows{ {}, job.sql, job.values } : PrintedRows{ job.excludedIds, {}, {} });
    FillStockMemos(report, state);
    host.fillHeaderMemos(job.title, state.UserDisplayName);
    host.showPreview(parent, ReportDesigner::designHandler(report, {}, parent));
}
