// The report preview: one page at a time as an image at the chosen zoom, and the buttons
// that print, set up the page, export and open the designer.
#include "report/ReportPreview.h"

#include "Errors.h"

#include "prompt/Guard.h"
#include "report/PageKeys.h"
#include "prompt/Prompt.h"
#include "report/OutputProgress.h"
#include "report/Report.h"
#include "widgets/Forms.h"

#include <QComboBox>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPixmap>
#include <QPrintDialog>
#include <QPrinter>
#include <QElapsedTimer>
#include <QCoreApplication>
#include <QScrollArea>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// Shows a prepared report one page at a time as an image drawn at the chosen zoom, and offers
// printing, page setup, PDF and Excel export and an optional designer. Laying out pages and output
// work both run inside the dialog's own call stack while pumping events, so the user can turn
// pages meanwhile. The buttons in m_needAllPages stay disabled during such work. done() only
// records a close request while work runs; the work's own end then closes the dialog, through the
// shared flags m_preparing, m_output, m_stop and m_closeWanted.
std::function<void(const QString &)> &opener()
{
    static std::function<void(const QString &)> open = [](const QString &path) {
        QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    };
    return open;
}

// Case-insensitive: "a.PDF" stays as is, and "a" becomes "a.pdf".
QString withSuffix(const QString &path, const QString &suffix)
{
    return path.endsWith(suffix, Qt::CaseInsensitive) ? path : path + suffix;
}

// Any zoom at or below zero makes render fit the page to the viewport width.
const double PageWidthZoom = -1;

} // namespace

