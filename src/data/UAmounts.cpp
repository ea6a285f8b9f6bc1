// The arrears while typing: total minus paid in whole units of 1/10000.
// Both amounts are rounded to the unit first, halves to the even unit.
#include "data/UAmounts.h"

#include "text/NumberText.h"

#include <cmath>

QString ArrearsLabel(const QString &total, const QString &paid, const QString &current)
{
    if (total.trimmed().isEmpty() || paid.trimmed().isEmpty())
        return current;
    double t = 0, p = 0;
    // Arrears of an amount the books refuse would show digits that are not there: none are shown.
    // One with more decimals is still shown to the unit while it is typed; the add refuses it.
    const auto shown = [](NumberText::Amount kind) {
        return kind == NumberText::Amount::Number || kind == NumberText::Amount::TooPrecise;
    };
    if (!shown(NumberText::parseAmount(total, &t)) || !shown(NumberText::parseAmount(paid, &p)))
        return QString();
    const double d = std::nearbyint(t * 10000.0) - std::nearbyint(p * 10000.0);
    return d > 0 ? NumberText::whole(d / 10000.0) : QStringLiteral("0");
}

QString ProductText(double price, double count)
{
    const double value = price * count;
    return std::isfinite(value) ? NumberText::format(NumberText::roundUnits(value)) : QString();
}
