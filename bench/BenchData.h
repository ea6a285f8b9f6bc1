// The benchmark's books: a program folder whose database holds a ledger of a given size,
// made once through the program's own schema code and kept in /tmp for later runs.
#pragma once

#include <QString>

#include <vector>

namespace BenchData {

// "1m" for 1,000,000, "100k" for 100,000, the plain number otherwise.
QString sizeName(qint64 rows);

// The folder kept for a ledger of this many rows (half goods-in, half goods-out), with one
// transfer between warehouses per 200 ledger rows.
QString folderFor(qint64 rows);

// Points TALLBOOK_HOME at the folder for this size, generating it first when it is missing,
// and opens the shared connection on it. Progress goes to stderr. Throws AppError on failure.
QString prepare(qint64 rows);

// A line of progress on stderr.
void note(const QString &text);
double median(std::vector<double> times);
// The one line a timing leaves on stdout: "bench <operation> median_ms=<x>".
void printMedian(const QString &operation, const std::vector<double> &times);

} // namespace BenchData