ReportPreview::ReportPreview(Report &report, QWidget *parent)
    : QDialog(parent), m_report(report)
{
    setObjectName(QStringLiteral("ReportPreview"));
    setWindowTitle(QStringLiteral("打印预览"));
    resize(900, 660);

    auto *printButton = Forms::button(this, "Button_print", QStringLiteral("打印"));
    auto *setupButton = Forms::button(this, "Button_pageSetup", QStringLiteral("页面设置"));
    auto *pdfButton = Forms::button(this, "Button_pdf", QStringLiteral("导出PDF"));
    auto *xlsxButton = Forms::button(this, "Button_xlsx", QStringLiteral("导出Excel"));
    auto *designButton = Forms::button(this, "Button_design", QStringLiteral("设计"));
    auto *closeButton = Forms::button(this, "Button_close", QStringLiteral("关闭"));
    auto *firstButton = Forms::button(this, "Button_first", QStringLiteral("首页"));
    auto *prevButton = Forms::button(this, "Button_prev", QStringLiteral("上一页"));
    auto *nextButton = Forms::button(this, "Button_next", QStringLiteral("下一页"));
    auto *lastButton = Forms::button(this, "Button_last", QStringLiteral("末页"));
    m_designButton = designButton;
    // Stays hidden until setDesignHandler gives a non-empty handler.
    designButton->hide();

    m_zoomBox = Forms::named(new QComboBox(this), QStringLiteral("Combo_zoom"));
    for (int percent : { 50, 75, 100, 125, 150, 200 })
        m_zoomBox->addItem(QStringLiteral("%1%").arg(percent), percent / 100.0);
    m_zoomBox->addItem(QStringLiteral("页宽"), PageWidthZoom);
    // Index 2 is 100%. The index signal is connected only later, so this choice does not call
    // setZoom.
    m_zoomBox->setCurrentIndex(2);
    auto *zoomLabel = new QLabel(QStringLiteral("缩放"), this);
    zoomLabel->setBuddy(m_zoomBox);
    m_pageLabel = Forms::named(new QLabel(this), QStringLiteral("Label_page"));
    // The count grows while pages are laid out: the label stands after the page buttons and keeps
    // room for it, so no button moves away from under the pointer between two clicks.
    m_pageLabel->setMinimumWidth(m_pageLabel->fontMetrics().horizontalAdvance(QStringLiteral("第 888888 / 888888 页 …")));

    auto *tools = new QHBoxLayout;
    for (QWidget *w : std::initializer_list<QWidget *>{ printButton, setupButton, pdfButton, xlsxButton, designButton, zoomLabel,
                                                        m_zoomBox, firstButton, prevButton, nextButton, lastButton, m_pageLabel })
        tools->addWidget(w);
    tools->addStretch();
    tools->addWidget(closeButton);

    m_view = Forms::named(new QLabel, QStringLiteral("PageView"));
    m_view->setAlignment(Qt::AlignCenter);
    m_scroll = new QScrollArea(this);
    m_scroll->setWidget(m_view);
    m_scroll->setWidgetResizable(true);
    m_scroll->setBackgroundRole(QPalette::Dark);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(tools);
    layout->addWidget(m_scroll, 1);

    Guard::connect(printButton, &QPushButton::clicked, this, [this] { printReport(); });
    Guard::connect(setupButton, &QPushButton::clicked, this, [this] { pageSetup(); });
    Guard::connect(pdfButton, &QPushButton::clicked, this, [this] { exportPdf(); });
    Guard::connect(xlsxButton, &QPushButton::clicked, this, [this] { exportXlsx(); });
    Guard::connect(designButton, &QPushButton::clicked, this, [this] { design(); });
    Guard::connect(closeButton, &QPushButton::clicked, this, [this] { reject(); });
    Guard::connect(firstButton, &QPushButton::clicked, this, [this] { showPage(0); });
    Guard::connect(prevButton, &QPushButton::clicked, this, [this] { showPage(m_page - 1); });
    Guard::connect(nextButton, &QPushButton::clicked, this, [this] { showPage(m_page + 1); });
    // Uses the count at click time, which grows while pages are being laid out.
    Guard::connect(lastButton, &QPushButton::clicked, this, [this] { showPage(m_report.pageCount() - 1); });
    PageKeys::bind(this, [this] { return m_page; }, [this] { return m_report.pageCount(); }, [this](int page) { showPage(page); });
    connect(m_zoomBox, &QComboBox::currentIndexChanged, this, [this] { setZoom(m_zoomBox->currentData().toDouble()); });

    // Disabled while pages are laid out or output runs, because they need the complete set of
    // pages.
    m_needAllPages = { printButton, setupButton, pdfButton, xlsxButton, designButton };
    // Deferred to a zero timer, so preparation starts once the event loop turns after the
    // constructor has returned.
    if (!m_report.prepared())
        QTimer::singleShot(0, this, [this] { prepareReport(); });
    // Wide enough for a page at its own size where the screen allows, so a landscape report
    // opens whole instead of cut at its right edge.
    if (!m_report.reportTemplate().pages.isEmpty() && screen()) {
        // Millimetres to pixels at 96 dpi: an A4 width of 210 mm gives about 793 px. 80 px are
        // added for margins, and the result is capped at the screen width minus 40.
        const int page = int(m_report.reportTemplate().pages.first().size().width() / 25.4 * 96);
        const int room = screen()->availableGeometry().width() - 40;
        resize(qMin(qMax(width(), page + 80), room), height());
    }
    refresh();
}

