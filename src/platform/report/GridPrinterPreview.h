// The preview window of the list printer: one laid-out page at a time at a chosen zoom, turned by
// 首页/上一页/下一页/末页 and the page keys, with the page's orientation, printing through the
// print dialog, export to PDF and close.
#pragma once

#include "report/GridPrinter.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QScrollArea;
class GridPreviewPage;

class GridPrinterPreview : public QDialog
{
    Q_OBJECT

public:
    explicit GridPrinterPreview(const GridPrinter &printer, QWidget *parent = nullptr);
    // With the printer's pages already laid out on its options' paper.
    GridPrinterPreview(const GridPrinter &printer, const GridPrintLayout &layout, QWidget *parent = nullptr);

    double zoom() const { return m_zoom; }
    void setZoom(double zoom);             // 1.0 shows the paper at its real size on the screen
    int pageCount() const { return int(m_layout.pages.size()); }
    // The page in view, from 0; showPage brings a page into view with its top at the top.
    int currentPage() const { return m_page; }
    void showPage(int page);
    QPageLayout::Orientation orientation() const { return m_layout.orientation; }
    // Lays the list out again on a page so turned, with the progress notice, and shows the page
    // that holds the first row shown before; false when the clerk stopped it, which keeps the
    // pages there were (or while it runs).
    bool setOrientation(QPageLayout::Orientation orientation);

public slots:
    void zoomIn();
    void zoomOut();
    void printPages();                     // the print dialog, then the printer, with the progress notice
    void exportPdf();                      // asks for a file name, then writes it with the progress notice

private:
    void showCount();
    void fitWindowToPaper();

    GridPrinter m_printer;
    GridPrintLayout m_layout;
    double m_zoom = 1.0;
    int m_page = 0;
    bool m_turning = false; // laying the pages out again; the clerk may turn pages meanwhile
    QScrollArea *m_scroll;
    GridPreviewPage *m_view;
    QLabel *m_status;
    QComboBox *m_orientation;
};
