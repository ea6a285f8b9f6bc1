// The staff sheet "员工管理": the list of staff accounts with their rights and restrictions,
// and the editor that adds, changes and deletes them.
#include "app/UStaffSheet.h"

#include "app/uniLogin.h"
#include "db/Db.h"
#include "grid/DataGrid.h"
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
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString ListSql = QStringLiteral("SELECT * FROM userinfo");
const QString &SuperUser = Names::SuperUser;
const QString Failed = QStringLiteral("数据处理失败！");

// The twelve rights in the order of the editor's check group.
const char *const RightColumns[] = { "rkright", "ckright", "ckdbright", "kcright", "splrright", "SZright",
                                     "yhright", "khglright", "statright", "Sjbfright", "Sjhyright", "Zxsjright" };
const char *const RightCaptions[] = { "采购进货/退货", "销售出货/退货", "仓库调拨", "库存查看", "商品利润", "其他收支",
                                      "员工管理", "客户/供货商/往来管理", "销售统计", "数据备份", "数据还原", "在线升级" };

QList<GridColumn> staffColumns()
{
    auto col = [](const char *field, const char *title, int width, bool check = false) {
        GridColumn c;
        c.field = QString::fromLatin1(field);
        c.title = QString::fromUtf8(title);
        c.width = width;
        c.checkBox = check;
        return c;
    };
    return {
        col("userId", "登录名", 60),
        col("userName", "员工姓名", 70),
        col("rkright", "员工享有权限|采购进货/退货", 100, true),
        col("ckright", "员工享有权限|销售出货/退货", 100, true),
        col("ckdbright", "员工享有权限|仓库调拨", -1, true),
        col("kcright", "员工享有权限|库存查看", 75, true),
        col("splrright", "员工享有权限|商品利润", -1, true),
        col("SZright", "员工享有权限|其他收支", -1, true),
        col("yhright", "员工享有权限|用户管理", 75, true),
        col("khglright", "员工享有权限|客户/供货商/往来单位管理", 90, true),
        col("statright", "员工享有权限|销售统计", 80, true),
        col("Sjbfright", "员工享有权限|数据备份", 30, true),
        col("Sjhyright", "员工享有权限|数据还原", 30, true),
        col("Zxsjright", "员工享有权限|在线升级", 30, true),
        col("Noeditright", "不允许删除修改已录入的采购记录和销售记录（只允许增加记录）", 120, true),
        col("NoHKright", "不允许执行“还供货商款”和“客户还款”操作", 69, true),
        col("Nockqtyhright", "不允许看到其他用户录入的记录（仅可以查看并操作自己录入的记录）", 100, true),
        col("ggyhright", "不允许更改进货和出货人", 69, true),
        col("dbright", "不允许看到调拨单价", -1, true),
    };
}

} // namespace

