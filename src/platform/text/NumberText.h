// Numbers written back into boxes and grids: the shortest decimal text of at most 15
// significant digits (an amount at 1/10000 with more, and a stored value with more, are shown
// whole), never an exponent or a thousands separator.
#pragma once

#include <QString>
#include <QVariant>

#include <cmath>

namespace NumberText {

QString format(double value);
// A stored value as text that reads back as the same value: the text of format() when it does,
// or when its few digits show that the rest is binary noise (0.1 * 3); else the shortest exact
// text, of up to 17 digits, so that a box showing it writes it back unchanged.
QString whole(double value);
// Parses a number (blanks around it allowed); false when the text is not one.
bool parse(const QString &text, double *value);

// What an amount box holds: a plain decimal number, digits and at most one point, with blanks
// around it; no exponent, no hexadecimal, no thousands separator. The books keep amounts whole
// to twelve digits before the point and exact to 1/10000, and an entry box takes no minus:
// returns and expenses negate their own amounts.
enum class Amount { Number, NotNumber, Negative, TooLarge, TooPrecise };
// The books print an amount whole up to this many digits before the point.
constexpr int AmountWholeDigits = 12;
// Decimals an amount may carry (zeros after them do not count).
constexpr int AmountDecimals = 4;
// The plain form of an amount's text: full-width digits, point and minus (a Chinese input
// method in full-width mode, and its full stop "。") as plain ones.
QString plainAmountText(const QString &text);
// Reads an amount box's text. `value` is set for a number, also for one the rule refuses; the
// first fault found is named, in the order of the enum.
Amount parseAmount(const QString &text, double *value);
// True while a text being typed may still become an amount: "", "+", ".", "0." and any amount.
bool amountPrefix(const QString &text);
// The refusal of an amount too large to print, for the box named `subject`.
QString amountTooLarge(const QString &subject);
// Why an amount box's text is refused, empty when it holds an amount: `notNumber` for what is no
// number, else the fault named with the box, `subject`. `value` is set for a number.
QString amountRefusal(const QString &text, double *value, const QString &subject, const QString &notNumber);
// The refusal of a number that parseAmount() found at fault (kind other than Number and NotNumber).
QString amountFault(NumberText::Amount kind, const QString &subject);
// True for a value the books hold as a number (integer or floating), not as text.
bool isNumber(const QVariant &value);
// Rounds to whole units of 1/10000, halves to the even unit (the system's money unit).
double roundUnits(double value);

// The decimals a figure shows: those of the shortest text that reads back as the value (what the
// double holds, without its binary noise), rounded to the books' unit of 1/10000
// (2052788888898.9199... shows 2 decimals, 0.1 + 0.2 one, 876543210987.6543 four).
int shownDecimals(double value);
// The value with the decimals it shows, and `least` at the least: fixed(value,
// qMax(least, shownDecimals(value))) in one rounding.
QString figure(double value, int least = 0);
// The value with exactly `decimals` decimals, rounded half away from zero from that shortest
// text, never "-0".
QString fixed(double value, int decimals);

// A sum of amounts exact at the books' unit: each value is taken as the nearest whole number of
// 1/10000 to the decimal a double holds (its shortest text) and added as an integer, so neither
// the order nor the number of rows shows in the total. Values beyond what the books hold (over
// 900 billion billion units) are added plainly apart. All zero is the empty sum, so it may live
// in memory handed over zeroed; it is trivially copyable.
class ExactSum
{
public:
    void add(double value) { step(value, 1); }
    // Takes a value added before back off (a deleted row).
    void remove(double value) { step(value, -1); }
    // How many values were added, less those removed.
    int count() const { return m_count; }
    bool any() const { return m_count > 0; }
    // The double nearest to the exact sum.
    double value() const;
    // The units of one value, false for one beyond them.
    static bool toUnits(double value, qint64 *units);

private:
    void step(double value, int sign)
    {
        // Below 2^36 the nearest unit of value * 10000 is the nearest unit of its decimal.
        qint64 units;
        if (std::fabs(value) < 68719476736.0) {
            units = std::llrint(value * 10000.0);
        } else if (!toUnits(value, &units)) {
            m_beyond += sign * value;
            m_count += sign;
            return;
        }
        m_units += sign * units;
        m_count += sign;
    }
    __int128 m_units = 0;
    double m_beyond = 0;
    int m_count = 0;
};

} // namespace NumberText
