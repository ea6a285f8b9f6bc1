// The product code lookup window of the sales sheet and the transfer window, and the product
// set queries it shares with the quick code entry window.
#pragma once

#include "data/ULookup.h"

#include <QDialog>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <optional>

class DataGrid;
struct GridColumn;
class KeyPanel;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;

// Where a lookup window takes its products from.
enum class ProductSource { GoodsIn, GoodsInAndTransfers };

// A statement for the grid with the values it binds.
struct ProductSetQuery {
    QString sql;
    QVariantList values;
};

// The distinct product keys of the source, class descending first.
ProductSetQuery ProductSetAll(ProductSource source);
// Those whose class, name, specification or code contains the text, taken literally.
ProductSetQuery ProductSearch(ProductSource source, const QString &text);
// Those whose class, name, specification and code each contain their part of `parts`.
ProductSetQuery ProductSearchAll(ProductSource source, const ProductKey &parts);

// The distinct values of a column over goods in and transfers where the `where` columns equal
// `values`; a value stored as nothing is listed, and matched, as the empty text.
QStringList ProductSetValues(const QString &column, const QStringList &where = {}, const QStringList &values = {});
// The grid columns of a lookup window: class, name, specification and code.
QList<GridColumn> ProductGridColumns();
// Class, name and specification of the first goods-in row with this code, else of the first
// transfer; none when neither holds it.
std::optional<ProductKey> FirstProductWithCode(const QString &code);

// What the two lookup windows share: the host they centre on, the product grid with its search
// box, the hand-over of the chosen product, and Enter and Esc that end with their key table.
class TProductLookup : public QDialog
{
    Q_OBJECT
public:
    explicit TProductLookup(QWidget *parent = nullptr) : QDialog(parent) {}

    // The window is centred on it when shown.
    void setHost(QWidget *host) { m_centreOn = host; }
    // The product "确定" handed over last.
    ProductKey Chosen;

    DataGrid *DBGridEhCX = nullptr;
    QLineEdit *Edbh = nullptr;

    virtual void FormShow() = 0;
    virtual void But_sureClick() = 0;
    virtual void EdbhChange() = 0;
    virtual void sbcancelClick() = 0;
    void DBGridEhCXCellClick();
    void DBGridEhCXDblClick();
    // F5, F6.
    void FocusSearch();
    void FocusGrid();

signals:
    // "确定" took this product; the window closes right after.
    void productChosen(const ProductKey &key);

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    // The search box, its 确定 button (returned) and the product grid, in the group.
    QPushButton *buildSearch(QGroupBox *group);
    // Enter and Esc end with the window's key table on these controls.
    void endKeysOn(const QList<QWidget *> &controls);
    // What both windows wire alike: the search box, the grid's click, double click and refill,
    // 确定 and the take button, 取消, and the keys on `controls` (Esc, Enter, F5, F6; F2 runs
    // `focusFirst`). The key table is returned.
    KeyPanel *wireCommon(QPushButton *sure, QPushButton *take, QPushButton *cancel, const QList<QWidget *> &controls,
                         const std::function<void()> &focusFirst);
    void showProducts(const ProductSetQuery &query);
    virtual void takeRow(int row) = 0;

private:
    QWidget *m_centreOn = nullptr;
};

class TFrm_findcode : public TProductLookup
{
    Q_OBJECT
public:
    explicit TFrm_findcode(QWidget *parent = nullptr);
    ~TFrm_findcode() override;

    // A complete product is in the four boxes and "确定" takes it.
    bool Found = false;

    QComboBox *Com_productClass, *Com_product, *Com_model, *Com_number;
    QPushButton *But_sure, *sbcancel, *spSkinButton1;
    QGroupBox *ChooseGroup, *SearchGroup;
    void FormShow() override;
    void Com_productClassClick();
    void Com_productClick();
    void Com_modelClick();
    void Com_numberChange();
    void EdbhChange() override;
    void But_sureClick() override;
    void sbcancelClick() override;
    // F2.
    void FocusClass();

    ProductKey boxes() const;

protected:
    void takeRow(int row) override;

private:
    void clearBoxes();
    void setCode(const QString &code);
    KeyPanel *m_keys;
};

// Created on first use and kept for the life of the program.
extern TFrm_findcode *Frm_findcode;

// Shows the product code lookup centred on `host` and waits; the product 确定 took, if any.
std::optional<ProductKey> ChooseProduct(QWidget *host);
