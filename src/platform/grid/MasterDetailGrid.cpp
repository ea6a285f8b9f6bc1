// The master list and the detail list of its open row, one above the other.
#include "grid/MasterDetailGrid.h"

#include "prompt/Guard.h"

#include <QKeyEvent>
#include <QLabel>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

// The lower pane is a plain widget holding the caption above the detail grid; the splitter gives
// the master and that pane a 3:2 share of any extra height.
MasterDetailGrid::MasterDetailGrid(QWidget *parent) : QWidget(parent)
{
    m_master = new DataGrid(this);
    m_master->setObjectName(QStringLiteral("master"));
    auto *lower = new QWidget(this);
    m_detailCaption = new QLabel(lower);
    m_detail = new DataGrid(lower);
    m_detail->setObjectName(QStringLiteral("detail"));
    auto *lowerLayout = new QVBoxLayout(lower);
    lowerLayout->setContentsMargins(0, 0, 0, 0);
    lowerLayout->addWidget(m_detailCaption);
    lowerLayout->addWidget(m_detail, 1);
    auto *split = new QSplitter(Qt::Vertical, this);
    split->addWidget(m_master);
    split->addWidget(lower);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(split);
    // The lower pane stays hidden until toggleDetail opens a row; closeDetail and toggleDetail
    // reach it as m_detail's parent widget.
    lower->hide();

    // A click on any master cell toggles that row, so a second click on the open row closes its
    // details.
    Guard::connect(m_master, &DataGrid::cellClicked, this, [this](int row) { toggleDetail(row); });
    // The master's own reloads (a title sort) put other rows where the open one was.
    connect(m_master, &DataGrid::titleClicked, this, [this] { closeDetail(); });
}

void MasterDetailGrid::setMasterQuery(const QString &sql, const QVariantList &values)
{
    closeDetail();
    m_master->setQuery(sql, values);
    // After a reload no master row is current, matching the closed detail.
    m_master->setCurrentRow(-1);
}

void MasterDetailGrid::closeDetail()
{
    m_openRow = -1;
    m_detail->clear();
    // The parent of m_detail is the lower pane, so the caption hides along with the grid.
    m_detail->parentWidget()->hide();
}

void MasterDetailGrid::toggleDetail(int masterRow)
{
    // A row out of range, or no detail source set yet, leaves any open detail as it is.
    if (masterRow < 0 || masterRow >= m_master->rowCount() || !m_source)
        return;
    if (masterRow == m_openRow) {
        closeDetail();
        return;
    }
    const auto statement = m_source(masterRow);
    m_detail->setQuery(statement.first, statement.second);
    // m_openRow changes only after setQuery has returned.
    m_openRow = masterRow;
    // Every master field but the "+" column, in column order; only the first goes into the
    // caption. For example, fields "+", "单号" and "日期" give 明细：<单号 of that row>, and an empty text
    // if there is no other field.
    QStringList key;
    for (const QString &field : m_master->fields())
        if (field != marker())
            key << m_master->value(masterRow, field).toString();
    m_detailCaption->setText(QStringLiteral("明细：") + key.value(0));
    m_detail->parentWidget()->show();
    emit detailOpened(masterRow);
}
