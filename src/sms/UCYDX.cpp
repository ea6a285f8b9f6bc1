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

// The mass SMS window makes this and reuses it through GlobalWindows::make; it is null until then.
TFrmCYDX *FrmCYDX = nullptr;

namespace {
const QString NotChosen = QStringLiteral("您尚未选中记录。");
const QString EmptyText = QStringLiteral("短信内容不能为空！");
} // namespace

void AddCommonText(const QString &text)
{
    // Only the text column is given, so the database assigns the ID; AddClick reads that ID back
    // straight after the insert.
    Db::exec(QStringLiteral("INSERT INTO cydx (\"短信内容\") VALUES (?)"), { text });
}

TFrmCYDX::TFrmCYDX(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmCYDX"));
    setWindowTitle(QStringLiteral("常用短信"));
    resize(560, 520);
    // The grid is keyed on ID, and only a click chooses a row, which is the way TextCellClick
    // expects a choice to be made.
    TextGrid = Forms::named(new DataGrid(this), QStringLiteral("DBGridEh1"));
    TextGrid->setKeyField(QStringLiteral("ID"));
    TextGrid->setChosenByClickOnly(true);
    TextGrid->view()->horizontalHeader()->setStretchLastSection(true);
    TextGrid->view()->verticalHeader()->setVisible(true);
    TextEdit = Forms::named(new QPlainTextEdit(this), QStringLiteral("edDX"));
    TextEdit->setMaximumHeight(110);
    auto *textLabel = new QLabel(QStringLiteral("短信内容"), this);
    textLabel->setBuddy(TextEdit);
    TextEdit->setAccessibleName(textLabel->text());
    Forms::limitLength(TextEdit, TextMaxLength);
    m_addButton = Forms::button(this, "cButton_in", QStringLiteral("增加"));
    EditButton = Forms::button(this, "BtnEditCK", QStringLiteral("修改"));
    m_deleteButton = Forms::button(this, "cButton_del", QStringLiteral("删除"));
    ChooseButton = Forms::button(this, "sbxz", QStringLiteral("选中"));
    m_closeButton = Forms::button(this, "sbcancel", QStringLiteral("关闭"));

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("常用短信列表"), this));
    layout->addWidget(TextGrid, 1);
    layout->addWidget(textLabel);
    layout->addWidget(TextEdit);
    layout->addLayout(Forms::buttonRow({ m_addButton, EditButton, m_deleteButton, ChooseButton, m_closeButton }));
    connectHandlers();
    // The window starts with no row chosen, so 修改 and 删除 stay disabled until a row is clicked.
    forgetChoice();
}

void TFrmCYDX::connectHandlers()
{
    Guard::connect(TextGrid, &DataGrid::cellClicked, this, [this](int row) { TextCellClick(row); });
    // A double click picks the row last clicked, because ChooseClick reads SelectedId.
    Guard::connect(TextGrid, &DataGrid::cellDoubleClicked, this, [this] { ChooseClick(); });
    Guard::connect(m_addButton, &QPushButton::clicked, this, [this] { AddClick(); });
    Guard::connect(EditButton, &QPushButton::clicked, this, [this] { EditClick(); });
    Guard::connect(m_deleteButton, &QPushButton::clicked, this, [this] { DeleteClick(); });
    Guard::connect(ChooseButton, &QPushButton::clicked, this, [this] { ChooseClick(); });
    Guard::connect(m_closeButton, &QPushButton::clicked, this, [this] { CloseClick(); });
}

void TFrmCYDX::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Only a show from show() or exec() reloads the list; a spontaneous show, such as restoring
    // from minimised, keeps the list and the choice.
    if (!event->spontaneous())
        Guard::run([this] { FormShow(); });
}

void TFrmCYDX::forgetChoice()
{
    // ChosenText is emptied as well, so a window closed without 选中 leaves the caller an empty
    // text.
    SelectedId.clear();
    ChosenText.clear();
    setChoiceButtonsEnabled(false);
}

void TFrmCYDX::setChoiceButtonsEnabled(bool enabled)
{
    EditButton->setEnabled(enabled);
    m_deleteButton->setEnabled(enabled);
}

