// The bill and report prints of the purchase and sales sheets, and the bill designer: the
// template of the sheet's side and mode, the rows of its list and the memos they need.
#include "ledger/ULedgerPrint.h"

#include "db/Db.h"
#include "grid/DataGrid.h"
#include "data/Udjdy.h"
#include "ledger/ULedgerSide.h"
#include "report/ReportDesigner.h"
#include "shell/MainState.h"

#include <QSet>
#include <optional>

namespace {

struct BillKind {
    bool sales;
    QString file;
    QString title;
};

// The bill of the sheet's side in its mode; none outside the ledger modes.
std::optional<BillKind> billKind(bool purchase, int mode)
{
    const LedgerSide &side = Side(purchase);
    if (mode == 1)
        return BillKind{ !purchase, side.text(side.goodsBill), side.text(side.goodsBillTitle) };
    if (mode == 2)
        return BillKind{ !purchase, side.text(side.returnBill), side.text(side.returnBillTitle) };
    return std::nullopt;
}

// Older sales bill templates multiplied price and quantity; they now print the stored totals.
void rewriteSalesBill(Report &report)
{
    struct Rule {
        const char *memo;
        bool whole;
        const char *match;
        const char *text;
    };
    const Rule rules[] = {
        { "Memo19", true, "[RMDBDataSet1.\"出货单价\"*RMDBDataSet1.\"出货数量\"]", "[RMDBDataSet1.\"合计\"]" },
        { "hj", true, "[Sum(RMDBDataSet1.\"出货单价\"*RMDBDataSet1.\"出货数量\")]", "[Sum(RMDBDataSet1.\"合计\")]" },
        { "Memo32", true, "[CurrToBigNum(Sum(RMDBDataSet1.\"出货单价\"*RMDBDataSet1.\"出货数量\"))]",
          "[CurrToBigNum(Sum(RMDBDataSet1.\"合计\"))]" },
        { "Memo26", false, "[Sum(RMDBDataSet1.\"合计\",MasterData1)", "[Sum(RMDBDataSet1.\"已付金额\",MasterData1)]" },
        { "Memo48", false, "已付", "合计" },
        { "Memo30", false, "已付", "合计" },
        { "Memo33", false, "已付", "合计金额大写" },
        { "Memo22", false, "应付", "已付金额" },
    };
    for (const Rule &r : rules) {
        const QString name = QString::fromLatin1(r.memo);
        if (!report.hasMemo(name))
            continue;
        const QString text = report.memoText(name).trimmed();
        const QString match = QString::fromUtf8(r.match);
        if (r.whole ? text == match : text.contains(match)) {
            report.setMemoText(name, QString::fromUtf8(r.text));
            report.save();
        }
    }
}

ReportDataSet::Filter chosenRows(const QVariantList &ids)
{
    QSet<qlonglong> chosen;
    for (const QVariant &id : ids)
        chosen.insert(id.toLongLong());
    return [chosen](const ReportDataSet::Row &r) { return chosen.contains(r.value(QStringLiteral("id")).toLongLong()); };
}

} // namespace

