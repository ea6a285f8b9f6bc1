// Common message texts: the list in table cydx, edited here and picked into the mass SMS window.
// Each opening starts with no row chosen, so an edit or a pick always names the row clicked.
#include "sms/UCYDX.h"

#include "db/Db.h"
#include "grid/ChosenRows.h"
#include "grid/DataGrid.h"
#include "prompt/Guard.h"
#include "prompt/Prompt.h"
#include "widgets/Forms.h"

#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTableView>
#include <QVBoxLayout>

TFrmCYDX *FrmCYDX = nullptr;

namespace {
const QString NotChosen = QStringLiteral("您尚未选中记录。");
const QString EmptyText = QStringLiteral("短信内容不能为空！");
} // namespace

void AddCommonText(const QString &text)
{
    Db::exec(QStringLiteral("INSERT INTO cydx (\"短信内容\") VALUES (?)"), { text });
}

TFrmCYDX::TFrmCYDX(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmCYDX"));
    setWindowTitle(QStringLiteral("常用短信"));
    resize(560, 520);
    DBGridEh1 = Forms::named(new DataGrid(this), QStringLiteral("DBGridEh1"));
    DBGridEh1->setKeyField(QStringLiteral("ID"));
    DBGridEh1->setChosenByClickOnly(true);
    DBGridEh1->view()->horizontalHeader()->setStretchLastSection(true);
    DBGridEh1->view()->verticalHeader()->setVisible(true);
    edDX = Forms::named(new QPlainTextEdit(this), QStringLiteral("edDX"));
    edDX->setMaximumHeight(110);
    auto *textLabel = new QLabel(QStringLiteral("短信内容"), this);
    textLabel->setBuddy(edDX);
    edDX->setAccessibleName(textLabel->text());
    connect(edDX, &QPlainTextEdit::textChanged, this, [this] {
        if (edDX->toPlainText().size() > 500)
            edDX->setPlainText(edDX->toPlainText().left(500));
    });
    cButton_in = Forms::button(this, "cButton_in", QStringLiteral("增加"));
    BtnEditCK = Forms::button(this, "BtnEditCK", QStringLiteral("修改"));
    cButton_del = Forms::button(this, "cButton_del", QStringLiteral("删除"));
    sbxz = Forms::button(this, "sbxz", QStringLiteral("选中"));
    sbcancel = Forms::button(this, "sbcancel", QStringLiteral("关闭"));

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("常用短信列表"), this));
    layout->addWidget(DBGridEh1, 1);
    layout->addWidget(textLabel);
    layout->addWidget(edDX);
    layout->addLayout(Forms::buttonRow({ cButton_in, BtnEditCK, cButton_del, sbxz, sbcancel }));

    Guard::connect(DBGridEh1, &DataGrid::cellClicked, this, [this](int row) { DBGridEh1CellClick(row); });
    Guard::connect(DBGridEh1, &DataGrid::cellDoubleClicked, this, [this] { sbxzClick(); });
    Guard::connect(cButton_in, &QPushButton::clicked, this, [this] { cButton_inClick(); });
    Guard::connect(BtnEditCK, &QPushButton::clicked, this, [this] { BtnEditCKClick(); });
    Guard::connect(cButton_del, &QPushButton::clicked, this, [this] { cButton_delClick(); });
    Guard::connect(sbxz, &QPushButton::clicked, this, [this] { sbxzClick(); });
    Guard::connect(sbcancel, &QPushButton::clicked, this, [this] { sbcancelClick(); });
    forgetChoice();
}

void TFrmCYDX::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        Guard::run([this] { FormShow(); });
}

void TFrmCYDX::forgetChoice()
{
    SelectedId.clear();
    ChosenText.clear();
    BtnEditCK->setEnabled(false);
    cButton_del->setEnabled(false);
}

void TFrmCYDX::showChoice() { DBGridEh1->selectByValues(QStringLiteral("ID"), { SelectedId }, SelectedId); }

void TFrmCYDX::FormShow()
{
    forgetChoice();
    GridColumn id;
    id.field = QStringLiteral("ID");
    id.visible = false;
    GridColumn text;
    text.field = QStringLiteral("短信内容");
    text.title = text.field;
    text.width = 400;
    DBGridEh1->setColumns({ id, text });
    DBGridEh1->setQuery(QStringLiteral("SELECT ID, \"短信内容\" FROM cydx ORDER BY ID"));
}

void TFrmCYDX::DBGridEh1CellClick(int row)
{
    if (row < 0 || row >= DBGridEh1->rowCount())
        return;
    edDX->setPlainText(DBGridEh1->value(row, QStringLiteral("短信内容")).toString());
    SelectedId = DBGridEh1->value(row, QStringLiteral("ID")).toString();
    BtnEditCK->setEnabled(true);
    cButton_del->setEnabled(true);
}

void TFrmCYDX::cButton_inClick()
{
    const QString text = edDX->toPlainText().trimmed();
    if (text.isEmpty()) {
        Prompt::inform(EmptyText);
        return;
    }
    QVariant added;
    if (!Guard::write([&] {
            AddCommonText(text);
            added = Db::scalar(QStringLiteral("SELECT last_insert_rowid()"));
        }))
        return;
    DBGridEh1->reload();
    // The new text becomes the chosen row, wherever the list's order puts it.
    SelectedId = added.toString();
    showChoice();
    BtnEditCK->setEnabled(true);
    cButton_del->setEnabled(true);
    Prompt::inform(QStringLiteral("增加成功！"));
}

void TFrmCYDX::BtnEditCKClick()
{
    if (SelectedId.isEmpty()) {
        Prompt::inform(NotChosen);
        return;
    }
    const QString text = edDX->toPlainText().trimmed();
    if (text.isEmpty()) {
        Prompt::inform(EmptyText);
        return;
    }
    // The row clicked is the one changed, wherever the grid's cursor has moved since.
    if (!Guard::write([&] { Db::exec(QStringLiteral("UPDATE cydx SET \"短信内容\" = ? WHERE ID = ?"), { text, SelectedId }); }))
        return;
    DBGridEh1->reload();
    // A new text may move the row in a sorted list: the highlight follows it.
    showChoice();
    Prompt::inform(QStringLiteral("修改成功！"));
}

void TFrmCYDX::cButton_delClick()
{
    if (SelectedId.isEmpty()) {
        Prompt::inform(NotChosen);
        return;
    }
    if (!ChosenRows::deleteChosen(*DBGridEh1, QStringLiteral("ID"), SelectedId, QStringLiteral("cydx"), QStringLiteral("ID")))
        return;
    forgetChoice();
    edDX->clear();
    DBGridEh1->reload();
    Prompt::inform(QStringLiteral("删除记录成功！"));
}

void TFrmCYDX::sbxzClick()
{
    if (SelectedId.isEmpty()) {
        Prompt::inform(NotChosen);
        return;
    }
    const QVariant text = Db::scalar(QStringLiteral("SELECT \"短信内容\" FROM cydx WHERE ID = ?"), { SelectedId });
    ChosenText = text.toString();
    accept();
}

void TFrmCYDX::sbcancelClick()
{
    reject();
}
