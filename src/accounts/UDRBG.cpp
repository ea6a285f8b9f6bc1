// 导入报告: writing a run's report row, and the window that lists, shows, deletes and prints them.
#include "accounts/UDRBG.h"

#include "db/Db.h"
#include "grid/ChosenRows.h"
#include "grid/DataGrid.h"
#include "grid/GridColumns.h"
#include "prompt/Guard.h"
#include "prompt/Prompt.h"
#include "widgets/Forms.h"

#include <QDateTime>
#include <QFont>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QVBoxLayout>

using Forms::named;

namespace ImportReports {

// Null details are stored as '' so that both detail columns hold text rather than NULL.
void Write(const QString &when, const QString &report, const QString &unknownDetail, const QString &failDetail)
{
    Db::exec(QStringLiteral("INSERT INTO DRBG (导入日期,导入报告,未知详情,失败详情) VALUES (?,?,?,?)"),
             { when, report, unknownDetail.isNull() ? QStringLiteral("") : unknownDetail,
               failDetail.isNull() ? QStringLiteral("") : failDetail });
}

QString ListSQL()
{
    return QStringLiteral("SELECT ID,导入日期,导入报告,未知详情,失败详情 FROM DRBG ORDER BY 导入日期 DESC, ID DESC");
}

// The blank line after the unknown part is added even when it is empty, so a failure reason always
// stands two lines below the report.
QStringList DetailLines(const QString &when, const QString &report, const QString &unknownDetail,
                        const QString &failDetail)
{
    if (when.isEmpty() && report.isEmpty())
        return {};
    QStringList lines{ QStringLiteral("导入时间:") + when, report, QString() };
    if (!unknownDetail.isEmpty())
        lines << QStringLiteral("导入不成功原因:") + unknownDetail;
    lines << QString();
    if (!failDetail.isEmpty())
        lines << QStringLiteral("失败记录原因:") + failDetail;
    return lines;
}

// The memo's line breaks become spaces so that its whole text prints as one line.
QStringList PrintLines(const QString &memoText, const QString &when, const QString &report,
                       const QString &unknownDetail, const QString &failDetail)
{
    QString memoLine = memoText;
    memoLine.replace(QLatin1Char('\n'), QLatin1Char(' '));
    QStringList lines{ QStringLiteral("-----------导入报告------------------------"), memoLine,
                       QStringLiteral("导入时间:") + when, report };
    if (!unknownDetail.isEmpty())
        lines << QStringLiteral("导入不成功原因:") + unknownDetail;
    if (!failDetail.isEmpty())
        lines << QStringLiteral("失败记录原因:") + failDetail;
    return lines;
}

bool PrintOn(QPagedPaintDevice *device, const QStringList &lines)
{
    QPainter painter;
    // Fails without drawing when no device is given or painting cannot begin.
    if (!device || !painter.begin(device))
        return false;
    QFont font(QStringLiteral("Microsoft Sans Serif"), 10);
    painter.setFont(font);
    const QFontMetrics metrics(painter.font(), device);
    const int width = device->width();
    const int bottom = device->height();
    // A blank line's worth above the first line and between the lines, as the fixed heights
    // of 20, 50, 80 ... left on the paper the report was first laid out for.
    const int gap = metrics.lineSpacing() / 2;
    int y = metrics.lineSpacing();
    for (const QString &line : lines) {
        // The measuring box is far taller than any page, so the height returned is that of the
        // line wrapped at the page width.
        const QRect needed = metrics.boundingRect(QRect(0, 0, width, 1 << 20), Qt::TextWrapAnywhere, line);
        // A new page starts only when the line is not already at the top, so a line taller than a
        // page is drawn where it is instead of forcing endless empty pages.
        if (y + needed.height() > bottom && y > metrics.lineSpacing()) {
            if (!device->newPage())
                return false;
            y = metrics.lineSpacing();
        }
        painter.drawText(QRect(1, y, width - 1, needed.height()), Qt::TextWrapAnywhere, line);
        // Each line advances at least one line height, so an empty line still leaves its space.
        y += qMax(needed.height(), metrics.lineSpacing()) + gap;
    }
    return painter.end();
}

} // namespace ImportReports

namespace {

// Shared by every TFrmDRBG. When null, PrintClick uses a real printer.
QPagedPaintDevice *g_printDevice = nullptr;

// The report a row of the list stands for: its date and text and its two details.
struct ShownReport {
    QString when, report, unknownDetail, failDetail;
};

// A negative row gives empty strings, which make DetailLines return no lines.
ShownReport reportAt(const DataGrid &grid, int row)
{
    if (row < 0)
        return {};
    return { grid.value(row, QStringLiteral("导入日期")).toString(), grid.value(row, QStringLiteral("导入报告")).toString(),
             grid.value(row, QStringLiteral("未知详情")).toString(), grid.value(row, QStringLiteral("失败详情")).toString() };
}

} // namespace

