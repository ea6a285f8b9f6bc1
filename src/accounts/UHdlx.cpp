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

// Both windows are created by PickActivity through GlobalWindows::make, FrmHdmc first, because the
// FrmHdlx constructor takes it and installs its Saved hook.
TFrmHdmc *FrmHdmc = nullptr;
TFrmHdlx *FrmHdlx = nullptr;

namespace {

// Shown by EditClick and DeleteClick when no row has been clicked since the list was last loaded,
// because each load clears m_selectedId.
const QString NothingChosen = QStringLiteral("当前表记录为空。");

} // namespace

// The build steps must run in this order: layOut places the widgets that buildFields,
// buildTypeChooser and the two button calls create, and connectHandlers wires them.
TFrmHdmc::TFrmHdmc(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmHdmc"));
    setWindowTitle(QStringLiteral("活动名称"));
    buildFields();
    buildTypeChooser();
    m_saveButton = Forms::button(this, "spSkinButton7", QStringLiteral("保存"));
    m_exitButton = Forms::button(this, "spSkinButton1", QStringLiteral("退出"));
    layOut();
    connectHandlers();
    Forms::noAutoDefault(this);
}

void TFrmHdmc::buildFields()
{
    m_typeEdit = Forms::lineEdit(this, "Com_productClass");
    // The type can only be set from the tree below, or by addActivity, editActivity and load, so
    // it always names one of Income::ActivityTypes unless load brings in another text.
    m_typeEdit->setReadOnly(true);
    NameEdit = Forms::lineEdit(this, "Com_product");
    m_noteMemo = named(new QPlainTextEdit(this), QStringLiteral("memo_rk"));
    m_noteMemo->setMaximumHeight(60);
}

void TFrmHdmc::buildTypeChooser()
{
    m_typeButton = Forms::button(this, "spSkinButton2", QStringLiteral("..."));
    m_typeTree = named(new QTreeWidget(this), QStringLiteral("TreeView1"));
    m_typeTree->setHeaderHidden(true);
    m_typeTree->setToolTip(QStringLiteral("鼠标双击选中"));
    for (const QString &type : Income::ActivityTypes())
        m_typeTree->addTopLevelItem(new QTreeWidgetItem(QStringList{ type }));
    m_typeTree->setMaximumHeight(130);
    // The tree stays hidden until the "..." button is clicked, so the form keeps its short height.
    m_typeTree->hide();
}

void TFrmHdmc::layOut()
{
    auto *typeRow = new QHBoxLayout;
    typeRow->addWidget(m_typeEdit, 1);
    typeRow->addWidget(m_typeButton);
    auto *form = new QFormLayout;
    auto *typeLabel = Forms::caption(this, "活动大类（必填）");
    typeLabel->setBuddy(m_typeEdit);
    form->addRow(typeLabel, typeRow);
    form->addRow(QString(), m_typeTree);
    form->addRow(QStringLiteral("活动名称（必填）"), NameEdit);
    form->addRow(QStringLiteral("备注"), m_noteMemo);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(Forms::buttonRow({ m_saveButton, m_exitButton }));
}

void TFrmHdmc::connectHandlers()
{
    // The button toggles the tree: a click shows it when it is hidden and hides it when it is
    // shown.
    Guard::connect(m_typeButton, &QPushButton::clicked, this, [this] { m_typeTree->setVisible(m_typeTree->isHidden()); });
    // Selecting a node already writes its type into the box; a double click only closes the tree.
    // currentItemChanged can pass null, for example when the current item is removed, so the box
    // is left alone then.
    connect(m_typeTree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *item) {
        if (item)
            m_typeEdit->setText(item->text(0));
    });
    Guard::connect(m_typeTree, &QTreeWidget::itemDoubleClicked, this, [this] { m_typeTree->hide(); });
    Guard::connect(m_saveButton, &QPushButton::clicked, this, [this] { SaveClick(); });
    Guard::connect(m_exitButton, &QPushButton::clicked, this, [this] { reject(); });
}

// The type box keeps the type of the last showing when `type` is empty. For example, with the root
// 全部类别 chosen in the list, chosenType gives an empty type, so the previous type stays; on a first
// showing the box is empty and becomes the first activity type.
void TFrmHdmc::addActivity(const QString &type)
{
    m_typeTree->hide();
    m_editMode = 0;
    m_editedId.clear();
    if (!type.isEmpty())
        m_typeEdit->setText(type);
    NameEdit->clear();
    if (m_typeEdit->text().isEmpty())
        m_typeEdit->setText(Income::ActivityTypes().first());
    exec();
}

// This relies on load() having filled the fields when the row was clicked. A non-empty `type`
// replaces the loaded type, so a type node chosen in the list becomes the type that is saved.
void TFrmHdmc::editActivity(const QString &id, const QString &type)
{
    m_typeTree->hide();
    m_editMode = 1;
    m_editedId = id;
    if (!type.isEmpty())
        m_typeEdit->setText(type);
    exec();
}

// Called from TFrmHdlx::RowClick on every row click, whether or not an edit follows.
void TFrmHdmc::load(const QString &name, const QString &type, const QString &note)
{
    m_typeEdit->setText(type);
    NameEdit->setText(name);
    m_noteMemo->setPlainText(note);
}

