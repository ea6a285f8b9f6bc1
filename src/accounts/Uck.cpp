// 分仓库管理: the branch warehouses in a grid. The entry dialog checks and this window writes;
// the frame refreshes its warehouse lists when the window closes.
#include "accounts/Uck.h"

#include "accounts/Uckgl.h"
#include "data/OLEExpExcel.h"
#include "db/Db.h"
#include "grid/ChosenRows.h"
#include "grid/GridColumns.h"
#include "data/ULists.h"
#include "prompt/Guard.h"
#include "prompt/Prompt.h"
#include "report/GridPrinter.h"
#include "shell/SheetHost.h"
#include "widgets/Forms.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The seven columns line up one for one with listColumns: ID is read for the grid's key and for
// RowClick but is hidden, and 默认仓库 is shown as a check box.
const QString Select = QStringLiteral("SELECT ID, 仓库名称, 负责人, 联系电话, 仓库地址, 备注, 默认仓库 FROM ckxx");

// showRows sets these columns again before every load, so the grid's columns always match the
// statement it is given.
QList<GridColumn> listColumns()
{
    return { hiddenColumn(QStringLiteral("ID")),        gridColumn(QStringLiteral("仓库名称"), 100),
             gridColumn(QStringLiteral("负责人"), 100),  gridColumn(QStringLiteral("联系电话"), 100),
             gridColumn(QStringLiteral("仓库地址"), 250), gridColumn(QStringLiteral("备注"), 150),
             checkColumn(QStringLiteral("默认仓库"), 50) };
}

} // namespace

// Blank or whitespace-only text gives the bare statement with no values. Otherwise the trimmed
// text becomes one contains-pattern tested against five columns, joined by OR, so a match in any
// one column keeps the row. For example, " 北 " is trimmed to "北", giving five LIKE tests and five
// equal values.
WarehouseListQuery WarehouseList(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return { Select, {} };
    QStringList tests;
    QVariantList values;
    for (const char *column : { "仓库名称", "负责人", "联系电话", "仓库地址", "备注" }) {
        // Each test has a placeholder of its own, so the pattern is appended once per column, and
        // the values stay in the same order as the tests.
        tests << QStringLiteral("%1 LIKE ? ESCAPE '\\'").arg(QString::fromUtf8(column));
        values << ContainsPattern(t);
    }
    return { Select + QStringLiteral(" WHERE (1=1) AND (") + tests.join(QStringLiteral(" OR ")) + QLatin1Char(')'), values };
}

// The steps run in order. The buttons and the find panel must exist before layOut places them, and
// layOut creates Grid, which connectHandlers and the first LoadList use.
TFrmCK::TFrmCK(SheetHost &host) : QDialog(host.dialogParent()), m_host(host)
{
    setObjectName(QStringLiteral("FrmCK"));
    setWindowTitle(QStringLiteral("分仓库管理"));
    // Wide enough for every column at the program's font, 默认仓库 last.
    resize(1100, 520);
    buildButtons();
    buildFindPanel();
    layOut();
    connectHandlers();
    registerOpener();
    Guard::run([this] { LoadList(); });
    Forms::noAutoDefault(this);
}

void TFrmCK::buildButtons()
{
    m_addButton = Forms::button(this, "cButton_in", QStringLiteral("增加分仓库"));
    EditButton = Forms::button(this, "BtnEditCK", QStringLiteral("修改分仓库"));
    DeleteButton = Forms::button(this, "cButton_del", QStringLiteral("删除分仓库"));
    m_queryButton = Forms::button(this, "SBKHGLQuery", QStringLiteral("查询"));
    m_excelButton = Forms::button(this, "SBKHGLExcel", QStringLiteral("导出EXCEL"));
    m_printButton = Forms::button(this, "SBKHGLPrint", QStringLiteral("打印"));
    m_allButton = Forms::button(this, "spSkinButton1", QStringLiteral("全部记录"));
    // Nothing is chosen before the first row click, so 修改 and 删除 start disabled.
    disableRowButtons();
}

void TFrmCK::buildFindPanel()
{
    FindPanel = Forms::named(new QGroupBox(this), QStringLiteral("PalKhgl"));
    m_findHint = new QPlainTextEdit(FindPanel);
    FindEdit = Forms::lineEdit(FindPanel, "EdfindKh");
    m_searchButton = Forms::button(FindPanel, "SBFindKH", QStringLiteral("查询"));
    m_findAllButton = Forms::button(FindPanel, "SBFINDKhglALL", QStringLiteral("全部记录"));
    m_cancelFindButton = Forms::button(FindPanel, "SBCANCELFIND", QStringLiteral("取消"));
    Forms::hintedFindRow(FindPanel, m_findHint, FindEdit, { m_searchButton, m_findAllButton, m_cancelFindButton });
    // The panel stays hidden until 查询 toggles it.
    FindPanel->hide();
}

void TFrmCK::layOut()
{
    Grid = Forms::named(new DataGrid(this), QStringLiteral("DBGridEh2"));
    Grid->setKeyField(QStringLiteral("ID"));
    Grid->setToolTip(QStringLiteral("按 CTRL 或 SHIFT 键实现隔行选取多条记录"));

    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : { m_addButton, EditButton, DeleteButton, m_queryButton, m_excelButton, m_printButton, m_allButton })
        buttons->addWidget(b);
    buttons->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(FindPanel);
    // The stretch factor 1 gives the grid all the height the button row and the panel leave.
    layout->addWidget(Grid, 1);
}

