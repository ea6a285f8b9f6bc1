// The names the program gives itself: the built-in user, the main warehouse and the choice
// of no warehouse at all, and the partner kinds.
#pragma once

#include <QString>

namespace Names {

inline const QString SuperUser = QStringLiteral("超级用户");
inline const QString MainWarehouse = QStringLiteral("总仓库");
inline const QString AllWarehouses = QStringLiteral("所有仓库");

// Peotype of each partner kind.
inline const QString CustomerType = QStringLiteral("1");
inline const QString SupplierType = QStringLiteral("2");
inline const QString OtherPartnerType = QStringLiteral("3");

} // namespace Names
