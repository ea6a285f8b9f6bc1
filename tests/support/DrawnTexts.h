// A paint device that keeps the text runs drawn on it, each with the device rectangle its glyphs
// take, so that a test sees what a page really draws (a clipped text still arrives here whole,
// at the place it would start).
#pragma once

#include "report/Report.h"

#include <QPaintDevice>
#include <QPainter>
#include <QPaintEngine>
#include <QRectF>
#include <QString>
#include <QTextItem>

class DrawnTexts : public QPaintDevice
{
public:
    struct Run {
        QString text;
        QRectF rect; // device pixels: from the start of the run to its advance, ascent to descent
    };

    // A page of the given size in millimetres at the given resolution.
    DrawnTexts(const QSizeF &mm, int dpi) : m_size(mm), m_dpi(dpi) {}
    ~DrawnTexts() override = default;

    const QList<Run> &runs() const { return m_engine.runs; }
    void clear() { m_engine.runs.clear(); }
    double pxPerMm() const { return m_dpi / 25.4; }

    QPaintEngine *paintEngine() const override { return &m_engine; }

protected:
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmWidth:
            return qRound(m_size.width() * pxPerMm());
        case PdmHeight:
            return qRound(m_size.height() * pxPerMm());
        case PdmWidthMM:
            return qRound(m_size.width());
        case PdmHeightMM:
            return qRound(m_size.height());
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return m_dpi;
        case PdmNumColors:
            return INT_MAX;
        case PdmDepth:
            return 32;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(QPaintDevice::devicePixelRatioFScale());
        }
        return 0;
    }

private:
    class Engine : public QPaintEngine
    {
    public:
        Engine() : QPaintEngine(QPaintEngine::AllFeatures) {}
        bool begin(QPaintDevice *) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState &) override {}
        Type type() const override { return QPaintEngine::User; }
        void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
        void drawImage(const QRectF &, const QImage &, const QRectF &, Qt::ImageConversionFlags) override {}
        void drawPath(const QPainterPath &) override {}
        void drawPolygon(const QPointF *, int, PolygonDrawMode) override {}
        void drawRects(const QRectF *, int) override {}
        void drawLines(const QLineF *, int) override {}
        void drawTextItem(const QPointF &p, const QTextItem &item) override
        {
            const QRectF local(p.x(), p.y() - item.ascent(), item.width(), item.ascent() + item.descent());
            runs.append({ item.text(), painter()->transform().mapRect(local) });
        }

        QList<Run> runs;
    };

    QSizeF m_size;
    int m_dpi;
    mutable Engine m_engine;
};

// A text a page should draw, in the order drawn: its box in device pixels and how far its glyphs
// must keep to it.
struct ExpectedText
{
    enum class Within { Anywhere, Sides, Box };
    QString label;       // names it in the answer
    QString text;        // as drawn; blanks and line breaks are not compared
    QRectF box;
    Within within = Within::Box;
};

// The first expected text that the runs, taken in order, do not draw whole, or draw with glyphs
// more than a pixel outside its box; empty when every one is drawn whole inside.
inline QString textDrawnOutside(const QList<DrawnTexts::Run> &runs, const QList<ExpectedText> &expected)
{
    auto bare = [](QString s) { return s.remove(QLatin1Char(' ')).remove(QLatin1Char('\n')); };
    int next = 0;
    for (const ExpectedText &e : expected) {
        const QString want = bare(e.text);
        QString drawn;
        while (next < runs.size() && drawn.size() < want.size()) {
            const DrawnTexts::Run &run = runs.at(next++);
            drawn += bare(run.text);
            const QRectF &r = run.rect;
            const bool sides = r.left() >= e.box.left() - 1 && r.right() <= e.box.right() + 1;
            const bool inside = e.within == ExpectedText::Within::Anywhere
                                || (sides && (e.within == ExpectedText::Within::Sides
                                              || (r.top() >= e.box.top() - 1 && r.bottom() <= e.box.bottom() + 1)));
            if (!inside)
                return QStringLiteral("%1 \"%2\" drawn at %3..%4 px outside its box %5..%6 px")
                    .arg(e.label, run.text)
                    .arg(r.left(), 0, 'f', 1)
                    .arg(r.right(), 0, 'f', 1)
                    .arg(e.box.left(), 0, 'f', 1)
                    .arg(e.box.right(), 0, 'f', 1);
        }
        if (drawn != want)
            return QStringLiteral("%1 drawn as \"%2\" for \"%3\"").arg(e.label, drawn, want);
    }
    return QString();
}

// The first memo of a report page whose drawn text is not its whole text (or the "####" of a
// number too wide) or whose glyphs reach outside its box, drawn at the given resolution; empty
// when every memo prints whole inside its box.
inline QString memoDrawnOutside(const Report &report, int page, int dpi)
{
    DrawnTexts device(report.pageSize(page), dpi);
    {
        QPainter painter(&device);
        report.renderPage(painter, page);
    }
    QList<ExpectedText> expected;
    const double k = device.pxPerMm();
    for (const ReportObject &o : report.pageObjects(page)) {
        if ((o.kind != ReportObject::Memo && o.kind != ReportObject::Barcode) || o.text.trimmed().isEmpty())
            continue;
        const MemoFit fit = fitMemo(o);
        // Lines wrapped at the floor size may go past the box's foot, never past its sides.
        const bool wrapped = fit.font.pointSizeF() <= MemoFit::FloorPt && fit.font.pointSizeF() < o.fontSize;
        expected << ExpectedText{ o.name, o.kind == ReportObject::Memo ? fit.text : o.text,
                                  QRectF(o.rect.x() * k, o.rect.y() * k, o.rect.width() * k, o.rect.height() * k),
                                  o.kind != ReportObject::Memo ? ExpectedText::Within::Anywhere
                                  : wrapped                     ? ExpectedText::Within::Sides
                                                                : ExpectedText::Within::Box };
    }
    return textDrawnOutside(device.runs(), expected);
}
