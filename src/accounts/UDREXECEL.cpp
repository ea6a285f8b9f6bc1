// 导入Execel: choosing the workbook, the field memo, the run with its progress, the sample
// workbook and the report shown after each run.
#include "accounts/UDREXECEL.h"

#include "Errors.h"
#include "accounts/UDRBG.h"
#include "data/OLEExpExcel.h"
#include "excel/Workbook.h"
#include "prompt/Guard.h"
#include "prompt/Prompt.h"
#include "shell/SheetHost.h"
#include "widgets/Forms.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScopeGuard>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

using Forms::named;

namespace {

// A guarded pointer: it reads as null once the dialog is destroyed, for instance with its parent,
// so windowFor then makes a new one rather than using a dangling window.
QPointer<TFrmDREXECEL> g_window;

// The one window, made on first use under the host's window, with its report window.
TFrmDREXECEL *windowFor(SheetHost &host)
{
    // A window made under an earlier host parent is dropped and remade under the current one; its
    // destructor takes its report window with it.
    if (g_window && g_window->parentWidget() != host.dialogParent())
        delete g_window;
    if (!g_window)
        g_window = new TFrmDREXECEL(host.dialogParent());
    return g_window;
}

// For example, 120 rows read and 37 stored give "已读取 120 行，已导入 37 行".
QString rowsText(int read, int stored) { return QStringLiteral("已读取 %1 行，已导入 %2 行").arg(read).arg(stored); }

} // namespace

// The target is set before each exec so that FormShow, run when the window is shown, lists the
// fields of this source. The result is Accepted only when showOutcome calls accept() after a
// complete run.
bool ExcelImport(SheetHost &host, ImportSource source)
{
    TFrmDREXECEL *window = windowFor(host);
    window->setTarget(TargetFor(source, host.S));
    return window->exec() == QDialog::Accepted;
}

TFrmDREXECEL::TFrmDREXECEL(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmDREXECEL"));
    setWindowTitle(QStringLiteral("导入Execel"));
    resize(620, 400);
    // The report window is parented to the host's window, not to this dialog, so Qt would not
    // delete it with the dialog; the destructor does.
    ReportWindow = new TFrmDRBG(parent);
    buildControls();
    layOut();
    connectHandlers();
}

TFrmDREXECEL::~TFrmDREXECEL()
{
    // Its parent may have taken it already; otherwise each window made would leave one behind.
    delete ReportWindow;
}

void TFrmDREXECEL::buildControls()
{
    PathBox = Forms::lineEdit(this, "EDDATAPATH");
    // Only ChooseClick fills the path, and it is also what enables 导入.
    PathBox->setReadOnly(true);
    ChooseButton = Forms::button(this, "spSkinButton1", QStringLiteral("选择"));
    ImportButton = Forms::button(this, "BtDRExc", QStringLiteral("导入"));
    SampleButton = Forms::button(this, "EXCELDEMO", QStringLiteral("EXCEL参考样式"));
    ReportsButton = Forms::button(this, "BTDRBG", QStringLiteral("导入报告"));
    CloseButton = Forms::button(this, "spSkinButton11", QStringLiteral("关闭"));
    CancelButton = Forms::button(this, "BtCancel", QStringLiteral("取消"));
    // It stays disabled until setRunning(true) starts a run.
    CancelButton->setEnabled(false);
    Gauge = named(new QProgressBar(this), QStringLiteral("PBar"));
    ProgressLabel = named(new QLabel(QStringLiteral("导入进度:"), this), QStringLiteral("lbarts"));
    ProgressLabel->setBuddy(Gauge);
    RowsLabel = named(new QLabel(this), QStringLiteral("lbrows"));
    FieldsMemo = named(new QPlainTextEdit(this), QStringLiteral("DRMEMO"));
    FieldsMemo->setReadOnly(true);
}

void TFrmDREXECEL::layOut()
{
    auto *memoLabel = new QLabel(QStringLiteral("注意要导入的EXCEL文件中须含有以下字段名："), this);
    memoLabel->setBuddy(FieldsMemo);
    auto *hint = new QLabel(QStringLiteral("提示1：带*号表示EXCEL内必须含有此字段；2：EXCEL中各字段先后顺序可不区分"), this);
    hint->setWordWrap(true);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(Forms::captionedRow(this, QStringLiteral("EXCEL文件"), PathBox, { ChooseButton }));
    auto *progressRow = new QHBoxLayout;
    progressRow->addWidget(ProgressLabel);
    progressRow->addWidget(Gauge, 1);
    progressRow->addWidget(CancelButton);
    layout->addLayout(progressRow);
    layout->addWidget(RowsLabel);
    layout->addWidget(memoLabel);
    layout->addWidget(FieldsMemo, 1);
    layout->addWidget(hint);
    layout->addLayout(Forms::buttonRow({ ImportButton, SampleButton, ReportsButton, CloseButton }));
}

