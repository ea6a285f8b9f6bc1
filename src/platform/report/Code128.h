// Code 128 barcodes (code set B) as a row of modules, for the barcode object of the reports.
// Characters outside printable ASCII are left out.
#pragma once

#include <QString>
#include <QVector>

namespace Code128 {

// Widths of the bars and spaces, starting with a bar: start B, the data, the check value, stop.
QVector<int> widths(const QString &data);
// The symbol values of the same code (start, data, check), without the stop, for checking a reading.
QVector<int> values(const QString &data);
// The bar and space widths of one symbol value (0..105); six numbers that add up to 11.
QVector<int> pattern(int value);

} // namespace Code128
