// The rows a delete acts on, the question before it and the delete itself, for every list that
// deletes the rows the user chose.
#pragma once

#include <QString>
#include <QVariant>
#include <QVariantList>

class DataGrid;
class QWidget;

namespace ChosenRows {

// The values of `field` in the rows highlighted with Ctrl or Shift; the clicked row's when none is.
QVariantList ids(const DataGrid &grid, const QString &field, const QVariant &clicked);
// "您确定要删除这条记录吗？！", or for several rows "您确定要删除选中的这N条记录吗？！".
QString deleteQuestion(int count);
// Asks deleteQuestion(count); true for Yes.
bool confirmDelete(int count, QWidget *parent = nullptr);
// Deletes the rows of `table` whose `idColumn` holds one of `ids`, all or none; the rows gone.
// Throws when the books refuse, or when none of the rows is there any more.
int deleteRows(const QString &table, const QString &idColumn, const QVariantList &ids);
// The same, a refusal reported under "数据处理失败！" with its cause and false returned.
bool remove(const QString &table, const QString &idColumn, const QVariantList &ids);

// Asks, then deletes from `table` the rows chosen in `grid` (`field` holds the key of `idColumn`).
// False when the user declined or the books refused, which is said with its cause.
bool deleteChosen(const DataGrid &grid, const QString &field, const QVariant &clicked, const QString &table,
                  const QString &idColumn, QWidget *parent = nullptr);

} // namespace ChosenRows
