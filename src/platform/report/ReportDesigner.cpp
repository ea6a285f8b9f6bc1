// The report designer: the canvas items that draw and drag bands and objects, the field list,
// the property panel and the editing operations on the report's template.
#include "report/ReportDesigner.h"

#include "prompt/Guard.h"
#include "prompt/Prompt.h"
#include "report/Code128.h"
#include "report/Report.h"
#include "report/ReportPreview.h"
#include "widgets/Forms.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileInfo>
#include <QFontComboBox>
#include <QFormLayout>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QGraphicsSceneDragDropEvent>
#include <QGraphicsSceneHoverEvent>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScopedValueRollback>
#include <QScrollArea>
#include <QAbstractSpinBox>
#include <QCoreApplication>
#include <QScrollBar>
#include <QShortcut>
#include <QSplitter>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <cmath>

namespace {

const double Gutter = 36; // mm left of the page where the band captions sit
const double Grip = 1.0;  // mm from an edge that grabs it for resizing
const double Grid = 0.5;  // mm that dragging snaps to
const int SelectTool = 99; // button id of the select tool beside the object kinds

// Captions of the band types, indexed by ReportBand::Type: the canvas caption reads
// TypeCaptions[type], and the type combo is filled in this order, so its row number is cast
// straight back to a type.
const char *const TypeCaptions[] = { "报表标题", "页眉",   "栏目头", "主数据", "明细头", "明细数据",
                                     "明细尾",   "主数据尾", "分组头", "分组尾", "页脚",   "报表汇总" };
// Indexed by ReportObject::Kind: a stem names the tool button ("Button_tool" plus stem) and is the
// prefix of new object names, such as Memo1.
const char *const KindStems[] = { "Memo", "Line", "Rect", "Picture", "Barcode" };
const char *const KindCaptions[] = { "文本", "直线", "矩形", "图片", "条码" };

// Where a band type prints, so a new band lands among its neighbours on the canvas.
int printRank(ReportBand::Type t)
{
    // Indexed by band type. Example: the type at index 8 ranks 3, so a new band of that type goes
    // after bands of index 2 (rank 2) but before those of index 3 (rank 4).
    static const int rank[] = { 0, 1, 2, 4, 5, 6, 7, 8, 3, 9, 11, 10 };
    return rank[t];
}

double snap(double v)
{
    // Rounds to the nearest grid step. Example: 3.3 / 0.5 = 6.6, rounded to 7, gives 3.5 mm.
    return std::round(v / Grid) * Grid;
}

QPointF snap(const QPointF &p)
{
    return QPointF(snap(p.x()), snap(p.y()));
}

// Text in scene millimetres: painted at ten units to the millimetre so fonts keep their point size.
void drawText(QPainter *p, const QRectF &mm, const QString &text, const QFont &font, const QColor &color, int flags)
{
    // Save and restore keep the 0.1 scale, font and pen from leaking into whatever the caller
    // paints next.
    p->save();
    p->scale(0.1, 0.1);
    p->setFont(font);
    p->setPen(color);
    // The millimetre rectangle is multiplied by ten to match the painter's 0.1 scale, so it covers
    // the same area on the scene.
    p->drawText(QRectF(mm.x() * 10, mm.y() * 10, mm.width() * 10, mm.height() * 10), flags, text);
    p->restore();
}

QFont sceneFont(const QString &family, double points, bool bold = false, bool italic = false, bool underline = false)
{
    QFont f(family);
    // Points become millimetres (× 25.4 / 72) and then tenths of a millimetre for drawText's
    // scale. A size of zero or less falls back to 10 points. Example: 12 pt ≈ 4.23 mm, which gives
    // 42 pixels.
    f.setPixelSize(qMax(1, qRound((points > 0 ? points : 10) * 25.4 / 72 * 10)));
    f.setBold(bold);
    f.setItalic(italic);
    f.setUnderline(underline);
    return f;
}

QString colorText(const QColor &c)
{
    // An invalid colour (no fill) becomes an empty string, which the property edits show as blank.
    return c.isValid() ? c.name() : QString();
}

// The field list: dragging a field carries its reference as text.
class FieldTree : public QTreeWidget
{
public:
    using QTreeWidget::QTreeWidget;

protected:
    QMimeData *mimeData(const QList<QTreeWidgetItem *> &items) const override
    {
        // Only child items are fields; a link's top-level item, or an empty selection, returns no
        // data, so no drag starts.
        if (items.isEmpty() || !items.first()->parent())
            return nullptr;
        auto *data = new QMimeData;
        // The item's user data holds the whole field reference that buildFieldList stored, not the
        // field name shown.
        data->setText(items.first()->data(0, Qt::UserRole).toString());
        return data;
    }
};

// What bands and objects share on the canvas: a mark while selected, and text dragged over them
// taken (a field from the list).
class CanvasItem : public QGraphicsItem
{
public:
    using QGraphicsItem::QGraphicsItem;

    void setMarked(bool marked)
    {
        // Only repaints. The selection itself lives in the designer's m_band and m_object, and
        // markSelection pushes it here.
        m_marked = marked;
        update();
    }

protected:
    void dragEnterEvent(QGraphicsSceneDragDropEvent *e) override
    {
        // Any text is accepted, so a drop reaches BandItem::dropEvent or ObjectItem::dropEvent.
        e->setAccepted(e->mimeData()->hasText());
    }

    void dragMoveEvent(QGraphicsSceneDragDropEvent *e) override
    {
        e->setAccepted(e->mimeData()->hasText());
    }

    bool m_marked = false;
};

// A band on the canvas: its caption left of the page, its area, and a lower edge that drags its height.
class BandItem : public CanvasItem
{
public:
    // The item holds a copy of the band. Dragging the lower edge changes only this copy until the
    // release writes the height back through setBandHeight.
    BandItem(ReportDesigner *d, int index, const ReportBand &band, double width, double leftMargin)
        : m_d(d), m_index(index), m_band(band), m_width(width), m_left(leftMargin)
    {
        setAcceptHoverEvents(true);
        setAcceptDrops(true);
    }

    int index() const { return m_index; }

    QRectF boundingRect() const override
    {
        // The rectangle runs from the caption gutter left of the margin to the band's right edge,
        // with half a millimetre above and below for the dashed edge line. Example: left margin
        // 20, width 170, height 10 gives x from -56 to 170 and y from -0.5 to 10.5. While placing,
        // the rubber band is added so it repaints even outside the band.
        QRectF r(-m_left - Gutter, -0.5, m_left + Gutter + m_width, m_band.height + 1);
        if (m_mode == Place)
            r |= m_rubber.normalized().adjusted(-0.5, -0.5, 0.5, 0.5);
        return r;
    }

    void paint(QPainter *p, const QStyleOptionGraphicsItem *, QWidget *) override;

protected:
    bool nearLowerEdge(const QPointF &pos) const
    {
        // Positions are band-local, so the lower edge is at y = height; anything within Grip (1
        // mm) above or below it counts.
        return std::abs(pos.y() - m_band.height) <= Grip;
    }

    void hoverMoveEvent(QGraphicsSceneHoverEvent *e) override
    {
        // While an object kind is being placed, the whole band shows a cross, because a press
        // anywhere starts the rubber band.
        if (m_d->placing() >= 0)
            setCursor(Qt::CrossCursor);
        else if (nearLowerEdge(e->pos()))
            setCursor(Qt::SizeVerCursor);
        else
            unsetCursor();
    }

    void mousePressEvent(QGraphicsSceneMouseEvent *e) override
    {
        // Other buttons are ignored so the scene can pass them on.
        if (e->button() != Qt::LeftButton) {
            e->ignore();
            return;
        }
        e->accept();
        // Object items are children of the band and get the press first. While placing they ignore
        // it, so the rubber band starts here even on top of an existing object.
        if (m_d->placing() >= 0) {
            // The bounding rectangle depends on m_mode and m_rubber, so the scene must be told
            // before either changes.
            prepareGeometryChange();
            m_mode = Place;
            m_rubber = QRectF(snap(e->pos()), QSizeF(0, 0));
            update();
        } else if (nearLowerEdge(e->pos())) {
            m_mode = Resize;
        } else {
            m_mode = None;
            // A plain click on the band's free area selects the band with no object.
            m_d->select(m_index, -1);
        }
    }

    void mouseMoveEvent(QGraphicsSceneMouseEvent *e) override
    {
        if (m_mode == Place) {
            prepareGeometryChange();
            // The rubber band keeps its press corner and may grow up or left into a negative size;
            // it is normalized only for drawing and when the object is added.
            m_rubber.setBottomRight(snap(e->pos()));
            update();
        } else if (m_mode == Resize) {
            prepareGeometryChange();
            // Snapped height of at least 1 mm, matching the floor setBandHeight applies.
            m_band.height = qMax(1.0, snap(e->pos().y()));
            update();
        }
    }

    void mouseReleaseEvent(QGraphicsSceneMouseEvent *) override;

