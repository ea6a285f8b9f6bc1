// What both printers call a figure, how small they let one get, and the "####" that stands in for
// one too wide for its room: one rule for the report's memos and the list printer's cells.
#pragma once

#include <QString>

class QFontMetricsF;

namespace FigureText {

// The least point size a figure (or a memo that does not fit) is shrunk to, still legible.
constexpr double FloorPt = 5;

// How a figure is written, for a spreadsheet format that shows it the same way.
struct Shape
{
    int digits = 0;    // significant digits, leading zeros not counted
    int decimals = 0;  // after the point
    bool grouped = false; // with thousands separators
};

// A plain decimal number as the printers print one: "-1234.50", "1,234.50", "0.5". Not an
// exponent ("1E5"), a plus sign, blanks around it, or a leading zero ("007", a code); those are
// texts, which wrap rather than turn into "####".
bool isFigure(const QString &text, Shape *shape = nullptr);

// As many '#' as fit `width` (in the metrics' units), at least one: a figure too wide even at
// the floor size shows so, as a spreadsheet shows it, never a part of it.
QString hashes(double width, const QFontMetricsF &metrics);

} // namespace FigureText
