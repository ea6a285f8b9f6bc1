// The activity windows: "活动管理" lists the activities under their six types, searches,
// adds, rewrites, deletes and picks one; "活动名称" edits one activity.
#include "accounts/UHdlx.h"

#include "accounts/UIncome.h"
#include "data/ULists.h"
#include "grid/ChosenRows.h"
#include "grid/DataGrid.h"
#include "grid/GridColumns.h"
#include "prompt/Guard.h"
#include "prompt/Prompt.h"
#include "widgets/Forms.h"
#include "widgets/GlobalWindows.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using Forms::named;

TFrmHdmc *FrmHdmc = nullptr;
TFrmHdlx *FrmHdlx = nullptr;

namespace {

const QString NothingChosen = QStringLiteral("当前表记录为空。");

} // namespace

TFrmHdmc::TFrmHdmc(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmHdmc"));
    setWindowTitle(QStringLiteral("活动名称"));
    Com_productClass = named(new QLineEdit(this), QStringLiteral("Com_productClass"));
    Com_productClass->setReadOnly(true);
    Com_product = named(new QLineEdit(this), QStringLiteral("Com_product"));
    memo_rk = named(new QPlainTextEdit(this), QStringLiteral("memo_rk"));
    memo_rk->setMaximumHeight(60);
    spSkinButton2 = Forms::button(this, "spSkinButton2", QStringLiteral("..."));
    TreeView1 = named(new QTreeWidget(this), QStringLiteral("TreeView1"));
    TreeView1->setHeaderHidden(true);
    TreeView1->setToolTip(QStringLiteral("鼠标双击选中"));
    for (const QString &type : Income::ActivityTypes())
        TreeView1->addTopLevelItem(new QTreeWidgetItem(QStringList{ type }));
    TreeView1->setMaximumHeight(130);
    TreeView1->hide();
    spSkinButton7 = Forms::button(this, "spSkinButton7", QStringLiteral("保存"));
    spSkinButton1 = Forms::button(this, "spSkinButton1", QStringLiteral("退出"));

    auto *typeRow = new QHBoxLayout;
    typeRow->addWidget(Com_productClass, 1);
    typeRow->addWidget(spSkinButton2);
    auto *form = new QFormLayout;
    auto *typeLabel = new QLabel(QStringLiteral("活动大类（必填）"), this);
    typeLabel->setBuddy(Com_productClass);
    form->addRow(typeLabel, typeRow);
    form->addRow(QString(), TreeView1);
    form->addRow(QStringLiteral("活动名称（必填）"), Com_product);
    form->addRow(QStringLiteral("备注"), memo_rk);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(Forms::buttonRow({ spSkinButton7, spSkinButton1 }));

    Guard::connect(spSkinButton2, &QPushButton::clicked, this, [this] { TreeView1->setVisible(TreeView1->isHidden()); });
    connect(TreeView1, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *item) {
        if (item)
            Com_productClass->setText(item->text(0));
    });
    Guard::connect(TreeView1, &QTreeWidget::itemDoubleClicked, this, [this] { TreeView1->hide(); });
    Guard::connect(spSkinButton7, &QPushButton::clicked, this, [this] { spSkinButton7Click(); });
    Guard::connect(spSkinButton1, &QPushButton::clicked, this, [this] { reject(); });
}

void TFrmHdmc::showEvent(QShowEvent *event)
{
    FormShow();
    QDialog::showEvent(event);
}

void TFrmHdmc::FormShow() { OldName = Com_product->text().trimmed(); }

void TFrmHdmc::spSkinButton7Click()
{
    const QString name = Com_product->text().trimmed();
    const QString type = Com_productClass->text().trimmed();
    if (name.isEmpty()) {
        Prompt::inform(QStringLiteral("活动名称不能为空！"), QStringLiteral("提示"), this);
        return;
    }
    // Every change of name or type is tested against the other activities, a change of type alone too.
    if (Income::ActivityTaken(name, type, EditMode == 1 ? EditedId : QString())) {
        Prompt::inform(QStringLiteral("该活动名称已存在！"), QStringLiteral("提示"), this);
        Com_product->clear();
        return;
    }
    const bool ok = Guard::write([&] {
        if (EditMode == 1)
            Income::UpdateActivity(EditedId, name, type, memo_rk->toPlainText());
        else
            Income::AddActivity(name, type, memo_rk->toPlainText());
    });
    if (ok)
        Prompt::inform(EditMode == 1 ? QStringLiteral("活动修改成功！") : QStringLiteral("活动登记成功！"),
                       QStringLiteral("提示"), this);
    if (Saved)
        Guard::run(Saved);
    accept();
}

