// The arrears while typing: total minus paid in whole units of 1/10000, shown only when positive.
#pragma once

#include <QString>

// The arrears label's text for the total and paid boxes; the current text when either box is
// empty or holds no amount the books accept.
QString ArrearsLabel(const QString &total, const QString &paid, const QString &current);