TStaffSheet::TStaffSheet(SheetHost &host, QWidget *page) : QWidget(page), m_host(host)
{
    setObjectName(QStringLiteral("StaffSheet"));

    DBGridEh4 = new DataGrid(this);
    DBGridEh4->setObjectName(QStringLiteral("DBGridEh4"));
    DBGridEh4->setColumns(staffColumns());

    Button_add = Forms::button(this, "Button_add", QStringLiteral("增加"));
    Button_change = Forms::button(this, "Button_change", QStringLiteral("修改"));
    Button_dele = Forms::button(this, "Button_dele", QStringLiteral("删除"));

    auto *note = new QGroupBox(QStringLiteral("操作提示"), this);
    auto *noteText = new QPlainTextEdit(note);
    noteText->setReadOnly(true);
    noteText->setPlainText(QStringLiteral("  增加，修改员工时可以给不同的员工赋予不同的权限。 \n"
                                          "  例如经理和店员可以拥有不同的权限：权限划分如下（参考）\n"
                                          "  1）经理：采购进货,销售出货，库存查看，商品利润，员工管理，销售统计；\n"
                                          "  2）店员：销售出货（还可以控制店员是否不允许修改和删除已录入的采购进货记录和销售出货记录）；"));
    noteText->setMaximumHeight(90);
    note->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    (new QVBoxLayout(note))->addWidget(noteText);

    // The editor panel.
    pan_usermaneage = new QWidget(this);
    pan_usermaneage->setObjectName(QStringLiteral("pan_usermaneage"));
    Edit_userId = new QLineEdit(pan_usermaneage);
    Edit_userId->setObjectName(QStringLiteral("Edit_userId"));
    Edit_userName = new QLineEdit(pan_usermaneage);
    Edit_userName->setObjectName(QStringLiteral("Edit_userName"));
    Edit_userPass = new QLineEdit(pan_usermaneage);
    Edit_userPass->setObjectName(QStringLiteral("Edit_userPass"));
    Edit_userPass->setEchoMode(QLineEdit::Password);
    auto *fields = new QGridLayout;
    auto addField = [&](int row, const char *caption, QLineEdit *edit, const char *note) {
        auto *label = new QLabel(QString::fromUtf8(caption), pan_usermaneage);
        label->setBuddy(edit);
        fields->addWidget(label, row, 0);
        fields->addWidget(edit, row, 1);
        if (note)
            fields->addWidget(new QLabel(QString::fromUtf8(note), pan_usermaneage), row, 2);
    };
    addField(0, "登录名", Edit_userId, " (*必填字段)");
    addField(1, "员工姓名", Edit_userName, " (*必填字段)");
    addField(2, "员工密码", Edit_userPass, nullptr);

    Group_UserRight = new QGroupBox(QStringLiteral("该员工享有权限"), pan_usermaneage);
    Group_UserRight->setObjectName(QStringLiteral("Group_UserRight"));
    auto *rights = new QGridLayout(Group_UserRight);
    for (int i = 0; i < 12; ++i) {
        auto *box = new QCheckBox(QString::fromUtf8(RightCaptions[i]), Group_UserRight);
        box->setObjectName(QStringLiteral("Right_") + QString::fromLatin1(RightColumns[i]));
        RightItems << box;
        rights->addWidget(box, i / 4, i % 4);
    }
    auto check = [this](const char *name, const char *caption) {
        return Forms::named(new QCheckBox(QString::fromUtf8(caption), pan_usermaneage), QString::fromLatin1(name));
    };
    ChectEdit = check("ChectEdit", "不允许删除修改已录入的采购记录,销售记录,收支记录（只允许增加记录）");
    Checkckqtyh = check("Checkckqtyh", "不允许看到其他员工录入的记录（仅可以查看并操作自己录入的记录）");
    Checkggyh = check("Checkggyh", "不允许该员工任意更改进货人（采购进货）和出货人（销售出货）的名称");
    CheckHK = check("CheckHK", "不允许执行“还供货商款”和“客户还款”操作");
    Checkdb = check("Checkdb", "不允许该员工在“仓库调拨”界面看到调拨单价和调拨金额");
    but_sure = Forms::button(pan_usermaneage, "but_sure", QStringLiteral("确认"));
    but_cancel = Forms::button(pan_usermaneage, "but_cancel", QStringLiteral("取消"));

    auto *editor = new QVBoxLayout(pan_usermaneage);
    editor->addLayout(fields);
    editor->addWidget(Group_UserRight);
    for (QCheckBox *box : { ChectEdit, Checkckqtyh, Checkggyh, CheckHK, Checkdb })
        editor->addWidget(box);
    editor->addLayout(Forms::buttonRow({ but_sure, but_cancel }));

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(Button_add);
    buttons->addWidget(Button_change);
    buttons->addWidget(Button_dele);
    buttons->addStretch();
    auto *right = new QVBoxLayout;
    right->addWidget(pan_usermaneage);
    right->addWidget(note);
    right->addStretch();
    auto *body = new QHBoxLayout;
    body->addWidget(DBGridEh4, 3);
    body->addLayout(right, 2);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addLayout(body);
    auto *pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->addWidget(this);
    pan_usermaneage->hide();
    connect(DBGridEh4, &DataGrid::cellClicked, this, [this](int row) { Guard::run([=] { DBGridEh4CellClick(row); }); });
    connect(Button_add, &QPushButton::clicked, this, Guard::guarded([this] { Button_addClick(); }));
    connect(Button_change, &QPushButton::clicked, this, Guard::guarded([this] { Button_changeClick(); }));
    connect(Button_dele, &QPushButton::clicked, this, Guard::guarded([this] { Button_deleClick(); }));
    connect(but_sure, &QPushButton::clicked, this, Guard::guarded([this] { but_sureClick(); }));
    connect(but_cancel, &QPushButton::clicked, this, Guard::guarded([this] { but_cancelClick(); }));

    host.setSheetHooks(page, [this] { Guard::run([this] { spSkinTabSheet4Show(); }); });
    host.registerOpener(Opener::SBYGGL, [this, page] { m_host.activateSheet(page); });
}

