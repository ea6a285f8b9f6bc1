// Rows that a report prints: an in-memory dataset, or the rows of a statement read as they print,
// with a current row, a C++ filter and an optional master link, addressed by templates through
// its link name ("RMDBDataSet1", ...).
#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>

class QSqlQuery;

class ReportDataSet
{
public:
    // A row as a filter sees it; source indexes never change while the rows stay.
    struct Row {
        const ReportDataSet *set;
        int index;
        QVariant value(const QString &field) const { return set->valueAt(index, field); }
    };
    using Filter = std::function<bool(const Row &)>;

    ReportDataSet();
    explicit ReportDataSet(const QStringList &fields);
    ~ReportDataSet();
    ReportDataSet(ReportDataSet &&) noexcept;
    ReportDataSet &operator=(ReportDataSet &&) noexcept;

    // Replaces fields and rows with the whole result of the query (it is read from the start).
    void fill(QSqlQuery &query);
    // Takes its fields from the statement and reads its rows only as they are asked for, from the
    // statement run again when an earlier row is wanted: a long list prints without a copy of it.
    // Throws DbError when the statement fails.
    void setQuery(const QString &sql, const QVariantList &values);
    bool streamed() const { return bool(m_stream); }
    void setFields(const QStringList &fields);
    void appendRow(const QVariantList &values);
    void clear();

    QStringList fields() const { return m_fields; }
    int fieldIndex(const QString &field) const; // -1 when there is none (names compare without case)
    // Rows held in memory; a streamed set tells its count only once every row was read.
    int sourceCount() const;
    QVariant valueAt(int sourceRow, const QString &field) const; // invalid for a missing field or row
    void setValueAt(int sourceRow, const QString &field, const QVariant &value);

    // Rows that pass the filter and, when linked, belong to the master's current row; in source order.
    QList<int> visibleRows() const;
    void setFilter(Filter filter) { m_filter = std::move(filter); }
    void clearFilter() { m_filter = nullptr; }
    bool filtered() const { return bool(m_filter); }
    // The rows of this set that print under the master's current row: masterField of the master's row
    // equals detailField of this row. A null master removes the link.
    void setMaster(const ReportDataSet *master, const QString &masterField, const QString &detailField);
    const ReportDataSet *master() const { return m_master; }
    // Whether a detail row's link value belongs to a master's: as text, and as the books compare
    // their texts, ASCII letters without regard to case (the rows a master groups may spell its
    // name in either case).
    // A missing value links only to a missing value.
    static bool sameLink(const QVariant &master, const QVariant &detail);

    // The current row is a source index (-1 when none); field values read from it.
    int current() const { return m_current; }
    void setCurrent(int sourceRow) { m_current = sourceRow; }
    bool first(); // first visible row; false when there is none
    bool next();  // the visible row after the current one; false (and no current row) past the last
    QVariant value(const QString &field) const { return valueAt(m_current, field); }
    QVariant value(int column) const;
    // A value of the field from a row already at hand, without reading any further: the first
    // one not null among the rows in memory, or the row a statement read last. Invalid when none.
    QVariant heldValue(const QString &field) const;

private:
    struct Stream;
    bool passes(int sourceRow) const;
    const QVariantList *row(int sourceRow) const;

    QStringList m_fields;
    QHash<QString, int> m_fieldIndex; // lower-case name to column
    QList<QVariantList> m_rows;
    Filter m_filter;
    const ReportDataSet *m_master = nullptr;
    QString m_masterField;
    QString m_detailField;
    int m_current = -1;
    std::unique_ptr<Stream> m_stream;
};