    void dropEvent(QGraphicsSceneDragDropEvent *e) override
    {
        // A field dropped on the band's free area becomes a new memo showing it.
        const QString text = e->mimeData()->text();
        // The drop point is snapped and clamped to the band's top-left, so a drop in the gutter
        // still lands inside the band.
        const QPointF at = snap(e->pos());
        e->acceptProposedAction();
        // addObject must come first: it selects the new memo and reloads the panel, and only then
        // does insertText find a selected memo whose editor can take the field reference.
        m_d->addObject(m_index, ReportObject::Memo, QRectF(qMax(0.0, at.x()), qMax(0.0, at.y()), 30, 6));
        m_d->insertText(text);
    }

private:
    enum Mode { None, Place, Resize };
    ReportDesigner *m_d;
    int m_index;
    // A copy, not a reference. The template may change or be rebuilt while this item still exists.
    ReportBand m_band;
    double m_width;
    double m_left;
    Mode m_mode = None;
    // In band-local millimetres; meaningful only while m_mode is Place.
    QRectF m_rubber;
};

void BandItem::paint(QPainter *p, const QStyleOptionGraphicsItem *, QWidget *)
{
    const double h = m_band.height;
    // The caption box sits in the gutter left of the page margin and is as tall as the band.
    const QRectF caption(-m_left - Gutter + 1, 0, Gutter - 2, h);
    p->fillRect(caption, m_marked ? QColor(200, 220, 255) : QColor(235, 235, 235));
    // Caption text is the type's caption followed by the band name, with the dataset name on a
    // second line when one is bound.
    QString text = QString::fromUtf8(TypeCaptions[m_band.type]) + QLatin1Char(' ') + m_band.name;
    if (!m_band.dataset.isEmpty())
        text += QLatin1Char('\n') + m_band.dataset;
    drawText(p, caption.adjusted(0.5, 0.2, -0.5, -0.2), text, sceneFont(QString(), 7), Qt::black,
             Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap);
    // A translucent tint over the band area when the band itself (not one of its objects) is
    // selected.
    if (m_marked)
        p->fillRect(QRectF(0, 0, m_width, h), QColor(225, 235, 255, 120));
    p->setPen(QPen(QColor(90, 90, 200), 0, Qt::DashLine));
    // The dashed lower edge runs from the gutter to the right edge; it is the line that is dragged
    // to resize.
    p->drawLine(QPointF(-m_left - Gutter, h), QPointF(m_width, h));
    if (m_mode == Place) {
        p->setPen(QPen(Qt::blue, 0, Qt::DotLine));
        // A line is drawn from press to current point, keeping its direction. Every other kind
        // shows the normalized box.
        if (m_d->placing() == ReportObject::Line)
            p->drawLine(m_rubber.topLeft(), m_rubber.bottomRight());
        else
            p->drawRect(m_rubber.normalized());
    }
}

void BandItem::mouseReleaseEvent(QGraphicsSceneMouseEvent *)
{
    // The mode is read before it is reset, and the geometry change is announced because the
    // bounding rectangle drops the rubber band.
    const Mode mode = m_mode;
    prepareGeometryChange();
    m_mode = None;
    if (mode == Place) {
        const int kind = m_d->placing();
        QRectF r = m_rubber;
        // A click without a real drag (under 1 mm both ways) places the kind's default size at the
        // press point. Example: a memo clicked at (5, 2) becomes 30 × 6 mm at (5, 2). The table is
        // indexed by kind in KindStems order; the line's zero height makes it level.
        if (std::abs(r.width()) < 1 && std::abs(r.height()) < 1) {
            static const QSizeF sizes[] = { { 30, 6 }, { 30, 0 }, { 20, 10 }, { 20, 20 }, { 40, 10 } };
            // setSize keeps the press point as the top-left corner.
            r.setSize(sizes[kind]);
        } else if (kind == ReportObject::Line) {
            // A nearly level or upright line is meant to be exactly so.
            if (std::abs(r.height()) < 1)
                r.setHeight(0);
            else if (std::abs(r.width()) < 1)
                r.setWidth(0);
        }
        // The kind was read above, because setPlacing(-1) clears it and checks the select tool
        // again. The canvas rebuild that addObject triggers is queued, so this item is not deleted
        // while its handler runs.
        m_d->setPlacing(-1);
        m_d->addObject(m_index, ReportObject::Kind(kind), r);
    } else if (mode == Resize) {
        // The height from the drag is committed only now; while dragging, only this item's copy
        // changed.
        m_d->setBandHeight(m_index, m_band.height);
    }
}

// An object on the canvas, drawn as it prints (memo texts unevaluated); dragged to move, its right
// and lower edges (a line's end) dragged to resize.
class ObjectItem : public CanvasItem
{
public:
    // Created as a child of its band item, so its position is band-local and it moves with the
    // band.
    ObjectItem(ReportDesigner *d, int band, int index, const ReportObject &o, QGraphicsItem *parent)
        : CanvasItem(parent), m_d(d), m_band(band), m_index(index), m_o(o)
    {
        // The object's rectangle is stored relative to its band's top-left, which is this item's
        // parent's origin.
        setPos(o.rect.topLeft());
        setAcceptHoverEvents(true);
        // Only memos take dropped field text; a drop on any other kind falls through to the band
        // beneath.
        setAcceptDrops(o.kind == ReportObject::Memo);
    }

    int band() const { return m_band; }
    int index() const { return m_index; }

    // The object's own frame, with origin at its position. A line's size may be negative when it
    // runs up or left.
    QRectF local() const
    {
        return QRectF(QPointF(0, 0), m_o.rect.size());
    }

    QRectF boundingRect() const override
    {
        // Normalized for lines with negative size, and widened by 1 mm so the corner handles and a
        // zero-height line remain inside.
        return local().normalized().adjusted(-1, -1, 1, 1);
    }

    QPainterPath shape() const override;
    void paint(QPainter *p, const QStyleOptionGraphicsItem *, QWidget *) override;

protected:
    // Bit flags: Right | Bottom equals Corner, which is how zone() combines them.
    enum Zone { Move = 0, Right = 1, Bottom = 2, Corner = 3 };

    int zone(const QPointF &pos) const;

    void hoverMoveEvent(QGraphicsSceneHoverEvent *e) override
    {
        static const Qt::CursorShape shapes[] = { Qt::SizeAllCursor, Qt::SizeHorCursor, Qt::SizeVerCursor, Qt::SizeFDiagCursor };
        // The shape table is indexed by zone value 0 to 3; while placing, a cross shows that a
        // press goes to the band.
        setCursor(m_d->placing() >= 0 ? Qt::CrossCursor : shapes[zone(e->pos())]);
    }

    void mousePressEvent(QGraphicsSceneMouseEvent *e) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent *e) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *) override;

    void dropEvent(QGraphicsSceneDragDropEvent *e) override
    {
        // The memo is selected first so that insertText puts the field into this memo's text.
        e->acceptProposedAction();
        m_d->select(m_band, m_index);
        m_d->insertText(e->mimeData()->text());
    }

private:
    void drawMemo(QPainter *p, const QRectF &r) const;
    void drawPicture(QPainter *p, const QRectF &r) const;
    void drawBarcode(QPainter *p, const QRectF &r) const;
    void drawHandles(QPainter *p, const QRectF &r) const;

    ReportDesigner *m_d;
    int m_band;
    int m_index;
    ReportObject m_o;
    // -1 when no drag is active; otherwise the Zone chosen at the press.
    int m_mode = -1;
    // Stays false until the pointer travels a quarter millimetre, so a plain click only selects.
    bool m_moved = false;
    // In scene coordinates, so the deltas stay right while the item itself moves.
    QPointF m_press;
    // The position and size at the press; moves and resizes are computed from it, not by adding up
    // small steps.
    QRectF m_start;
};

QPainterPath ObjectItem::shape() const
{
    QPainterPath path;
    // A line is hit only within a 2 mm wide stroke along it, not over its whole bounding box.
    if (m_o.kind == ReportObject::Line) {
        path.moveTo(0, 0);
        path.lineTo(local().bottomRight());
        QPainterPathStroker stroker;
        stroker.setWidth(2 * Grip);
        return stroker.createStroke(path);
    }
    // Boxes are hit over their area plus half a grip outside each edge, so the edge zones can be
    // reached from just outside.
    path.addRect(local().normalized().adjusted(-Grip / 2, -Grip / 2, Grip / 2, Grip / 2));
    return path;
}

void ObjectItem::paint(QPainter *p, const QStyleOptionGraphicsItem *, QWidget *)
{
    const QRectF r = local();
    // A frame width of zero or less is drawn at 0.1 mm, so the object stays visible.
    QPen pen(m_o.color, qMax(0.1, m_o.frameWidth));
    switch (m_o.kind) {
    case ReportObject::Memo:
        drawMemo(p, r);
        break;
    case ReportObject::Line:
        p->setPen(pen);
        p->drawLine(r.topLeft(), r.bottomRight());
        break;
    case ReportObject::Rect:
        p->setPen(pen);
        // The brush is reset after the rectangle so later drawing (the handles) is not filled with
        // the object's fill.
        p->setBrush(m_o.fill.isValid() ? QBrush(m_o.fill) : QBrush());
        p->drawRect(r);
        p->setBrush(QBrush());
        break;
    case ReportObject::Picture:
        drawPicture(p, r);
        break;
    case ReportObject::Barcode:
        drawBarcode(p, r);
        break;
    }
    if (m_marked)
        drawHandles(p, r);
}

void ObjectItem::drawMemo(QPainter *p, const QRectF &r) const
{
    // The fill goes first so text and frame lines are drawn over it.
    if (m_o.fill.isValid())
        p->fillRect(r, m_o.fill);
    // The text is inset 0.5 mm left and right and 0.3 mm top and bottom, and drawn raw: field
    // references and expressions show as typed.
    drawText(p, r.adjusted(0.5, 0.3, -0.5, -0.3), m_o.text,
             sceneFont(m_o.fontFamily, m_o.fontSize, m_o.bold, m_o.italic, m_o.underline), m_o.color,
             int(m_o.alignment) | (m_o.wordWrap ? Qt::TextWordWrap : 0));
    p->setPen(QPen(m_o.color, qMax(0.1, m_o.frameWidth)));
    // Each frame side is a separate flag, so any mix of the four sides can be drawn.
    if (m_o.frames & ReportObject::LeftSide)
        p->drawLine(r.topLeft(), r.bottomLeft());
    if (m_o.frames & ReportObject::TopSide)
        p->drawLine(r.topLeft(), r.topRight());
    if (m_o.frames & ReportObject::RightSide)
        p->drawLine(r.topRight(), r.bottomRight());
    if (m_o.frames & ReportObject::BottomSide)
        p->drawLine(r.bottomLeft(), r.bottomRight());
    if (m_o.frames != ReportObject::AllSides) { // the memo's extent stays visible while designing
        p->setPen(QPen(QColor(170, 170, 170), 0, Qt::DotLine));
        p->drawRect(r);
    }
}

void ObjectItem::drawPicture(QPainter *p, const QRectF &r) const
{
    // The image is decoded from the stored bytes on every paint. Bytes that do not decode give a
    // grey crossed box instead.
    const QImage img = QImage::fromData(m_o.image);
    if (img.isNull()) {
        p->setPen(QPen(Qt::gray, 0));
        p->drawRect(r);
        p->drawLine(r.topLeft(), r.bottomRight());
        p->drawLine(r.topRight(), r.bottomLeft());
    } else {
        QSizeF s = img.size();
        // Scaled to fit inside the object with its aspect ratio kept, and anchored at the
        // top-left.
        s.scale(r.size(), Qt::KeepAspectRatio);
        p->drawImage(QRectF(r.topLeft(), s), img);
    }
}

void ObjectItem::drawBarcode(QPainter *p, const QRectF &r) const
{
    // Empty text is drawn as the code for "0", so a new barcode is not blank on the canvas.
    const QVector<int> widths = Code128::widths(m_o.text.isEmpty() ? QStringLiteral("0") : m_o.text);
    int total = 0;
    for (int v : widths)
        total += v;
    // The total module count is spread over the object's width. Example: 100 modules on a 40 mm
    // barcode give 0.4 mm per module. qMax guards against an empty width list.
    const double unit = r.width() / qMax(1, total);
    double x = r.left();
    for (int i = 0; i < widths.size(); ++i) {
        // Even entries are bars and odd entries spaces; x moves on for both.
        if (i % 2 == 0)
            p->fillRect(QRectF(x, r.top(), widths[i] * unit, r.height()), Qt::black);
        x += widths[i] * unit;
    }
}

