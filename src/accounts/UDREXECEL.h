// 导入Execel: the window that imports the first worksheet of a workbook into the table of the
// sheet it was opened from, and the entry the sheets and the transfer window call.
#pragma once

#include "accounts/UExcelImport.h"

#include <QDialog>
#include <QPointer>
#include <optional>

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

    // Set by the opener before the window is shown.
    void setTarget(const ImportTarget &target);

    QPushButton *ImportButton;     // BtDRExc 导入
    QPushButton *CancelButton;     // BtCancel 取消: stops a run before anything of it is kept
    QPushButton *CloseButton;      // spSkinButton11 关闭
    QPlainTextEdit *FieldsMemo;    // DRMEMO: the titles the workbook must hold

    void ChooseClick();            // spSkinButton1Click 选择
    void ImportClick();            // BtDRExcClick 导入
    void SampleClick();            // EXCELDEMOClick EXCEL参考样式
    void CancelClick();            // BtCancelClick 取消

    // The outcome of the last run, for the opener and for tests.
    const ImportOutcome &lastOutcome() const { return m_outcome; }

protected:
    void showEvent(QShowEvent *event) override;
    void reject() override;

private:
    void buildControls();
    void layOut();
    void connectHandlers();

    void FormShow();               // clears the path and the progress, lists the fields
    void ReportsClick();           // BTDRBGClick 导入报告

    // The steps of a run.
    std::optional<Workbook::Sheet> readWorkbook(const QString &path);
    void runImport(const Workbook::Sheet &sheet, const QString &path);
    void showOutcome(int rowsRead);
    void showCancelled();
    // The gauge back at rest and the buttons usable again.
    void endRun();
    // The buttons a run leaves usable: only 取消 while it goes on.
    void setRunning(bool running);

    ImportTarget m_target;
    ImportOutcome m_outcome;
    bool m_running = false;
    bool m_cancelRequested = false;

    QLineEdit *PathBox;            // EDDATAPATH: the chosen file
    QPushButton *ChooseButton;     // spSkinButton1 选择
    QPushButton *SampleButton;     // EXCELDEMO EXCEL参考样式
    QPushButton *ReportsButton;    // BTDRBG 导入报告
    QProgressBar *Gauge;           // PBar
    QLabel *ProgressLabel;         // lbarts 导入进度:
    QLabel *RowsLabel;             // lbrows: rows read and stored while a run goes on
    // A window of its own beside this one, under the same parent; it goes with this window.
    QPointer<TFrmDRBG> ReportWindow;
};