TFrmHdlx::TFrmHdlx(TFrmHdmc *names, QWidget *parent) : QDialog(parent), m_names(names)
{
    setObjectName(QStringLiteral("FrmHdlx"));
    setWindowTitle(QStringLiteral("活动管理"));
    resize(760, 480);

    auto *typeBox = new QGroupBox(QStringLiteral("活动类别"), this);
    TreeView1 = named(new QTreeWidget(typeBox), QStringLiteral("TreeView1"));
    TreeView1->setHeaderHidden(true);
    auto *root = new QTreeWidgetItem(QStringList{ QStringLiteral("全部类别") });
    for (const QString &type : Income::ActivityTypes())
        root->addChild(new QTreeWidgetItem(QStringList{ type }));
    TreeView1->addTopLevelItem(root);
    root->setExpanded(true);
    (new QVBoxLayout(typeBox))->addWidget(TreeView1);

    auto *listBox = new QGroupBox(QStringLiteral("活动名称"), this);
    DBGridEh7 = named(new DataGrid(listBox), QStringLiteral("DBGridEh7"));
    DBGridEh7->setKeyField(QStringLiteral("id"));
    DBGridEh7->setColumns({ hiddenColumn("id"), gridColumn("活动名称", 160), gridColumn("活动类型", 100), gridColumn("备注", 200) });
    // The three columns share the list's width, so the note never lies beyond its right edge.
    auto *fit = new ColumnFit(DBGridEh7, { 160, 100, 200 });
    connect(DBGridEh7, &DataGrid::loaded, fit, &ColumnFit::apply);
    (new QVBoxLayout(listBox))->addWidget(DBGridEh7);

    auto *searchBox = new QGroupBox(QStringLiteral("活动名快速搜索"), this);
    Edbh = named(new QLineEdit(searchBox), QStringLiteral("Edbh"));
    Edbh->setMaxLength(10);
    searchBox->setLayout(Forms::captionedRow(searchBox, QStringLiteral("输入活动名称快速查询："), Edbh));

    btnadd = Forms::button(this, "btnadd", QStringLiteral("增加"));
    btnedit = Forms::button(this, "btnedit", QStringLiteral("修改"));
    BtnDel = Forms::button(this, "BtnDel", QStringLiteral("删除"));
    BtnSelSP = Forms::button(this, "BtnSelSP", QStringLiteral("选中"));
    btnedit->setEnabled(false);
    BtnDel->setEnabled(false);

    auto *right = new QVBoxLayout;
    right->addWidget(listBox, 1);
    right->addWidget(searchBox);
    right->addLayout(Forms::buttonRow({ btnadd, btnedit, BtnDel, BtnSelSP }));
    // The six short type names need little room; the list of names and notes takes the rest.
    typeBox->setMaximumWidth(TreeView1->fontMetrics().horizontalAdvance(QStringLiteral("全部类别")) + 3 * TreeView1->indentation() + 40);
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(typeBox);
    layout->addLayout(right, 1);

    Guard::connect(TreeView1, &QTreeWidget::currentItemChanged, this, [this] { TreeView1Change(); });
    Guard::connect(Edbh, &QLineEdit::textChanged, this, [this] { EdbhChange(); });
    Guard::connect(DBGridEh7, &DataGrid::cellClicked, this, [this](int row) { DBGridEh7CellClick(row); });
    Guard::connect(DBGridEh7, &DataGrid::cellDoubleClicked, this, [this](int row) { DBGridEh7DblClick(row); });
    Guard::connect(BtnSelSP, &QPushButton::clicked, this, [this] { BtnSelSPClick(); });
    Guard::connect(btnadd, &QPushButton::clicked, this, [this] { btnaddClick(); });
    Guard::connect(btnedit, &QPushButton::clicked, this, [this] { btneditClick(); });
    Guard::connect(BtnDel, &QPushButton::clicked, this, [this] { BtnDelClick(); });
    m_names->Saved = [this] { DBGridEh7->reload(); };

    load(Income::ActivityList());
}