// The grips of the selected object: a line's two ends, a box's four corners.
void ObjectItem::drawHandles(QPainter *p, const QRectF &r) const
{
    p->setPen(QPen(Qt::blue, 0));
    p->setBrush(Qt::blue);
    // A line gets grips only at its two ends; everything else gets all four corners.
    const QList<QPointF> corners = m_o.kind == ReportObject::Line
        ? QList<QPointF>{ r.topLeft(), r.bottomRight() }
        : QList<QPointF>{ r.topLeft(), r.topRight(), r.bottomLeft(), r.bottomRight() };
    for (const QPointF &c : corners)
        p->drawRect(QRectF(c - QPointF(0.6, 0.6), QSizeF(1.2, 1.2)));
    p->setBrush(QBrush());
}

// A line has one grip, its end point: within 1.5 mm of it is Corner (both sizes change, moving the
// end), and anywhere else on the line moves it.
int ObjectItem::zone(const QPointF &pos) const
{
    const QRectF r = local();
    if (m_o.kind == ReportObject::Line)
        return QLineF(pos, r.bottomRight()).length() <= 1.5 * Grip ? Corner : Move;
    // Small objects keep room in the middle to grab them for moving.
    const double gx = qMin(Grip, r.width() / 3), gy = qMin(Grip, r.height() / 3);
    int z = Move;
    // The flags combine, so the lower-right corner gives Right | Bottom, which is Corner.
    if (std::abs(pos.x() - r.right()) <= gx)
        z |= Right;
    if (std::abs(pos.y() - r.bottom()) <= gy)
        z |= Bottom;
    return z;
}

void ObjectItem::mousePressEvent(QGraphicsSceneMouseEvent *e)
{
    // While placing, the press is left for the band below.
    if (e->button() != Qt::LeftButton || m_d->placing() >= 0) {
        e->ignore(); // the band below places the new object
        return;
    }
    e->accept();
    // Zone, press point and starting rectangle are captured together; mouseMoveEvent works only
    // from these.
    m_mode = zone(e->pos());
    m_press = e->scenePos();
    m_start = QRectF(pos(), m_o.rect.size());
    m_moved = false;
    // The selection is set at once, so the panel shows the object even if the press turns into a
    // drag.
    m_d->select(m_band, m_index);
}

void ObjectItem::mouseMoveEvent(QGraphicsSceneMouseEvent *e)
{
    if (m_mode < 0)
        return;
    // The delta is measured in scene millimetres from the press.
    const QPointF delta = e->scenePos() - m_press;
    // A Manhattan distance under Grid / 2 (0.25 mm) is ignored until the drag has started, so
    // small jitter during a click leaves the object in place.
    if (!m_moved && delta.manhattanLength() < Grid / 2)
        return;
    m_moved = true;
    if (m_mode == Move) {
        // Moving only repositions the item, snapped. The template changes on release, when the
        // band under it is found.
        setPos(snap(m_start.topLeft() + delta));
        return;
    }
    prepareGeometryChange();
    QSizeF s = m_start.size();
    // Each flagged side grows by the pointer's delta from the starting size, snapped to the grid.
    if (m_mode & Right)
        s.setWidth(snap(s.width() + delta.x()));
    if (m_mode & Bottom)
        s.setHeight(snap(s.height() + delta.y()));
    // Boxes keep at least one grid step each way. Lines may reach zero or negative sizes, which
    // flips their direction.
    if (m_o.kind != ReportObject::Line)
        s = s.expandedTo(QSizeF(Grid, Grid));
    m_o.rect.setSize(s);
    update();
}

void ObjectItem::mouseReleaseEvent(QGraphicsSceneMouseEvent *)
{
    // The mode is cleared before anything else, so a repeated release or a rebuild finds no drag
    // in progress.
    const int mode = m_mode;
    m_mode = -1;
    // A click without a drag was fully handled at the press (the object got selected).
    if (mode < 0 || !m_moved)
        return;
    if (mode == Move) {
        // The target band is the one under the object's centre, so dragging an object across a
        // band edge moves it into that band.
        const int target = m_d->bandAt(mapToScene(local().center()).y());
        const double top = m_d->bandSceneRect(target).top();
        // x stays band-relative (all bands share the left margin). y is recomputed against the
        // target band's top and snapped, so the object keeps its place on the page.
        m_d->moveObject(m_band, m_index, target, QRectF(QPointF(pos().x(), snap(scenePos().y() - top)), m_o.rect.size()));
    } else {
        // The resize keeps the starting top-left and stores the dragged size. setObjectRect
        // normalizes it and enforces the minimum.
        m_d->setObjectRect(m_band, m_index, QRectF(m_start.topLeft(), m_o.rect.size()));
    }
}

// Spin boxes are named through Forms::named, so each property box has a fixed object name.
QDoubleSpinBox *spin(const char *name, double min, double max, double step = 0.5, int decimals = 2)
{
    auto *s = Forms::named(new QDoubleSpinBox, QString::fromLatin1(name));
    s->setRange(min, max);
    s->setDecimals(decimals);
    s->setSingleStep(step);
    // Without keyboard tracking, valueChanged fires only when typing ends, so typing "120" does
    // not apply 1 and 12 to the template first.
    s->setKeyboardTracking(false);
    return s;
}

// A wheel over a box not clicked into scrolls the panel instead of changing the box, so that
// scrolling through the properties never edits the template unseen.
class WheelScrollsPanel : public QObject
{
public:
    explicit WheelScrollsPanel(QScrollArea *area) : QObject(area), m_area(area) {}

    // Only boxes that already exist under the panel when this runs are watched.
    void watch(QWidget *panel)
    {
        QList<QWidget *> boxes;
        for (QComboBox *c : panel->findChildren<QComboBox *>())
            boxes << c;
        for (QAbstractSpinBox *s : panel->findChildren<QAbstractSpinBox *>())
            boxes << s;
        for (QWidget *box : boxes) {
            // StrongFocus keeps the wheel from giving the box focus, so the box only takes the
            // wheel after a click or a tab into it.
            box->setFocusPolicy(Qt::StrongFocus);
            box->installEventFilter(this);
        }
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *box = qobject_cast<QWidget *>(watched);
        // A box with focus gets its wheel events as usual; only unfocused boxes hand them over.
        if (event->type() != QEvent::Wheel || !box || box->hasFocus())
            return false;
        // The wheel event is resent to the scroll area's vertical bar, and returning true keeps
        // the box from seeing it.
        QCoreApplication::sendEvent(m_area->verticalScrollBar(), event);
        return true;
    }

private:
    QScrollArea *m_area;
};

QComboBox *editableCombo(const char *name, const QStringList &items = {})
{
    auto *c = Forms::named(new QComboBox, QString::fromLatin1(name));
    c->setEditable(true);
    c->addItems(items);
    return c;
}

QCheckBox *check(const char *name, const char *caption)
{
    // The caption is UTF-8 text shown on the box; the name is the fixed object name.
    return Forms::named(new QCheckBox(QString::fromUtf8(caption)), QString::fromLatin1(name));
}

// Caption and box pairs of a property form; an empty caption puts the box under the other boxes.
struct FormRow {
    // UTF-8 caption; an empty string adds the row with an empty label.
    const char *caption;
    QWidget *box;
};

void addRows(QFormLayout *form, std::initializer_list<FormRow> rows)
{
    for (const FormRow &row : rows)
        form->addRow(QString::fromUtf8(row.caption), row.box);
}

// The formats offered for a memo's numbers and dates; empty shows the value as it is.
QStringList numberFormats()
{
    // The leading empty entry lets a format be cleared from the list.
    return { QString(), QStringLiteral("0"), QStringLiteral("0.00"), QStringLiteral("#,##0.00") };
}

QStringList dateFormats()
{
    return { QString(), QStringLiteral("yyyy-MM-dd"), QStringLiteral("yyyy年MM月dd日") };
}

// Replaces a combo's items and shows the text, without letting it pick an item of its own.
void fillCombo(QComboBox *c, const QStringList &items, const QString &text)
{
    // Clearing and refilling makes the combo select item 0 and emit its change signals. Callers
    // run this under m_loading, so the edit handlers ignore those signals.
    c->clear();
    c->addItems(items);
    // findText gives -1 for a format or field that is not in the list, which leaves no item
    // selected; setEditText then still shows the stored text.
    c->setCurrentIndex(c->findText(text));
    c->setEditText(text);
}

} // namespace

// All widgets the designer reaches after building, held behind the w pointer. Each is parented by
// its layout or dialog, so Qt deletes them with the window.
struct ReportDesigner::Widgets
{
    // tool rows
    QHBoxLayout *mainRow, *toolRow;
    QPushButton *addPageButton, *deletePageButton, *deleteBandButton, *deleteObjectButton;
    QPushButton *previewButton, *saveButton, *closeButton;
    QGraphicsScene *scene;
    QGraphicsView *view;
    FieldTree *fields;
    QComboBox *pageBox;
    QComboBox *zoomBox;
    QButtonGroup *tools;
    // page
    QDoubleSpinBox *paperWidth, *paperHeight, *marginLeft, *marginTop, *marginRight, *marginBottom;
    QComboBox *orientation;
    // band
    QGroupBox *bandBox;
    QLineEdit *bandName;
    QComboBox *bandType;
    QDoubleSpinBox *bandHeight;
    QComboBox *bandSet, *masterField, *detailField;
    QCheckBox *stretch, *newPage, *everyPage;
    QLineEdit *condition;
    // object
    QGroupBox *objectBox;
    QLabel *kind;
    QLineEdit *name;
    QPlainTextEdit *text;
    QFontComboBox *font;
    QDoubleSpinBox *fontSize;
    QCheckBox *bold, *italic, *underline, *wrap;
    QComboBox *hAlign, *vAlign;
    // One check box per frame side; box i edits bit 1 << i of the object's frames.
    QCheckBox *frames[4];
    QDoubleSpinBox *frameWidth;
    QLineEdit *color, *fill;
    QComboBox *numberFormat, *dateFormat;
    QDoubleSpinBox *x, *y, *width, *height;
    QPushButton *image;
};

