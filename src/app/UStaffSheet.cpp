// The staff sheet "员工管理": the list of staff accounts with their rights and restrictions,
// and the editor that adds, changes and deletes them.
#include "app/UStaffSheet.h"

#include "app/uniLogin.h"
#include "data/ULists.h"
#include "db/Db.h"
#include "grid/ChosenRows.h"
#include "grid/GridColumns.h"
#include "grid/GridHeader.h"
#include "prompt/Guard.h"
#include "prompt/Prompt.h"
#include "shell/Names.h"
#include "shell/SheetHost.h"
#include "widgets/Forms.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Loads every column of userinfo, including userPass, which has no grid column but is read by
// fillEditor.
const QString ListSql = QStringLiteral("SELECT * FROM userinfo");
const QString &SuperUser = Names::SuperUser;

// The twelve rights in the order of the editor's check group.
const char *const RightColumns[] = { "rkright", "ckright", "ckdbright", "kcright", "splrright", "SZright",
                                     "yhright", "khglright", "statright", "Sjbfright", "Sjhyright", "Zxsjright" };
// Paired by index with RightColumns: RightCaptions[i] is the caption of the check box for
// RightColumns[i].
const char *const RightCaptions[] = { "采购进货/退货", "销售出货/退货", "仓库调拨", "库存查看", "商品利润", "其他收支",
                                      "员工管理", "客户/供货商/往来管理", "销售统计", "数据备份", "数据还原", "在线升级" };

// Two names, twelve rights and five restrictions: nineteen columns, in the order that the
// ColumnFit list in buildGrid follows.
QList<GridColumn> staffColumns()
{
    // Every column but the two names is a right, shown as a check box.
    auto right = [](const char *field, const char *title, int width) { return titled(checkColumn(field, width), title); };
    return {
        titled(gridColumn("userId", 60), "登录名"),
        titled(gridColumn("userName", 70), "员工姓名"),
        right("rkright", "员工享有权限|采购进货/退货", 100),
        right("ckright", "员工享有权限|销售出货/退货", 100),
        right("ckdbright", "员工享有权限|仓库调拨", -1),
        right("kcright", "员工享有权限|库存查看", 75),
        right("splrright", "员工享有权限|商品利润", -1),
        right("SZright", "员工享有权限|其他收支", -1),
        right("yhright", "员工享有权限|用户管理", 75),
        right("khglright", "员工享有权限|客户/供货商/往来单位管理", 90),
        right("statright", "员工享有权限|销售统计", 80),
        right("Sjbfright", "员工享有权限|数据备份", 30),
        right("Sjhyright", "员工享有权限|数据还原", 30),
        right("Zxsjright", "员工享有权限|在线升级", 30),
        right("Noeditright", "不允许删除修改已录入的采购记录和销售记录（只允许增加记录）", 120),
        right("NoHKright", "不允许执行“还供货商款”和“客户还款”操作", 69),
        right("Nockqtyhright", "不允许看到其他用户录入的记录（仅可以查看并操作自己录入的记录）", 100),
        right("ggyhright", "不允许更改进货和出货人", 69),
        right("dbright", "不允许看到调拨单价", -1),
    };
}

} // namespace

// The grid, the note and the editor must exist before layOut places them; the editor starts hidden
// until Add or Edit.
TStaffSheet::TStaffSheet(SheetHost &host, QWidget *page) : QWidget(page), m_host(host)
{
    setObjectName(QStringLiteral("StaffSheet"));
    buildGrid();
    QWidget *note = buildNote();
    buildEditor();
    layOut(page, note);
    EditorPanel->hide();
    connectHandlers();

    // SheetShow runs as the page's hook, hiding the editor and reloading the list.
    host.setSheetHooks(page, [this] { SheetShow(); });
    host.registerOpener(Opener::Staff, [this, page] { m_host.activateSheet(page); });
}

