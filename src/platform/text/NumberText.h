// Numbers written back into boxes and grids: the shortest decimal text of at most 15
// significant digits (a stored value with more is shown whole), never an exponent or a
// thousands separator.
#pragma once

#include <QString>
#include <QVariant>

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

} // namespace NumberText
