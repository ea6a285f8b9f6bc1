// The in-memory dataset of the report engine: rows copied from a query or added by hand,
// filtered by a C++ predicate and linked to a master row by a key.
#include "report/ReportData.h"

#include <QSqlQuery>
#include <QSqlRecord>

void ReportDataSet::fill(QSqlQuery &query)
{
    clear();
    const QSqlRecord rec = query.record();
    for (int i = 0; i < rec.count(); ++i)
        m_fields << rec.fieldName(i);
    // A forward-only query may already stand past its first row.
    if (!query.isForwardOnly())
        query.seek(QSql::BeforeFirstRow);
    while (query.next()) {
        QVariantList row;
        row.reserve(rec.count());
        for (int i = 0; i < rec.count(); ++i)
            row << query.value(i);
        m_rows << row;
    }
    first();
}

void ReportDataSet::setFields(const QStringList &fields)
{
    clear();
    m_fields = fields;
}

void ReportDataSet::appendRow(const QVariantList &values)
{
    QVariantList row = values;
    while (row.size() < m_fields.size())
        row << QVariant();
    m_rows << row;
    if (m_current < 0)
        m_current = 0;
}

void ReportDataSet::clear()
{
    m_fields.clear();
    m_rows.clear();
    m_current = -1;
}

int ReportDataSet::fieldIndex(const QString &field) const
{
    for (int i = 0; i < m_fields.size(); ++i)
        if (m_fields.at(i).compare(field, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QVariant ReportDataSet::valueAt(int sourceRow, const QString &field) const
{
    const int col = fieldIndex(field);
    if (col < 0 || sourceRow < 0 || sourceRow >= m_rows.size())
        return QVariant();
    return m_rows.at(sourceRow).value(col);
}

void ReportDataSet::setValueAt(int sourceRow, const QString &field, const QVariant &value)
{
    const int col = fieldIndex(field);
    if (col >= 0 && sourceRow >= 0 && sourceRow < m_rows.size())
        m_rows[sourceRow][col] = value;
}

QList<int> ReportDataSet::visibleRows() const
{
    QList<int> rows;
    QVariant key;
    if (m_master)
        key = m_master->value(m_masterField);
    // No current master row, or no such field: no row belongs to it.
    const bool none = m_master && (m_master->fieldIndex(m_masterField) < 0 || m_master->current() < 0
                                   || m_master->current() >= m_master->sourceCount());
    for (int i = 0; i < m_rows.size(); ++i) {
        if (m_master) {
            // Text comparison, so an integer key matches the same key read back as text.
            if (none || !sameLink(key, valueAt(i, m_detailField)))
                continue;
        }
        if (m_filter && !m_filter(Row{ this, i }))
            continue;
        rows << i;
    }
    return rows;
}

bool ReportDataSet::sameLink(const QVariant &master, const QVariant &detail)
{
    // A missing name links only to a missing name, as the books keep it apart from an empty one.
    if (master.isNull() || detail.isNull())
        return master.isNull() && detail.isNull();
    const QString a = master.toString(), b = detail.toString();
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        const char16_t x = a[i].unicode(), y = b[i].unicode();
        if (x != y && !(x < 128 && y < 128 && QChar::toLower(x) == QChar::toLower(y)))
            return false;
    }
    return true;
}

void ReportDataSet::setMaster(const ReportDataSet *master, const QString &masterField, const QString &detailField)
{
    m_master = master;
    m_masterField = masterField;
    m_detailField = detailField;
}

bool ReportDataSet::first()
{
    const QList<int> rows = visibleRows();
    m_current = rows.isEmpty() ? -1 : rows.first();
    return m_current >= 0;
}
