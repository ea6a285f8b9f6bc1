// The preview window of a report: the prepared pages at a chosen zoom, with print, page
// setup, export to PDF and Excel, design and close.
#pragma once

#include <QDialog>
#include <functional>

class QComboBox;
class QLabel;
class QScrollArea;
class Report;

class ReportPreview : public QDialog
{
    Q_OBJECT
public:
    // Prepares the report when it holds no pages. The report must outlive the window.
    explicit ReportPreview(Report &report, QWidget *parent = nullptr);

    // Runs on "设计"; the button is hidden while none is set. The pages are prepared again afterwards.
    void setDesignHandler(std::function<void()> handler);
    // Opens an exported file; the desktop's default program unless replaced (tests replace it).
    static void setFileOpener(std::function<void(const QString &path)> opener);

    int currentPage() const { return m_page; }
    void showPage(int page);
    double zoom() const { return m_zoom; }
    void setZoom(double zoom); // 1.0 is the paper's own size on a 96 dpi screen

    // The button handlers; each runs inside the error guard.
    void printReport();
    void pageSetup();
    void exportPdf();
    void exportXlsx();
    void design();

private:
    void refresh();
    void render();

    Report &m_report;
    int m_page = 0;
    double m_zoom = 1.0;
    std::function<void()> m_design;
    QScrollArea *m_scroll;
    QLabel *m_view;
    QLabel *m_pageLabel;
    QComboBox *m_zoomBox;
    QWidget *m_designButton;
};

class QProgressDialog;

// While it lives, preparing the report's pages shows a notice with the rows done and a 取消
// button once the work takes more than a moment; 取消 stops it (ReportCancelled is thrown).
class ReportProgressNotice
{
public:
    ReportProgressNotice(Report &report, QWidget *parent);
    ~ReportProgressNotice();
    ReportProgressNotice(const ReportProgressNotice &) = delete;
    ReportProgressNotice &operator=(const ReportProgressNotice &) = delete;

private:
    Report &m_report;
    QProgressDialog *m_dialog = nullptr;
};
