// 导入报告: the report row every import run leaves, and the window that lists, shows, deletes
// and prints the reports.
#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

class DataGrid;
class QPagedPaintDevice;
class QPlainTextEdit;
class QPushButton;

namespace ImportReports {

// Appends a report row; `when` is yyyy-MM-dd HH:mm:ss. Throws DbError.
void Write(const QString &when, const QString &report, const QString &unknownDetail, const QString &failDetail);
// The list, newest first by date and then by id, so reports of the same second keep their order.
QString ListSQL();
// The lines of the detail memo for one report; none when both date and report are empty.
QStringList DetailLines(const QString &when, const QString &report, const QString &unknownDetail,
                        const QString &failDetail);
// The lines of the print: the rule line, the memo's text as one line, then the report's parts.
QStringList PrintLines(const QString &memoText, const QString &when, const QString &report,
                       const QString &unknownDetail, const QString &failDetail);
// Draws the lines one under the other by the font's line height, a long line wrapped at the
// page's width, a new page when one is full. False when the device cannot be painted on.
bool PrintOn(QPagedPaintDevice *device, const QStringList &lines);

} // namespace ImportReports

class TFrmDRBG : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmDRBG(QWidget *parent);

    DataGrid *ReportGrid;          // DgDRBB: the reports, newest first
    QPlainTextEdit *DetailMemo;    // Memo1: the details of the chosen report

    // The two showings: with the list and its delete, or the newest report's details alone.
    void ShowList();
    void ShowNewest();

    void LoadList();               // FormShow: the list and the first report's details
    void RowClick(int row);        // DgDRBBCellClick
    void DeleteClick();            // BtdelClick 删除记录
    void PrintClick();             // btxfprintClick 打印

    // For tests: prints go to this device instead of the printer; null switches back.
    static void setPrintDevice(QPagedPaintDevice *device);

private:
    void showWithList(bool list);

    QPushButton *PrintButton;      // btxfprint 打印
    QPushButton *DeleteButton;     // Btdel 删除记录
    QPushButton *CloseButton;      // spSkinButton2 关闭
    QString m_selectedId;          // the report last clicked, or the current one after a load
};
