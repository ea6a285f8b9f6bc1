/*
 * Draws text in a font and box Scale times larger, under a world transform that shrinks them back,
 * so the text lands in rect.
 */
#include "report/ScaledText.h"

#include <QPainter>
#include <QRectF>
#include <QString>
#include <QTransform>

namespace ScaledText {

QFont scaledUp(QFont font)
{
    font.setPointSizeF(font.pointSizeF() * Scale);
    return font;
}

void draw(QPainter &painter, const QRectF &rect, const QFont &font, int flags, const QString &text)
{
    const QTransform before = painter.worldTransform();
    // The transform is combined with the current one (the true argument), so rect is read in the
    // painter's own coordinates and its top-left corner becomes the origin.
    painter.setWorldTransform(QTransform(1 / Scale, 0, 0, 1 / Scale, rect.x(), rect.y()), true);
    painter.setFont(scaledUp(font));
    painter.drawText(QRectF(0, 0, rect.width() * Scale, rect.height() * Scale), flags, text);
    painter.setWorldTransform(before);
}

} // namespace ScaledText
