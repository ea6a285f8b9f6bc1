// Text drawn at ten times its size and scaled down, as the report and the list printer draw it: a
// font's size in pixels is rounded on every device, which at a screen's resolution makes a line
// some per cent wider than on paper. At ten times the size the rounding is too small to tell, so a
// line measured to fit its box fits it on every device.
#pragma once

#include <QFont>

class QPainter;
class QRectF;
class QString;

namespace ScaledText {

constexpr double Scale = 10;

// The font at ten times its size.
QFont scaledUp(QFont font);
// Draws `text` in `font` within `rect` (the painter's coordinates), with QPainter::drawText's flags.
void draw(QPainter &painter, const QRectF &rect, const QFont &font, int flags, const QString &text);

} // namespace ScaledText
