// The preview window of the list printer: pages drawn from the same layout that goes to
// the printer, so what is seen is what is printed.
#include "report/GridPrinterPreview.h"

#include "prompt/Prompt.h"
#include "prompt/Guard.h"
#include "report/PageKeys.h"

#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {
constexpr double ZoomStep = 1.25;
constexpr double MinZoom = 0.25;
constexpr double MaxZoom = 4.0;

class PreviewPage : public QWidget
{
public:
    PreviewPage(const GridPrintLayout &layout, int index, QWidget *parent)
        : QWidget(parent), m_layout(layout), m_index(index)
    {
        setObjectName(QStringLiteral("previewPage"));
    }

    void setZoom(double zoom)
    {
        m_pxPerMm = zoom * logicalDpiX() / 25.4;
        setFixedSize(qCeil(m_layout.paperMm.width() * m_pxPerMm), qCeil(m_layout.paperMm.height() * m_pxPerMm));
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        renderGridPage(painter, m_layout.pages[m_index], m_pxPerMm);
    }

private:
    const GridPrintLayout &m_layout;
    int m_index;
    double m_pxPerMm = 1.0;
};

QPushButton *button(const QString &text, const QString &name, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}
}

GridPrinterPreview::GridPrinterPreview(const GridPrinter &printer, QWidget *parent)
    : GridPrinterPreview(printer, printer.layout(), parent)
{
}

GridPrinterPreview::GridPrinterPreview(const GridPrinter &printer, const GridPrintLayout &pages, QWidget *parent)
    : QDialog(parent), m_printer(printer), m_layout(pages)
{
    setWindowTitle(QStringLiteral("打印预览"));
    setObjectName(QStringLiteral("GridPrinterPreview"));

    auto *print = button(QStringLiteral("打印"), QStringLiteral("Button_print"), this);
    auto *pdf = button(QStringLiteral("导出PDF"), QStringLiteral("Button_pdf"), this);
    auto *in = button(QStringLiteral("放大"), QStringLiteral("Button_zoomIn"), this);
    auto *out = button(QStringLiteral("缩小"), QStringLiteral("Button_zoomOut"), this);
    auto *close = button(QStringLiteral("关闭"), QStringLiteral("Button_close"), this);
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("Label_pages"));

    auto *bar = new QHBoxLayout;
    for (QPushButton *b : { print, pdf, in, out, close })
        bar->addWidget(b);
    bar->addStretch();
    bar->addWidget(m_status);

    m_pages = new QWidget;
    m_pages->setObjectName(QStringLiteral("previewPages"));
    m_pagesLayout = new QVBoxLayout(m_pages);
    m_pagesLayout->setSpacing(12);
    m_pagesLayout->setAlignment(Qt::AlignHCenter);
    m_scroll = new QScrollArea(this);
    m_scroll->setBackgroundRole(QPalette::Dark);
    m_scroll->setAlignment(Qt::AlignHCenter);
    m_scroll->setWidget(m_pages);
    m_scroll->setWidgetResizable(true);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(m_scroll, 1);

    Guard::connect(print, &QPushButton::clicked, this, [this] { printPages(); });
    Guard::connect(pdf, &QPushButton::clicked, this, [this] { exportPdf(); });
    Guard::connect(in, &QPushButton::clicked, this, [this] { zoomIn(); });
    Guard::connect(out, &QPushButton::clicked, this, [this] { zoomOut(); });
    Guard::connect(close, &QPushButton::clicked, this, [this] { reject(); });
    PageKeys::bind(this, [this] { return currentPage(); }, [this] { return pageCount(); }, [this](int page) { showPage(page); });

    rebuild();
    resize(900, 660);
}

void GridPrinterPreview::rebuild()
{
    for (int i = 0; i < m_layout.pages.size(); ++i)
        m_pagesLayout->addWidget(new PreviewPage(m_layout, i, m_pages));
    m_status->setText(QStringLiteral("共%1页").arg(m_layout.pages.size()));
    setZoom(m_zoom);
}

void GridPrinterPreview::setZoom(double zoom)
{
    m_zoom = qBound(MinZoom, zoom, MaxZoom);
    m_asked = -1;
    for (PreviewPage *page : m_pages->findChildren<PreviewPage *>(QString(), Qt::FindDirectChildrenOnly))
        page->setZoom(m_zoom);
}

QList<QWidget *> GridPrinterPreview::pageWidgets() const
{
    return m_pages->findChildren<QWidget *>(QStringLiteral("previewPage"), Qt::FindDirectChildrenOnly);
}

int GridPrinterPreview::currentPage() const
{
    // The last page whose top is at or above the top of the view; a page scrolled half out is still
    // the one being read.
    const int top = m_scroll->verticalScrollBar()->value();
    const QList<QWidget *> pages = pageWidgets();
    // A page asked for near the end may not reach the top of the view; it is the one being read
    // until the view moves.
    if (m_asked >= 0 && m_asked < pages.size() && top == m_askedTop)
        return m_asked;
    int current = 0;
    for (int i = 0; i < pages.size(); ++i)
        if (pages.at(i)->y() - m_pagesLayout->spacing() <= top)
            current = i;
    return current;
}

void GridPrinterPreview::showPage(int page)
{
    const QList<QWidget *> pages = pageWidgets();
    if (pages.isEmpty())
        return;
    m_asked = qBound(0, page, int(pages.size()) - 1);
    QScrollBar *bar = m_scroll->verticalScrollBar();
    bar->setValue(pages.at(m_asked)->y() - m_pagesLayout->spacing() / 2);
    m_askedTop = bar->value();
}

void GridPrinterPreview::zoomIn()
{
    setZoom(m_zoom * ZoomStep);
}

void GridPrinterPreview::zoomOut()
{
    setZoom(m_zoom / ZoomStep);
}

void GridPrinterPreview::printPages()
{
    m_printer.printWithDialog(this);
}

void GridPrinterPreview::exportPdf()
{
    QString name = Prompt::saveFileName(QStringLiteral("导出PDF"), Prompt::documentsFolder(),
                                        QStringLiteral("PDF 文件 (*.pdf)"), this);
    if (name.isEmpty())
        return;
    if (!name.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
        name += QLatin1String(".pdf");
    OutputProgress progress(QStringLiteral("正在导出PDF"), this);
    if (!m_printer.exportPdf(name, m_layout, progress.hook()) && !progress.stopped())
        Prompt::warn(QStringLiteral("无法写入文件：%1").arg(QDir::toNativeSeparators(name)), QStringLiteral("提示"), this);
}
