// The report: a template, the datasets bound to its link names, the prepared pages and
// their output to a painter, a printer, a PDF file or an .xlsx workbook.
#pragma once

#include "Errors.h"

#include "report/ReportData.h"
#include "report/ReportTemplate.h"

#include <QList>
#include <QMap>
#include <QPageLayout>
#include <QRectF>
#include <QString>
#include <functional>

class QPainter;
class QPrinter;

// A prepared page: the template's objects placed in page millimetres with their texts evaluated.
// A placed object keeps only what differs from its template object, as a report of many thousand
// rows holds millions of them.
struct PreparedPage
{
    struct Placed {
        int object;       // in the report's prepared objects
        QRectF rect;
        QString text;
    };
    QSizeF size;
    QList<Placed> placed;
};

// A memo as it came out on a page, for comparing pages as text.
struct TextBox
{
    QString name;
    QString text;
    QRectF rect; // page millimetres
};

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
    void setTemplate(const ReportTemplate &t) { m_template = t; m_pages.clear(); }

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
    // pass; false stops the preparation, which then throws ReportCancelled.
    using Progress = std::function<bool(qint64 done, qint64 total)>;
    void setProgressHandler(Progress handler) { m_progress = std::move(handler); }
    const Progress &progressHandler() const { return m_progress; }
    // Runs once after the pages went to a printer (not after preview or export).
    void setPrintedHandler(std::function<void()> handler) { m_printed = std::move(handler); }

    // Paper, orientation and margins of the first template page (page setup); not saved until save().
    QPageLayout pageLayout() const;
    void setPageLayout(const QPageLayout &layout);

    // Lays out the pages; a second pass runs when a memo shows the total pages.
    void prepare();
    const QList<PreparedPage> &pages() const { return m_pages; }
    int pageCount() const { return int(m_pages.size()); }
    // The memos of a prepared page in drawing order.
    QList<TextBox> textBoxes(int page) const;
    // The objects of a prepared page as they came out, in drawing order.
    QList<ReportObject> pageObjects(int page) const;

    // Draws a prepared page with its top-left corner at the painter's origin, sized by the device's resolution.
    void renderPage(QPainter &painter, int page) const;
    // Prepares, prints every page and then runs the printed handler. False when the printer could not start.
    bool print(QPrinter &printer);
    // Prepare first; these write the prepared pages and throw FileError when the file cannot be written.
    void exportPdf(const QString &path) const;
    // Memos are placed in cells by position, ten pages per sheet.
    void exportXlsx(const QString &path) const;

private:
    ReportTemplate m_template;
    QString m_path;
    QMap<QString, ReportDataSet *> m_sets; // by lower-case link name
    std::function<void(int)> m_pageBegin;
    std::function<void()> m_printed;
    Progress m_progress;
    QList<PreparedPage> m_pages;
    QList<ReportObject> m_objects; // the template's objects as the pages were prepared
};
