// The staff sheet "员工管理": the list of staff accounts with their rights and restrictions,
// and the editor that adds, changes and deletes them.
#pragma once

#include <QWidget>

class DataGrid;
class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class SheetHost;

class TStaffSheet : public QWidget
{
    Q_OBJECT
public:
    TStaffSheet(SheetHost &host, QWidget *page);

    DataGrid *Grid;                       // DBGridEh4
    QPushButton *AddButton;               // Button_add 增加
    QPushButton *EditButton;              // Button_change 修改
    QPushButton *DeleteButton;            // Button_dele 删除

    // The editor panel.
    QWidget *EditorPanel;                 // pan_usermaneage
    QLineEdit *LoginEdit;                 // Edit_userId 登录名
    QLineEdit *NameEdit;                  // Edit_userName 员工姓名
    QLineEdit *PasswordEdit;              // Edit_userPass 员工密码
    QGroupBox *RightsGroup;               // Group_UserRight
    QList<QCheckBox *> RightItems;        // items 0 to 11 of the rights group
    QCheckBox *NoEditCheck;               // ChectEdit: no deleting or changing stored records
    QCheckBox *OwnRecordsOnlyCheck;       // Checkckqtyh: sees only the records the user entered
    QCheckBox *NoOperatorChangeCheck;     // Checkggyh: may not change the buyer or seller
    QCheckBox *NoRepayCheck;              // CheckHK: no repayments
    QCheckBox *NoTransferPriceCheck;      // Checkdb: no transfer prices
    QPushButton *ConfirmButton;           // but_sure 确认增加 / 确认修改
    QPushButton *CancelButton;            // but_cancel 取消

    bool addMode() const { return m_addMode; }
    QString selectedUserId() const { return m_selectedUserId; }

    void SheetShow();                     // spSkinTabSheet4Show
    void RowClick(int row);               // DBGridEh4CellClick
    void AddClick();                      // Button_addClick
    void EditClick();                     // Button_changeClick
    void DeleteClick();                   // Button_deleClick
    void ConfirmClick();                  // but_sureClick
    void CancelClick();                   // but_cancelClick

private:
    void buildGrid();
    void buildEditor();
    QGroupBox *buildRightsGroup();
    QList<QCheckBox *> buildRestrictionChecks();
    QWidget *buildNote();
    void layOut(QWidget *page, QWidget *note);
    void connectHandlers();

    void reloadGrid();
    void fillEditor(int row);
    void setMode(bool add);
    QVariantList editorValues(const QString &name) const;

    SheetHost &m_host;
    QString m_selectedUserId;  // the login of the row last clicked since the list was loaded
    bool m_addMode = true;
};
