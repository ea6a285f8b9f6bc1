// The lists that many windows offer: warehouses, the default warehouse, operators and the
// partners of a kind, and the distinct values of a column, each built one way only.
#pragma once

#include <QString>
#include <QStringList>

class QComboBox;
struct MainState;

// The distinct values of a column, one index seek per value; `where` columns must equal `values`.
QStringList DistinctValues(const QString &table, const QString &column, const QStringList &where = {},
                           const QStringList &values = {});
// Refills a box's list and keeps its text; `first` goes before the items when given.
void FillKeepingText(QComboBox *box, const QStringList &items, const QString &first = QString());

namespace SharedLists {

// The warehouse names on the books but 总仓库, which every list offers first, sorted; a row
// without a name gives no item.
QStringList warehouses();
// The name of the default warehouse; 总仓库 when none is marked or its name is empty.
QString defaultWarehouse();

// What a warehouse list offers before the names on the books.
enum class WarehouseHead {
    Main,           // 总仓库: where goods are booked
    AllThenMain,    // 所有仓库, 总仓库: a filter that may take no warehouse condition
};
// Refills the box; its text is kept (the caller sets the preset it wants afterwards).
void fillWarehouses(QComboBox *box, WarehouseHead head);
// Refills the box and presets the default warehouse, as a sheet does on entering.
void fillWarehousesAtDefault(QComboBox *box, WarehouseHead head);

// 超级用户 and then every staff member's display name.
QStringList operators();
// An entry panel's operator list: preset to the user, locked under the restriction on changing it.
void fillOperators(QComboBox *box, const MainState &state);

// The short names of the partners of one kind (Peotype).
QStringList partners(const QString &peotype);
// The same, followed by names that only the ledger's rows still carry in `column` of `table`,
// so a search can find rows of a partner that was renamed or removed.
QStringList partnersAndBookNames(const QString &peotype, const QString &table, const QString &column);

} // namespace SharedLists
