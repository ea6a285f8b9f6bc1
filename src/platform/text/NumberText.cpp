// Numbers written back into boxes and grids, and the rounding to 1/10000.
// Fifteen significant digits hide binary noise: 0.1 * 3 is shown as 0.3.
#include "text/NumberText.h"

#include <QLocale>

#include <cmath>

namespace NumberText {

QString format(double value)
{
    if (!std::isfinite(value))
        return QStringLiteral("0");
    // Whole numbers, the most of any list, without the slower shortest-digits search.
    if (std::fabs(value) < 1e15 && value == std::trunc(value))
        return QString::number(qint64(value));
    QString text = QString::number(value, 'g', 15);
    if (!text.contains(QLatin1Char('e')))
        return text;
    // Very large or small numbers: the same digits without an exponent.
    const int exponent = value == 0 ? 0 : int(std::floor(std::log10(std::fabs(value))));
    text = QString::number(value, 'f', qMax(0, 14 - exponent));
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    return text == QLatin1String("-0") ? QStringLiteral("0") : text;
}

QString whole(double value)
{
    const QString shown = format(value);
    if (!std::isfinite(value) || shown.toDouble() == value)
        return shown;
    // Fewer than 15 digits: a short number carrying arithmetic noise, shown as that number.
    int digits = 0;
    bool leading = true;
    for (const QChar c : shown) {
        if (!c.isDigit() || (leading && c == QLatin1Char('0')))
            continue;
        leading = false;
        ++digits;
    }
    if (digits < 15)
        return shown;
    QString text = QString::number(value, 'f', QLocale::FloatingPointShortest);
    return text == QLatin1String("-0") ? QStringLiteral("0") : text;
}

bool parse(const QString &text, double *value)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (ok && std::isfinite(v)) {
        if (value)
            *value = v;
        return true;
    }
    return false;
}

namespace {

// The parts of an amount's text: sign, digits before and after the point.
struct AmountParts {
    bool valid = false;    // only a sign, digits and one point
    bool minus = false;
    int whole = 0;         // digits before the point, leading zeros left out
    int decimals = 0;      // digits after the point, trailing zeros left out
    int digits = 0;
};

AmountParts amountParts(const QString &t)
{
    AmountParts parts;
    int i = 0;
    if (i < t.size() && (t[i] == QLatin1Char('-') || t[i] == QLatin1Char('+')))
        parts.minus = t[i++] == QLatin1Char('-');
    bool leading = true, point = false;
    int decimals = 0;
    for (; i < t.size(); ++i) {
        const QChar c = t[i];
        if (c == QLatin1Char('.') && !point) {
            point = true;
        } else if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            ++parts.digits;
            if (point) {
                ++decimals;
                if (c != QLatin1Char('0'))
                    parts.decimals = decimals;
            } else if (!(leading && c == QLatin1Char('0'))) {
                leading = false;
                ++parts.whole;
            }
        } else {
            return parts;
        }
    }
    parts.valid = true;
    return parts;
}

} // namespace

QString plainAmountText(const QString &text)
{
    QString plain = text;
    for (QChar &c : plain) {
        const char16_t u = c.unicode();
        if (u >= 0xFF10 && u <= 0xFF19)                 // ０..９
            c = QChar(char16_t(u'0' + (u - 0xFF10)));
        else if (u == 0xFF0E || u == 0x3002)            // ．。
            c = QLatin1Char('.');
        else if (u == 0xFF0D || u == 0x2212)            // －−
            c = QLatin1Char('-');
    }
    return plain;
}

Amount parseAmount(const QString &text, double *value)
{
    const QString t = text.trimmed();
    const AmountParts parts = amountParts(t);
    if (!parts.valid || parts.digits == 0)
        return Amount::NotNumber;
    // Plain digits always read in the C locale of toDouble; beyond a double's range as infinite,
    // which is too large anyway.
    const double v = t.toDouble() + 0.0;
    if (value)
        *value = v;
    if (parts.minus)
        return Amount::Negative;
    if (parts.whole > AmountWholeDigits)
        return Amount::TooLarge;
    return parts.decimals > AmountDecimals ? Amount::TooPrecise : Amount::Number;
}

bool amountPrefix(const QString &text)
{
    const AmountParts parts = amountParts(text.trimmed());
    return parts.valid && !parts.minus && parts.whole <= AmountWholeDigits && parts.decimals <= AmountDecimals;
}

QString amountTooLarge(const QString &subject)
{
    return subject + QStringLiteral("超出范围,整数部分最多%1位！").arg(AmountWholeDigits);
}

QString amountFault(Amount kind, const QString &subject)
{
    switch (kind) {
    case Amount::Negative:
        return subject + QStringLiteral("输入有误,不能为负数！");
    case Amount::TooLarge:
        return amountTooLarge(subject);
    case Amount::TooPrecise:
        return subject + QStringLiteral("输入有误,小数部分最多%1位！").arg(AmountDecimals);
    case Amount::Number:
    case Amount::NotNumber:
        break;
    }
    return QString();
}

QString amountRefusal(const QString &text, double *value, const QString &subject, const QString &notNumber)
{
    const Amount kind = parseAmount(text, value);
    return kind == Amount::NotNumber ? notNumber : amountFault(kind, subject);
}

double roundUnits(double value)
{
    return std::nearbyint(value * 10000.0) / 10000.0;
}

bool isNumber(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

} // namespace NumberText