// Returns at once if already running, since the events it processes could otherwise start it
// again. The handlers it installs capture locals by reference, so both are replaced before the
// function returns.
void ReportPreview::prepareReport()
{
    if (m_preparing)
        return;
    m_preparing = true;
    m_stop = false;
    for (QWidget *w : m_needAllPages)
        w->setEnabled(false);
    const Report::Progress before = m_report.progressHandler();
    QElapsedTimer sinceEvents, sinceDrawn;
    sinceEvents.start();
    sinceDrawn.start();
    // The window answers between rows: the clerk turns pages and reads while the rest is laid out.
    auto answer = [&] {
        // Pending events are handled at most every 30 ms.
        if (sinceEvents.elapsed() >= 30) {
            QCoreApplication::processEvents();
            sinceEvents.restart();
        }
    };
    m_report.setProgressHandler([&](qint64, qint64) {
        answer();
        // Returns false after done() sets m_stop, which ends prepare with the ReportCancelled
        // caught below.
        return !m_stop;
    });
    m_report.setPageReadyHandler([&](int pages) {
        // The page in view is drawn as soon as it is complete; the count grows meanwhile.
        if (pages == m_page + 1 || sinceDrawn.elapsed() >= 400) {
            render();
            sinceDrawn.restart();
            QCoreApplication::processEvents();
            sinceEvents.restart();
        } else if (sinceEvents.elapsed() >= 30) {
            showCount();
            answer();
        }
    });
    Guard::run([this] {
        try {
            m_report.prepare();
        } catch (const ReportCancelled &) {
            // Closed or stopped: the pages made so far are given back.
        }
    });
    // Reset before the timers and this frame that they capture go away; the earlier progress
    // handler comes back.
    m_report.setPageReadyHandler({});
    m_report.setProgressHandler(before);
    m_preparing = false;
    for (QWidget *w : m_needAllPages)
        w->setEnabled(true);
    // A close requested while preparing happens only here, after the handlers are restored.
    if (m_closeWanted) {
        QDialog::done(m_closeResult);
        return;
    }
    refresh();
}

// Both accept and reject end here. While output runs, the request stops it and output's cleanup
// closes the dialog. While preparing, m_stop ends the layout and prepareReport closes it.
void ReportPreview::done(int result)
{
    if (m_output) {
        m_output->stop();
        m_closeWanted = true;
        m_closeResult = result;
        return;
    }
    if (m_preparing) {
        // The work stops at its next row and the window closes then.
        m_stop = true;
        m_closeWanted = true;
        m_closeResult = result;
        return;
    }
    QDialog::done(result);
}

void ReportPreview::setDesignHandler(std::function<void()> handler)
{
    m_design = std::move(handler);
    m_designButton->setVisible(bool(m_design));
}

// The opener is one function-level static, so this replaces it for every preview. It is called
// only after an export that finished.
void ReportPreview::setFileOpener(std::function<void(const QString &)> open)
{
    opener() = std::move(open);
}

void ReportPreview::showPage(int page)
{
    // Clamped to the pages that exist: with 5 pages, showPage(7) shows index 4, and with none the
    // index is 0.
    m_page = qBound(0, page, qMax(0, m_report.pageCount() - 1));
    render();
}

void ReportPreview::setZoom(double zoom)
{
    m_zoom = zoom;
    render();
}

void ReportPreview::refresh()
{
    showPage(m_page);
}

void ReportPreview::showCount()
{
    // With no pages the label reads 0 / 0.
    const int count = m_report.pageCount();
    // While pages are being laid out the count is still growing.
    m_pageLabel->setText(QStringLiteral("第 %1 / %2 页").arg(count ? m_page + 1 : 0).arg(count)
                         + (m_preparing ? QStringLiteral(" …") : QString()));
}

void ReportPreview::render()
{
    const int count = m_report.pageCount();
    showCount();
    if (count == 0) {
        m_view->setPixmap(QPixmap());
        return;
    }
    const QSizeF mm = m_report.pageSize(m_page);
    double zoom = m_zoom;
    // Viewport width minus 20, divided by the page width in pixels at 96 dpi, with a floor of 0.1.
    // A viewport 820 px wide and an A4 page of about 793.7 px give about 1.008.
    if (zoom <= 0) // page width
        zoom = qMax(0.1, (m_scroll->viewport()->width() - 20) / (mm.width() / 25.4 * 96));
    const double ratio = devicePixelRatioF();
    // The image is made in device pixels: at 100% with a pixel ratio of 2 it uses 192 dpi, so A4
    // is about 1587 px wide. Setting the ratio on the pixmap shows it at logical size.
    const double dpi = 96 * zoom * ratio;
    QImage image(qMax(1, int(mm.width() / 25.4 * dpi)), qMax(1, int(mm.height() / 25.4 * dpi)), QImage::Format_RGB32);
    image.setDotsPerMeterX(int(dpi / 0.0254));
    image.setDotsPerMeterY(int(dpi / 0.0254));
    image.fill(Qt::white);
    {
        // The painter lives in its own scope, so painting is finished before the image becomes a
        // pixmap.
        QPainter painter(&image);
        m_report.renderPage(painter, m_page);
    }
    QPixmap pixmap = QPixmap::fromImage(image);
    pixmap.setDevicePixelRatio(ratio);
    m_view->setPixmap(pixmap);
}