void TStaffSheet::buildGrid()
{
    Grid = new DataGrid(this);
    // Rows are identified by userId, the same key that delete and update use.
    Grid->setKeyField(QStringLiteral("userId"));
    Grid->setChosenByClickOnly(true);
    Grid->setObjectName(QStringLiteral("DBGridEh4"));
    Grid->setColumns(staffColumns());
    // The names and the rights are as wide as their titles and values; the restrictions, check
    // boxes under long titles, and the longest right's title wrap over a taller header, just so
    // much that every column shows without scrolling sideways.
    constexpr int C = ColumnFit::Content, W = ColumnFit::Wrapped;
    // One entry per column in staffColumns order: the longest right's title (index 9) and the five
    // restrictions (14 to 18) wrap; the list must stay nineteen long.
    auto *fit = new ColumnFit(Grid, { C, C, C, C, C, C, C, C, C, W, C, C, C, C, W, W, W, W, W });
    // Refits on every load, so new names and values are measured again.
    connect(Grid, &DataGrid::loaded, fit, &ColumnFit::apply);
    static_cast<TitleHeader *>(Grid->view()->horizontalHeader())->setTitlesWrap(true);

    AddButton = Forms::button(this, "Button_add", QStringLiteral("增加"));
    EditButton = Forms::button(this, "Button_change", QStringLiteral("修改"));
    DeleteButton = Forms::button(this, "Button_dele", QStringLiteral("删除"));
}

QWidget *TStaffSheet::buildNote()
{
    // Four lines under the list, as tall as they are: no scroll area to keep room for.
    auto *note = new QGroupBox(QStringLiteral("操作提示"), this);
    auto *noteText = new QLabel(QStringLiteral("  增加，修改员工时可以给不同的员工赋予不同的权限。 \n"
                                               "  例如经理和店员可以拥有不同的权限：权限划分如下（参考）\n"
                                               "  1）经理：采购进货,销售出货，库存查看，商品利润，员工管理，销售统计；\n"
                                               "  2）店员：销售出货（还可以控制店员是否不允许修改和删除已录入的采购进货记录和销售出货记录）；"),
                                note);
    // The hint can be selected and copied but not edited.
    noteText->setTextInteractionFlags(Qt::TextSelectableByMouse);
    noteText->setWordWrap(true);
    // Maximum keeps the note no taller than its text, so the list takes the extra height.
    note->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    (new QVBoxLayout(note))->addWidget(noteText);
    return note;
}

void TStaffSheet::buildEditor()
{
    EditorPanel = Forms::named(new QWidget(this), QStringLiteral("pan_usermaneage"));
    LoginEdit = Forms::lineEdit(EditorPanel, "Edit_userId");
    NameEdit = Forms::lineEdit(EditorPanel, "Edit_userName");
    PasswordEdit = Forms::lineEdit(EditorPanel, "Edit_userPass");
    // The password is masked while typed and when filled from a row.
    PasswordEdit->setEchoMode(QLineEdit::Password);
    auto *fields = new QGridLayout;
    Forms::CaptionGrid pairs(fields);
    pairs.add(Forms::caption(EditorPanel, "登录名"), LoginEdit);
    pairs.add(Forms::caption(EditorPanel, "员工姓名"), NameEdit);
    pairs.add(Forms::caption(EditorPanel, "员工密码"), PasswordEdit);
    // The required mark goes in column 2 beside the login and name rows, 0 and 1.
    for (int row : { 0, 1 })
        fields->addWidget(Forms::caption(EditorPanel, " (*必填字段)"), row, 2);

    auto *editor = new QVBoxLayout(EditorPanel);
    editor->addLayout(fields);
    editor->addWidget(buildRightsGroup());
    for (QCheckBox *box : buildRestrictionChecks())
        editor->addWidget(box);
    ConfirmButton = Forms::button(EditorPanel, "but_sure", QStringLiteral("确认"));
    CancelButton = Forms::button(EditorPanel, "but_cancel", QStringLiteral("取消"));
    editor->addLayout(Forms::buttonRow({ ConfirmButton, CancelButton }));
}

