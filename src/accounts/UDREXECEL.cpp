// 导入Execel: choosing the workbook, the field memo, the run with its progress, the sample
// workbook and the report shown after each run.
#include "accounts/UDREXECEL.h"

#include "Errors.h"
#include "accounts/UDRBG.h"
#include "common/OLEExpExcel.h"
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
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

using Forms::named;

namespace {
QPointer<TFrmDREXECEL> g_window;
}

TFrmDREXECEL *TFrmDREXECEL::instance(SheetHost &host)
{
    if (g_window && g_window->parentWidget() != host.dialogParent())
        delete g_window;
    if (!g_window)
        g_window = new TFrmDREXECEL(host.dialogParent());
    return g_window;
}

TFrmDREXECEL::~TFrmDREXECEL()
{
    // Its parent may have taken it already; otherwise each window made would leave one behind.
    delete ReportWindow;
}

bool ExcelImport(SheetHost &host, ImportSource source)
{
    TFrmDREXECEL *window = TFrmDREXECEL::instance(host);
    window->setTarget(TargetFor(source, host.S));
    return window->exec() == QDialog::Accepted;
}

TFrmDREXECEL::TFrmDREXECEL(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmDREXECEL"));
    setWindowTitle(QStringLiteral("导入Execel"));
    resize(620, 400);
    ReportWindow = new TFrmDRBG(parent);

    EDDATAPATH = named(new QLineEdit(this), QStringLiteral("EDDATAPATH"));
    EDDATAPATH->setReadOnly(true);
    spSkinButton1 = Forms::button(this, "spSkinButton1", QStringLiteral("选择"));
    BtDRExc = Forms::button(this, "BtDRExc", QStringLiteral("导入"));
    EXCELDEMO = Forms::button(this, "EXCELDEMO", QStringLiteral("EXCEL参考样式"));
    BTDRBG = Forms::button(this, "BTDRBG", QStringLiteral("导入报告"));
    spSkinButton11 = Forms::button(this, "spSkinButton11", QStringLiteral("关闭"));
    BtCancel = Forms::button(this, "BtCancel", QStringLiteral("取消"));
    BtCancel->setEnabled(false);
    PBar = named(new QProgressBar(this), QStringLiteral("PBar"));
    lbarts = named(new QLabel(QStringLiteral("导入进度:"), this), QStringLiteral("lbarts"));
    lbarts->setBuddy(PBar);
    lbrows = named(new QLabel(this), QStringLiteral("lbrows"));
    DRMEMO = named(new QPlainTextEdit(this), QStringLiteral("DRMEMO"));
    DRMEMO->setReadOnly(true);

    auto *fileLabel = new QLabel(QStringLiteral("EXCEL文件"), this);
    fileLabel->setBuddy(EDDATAPATH);
    auto *memoLabel = new QLabel(QStringLiteral("注意要导入的EXCEL文件中须含有以下字段名："), this);
    memoLabel->setBuddy(DRMEMO);
    auto *hint = new QLabel(QStringLiteral("提示1：带*号表示EXCEL内必须含有此字段；2：EXCEL中各字段先后顺序可不区分"), this);
    hint->setWordWrap(true);

    auto *layout = new QVBoxLayout(this);
    auto *fileRow = new QHBoxLayout;
    fileRow->addWidget(fileLabel);
    fileRow->addWidget(EDDATAPATH, 1);
    fileRow->addWidget(spSkinButton1);
    layout->addLayout(fileRow);
    auto *progressRow = new QHBoxLayout;
    progressRow->addWidget(lbarts);
    progressRow->addWidget(PBar, 1);
    progressRow->addWidget(BtCancel);
    layout->addLayout(progressRow);
    layout->addWidget(lbrows);
    layout->addWidget(memoLabel);
    layout->addWidget(DRMEMO, 1);
    layout->addWidget(hint);
    layout->addLayout(Forms::buttonRow({ BtDRExc, EXCELDEMO, BTDRBG, spSkinButton11 }));

    Guard::connect(spSkinButton1, &QPushButton::clicked, this, [this] { spSkinButton1Click(); });
    Guard::connect(BtDRExc, &QPushButton::clicked, this, [this] { BtDRExcClick(); });
    Guard::connect(EXCELDEMO, &QPushButton::clicked, this, [this] { EXCELDEMOClick(); });
    Guard::connect(BTDRBG, &QPushButton::clicked, this, [this] { BTDRBGClick(); });
    Guard::connect(BtCancel, &QPushButton::clicked, this, [this] { BtCancelClick(); });
    Guard::connect(spSkinButton11, &QPushButton::clicked, this, [this] { reject(); });
}

void TFrmDREXECEL::setTarget(const ImportTarget &target)
{
    TargetSQL = target.TargetSQL;
    TargetTitle = target.TargetTitle;
    PartnerType = target.PartnerType;
    NegateReturns = target.NegateReturns;
    LedgerImport = target.LedgerImport;
}

ImportTarget TFrmDREXECEL::target() const
{
    ImportTarget t;
    t.TargetSQL = TargetSQL;
    t.TargetTitle = TargetTitle;
    t.PartnerType = PartnerType;
    t.NegateReturns = NegateReturns;
    t.LedgerImport = LedgerImport;
    return t;
}

void TFrmDREXECEL::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        Guard::run([this] { FormShow(); });
}

void TFrmDREXECEL::reject()
{
    // Closing in the middle of a run would leave it writing behind a closed window: Esc and
    // the window's close box stop the run instead, as 取消 does.
    if (m_running)
        BtCancelClick();
    else
        QDialog::reject();
}

