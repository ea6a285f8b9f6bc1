// The repayment window and the arrears statistics on the large books.
#pragma once

#include <QString>

// "bench repayment_open_<size>" and "bench repayment_settle_10k": a customer with ten thousand
// open rows is added for the run and rolled back.
void benchRepayment(const QString &size, int repeat);
// "bench arrears_master_<size>" and "bench arrears_detail_<size>".
void benchArrears(const QString &size, int repeat);
