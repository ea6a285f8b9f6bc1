// The arrears while typing: total minus paid in whole units of 1/10000, shown only when positive;
// and the product of price and quantity that the total box takes.
#pragma once

#include <QString>

// The arrears label's text for the total and paid boxes; the current text when either box is
// empty or holds no amount the books accept.
QString ArrearsLabel(const QString &total, const QString &paid, const QString &current);

// Price times quantity as the books keep it, in whole units of 1/10000 (halves to the even
// unit); empty when the product is beyond any number.
QString ProductText(double price, double count);
