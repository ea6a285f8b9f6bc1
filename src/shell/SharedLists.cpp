// The lists that many windows offer, read from the books the same way for every window.
#include "shell/SharedLists.h"

#include "db/Db.h"
#include "shell/MainState.h"
#include "shell/Names.h"

#include <QComboBox>

QStringList DistinctValues(const QString &table, const QString &column, const QStringList &where, const QStringList &values)
{
    QString filter;
    for (const QString &w : where)
        filter += QStringLiteral(" AND ") + w + QStringLiteral(" = ?");
    // One index seek per distinct value instead of a pass over every row of the ledger.
    const QString sql = QStringLiteral("WITH RECURSIVE v(x) AS (SELECT min(%2) FROM %1 WHERE 1 = 1%3 UNION ALL "
                                       "SELECT (SELECT min(%2) FROM %1 WHERE %2 > v.x%3) FROM v WHERE v.x IS NOT NULL) "
                                       "SELECT x FROM v WHERE x IS NOT NULL")
                            .arg(table, column, filter);
    QVariantList bound;
    for (const QString &v : values)
        bound << v;
    bound += bound;
    return Db::texts(sql, bound);
}

void FillKeepingText(QComboBox *box, const QStringList &items, const QString &first)
{
    const QString text = box->currentText();
    box->clear();
    if (!first.isEmpty())
        box->addItem(first);
    box->addItems(items);
    box->setEditText(text);
}

namespace SharedLists {

QStringList warehouses()
{
    // Every list puts the main warehouse first; old books may also keep it in the table.
    return Db::texts(QStringLiteral("SELECT 仓库名称 FROM ckxx WHERE 仓库名称 <> '' AND 仓库名称 <> ? GROUP BY 仓库名称 ORDER BY 仓库名称"),
                     { Names::MainWarehouse });
}

QString defaultWarehouse()
{
    const QString name = Db::scalar(QStringLiteral("SELECT 仓库名称 FROM ckxx WHERE 默认仓库 <> 0 ORDER BY ID LIMIT 1")).toString();
    return name.isEmpty() ? Names::MainWarehouse : name;
}

void fillWarehouses(QComboBox *box, WarehouseHead head)
{
    const QStringList first = head == WarehouseHead::Main ? QStringList{ Names::MainWarehouse }
                                                          : QStringList{ Names::AllWarehouses, Names::MainWarehouse };
    FillKeepingText(box, first + warehouses());
}

void fillWarehousesAtDefault(QComboBox *box, WarehouseHead head)
{
    fillWarehouses(box, head);
    // The preset is the chosen item, not just the text: a refilled list stands on its first item,
    // 所有仓库 in a filter, and the box would then name one warehouse while its choice is another.
    const QString name = defaultWarehouse();
    box->setCurrentIndex(box->findText(name, Qt::MatchFixedString));
    box->setEditText(name);
}

QStringList operators()
{
    return QStringList{ Names::SuperUser } + Db::texts(QStringLiteral("SELECT userName FROM userinfo WHERE userName <> ''"));
}

void fillOperators(QComboBox *box, const MainState &state)
{
    box->clear();
    box->addItems(operators());
    box->setEditText(state.UserDisplayName);
    box->setEnabled(!state.R.ggyhright);
}

QStringList partners(const QString &peotype)
{
    return DistinctValues(QStringLiteral("KhGHS"), QStringLiteral("Peocode"), { QStringLiteral("Peotype") }, { peotype });
}

QStringList partnersAndBookNames(const QString &peotype, const QString &table, const QString &column)
{
    QStringList names = partners(peotype);
    for (const QString &name : DistinctValues(table, column))
        if (!names.contains(name, Qt::CaseInsensitive))
            names << name;
    return names;
}

} // namespace SharedLists
