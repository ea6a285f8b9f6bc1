// The preview window of the list printer: the page in view drawn from the same layout that goes
// to the printer, so what is seen is what is printed. One page is shown at a time, so the view is
// the same at any count of pages.
#include "report/GridPrinterPreview.h"

#include "prompt/Guard.h"
#include "prompt/Prompt.h"
#include "report/PageKeys.h"
#include "widgets/Forms.h"

#include <QComboBox>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {
// Each press multiplies or divides the zoom by this. From 1.0, six presses reach about 3.81, and
// the seventh is held at MaxZoom, 4.0.
constexpr double ZoomStep = 1.25;
constexpr double MinZoom = 0.25;
constexpr double MaxZoom = 4.0;
}

// The page in view, drawn at the zoom.
class GridPreviewPage : public QWidget
{
public:
    // The view keeps a reference to the dialog's own layout member, so when the dialog assigns a
    // turned layout to that member, the view draws it without being rebuilt.
    GridPreviewPage(const GridPrintLayout &layout, QWidget *parent) : QWidget(parent), m_layout(layout)
    {
        setObjectName(QStringLiteral("previewPage"));
    }

    int page() const { return m_page; }
    void showAt(int page, double zoom)
    {
        m_page = page;
        // At a logical 96 dpi and zoom 1.0 this is 96 / 25.4, about 3.78 pixels to the millimetre,
        // so a 210 mm wide paper gives a widget 794 pixels wide.
        m_pxPerMm = zoom * logicalDpiX() / 25.4;
        setFixedSize(qCeil(m_layout.paperMm.width() * m_pxPerMm), qCeil(m_layout.paperMm.height() * m_pxPerMm));
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        if (m_page >= 0 && m_page < m_layout.pages.size())
            renderGridPage(painter, m_layout.pages[m_page], m_pxPerMm);
    }

private:
    const GridPrintLayout &m_layout;
    int m_page = 0;
    double m_pxPerMm = 1.0;
};

GridPrinterPreview::GridPrinterPreview(const GridPrinter &printer, QWidget *parent)
    : GridPrinterPreview(printer, printer.layout(), parent)
{
}