void TFrmDRBG::setPrintDevice(QPagedPaintDevice *device) { g_printDevice = device; }

TFrmDRBG::TFrmDRBG(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmDRBG"));
    setWindowTitle(QStringLiteral("导入报告"));
    resize(760, 520);
    ReportGrid = named(new DataGrid(this), QStringLiteral("DgDRBB"));
    // ID identifies a row for DeleteClick's removal.
    ReportGrid->setKeyField(QStringLiteral("ID"));
    DetailMemo = named(new QPlainTextEdit(this), QStringLiteral("Memo1"));
    DetailMemo->setReadOnly(true);
    PrintButton = Forms::button(this, "btxfprint", QStringLiteral("打印"));
    DeleteButton = Forms::button(this, "Btdel", QStringLiteral("删除记录"));
    CloseButton = Forms::button(this, "spSkinButton2", QStringLiteral("关闭"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(ReportGrid, 3);
    layout->addWidget(DetailMemo, 2);
    layout->addLayout(Forms::buttonRow({ PrintButton, DeleteButton, CloseButton }));

    Guard::connect(ReportGrid, &DataGrid::cellClicked, this, [this](int row) { RowClick(row); });
    Guard::connect(DeleteButton, &QPushButton::clicked, this, [this] { DeleteClick(); });
    Guard::connect(PrintButton, &QPushButton::clicked, this, [this] { PrintClick(); });
    Guard::connect(CloseButton, &QPushButton::clicked, this, [this] { reject(); });
}

// The memo and the selection are cleared first, so nothing from before stays if the reloaded list
// is empty and the current row is negative.
void TFrmDRBG::LoadList()
{
    DetailMemo->clear();
    m_selectedId.clear();
    ReportGrid->setColumns({ hiddenColumn("ID"), gridColumn("导入日期", 200), gridColumn("导入报告", 500), hiddenColumn("未知详情"),
                             hiddenColumn("失败详情") });
    ReportGrid->setQuery(ImportReports::ListSQL());
    RowClick(ReportGrid->currentRow());
}

void TFrmDRBG::RowClick(int row)
{
    DetailMemo->clear();
    if (row < 0) {
        m_selectedId.clear();
        return;
    }
    m_selectedId = ReportGrid->value(row, QStringLiteral("ID")).toString();
    const ShownReport r = reportAt(*ReportGrid, row);
    DetailMemo->setPlainText(ImportReports::DetailLines(r.when, r.report, r.unknownDetail, r.failDetail).join(QLatin1Char('\n')));
}

void TFrmDRBG::ShowList() { showWithList(true); }

void TFrmDRBG::ShowNewest() { showWithList(false); }

// ShowNewest hides the list and the delete button but still loads it; the details shown are those
// of the grid's current row after the newest-first load. exec blocks until the dialog closes.
void TFrmDRBG::showWithList(bool list)
{
    ReportGrid->setVisible(list);
    DeleteButton->setVisible(list);
    LoadList();
    exec();
}

void TFrmDRBG::DeleteClick()
{
    // With no report chosen there is nothing to delete.
    if (m_selectedId.isEmpty()) {
        Prompt::inform(QStringLiteral("当前表记录为空。"));
        return;
    }
    // When the chosen rows are not deleted, this returns with no message and the list is
    // unchanged.
    if (!ChosenRows::deleteChosen(*ReportGrid, QStringLiteral("ID"), m_selectedId.toLongLong(), QStringLiteral("DRBG"), QStringLiteral("ID")))
        return;
    Prompt::inform(QStringLiteral("删除记录成功！"));
    ReportGrid->reload();
    // After the reload, the details and the selection follow whichever row is now current.
    RowClick(ReportGrid->currentRow());
}

void TFrmDRBG::PrintClick()
{
    // The print takes the grid's current row and the memo's text, not m_selectedId.
    const ShownReport r = reportAt(*ReportGrid, ReportGrid->currentRow());
    const QStringList lines = ImportReports::PrintLines(DetailMemo->toPlainText(), r.when, r.report, r.unknownDetail, r.failDetail);
    bool printed = false;
    if (g_printDevice) {
        printed = ImportReports::PrintOn(g_printDevice, lines);
    } else {
        QPrinter printer(QPrinter::HighResolution);
        // isValid is checked first so that painting is never started on an unusable printer;
        // either failure ends in the warning below.
        printed = printer.isValid() && ImportReports::PrintOn(&printer, lines);
    }
    if (!printed)
        Prompt::warn(QStringLiteral("打印失败，请检查打印机！"));
}
