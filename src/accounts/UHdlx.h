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

    int EditMode = 0;        // 0 adds an activity, 1 rewrites the one of EditedId
    QString EditedId;
    QString OldName;
    // Runs after each save, so the list shows the change.
    std::function<void()> Saved;

    QLineEdit *Com_productClass;  // the type, chosen from the tree
    QLineEdit *Com_product;       // the name
    QPlainTextEdit *memo_rk;
    QTreeWidget *TreeView1;
    QPushButton *spSkinButton7, *spSkinButton1, *spSkinButton2; // 保存, 退出, ...

    void FormShow();
    void spSkinButton7Click();

protected:
    void showEvent(QShowEvent *event) override;
};

class TFrmHdlx : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmHdlx(TFrmHdmc *names, QWidget *parent = nullptr);

    bool PickMode = false;
    QString PickedName, PickedType;
    QString SelectedId;      // the activity last clicked since the list was loaded

    QTreeWidget *TreeView1;
    DataGrid *DBGridEh7;
    QLineEdit *Edbh;
    QPushButton *btnadd, *btnedit, *BtnDel, *BtnSelSP;

    // The type of the chosen node; empty for the root 全部类别 or no node.
    QString chosenType() const;
    void TreeView1Change();
    void EdbhChange();
    void DBGridEh7CellClick(int row);
    void DBGridEh7DblClick(int row);
    void BtnSelSPClick();
    void btnaddClick();
    void btneditClick();
    void BtnDelClick();

private:
    void load(const struct KeptQuery &query);
    TFrmHdmc *m_names;
};

extern TFrmHdmc *FrmHdmc;
extern TFrmHdlx *FrmHdlx;

// Shows the activity window to pick an activity; returns the text 名称(类型) of the pick, or
// nothing when none was ever picked. A window closed without a pick gives the earlier pick again.
std::optional<QString> PickActivity();