QGroupBox *TStaffSheet::buildRightsGroup()
{
    RightsGroup = Forms::named(new QGroupBox(QStringLiteral("该员工享有权限"), EditorPanel), QStringLiteral("Group_UserRight"));
    auto *rights = new QGridLayout(RightsGroup);
    // Twelve rights, four to a row, give three rows; RightItems[i] matches RightColumns[i], and
    // fillEditor and editorValues rely on that.
    for (int i = 0; i < 12; ++i) {
        auto *box = new QCheckBox(QString::fromUtf8(RightCaptions[i]), RightsGroup);
        box->setObjectName(QStringLiteral("Right_") + QString::fromLatin1(RightColumns[i]));
        RightItems << box;
        rights->addWidget(box, i / 4, i % 4);
    }
    return RightsGroup;
}

QList<QCheckBox *> TStaffSheet::buildRestrictionChecks()
{
    auto check = [this](const char *name, const char *caption) {
        return Forms::named(new QCheckBox(QString::fromUtf8(caption), EditorPanel), QString::fromLatin1(name));
    };
    NoEditCheck = check("ChectEdit", "不允许删除修改已录入的采购记录,销售记录,收支记录（只允许增加记录）");
    OwnRecordsOnlyCheck = check("Checkckqtyh", "不允许看到其他员工录入的记录（仅可以查看并操作自己录入的记录）");
    NoOperatorChangeCheck = check("Checkggyh", "不允许该员工任意更改进货人（采购进货）和出货人（销售出货）的名称");
    NoRepayCheck = check("CheckHK", "不允许执行“还供货商款”和“客户还款”操作");
    NoTransferPriceCheck = check("Checkdb", "不允许该员工在“仓库调拨”界面看到调拨单价和调拨金额");
    // Returned in the order the editor stacks them.
    return { NoEditCheck, OwnRecordsOnlyCheck, NoOperatorChangeCheck, NoRepayCheck, NoTransferPriceCheck };
}

void TStaffSheet::layOut(QWidget *page, QWidget *note)
{
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(AddButton);
    buttons->addWidget(EditButton);
    buttons->addWidget(DeleteButton);
    buttons->addStretch();
    // The list takes the width, for its many rights columns; the editor stands beside it only
    // while it is open, and the note lies under both.
    auto *body = new QHBoxLayout;
    body->addWidget(Grid, 1);
    // Without stretch and aligned to the top, the editor keeps its own size beside the list.
    body->addWidget(EditorPanel, 0, Qt::AlignTop);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addLayout(body, 1);
    layout->addWidget(note);
    Forms::fillPage(page, this);
}

void TStaffSheet::connectHandlers()
{
    // Only the row is passed on; RowClick ignores a negative one.
    Guard::connect(Grid, &DataGrid::cellClicked, this, [this](int row) { RowClick(row); });
    Guard::connect(AddButton, &QPushButton::clicked, this, [this] { AddClick(); });
    Guard::connect(EditButton, &QPushButton::clicked, this, [this] { EditClick(); });
    Guard::connect(DeleteButton, &QPushButton::clicked, this, [this] { DeleteClick(); });
    Guard::connect(ConfirmButton, &QPushButton::clicked, this, [this] { ConfirmClick(); });
    Guard::connect(CancelButton, &QPushButton::clicked, this, [this] { CancelClick(); });
}

void TStaffSheet::reloadGrid()
{
    // What was chosen in the old list means nothing in the new one.
    m_selectedUserId.clear();
    // SELECT * refreshes every column, rights included.
    Grid->setQuery(ListSql);
}

void TStaffSheet::SheetShow()
{
    m_host.clearcolumns();
    EditorPanel->hide();
    reloadGrid();
}

void TStaffSheet::setMode(bool add)
{
    // The mode decides which branch ConfirmClick takes.
    m_addMode = add;
    ConfirmButton->setText(add ? QStringLiteral("确认增加") : QStringLiteral("确认修改"));
}

