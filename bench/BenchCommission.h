// The business-profit summary and the staff commission of a month on the large books.
#pragma once

#include <QString>

// Prints "bench business_summary_month_<size>" and "bench commission_month_<size>" with their
// medians. Income entries and repayments are added for the run and rolled back.
void benchProfitSummaries(const QString &size, int repeat);
