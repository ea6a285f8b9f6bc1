// Numbers written back into boxes and grids: the shortest decimal text of at most 15
// significant digits, never an exponent or a thousands separator.
#pragma once

#include <QString>

namespace NumberText {

QString format(double value);
// Parses a typed number (blanks around it allowed); false when the text is not one.
bool parse(const QString &text, double *value);
// Rounds to whole units of 1/10000, halves to the even unit (the system's money unit).
double roundUnits(double value);

} // namespace NumberText
