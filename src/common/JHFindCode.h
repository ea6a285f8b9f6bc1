// The quick code entry window of the purchase sheet: a known code, or a product found in the
// grid, is handed to the purchase sheet's four product boxes.
#pragma once

#include "common/FindCodedb.h"

#include <QDialog>

class DataGrid;
class KeyPanel;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
struct ProductSetQuery;

class TJH_findcode : public TProductLookup
{
    Q_OBJECT
public:
    explicit TJH_findcode(QWidget *parent = nullptr);
    ~TJH_findcode() override;

    QLineEdit *Com_number;
    QLabel *Com_productClass, *com_product;
    QComboBox *Com_model;
    QPushButton *But_sure, *spSkinButton1, *sbcancel;
    QGroupBox *ProductGroup, *SearchGroup;
    void FormShow() override;
    void Com_numberChange();
    void EdbhChange() override;
    // "确定" hands over a known code: class and name as the labels show them, the chosen
    // specification and the code.
    void But_sureClick() override;
    void sbcancelClick() override;
    // F2.
    void FocusCode();

protected:
    void takeRow(int row) override;

private:
    KeyPanel *m_keys;
};

// Created on first use and kept; shown without blocking the main window.
extern TJH_findcode *JH_findcode;
