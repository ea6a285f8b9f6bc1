// 分仓库管理: the list of the branch warehouses with add, edit, delete, search, print and export.
#pragma once

#include <QDialog>
#include <QString>
#include <QVariantList>

class DataGrid;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class SheetHost;

// The statement of the warehouse list: every row, or those whose name, person, telephone,
// address or note contains the text (taken literally).
struct WarehouseListQuery {
    QString sql;
    QVariantList values;
};
WarehouseListQuery WarehouseList(const QString &text = QString());

class TFrmCK : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmCK(SheetHost &host);

    QPushButton *EditButton;       // BtnEditCK 修改分仓库
    QPushButton *DeleteButton;     // cButton_del 删除分仓库
    DataGrid *Grid;                // DBGridEh2
    QGroupBox *FindPanel;          // PalKhgl
    QLineEdit *FindEdit;           // EdfindKh

    void LoadList();               // 全部记录 (both buttons) and the window's creation
    void EditClick();              // BtnEditCKClick
    void DeleteClick();            // cButton_delClick
    void RowClick(int row);        // DBGridEh2CellClick
    void OpenFindClick();          // SBKHGLQueryClick: shows or hides the search panel
    void SearchClick();            // SBFindKHClick
    void ExcelClick();             // SBKHGLExcelClick
    void PrintClick();             // SBKHGLPrintClick

private:
    void buildButtons();
    void buildFindPanel();
    void layOut();
    void connectHandlers();
    void registerOpener();

    void AddClick();               // cButton_inClick
    void CancelFindClick();        // SBCANCELFINDClick
    void showRows(const WarehouseListQuery &query);
    void disableRowButtons();

    SheetHost &m_host;
    QString m_selectedId;
    QPushButton *m_addButton;      // cButton_in 增加分仓库
    QPushButton *m_queryButton;    // SBKHGLQuery 查询
    QPushButton *m_excelButton;    // SBKHGLExcel
    QPushButton *m_printButton;    // SBKHGLPrint
    QPushButton *m_allButton;      // spSkinButton1 全部记录
    QPlainTextEdit *m_findHint;
    QPushButton *m_searchButton;   // SBFindKH
    QPushButton *m_findAllButton;  // SBFINDKhglALL
    QPushButton *m_cancelFindButton; // SBCANCELFIND
};
