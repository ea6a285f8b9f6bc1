// 仓库管理: the entry dialog of one branch warehouse. It checks; its caller says what 保存 writes,
// so the success message is shown only for a warehouse that is really on the books.
#include "accounts/Uckgl.h"

#include "db/Db.h"
#include "keys/FocusHooks.h"
#include "keys/KeyPanel.h"
#include "prompt/Guard.h"
#include "prompt/Prompt.h"
#include "shell/Names.h"
#include "widgets/Forms.h"
#include "widgets/GlobalWindows.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

using Forms::named;

namespace {

// Filled by the first call of WarehouseDialog through GlobalWindows::make and reused by every
// later add or edit, so EditMode, OldName and the boxes keep their last values until a caller or
// prepareShowing sets them again.
TFrmckgl *Frmckgl = nullptr;

// The widths of the ckxx columns, which the database holds to.
struct Limit {
    // A pointer to a member, so that one loop can measure each text column of a WarehouseFields
    // against its width.
    QString WarehouseFields::*field;
    int length;
    const char *caption;
};
// Checked in this order, so only the first field that is too wide is reported; a 21-character name
// gives "仓库名称最多20个字！".
const Limit Limits[] = {
    { &WarehouseFields::name, 20, "仓库名称" },   { &WarehouseFields::person, 20, "负责人" },
    { &WarehouseFields::phone, 20, "联系电话" },  { &WarehouseFields::address, 50, "仓库地址" },
    { &WarehouseFields::note, 50, "备注" },
};

// The order matches the placeholders of both the INSERT and the UPDATE, where the row ID is
// appended for the WHERE; the default tick is stored as 1 or 0.
QVariantList columnValues(const WarehouseFields &f)
{
    const WarehouseFields t = f.trimmed();
    return { t.name, t.person, t.phone, t.address, t.note, t.isDefault ? 1 : 0 };
}

} // namespace

WarehouseFields WarehouseFields::trimmed() const
{
    return { name.trimmed(), person.trimmed(), phone.trimmed(), address.trimmed(), note.trimmed(), isDefault };
}

// For example "  总 仓-1. " is trimmed to "总 仓-1.", and removing the blank, '-' and '.' leaves
// "总仓1".
QString CleanWarehouseName(const QString &text)
{
    QString name = text.trimmed();
    for (const QChar c : QStringLiteral("?- /\\%.()*#"))
        name.remove(c);
    return name;
}

// The checks run from cheapest to the ones that query the database; the main warehouse name is
// refused before the empty name and the widths are tested.
WarehouseCheck CheckWarehouse(const WarehouseFields &fields, bool editing, const QString &oldName, bool oldDefault)
{
    const WarehouseFields f = fields.trimmed();
    if (f.name == Names::MainWarehouse)
        return { WarehouseCheck::MainName, QStringLiteral("仓库名称不能为总仓库，此处仅登记分仓库信息") };
    if (f.name.isEmpty())
        return { WarehouseCheck::EmptyName, QStringLiteral("仓库名称不能为空！") };
    // A warehouse too wide for its row would pass every check and then be refused by the database.
    for (const Limit &l : Limits)
        if ((f.*l.field).size() > l.length)
            return { WarehouseCheck::TooLong, QStringLiteral("%1最多%2个字！").arg(QString::fromUtf8(l.caption)).arg(l.length) };
    // An edit that keeps both the name and the default tick makes no lookup, so the other columns
    // of such a row can always be saved.
    if (editing && f.name == oldName && f.isDefault == oldDefault)
        return {};
    // The database compares the names without regard to case.
    const bool nameTaken = (!editing || f.name != oldName)
                           && Db::exists(QStringLiteral("SELECT 1 FROM ckxx WHERE 仓库名称 = ?"), { f.name });
    if (nameTaken)
        return { WarehouseCheck::NameTaken, QStringLiteral("该仓库名称已存在！") };
    // Only a tick added in this save counts. An edited row that was already the default keeps its
    // tick without a query, so it is not refused as a second default of its own.
    const bool newDefault = f.isDefault && (!editing || !oldDefault);
    if (newDefault && Db::exists(QStringLiteral("SELECT 1 FROM ckxx WHERE 默认仓库 <> 0")))
        return { WarehouseCheck::SecondDefault, QStringLiteral("已存在默认仓库，默认仓库仅能有1个！") };
    return {};
}

