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

    DataGrid *DBGridEh4;
    QPushButton *Button_add, *Button_change, *Button_dele;
    QWidget *pan_usermaneage;
    QLineEdit *Edit_userId, *Edit_userName, *Edit_userPass;
    QGroupBox *Group_UserRight;
    QList<QCheckBox *> RightItems;    // items 0 to 11 of the rights group
    QCheckBox *ChectEdit, *Checkckqtyh, *Checkggyh, *CheckHK, *Checkdb;
    QPushButton *but_sure, *but_cancel;

    bool addMode() const { return m_addMode; }
    QString selectedUserId() const { return m_selectedUserId; }

    void spSkinTabSheet4Show();
    void DBGridEh4CellClick(int row);
    void Button_addClick();
    void Button_changeClick();
    void Button_deleClick();
    void but_sureClick();
    void but_cancelClick();

private:
    void reloadGrid();
    void fillEditor(int row);
    void setMode(bool add);
    QVariantList editorValues(const QString &name) const;

    SheetHost &m_host;
    QString m_selectedUserId;  // the login of the row last clicked since the list was loaded
    bool m_addMode = true;
};
