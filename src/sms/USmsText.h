// The texts of the mass SMS window that are more than a box: the comma-separated phone list
// (adding, finding and removing whole numbers), its batches for sending, and the send time.
#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTime>

namespace SmsText {

// Numbers in a phone list are separated by commas, full-width commas or blanks; a run of
// separators is one, so no empty number is ever sent.
QStringList Numbers(const QString &list);

// True when one whole number of the list equals the number (never a part of a longer one).
bool HasNumber(const QString &list, const QString &number);
// The list with the number appended after a comma (none when the list is empty or already
// ends in a separator).
QString AddNumber(const QString &list, const QString &number);
// The list without one entry equal to the number and the separators that followed it (or, for
// the last entry, preceded it); the rest stays as typed. A list without it is returned as it is.
QString RemoveNumber(const QString &list, const QString &number);

// The vendor takes at most this many numbers in one call.
inline constexpr int BatchSize = 200;
// The numbers of the list in batches of at most `size`, each joined by commas.
QStringList Batches(const QString &list, int size = BatchSize);

// A partner row as the SMS grid loaded it.
struct PartnerPhone {
    QString mobile;
    bool ticked;
};
// Whether a mobile number may be ticked into the list: exactly eleven characters once trimmed.
bool IsMobile(const QString &trimmed);

struct Collected {
    QString list;        // each number once
    QString duplicates;  // the numbers met again, as the hidden duplicates box holds them
};
// The mobiles of the unticked rows, in the rows' order; duplicates start from `duplicates`.
Collected CollectAllPhones(const QList<PartnerPhone> &rows, const QString &duplicates = QString());

// The scheduled send time as the vendor takes it: yyyyMMddhhmmss.
QString ScheduleTime(const QDate &date, const QTime &time);

} // namespace SmsText