// Passing the edited id lets ActivityTaken leave out the activity being rewritten. An add passes
// an empty id, so every existing activity is tested.
void TFrmHdmc::SaveClick()
{
    const QString name = NameEdit->text().trimmed();
    const QString type = m_typeEdit->text().trimmed();
    if (name.isEmpty()) {
        Prompt::inform(QStringLiteral("活动名称不能为空！"), QStringLiteral("提示"), this);
        return;
    }
    // Every change of name or type is tested against the other activities, a change of type alone too.
    if (Income::ActivityTaken(name, type, m_editMode == 1 ? m_editedId : QString())) {
        Prompt::inform(QStringLiteral("该活动名称已存在！"), QStringLiteral("提示"), this);
        // The name is cleared so that the next save cannot repeat the same clash unchanged.
        NameEdit->clear();
        return;
    }
    // ok tells only whether the write went through; the success text depends on it, but Saved and
    // accept() run either way.
    const bool ok = Guard::write([&] {
        if (m_editMode == 1)
            Income::UpdateActivity(m_editedId, name, type, m_noteMemo->toPlainText());
        else
            Income::AddActivity(name, type, m_noteMemo->toPlainText());
    });
    if (ok)
        Prompt::inform(m_editMode == 1 ? QStringLiteral("活动修改成功！") : QStringLiteral("活动登记成功！"),
                       QStringLiteral("提示"), this);
    // Saved is the hook that TFrmHdlx::connectHandlers sets, so the list reloads after the dialog
    // saves.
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
    buildTypeBox(typeBox);
    auto *listBox = new QGroupBox(QStringLiteral("活动名称"), this);
    buildListBox(listBox);
    auto *searchBox = new QGroupBox(QStringLiteral("活动名快速搜索"), this);
    SearchEdit = Forms::lineEdit(searchBox, "Edbh", 10);
    searchBox->setLayout(Forms::captionedRow(searchBox, QStringLiteral("输入活动名称快速查询："), SearchEdit));

    m_addButton = Forms::button(this, "btnadd", QStringLiteral("增加"));
    m_editButton = Forms::button(this, "btnedit", QStringLiteral("修改"));
    m_deleteButton = Forms::button(this, "BtnDel", QStringLiteral("删除"));
    m_pickButton = Forms::button(this, "BtnSelSP", QStringLiteral("选中"));
    // Edit and delete stay disabled until RowClick finds a non-empty id.
    m_editButton->setEnabled(false);
    m_deleteButton->setEnabled(false);

    auto *right = new QVBoxLayout;
    right->addWidget(listBox, 1);
    right->addWidget(searchBox);
    right->addLayout(Forms::buttonRow({ m_addButton, m_editButton, m_deleteButton, m_pickButton }));
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(typeBox);
    layout->addLayout(right, 1);
    connectHandlers();
    // The first list has no type filter, the same as choosing the root node.
    load(Income::ActivityList());
}

void TFrmHdlx::buildTypeBox(QWidget *box)
{
    // The six types are children of a single root, so chosenType can tell the root, which has no
    // parent, from a type.
    TypeTree = named(new QTreeWidget(box), QStringLiteral("TreeView1"));
    TypeTree->setHeaderHidden(true);
    auto *root = new QTreeWidgetItem(QStringList{ QStringLiteral("全部类别") });
    for (const QString &type : Income::ActivityTypes())
        root->addChild(new QTreeWidgetItem(QStringList{ type }));
    TypeTree->addTopLevelItem(root);
    root->setExpanded(true);
    (new QVBoxLayout(box))->addWidget(TypeTree);
    // The six short type names need little room; the list of names and notes takes the rest.
    box->setMaximumWidth(TypeTree->fontMetrics().horizontalAdvance(QStringLiteral("全部类别")) + 3 * TypeTree->indentation() + 40);
}

void TFrmHdlx::buildListBox(QWidget *box)
{
    Grid = named(new DataGrid(box), QStringLiteral("DBGridEh7"));
    Grid->setKeyField(QStringLiteral("id"));
    Grid->setColumns({ hiddenColumn("id"), gridColumn("活动名称", 160), gridColumn("活动类型", 100), gridColumn("备注", 200) });
    // The three columns share the list's width, so the note never lies beyond its right edge.
    auto *fit = new ColumnFit(Grid, { 160, 100, 200 });
    connect(Grid, &DataGrid::loaded, fit, &ColumnFit::apply);
    (new QVBoxLayout(box))->addWidget(Grid);
}