// m_output points to the stack-held progress only while the work runs. restore clears it and
// re-enables the buttons on each exit path, including a rethrown exception. The result is false
// when the work was cancelled or a close came in meanwhile.
bool ReportPreview::output(const QString &task, const std::function<void(OutputProgress &)> &work)
{
    OutputProgress progress(task, this);
    m_output = &progress;
    for (QWidget *w : m_needAllPages)
        w->setEnabled(false);
    bool stopped = false;
    auto restore = [&] {
        m_output = nullptr;
        for (QWidget *w : m_needAllPages)
            w->setEnabled(true);
        if (m_closeWanted) {
            // Closed meanwhile: the window goes once the work stopped, on a fresh turn of the loop.
            m_closeWanted = false;
            stopped = true;
            // Deferred, so the dialog closes after this call stack has unwound.
            QTimer::singleShot(0, this, [this] { QDialog::done(m_closeResult); });
        }
    };
    try {
        work(progress);
    } catch (const ReportCancelled &) {
        stopped = true;
    } catch (...) {
        restore();
        throw;
    }
    restore();
    return !stopped;
}

void ReportPreview::printReport()
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(m_report.pageLayout());
    QPrintDialog dialog(&printer, this);
    dialog.setWindowTitle(QStringLiteral("打印"));
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Stays true when printing is cancelled, so only a failure to start raises the error.
    bool started = true;
    output(QStringLiteral("正在打印"), [&](OutputProgress &progress) { started = m_report.print(printer, progress.hook()); });
    if (!started)
        throw FileError(QStringLiteral("无法开始打印"));
    refresh();
}

void ReportPreview::pageSetup()
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(m_report.pageLayout());
    QPageSetupDialog dialog(&printer, this);
    dialog.setWindowTitle(QStringLiteral("页面设置"));
    if (dialog.exec() != QDialog::Accepted)
        return;
    m_report.setPageLayout(printer.pageLayout());
    // The new layout changes the page breaks, so the pages are laid out again.
    prepareReport();
}

void ReportPreview::exportPdf()
{
    exportFile(QStringLiteral("导出PDF"), QStringLiteral("PDF 文件 (*.pdf)"), QStringLiteral(".pdf"), QStringLiteral("正在导出PDF"),
               [this](const QString &file, OutputProgress &progress) { m_report.exportPdf(file, progress.hook()); });
}

void ReportPreview::exportXlsx()
{
    exportFile(QStringLiteral("导出Excel"), QStringLiteral("Excel 文件 (*.xlsx)"), QStringLiteral(".xlsx"), QStringLiteral("正在导出Excel"),
               [this](const QString &file, OutputProgress &progress) { m_report.exportXlsx(file, progress.hook()); });
}

void ReportPreview::exportFile(const QString &caption, const QString &filter, const QString &suffix, const QString &task,
                               const std::function<void(const QString &, OutputProgress &)> &write)
{
    const QString path = Prompt::saveFileName(caption, Prompt::documentsFolder(), filter, this);
    // An empty path means the file dialog was cancelled.
    if (path.isEmpty())
        return;
    const QString file = withSuffix(path, suffix);
    // The file is opened only when output returned true, that is, neither cancelled nor closed
    // meanwhile.
    if (output(task, [&](OutputProgress &progress) { write(file, progress); }))
        opener()(file);
}

void ReportPreview::design()
{
    if (!m_design)
        return;
    m_design();
    // The old pages are dropped and laid out again, because the template may have changed in the
    // designer.
    m_report.releasePages();
    prepareReport();
}
