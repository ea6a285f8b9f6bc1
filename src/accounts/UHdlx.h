// The activity windows: "活动管理" lists the activities under their six types, searches,
// adds, rewrites, deletes and picks one; "活动名称" edits one activity.
#pragma once

#include <QDialog>

#include <functional>
#include <optional>

class DataGrid;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTreeWidget;

class TFrmHdmc : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmHdmc(QWidget *parent = nullptr);

    // Runs after each save, so the list shows the change.
    std::function<void()> Saved;

    QLineEdit *NameEdit;          // Com_product

    // Shows a new activity under `type` (the first type when neither it nor the last shown is one).
    void addActivity(const QString &type);
    // Shows the activity of `id` as last loaded, under `type` when one is given.
    void editActivity(const QString &id, const QString &type);
    // What an edit starts from: the activity last clicked in the list.
    void load(const QString &name, const QString &type, const QString &note);
    void SaveClick();             // spSkinButton7Click

private:
    void buildFields();
    // The type box's "..." and the tree of types it opens.
    void buildTypeChooser();
    void layOut();
    void connectHandlers();

    int m_editMode = 0;           // 0 adds an activity, 1 rewrites the one of m_editedId
    QString m_editedId;
    QLineEdit *m_typeEdit;        // Com_productClass, the type, chosen from the tree
    QPlainTextEdit *m_noteMemo;   // memo_rk
    QTreeWidget *m_typeTree;      // TreeView1
    QPushButton *m_saveButton;    // spSkinButton7, 保存
    QPushButton *m_exitButton;    // spSkinButton1, 退出
    QPushButton *m_typeButton;    // spSkinButton2, ... opens the tree
};

class TFrmHdlx : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmHdlx(TFrmHdmc *names, QWidget *parent = nullptr);

    QString PickedName, PickedType;

    QTreeWidget *TypeTree;       // TreeView1
    DataGrid *Grid;              // DBGridEh7
    QLineEdit *SearchEdit;       // Edbh

    void RowClick(int row);        // DBGridEh7CellClick
    void RowDoubleClick(int row);  // DBGridEh7DblClick
    void AddClick();               // btnaddClick
    void EditClick();              // btneditClick
    void DeleteClick();            // BtnDelClick

private:
    void buildTypeBox(QWidget *box);
    void buildListBox(QWidget *box);
    void connectHandlers();
    // The type of the chosen node; empty for the root 全部类别 or no node.
    QString chosenType() const;
    void TypeChanged();            // TreeView1Change
    void SearchChanged();          // EdbhChange
    void PickClick();              // BtnSelSPClick
    void pick(int row);
    void load(const struct KeptQuery &query);

    TFrmHdmc *m_names;
    QString m_selectedId;        // the activity last clicked since the list was loaded
    QPushButton *m_addButton, *m_editButton, *m_deleteButton, *m_pickButton; // btnadd, btnedit, BtnDel, BtnSelSP
};

extern TFrmHdmc *FrmHdmc;
extern TFrmHdlx *FrmHdlx;

// Shows the activity window to pick an activity; returns the text 名称(类型) of the pick, or
// nothing when none was ever picked. A window closed without a pick gives the earlier pick again.
std::optional<QString> PickActivity();