// Returns the new row's ID as the query reports it once the insert has run.
qlonglong AppendWarehouse(const WarehouseFields &fields)
{
    Db::Query q(QStringLiteral("INSERT INTO ckxx (仓库名称, 负责人, 联系电话, 仓库地址, 备注, 默认仓库) VALUES (?, ?, ?, ?, ?, ?)"),
                columnValues(fields));
    q.exec();
    return q.lastInsertId().toLongLong();
}

void RewriteWarehouse(qlonglong id, const WarehouseFields &fields)
{
    const int changed = Db::exec(QStringLiteral("UPDATE ckxx SET 仓库名称 = ?, 负责人 = ?, 联系电话 = ?, 仓库地址 = ?, 备注 = ?, "
                                                "默认仓库 = ? WHERE ID = ?"),
                                 columnValues(fields) << id);
    // Zero changed rows means no row has this ID any more. The DbError then reaches Guard::write
    // in SaveClick, and the dialog stays open.
    if (changed != 1)
        throw DbError(QStringLiteral("该仓库已不存在"));
}

// The boxes must exist before layOut and bindKeys use their pointers, so the three steps keep this
// order.
TFrmckgl::TFrmckgl(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Frmckgl"));
    setWindowTitle(QStringLiteral("仓库管理"));
    setMinimumWidth(460);
    buildBoxes();
    layOut();
    bindKeys();
}

void TFrmckgl::buildBoxes()
{
    NameEdit = Forms::lineEdit(this, "edckmc", 20);
    PersonEdit = Forms::lineEdit(this, "edfzr", 20);
    m_phoneEdit = Forms::lineEdit(this, "edlxdh", 20);
    m_addressEdit = Forms::lineEdit(this, "edckdz", 50);
    m_noteEdit = Forms::lineEdit(this, "edbz", 50);
    DefaultCheck = named(new QCheckBox(QStringLiteral("该仓库为本机所在的仓库（默认仓库）"), this), QStringLiteral("RBMrck"));
    m_helpMemo = named(new QPlainTextEdit(this), QStringLiteral("Memo1"));
    m_helpMemo->setReadOnly(true);
    m_helpMemo->setPlainText(QStringLiteral("什么是默认仓库？\n软件在哪个仓库的电脑上运行，就把该仓库设为默认仓库，"
                                            "录入进货、出货时自动选中该仓库。\n电脑在总仓库时无需设置，总仓库即为默认仓库。"));
    m_helpMemo->setMaximumHeight(90);
    m_saveButton = Forms::button(this, "btnsave", QStringLiteral("保存(F5)"));
    m_cancelButton = Forms::button(this, "BtnCancel", QStringLiteral("退出（Esc）"));
}

void TFrmckgl::layOut()
{
    auto *form = new QFormLayout;
    form->addRow(new QLabel(QStringLiteral("仓库名称请输入全中文名，不要用特殊字符和空格"), this));
    form->addRow(QStringLiteral("仓库名称"), NameEdit);
    form->addRow(QStringLiteral("负责人"), PersonEdit);
    form->addRow(QStringLiteral("联系电话"), m_phoneEdit);
    form->addRow(QStringLiteral("仓库地址"), m_addressEdit);
    form->addRow(QStringLiteral("备注"), m_noteEdit);
    form->addRow(DefaultCheck);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_helpMemo);
    layout->addLayout(Forms::buttonRow({ m_saveButton, m_cancelButton }));
}

void TFrmckgl::bindKeys()
{
    auto *keys = new KeyPanel(this);
    keys->addControls({ NameEdit, PersonEdit, m_phoneEdit, m_addressEdit, m_noteEdit, DefaultCheck, m_helpMemo, m_saveButton,
                        m_cancelButton });
    keys->bind(Qt::Key_F5, [this] { SaveClick(); });
    keys->bind(Qt::Key_Escape, [this] { reject(); });
    // Only the five text boxes are chained; the check box, the help memo and the buttons stay
    // outside the chain.
    keys->chain(QList<QWidget *>{ NameEdit, PersonEdit, m_phoneEdit, m_addressEdit, m_noteEdit });
    // The name is cleaned each time the focus leaves the box, before 保存 checks it.
    FocusHooks::onExit(NameEdit, Guard::guarded([this] { NameExit(); }));
    Guard::connect(m_saveButton, &QPushButton::clicked, this, [this] { SaveClick(); });
    Guard::connect(m_cancelButton, &QPushButton::clicked, this, [this] { reject(); });
}

