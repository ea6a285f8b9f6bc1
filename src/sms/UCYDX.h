// The window "常用短信": ready message texts to add, edit, delete and pick into a message.
#pragma once

#include <QDialog>

class DataGrid;
class QPlainTextEdit;
class QPushButton;

// Stores a text as a new common text; a text longer than the column refuses (DbError).
void AddCommonText(const QString &text);

class TFrmCYDX : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmCYDX(QWidget *parent = nullptr);

    DataGrid *TextGrid;                   // DBGridEh1
    QPlainTextEdit *TextEdit;             // edDX
    QPushButton *EditButton;              // BtnEditCK 修改
    QPushButton *ChooseButton;            // sbxz 选中

    QString SelectedId;  // the ID of the row last clicked
    QString ChosenText;  // the text picked with 选中

    static constexpr int TextMaxLength = 500;

    void FormShow();
    void TextCellClick(int row);          // DBGridEh1CellClick
    void AddClick();                      // cButton_inClick 增加
    void EditClick();                     // BtnEditCKClick 修改
    void DeleteClick();                   // cButton_delClick 删除
    void ChooseClick();                   // sbxzClick 选中
    void CloseClick();                    // sbcancelClick 关闭

protected:
    void showEvent(QShowEvent *event) override;

private:
    void connectHandlers();
    void forgetChoice();
    // The highlight on the chosen row, wherever the list's order put it.
    void showChoice();
    void setChoiceButtonsEnabled(bool enabled);

    QPushButton *m_addButton;             // cButton_in
    QPushButton *m_deleteButton;          // cButton_del
    QPushButton *m_closeButton;           // sbcancel
};

extern TFrmCYDX *FrmCYDX;
