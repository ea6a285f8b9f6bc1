// 分仓库管理: the branch warehouses in a grid. The entry dialog checks and this window writes;
// the frame refreshes its warehouse lists when the window closes.
#include "accounts/Uck.h"

#include "accounts/Uckgl.h"
#include "common/OLEExpExcel.h"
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

const QString Select = QStringLiteral("SELECT ID, 仓库名称, 负责人, 联系电话, 仓库地址, 备注, 默认仓库 FROM ckxx");

QList<GridColumn> listColumns()
{
    return { hiddenColumn(QStringLiteral("ID")),        gridColumn(QStringLiteral("仓库名称"), 100),
             gridColumn(QStringLiteral("负责人"), 100),  gridColumn(QStringLiteral("联系电话"), 100),
             gridColumn(QStringLiteral("仓库地址"), 250), gridColumn(QStringLiteral("备注"), 150),
             checkColumn(QStringLiteral("默认仓库"), 50) };
}

} // namespace

WarehouseListQuery WarehouseList(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return { Select, {} };
    QStringList tests;
    QVariantList values;
    for (const char *column : { "仓库名称", "负责人", "联系电话", "仓库地址", "备注" }) {
        tests << QStringLiteral("%1 LIKE ? ESCAPE '\\'").arg(QString::fromUtf8(column));
        values << ContainsPattern(t);
    }
    return { Select + QStringLiteral(" WHERE (1=1) AND (") + tests.join(QStringLiteral(" OR ")) + QLatin1Char(')'), values };
}

TFrmCK::TFrmCK(SheetHost &host) : QDialog(host.dialogParent()), m_host(host)
{
    setObjectName(QStringLiteral("FrmCK"));
    setWindowTitle(QStringLiteral("分仓库管理"));
    // Wide enough for every column at the program's font, 默认仓库 last.
    resize(1100, 520);

    cButton_in = Forms::button(this, "cButton_in", QStringLiteral("增加分仓库"));
    BtnEditCK = Forms::button(this, "BtnEditCK", QStringLiteral("修改分仓库"));
    cButton_del = Forms::button(this, "cButton_del", QStringLiteral("删除分仓库"));
    SBKHGLQuery = Forms::button(this, "SBKHGLQuery", QStringLiteral("查询"));
    SBKHGLExcel = Forms::button(this, "SBKHGLExcel", QStringLiteral("导出EXCEL"));
    SBKHGLPrint = Forms::button(this, "SBKHGLPrint", QStringLiteral("打印"));
    spSkinButton1 = Forms::button(this, "spSkinButton1", QStringLiteral("全部记录"));
    disableRowButtons();

    PalKhgl = Forms::named(new QGroupBox(this), QStringLiteral("PalKhgl"));
    FindHint = new QPlainTextEdit(PalKhgl);
    FindHint->setReadOnly(true);
    FindHint->setMaximumHeight(40);
    EdfindKh = Forms::named(new QLineEdit(PalKhgl), QStringLiteral("EdfindKh"));
    SBFindKH = Forms::button(PalKhgl, "SBFindKH", QStringLiteral("查询"));
    SBFINDKhglALL = Forms::button(PalKhgl, "SBFINDKhglALL", QStringLiteral("全部记录"));
    SBCANCELFIND = Forms::button(PalKhgl, "SBCANCELFIND", QStringLiteral("取消"));
    auto *findRow = Forms::captionedRow(PalKhgl, QStringLiteral("查询内容"), EdfindKh, { SBFindKH, SBFINDKhglALL, SBCANCELFIND });
    auto *findLayout = new QVBoxLayout(PalKhgl);
    findLayout->addWidget(FindHint);
    findLayout->addLayout(findRow);
    PalKhgl->hide();

    DBGridEh2 = Forms::named(new DataGrid(this), QStringLiteral("DBGridEh2"));
    DBGridEh2->setKeyField(QStringLiteral("ID"));
    DBGridEh2->setToolTip(QStringLiteral("按 CTRL 或 SHIFT 键实现隔行选取多条记录"));

    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : { cButton_in, BtnEditCK, cButton_del, SBKHGLQuery, SBKHGLExcel, SBKHGLPrint, spSkinButton1 })
        buttons->addWidget(b);
    buttons->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(PalKhgl);
    layout->addWidget(DBGridEh2, 1);

    Guard::connect(cButton_in, &QPushButton::clicked, this, [this] { cButton_inClick(); });
    Guard::connect(BtnEditCK, &QPushButton::clicked, this, [this] { BtnEditCKClick(); });
    Guard::connect(cButton_del, &QPushButton::clicked, this, [this] { cButton_delClick(); });
    Guard::connect(SBKHGLQuery, &QPushButton::clicked, this, [this] { SBKHGLQueryClick(); });
    Guard::connect(SBKHGLExcel, &QPushButton::clicked, this, [this] { SBKHGLExcelClick(); });
    Guard::connect(SBKHGLPrint, &QPushButton::clicked, this, [this] { SBKHGLPrintClick(); });
    Guard::connect(spSkinButton1, &QPushButton::clicked, this, [this] { LoadList(); });
    Guard::connect(SBFINDKhglALL, &QPushButton::clicked, this, [this] { LoadList(); });
    Guard::connect(SBFindKH, &QPushButton::clicked, this, [this] { SBFindKHClick(); });
    Guard::connect(SBCANCELFIND, &QPushButton::clicked, this, [this] { SBCANCELFINDClick(); });
    Guard::connect(DBGridEh2, &DataGrid::cellClicked, this, [this](int row) { DBGridEh2CellClick(row); });

    host.registerOpener(Opener::SBCKGL, [this] {
        // Warehouses may have been added from the entry screens since the last opening.
        Guard::run([this] { LoadList(); });
        exec();
        m_host.RefillWarehouseLists();
    });
    Guard::run([this] { LoadList(); });
}