WarehouseFields TFrmckgl::fields() const
{
    return WarehouseFields{ NameEdit->text(),     PersonEdit->text(),   m_phoneEdit->text(),
                            m_addressEdit->text(), m_noteEdit->text(), DefaultCheck->isChecked() }
        .trimmed();
}

void TFrmckgl::setFields(const WarehouseFields &f)
{
    NameEdit->setText(f.name);
    PersonEdit->setText(f.person);
    m_phoneEdit->setText(f.phone);
    m_addressEdit->setText(f.address);
    m_noteEdit->setText(f.note);
    DefaultCheck->setChecked(f.isDefault);
}

// Spontaneous shows come from the window system, for example a restore after minimizing. Skipping
// them keeps typed text from being wiped; only the show from exec() prepares the dialog.
void TFrmckgl::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        Guard::run([this] { prepareShowing(); });
}

void TFrmckgl::prepareShowing()
{
    // In edit mode the boxes keep what setFields put in before exec.
    if (EditMode == 0)
        setFields({});
    NameEdit->setFocus();
}

void TFrmckgl::NameExit() { NameEdit->setText(CleanWarehouseName(NameEdit->text())); }

// On a refusal the dialog stays open. A taken name is cleared and a second default is unticked, so
// the next 保存 does not fail on the same field again.
void TFrmckgl::SaveClick()
{
    const bool editing = EditMode == 1;
    const WarehouseCheck check = CheckWarehouse(fields(), editing, OldName, OldDefault);
    if (check.outcome != WarehouseCheck::Pass) {
        Prompt::inform(check.text, QStringLiteral("提示"), this);
        if (check.outcome == WarehouseCheck::NameTaken)
            NameEdit->clear();
        else if (check.outcome == WarehouseCheck::SecondDefault)
            DefaultCheck->setChecked(false);
        return;
    }
    // A write that throws makes Guard::write return false, so neither the success message nor
    // accept() follows.
    if (Write && !Guard::write([this] { Write(fields()); }))
        return;
    Prompt::inform(editing ? QStringLiteral("仓库修改成功！") : QStringLiteral("仓库增加成功！"), QStringLiteral("提示"), this);
    accept();
}

TFrmckgl &WarehouseDialog()
{
    return *GlobalWindows::make(Frmckgl);
}

namespace {

// Shows the dialog over the window of `parent` until it closes; true after a save. Its write is
// dropped after, so it cannot outlive what it wrote into.
bool runDialog(TFrmckgl &dialog, QWidget *parent)
{
    // The dialog is centred over the parent's top-level window. With the window centre at
    // (800,450) and the dialog's rect centre at (230,150), it moves to (570,300).
    if (parent)
        dialog.move(parent->window()->geometry().center() - dialog.rect().center());
    const bool ok = dialog.exec() == QDialog::Accepted;
    // The lambda in AddWarehouseByDialog captures its local `added` by reference, so it must not
    // stay on the shared dialog after the call returns.
    dialog.Write = nullptr;
    return ok;
}

} // namespace

// `added` is set only after AppendWarehouse returns without throwing. A cancel, or a close with
// nothing written, therefore yields nullopt.
std::optional<QString> AddWarehouseByDialog(QWidget *parent)
{
    TFrmckgl &dialog = WarehouseDialog();
    QString added;
    dialog.EditMode = 0;
    dialog.Write = [&added](const WarehouseFields &f) {
        AppendWarehouse(f);
        // These are the trimmed fields from fields(), so the name returned is the one stored.
        added = f.name;
    };
    if (!runDialog(dialog, parent) || added.isEmpty())
        return std::nullopt;
    return added;
}

// OldName and OldDefault come from the row as loaded. CheckWarehouse compares the typed fields
// with them to decide which lookups to make.
bool EditWarehouseByDialog(QWidget *parent, qlonglong id, const WarehouseFields &row)
{
    TFrmckgl &dialog = WarehouseDialog();
    dialog.EditMode = 1;
    dialog.OldName = row.name;
    dialog.OldDefault = row.isDefault;
    dialog.setFields(row);
    // The ID is captured by value; each save rewrites that row through RewriteWarehouse.
    dialog.Write = [id](const WarehouseFields &f) { RewriteWarehouse(id, f); };
    return runDialog(dialog, parent);
}