void TFrmDREXECEL::connectHandlers()
{
    Guard::connect(ChooseButton, &QPushButton::clicked, this, [this] { ChooseClick(); });
    Guard::connect(ImportButton, &QPushButton::clicked, this, [this] { ImportClick(); });
    Guard::connect(SampleButton, &QPushButton::clicked, this, [this] { SampleClick(); });
    Guard::connect(ReportsButton, &QPushButton::clicked, this, [this] { ReportsClick(); });
    Guard::connect(CancelButton, &QPushButton::clicked, this, [this] { CancelClick(); });
    // 关闭 goes through reject(), the same way Esc and the close box do.
    Guard::connect(CloseButton, &QPushButton::clicked, this, [this] { reject(); });
}

void TFrmDREXECEL::setTarget(const ImportTarget &target) { m_target = target; }

void TFrmDREXECEL::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A spontaneous show comes from the window system, for instance when a minimized window is
    // restored; only a show made by the program resets the form, so restoring the window keeps the
    // chosen file.
    if (!event->spontaneous())
        Guard::run([this] { FormShow(); });
}

void TFrmDREXECEL::reject()
{
    // Closing in the middle of a run would leave it writing behind a closed window: Esc and
    // the window's close box stop the run instead, as 取消 does.
    if (m_running)
        CancelClick();
    else
        QDialog::reject();
}

void TFrmDREXECEL::CancelClick()
{
    // Cancelling only sets the flag. The progress callbacks in readWorkbook and runImport return
    // its negation, so the work stops at its next callback.
    if (!m_running)
        return;
    m_cancelRequested = true;
    CancelButton->setEnabled(false);
    RowsLabel->setText(QStringLiteral("正在取消导入……"));
}

void TFrmDREXECEL::setRunning(bool running)
{
    // 导入 is only disabled here. Each way a run can end decides for itself whether to enable it
    // again: cancel, a file error and a complete run do, while Stopped and Aborted leave it off
    // until a file is chosen again.
    m_running = running;
    for (QPushButton *b : { ChooseButton, SampleButton, ReportsButton, CloseButton })
        b->setEnabled(!running);
    CancelButton->setEnabled(running);
    if (running)
        ImportButton->setEnabled(false);
}

void TFrmDREXECEL::FormShow()
{
    // Each opening starts without a file, so 导入 is off until 选择 succeeds.
    PathBox->clear();
    ImportButton->setEnabled(false);
    Gauge->setValue(0);
    ProgressLabel->setText(QStringLiteral("导入进度:"));
    RowsLabel->clear();
    FieldsMemo->setPlainText(FieldMemo(m_target.Fields));
}

void TFrmDREXECEL::ChooseClick()
{
    const QString path = Prompt::openFileName(QStringLiteral("选择EXCEL文件"), QString(),
                                              QStringLiteral("Excel文件 (*.xls *.xlsx *.ods)"), this);
    // An empty path means the file prompt was dismissed; the earlier choice and the state of 导入
    // stay as they were.
    if (path.isEmpty())
        return;
    PathBox->setText(path);
    ImportButton->setEnabled(true);
    Gauge->setValue(0);
}

void TFrmDREXECEL::ImportClick()
{
    const QString path = PathBox->text();
    if (path.isEmpty()) {
        Prompt::inform(QStringLiteral("请先选择您要导入的EXCEL文件"));
        return;
    }
    // Cleared first, so a cancel from an earlier run cannot stop this one at its first callback.
    m_cancelRequested = false;
    setRunning(true);
    // However the run ends, an error box included, the buttons come back.
    const auto done = qScopeGuard([this] {
        if (m_running)
            setRunning(false);
    });
    // No sheet means the user has already been told, and endRun or showCancelled has reset the
    // controls.
    const std::optional<Workbook::Sheet> sheet = readWorkbook(path);
    if (!sheet)
        return;
    runImport(*sheet, path);
    // The count of rows read goes on to the final label, since m_outcome only counts the rows
    // written.
    showOutcome(sheet->rows);
}

void TFrmDREXECEL::endRun()
{
    // This puts the gauge back from the busy mode (0, 0) that readWorkbook sets to an ordinary
    // range.
    Gauge->setRange(0, 100);
    Gauge->setValue(0);
    RowsLabel->clear();
    setRunning(false);
}