// After a reload the row is found again by its ID, not by its position.
void TFrmCYDX::showChoice() { TextGrid->selectByValues(QStringLiteral("ID"), { SelectedId }, SelectedId); }

void TFrmCYDX::FormShow()
{
    // Each opening forgets the last choice before the list is rebuilt, so an ID left from a
    // previous opening is not used.
    forgetChoice();
    // ID is loaded but hidden; TextCellClick and showChoice find it by its field name.
    GridColumn id;
    id.field = QStringLiteral("ID");
    id.visible = false;
    GridColumn text;
    text.field = QStringLiteral("短信内容");
    text.title = text.field;
    text.width = 400;
    TextGrid->setColumns({ id, text });
    TextGrid->setQuery(QStringLiteral("SELECT ID, \"短信内容\" FROM cydx ORDER BY ID"));
}

void TFrmCYDX::TextCellClick(int row)
{
    // A click outside the rows leaves the choice as it was.
    if (row < 0 || row >= TextGrid->rowCount())
        return;
    TextEdit->setPlainText(TextGrid->value(row, QStringLiteral("短信内容")).toString());
    // The ID is kept as text and passed as a bound value in each later statement.
    SelectedId = TextGrid->value(row, QStringLiteral("ID")).toString();
    setChoiceButtonsEnabled(true);
}

void TFrmCYDX::AddClick()
{
    // Surrounding blanks are dropped, so a text of spaces only counts as empty.
    const QString text = TextEdit->toPlainText().trimmed();
    if (text.isEmpty()) {
        Prompt::inform(EmptyText);
        return;
    }
    QVariant added;
    // A failed write has already been reported by Guard::write, and nothing else changes.
    if (!Guard::write([&] {
            AddCommonText(text);
            // last_insert_rowid() is read in the same write as the insert, so it gives the ID of
            // this row.
            added = Db::scalar(QStringLiteral("SELECT last_insert_rowid()"));
        }))
        return;
    TextGrid->reload();
    // The new text becomes the chosen row, wherever the list's order puts it.
    SelectedId = added.toString();
    showChoice();
    setChoiceButtonsEnabled(true);
    Prompt::inform(QStringLiteral("增加成功！"));
}

void TFrmCYDX::EditClick()
{
    if (SelectedId.isEmpty()) {
        Prompt::inform(NotChosen);
        return;
    }
    const QString text = TextEdit->toPlainText().trimmed();
    if (text.isEmpty()) {
        Prompt::inform(EmptyText);
        return;
    }
    // The row clicked is the one changed, wherever the grid's cursor has moved since.
    if (!Guard::write([&] { Db::exec(QStringLiteral("UPDATE cydx SET \"短信内容\" = ? WHERE ID = ?"), { text, SelectedId }); }))
        return;
    TextGrid->reload();
    // A new text may move the row in a sorted list: the highlight follows it.
    showChoice();
    Prompt::inform(QStringLiteral("修改成功！"));
}

void TFrmCYDX::DeleteClick()
{
    if (SelectedId.isEmpty()) {
        Prompt::inform(NotChosen);
        return;
    }
    if (!ChosenRows::deleteChosen(*TextGrid, QStringLiteral("ID"), SelectedId, QStringLiteral("cydx"), QStringLiteral("ID")))
        return;
    // After a delete nothing is chosen and the box is cleared, so a following 修改 cannot target the
    // removed ID.
    forgetChoice();
    TextEdit->clear();
    TextGrid->reload();
    Prompt::inform(QStringLiteral("删除记录成功！"));
}

void TFrmCYDX::ChooseClick()
{
    if (SelectedId.isEmpty()) {
        Prompt::inform(NotChosen);
        return;
    }
    // The picked text comes from the stored row, not from the box, so unsaved edits in the box are
    // not picked.
    const QVariant text = Db::scalar(QStringLiteral("SELECT \"短信内容\" FROM cydx WHERE ID = ?"), { SelectedId });
    ChosenText = text.toString();
    // accept() ends exec() with Accepted, and the caller then reads ChosenText.
    accept();
}

void TFrmCYDX::CloseClick()
{
    // ChosenText stays empty, as the opening cleared it.
    reject();
}