GridPrinterPreview::GridPrinterPreview(const GridPrinter &printer, const GridPrintLayout &pages, QWidget *parent)
    : QDialog(parent), m_printer(printer), m_layout(pages)
{
    setWindowTitle(QStringLiteral("打印预览"));
    setObjectName(QStringLiteral("GridPrinterPreview"));
    // Printed and exported as shown: the page keeps the orientation it was laid out in.
    m_printer.options().pageLayout.setOrientation(m_layout.orientation);
    m_printer.options().landscapeWhenNeeded = false;

    auto *print = Forms::button(this, "Button_print", QStringLiteral("打印"));
    auto *pdf = Forms::button(this, "Button_pdf", QStringLiteral("导出PDF"));
    auto *in = Forms::button(this, "Button_zoomIn", QStringLiteral("放大"));
    auto *out = Forms::button(this, "Button_zoomOut", QStringLiteral("缩小"));
    auto *first = Forms::button(this, "Button_first", QStringLiteral("首页"));
    auto *prev = Forms::button(this, "Button_prev", QStringLiteral("上一页"));
    auto *next = Forms::button(this, "Button_next", QStringLiteral("下一页"));
    auto *last = Forms::button(this, "Button_last", QStringLiteral("末页"));
    auto *close = Forms::button(this, "Button_close", QStringLiteral("关闭"));
    m_orientation = Forms::named(new QComboBox(this), QStringLiteral("Combo_orientation"));
    m_orientation->addItem(QStringLiteral("纵向"), int(QPageLayout::Portrait));
    m_orientation->addItem(QStringLiteral("横向"), int(QPageLayout::Landscape));
    m_orientation->setCurrentIndex(m_layout.orientation == QPageLayout::Landscape ? 1 : 0);
    // The page keys turn pages wherever the focus was; a box holding it would take Home and End.
    m_orientation->setFocusPolicy(Qt::NoFocus);
    auto *orientationLabel = new QLabel(QStringLiteral("方向"), this);
    orientationLabel->setBuddy(m_orientation);
    m_status = Forms::named(new QLabel(this), QStringLiteral("Label_page"));
    // Room for six-digit counts is reserved so the bar does not shift as the numbers grow.
    m_status->setMinimumWidth(m_status->fontMetrics().horizontalAdvance(QStringLiteral("第 888888 / 888888 页")));

    auto *bar = new QHBoxLayout;
    for (QWidget *w : std::initializer_list<QWidget *>{ print, pdf, orientationLabel, m_orientation, in, out, first, prev,
                                                        next, last, m_status })
        bar->addWidget(w);
    bar->addStretch();
    bar->addWidget(close);

    // Made without a parent; adding it to the holder's layout gives it one. It sits centred at the
    // top with the fixed size that showAt sets.
    m_view = new GridPreviewPage(m_layout, nullptr);
    auto *holder = new QWidget;
    auto *holderLayout = new QVBoxLayout(holder);
    holderLayout->addWidget(m_view, 0, Qt::AlignHCenter | Qt::AlignTop);
    m_scroll = new QScrollArea(this);
    m_scroll->setBackgroundRole(QPalette::Dark);
    m_scroll->setWidget(holder);
    m_scroll->setWidgetResizable(true);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(m_scroll, 1);

    Guard::connect(print, &QPushButton::clicked, this, [this] { printPages(); });
    Guard::connect(pdf, &QPushButton::clicked, this, [this] { exportPdf(); });
    Guard::connect(in, &QPushButton::clicked, this, [this] { zoomIn(); });
    Guard::connect(out, &QPushButton::clicked, this, [this] { zoomOut(); });
    Guard::connect(first, &QPushButton::clicked, this, [this] { showPage(0); });
    Guard::connect(prev, &QPushButton::clicked, this, [this] { showPage(m_page - 1); });
    Guard::connect(next, &QPushButton::clicked, this, [this] { showPage(m_page + 1); });
    Guard::connect(last, &QPushButton::clicked, this, [this] { showPage(pageCount() - 1); });
    Guard::connect(close, &QPushButton::clicked, this, [this] { reject(); });
    // activated fires only on the clerk's choice, not on setCurrentIndex, so the index set in
    // setOrientation does not come back here.
    Guard::connect(m_orientation, &QComboBox::activated, this, [this] {
        setOrientation(QPageLayout::Orientation(m_orientation->currentData().toInt()));
    });
    // The page keys go through showPage, which keeps their -1 or past-the-end results within the
    // pages.
    PageKeys::bind(this, [this] { return currentPage(); }, [this] { return pageCount(); }, [this](int page) { showPage(page); });

    resize(900, 660);
    fitWindowToPaper();
    showPage(0);
}

// Wide enough for a page at its own size where the screen allows, so a landscape page shows whole.
void GridPrinterPreview::fitWindowToPaper()
{
    // At a logical 96 dpi and zoom 1.0, a 297 mm landscape page is 1122 pixels, so the window
    // widens to 1202 where the screen has that room. A 210 mm page needs 873, below the 900
    // already set, so the width stays; the window is never narrowed here.
    const int page = int(m_layout.paperMm.width() / 25.4 * logicalDpiX() * m_zoom);
    const int room = screen() ? screen()->availableGeometry().width() - 40 : width();
    resize(qMin(qMax(width(), page + 80), qMax(width(), room)), height());
}

void GridPrinterPreview::showCount()
{
    m_status->setText(QStringLiteral("第 %1 / %2 页").arg(pageCount() ? m_page + 1 : 0).arg(pageCount()));
}

void GridPrinterPreview::showPage(int page)
{
    // qMax keeps the upper bound at 0 for a layout without pages, so qBound's range never turns
    // over. Asking for index 7 of 3 pages shows index 2, the last.
    m_page = qBound(0, page, qMax(0, pageCount() - 1));
    m_view->showAt(m_page, m_zoom);
    m_scroll->verticalScrollBar()->setValue(0);
    showCount();
}