void TStaffSheet::fillEditor(int row)
{
    LoginEdit->setText(Grid->value(row, QStringLiteral("userId")).toString());
    PasswordEdit->setText(Grid->value(row, QStringLiteral("userPass")).toString());
    NameEdit->setText(Grid->value(row, QStringLiteral("userName")).toString());
    // A nonzero value ticks the box, so 1, or any other nonzero number, shows as the right
    // granted.
    for (int i = 0; i < 12; ++i)
        RightItems[i]->setChecked(Grid->value(row, QString::fromLatin1(RightColumns[i])).toInt() != 0);
    NoEditCheck->setChecked(Grid->value(row, QStringLiteral("Noeditright")).toInt() != 0);
    NoRepayCheck->setChecked(Grid->value(row, QStringLiteral("NoHKright")).toInt() != 0);
    OwnRecordsOnlyCheck->setChecked(Grid->value(row, QStringLiteral("Nockqtyhright")).toInt() != 0);
    NoOperatorChangeCheck->setChecked(Grid->value(row, QStringLiteral("ggyhright")).toInt() != 0);
    NoTransferPriceCheck->setChecked(Grid->value(row, QStringLiteral("dbright")).toInt() != 0);
    // The user id read here is the one an edit-mode confirm updates.
    m_selectedUserId = Grid->value(row, QStringLiteral("userId")).toString();
}

void TStaffSheet::RowClick(int row)
{
    if (row < 0)
        return;
    m_selectedUserId = Grid->value(row, QStringLiteral("userId")).toString();
    // The editor follows clicked rows only while editing; in add mode what was typed stays.
    if (!EditorPanel->isHidden() && !m_addMode)
        fillEditor(row);
}

void TStaffSheet::AddClick()
{
    setMode(true);
    EditorPanel->show();
    // A new user starts with only index 1, ckright (销售出货/退货), ticked.
    for (int i = 0; i < 12; ++i)
        RightItems[i]->setChecked(i == 1);
    NoEditCheck->setChecked(false);
    OwnRecordsOnlyCheck->setChecked(false);
    NoOperatorChangeCheck->setChecked(false);
}

void TStaffSheet::EditClick()
{
    if (m_selectedUserId.isEmpty()) {
        Prompt::inform(QStringLiteral("请指定您要修改的记录！"));
        return;
    }
    setMode(false);
    // Fills the editor from the grid's current row.
    fillEditor(Grid->currentRow());
    EditorPanel->show();
}

void TStaffSheet::DeleteClick()
{
    // An empty list is reported before the missing-selection message.
    if (Grid->isEmpty()) {
        Prompt::inform(QStringLiteral("当前用户表中记录为空"));
        return;
    }
    if (m_selectedUserId.isEmpty()) {
        Prompt::inform(QStringLiteral("请指定您要删除的记录！"));
        return;
    }
    // The rows deleted are exactly those the question names.
    QVariantList ids;
    QString question;
    const QList<int> selected = Grid->selectedRows();
    // With no multiple selection the current row alone is deleted and the question names it, for
    // example "您确定要删除用户li ( 李)吗！".
    if (selected.size() < 2) {
        const int row = Grid->currentRow();
        ids << Grid->value(row, QStringLiteral("userId")).toString();
        question = QStringLiteral("您确定要删除用户") + ids.first().toString() + QStringLiteral(" ( ")
                   + Grid->value(row, QStringLiteral("userName")).toString() + QStringLiteral(")吗！");
    } else {
        for (int row : selected)
            ids << Grid->value(row, QStringLiteral("userId")).toString();
        question = ChosenRows::deleteQuestion(int(selected.size()));
    }
    if (!Prompt::ask(question))
        return;

    // The list reloads whether or not the delete succeeded, so it shows what remains.
    const bool ok = ChosenRows::remove(QStringLiteral("userinfo"), QStringLiteral("userId"), ids);
    reloadGrid();
    if (ok)
        Prompt::inform(QStringLiteral("删除成功！"));
}

QVariantList TStaffSheet::editorValues(const QString &name) const
{
    // Values in the order of the columns list in ConfirmClick: id, password, name, the twelve
    // rights, then Noeditright, NoHKright, ggyhright, dbright, Nockqtyhright, twenty in all.
    QVariantList v{ name, TrimTyped(PasswordEdit->text()), TrimTyped(NameEdit->text()) };
    for (QCheckBox *box : RightItems)
        v << int(box->isChecked());
    for (QCheckBox *box : { NoEditCheck, NoRepayCheck, NoOperatorChangeCheck, NoTransferPriceCheck, OwnRecordsOnlyCheck })
        v << int(box->isChecked());
    return v;
}