// The constructor works on the report's own template. m_original keeps a copy, so closing without
// saving can put it back.
ReportDesigner::ReportDesigner(Report &report, const QList<Link> &links, QWidget *parent)
    : QDialog(parent), m_report(report), m_links(links), w(new Widgets)
{
    setObjectName(QStringLiteral("ReportDesigner"));
    setWindowTitle(QStringLiteral("报表设计器"));
    resize(1200, 660);

    // Copied before a blank page is added, so a report that had no template gets an empty one back
    // when the designer is left unsaved.
    m_original = m_report.reportTemplate();
    if (m_report.reportTemplate().pages.isEmpty())
        m_report.reportTemplate().pages << ReportPage();
    // The snapshot is taken after the blank page is added, so that page alone does not count as a
    // change.
    m_savedXml = m_report.reportTemplate().toXml();

    // With no links given, the links are the two default dataset names plus any other dataset
    // bound on a band (compared without case), kept only if the report has a dataset of that name.
    if (m_links.isEmpty()) {
        QStringList names{ QStringLiteral("RMDBDataSet1"), QStringLiteral("RMDBDataSet2") };
        for (const ReportPage &p : m_report.reportTemplate().pages)
            for (const ReportBand &b : p.bands)
                if (!b.dataset.isEmpty() && !names.contains(b.dataset, Qt::CaseInsensitive))
                    names << b.dataset;
        for (const QString &n : names)
            if (m_report.dataSet(n))
                m_links << Link{ n, {} };
    }
    // Links given without fields take their field names from the report's dataset of the same
    // name, when there is one.
    for (Link &l : m_links)
        if (l.fields.isEmpty())
            if (ReportDataSet *set = m_report.dataSet(l.name))
                l.fields = set->fields();

    // Widgets are built and connected first. loadPanel then fills them under m_loading, and
    // updateCanvas draws the page.
    buildWindow();
    loadPanel();
    updateCanvas();
}

ReportDesigner::~ReportDesigner() = default;

std::function<void()> ReportDesigner::designHandler(Report &report, const QList<Link> &links, QWidget *parent)
{
    // A QPointer, so if the parent widget is destroyed before the handler runs, the designer opens
    // with no parent.
    QPointer<QWidget> owner(parent);
    return [&report, links, owner] {
        // A designer is created on each call and runs modally; leaving it goes through reject()
        // and maybeClose().
        ReportDesigner designer(report, links, owner);
        designer.exec();
    };
}

QString ReportDesigner::fieldReference(const QString &link, const QString &field)
{
    // Example: link Sales and field Total give [Sales."Total"].
    return QStringLiteral("[%1.\"%2\"]").arg(link, field);
}

void ReportDesigner::buildWindow()
{
    // The build steps come before the connect steps, so setting up the boxes cannot fire edit
    // handlers into the template.
    buildToolRows();
    buildFieldList();
    buildCanvas();
    QScrollArea *panel = buildPropertyPanel();
    arrangeWindow(panel);
    connectToolRows();
    connectPagePanel();
    connectBandPanel();
    connectObjectPanel();
}

// Two rows, so the window stays narrower than a small screen and 关闭 stays in sight: pages,
// bands, zoom, preview, save and close above, the object kinds to place below.
void ReportDesigner::buildToolRows()
{
    w->addPageButton = Forms::button(this, "Button_addPage", QStringLiteral("新增页"));
    w->deletePageButton = Forms::button(this, "Button_deletePage", QStringLiteral("删除页"));
    w->pageBox = Forms::named(new QComboBox(this), QStringLiteral("Combo_page"));
    auto *addBandButton = Forms::button(this, "Button_addBand", QStringLiteral("新增区域"));
    auto *bandMenu = new QMenu(addBandButton);
    // One menu entry per band type, from the first type through ReportSummary.
    for (int t = 0; t <= ReportBand::ReportSummary; ++t)
        bandMenu->addAction(QString::fromUtf8(TypeCaptions[t]), this,
                            [this, t] { Guard::run([this, t] { addBand(ReportBand::Type(t)); }); });
    addBandButton->setMenu(bandMenu);
    w->deleteBandButton = Forms::button(this, "Button_deleteBand", QStringLiteral("删除区域"));

    w->tools = new QButtonGroup(this);
    w->toolRow = new QHBoxLayout;
    auto *selectButton = Forms::button(this, "Button_toolSelect", QStringLiteral("选择"));
    selectButton->setCheckable(true);
    selectButton->setChecked(true);
    // The select tool has id 99, apart from the object kind ids 0 to 4, so setPlacing can map any
    // id back to a tool button.
    w->tools->addButton(selectButton, SelectTool);
    w->toolRow->addWidget(selectButton);
    // Kind buttons get ids equal to their ReportObject::Kind, so the clicked id goes straight to
    // setPlacing.
    for (int k = 0; k <= ReportObject::Barcode; ++k) {
        auto *b = Forms::button(this, (QByteArray("Button_tool") + KindStems[k]).constData(), QString::fromUtf8(KindCaptions[k]));
        b->setCheckable(true);
        w->tools->addButton(b, k);
        w->toolRow->addWidget(b);
    }
    w->tools->setExclusive(true);
    w->deleteObjectButton = Forms::button(this, "Button_deleteObject", QStringLiteral("删除对象"));

    w->zoomBox = Forms::named(new QComboBox(this), QStringLiteral("Combo_zoom"));
    // The zoom factor is stored as item data. Index 2 is 100%, which matches the view's starting
    // transform.
    for (int percent : { 50, 75, 100, 125, 150, 200 })
        w->zoomBox->addItem(QStringLiteral("%1%").arg(percent), percent / 100.0);
    w->zoomBox->setCurrentIndex(2);
    w->previewButton = Forms::button(this, "Button_preview", QStringLiteral("预览"));
    w->saveButton = Forms::button(this, "Button_save", QStringLiteral("保存"));
    w->closeButton = Forms::button(this, "Button_close", QStringLiteral("关闭"));

    w->mainRow = new QHBoxLayout;
    for (QWidget *x : std::initializer_list<QWidget *>{ w->addPageButton, w->deletePageButton, w->pageBox, addBandButton, w->deleteBandButton })
        w->mainRow->addWidget(x);
    w->mainRow->addSpacing(12);
    w->mainRow->addWidget(new QLabel(QStringLiteral("缩放"), this));
    w->mainRow->addWidget(w->zoomBox);
    w->mainRow->addStretch();
    for (QWidget *x : std::initializer_list<QWidget *>{ w->previewButton, w->saveButton, w->closeButton })
        w->mainRow->addWidget(x);
    w->toolRow->addWidget(w->deleteObjectButton);
    w->toolRow->addStretch();
}

void ReportDesigner::buildFieldList()
{
    w->fields = Forms::named(new FieldTree, QStringLiteral("Tree_fields"));
    w->fields->setHeaderLabel(QStringLiteral("字段"));
    w->fields->setDragEnabled(true);
    w->fields->setDragDropMode(QAbstractItemView::DragOnly);
    for (const Link &l : m_links) {
        auto *top = new QTreeWidgetItem(w->fields, QStringList{ l.name });
        // A link's top-level item is enabled but neither selectable nor draggable; only field
        // items are.
        top->setFlags(Qt::ItemIsEnabled);
        for (const QString &f : l.fields) {
            auto *item = new QTreeWidgetItem(top, QStringList{ f });
            // Each field item carries the full reference, so drags and double-clicks insert text
            // that needs no further lookup.
            item->setData(0, Qt::UserRole, fieldReference(l.name, f));
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled);
        }
    }
    w->fields->expandAll();
}

void ReportDesigner::buildCanvas()
{
    w->scene = new QGraphicsScene(this);
    w->view = Forms::named(new QGraphicsView(w->scene), QStringLiteral("Canvas"));
    w->view->setBackgroundBrush(QColor(150, 150, 150));
    w->view->setRenderHint(QPainter::Antialiasing);
    w->view->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Scene units are millimetres; at 100% a millimetre is 96 / 25.4 ≈ 3.78 pixels.
    w->view->setTransform(QTransform::fromScale(96 / 25.4, 96 / 25.4));
    // WidgetWithChildrenShortcut confines Delete to the canvas, so Delete pressed in a property
    // field edits text and leaves the selected object alone.
    new QShortcut(QKeySequence::Delete, w->view, this, [this] { deleteObject(); }, Qt::WidgetWithChildrenShortcut);
}

// The page, band and object properties, one above the other in a panel that scrolls.
QScrollArea *ReportDesigner::buildPropertyPanel()
{
    auto *panel = new QWidget;
    auto *panelLayout = new QVBoxLayout(panel);
    panelLayout->addWidget(buildPagePanel());
    panelLayout->addWidget(buildBandPanel());
    panelLayout->addWidget(buildObjectPanel());
    panelLayout->addStretch();
    auto *panelScroll = new QScrollArea;
    panelScroll->setWidget(panel);
    // Resizable, so the group boxes follow the panel's width; the stretch below keeps them packed
    // at the top.
    panelScroll->setWidgetResizable(true);
    panelScroll->setMinimumWidth(300);
    (new WheelScrollsPanel(panelScroll))->watch(panel);
    return panelScroll;
}

QGroupBox *ReportDesigner::buildPagePanel()
{
    auto *pageBox = new QGroupBox(QStringLiteral("页面"));
    // Paper from 10 to 2000 mm, margins from 0 to 500 mm, in half-millimetre steps with two
    // decimals.
    w->paperWidth = spin("Spin_paperWidth", 10, 2000);
    w->paperHeight = spin("Spin_paperHeight", 10, 2000);
    w->orientation = Forms::named(new QComboBox, QStringLiteral("Combo_orientation"));
    w->orientation->addItems({ QStringLiteral("纵向"), QStringLiteral("横向") });
    w->marginLeft = spin("Spin_marginLeft", 0, 500);
    w->marginTop = spin("Spin_marginTop", 0, 500);
    w->marginRight = spin("Spin_marginRight", 0, 500);
    w->marginBottom = spin("Spin_marginBottom", 0, 500);
    addRows(new QFormLayout(pageBox), { { "纸宽(毫米)", w->paperWidth },
                                        { "纸高(毫米)", w->paperHeight },
                                        { "方向", w->orientation },
                                        { "左边距", w->marginLeft },
                                        { "上边距", w->marginTop },
                                        { "右边距", w->marginRight },
                                        { "下边距", w->marginBottom } });
    return pageBox;
}

