// The quick code entry window of the purchase sheet: a known code, or a product found in the
// grid, is handed to the purchase sheet's four product boxes.
#pragma once

#include "ledger/ULookup.h"

#include <QDialog>

class DataGrid;
class KeyPanel;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
struct ProductSetQuery;

class TJH_findcode : public QDialog
{
    Q_OBJECT
public:
    explicit TJH_findcode(QWidget *parent = nullptr);
    ~TJH_findcode() override;

    // Set by the caller before showing: the window is centred on it.
    QWidget *Host = nullptr;
    // The product "确定" handed over last.
    ProductKey Chosen;

    QLineEdit *Com_number;
    QLabel *Com_productClass, *com_product;
    QComboBox *Com_model;
    QPushButton *But_sure, *spSkinButton1, *sbcancel;
    QGroupBox *ProductGroup, *SearchGroup;
    DataGrid *DBGridEhCX;
    QLineEdit *Edbh;

    void FormShow();
    void Com_numberChange();
    void EdbhChange();
    void DBGridEhCXCellClick();
    void DBGridEhCXDblClick();
    void But_sureClick();
    void sbcancelClick();
    // F2, F5, F6.
    void FocusCode();
    void FocusSearch();
    void FocusGrid();

signals:
    // "确定" took a known code: class and name as the labels show them, the chosen specification
    // and the code. The window closes right after.
    void productChosen(const ProductKey &key);

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showProducts(const ProductSetQuery &query);
    void takeRow(int row);
    KeyPanel *m_keys;
};

// Created on first use and kept; shown without blocking the main window.
extern TJH_findcode *JH_findcode;