void TStaffSheet::ConfirmClick()
{
    const QString name = TrimTyped(LoginEdit->text());
    // The built-in super user has no row; a row of that name, however typed, would shadow it.
    if (ReadsAsSuperUser(name)) {
        Prompt::inform(QStringLiteral("\"超级用户\"系统已经默认存在,请重新输入用户名"));
        return;
    }
    // Records carry the display name: a clerk named so would pass for the super user in every list.
    if (ReadsAsSuperUser(TrimTyped(NameEdit->text()))) {
        Prompt::inform(QStringLiteral("\"超级用户\"系统已经默认存在,请重新输入员工姓名"));
        NameEdit->setFocus();
        return;
    }
    // Twenty names; their order must match editorValues, since both statements bind by position.
    const QString columns = QStringLiteral("userId, userPass, userName, rkright, ckright, ckdbright, kcright, splrright, "
                                           "SZright, yhright, khglright, statright, Sjbfright, Sjhyright, Zxsjright, "
                                           "Noeditright, NoHKright, ggyhright, dbright, Nockqtyhright");
    // Reports a taken name, moves focus to the login box and returns true, so the caller stops.
    auto nameTaken = [this, &name] {
        if (!Db::exists(QStringLiteral("SELECT 1 FROM userinfo WHERE userId = ?"), { name }))
            return false;
        Prompt::inform(QStringLiteral("该用户名已经存在,请重新输入用户名"));
        LoginEdit->setFocus();
        // The editor stays on the user being edited, so a corrected name still saves to that user.
        const QString editing = m_selectedUserId;
        reloadGrid();
        m_selectedUserId = editing;
        return true;
    };

    if (!m_addMode) {
        const QString selected = m_selectedUserId;
        // Only a rename is checked; an unchanged name would otherwise find its own row and be
        // refused.
        if (name != selected) {
            if (name.isEmpty()) {
                Prompt::inform(QStringLiteral("用户名不能为空！"));
                LoginEdit->setFocus();
                return;
            }
            if (nameTaken())
                return;
        }
        const bool ok = Guard::write([&] {
            QStringList sets;
            for (const QString &c : columns.split(QStringLiteral(", ")))
                sets << c + QStringLiteral(" = ?");
            QVariantList values = editorValues(name);
            // The last placeholder is the old id, so a rename works: renaming "li" to "wang" runs
            // SET userId = 'wang' … WHERE userId = 'li'.
            values << selected;
            // If no row matches, the throw turns that into a DbError instead of a silent success.
            if (Db::exec(QStringLiteral("UPDATE userinfo SET %1 WHERE userId = ?").arg(sets.join(QStringLiteral(", "))), values)
                == 0)
                throw DbError(QStringLiteral("这条记录已经不存在"));
        });
        if (ok) {
            Prompt::inform(QStringLiteral("修改成功"));
            LoginEdit->clear();
            PasswordEdit->clear();
            NameEdit->clear();
        }
        // Hides the editor and reloads the list whatever the outcome.
        SheetShow();
        return;
    }

    // Add mode: a name already in userinfo is refused before the empty checks.
    if (nameTaken())
        return;
    if (name.isEmpty()) {
        Prompt::inform(QStringLiteral("用户名不能为空！"));
        LoginEdit->setFocus();
        return;
    }
    if (TrimTyped(NameEdit->text()).isEmpty()) {
        Prompt::inform(QStringLiteral("用户名称不能为空！"));
        NameEdit->setFocus();
        return;
    }
    const bool ok = Guard::write([&] {
        // One placeholder per column, twenty, bound to editorValues in the same order.
        Db::exec(QStringLiteral("INSERT INTO userinfo (%1) VALUES (%2)")
                     .arg(columns, QStringList(20, QStringLiteral("?")).join(QStringLiteral(", "))),
                 editorValues(name));
    });
    if (ok) {
        LoginEdit->clear();
        PasswordEdit->clear();
        NameEdit->clear();
        Prompt::inform(QStringLiteral("数据处理成功！"));
    }
    // Hides the editor and reloads, so a new user appears in the list.
    SheetShow();
}

void TStaffSheet::CancelClick()
{
    EditorPanel->hide();
}
