// The program's two titles: the caption of the login and main windows, and the
// longer application title that also names the single-instance socket.
#pragma once

#include <QString>

inline const QString ProductTitle = QStringLiteral("商店进销存");
inline const QString ApplicationTitle = QStringLiteral("商店进销存管理系统");