namespace {

// The host takes the side and mode of the sheet whose button was pressed: bill numbers and the
// partner block go by this side only. The rows of the list, as it shows them in the order a title
// click gave them, filtered to the chosen ones; and this side's partners.
void fillHost(Tfpreview &host, const LedgerPrintSource &source)
{
    host.PurchaseMode = source.purchase ? source.mode : 0;
    host.SalesMode = source.purchase ? 0 : source.mode;
    DataGrid *grid = source.grid;
    host.RMDBDataSet1.clear();
    host.RMDBDataSet1.clearFilter();
    // The rows are read from the list's statement as they print; the host keeps no copy.
    if (!grid->sql().isEmpty())
        host.RMDBDataSet1.setQuery(grid->statement(), grid->values());
    if (!source.chosenIds.isEmpty())
        host.RMDBDataSet1.setFilter(chosenRows(source.chosenIds));
    Db::Query partners(QStringLiteral("SELECT * FROM KhGHS WHERE Peotype = ?"), { Side(source.purchase).partnerType });
    partners.exec();
    host.RMDBDataSet2.fill(partners.raw());
    host.RMDBDataSet2.clearFilter();
}

// Runs `use` on the preview host once it holds the rows of the sheet's list and the bill of its
// side and mode; however it ends, the host shows every row again and the sheet refreshes.
void withBill(const LedgerPrintSource &source, const BillKind &kind, const std::function<void(Tfpreview &)> &use)
{
    Tfpreview &host = fpreview();
    const AfterPrint refresh([&host, &source] {
        host.release();
        source.refresh();
    });
    fillHost(host, source);
    if (host.loadTemplate(kind.file))
        use(host);
}

} // namespace

void PrintLedgerBill(const LedgerPrintSource &source)
{
    const auto kind = billKind(source.purchase, source.mode);
    if (!kind || source.grid->sql().isEmpty())
        return;
    // The chosen rows make the bill, one clicked row too; nothing chosen since the load prints the whole list.
    withBill(source, *kind, [&](Tfpreview &host) {
        const MainState &state = *source.state;
        Report &report = host.RMReport1;
        // The partner's arrears before this bill (without every printed row) and in total.
        const LedgerSide &side = Side(source.purchase);
        FillArrearsMemos(report, side.text(side.table), side.text(side.partnerColumn), source.partner,
                         source.chosenIds.isEmpty() ? PrintedRows{ {}, source.grid->statement(), source.grid->values() }
                                                    : PrintedRows{ source.chosenIds, {}, {} });
        host.fillHeaderMemos(kind->title, state.UserDisplayName);
        if (report.hasMemo(QStringLiteral("kdr")))
            report.setMemoText(QStringLiteral("kdr"), state.UserDisplayName);
        if (kind->file == QLatin1String("XSDJ.chm"))
            rewriteSalesBill(report);
        const bool numbered = report.hasMemo(QStringLiteral("MMDJH")) || report.hasMemo(QStringLiteral("MDJH"));
        host.DefaultBillNo = numbered ? NextBillNo(kind->sales, QDate::currentDate()) : QString();

        host.showPreview(source.parent, ReportDesigner::designHandler(report, {}, source.parent));
    });
}

void DesignLedgerBill(const LedgerPrintSource &source)
{
    const auto kind = billKind(source.purchase, source.mode);
    if (!kind)
        return;
    // The designer shows what the bill print would; its preview prints no bill, so no number may reach the rows.
    fpreview().DefaultBillNo.clear();
    withBill(source, *kind, [&](Tfpreview &host) {
        host.fillHeaderMemos(kind->title, source.state->UserDisplayName);
        ReportDesigner::designHandler(host.RMReport1, {}, source.parent)();
    });
}

void PrintLedgerReport(const LedgerPrintSource &source)
{
    if ((source.mode != 1 && source.mode != 2) || source.grid->sql().isEmpty())
        return;
    const LedgerSide &side = Side(source.purchase);
    const bool returns = source.mode == 2;
    DataGrid *grid = source.grid;
    ReportPrintJob job;
    job.file = side.text(returns ? side.returnReport : side.goodsReport);
    job.title = side.text(returns ? side.returnReportTitle : side.goodsReportTitle);
    job.sql = grid->statement();
    job.values = grid->values();
    // A report is of the list; only several chosen rows narrow it.
    if (source.chosenIds.size() > 1) {
        job.excludedIds = source.chosenIds;
        job.filter = chosenRows(job.excludedIds);
    }
    job.table = side.text(side.table);
    job.partnerColumn = side.text(side.partnerColumn);
    job.partner = source.partner;
    const AfterPrint refresh([&source] { source.refresh(); });
    ReportPrint(job, *source.state, source.parent);
}