void TFrmCK::connectHandlers()
{
    Guard::connect(m_addButton, &QPushButton::clicked, this, [this] { AddClick(); });
    Guard::connect(EditButton, &QPushButton::clicked, this, [this] { EditClick(); });
    Guard::connect(DeleteButton, &QPushButton::clicked, this, [this] { DeleteClick(); });
    Guard::connect(m_queryButton, &QPushButton::clicked, this, [this] { OpenFindClick(); });
    Guard::connect(m_excelButton, &QPushButton::clicked, this, [this] { ExcelClick(); });
    Guard::connect(m_printButton, &QPushButton::clicked, this, [this] { PrintClick(); });
    // Both 全部记录 buttons reload the unfiltered list. The one inside the find panel leaves the panel
    // open.
    Guard::connect(m_allButton, &QPushButton::clicked, this, [this] { LoadList(); });
    Guard::connect(m_findAllButton, &QPushButton::clicked, this, [this] { LoadList(); });
    Guard::connect(m_searchButton, &QPushButton::clicked, this, [this] { SearchClick(); });
    Guard::connect(m_cancelFindButton, &QPushButton::clicked, this, [this] { CancelFindClick(); });
    Guard::connect(Grid, &DataGrid::cellClicked, this, [this](int row) { RowClick(row); });
}

void TFrmCK::registerOpener()
{
    // The list is reloaded at every opening, and the host refills its warehouse lists only after
    // the modal exec returns, so other windows see any warehouse added, edited or deleted here.
    m_host.registerOpener(Opener::Warehouses, [this] {
        // Warehouses may have been added from the entry screens since the last opening.
        Guard::run([this] { LoadList(); });
        exec();
        m_host.RefillWarehouseLists();
    });
}

void TFrmCK::disableRowButtons()
{
    EditButton->setEnabled(false);
    DeleteButton->setEnabled(false);
}

void TFrmCK::showRows(const WarehouseListQuery &query)
{
    // A reloaded list holds other rows: nothing stays chosen for 修改 or 删除.
    m_selectedId.clear();
    // Every reload goes through here, so a row chosen in an earlier list can never be edited or
    // deleted by mistake.
    disableRowButtons();
    Grid->setColumns(listColumns());
    Grid->setQuery(query.sql, query.values);
}

void TFrmCK::LoadList() { showRows(WarehouseList()); }

void TFrmCK::RowClick(int row)
{
    // A negative row is a click that hit no row, which leaves the choice unchanged.
    if (row < 0)
        return;
    // DeleteClick acts on this id, while EditClick reads the grid's current row instead.
    m_selectedId = Grid->value(row, QStringLiteral("ID")).toString();
    EditButton->setEnabled(true);
    DeleteButton->setEnabled(true);
}

void TFrmCK::AddClick()
{
    // The list is reloaded whether the dialog added a warehouse or was cancelled.
    AddWarehouseByDialog(this);
    LoadList();
}

void TFrmCK::EditClick()
{
    const int row = Grid->currentRow();
    // A negative current row means the grid has no row to edit.
    if (row < 0) {
        Prompt::inform(QStringLiteral("当前表记录为空。"), QStringLiteral("提示"), this);
        return;
    }
    auto text = [&](const char *field) { return Grid->value(row, QString::fromUtf8(field)).toString(); };
    // 默认仓库 is stored as a number, so any nonzero value counts as the default warehouse.
    const WarehouseFields fields{ text("仓库名称"), text("负责人"), text("联系电话"), text("仓库地址"), text("备注"),
                                  Grid->value(row, QStringLiteral("默认仓库")).toInt() != 0 };
    // The rewritten row shows at once, where it stood.
    if (EditWarehouseByDialog(this, Grid->value(row, QStringLiteral("ID")).toLongLong(), fields))
        Grid->reload();
}

void TFrmCK::DeleteClick()
{
    if (m_selectedId.isEmpty()) {
        Prompt::inform(QStringLiteral("当前表记录为空。"), QStringLiteral("提示"), this);
        return;
    }
    // deleteChosen works from the grid's ID column, using the clicked id, and deletes from ckxx by
    // ID. When it returns false there is no message and no reload.
    if (!ChosenRows::deleteChosen(*Grid, QStringLiteral("ID"), m_selectedId.toLongLong(), QStringLiteral("ckxx"),
                                  QStringLiteral("ID"), this))
        return;
    Prompt::inform(QStringLiteral("删除记录成功！"), QStringLiteral("提示"), this);
    LoadList();
}

void TFrmCK::OpenFindClick()
{
    FindPanel->setTitle(QStringLiteral("仓库查询"));
    m_findHint->setPlainText(QStringLiteral("您可以输入仓库名称，负责人，联系电话，仓库地址，备注 进行查询"));
    // Each click flips the panel between shown and hidden, and the focus goes to the search text
    // only when the panel opens.
    FindPanel->setVisible(FindPanel->isHidden());
    if (FindPanel->isVisible())
        FindEdit->setFocus();
}

void TFrmCK::SearchClick()
{
    // An empty search text yields the full list, the same as 全部记录.
    showRows(WarehouseList(FindEdit->text()));
}

void TFrmCK::CancelFindClick() { FindPanel->hide(); }

void TFrmCK::ExcelClick()
{
    // The export runs the grid's current statement with its values, so it holds exactly the rows
    // shown, a search included.
    ShowRowsInExcel(QStringLiteral("仓库清单"), Grid->statement(), Grid->values());
}

void TFrmCK::PrintClick()
{
    GridPrinter printer(*Grid);
    GridPrintOptions &o = printer.options();
    o.title = QStringLiteral("仓库清单");
    o.pageFooter.left = QStringLiteral(" 打印日期:&[Date]");
    o.pageFooter.right = QStringLiteral("&[Page]/&[Pages]");
    o.fitToPageWidth = true;
    printer.preview(this);
}