QGroupBox *ReportDesigner::buildBandPanel()
{
    w->bandBox = new QGroupBox(QStringLiteral("区域"));
    w->bandName = Forms::named(new QLineEdit, QStringLiteral("Edit_bandName"));
    w->bandType = Forms::named(new QComboBox, QStringLiteral("Combo_bandType"));
    for (const char *c : TypeCaptions)
        w->bandType->addItem(QString::fromUtf8(c));
    // The minimum of 1 mm matches the floor that setBandHeight and the edge drag apply.
    w->bandHeight = spin("Spin_bandHeight", 1, 2000);
    // Editable, so names and fields outside the lists can be typed; loadPanel refills the lists
    // each time.
    w->bandSet = editableCombo("Combo_dataset");
    w->masterField = editableCombo("Combo_masterField");
    w->detailField = editableCombo("Combo_detailField");
    w->stretch = check("Check_stretch", "随内容伸展");
    w->newPage = check("Check_newPage", "之后换页");
    w->everyPage = check("Check_everyPage", "每页打印");
    w->condition = Forms::named(new QLineEdit, QStringLiteral("Edit_condition"));
    addRows(new QFormLayout(w->bandBox), { { "名称", w->bandName },
                                           { "类型", w->bandType },
                                           { "高度(毫米)", w->bandHeight },
                                           { "数据集", w->bandSet },
                                           { "主表字段", w->masterField },
                                           { "明细字段", w->detailField },
                                           { "", w->stretch },
                                           { "", w->newPage },
                                           { "", w->everyPage },
                                           { "分组条件", w->condition } });
    return w->bandBox;
}

QGroupBox *ReportDesigner::buildObjectPanel()
{
    w->objectBox = new QGroupBox(QStringLiteral("对象"));
    auto *objectForm = new QFormLayout(w->objectBox);
    w->kind = Forms::named(new QLabel, QStringLiteral("Label_kind"));
    w->name = Forms::named(new QLineEdit, QStringLiteral("Edit_name"));
    w->text = Forms::named(new QPlainTextEdit, QStringLiteral("Edit_text"));
    w->text->setMinimumHeight(60);
    w->font = Forms::named(new QFontComboBox, QStringLiteral("Combo_font"));
    // Font size in half-point steps, shown with one decimal.
    w->fontSize = spin("Spin_fontSize", 1, 200, 0.5, 1);
    w->bold = check("Check_bold", "粗体");
    w->italic = check("Check_italic", "斜体");
    w->underline = check("Check_underline", "下划线");
    w->wrap = check("Check_wrap", "自动换行");
    auto *styleRow = new QHBoxLayout;
    for (QWidget *x : std::initializer_list<QWidget *>{ w->bold, w->italic, w->underline })
        styleRow->addWidget(x);
    w->hAlign = Forms::named(new QComboBox, QStringLiteral("Combo_hAlign"));
    w->hAlign->addItem(QStringLiteral("左对齐"), int(Qt::AlignLeft));
    w->hAlign->addItem(QStringLiteral("居中"), int(Qt::AlignHCenter));
    w->hAlign->addItem(QStringLiteral("右对齐"), int(Qt::AlignRight));
    w->vAlign = Forms::named(new QComboBox, QStringLiteral("Combo_vAlign"));
    w->vAlign->addItem(QStringLiteral("顶端"), int(Qt::AlignTop));
    w->vAlign->addItem(QStringLiteral("居中"), int(Qt::AlignVCenter));
    w->vAlign->addItem(QStringLiteral("底端"), int(Qt::AlignBottom));
    auto *frameRow = new QHBoxLayout;
    const char *const sideNames[] = { "Check_frameLeft", "Check_frameTop", "Check_frameRight", "Check_frameBottom" };
    const char *const sideCaptions[] = { "左", "上", "右", "下" };
    for (int i = 0; i < 4; ++i) {
        w->frames[i] = check(sideNames[i], sideCaptions[i]);
        frameRow->addWidget(w->frames[i]);
    }
    // Frame width from 0.05 to 5 mm in 0.1 mm steps.
    w->frameWidth = spin("Spin_frameWidth", 0.05, 5, 0.1, 2);
    w->color = Forms::named(new QLineEdit, QStringLiteral("Edit_color"));
    w->color->setPlaceholderText(QStringLiteral("#000000"));
    w->fill = Forms::named(new QLineEdit, QStringLiteral("Edit_fill"));
    w->fill->setPlaceholderText(QStringLiteral("无填充"));
    w->numberFormat = editableCombo("Combo_numberFormat", numberFormats());
    w->dateFormat = editableCombo("Combo_dateFormat", dateFormats());
    // Width and height allow negative values because a line's size carries its direction.
    // setObjectRect normalizes them for every other kind.
    w->x = spin("Spin_x", -1000, 2000);
    w->y = spin("Spin_y", -1000, 2000);
    w->width = spin("Spin_width", -2000, 2000);
    w->height = spin("Spin_height", -2000, 2000);
    // Enabled only for picture objects; loadPanel switches it.
    w->image = Forms::button(this, "Button_image", QStringLiteral("载入图片…"));
    addRows(objectForm, { { "类别", w->kind }, { "名称", w->name }, { "文本", w->text }, { "字体", w->font }, { "字号", w->fontSize } });
    objectForm->addRow(QString(), styleRow);
    addRows(objectForm, { { "水平对齐", w->hAlign }, { "垂直对齐", w->vAlign }, { "", w->wrap } });
    objectForm->addRow(QStringLiteral("边框"), frameRow);
    addRows(objectForm, { { "线宽(毫米)", w->frameWidth },
                          { "颜色", w->color },
                          { "填充", w->fill },
                          { "数字格式", w->numberFormat },
                          { "日期格式", w->dateFormat },
                          { "左", w->x },
                          { "上", w->y },
                          { "宽", w->width },
                          { "高", w->height },
                          { "", w->image } });
    return w->objectBox;
}

// Fields, canvas and properties side by side under the tool rows.
void ReportDesigner::arrangeWindow(QScrollArea *panel)
{
    auto *splitter = new QSplitter(this);
    splitter->addWidget(w->fields);
    splitter->addWidget(w->view);
    splitter->addWidget(panel);
    // Only the canvas takes extra width when the window grows; the field list and panel keep their
    // sizes.
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({ 180, 700, 320 });

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(w->mainRow);
    layout->addLayout(w->toolRow);
    layout->addWidget(splitter, 1);
    // Return in a property field must not press the first button of the dialog.
    Forms::noAutoDefault(this);
}

void ReportDesigner::connectToolRows()
{
    Guard::connect(w->addPageButton, &QPushButton::clicked, this, [this] { addPage(); });
    Guard::connect(w->deletePageButton, &QPushButton::clicked, this, [this] { deletePage(); });
    // loadPanel clears and refills this combo, which fires this signal; m_loading keeps that from
    // changing pages, and -1 comes from the clear.
    connect(w->pageBox, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (!m_loading && i >= 0)
            setCurrentPage(i);
    });
    // Deletes the band selected at the time of the click, whatever m_band then holds.
    Guard::connect(w->deleteBandButton, &QPushButton::clicked, this, [this] { deleteBand(m_band); });
    Guard::connect(w->tools, &QButtonGroup::idClicked, this, [this](int id) { setPlacing(id); });
    Guard::connect(w->deleteObjectButton, &QPushButton::clicked, this, [this] { deleteObject(); });
    connect(w->zoomBox, &QComboBox::currentIndexChanged, this, [this] {
        // Zoom multiplies the 96 dpi scale. Example: 150% gives 1.5 × 96 / 25.4 ≈ 5.67 pixels per
        // millimetre.
        const double k = w->zoomBox->currentData().toDouble() * 96 / 25.4;
        w->view->setTransform(QTransform::fromScale(k, k));
    });
    Guard::connect(w->previewButton, &QPushButton::clicked, this, [this] { preview(); });
    Guard::connect(w->saveButton, &QPushButton::clicked, this, [this] { save(); });
    Guard::connect(w->closeButton, &QPushButton::clicked, this, [this] { reject(); });
    Guard::connect(w->fields, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *item) {
        // A double-click on a link's top-level item does nothing; on a field it inserts the
        // reference like a drop on the selected memo.
        if (item->parent())
            insertText(item->data(0, Qt::UserRole).toString());
    });
}

void ReportDesigner::connectPagePanel()
{
    // Each page spin box is wired through editPage with a setter for its field; editPage ignores
    // the changes loadPanel makes.
    auto pageSpin = [this](QDoubleSpinBox *s, std::function<void(ReportPage &, double)> set) {
        connect(s, &QDoubleSpinBox::valueChanged, this, [this, set](double v) { editPage([&](ReportPage &p) { set(p, v); }); });
    };
    pageSpin(w->paperWidth, [](ReportPage &p, double v) { p.paper.setWidth(v); });
    pageSpin(w->paperHeight, [](ReportPage &p, double v) { p.paper.setHeight(v); });
    pageSpin(w->marginLeft, [](ReportPage &p, double v) { p.margins.setLeft(v); });
    pageSpin(w->marginTop, [](ReportPage &p, double v) { p.margins.setTop(v); });
    pageSpin(w->marginRight, [](ReportPage &p, double v) { p.margins.setRight(v); });
    pageSpin(w->marginBottom, [](ReportPage &p, double v) { p.margins.setBottom(v); });
    connect(w->orientation, &QComboBox::currentIndexChanged, this, [this](int i) {
        // Combo row 1 is landscape and any other row portrait, matching the order the rows were
        // added.
        editPage([i](ReportPage &p) { p.orientation = i == 1 ? QPageLayout::Landscape : QPageLayout::Portrait; });
    });
}

