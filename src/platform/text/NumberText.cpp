// Numbers written back into boxes and grids, and the rounding to 1/10000.
// A figure is made from the shortest text that reads back as its double, so 0.1 * 3 shows 0.3.
#include "text/NumberText.h"

#include <QLocale>

#include <charconv>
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
    if (!text.contains(QLatin1Char('e'))) {
        // A twelve-digit amount with four decimals has sixteen digits, every one held by the books:
        // shown whole when the double is that amount at 1/10000.
        if (text.toDouble() != value) {
            const QString shortest = QString::number(value, 'f', QLocale::FloatingPointShortest);
            const qsizetype point = shortest.indexOf(QLatin1Char('.'));
            if (point >= 0 && shortest.size() - point - 1 <= 4)
                return shortest;
        }
        return text;
    }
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

namespace {
// The value's shortest decimal text that reads back as it (what the double holds, without its
// binary noise), rounded half away from zero to `decimals` places.
QString roundedShortest(double value, int decimals)
{
    char text[400];
    const std::to_chars_result r = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed);
    QByteArray digits(text, int(r.ptr - text));
    const bool negative = digits.startsWith('-');
    if (negative)
        digits.remove(0, 1);
    int point = int(digits.indexOf('.'));
    if (point < 0) {
        point = int(digits.size());
        digits.append('.');
    }
    const int have = int(digits.size()) - point - 1;
    const bool up = have > decimals && digits.at(point + 1 + decimals) >= '5';
    if (have > decimals)
        digits.truncate(point + 1 + decimals);
    else
        digits.append(QByteArray(decimals - have, '0'));
    for (int i = int(digits.size()) - 1; up && i >= 0; --i) {
        if (digits.at(i) == '.')
            continue;
        if (digits.at(i) < '9') {
            digits[i] = char(digits.at(i) + 1);
            break;
        }
        digits[i] = '0';
        if (i == 0)
            digits.prepend('1');
    }
    if (digits.endsWith('.'))
        digits.chop(1);
    const bool zero = digits.count('0') + digits.count('.') == digits.size();
    return QString::fromLatin1(negative && !zero ? '-' + digits : digits);
}
}

QString figure(double value, int least)
{
    if (!std::isfinite(value) || least >= 4)
        return fixed(value, least);
    // Rounded once at the unit: the decimals it leaves are the text at any fewer of them.
    QString text = roundedShortest(value, 4);
    int cut = 0;
    while (cut < 4 - qMax(0, least) && text.at(text.size() - 1 - cut) == QLatin1Char('0'))
        ++cut;
    text.chop(cut == 4 ? 5 : cut);
    return text;
}

int shownDecimals(double value)
{
    const QString text = figure(value);
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    return point < 0 ? 0 : int(text.size() - point - 1);
}

QString fixed(double value, int decimals)
{
    if (!std::isfinite(value))
        return QString::number(value);
    return roundedShortest(value, qMax(0, decimals));
}

bool ExactSum::toUnits(double value, qint64 *units)
{
    // Nine hundred billion, 9e18 units, is still a qint64 and far beyond what the books hold.
    if (!std::isfinite(value) || std::fabs(value) >= 9e14)
        return false;
    // The shortest text that reads back as the value is the decimal it was made from.
    char text[64];
    const std::to_chars_result r = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed);
    const char *c = text;
    const bool negative = *c == '-';
    if (negative)
        ++c;
    qint64 whole = 0;
    for (; c < r.ptr && *c != '.'; ++c)
        whole = whole * 10 + (*c - '0');
    qint64 fraction = 0;
    int places = 0;
    bool rest = false;
    int next = -1; // the fifth decimal, which decides the rounding with what follows it
    if (c < r.ptr && *c == '.')
        for (++c; c < r.ptr; ++c, ++places) {
            if (places < 4)
                fraction = fraction * 10 + (*c - '0');
            else if (places == 4)
                next = *c - '0';
            else
                rest = rest || *c != '0';
        }
    for (int p = places; p < 4; ++p)
        fraction *= 10;
    qint64 u = whole * 10000 + fraction;
    if (next > 5 || (next == 5 && (rest || (u & 1))))
        ++u;
    *units = negative ? -u : u;
    return true;
}

double ExactSum::value() const
{
    double exact;
    const __int128 limit = __int128(1) << 53;
    if (m_units > -limit && m_units < limit) {
        // Both are exact doubles, and a division rounds once: the nearest double to the sum.
        exact = double(qint64(m_units)) / 10000.0;
    } else {
        unsigned __int128 a = m_units < 0 ? -static_cast<unsigned __int128>(m_units) : m_units;
        char digits[48];
        int n = 0;
        do {
            digits[n++] = char('0' + int(a % 10));
            a /= 10;
        } while (a != 0 || n < 5);
        char text[52];
        char *t = text;
        if (m_units < 0)
            *t++ = '-';
        for (int i = n - 1; i >= 0; --i) {
            *t++ = digits[i];
            if (i == 4)
                *t++ = '.';
        }
        // Read back correctly rounded, and whatever the C locale's point is.
        std::from_chars(text, t, exact);
    }
    return m_beyond == 0 ? exact : exact + m_beyond;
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
