// 导入Execel: the window that imports the first worksheet of a workbook into the table of the
// sheet it was opened from, and the entry the sheets and the transfer window call.
#pragma once

#include "accounts/UExcelImport.h"

#include <QDialog>
#include <QPointer>
#include <QStringList>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class SheetHost;
class TFrmDRBG;

// Shows the import window for the source's target; true after a complete run, when the
// opener reloads its list.
bool ExcelImport(SheetHost &host, ImportSource source);

class TFrmDREXECEL : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmDREXECEL(QWidget *parent);
    ~TFrmDREXECEL() override;

    // The one window, made on first use under the host's window, with its report window.
    static TFrmDREXECEL *instance(SheetHost &host);

    // Set by the opener before the window is shown.
    QString TargetSQL;
    QString TargetTitle;
    int PartnerType = 0;
    bool NegateReturns = false;
    bool LedgerImport = false;
    QStringList TargetFields;   // taken each time the window is shown
    void setTarget(const ImportTarget &target);

    QLineEdit *EDDATAPATH;
    QPushButton *spSkinButton1, *BtDRExc, *EXCELDEMO, *BTDRBG, *spSkinButton11;
    QPushButton *BtCancel;       // 取消: stops a run before anything of it is kept
    QProgressBar *PBar;
    QLabel *lbarts;
    QLabel *lbrows;              // rows read and stored while a run goes on
    QPlainTextEdit *DRMEMO;
    // A window of its own beside this one, under the same parent; it goes with this window.
    QPointer<TFrmDRBG> ReportWindow;

    void FormShow();
    void spSkinButton1Click();   // 选择
    void BtDRExcClick();         // 导入
    void EXCELDEMOClick();       // EXCEL参考样式
    void BTDRBGClick();          // 导入报告
    void BtCancelClick();        // 取消

    bool running() const { return m_running; }

    // The outcome of the last run, for the opener and for tests.
    const ImportOutcome &lastOutcome() const { return m_outcome; }

protected:
    void showEvent(QShowEvent *event) override;
    void reject() override;

private:
    ImportTarget target() const;
    // The buttons a run leaves usable: only 取消 while it goes on.
    void setRunning(bool running);
    ImportOutcome m_outcome;
    bool m_running = false;
    bool m_cancelRequested = false;
};
