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

    QPushButton *cButton_in, *BtnEditCK, *cButton_del, *SBKHGLQuery, *SBKHGLExcel, *SBKHGLPrint, *spSkinButton1;
    DataGrid *DBGridEh2;
    QGroupBox *PalKhgl;            // the search panel
    QPlainTextEdit *FindHint;
    QLineEdit *EdfindKh;
    QPushButton *SBFindKH, *SBFINDKhglALL, *SBCANCELFIND;

    QString selectedId() const { return m_selectedId; }

    void LoadList();               // 全部记录 (both buttons) and the window's creation
    void cButton_inClick();
    void BtnEditCKClick();
    void cButton_delClick();
    void DBGridEh2CellClick(int row);
    void SBKHGLQueryClick();
    void SBFindKHClick();
    void SBCANCELFINDClick();
    void SBKHGLExcelClick();
    void SBKHGLPrintClick();

private:
    void showRows(const WarehouseListQuery &query);
    void disableRowButtons();

    SheetHost &m_host;
    QString m_selectedId;
};
