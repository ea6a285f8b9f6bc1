// Trading partners: the three kinds, the partner list with its aliased columns and layout files,
// the search, and the one insert and uniqueness rule that every window writing partners follows.
#pragma once

#include "data/UPartnerNames.h"
#include "grid/DataGrid.h"
#include "shell/MainState.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace Partners {

// Peotype of a kind word: 客户 (or no word) 1, 供货商 2, 往来单位 3; any other word gives 0.
int TypeOf(const QString &kindWord);
// The kind word of a Peotype: 1 客户, 2 供货商, 3 往来单位; empty for any other.
QString KindWord(int type);
// The layout file of a kind's list: khcolumn.ini, ghscolumn.ini, wldwcolumn.ini.
QString LayoutFileName(int type);
// Widths of columns 1 to 15 when a layout file is first written.
const QList<int> &ListWidths();

// One partner's fields as typed; each is stored trimmed.
struct Fields {
    QString name;        // Peocode, the short name
    QString contact;     // PeoContPeoname
    QString company;     // PeoCompanyname
    QString tel;         // PeoTel
    QString mobile;      // Peomobil
    QString email;       // PeoEmail
    QString fax;         // Peofax
    QString address;     // PeoAddr
    QString postcode;    // Peopostcode
    QString sex;         // Peosex
    QString job;         // Peojob
    QString qq;          // PeoQQ
    QString www;         // Peowww
    QString salesman;    // Peoywy
    QString memo;        // PeoMemo
};

// The stored columns in the order of Fields.
const QStringList &FieldColumns();

// Appends a partner of the kind and returns its id; throws DbError when the database refuses.
qint64 Insert(const Fields &fields, int type);
// Rewrites the partner of that id. Throws DbError when the books refuse or the partner is gone.
void Update(const QString &id, const Fields &fields);

// Records that carry a partner's short name, counted under the word a shop calls them by.
struct NamedRecords {
    QString word;   // "销售记录", "采购记录", "还款记录", "收支记录"
    int count = 0;
};
// What a rename of a partner of the kind from `name` to `newName` touches, by the word a shop
// calls the records by (names compare without regard to case; kinds without any are left out):
// goods rows and repayments of a customer or supplier, income and expense entries of another
// trading partner. Nothing when the name stays.
struct RenameRecords {
    QList<NamedRecords> kept;       // carry `name` and stay under it
    QList<NamedRecords> awaiting;   // already carry `newName`: the renamed partner would take them as its own
    double arrears = 0;             // of the goods rows under `newName` (customers and suppliers)
};
RenameRecords RecordsOfRename(const QString &name, const QString &newName, int type);
// "3 条销售记录", or "4 条记录（销售记录 3 条、还款记录 1 条）" for several kinds.
QString RecordsText(const QList<NamedRecords> &records);

// The list of a kind: the seventeen aliased columns, newest first, only the partners of
// `ownSalesman` when it is given, and when `search` is not empty only the partners that
// contain it in one of the fifteen searched columns.
KeptQuery ListQuery(int type, const std::optional<QString> &ownSalesman = std::nullopt, const QString &search = QString());
// The list's columns before the layout file: peoid and peotype hidden.
QList<GridColumn> ListColumns(int type);

} // namespace Partners
