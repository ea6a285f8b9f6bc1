// The rows a delete acts on, the question before it and the delete itself.
#include "grid/ChosenRows.h"

#include "Errors.h"
#include "db/Db.h"
#include "grid/DataGrid.h"
#include "prompt/Guard.h"
#include "prompt/Prompt.h"

namespace ChosenRows {

QVariantList ids(const DataGrid &grid, const QString &field, const QVariant &clicked)
{
    QVariantList values = grid.selectedValues(field);
    if (values.isEmpty())
        values << clicked;
    return values;
}

QString deleteQuestion(int count)
{
    return count > 1 ? QStringLiteral("您确定要删除选中的这%1条记录吗？！").arg(count) : QStringLiteral("您确定要删除这条记录吗？！");
}

bool confirmDelete(int count, QWidget *parent)
{
    return Prompt::ask(deleteQuestion(count), QStringLiteral("提示"), parent);
}

int deleteRows(const QString &table, const QString &idColumn, const QVariantList &ids)
{
    int gone = 0;
    Db::Transaction transaction;
    // One statement is run once per id; the table and column names are pasted into the text, only
    // the id is bound.
    Db::Query statement(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(table, idColumn));
    for (const QVariant &id : ids)
        gone += statement.execWith({ id }).rowsAffected();
    // Ids {7, 9} with both rows already gone give 0 and throw before commit; if only 7 is gone, 1
    // row is deleted and committed.
    if (gone == 0)
        throw DbError(QStringLiteral("要删除的记录已经不存在"));
    transaction.commit();
    return gone;
}

bool remove(const QString &table, const QString &idColumn, const QVariantList &ids)
{
    // The count from deleteRows is dropped; only Guard::write's answer comes back.
    return Guard::write([&] { deleteRows(table, idColumn, ids); });
}

bool deleteChosen(const DataGrid &grid, const QString &field, const QVariant &clicked, const QString &table,
                  const QString &idColumn, QWidget *parent)
{
    const QVariantList chosen = ids(grid, field, clicked);
    // The && skips remove when the user declines, so nothing is touched then.
    return confirmDelete(chosen.size(), parent) && remove(table, idColumn, chosen);
}

} // namespace ChosenRows
