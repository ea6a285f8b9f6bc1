// The quick code entry window of the purchase sheet: a known code, or a product found in the
// grid, is handed to the purchase sheet's four product boxes.
#pragma once

#include "data/FindCodedb.h"

#include <QDialog>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;

class TJH_findcode : public TProductLookup
{
    Q_OBJECT
public:
    explicit TJH_findcode(QWidget *parent = nullptr);
    ~TJH_findcode() override;

    QLineEdit *CodeEdit;      // Com_number
    QLabel *ClassLabel;       // Com_productClass
    QLabel *ProductLabel;     // com_product
    QComboBox *ModelBox;      // Com_model

    void FormShow() override;
    // "确定" hands over a known code: class and name as the labels show them, the chosen
    // specification and the code.
    void OkClick() override;

protected:
    void takeRow(int row) override;

private:
    QLabel *buildMemo();
    // The code box under its title, with the F2 note.
    QVBoxLayout *buildCodeColumn();
    // What the typed code stands for.
    void buildProductGroup();
    void layOut(QLabel *memo, QVBoxLayout *code);
    void CodeChange();        // Com_numberChange
    void SearchChange() override;
    void CloseClick() override;
    // F2.
    void FocusCode();

    QGroupBox *ProductGroup;
};

// Created on first use and kept; shown without blocking the main window.
extern TJH_findcode *JH_findcode;

// Shows the quick code entry centred on `host`, without blocking, in front. The first call makes
// the window and hands each product its "确定" takes to `take`, for as long as `receiver` lives.
void ShowQuickCodeEntry(QWidget *host, QObject *receiver, const std::function<void(const ProductKey &)> &take);