void TFrmHdlx::connectHandlers()
{
    Guard::connect(TypeTree, &QTreeWidget::currentItemChanged, this, [this] { TypeChanged(); });
    Guard::connect(SearchEdit, &QLineEdit::textChanged, this, [this] { SearchChanged(); });
    Guard::connect(Grid, &DataGrid::cellClicked, this, [this](int row) { RowClick(row); });
    Guard::connect(Grid, &DataGrid::cellDoubleClicked, this, [this](int row) { RowDoubleClick(row); });
    Guard::connect(m_pickButton, &QPushButton::clicked, this, [this] { PickClick(); });
    Guard::connect(m_addButton, &QPushButton::clicked, this, [this] { AddClick(); });
    Guard::connect(m_editButton, &QPushButton::clicked, this, [this] { EditClick(); });
    Guard::connect(m_deleteButton, &QPushButton::clicked, this, [this] { DeleteClick(); });
    // The hook is assigned, not added, so it replaces any earlier hook on the shared names dialog.
    m_names->Saved = [this] { Grid->reload(); };
}

// A new query can drop the row that was clicked, so the chosen id is forgotten before the grid
// loads it.
void TFrmHdlx::load(const KeptQuery &query)
{
    m_selectedId.clear();
    Grid->setQuery(query.sql, query.values);
}

QString TFrmHdlx::chosenType() const
{
    const QTreeWidgetItem *item = TypeTree->currentItem();
    return item && item->parent() ? item->text(0) : QString();
}

// The type filter comes from the node. The root gives an empty type, so it lists every activity,
// the same as the constructor does.
void TFrmHdlx::TypeChanged()
{
    load(Income::ActivityList(chosenType()));
    Grid->markSorted(QStringLiteral("备注"), Qt::DescendingOrder);
}

// Each keystroke runs a new query on the typed text alone; the chosen type node plays no part in
// it.
void TFrmHdlx::SearchChanged() { load(Income::ActivitySearch(SearchEdit->text())); }

// A negative row carries no data row, so nothing changes for it. Besides enabling the buttons, the
// click fills the names dialog, so a following edit starts from this row.
void TFrmHdlx::RowClick(int row)
{
    if (row < 0)
        return;
    m_selectedId = Grid->value(row, QStringLiteral("id")).toString();
    if (m_selectedId.isEmpty())
        return;
    m_editButton->setEnabled(true);
    m_deleteButton->setEnabled(true);
    m_names->load(Grid->value(row, QStringLiteral("活动名称")).toString(), Grid->value(row, QStringLiteral("活动类型")).toString(),
                  Grid->value(row, QStringLiteral("备注")).toString());
}

void TFrmHdlx::pick(int row)
{
    PickedName = Grid->value(row, QStringLiteral("活动名称")).toString();
    PickedType = Grid->value(row, QStringLiteral("活动类型")).toString();
}

// Double-clicking a row picks it and closes the window in one step. The pick button is enabled
// first, although it is never disabled in this file.
void TFrmHdlx::RowDoubleClick(int row)
{
    if (row >= 0)
        m_selectedId = Grid->value(row, QStringLiteral("id")).toString();
    if (row < 0 || m_selectedId.isEmpty()) {
        Prompt::inform(QStringLiteral("你尚未在下表中选择某一活动。"), QStringLiteral("提示"), this);
        return;
    }
    m_pickButton->setEnabled(true);
    pick(row);
    accept();
}

// m_selectedId only shows that some row was clicked since the last load; the picked values come
// from the grid's current row. The window closes even after the refusal, and PickedName then keeps
// whatever it held before.
void TFrmHdlx::PickClick()
{
    const int row = Grid->currentRow();
    if (!m_selectedId.isEmpty() && row >= 0)
        pick(row);
    else
        Prompt::inform(QStringLiteral("你尚未在下表中选择某一活动。"), QStringLiteral("提示"), this);
    accept();
}

// Focus moves to the type tree before the names dialog runs modally. The new activity's type is
// the chosen node, or the dialog's last type when the root is chosen.
void TFrmHdlx::AddClick()
{
    TypeTree->setFocus();
    m_names->addActivity(chosenType());
}

void TFrmHdlx::EditClick()
{
    if (m_selectedId.isEmpty()) {
        Prompt::inform(NothingChosen, QStringLiteral("提示"), this);
        return;
    }
    m_names->editActivity(m_selectedId, chosenType());
}

// The id is stored as text, and toLongLong gives 0 for text that is not a number. When
// deleteChosen returns false, the selection, the list and the messages are left as they were.
void TFrmHdlx::DeleteClick()
{
    if (m_selectedId.isEmpty()) {
        Prompt::inform(NothingChosen, QStringLiteral("提示"), this);
        return;
    }
    if (!ChosenRows::deleteChosen(*Grid, QStringLiteral("id"), m_selectedId.toLongLong(), QStringLiteral("hdmc"),
                                  QStringLiteral("ID"), this))
        return;
    m_selectedId.clear();
    Grid->reload();
    Prompt::inform(QStringLiteral("删除记录成功！"), QStringLiteral("提示"), this);
}

// The windows are made once and kept, so PickedName and PickedType carry over from one call to the
// next.
std::optional<QString> PickActivity()
{
    GlobalWindows::make(FrmHdmc);
    GlobalWindows::make(FrmHdlx, FrmHdmc);
    FrmHdlx->exec();
    if (FrmHdlx->PickedName.isEmpty())
        return std::nullopt;
    // The pick is formatted by Income::ActivityText from the picked name and type.
    return Income::ActivityText(FrmHdlx->PickedName, FrmHdlx->PickedType);
}
