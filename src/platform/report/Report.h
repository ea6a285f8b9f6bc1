// The report: a template, the datasets bound to its link names, the prepared pages and
// their output to a painter, a printer, a PDF file or an .xlsx workbook.
#pragma once

#include "Errors.h"

#include "report/FigureText.h"
#include "report/OutputProgress.h"
#include "report/ReportData.h"
#include "report/ReportTemplate.h"

#include <QFont>
#include <QList>
#include <QMap>
#include <QPageLayout>
#include <QRectF>
#include <QString>
#include <functional>

class QPagedPaintDevice;
class QPainter;
class QPrinter;

// A prepared page: the template's objects placed in page millimetres with their texts evaluated,
// packed into one block of bytes, as a report of many thousand rows places millions of them.
struct PreparedPage
{
    QSizeF size;
    double left = 0;   // the page's left margin, where the template's objects start
    QByteArray placed; // read through Report::pageObjects
};

// A memo as it came out on a page, for comparing pages as text.
struct TextBox
{
    QString name;
    QString text;
    QRectF rect; // page millimetres
};

// How a memo's text is drawn in its box. A text that fits keeps the memo's font; one that does not
// takes the largest smaller size, in half points down to MemoFit::FloorPt, at which it fits; below
// that a number shows as "####" and any other text wraps at the floor size. A text is never cut.
struct MemoFit
{
    static constexpr double FloorPt = FigureText::FloorPt;

    QFont font;
    QString text;
    int flags = 0; // alignment and text flags for QPainter::drawText
};
// The fit of a placed memo (its rectangle in millimetres, its text and whether that is a number),
// the same on every device the page is drawn on.
MemoFit fitMemo(const ReportObject &memo);

// The user stopped the preparation of the pages.
class ReportCancelled : public AppError
{
public:
    ReportCancelled() : AppError(QStringLiteral("报表准备已取消")) {}
};

class Report
{
public:
    Report() = default;

    // Loads a template file. A missing file keeps the template held before and gives false;
    // an unreadable or broken file throws FileError.
    bool load(const QString &path);
    // Loads programFolder/fileName, else shippedFolder/fileName (a save then goes to the program
    // folder); false and the held template kept when neither exists.
    bool loadFrom(const QString &fileName, const QString &programFolder, const QString &shippedFolder = QString());
    // Saves to the path, or to the file loaded last when empty; throws FileError.
    void save(const QString &path = QString());
    QString fileName() const { return m_path; }
    ReportTemplate &reportTemplate() { return m_template; }
    const ReportTemplate &reportTemplate() const { return m_template; }
    void setTemplate(const ReportTemplate &t) { m_template = t; releasePages(); }

    // Binds a dataset to a link name ("RMDBDataSet1"); the set is not owned, null unbinds.
    void setDataSet(const QString &link, ReportDataSet *set);
    ReportDataSet *dataSet(const QString &link) const;

    // Memos by name across all pages; setting a text replaces all its lines. False when there is none.
    bool hasMemo(const QString &name) const;
    QString memoText(const QString &name) const;
    bool setMemoText(const QString &name, const QString &text);

    // Runs at the start of every page while pages are prepared, with the page number from 1; the
    // main dataset's current row is then the next row to print. Memo texts set here show on that page.
    void setPageBeginHandler(std::function<void(int page)> handler) { m_pageBegin = std::move(handler); }
    // Runs every few hundred rows while pages are prepared, with the rows done and the rows of the
    // pass (-1 while a statement's rows are still being read); false stops the preparation, which
    // then gives back the pages made so far and throws ReportCancelled.
    using Progress = std::function<bool(qint64 done, qint64 total)>;
    void setProgressHandler(Progress handler) { m_progress = std::move(handler); }
    const Progress &progressHandler() const { return m_progress; }
    // Runs each time a page is complete while pages are prepared, with the pages complete so far;
    // they can be read and drawn at once.
    void setPageReadyHandler(std::function<void(int pages)> handler) { m_pageReady = std::move(handler); }
    // Runs once after the pages went to a printer (not after preview or export).
    void setPrintedHandler(std::function<void()> handler) { m_printed = std::move(handler); }

    // Paper, orientation and margins of the first template page (page setup); not saved until save().
    QPageLayout pageLayout() const;
    void setPageLayout(const QPageLayout &layout);

    // Lays out the pages in one pass over the rows. A memo that shows the total pages from page
    // variables alone takes its text when the page is read; any other needs a first pass that
    // finds the page breaks only.
    void prepare();
    // True once prepare() laid out every page: the page count is final.
    bool prepared() const { return m_complete; }
    // Makes every band's texts over all rows without measuring, placing or keeping anything: the
    // least work that any preparation of the report does.
    void makeTexts();
    // Forgets the prepared pages and gives back their memory.
    void releasePages();
    int pageCount() const { return int(m_pages.size()); }
    QSizeF pageSize(int page) const { return page >= 0 && page < m_pages.size() ? m_pages.at(page).size : QSizeF(); }
    // The memos of a prepared page in drawing order.
    QList<TextBox> textBoxes(int page) const;
    // The objects of a prepared page as they came out, in drawing order.
    QList<ReportObject> pageObjects(int page) const;

    // Draws a prepared page with its top-left corner at the painter's origin, sized by the device's resolution.
    void renderPage(QPainter &painter, int page) const;
    // Prepares, prints every page and then runs the printed handler. False when the printer could not start.
    // progress runs after each page sent; when it answers false no further page is sent, the job is
    // aborted where the printer allows it, and ReportCancelled is thrown.
    bool print(QPrinter &printer, const PageProgress &progress = {});
    // Prepare first; these write the prepared pages and throw FileError when the file cannot be written.
    // The file is written beside the path and put in its place when complete: when progress answers
    // false, nothing is left at the path (a file there before stays) and ReportCancelled is thrown.
    void exportPdf(const QString &path, const PageProgress &progress = {}) const;
    // Memos are placed in cells by position, ten pages per sheet.
    void exportXlsx(const QString &path, const PageProgress &progress = {}) const;

private:
    // Draws every prepared page on the device, each on its own paper; false when the device would
    // not open. A stop from progress runs onStop, then ends the pages with ReportCancelled.
    bool paintPages(QPagedPaintDevice &device, const PageProgress &progress, const std::function<void()> &onStop) const;

    ReportTemplate m_template;
    QString m_path;
    QMap<QString, ReportDataSet *> m_sets; // by lower-case link name
    std::function<void(int)> m_pageBegin;
    std::function<void()> m_printed;
    std::function<void(int)> m_pageReady;
    Progress m_progress;
    QList<PreparedPage> m_pages;
    bool m_complete = false;
    QList<ReportObject> m_objects; // the template's objects as the pages were prepared
};