void TFrmHdlx::load(const KeptQuery &query)
{
    SelectedId.clear();
    DBGridEh7->setQuery(query.sql, query.values);
}

QString TFrmHdlx::chosenType() const
{
    const QTreeWidgetItem *item = TreeView1->currentItem();
    return item && item->parent() ? item->text(0) : QString();
}

void TFrmHdlx::TreeView1Change()
{
    load(Income::ActivityList(chosenType()));
    DBGridEh7->markSorted(QStringLiteral("备注"), Qt::DescendingOrder);
}

void TFrmHdlx::EdbhChange() { load(Income::ActivitySearch(Edbh->text())); }

void TFrmHdlx::DBGridEh7CellClick(int row)
{
    if (row < 0)
        return;
    SelectedId = DBGridEh7->value(row, QStringLiteral("id")).toString();
    if (SelectedId.isEmpty())
        return;
    btnedit->setEnabled(true);
    BtnDel->setEnabled(true);
    m_names->Com_productClass->setText(DBGridEh7->value(row, QStringLiteral("活动类型")).toString());
    m_names->Com_product->setText(DBGridEh7->value(row, QStringLiteral("活动名称")).toString());
    m_names->memo_rk->setPlainText(DBGridEh7->value(row, QStringLiteral("备注")).toString());
}

void TFrmHdlx::DBGridEh7DblClick(int row)
{
    if (row >= 0)
        SelectedId = DBGridEh7->value(row, QStringLiteral("id")).toString();
    if (row < 0 || SelectedId.isEmpty()) {
        Prompt::inform(QStringLiteral("你尚未在下表中选择某一活动。"), QStringLiteral("提示"), this);
        return;
    }
    BtnSelSP->setEnabled(true);
    PickedName = DBGridEh7->value(row, QStringLiteral("活动名称")).toString();
    PickedType = DBGridEh7->value(row, QStringLiteral("活动类型")).toString();
    accept();
}

void TFrmHdlx::BtnSelSPClick()
{
    const int row = DBGridEh7->currentRow();
    if (!SelectedId.isEmpty() && row >= 0) {
        PickedName = DBGridEh7->value(row, QStringLiteral("活动名称")).toString();
        PickedType = DBGridEh7->value(row, QStringLiteral("活动类型")).toString();
    } else {
        Prompt::inform(QStringLiteral("你尚未在下表中选择某一活动。"), QStringLiteral("提示"), this);
    }
    accept();
}

void TFrmHdlx::btnaddClick()
{
    TreeView1->setFocus();
    m_names->TreeView1->hide();
    m_names->EditMode = 0;
    m_names->EditedId.clear();
    if (!chosenType().isEmpty())
        m_names->Com_productClass->setText(chosenType());
    m_names->Com_product->clear();
    if (m_names->Com_productClass->text().isEmpty())
        m_names->Com_productClass->setText(Income::ActivityTypes().first());
    m_names->exec();
}

void TFrmHdlx::btneditClick()
{
    if (SelectedId.isEmpty()) {
        Prompt::inform(NothingChosen, QStringLiteral("提示"), this);
        return;
    }
    m_names->TreeView1->hide();
    m_names->EditMode = 1;
    m_names->EditedId = SelectedId;
    if (!chosenType().isEmpty())
        m_names->Com_productClass->setText(chosenType());
    m_names->exec();
}

void TFrmHdlx::BtnDelClick()
{
    if (SelectedId.isEmpty()) {
        Prompt::inform(NothingChosen, QStringLiteral("提示"), this);
        return;
    }
    if (!ChosenRows::deleteChosen(*DBGridEh7, QStringLiteral("id"), SelectedId.toLongLong(), QStringLiteral("hdmc"),
                                  QStringLiteral("ID"), this))
        return;
    SelectedId.clear();
    DBGridEh7->reload();
    Prompt::inform(QStringLiteral("删除记录成功！"), QStringLiteral("提示"), this);
}

std::optional<QString> PickActivity()
{
    GlobalWindows::make(FrmHdmc);
    GlobalWindows::make(FrmHdlx, FrmHdmc);
    FrmHdlx->PickMode = true;
    FrmHdlx->exec();
    if (FrmHdlx->PickedName.isEmpty())
        return std::nullopt;
    return Income::ActivityText(FrmHdlx->PickedName, FrmHdlx->PickedType);
}