void TFrmCK::disableRowButtons()
{
    BtnEditCK->setEnabled(false);
    cButton_del->setEnabled(false);
}

void TFrmCK::showRows(const WarehouseListQuery &query)
{
    // A reloaded list holds other rows: nothing stays chosen for 修改 or 删除.
    m_selectedId.clear();
    disableRowButtons();
    DBGridEh2->setColumns(listColumns());
    DBGridEh2->setQuery(query.sql, query.values);
}

void TFrmCK::LoadList() { showRows(WarehouseList()); }

void TFrmCK::DBGridEh2CellClick(int row)
{
    if (row < 0)
        return;
    m_selectedId = DBGridEh2->value(row, QStringLiteral("ID")).toString();
    BtnEditCK->setEnabled(true);
    cButton_del->setEnabled(true);
}

void TFrmCK::cButton_inClick()
{
    AddWarehouseByDialog(this);
    LoadList();
}

void TFrmCK::BtnEditCKClick()
{
    const int row = DBGridEh2->currentRow();
    if (row < 0) {
        Prompt::inform(QStringLiteral("当前表记录为空。"), QStringLiteral("提示"), this);
        return;
    }
    auto text = [&](const char *field) { return DBGridEh2->value(row, QString::fromUtf8(field)).toString(); };
    const WarehouseFields fields{ text("仓库名称"), text("负责人"), text("联系电话"), text("仓库地址"), text("备注"),
                                  DBGridEh2->value(row, QStringLiteral("默认仓库")).toInt() != 0 };
    // The rewritten row shows at once, where it stood.
    if (EditWarehouseByDialog(this, DBGridEh2->value(row, QStringLiteral("ID")).toLongLong(), fields))
        DBGridEh2->reload();
}

void TFrmCK::cButton_delClick()
{
    if (m_selectedId.isEmpty()) {
        Prompt::inform(QStringLiteral("当前表记录为空。"), QStringLiteral("提示"), this);
        return;
    }
    if (!ChosenRows::deleteChosen(*DBGridEh2, QStringLiteral("ID"), m_selectedId.toLongLong(), QStringLiteral("ckxx"),
                                  QStringLiteral("ID"), this))
        return;
    Prompt::inform(QStringLiteral("删除记录成功！"), QStringLiteral("提示"), this);
    LoadList();
}

void TFrmCK::SBKHGLQueryClick()
{
    PalKhgl->setTitle(QStringLiteral("仓库查询"));
    FindHint->setPlainText(QStringLiteral("您可以输入仓库名称，负责人，联系电话，仓库地址，备注 进行查询"));
    PalKhgl->setVisible(PalKhgl->isHidden());
    if (PalKhgl->isVisible())
        EdfindKh->setFocus();
}

void TFrmCK::SBFindKHClick()
{
    showRows(WarehouseList(EdfindKh->text()));
}

void TFrmCK::SBCANCELFINDClick() { PalKhgl->hide(); }

void TFrmCK::SBKHGLExcelClick()
{
    ShowRowsInExcel(QStringLiteral("仓库清单"), DBGridEh2->statement(), DBGridEh2->values());
}

void TFrmCK::SBKHGLPrintClick()
{
    GridPrinter printer(*DBGridEh2);
    GridPrintOptions &o = printer.options();
    o.title = QStringLiteral("仓库清单");
    o.pageFooter.left = QStringLiteral(" 打印日期:&[Date]");
    o.pageFooter.right = QStringLiteral("&[Page]/&[Pages]");
    o.fitToPageWidth = true;
    printer.preview(this);
}
