// 仓库管理: the entry dialog of one branch warehouse with its name clean-up and checks, and the
// writes of a warehouse row that its callers make once the dialog has passed.
#pragma once

#include <QDialog>
#include <QString>
#include <functional>
#include <optional>

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// The six columns of a ckxx row that the dialog edits.
struct WarehouseFields {
    QString name;      // 仓库名称
    QString person;    // 负责人
    QString phone;     // 联系电话
    QString address;   // 仓库地址
    QString note;      // 备注
    bool isDefault = false;  // 默认仓库
    WarehouseFields trimmed() const;
};

// The name as it stands once the focus leaves the name box: trimmed, without ? - / \ % . ( ) * #
// and blanks.
QString CleanWarehouseName(const QString &text);

// What 保存 does with the fields, in the order of its checks.
struct WarehouseCheck {
    enum Outcome { Pass, MainName, EmptyName, NameTaken, SecondDefault, TooLong };
    Outcome outcome = Pass;
    QString text;      // the refusal; empty when the fields pass
};
// `oldName` and `oldDefault` describe the row being edited; in add mode they are not read.
WarehouseCheck CheckWarehouse(const WarehouseFields &fields, bool editing, const QString &oldName, bool oldDefault);

// Writes of a warehouse row; a refused write throws DbError.
qlonglong AppendWarehouse(const WarehouseFields &fields);
void RewriteWarehouse(qlonglong id, const WarehouseFields &fields);

class TFrmckgl : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmckgl(QWidget *parent = nullptr);

    int EditMode = 0;          // 0 add a warehouse, 1 edit one
    QString OldName;           // edit mode: the name of the row being edited
    bool OldDefault = false;   // edit mode: its default tick
    // The write that 保存 makes once the checks passed. It runs before the success message; when it
    // throws, the user reads "数据处理失败！" and the dialog stays open with what was typed.
    std::function<void(const WarehouseFields &)> Write;

    QLineEdit *NameEdit;       // edckmc 仓库名称
    QLineEdit *PersonEdit;     // edfzr 负责人
    QCheckBox *DefaultCheck;   // RBMrck 默认仓库

    WarehouseFields fields() const;        // trimmed
    void setFields(const WarehouseFields &fields);

    void SaveClick();          // btnsaveClick 保存(F5)

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildBoxes();
    void layOut();
    void bindKeys();
    void prepareShowing();     // FormShow: add mode starts empty
    void NameExit();           // edckmcExit: the name cleaned up

    QLineEdit *m_phoneEdit;    // edlxdh
    QLineEdit *m_addressEdit;  // edckdz
    QLineEdit *m_noteEdit;     // edbz
    QPlainTextEdit *m_helpMemo;// Memo1
    QPushButton *m_saveButton; // btnsave
    QPushButton *m_cancelButton; // BtnCancel
};

// Created by the first window that needs it and kept for the life of the program.
TFrmckgl &WarehouseDialog();

// Adds a warehouse through the dialog: its name once it is written, none after a cancel.
std::optional<QString> AddWarehouseByDialog(QWidget *parent);
// Edits the row `id` through the dialog: true once the row is rewritten.
bool EditWarehouseByDialog(QWidget *parent, qlonglong id, const WarehouseFields &row);