void TStaffSheet::reloadGrid()
{
    // What was chosen in the old list means nothing in the new one.
    m_selectedUserId.clear();
    DBGridEh4->setQuery(ListSql);
}

void TStaffSheet::spSkinTabSheet4Show()
{
    m_host.clearcolumns();
    pan_usermaneage->hide();
    reloadGrid();
}

void TStaffSheet::setMode(bool add)
{
    m_addMode = add;
    but_sure->setText(add ? QStringLiteral("确认增加") : QStringLiteral("确认修改"));
}

void TStaffSheet::fillEditor(int row)
{
    Edit_userId->setText(DBGridEh4->value(row, QStringLiteral("userId")).toString());
    Edit_userPass->setText(DBGridEh4->value(row, QStringLiteral("userPass")).toString());
    Edit_userName->setText(DBGridEh4->value(row, QStringLiteral("userName")).toString());
    for (int i = 0; i < 12; ++i)
        RightItems[i]->setChecked(DBGridEh4->value(row, QString::fromLatin1(RightColumns[i])).toInt() != 0);
    ChectEdit->setChecked(DBGridEh4->value(row, QStringLiteral("Noeditright")).toInt() != 0);
    CheckHK->setChecked(DBGridEh4->value(row, QStringLiteral("NoHKright")).toInt() != 0);
    Checkckqtyh->setChecked(DBGridEh4->value(row, QStringLiteral("Nockqtyhright")).toInt() != 0);
    Checkggyh->setChecked(DBGridEh4->value(row, QStringLiteral("ggyhright")).toInt() != 0);
    Checkdb->setChecked(DBGridEh4->value(row, QStringLiteral("dbright")).toInt() != 0);
    m_selectedUserId = DBGridEh4->value(row, QStringLiteral("userId")).toString();
}

void TStaffSheet::DBGridEh4CellClick(int row)
{
    if (row < 0)
        return;
    m_selectedUserId = DBGridEh4->value(row, QStringLiteral("userId")).toString();
    if (!pan_usermaneage->isHidden() && !m_addMode)
        fillEditor(row);
}

void TStaffSheet::Button_addClick()
{
    setMode(true);
    pan_usermaneage->show();
    for (int i = 0; i < 12; ++i)
        RightItems[i]->setChecked(i == 1);
    ChectEdit->setChecked(false);
    Checkckqtyh->setChecked(false);
    Checkggyh->setChecked(false);
}

void TStaffSheet::Button_changeClick()
{
    if (m_selectedUserId.isEmpty()) {
        Prompt::inform(QStringLiteral("请指定您要修改的记录！"));
        return;
    }
    setMode(false);
    fillEditor(DBGridEh4->currentRow());
    pan_usermaneage->show();
}

void TStaffSheet::Button_deleClick()
{
    if (DBGridEh4->isEmpty()) {
        Prompt::inform(QStringLiteral("当前用户表中记录为空"));
        return;
    }
    if (m_selectedUserId.isEmpty()) {
        Prompt::inform(QStringLiteral("请指定您要删除的记录！"));
        return;
    }
    // The rows deleted are exactly those the question names.
    QStringList ids;
    QString question;
    const QList<int> selected = DBGridEh4->selectedRows();
    if (selected.size() < 2) {
        const int row = DBGridEh4->currentRow();
        ids << DBGridEh4->value(row, QStringLiteral("userId")).toString();
        question = QStringLiteral("您确定要删除用户") + ids.first() + QStringLiteral(" ( ")
                   + DBGridEh4->value(row, QStringLiteral("userName")).toString() + QStringLiteral(")吗！");
    } else {
        for (int row : selected)
            ids << DBGridEh4->value(row, QStringLiteral("userId")).toString();
        question = QStringLiteral("您确定要删除选中的这%1条记录吗？！").arg(selected.size());
    }
    if (!Prompt::ask(question))
        return;

    int deleted = 0;
    {
        Db::Transaction tx;
        for (const QString &id : ids)
            deleted += Db::exec(QStringLiteral("DELETE FROM userinfo WHERE userId = ?"), { id });
        tx.commit();
    }
    reloadGrid();
    Prompt::inform(deleted > 0 ? QStringLiteral("删除成功！") : Failed);
}