void TFrmDREXECEL::showCancelled()
{
    endRun();
    // The file is kept, so the same file can be imported again without choosing it anew.
    ImportButton->setEnabled(true);
    // Resetting the outcome means lastOutcome reports Cancelled even when the cancel came while
    // reading, before RunImport set anything.
    m_outcome = ImportOutcome{};
    m_outcome.kind = ImportOutcome::Kind::Cancelled;
    m_outcome.message = QStringLiteral("导入已取消，没有导入任何记录。");
    Prompt::inform(m_outcome.message);
}

// The workbook is read in another process; the window answers and shows the rows read. None
// when the reading was cancelled or failed, which the user has been told.
std::optional<Workbook::Sheet> TFrmDREXECEL::readWorkbook(const QString &path)
{
    // A range of (0, 0) shows a busy gauge, because the row count is not known until reading ends.
    Gauge->setRange(0, 0);
    RowsLabel->setText(QStringLiteral("正在读取EXCEL文件……"));
    Workbook::Sheet sheet;
    try {
        // Starting at -1 makes the first callback write the label even at 0 rows; after that the
        // label only changes when the count does.
        int shown = -1;
        sheet = Workbook::readFirstSheet(path, [&](int rows) {
            if (rows != shown) {
                shown = rows;
                RowsLabel->setText(QStringLiteral("正在读取EXCEL文件：已读取 %1 行").arg(rows));
            }
            // Processing events here lets a click on 取消 reach CancelClick while reading goes on.
            QApplication::processEvents();
            return !m_cancelRequested;
        });
    } catch (const Workbook::Cancelled &) {
        showCancelled();
        return std::nullopt;
    } catch (const FileError &e) {
        endRun();
        Prompt::warn(e.text());
        ImportButton->setEnabled(true);
        return std::nullopt;
    }
    // If the flag was set but reading returned normally, the run still ends here, before anything
    // is imported.
    if (m_cancelRequested) {
        showCancelled();
        return std::nullopt;
    }
    return sheet;
}

void TFrmDREXECEL::runImport(const Workbook::Sheet &sheet, const QString &path)
{
    // For example, 250 rows and 14 fields give 250 × 100 + 14 = 25014. RunImport first advances by
    // the exact header matches and then by 100 for each row after the header.
    Gauge->setRange(0, ProgressMaximum(sheet, m_target));
    Gauge->setValue(0);
    const int rowsRead = sheet.rows;
    RowsLabel->setText(rowsText(rowsRead, 0));
    QElapsedTimer sinceRepaint;
    sinceRepaint.start();
    m_outcome = RunImport(sheet, m_target, path, [&](const ImportProgress &at) {
        // The value is clamped so the gauge never gets one past its maximum.
        Gauge->setValue(qMin(at.position, Gauge->maximum()));
        // The gauge repaints and the window answers (取消 included) while a long import runs.
        if (sinceRepaint.elapsed() >= 50) {
            RowsLabel->setText(rowsText(rowsRead, at.rowsStored));
            QApplication::processEvents();
            sinceRepaint.restart();
        }
        // False makes the run throw Stop; its transaction is undone, and it returns a Cancelled
        // outcome with no report.
        return !m_cancelRequested;
    });
}

void TFrmDREXECEL::showOutcome(int rowsRead)
{
    switch (m_outcome.kind) {
    case ImportOutcome::Kind::Cancelled:
        // The run was stopped from its progress callback; none of its rows remain.
        showCancelled();
        break;
    case ImportOutcome::Kind::Stopped:
    case ImportOutcome::Kind::Aborted:
        setRunning(false);
        RowsLabel->clear();
        Prompt::inform(m_outcome.message);
        Gauge->setValue(0);
        // Only an aborted run has a newly written report to show. It names the row and the field
        // that stopped the run.
        if (m_outcome.kind == ImportOutcome::Kind::Aborted)
            ReportWindow->ShowNewest();
        break;
    case ImportOutcome::Kind::Complete:
        setRunning(false);
        // The gauge is filled to its maximum even when the last position reported fell short of
        // it.
        Gauge->setValue(Gauge->maximum());
        ProgressLabel->setText(QStringLiteral("导入完成"));
        RowsLabel->setText(rowsText(rowsRead, m_outcome.written));
        Prompt::inform(m_outcome.message);
        ReportWindow->ShowNewest();
        ImportButton->setEnabled(true);
        // Accept ends exec with Accepted, so ExcelImport returns true and the sheet lists its rows
        // again.
        accept();
        break;
    }
}

// The sample shows one row of the target table under the titles the workbook must use. For goods,
// it is a row of the sign that matches the current mode, returns or not.
void TFrmDREXECEL::SampleClick() { ShowRowsInExcel(m_target.TargetTitle, SampleSQL(m_target)); }

void TFrmDREXECEL::ReportsClick() { ReportWindow->ShowList(); }