void ReportDesigner::connectBandPanel()
{
    connect(w->bandName, &QLineEdit::editingFinished, this, [this] {
        ReportBand *b = band(m_band);
        // The equality check skips a second editingFinished after Enter and focus loss: by then
        // the text was reset to the stored name.
        if (m_loading || !b || w->bandName->text() == b->name)
            return;
        const QString wanted = w->bandName->text().trimmed();
        // The stored name is shown again first. A refused rename leaves it in the box, and a
        // successful one reloads the panel with the new name.
        w->bandName->setText(b->name); // shown again on success
        renameBand(m_band, wanted);
    });
    connect(w->bandType, &QComboBox::currentIndexChanged, this, [this](int i) {
        // The row number is the band type, because the combo was filled in TypeCaptions order.
        editBand([i](ReportBand &b) { b.type = ReportBand::Type(i); });
    });
    connect(w->bandHeight, &QDoubleSpinBox::valueChanged, this, [this](double v) { editBand([v](ReportBand &b) { b.height = v; }); });
    // One handler for each text field of the band, given as a member pointer. It fires on every
    // keystroke and stores the text trimmed.
    auto linkField = [this](QComboBox *box, QString ReportBand::*field) {
        connect(box, &QComboBox::currentTextChanged, this, [this, field](const QString &t) {
            // t is captured by reference safely: editBand calls the lambda before returning.
            editBand([&t, field](ReportBand &b) { b.*field = t.trimmed(); });
        });
    };
    linkField(w->bandSet, &ReportBand::dataset);
    linkField(w->masterField, &ReportBand::masterField);
    linkField(w->detailField, &ReportBand::detailField);
    // The same pattern for the band's flags, one member pointer per check box.
    auto flag = [this](QCheckBox *box, bool ReportBand::*field) {
        connect(box, &QCheckBox::toggled, this, [this, field](bool on) { editBand([on, field](ReportBand &b) { b.*field = on; }); });
    };
    flag(w->stretch, &ReportBand::stretch);
    flag(w->newPage, &ReportBand::newPage);
    flag(w->everyPage, &ReportBand::printOnEveryPage);
    // textEdited fires only for the user's typing, not for the setText in loadPanel.
    connect(w->condition, &QLineEdit::textEdited, this, [this](const QString &t) { editBand([t](ReportBand &b) { b.condition = t; }); });
}

void ReportDesigner::connectObjectPanel()
{
    connect(w->name, &QLineEdit::editingFinished, this, [this] {
        // The same rename flow as the band name: compare, show the stored name again, then try the
        // trimmed name.
        ReportObject *o = selectedObjectData();
        if (m_loading || !o || w->name->text() == o->name)
            return;
        const QString wanted = w->name->text().trimmed();
        w->name->setText(o->name);
        renameObject(wanted);
    });
    // Every keystroke goes into the selected object's text, and the canvas is redrawn once the
    // queued rebuild runs.
    connect(w->text, &QPlainTextEdit::textChanged, this, [this] {
        const QString t = w->text->toPlainText();
        editObject([&t](ReportObject &o) { o.text = t; });
    });
    connect(w->font, &QFontComboBox::currentFontChanged, this, [this](const QFont &f) {
        editObject([&f](ReportObject &o) { o.fontFamily = f.family(); });
    });
    // Numeric properties are wired by member pointer; the spin boxes fire only when typing ends.
    auto number = [this](QDoubleSpinBox *box, double ReportObject::*field) {
        connect(box, &QDoubleSpinBox::valueChanged, this, [this, field](double v) { editObject([v, field](ReportObject &o) { o.*field = v; }); });
    };
    number(w->fontSize, &ReportObject::fontSize);
    auto flag = [this](QCheckBox *box, bool ReportObject::*field) {
        connect(box, &QCheckBox::toggled, this, [this, field](bool on) { editObject([on, field](ReportObject &o) { o.*field = on; }); });
    };
    flag(w->bold, &ReportObject::bold);
    flag(w->italic, &ReportObject::italic);
    flag(w->underline, &ReportObject::underline);
    flag(w->wrap, &ReportObject::wordWrap);
    // Either combo rebuilds the whole alignment from both combos' data, so changing one keeps the
    // other's half.
    auto align = [this] {
        const Qt::Alignment a = Qt::Alignment(w->hAlign->currentData().toInt() | w->vAlign->currentData().toInt());
        editObject([a](ReportObject &o) { o.alignment = a; });
    };
    connect(w->hAlign, &QComboBox::currentIndexChanged, this, align);
    connect(w->vAlign, &QComboBox::currentIndexChanged, this, align);
    for (int i = 0; i < 4; ++i)
        connect(w->frames[i], &QCheckBox::toggled, this, [this, i](bool on) {
            // Check box i sets or clears bit 1 << i of frames and leaves the other sides as they
            // were.
            editObject([i, on](ReportObject &o) { o.frames = on ? o.frames | (1 << i) : o.frames & ~(1 << i); });
        });
    number(w->frameWidth, &ReportObject::frameWidth);
    connectColorEdit(w->color, false);
    connectColorEdit(w->fill, true);
    auto format = [this](QComboBox *box, QString ReportObject::*field) {
        connect(box, &QComboBox::currentTextChanged, this, [this, field](const QString &t) {
            editObject([&t, field](ReportObject &o) { o.*field = t.trimmed(); });
        });
    };
    format(w->numberFormat, &ReportObject::numberFormat);
    format(w->dateFormat, &ReportObject::dateFormat);
    // Position and size go through setObjectRect, so the rules there (normalize, minimum size,
    // except for lines) apply to typed values too.
    auto rectSpin = [this](QDoubleSpinBox *s, void (QRectF::*set)(qreal)) {
        connect(s, &QDoubleSpinBox::valueChanged, this, [this, set](double v) {
            if (m_loading || !selectedObjectData())
                return;
            // Example: the width box set to 12 on an object at (5, 3, 30, 6) gives (5, 3, 12, 6).
            // moveLeft and moveTop keep the size, while setWidth and setHeight keep the top-left.
            QRectF r = selectedObjectData()->rect;
            (r.*set)(v);
            setObjectRect(m_band, m_object, r);
        });
    };
    rectSpin(w->x, &QRectF::moveLeft);
    rectSpin(w->y, &QRectF::moveTop);
    rectSpin(w->width, &QRectF::setWidth);
    rectSpin(w->height, &QRectF::setHeight);
    Guard::connect(w->image, &QPushButton::clicked, this, [this] { loadImage(); });
}

// A colour typed as #RRGGBB or a colour name; the fill may be left empty for none, the text
// colour falls back to black.
void ReportDesigner::connectColorEdit(QLineEdit *edit, bool fill)
{
    connect(edit, &QLineEdit::editingFinished, this, [this, edit, fill] {
        const QString t = edit->text().trimmed();
        // QColor parses #RRGGBB and colour names; an empty string gives an invalid colour.
        const QColor c(t);
        // Text that is neither empty nor a colour is refused, and loadPanel puts the stored colour
        // back into the edit.
        if (!t.isEmpty() && !c.isValid()) {
            Prompt::warn(QStringLiteral("颜色“%1”无法识别，请写成 #RRGGBB 或颜色名。").arg(t), QStringLiteral("提示"), this);
            loadPanel();
            return;
        }
        // Empty text clears the fill (an invalid colour means none) but turns the text colour
        // black.
        editObject([&](ReportObject &o) {
            if (fill)
                o.fill = c;
            else
                o.color = c.isValid() ? c : QColor(Qt::black);
        });
    });
}

ReportTemplate &ReportDesigner::reportTemplate()
{
    return m_report.reportTemplate();
}

bool ReportDesigner::isModified() const
{
    // Compares the template's XML with the snapshot from opening or the last save; any difference
    // counts, even one that was undone by hand.
    return m_report.reportTemplate().toXml() != m_savedXml;
}

ReportPage &ReportDesigner::page()
{
    // m_page must index an existing page; the page operations keep it within range.
    return reportTemplate().pages[m_page];
}

ReportBand *ReportDesigner::band(int index)
{
    QList<ReportBand> &bands = page().bands;
    // Out-of-range indices, including -1 for no band, give null, so callers can pass the selection
    // unchecked.
    return index >= 0 && index < bands.size() ? &bands[index] : nullptr;
}

ReportObject *ReportDesigner::selectedObjectData()
{
    ReportBand *b = band(m_band);
    // Null when no band or no object is selected, or when an index no longer fits the band's
    // objects.
    return b && m_object >= 0 && m_object < b->objects.size() ? &b->objects[m_object] : nullptr;
}

void ReportDesigner::changed(bool reloadPanel)
{
    // Edits coming from the panel pass false so their own box is not reset. The canvas is always
    // rebuilt through the queue, not right away.
    if (reloadPanel)
        loadPanel();
    scheduleCanvas();
}

void ReportDesigner::editObject(const std::function<void(ReportObject &)> &edit)
{
    ReportObject *o = selectedObjectData();
    // m_loading is true while loadPanel fills the boxes; the change signals this fires are ignored
    // here and write nothing back.
    if (m_loading || !o)
        return;
    edit(*o);
    changed(false); // the panel already shows it; reloading would move the editor's cursor
}

void ReportDesigner::editBand(const std::function<void(ReportBand &)> &edit)
{
    ReportBand *b = band(m_band);
    if (m_loading || !b)
        return;
    edit(*b);
    changed(false);
}

void ReportDesigner::editPage(const std::function<void(ReportPage &)> &edit)
{
    if (m_loading)
        return;
    // The page is edited whenever not loading; there is always a current page.
    edit(page());
    changed(false);
}

// ---- pages ----

void ReportDesigner::setCurrentPage(int index)
{
    // An out-of-range index is ignored and the current page stays.
    if (index < 0 || index >= reportTemplate().pages.size())
        return;
    m_page = index;
    // Band and object indices belong to one page, so switching pages clears the selection.
    m_band = m_object = -1;
    changed();
}

int ReportDesigner::addPage()
{
    // The new page copies the current page's paper, orientation and margins but none of its bands.
    ReportPage p;
    const ReportPage &current = page();
    p.paper = current.paper;
    p.orientation = current.orientation;
    p.margins = current.margins;
    reportTemplate().pages << p;
    setCurrentPage(int(reportTemplate().pages.size()) - 1);
    return m_page;
}

void ReportDesigner::deletePage()
{
    QList<ReportPage> &pages = reportTemplate().pages;
    // The last page cannot be deleted; the user is told instead.
    if (pages.size() <= 1) {
        Prompt::inform(QStringLiteral("报表至少要有一页。"), QStringLiteral("提示"), this);
        return;
    }
    pages.removeAt(m_page);
    // The next page takes the deleted one's place. Example: deleting page index 2 of 3 leaves 2
    // pages and moves to index 1.
    setCurrentPage(qMin(m_page, int(pages.size()) - 1));
}

// ---- bands ----

QString ReportDesigner::uniqueBandName(const QString &stem) const
{
    const ReportTemplate &t = m_report.reportTemplate();
    // Counts up from 1 until stem plus number is not taken. Example: with Title1 in use the result
    // is Title2.
    for (int n = 1;; ++n) {
        const QString name = stem + QString::number(n);
        bool taken = false;
        for (const ReportPage &p : t.pages)
            for (const ReportBand &b : p.bands)
                taken = taken || b.name.compare(name, Qt::CaseInsensitive) == 0;
        if (!taken)
            return name;
    }
}

