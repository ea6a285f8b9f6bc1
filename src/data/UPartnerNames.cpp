// Partners' short names: the uniqueness rule and the partner a ledger record adds.
#include "data/UPartnerNames.h"

#include "db/Db.h"

#include <QVariantList>

namespace Partners {

bool NameTaken(const QString &name, int type, const QString &exceptId)
{
    // Peocode compares without regard to case (its collation).
    QString sql = QStringLiteral("SELECT 1 FROM KhGHS WHERE Peocode = ? AND Peotype = ?");
    QVariantList v{ name.trimmed(), QString::number(type) };
    if (!exceptId.isEmpty()) {
        sql += QStringLiteral(" AND PeoId <> ?");
        v << exceptId.toLongLong();
    }
    return Db::exists(sql, v);
}

bool AddIfMissing(const QString &name, int type)
{
    const QString code = name.trimmed();
    if (code.isEmpty() || NameTaken(code, type))
        return false;
    Db::exec(QStringLiteral("INSERT INTO KhGHS (Peocode, Peotype) VALUES (?, ?)"), { code, QString::number(type) });
    return true;
}

} // namespace Partners
