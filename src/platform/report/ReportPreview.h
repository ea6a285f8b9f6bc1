// The preview window of a report: the prepared pages at a chosen zoom, turned by buttons and the
// page keys, with print, page setup, export to PDF and Excel, design and close.
#pragma once

#include <QDialog>
#include <functional>

class QComboBox;
class QLabel;
class OutputProgress;
class QScrollArea;
class Report;

class ReportPreview : public QDialog
{
    Q_OBJECT
public:
    // Lays out the report's pages, when it holds none, once the window shows: each page shows as
    // soon as it is complete, and closing the window stops the work. The report must outlive the window.
    explicit ReportPreview(Report &report, QWidget *parent = nullptr);

    // Lays out every page now, with the window answering meanwhile; closing it stops the work.
    void prepareReport();
    bool preparing() const { return m_preparing; }
    Report &report() const { return m_report; }

    // Runs on "设计"; the button is hidden while none is set. The pages are prepared again afterwards.
    void setDesignHandler(std::function<void()> handler);
    // Opens an exported file; the desktop's default program unless replaced (tests replace it).
    static void setFileOpener(std::function<void(const QString &path)> opener);

    int currentPage() const { return m_page; }
    void showPage(int page);
    double zoom() const { return m_zoom; }
    void setZoom(double zoom); // 1.0 is the paper's own size on a 96 dpi screen

    // The button handlers; each runs inside the error guard. Printing and export show their progress
    // when they last and stop on 取消 or when the window closes.
    void printReport();
    void pageSetup();
    void exportPdf();
    void exportXlsx();
    void design();
    void done(int result) override;

private:
    void refresh();
    void render();
    void showCount();
    // Runs a print or export with its progress notice; false when it was stopped.
    bool output(const QString &task, const std::function<void(OutputProgress &)> &work);
    // Asks for a file name, gives it the suffix, writes it with the progress notice and opens it.
    void exportFile(const QString &caption, const QString &filter, const QString &suffix, const QString &task,
                    const std::function<void(const QString &file, OutputProgress &)> &write);

    QList<QWidget *> m_needAllPages; // print, page setup, export and design wait for every page
    bool m_preparing = false;
    OutputProgress *m_output = nullptr; // the print or export under way
    bool m_stop = false;
    bool m_closeWanted = false;
    int m_closeResult = 0;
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
