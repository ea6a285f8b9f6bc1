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

    DataGrid *DBGridEh1;
    QPlainTextEdit *edDX;
    QPushButton *cButton_in, *BtnEditCK, *cButton_del, *sbxz, *sbcancel;

    QString SelectedId;  // the ID of the row last clicked
    QString ChosenText;  // the text picked with 选中

    void FormShow();
    void DBGridEh1CellClick(int row);
    void cButton_inClick();
    void BtnEditCKClick();
    void cButton_delClick();
    void sbxzClick();
    void sbcancelClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void forgetChoice();
    // The highlight on the chosen row, wherever the list's order put it.
    void showChoice();
};

extern TFrmCYDX *FrmCYDX;
