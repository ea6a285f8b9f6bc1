// What every Excel export shares: which fields stay text, the width a text needs, and a number
// shown with the decimals it holds.
#pragma once

#include <QString>
#include <functional>

namespace XlsxCells {

// Which fields hold codes, bill numbers, telephone numbers and the like: their cells stay text in a
// workbook even when they read as numbers. The program installs its rule at start; without one,
// no field is text by its name.
using TextFieldRule = std::function<bool(const QString &field)>;
void setTextFieldRule(TextFieldRule rule);
bool isTextField(const QString &field);

// Width, in the workbook's character widths, that shows a text on one line at this font size.
double width(const QString &text, double fontSize = 10);

// A number as the books hold it: rounded to what a double holds (15 significant digits) and to
// the books' 1/10000, with the decimals left after that (0 to 4).
struct Shown {
    double value = 0;
    int decimals = 0;
};
Shown shown(double value);

// The number format that shows `decimals` decimals ("0", "0.00", "#,##0.000").
QString numberFormat(int decimals, bool grouped = false);

} // namespace XlsxCells