void GridPrinterPreview::setZoom(double zoom)
{
    m_zoom = qBound(MinZoom, zoom, MaxZoom);
    showPage(m_page);
}

void GridPrinterPreview::zoomIn()
{
    setZoom(m_zoom * ZoomStep);
}

void GridPrinterPreview::zoomOut()
{
    setZoom(m_zoom / ZoomStep);
}

namespace {
// The list's first row on a page, -1 for a page without rows (the footer's alone).
int firstRowOf(const GridPrintLayout &layout, int page)
{
    if (page < 0 || page >= layout.pages.size())
        return -1;
    for (const GridPrintBox &box : layout.pages[page].boxes)
        if (box.kind == GridPrintBox::Kind::Cell)
            return box.row;
    return -1;
}
}

bool GridPrinterPreview::setOrientation(QPageLayout::Orientation orientation)
{
    // Laying out runs the event loop through the progress notice, so a second choice could arrive
    // meanwhile; it is refused rather than starting a nested layout.
    if (m_turning)
        return false;
    int page = 0;
    if (orientation != m_layout.orientation) {
        // The rollback clears the flag on every way out of this block, the early return on a stop
        // included.
        const QScopedValueRollback<bool> turning(m_turning, true);
        const int firstRow = firstRowOf(m_layout, m_page);
        GridPrintOptions options = m_printer.options();
        options.pageLayout.setOrientation(orientation);
        // Off, so the orientation the clerk picked is the one laid out and is not turned again by
        // the printer.
        options.landscapeWhenNeeded = false;
        GridPrintLayout turned;
        {
            OutputProgress progress(QStringLiteral("正在排版"), this, QStringLiteral("行"));
            turned = m_printer.layout(options, progress.hook());
            // A stopped layout changes nothing: the printer's options and the pages stay, and the
            // box is set back to the orientation still shown.
            if (progress.stopped()) {
                m_orientation->setCurrentIndex(m_layout.orientation == QPageLayout::Landscape ? 1 : 0);
                return false;
            }
        }
        // The options take the new orientation only now, so printing and export follow the pages
        // in view.
        m_printer.setOptions(options);
        m_layout = turned;
        // The window widens for a landscape page where needed. The loop below then picks the last
        // page whose first row is at or before the row shown, skipping pages without rows: with
        // the first row 120 and new pages beginning at rows 0, 45, 90 and 135, index 2 is shown.
        fitWindowToPaper();
        // The clerk stays at the rows being read: the page that now holds the first of them.
        for (int i = 0; firstRow >= 0 && i < m_layout.pages.size(); ++i)
            if (firstRowOf(m_layout, i) > firstRow)
                break;
            else if (firstRowOf(m_layout, i) >= 0)
                page = i;
    }
    m_orientation->setCurrentIndex(orientation == QPageLayout::Landscape ? 1 : 0);
    showPage(page);
    return true;
}

void GridPrinterPreview::printPages()
{
    // The dialog starts from the options' page layout, which carries the orientation in view;
    // printing then lays the rows out on the paper the dialog leaves.
    m_printer.printWithDialog(this);
}

void GridPrinterPreview::exportPdf()
{
    QString name = Prompt::saveFileName(QStringLiteral("导出PDF"), Prompt::documentsFolder(),
                                        QStringLiteral("PDF 文件 (*.pdf)"), this);
    if (name.isEmpty())
        return;
    // The check ignores case, so "Report.PDF" keeps its name while "Report" becomes "Report.pdf".
    if (!name.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
        name += QLatin1String(".pdf");
    OutputProgress progress(QStringLiteral("正在导出PDF"), this);
    // The preview's own pages are written, so the file matches what is seen; a stop by the clerk
    // is not reported as a failure.
    if (!m_printer.exportPdf(name, m_layout, progress.hook()) && !progress.stopped())
        Prompt::warn(QStringLiteral("无法写入文件：%1").arg(QDir::toNativeSeparators(name)), QStringLiteral("提示"), this);
}
