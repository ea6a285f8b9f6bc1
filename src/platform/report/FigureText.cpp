/*
 * Decides whether a text is a plain decimal figure, and makes the run of '#' that takes the place
 * of a figure too wide for its room.
 */
#include "report/FigureText.h"

#include <QFontMetricsF>
#include <QRegularExpression>

namespace FigureText {

bool isFigure(const QString &text, Shape *shape)
{
    static const QRegularExpression plain(QStringLiteral("^-?(\\d{1,3}(,\\d{3})+|\\d+)(\\.(\\d+))?$"));
    const QRegularExpressionMatch m = plain.match(text);
    if (!m.hasMatch())
        return false;
    const QString integer = m.captured(1);
    // Capture 1 is the integer part with its commas, so "0.5" passes while "007" and "0,123" fail.
    if (integer.size() > 1 && integer.startsWith(QLatin1Char('0')))
        return false;
    if (shape) {
        QString digits = integer + m.captured(4);
        digits.remove(QLatin1Char(','));
        // Leading zeros are counted over the integer and decimal digits together: "0.05" gives the
        // digits "005", so 1 digit and 2 decimals.
        int lead = 0;
        while (lead < digits.size() && digits.at(lead) == QLatin1Char('0'))
            ++lead;
        shape->digits = int(digits.size()) - lead;
        shape->decimals = int(m.captured(4).size());
        shape->grouped = !m.captured(2).isEmpty();
    }
    return true;
}

QString hashes(double width, const QFontMetricsF &metrics)
{
    // The floor keeps the division finite when the font gives '#' no width, and a zero width still
    // yields one '#'.
    const double mark = qMax(1e-6, metrics.horizontalAdvance(QLatin1Char('#')));
    return QString(qMax(1, int(width / mark)), QLatin1Char('#'));
}

} // namespace FigureText