int ReportDesigner::addBand(ReportBand::Type type)
{
    ReportBand b;
    b.type = type;
    QString stem = ReportBand::typeName(type);
    // The type's name is capitalized to make the stem; this assumes typeName is never empty.
    stem[0] = stem[0].toUpper();
    b.name = uniqueBandName(stem);
    // The default height is 15 mm for the report title, 8 mm for master and detail data, and 10 mm
    // for the rest.
    b.height = type == ReportBand::ReportTitle ? 15 : type == ReportBand::MasterData || type == ReportBand::DetailData ? 8 : 10;
    // The usual links: the main set on the master band, the second on the detail band.
    if (type == ReportBand::MasterData && !m_links.isEmpty())
        b.dataset = m_links.at(0).name;
    else if (type == ReportBand::DetailData && m_links.size() > 1)
        b.dataset = m_links.at(1).name;
    QList<ReportBand> &bands = page().bands;
    int at = 0;
    // The band goes after every band whose rank is less than or equal to its own, so a second band
    // of a type follows the first. Example: ranks 0, 1, 4 and a new rank 2 give at = 2.
    while (at < bands.size() && printRank(bands.at(at).type) <= printRank(type))
        ++at;
    bands.insert(at, b);
    // The new band is selected with no object, so the panel shows it at once.
    m_band = at;
    m_object = -1;
    changed();
    return at;
}

void ReportDesigner::deleteBand(int index)
{
    if (!band(index))
        return;
    page().bands.removeAt(index);
    // The selection follows the removal: the deleted band drops the selection, and a selected band
    // further down moves up one index.
    if (m_band == index)
        m_band = m_object = -1;
    else if (m_band > index)
        --m_band;
    changed();
}

void ReportDesigner::setBandHeight(int index, double height)
{
    if (ReportBand *b = band(index)) {
        // The height is floored at 1 mm, whether it comes from the canvas drag or from elsewhere.
        b->height = qMax(1.0, height);
        changed();
    }
}

void ReportDesigner::bindBand(int index, const QString &link, const QString &masterField, const QString &detailField)
{
    // Dataset and both key fields are set together, with one rebuild.
    if (ReportBand *b = band(index)) {
        b->dataset = link;
        b->masterField = masterField;
        b->detailField = detailField;
        changed();
    }
}

bool ReportDesigner::renameBand(int index, const QString &name)
{
    ReportBand *b = band(index);
    if (!b)
        return false;
    // Only whitespace counts as empty; the stored name is the trimmed one.
    if (name.trimmed().isEmpty()) {
        Prompt::warn(QStringLiteral("区域名称不能为空。"), QStringLiteral("提示"), this);
        return false;
    }
    // The lookup uses the untrimmed name while the trimmed name is stored; renaming a band to its
    // own name passes, since the match is the band itself.
    const ReportBand *other = reportTemplate().findBand(name);
    if (other && other != b) {
        Prompt::warn(QStringLiteral("区域名称“%1”已被使用，请换一个名称。").arg(name), QStringLiteral("提示"), this);
        return false;
    }
    b->name = name.trimmed();
    changed();
    return true;
}

// ---- objects ----

QString ReportDesigner::uniqueObjectName(const QString &stem) const
{
    // The object counterpart of uniqueBandName, relying on findObject to search the whole
    // template.
    for (int n = 1;; ++n) {
        const QString name = stem + QString::number(n);
        if (!m_report.reportTemplate().findObject(name))
            return name;
    }
}

int ReportDesigner::addObject(int index, ReportObject::Kind kind, const QRectF &rect)
{
    ReportBand *b = band(index);
    if (!b)
        return -1;
    ReportObject o;
    o.kind = kind;
    o.name = uniqueObjectName(QLatin1String(KindStems[kind]));
    // A line keeps its rectangle as given, so it runs from press to release point. Other kinds are
    // normalized, so the size is never negative.
    o.rect = kind == ReportObject::Line ? rect : rect.normalized();
    b->objects << o;
    // The new object becomes the selection; it is always the band's last object.
    m_band = index;
    m_object = int(b->objects.size()) - 1;
    changed();
    return m_object;
}

void ReportDesigner::deleteObject()
{
    ReportBand *b = band(m_band);
    // selectedObjectData checks both indices, so b is not null past this point.
    if (!selectedObjectData())
        return;
    b->objects.removeAt(m_object);
    // The band stays selected after its object is deleted.
    m_object = -1;
    changed();
}

void ReportDesigner::setObjectRect(int index, int object, const QRectF &rect)
{
    ReportBand *b = band(index);
    if (!b || object < 0 || object >= b->objects.size())
        return;
    // Example: (10, 5, -4, 0.2) for a box normalizes to (6, 5, 4, 0.2) and is widened to (6, 5, 4,
    // 0.5).
    ReportObject &o = b->objects[object];
    // A line keeps its direction; other objects keep a size that can still be grabbed.
    o.rect = o.kind == ReportObject::Line ? rect : QRectF(rect.normalized().topLeft(), rect.normalized().size().expandedTo(QSizeF(Grid, Grid)));
    changed();
}

int ReportDesigner::moveObject(int index, int object, int toBand, const QRectF &rect)
{
    ReportBand *from = band(index);
    ReportBand *to = band(toBand);
    if (!from || !to || object < 0 || object >= from->objects.size())
        return -1;
    // Within one band this is just a new rectangle, and the object keeps its index.
    if (index == toBand) {
        setObjectRect(index, object, rect);
        return object;
    }
    // The object is appended to the target band, so it ends up drawn above that band's other
    // objects.
    ReportObject o = from->objects.takeAt(object);
    to->objects << o;
    const int moved = int(to->objects.size()) - 1;
    // The selection is fixed up before the rectangle is set, because setObjectRect's rebuild marks
    // the selection by index.
    const bool wasSelected = m_band == index && m_object == object;
    if (wasSelected) {
        m_band = toBand;
        m_object = moved;
    } else if (m_band == index && m_object > object) {
        --m_object;
    }
    // The rectangle is set through setObjectRect in the target band, so the usual rules apply; it
    // also calls changed().
    setObjectRect(toBand, moved, rect);
    return moved;
}

bool ReportDesigner::renameObject(const QString &name)
{
    ReportObject *o = selectedObjectData();
    if (!o)
        return false;
    // The same checks as renameBand, but the trimmed name is used both for the lookup and for
    // storing.
    const QString wanted = name.trimmed();
    if (wanted.isEmpty()) {
        Prompt::warn(QStringLiteral("对象名称不能为空。"), QStringLiteral("提示"), this);
        return false;
    }
    // Names are looked up without case across all pages, so they must differ that way too.
    const ReportObject *other = reportTemplate().findObject(wanted);
    if (other && other != o) {
        Prompt::warn(QStringLiteral("对象名称“%1”已被使用，请换一个名称。").arg(wanted), QStringLiteral("提示"), this);
        return false;
    }
    o->name = wanted;
    changed();
    return true;
}

void ReportDesigner::insertField(const QString &link, const QString &field)
{
    insertText(fieldReference(link, field));
}

void ReportDesigner::insertText(const QString &text)
{
    // Only a selected memo takes text. A barcode's text can be edited in the panel, but fields
    // cannot be inserted into it.
    ReportObject *o = selectedObjectData();
    if (!o || o->kind != ReportObject::Memo) {
        Prompt::inform(QStringLiteral("请先选择一个文本对象。"), QStringLiteral("提示"), this);
        return;
    }
    w->text->textCursor().insertText(text); // the editor's change handler stores it
}

void ReportDesigner::loadImage()
{
    ReportObject *o = selectedObjectData();
    if (!o || o->kind != ReportObject::Picture)
        return;
    const QString path = Prompt::openFileName(QStringLiteral("载入图片"), QString(), QStringLiteral("图片 (*.png *.jpg *.jpeg)"), this);
    if (path.isEmpty())
        return;
    QFile f(path);
    QByteArray bytes;
    // A file that cannot be opened leaves the bytes empty, which fails the image check below with
    // the same warning.
    if (f.open(QIODevice::ReadOnly))
        bytes = f.readAll();
    // Only bytes that QImage can decode are kept; the raw file bytes are stored, not a re-encoded
    // image.
    if (QImage::fromData(bytes).isNull()) {
        Prompt::warn(QStringLiteral("无法读取图片：%1").arg(path), QStringLiteral("提示"), this);
        return;
    }
    o->image = bytes;
    changed();
}

// ---- selection and panel ----

void ReportDesigner::select(int index, int object)
{
    // Invalid indices clamp to -1: a bad band clears both, and a bad object selects just the band.
    const ReportBand *b = band(index);
    m_band = b ? index : -1;
    m_object = b && object >= 0 && object < b->objects.size() ? object : -1;
    // The panel and the marks are updated without rebuilding the canvas, since this is called from
    // inside the items' mouse handlers.
    loadPanel();
    markSelection();
}

void ReportDesigner::setPlacing(int kind)
{
    // Anything outside Memo to Barcode, such as -1 or the select tool's 99, ends placing.
    m_placing = kind >= ReportObject::Memo && kind <= ReportObject::Barcode ? kind : -1;
    // The matching tool button is checked, so ending placing from code also checks the select tool
    // again.
    if (QAbstractButton *b = w->tools->button(m_placing < 0 ? SelectTool : m_placing))
        b->setChecked(true);
}