QVariantList TStaffSheet::editorValues(const QString &name) const
{
    QVariantList v{ name, TrimTyped(Edit_userPass->text()), TrimTyped(Edit_userName->text()) };
    for (QCheckBox *box : RightItems)
        v << int(box->isChecked());
    for (QCheckBox *box : { ChectEdit, CheckHK, Checkggyh, Checkdb, Checkckqtyh })
        v << int(box->isChecked());
    return v;
}

void TStaffSheet::but_sureClick()
{
    const QString name = TrimTyped(Edit_userId->text());
    // The built-in super user has no row; a row of that name, however typed, would shadow it.
    if (name == SuperUser) {
        Prompt::inform(QStringLiteral("\"超级用户\"系统已经默认存在,请重新输入用户名"));
        return;
    }
    const QString columns = QStringLiteral("userId, userPass, userName, rkright, ckright, ckdbright, kcright, splrright, "
                                           "SZright, yhright, khglright, statright, Sjbfright, Sjhyright, Zxsjright, "
                                           "Noeditright, NoHKright, ggyhright, dbright, Nockqtyhright");
    auto nameTaken = [this, &name] {
        if (!Db::exists(QStringLiteral("SELECT 1 FROM userinfo WHERE userId = ?"), { name }))
            return false;
        Prompt::inform(QStringLiteral("该用户名已经存在,请重新输入用户名"));
        Edit_userId->setFocus();
        reloadGrid();
        return true;
    };

    if (!m_addMode) {
        const QString selected = m_selectedUserId;
        if (name != selected) {
            if (name.isEmpty()) {
                Prompt::inform(QStringLiteral("用户名不能为空！"));
                Edit_userId->setFocus();
                return;
            }
            if (nameTaken())
                return;
        }
        int changed = 0;
        const bool ok = Guard::quiet([&] {
            QStringList sets;
            for (const QString &c : columns.split(QStringLiteral(", ")))
                sets << c + QStringLiteral(" = ?");
            QVariantList values = editorValues(name);
            values << selected;
            changed = Db::exec(QStringLiteral("UPDATE userinfo SET %1 WHERE userId = ?").arg(sets.join(QStringLiteral(", "))),
                               values);
        });
        if (ok && changed > 0) {
            Prompt::inform(QStringLiteral("修改成功"));
            Edit_userId->clear();
            Edit_userPass->clear();
            Edit_userName->clear();
        } else {
            Prompt::inform(Failed);
        }
        spSkinTabSheet4Show();
        return;
    }

    if (nameTaken())
        return;
    if (name.isEmpty()) {
        Prompt::inform(QStringLiteral("用户名不能为空！"));
        Edit_userId->setFocus();
        return;
    }
    if (TrimTyped(Edit_userName->text()).isEmpty()) {
        Prompt::inform(QStringLiteral("用户名称不能为空！"));
        Edit_userName->setFocus();
        return;
    }
    const bool ok = Guard::quiet([&] {
        Db::exec(QStringLiteral("INSERT INTO userinfo (%1) VALUES (%2)")
                     .arg(columns, QStringList(20, QStringLiteral("?")).join(QStringLiteral(", "))),
                 editorValues(name));
    });
    if (ok) {
        Edit_userId->clear();
        Edit_userPass->clear();
        Edit_userName->clear();
        Prompt::inform(QStringLiteral("数据处理成功！"));
    } else {
        Prompt::inform(Failed);
    }
    spSkinTabSheet4Show();
}

void TStaffSheet::but_cancelClick()
{
    pan_usermaneage->hide();
}
