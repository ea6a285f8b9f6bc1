// Partners' short names: the one uniqueness rule that every window writing partners follows, and
// the partner a ledger record adds when its name is new.
#pragma once

#include <QString>

namespace Partners {

// True when another partner of the kind has this short name (no regard to case);
// `exceptId` leaves one row out, so a partner keeps its own name.
bool NameTaken(const QString &name, int type, const QString &exceptId = QString());
// Adds a partner known only by its short name when the kind has none of that name; true when added.
bool AddIfMissing(const QString &name, int type);

} // namespace Partners