void ReportDesigner::loadPanel()
{
    if (reportTemplate().pages.isEmpty()) // put back empty after closing unsaved
        return;
    // m_loading stays true for the whole fill and is restored on return, so no box change here
    // writes into the template.
    QScopedValueRollback<bool> loading(m_loading, true);
    const QList<ReportPage> &pages = reportTemplate().pages;
    w->pageBox->clear();
    for (int i = 0; i < pages.size(); ++i)
        w->pageBox->addItem(QStringLiteral("第 %1 页").arg(i + 1));
    // The page list is rebuilt each time, so it follows added and deleted pages.
    w->pageBox->setCurrentIndex(m_page);

    const ReportPage &p = page();
    w->paperWidth->setValue(p.paper.width());
    w->paperHeight->setValue(p.paper.height());
    w->orientation->setCurrentIndex(p.orientation == QPageLayout::Landscape ? 1 : 0);
    w->marginLeft->setValue(p.margins.left());
    w->marginTop->setValue(p.margins.top());
    w->marginRight->setValue(p.margins.right());
    w->marginBottom->setValue(p.margins.bottom());

    // The leading empty entry allows a band with no dataset.
    QStringList linkNames{ QString() };
    for (const Link &l : m_links)
        linkNames << l.name;
    // Link names are matched without case, as dataset names are elsewhere in the designer.
    auto fieldsOf = [this](const QString &link) {
        for (const Link &l : m_links)
            if (l.name.compare(link, Qt::CaseInsensitive) == 0)
                return l.fields;
        return QStringList();
    };

    const ReportBand *b = band(m_band);
    w->bandBox->setEnabled(b != nullptr);
    // With no band selected, a default band supplies the values, and the group is disabled so they
    // cannot be edited.
    const ReportBand none;
    const ReportBand &bv = b ? *b : none;
    w->bandName->setText(b ? bv.name : QString());
    w->bandType->setCurrentIndex(bv.type);
    w->bandHeight->setValue(bv.height);
    fillCombo(w->bandSet, linkNames, bv.dataset);
    // The master key is a field of the page's master band; the detail key one of this band's set.
    QString masterLink;
    // The master key list comes from the first master-data band that names a dataset.
    for (const ReportBand &other : p.bands)
        if (other.type == ReportBand::MasterData && masterLink.isEmpty())
            masterLink = other.dataset;
    fillCombo(w->masterField, QStringList{ QString() } + fieldsOf(masterLink), bv.masterField);
    fillCombo(w->detailField, QStringList{ QString() } + fieldsOf(bv.dataset), bv.detailField);
    w->stretch->setChecked(bv.stretch);
    w->newPage->setChecked(bv.newPage);
    w->everyPage->setChecked(bv.printOnEveryPage);
    w->condition->setText(bv.condition);

    const ReportObject *o = selectedObjectData();
    w->objectBox->setEnabled(o != nullptr);
    const ReportObject blank;
    const ReportObject &ov = o ? *o : blank;
    const bool memo = o && ov.kind == ReportObject::Memo;
    w->kind->setText(o ? QString::fromUtf8(KindCaptions[ov.kind]) : QString());
    w->name->setText(o ? ov.name : QString());
    // The editor is reset only when its text differs or nothing is selected, so typing in it does
    // not lose the cursor when the panel reloads.
    if (w->text->toPlainText() != ov.text || !o) {
        w->text->setPlainText(o ? ov.text : QString());
        w->text->moveCursor(QTextCursor::End); // fields dropped in later go after the text
    }
    // Text is editable for memos and barcodes; fill for memos and rectangles; the font, format and
    // frame boxes only for memos.
    w->text->setEnabled(memo || ov.kind == ReportObject::Barcode);
    for (QWidget *x : std::initializer_list<QWidget *>{ w->font, w->fontSize, w->bold, w->italic, w->underline, w->wrap, w->hAlign,
                                                       w->vAlign, w->numberFormat, w->dateFormat, w->frames[0], w->frames[1],
                                                       w->frames[2], w->frames[3] })
        x->setEnabled(memo);
    w->fill->setEnabled(memo || ov.kind == ReportObject::Rect);
    w->image->setEnabled(o && ov.kind == ReportObject::Picture);
    w->font->setCurrentFont(QFont(ov.fontFamily));
    w->fontSize->setValue(ov.fontSize);
    w->bold->setChecked(ov.bold);
    w->italic->setChecked(ov.italic);
    w->underline->setChecked(ov.underline);
    w->wrap->setChecked(ov.wordWrap);
    // The alignment is split into its horizontal and vertical parts; a part that matches no row
    // gives index -1, an empty combo.
    w->hAlign->setCurrentIndex(w->hAlign->findData(int(ov.alignment & Qt::AlignHorizontal_Mask)));
    w->vAlign->setCurrentIndex(w->vAlign->findData(int(ov.alignment & Qt::AlignVertical_Mask)));
    for (int i = 0; i < 4; ++i)
        w->frames[i]->setChecked(ov.frames & (1 << i));
    w->frameWidth->setValue(ov.frameWidth);
    // The text colour is blank with no object, and the fill is blank whenever it is invalid, which
    // means no fill.
    w->color->setText(o ? colorText(ov.color) : QString());
    w->fill->setText(colorText(ov.fill));
    fillCombo(w->numberFormat, numberFormats(), ov.numberFormat);
    fillCombo(w->dateFormat, dateFormats(), ov.dateFormat);
    w->x->setValue(ov.rect.x());
    w->y->setValue(ov.rect.y());
    w->width->setValue(ov.rect.width());
    w->height->setValue(ov.rect.height());
}

// ---- canvas ----

QGraphicsView *ReportDesigner::canvas() const
{
    return w->view;
}

QRectF ReportDesigner::bandSceneRect(int index) const
{
    // Bands stack down from the top margin in list order, each as wide as the page between its
    // left and right margins. Example: a 10 mm top margin and heights 15 and 8 give band 0 from 10
    // to 25 and band 1 from 25 to 33.
    const ReportPage &p = m_report.reportTemplate().pages.at(m_page);
    double y = p.margins.top();
    for (int i = 0; i < p.bands.size(); ++i) {
        if (i == index)
            return QRectF(p.margins.left(), y, p.size().width() - p.margins.left() - p.margins.right(), p.bands.at(i).height);
        y += p.bands.at(i).height;
    }
    // An index past the last band gives a null rectangle.
    return QRectF();
}

int ReportDesigner::bandAt(double sceneY) const
{
    // The first band whose bottom is below sceneY. Points above the first band give band 0, points
    // past the last band give the last band, and a page with no bands gives -1. Example: with
    // bands ending at 25 and 33, y = 40 gives band 1.
    const int count = int(m_report.reportTemplate().pages.at(m_page).bands.size());
    for (int i = 0; i < count; ++i)
        if (sceneY < bandSceneRect(i).bottom())
            return i;
    return count - 1;
}

void ReportDesigner::scheduleCanvas()
{
    // Many edits in one event (such as a panel reload) queue a single rebuild.
    if (m_canvasQueued)
        return;
    m_canvasQueued = true;
    // Queued, so the rebuild happens after the current event. An item whose handler caused the
    // edit is not deleted while that handler is still running.
    QMetaObject::invokeMethod(this, &ReportDesigner::updateCanvas, Qt::QueuedConnection);
}

void ReportDesigner::updateCanvas()
{
    m_canvasQueued = false;
    // Items are not replaced under a drag; the drag's end changes the template and comes back here.
    if (w->scene->mouseGrabberItem()) {
        // While an item holds the mouse, this tries again every 50 ms, until the drag's end has
        // updated the template.
        QTimer::singleShot(50, this, &ReportDesigner::scheduleCanvas);
        return;
    }
    // Every item is deleted and rebuilt from the template. The band and object indices stored in
    // the items are valid only until the next rebuild.
    w->scene->clear();
    if (reportTemplate().pages.isEmpty())
        return;
    const ReportPage &p = page();
    const QSizeF size = p.size();
    double bottom = p.margins.top();
    for (const ReportBand &b : p.bands)
        bottom += b.height;
    // The white sheet is at least the paper's height, and grows when the bands and bottom margin
    // run past it.
    const double height = qMax(size.height(), bottom + p.margins.bottom());
    w->scene->addRect(QRectF(0, 0, size.width(), height), QPen(Qt::black, 0), Qt::white);
    if (height > size.height()) // bands that run past the paper
        w->scene->addLine(QLineF(0, size.height(), size.width(), size.height()), QPen(Qt::red, 0, Qt::DashLine));
    w->scene->addRect(QRectF(p.margins.left(), p.margins.top(), size.width() - p.margins.left() - p.margins.right(),
                             size.height() - p.margins.top() - p.margins.bottom()),
                      QPen(QColor(200, 200, 200), 0, Qt::DashLine));
    for (int i = 0; i < p.bands.size(); ++i) {
        const QRectF r = bandSceneRect(i);
        // Each band item is placed at its band's scene rectangle, and its objects are created as
        // children, so their band-relative positions need no conversion.
        auto *bandItem = new BandItem(this, i, p.bands.at(i), r.width(), p.margins.left());
        bandItem->setPos(r.topLeft());
        w->scene->addItem(bandItem);
        for (int j = 0; j < p.bands.at(i).objects.size(); ++j)
            new ObjectItem(this, i, j, p.bands.at(i).objects.at(j), bandItem);
    }
    // The scene rectangle reaches left past the gutter for the band captions, with a 5 mm border.
    w->scene->setSceneRect(QRectF(-Gutter - 5, -5, size.width() + Gutter + 10, height + 10));
    // New items start unmarked, so the current selection is applied again after every rebuild.
    markSelection();
}

void ReportDesigner::markSelection()
{
    for (QGraphicsItem *item : w->scene->items()) {
        // An object is marked when it is the selected one; a band only when it is selected with no
        // object, so the band and one of its objects are never marked together.
        if (auto *o = dynamic_cast<ObjectItem *>(item))
            o->setMarked(o->band() == m_band && o->index() == m_object);
        else if (auto *b = dynamic_cast<BandItem *>(item))
            b->setMarked(b->index() == m_band && m_object < 0);
    }
}

// ---- file, preview, closing ----

bool ReportDesigner::save()
{
    // A report with no file name asks for one; a name typed without a suffix gets .chm.
    QString path = m_report.fileName();
    if (path.isEmpty()) {
        path = Prompt::saveFileName(QStringLiteral("保存报表模板"), QString(), QStringLiteral("报表模板 (*.chm)"), this);
        if (path.isEmpty())
            return false;
        if (QFileInfo(path).suffix().isEmpty())
            path += QStringLiteral(".chm");
    }
    // A failed save leaves the snapshots untouched, so the template still counts as modified.
    if (!Guard::run([&] { m_report.save(path); }))
        return false;
    // After saving, the saved template is what a later close without saving goes back to.
    m_original = m_report.reportTemplate();
    m_savedXml = m_original.toXml();
    return true;
}

void ReportDesigner::preview()
{
    m_report.releasePages();
    // The preview runs modally on the same report, and its template is the one being edited.
    ReportPreview preview(m_report, this);
    preview.exec();
    // Page setup in the preview changes the first page's paper.
    changed();
}

bool ReportDesigner::maybeClose()
{
    // With no change since opening or the last save, closing just goes ahead.
    if (!isModified()) {
        if (m_original.isEmpty()) // the blank page shown for a report without a template
            m_report.setTemplate(m_original);
        return true;
    }
    // Yes saves; when the save is cancelled or fails, false keeps the designer open.
    if (Prompt::ask(QStringLiteral("是否保存对模板的修改？"), QStringLiteral("提示"), this))
        return save();
    // Unsaved changes are thrown away by putting back the template as it was when opened or last
    // saved, and the page and selection are reset to match it.
    m_report.setTemplate(m_original);
    m_savedXml = m_original.toXml();
    m_page = 0;
    m_band = m_object = -1;
    return true;
}

void ReportDesigner::reject()
{
    // The close button and the dialog's own reject path both come here, so each close goes through
    // maybeClose first.
    if (maybeClose())
        QDialog::reject();
}
