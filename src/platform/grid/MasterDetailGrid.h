// A master list with one detail list under it: choosing a master row (the "+" at its start, a
// click, or Enter) opens that row's detail rows, fetched only then, with footers of their own.
#pragma once

#include "grid/DataGrid.h"

#include <QPair>
#include <QWidget>
#include <functional>

class QLabel;

class MasterDetailGrid : public QWidget
{
    Q_OBJECT

public:
    // The detail statement and its values for a master row.
    using DetailSource = std::function<QPair<QString, QVariantList>(int masterRow)>;

    explicit MasterDetailGrid(QWidget *parent = nullptr);

    DataGrid *master() const { return m_master; }
    DataGrid *detail() const { return m_detail; }

    void setDetailSource(DetailSource source) { m_source = std::move(source); }
    // Shows the master statement; any open detail closes. Throws DbError as DataGrid does.
    void setMasterQuery(const QString &sql, const QVariantList &values = {});

    // Opens the row's details (closing those open); the same row again closes them.
    void toggleDetail(int masterRow);
    void closeDetail();
    // The master row whose details are open, or -1.
    int openRow() const { return m_openRow; }

    // The text of the column that carries the "+" of each master row.
    static QString marker() { return QStringLiteral("+"); }

signals:
    void detailOpened(int masterRow);

private:
    DataGrid *m_master;
    DataGrid *m_detail;
    QLabel *m_detailCaption;
    DetailSource m_source;
    int m_openRow = -1;
};