void TFrmDREXECEL::BtCancelClick()
{
    if (!m_running)
        return;
    m_cancelRequested = true;
    BtCancel->setEnabled(false);
    lbrows->setText(QStringLiteral("正在取消导入……"));
}

void TFrmDREXECEL::setRunning(bool running)
{
    m_running = running;
    for (QPushButton *b : { spSkinButton1, EXCELDEMO, BTDRBG, spSkinButton11 })
        b->setEnabled(!running);
    BtCancel->setEnabled(running);
    if (running)
        BtDRExc->setEnabled(false);
}

void TFrmDREXECEL::FormShow()
{
    EDDATAPATH->clear();
    BtDRExc->setEnabled(false);
    PBar->setValue(0);
    lbarts->setText(QStringLiteral("导入进度:"));
    lbrows->clear();
    TargetFields = DescribeTarget(TargetSQL).names();
    DRMEMO->setPlainText(FieldMemo(TargetFields));
}

void TFrmDREXECEL::spSkinButton1Click()
{
    const QString path = Prompt::openFileName(QStringLiteral("选择EXCEL文件"), QString(),
                                              QStringLiteral("Excel文件 (*.xls *.xlsx *.ods)"), this);
    if (path.isEmpty())
        return;
    EDDATAPATH->setText(path);
    BtDRExc->setEnabled(true);
    PBar->setValue(0);
}

void TFrmDREXECEL::BtDRExcClick()
{
    const QString path = EDDATAPATH->text();
    if (path.isEmpty()) {
        Prompt::inform(QStringLiteral("请先选择您要导入的EXCEL文件"));
        return;
    }
    m_cancelRequested = false;
    setRunning(true);
    struct Done {
        TFrmDREXECEL *window;
        ~Done()
        {
            if (window->m_running)
                window->setRunning(false);
        }
    } done{ this };
    auto cancelled = [this] {
        PBar->setRange(0, 100);
        PBar->setValue(0);
        lbrows->clear();
        setRunning(false);
        BtDRExc->setEnabled(true);
        m_outcome = ImportOutcome{};
        m_outcome.kind = ImportOutcome::Kind::Cancelled;
        m_outcome.message = QStringLiteral("导入已取消，没有导入任何记录。");
        Prompt::inform(m_outcome.message);
    };

    // The workbook is read in another process; the window answers and shows the rows read.
    PBar->setRange(0, 0);
    lbrows->setText(QStringLiteral("正在读取EXCEL文件……"));
    Workbook::Sheet sheet;
    try {
        int shown = -1;
        sheet = Workbook::readFirstSheet(path, [&](int rows) {
            if (rows != shown) {
                shown = rows;
                lbrows->setText(QStringLiteral("正在读取EXCEL文件：已读取 %1 行").arg(rows));
            }
            QApplication::processEvents();
            return !m_cancelRequested;
        });
    } catch (const Workbook::Cancelled &) {
        cancelled();
        return;
    } catch (const FileError &e) {
        PBar->setRange(0, 100);
        PBar->setValue(0);
        lbrows->clear();
        setRunning(false);
        Prompt::warn(e.text());
        BtDRExc->setEnabled(true);
        return;
    }
    if (m_cancelRequested) {
        cancelled();
        return;
    }
    const QStringList fields = DescribeTarget(TargetSQL).names();
    PBar->setRange(0, ProgressMaximum(sheet, fields));
    PBar->setValue(0);
    const int rowsRead = sheet.rows;
    lbrows->setText(QStringLiteral("已读取 %1 行，已导入 0 行").arg(rowsRead));
    QElapsedTimer sinceRepaint;
    sinceRepaint.start();
    m_outcome = RunImport(sheet, target(), path, [&](const ImportProgress &at) {
        PBar->setValue(qMin(at.position, PBar->maximum()));
        // The gauge repaints and the window answers (取消 included) while a long import runs.
        if (sinceRepaint.elapsed() >= 50) {
            lbrows->setText(QStringLiteral("已读取 %1 行，已导入 %2 行").arg(rowsRead).arg(at.rowsStored));
            QApplication::processEvents();
            sinceRepaint.restart();
        }
        return !m_cancelRequested;
    });

    switch (m_outcome.kind) {
    case ImportOutcome::Kind::Cancelled:
        cancelled();
        break;
    case ImportOutcome::Kind::Stopped:
        setRunning(false);
        lbrows->clear();
        Prompt::inform(m_outcome.message);
        PBar->setValue(0);
        break;
    case ImportOutcome::Kind::Aborted:
        setRunning(false);
        lbrows->clear();
        Prompt::inform(m_outcome.message);
        PBar->setValue(0);
        ReportWindow->ShowNewest();
        break;
    case ImportOutcome::Kind::Complete:
        setRunning(false);
        PBar->setValue(PBar->maximum());
        lbarts->setText(QStringLiteral("导入完成"));
        lbrows->setText(QStringLiteral("已读取 %1 行，已导入 %2 行").arg(rowsRead).arg(m_outcome.written));
        Prompt::inform(m_outcome.message);
        ReportWindow->ShowNewest();
        BtDRExc->setEnabled(true);
        accept();
        break;
    }
}

void TFrmDREXECEL::EXCELDEMOClick()
{
    ShowRowsInExcel(TargetTitle, TargetSQL);
}

void TFrmDREXECEL::BTDRBGClick() { ReportWindow->ShowList(); }
