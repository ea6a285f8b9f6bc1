// The dataset of the report engine: rows copied from a query or added by hand, or the rows of a
// statement read one at a time as the report asks; filtered by a C++ predicate and linked to a
// master row by a key.
#include "report/ReportData.h"

#include "db/Db.h"

#include <QSqlQuery>
#include <QSqlRecord>

// The statement of a streamed set and the one row it stands on.
struct ReportDataSet::Stream {
    QString sql;
    QVariantList values;
    std::unique_ptr<Db::Query> query;
    int pos = -1; // source index of `row`
    QVariantList row;
    int previousPos = -1; // the row before, kept for a page that ends with it
    QVariantList previous;
    bool ended = false;
    int count = -1; // known once the last row was read

    void restart()
    {
        query = std::make_unique<Db::Query>(sql, values);
        query->exec();
        pos = -1;
        previousPos = -1;
        ended = false;
        row.clear();
        previous.clear();
    }
};

ReportDataSet::ReportDataSet() = default;

ReportDataSet::ReportDataSet(const QStringList &fields)
{
    setFields(fields);
}

ReportDataSet::~ReportDataSet() = default;
ReportDataSet::ReportDataSet(ReportDataSet &&) noexcept = default;
ReportDataSet &ReportDataSet::operator=(ReportDataSet &&) noexcept = default;

void ReportDataSet::fill(QSqlQuery &query)
{
    clear();
    const QSqlRecord rec = query.record();
    QStringList fields;
    for (int i = 0; i < rec.count(); ++i)
        fields << rec.fieldName(i);
    setFields(fields);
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

void ReportDataSet::setQuery(const QString &sql, const QVariantList &values)
{
    clear();
    auto stream = std::make_unique<Stream>();
    stream->sql = sql;
    stream->values = values;
    // The names without running the statement: its rows are read when the report asks for them.
    Db::Query names(QStringLiteral("SELECT * FROM (%1) LIMIT 0").arg(sql), values);
    names.exec();
    const QSqlRecord rec = names.raw().record();
    QStringList fields;
    for (int i = 0; i < rec.count(); ++i)
        fields << rec.fieldName(i);
    setFields(fields);
    m_stream = std::move(stream);
}

void ReportDataSet::setFields(const QStringList &fields)
{
    clear();
    m_fields = fields;
    for (int i = int(fields.size()) - 1; i >= 0; --i)
        m_fieldIndex.insert(fields.at(i).toLower(), i);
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
    m_fieldIndex.clear();
    m_rows.clear();
    m_rows.squeeze();
    m_stream.reset();
    m_current = -1;
}

int ReportDataSet::sourceCount() const
{
    if (m_stream)
        return m_stream->count < 0 ? 0 : m_stream->count;
    return int(m_rows.size());
}

int ReportDataSet::fieldIndex(const QString &field) const
{
    // Names as the template spells them are found without folding their case first.
    const auto exact = m_fieldIndex.constFind(field);
    if (exact != m_fieldIndex.cend())
        return exact.value();
    return m_fieldIndex.value(field.toLower(), -1);
}

const QVariantList *ReportDataSet::row(int sourceRow) const
{
    if (sourceRow < 0)
        return nullptr;
    if (!m_stream)
        return sourceRow < m_rows.size() ? &m_rows.at(sourceRow) : nullptr;
    Stream &s = *m_stream;
    if (s.pos == sourceRow)
        return &s.row;
    if (s.count >= 0 && sourceRow >= s.count)
        return nullptr;
    if (sourceRow == s.pos - 1 && s.previousPos == sourceRow)
        return &s.previous;
    if (sourceRow < s.pos || !s.query)
        s.restart();
    while (s.pos < sourceRow) {
        if (s.ended || !s.query->next()) {
            // The row read last stays, for the footers that follow it; a jump that went past it
            // without keeping it leaves nothing to trust, and the statement runs again when asked.
            s.ended = true;
            s.count = s.pos + 1;
            if (s.pos != sourceRow - 1) {
                s.query.reset();
                s.pos = s.previousPos = -1;
                s.row.clear();
                s.previous.clear();
            }
            return nullptr;
        }
        if (++s.pos == sourceRow - 1 || s.pos == sourceRow) {
            if (s.pos == sourceRow) {
                s.previous.swap(s.row);
                s.previousPos = s.pos - 1;
            }
            const int columns = int(m_fields.size());
            s.row.resize(columns);
            for (int i = 0; i < columns; ++i)
                s.row[i] = s.query->value(i);
        }
    }
    return &s.row;
}

QVariant ReportDataSet::valueAt(int sourceRow, const QString &field) const
{
    const int col = fieldIndex(field);
    if (col < 0)
        return QVariant();
    const QVariantList *r = row(sourceRow);
    return r ? r->value(col) : QVariant();
}

QVariant ReportDataSet::value(int column) const
{
    const QVariantList *r = row(m_current);
    return r ? r->value(column) : QVariant();
}

QVariant ReportDataSet::heldValue(const QString &field) const
{
    const int col = fieldIndex(field);
    if (col < 0)
        return QVariant();
    if (m_stream) {
        for (const QVariantList *r : { &m_stream->row, &m_stream->previous })
            if (!r->value(col).isNull())
                return r->value(col);
        return QVariant();
    }
    for (const QVariantList &r : m_rows)
        if (!r.value(col).isNull())
            return r.value(col);
    return QVariant();
}

void ReportDataSet::setValueAt(int sourceRow, const QString &field, const QVariant &value)
{
    const int col = fieldIndex(field);
    if (col >= 0 && !m_stream && sourceRow >= 0 && sourceRow < m_rows.size())
        m_rows[sourceRow][col] = value;
}

bool ReportDataSet::passes(int sourceRow) const
{
    if (m_master) {
        // No current master row, or no such field: no row belongs to it.
        if (m_master->fieldIndex(m_masterField) < 0 || m_master->current() < 0)
            return false;
        const QVariant key = m_master->value(m_masterField);
        if (m_master->current() >= m_master->sourceCount() && !m_master->streamed())
            return false;
        // Text comparison, so an integer key matches the same key read back as text.
        if (!sameLink(key, valueAt(sourceRow, m_detailField)))
            return false;
    }
    return !m_filter || m_filter(Row{ this, sourceRow });
}

QList<int> ReportDataSet::visibleRows() const
{
    QList<int> rows;
    for (int i = 0; row(i); ++i)
        if (passes(i))
            rows << i;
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
    m_current = -1;
    return next();
}

bool ReportDataSet::next()
{
    for (int i = m_current + 1; row(i); ++i)
        if (passes(i)) {
            m_current = i;
            return true;
        }
    m_current = -1;
    return false;
}
