// The preview window of the list printer: the laid-out pages one under another, with zoom, the
// page keys, printing through the print dialog, export to PDF and close.
#pragma once

#include "report/GridPrinter.h"

#include <QDialog>
#include <QList>

class QLabel;
class QScrollArea;
class QVBoxLayout;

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
    // The page at the top of the view, from 0; showPage scrolls a page's top there.
    int currentPage() const;
    void showPage(int page);

public slots:
    void zoomIn();
    void zoomOut();
    void printPages();                     // the print dialog, then the printer, with the progress notice
    void exportPdf();                      // asks for a file name, then writes it with the progress notice

private:
    void rebuild();
    QList<QWidget *> pageWidgets() const;

    GridPrinter m_printer;
    GridPrintLayout m_layout;
    double m_zoom = 1.0;
    QScrollArea *m_scroll;
    QWidget *m_pages;
    QVBoxLayout *m_pagesLayout;
    QLabel *m_status;
    int m_asked = -1;   // the page showPage was last asked for, while the view stays where it put it
    int m_askedTop = 0;
};
