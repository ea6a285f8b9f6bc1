// The printer of a list: a grid's shown columns, rows and footer laid out into pages of text boxes
// in millimetres, with title, page header and footer texts, then drawn on a printer, a PDF file or a preview.
#pragma once

#include "report/OutputProgress.h"

#include <QDate>
#include <QFont>
#include <QList>
#include <QPageLayout>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <memory>

class DataGrid;
class QPainter;
class QPrinter;
class QWidget;

// One cell as the grid shows it.
struct GridPrintCell
{
    QString text;
    Qt::Alignment alignment = Qt::AlignLeft;
};

// What is printed of a list, taken from a grid once; tests may fill it directly.
struct GridPrintData
{
    QStringList titles;            // shown columns in display order, "Top|Sub" for two levels
    QList<double> widths;          // the columns' widths on screen, in pixels
    QList<QList<GridPrintCell>> rows;
    QList<GridPrintCell> footer;   // empty when the grid shows no footer

    // Fetches every row of the grid and copies what it shows: visible columns, display texts
    // (a ticked check box as "√"), alignments, and the footer's texts and sums.
    static GridPrintData fromGrid(DataGrid &grid);
};

// A text in the page header or footer; "&[Date]", "&[Page]" and "&[Pages]" are replaced on each page.
struct GridPageText
{
    QString left;
    QString center;
    QString right;
    bool isEmpty() const { return left.isEmpty() && center.isEmpty() && right.isEmpty(); }
};

struct GridPrintOptions
{
    GridPrintOptions();

    QString title;                 // on the first page, above the grid
    GridPageText pageHeader;
    GridPageText pageFooter;
    QString textBefore;            // between the title and the grid
    QString textAfter;             // under the grid's footer
    QPageLayout pageLayout;        // paper, orientation and margins; A4 portrait, 15 mm margins by default
    QFont font;                    // the grid's cells and titles
    QFont titleFont;
    QFont pageTextFont;            // page header, footer, text before and after
    // On: columns are scaled so the grid fills the width between the margins. Off: only a grid
    // wider than that is scaled down. Shrinking scales the grid's font with it (to 6 pt at the least).
    // Then each column is given what its texts need where the page has the room: figures whole
    // (down to 5 pt), codes, phone numbers and short names unbroken, titles on at most two lines;
    // other texts wrap, and an empty column keeps room for its title only, on two lines.
    bool fitToPageWidth = true;
    // On: a portrait page turns to landscape when its columns are not at ease and fit that better
    // (figures at their size rather than squeezed or "####", a larger font). Off: the page
    // layout's orientation holds.
    bool landscapeWhenNeeded = true;
    QDate date;                    // for &[Date]; today when not set
};

// A paper of the given size in millimetres (portrait as given) with the given margins.
QPageLayout gridPageLayout(const QSizeF &sizeMm, const QMarginsF &marginsMm = QMarginsF(15, 15, 15, 15));

// "&[Date]" (yyyy-MM-dd), "&[Page]" and "&[Pages]" replaced; the marks are not case-sensitive.
QString gridPageText(const QString &text, const QDate &date, int page, int pages);

struct GridPrintBox
{
    enum class Kind { Title, PageHeader, PageFooter, TextBefore, TextAfter, ColumnTitle, Cell, Footer };
    Kind kind = Kind::Cell;
    QRectF rect;                   // millimetres from the paper's top-left corner
    QString text;                  // the whole text (page marks replaced)
    QStringList lines;             // the text wrapped to the box's width, as drawn
    QFont font;                    // point size as printed
    Qt::Alignment alignment = Qt::AlignLeft;
    double lineHeight = 0;         // millimetres
    bool framed = false;
    int row = -1;                  // Cell: the list's row
    int column = -1;               // ColumnTitle, Cell, Footer: first shown column covered
    int lastColumn = -1;
    int level = -1;                // ColumnTitle: 0 is the top row of titles
};

struct GridPrintPage
{
    QList<GridPrintBox> boxes;
};

struct GridPrintLayout
{
    QPageLayout::Orientation orientation = QPageLayout::Portrait; // as laid out, perhaps turned
    QSizeF paperMm;
    QRectF bodyMm;                 // between the margins, under the page header and above the page footer
    QList<double> columnWidthsMm;  // shown columns after scaling
    QList<GridPrintPage> pages;    // never empty when the paper leaves room between its margins
};

// The orientation the list is laid out in: the options' own, or landscape where they allow it and
// the columns fit that better.
QPageLayout::Orientation gridPrintOrientation(const GridPrintData &data, const GridPrintOptions &options);

// Lays the list out into pages (on a page turned as gridPrintOrientation says): column titles repeated on each page, each row as tall as its
// wrapped text, the footer after the last row and a row never split over two pages. progress runs
// every few dozen rows with the rows done and the list's rows; when it answers false the pages so
// far are given back.
GridPrintLayout layoutGridPages(const GridPrintData &data, const GridPrintOptions &options,
                                const PageProgress &progress = {});

// Draws one page; the painter's origin is the paper's corner and pxPerMm its scale.
void renderGridPage(QPainter &painter, const GridPrintPage &page, double pxPerMm);

class GridPrinter
{
public:
    explicit GridPrinter(DataGrid &grid);             // takes the grid's rows now
    explicit GridPrinter(const GridPrintData &data = {});

    GridPrintOptions &options() { return m_options; }
    const GridPrintOptions &options() const { return m_options; }
    void setOptions(const GridPrintOptions &options) { m_options = options; }
    const GridPrintData &data() const { return m_data; }

    GridPrintLayout layout() const;                   // on the options' page layout
    // As layoutGridPages on the given options; the texts that decide the columns' widths are
    // gathered from the rows once per printer, however often it lays out or turns the page.
    GridPrintLayout layout(const GridPrintOptions &options, const PageProgress &progress = {}) const;
    // Prints on the printer's own page layout (paper, orientation, margins) and page range; the
    // printer is switched to full-page mode. False when the printer cannot be opened, or when
    // progress, run after each page sent, answered false: no further page is then sent. layoutProgress
    // runs while the rows are laid out on the printer's paper, as for layoutGridPages.
    bool print(QPrinter *printer, const PageProgress &progress = {}, const PageProgress &layoutProgress = {}) const;
    // Shows the print dialog on a printer set to the options' page layout, then prints with the
    // progress notice; false when cancelled.
    bool printWithDialog(QWidget *parent = nullptr) const;
    // Writes the pages as a PDF file on the options' paper; false when the file cannot be written,
    // or when progress answered false, which leaves no file at the name (one from before stays).
    bool exportPdf(const QString &fileName, const PageProgress &progress = {}) const;
    // The same with pages already laid out on the options' paper.
    bool exportPdf(const QString &fileName, const GridPrintLayout &layout, const PageProgress &progress = {}) const;
    // Lays out the pages with the progress notice, then shows the preview window, modal; returns
    // when it is closed, or at once when the clerk stopped the layout.
    void preview(QWidget *parent = nullptr) const;

private:
    struct Texts;
    const Texts &texts() const;

    GridPrintData m_data;
    GridPrintOptions m_options;
    mutable std::shared_ptr<const Texts> m_texts; // shared by copies, which hold the same rows
};
