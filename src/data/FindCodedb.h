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
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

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

    DataGrid *ProductGrid = nullptr;   // DBGridEhCX
    QLineEdit *SearchEdit = nullptr;   // Edbh

    // Every showing: the whole product set, the boxes emptied.
    virtual void FormShow() = 0;
    virtual void OkClick() = 0;        // But_sureClick, also the search's 确定 and Enter
    void GridClick();                  // DBGridEhCXCellClick
    void GridDoubleClick();            // DBGridEhCXDblClick

signals:
    // "确定" took this product; the window closes right after.
    void productChosen(const ProductKey &key);

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    virtual void SearchChange() = 0;   // EdbhChange
    virtual void CloseClick() = 0;     // sbcancelClick, also Esc
    // F5, F6.
    void FocusSearch();
    void FocusGrid();
    // 确定 and 关闭, in `parent`.
    void buildButtons(QWidget *parent);
    // The search group with this title: the search box, its 确定 button and the product grid.
    void buildSearch(const QString &title);
    // The search group at the foot of `layout`, then the notes on the keys and on taking a row.
    void addSearchAndNotes(QVBoxLayout *layout, const char *keysNote, const char *takeNote);
    // Enter and Esc end with the window's key table on these controls.
    void endKeysOn(const QList<QWidget *> &controls);
    // What both windows wire alike: the search box, the grid's click, double click and refill,
    // 确定 and the take button, 关闭, and the keys on `controls` (Esc, Enter, F5, F6; F2 runs
    // `focusFirst`).
    void wireCommon(const QList<QWidget *> &controls, const std::function<void()> &focusFirst);
    void showProducts(const ProductSetQuery &query);
    virtual void takeRow(int row) = 0;
    // The product of a grid row; none off the grid or for a row without a code.
    std::optional<ProductKey> rowProduct(int row) const;

    QPushButton *OkButton = nullptr;        // But_sure
    QPushButton *CloseButton = nullptr;     // sbcancel
    QGroupBox *SearchGroup = nullptr;
    QPushButton *SearchOkButton = nullptr;  // spSkinButton1, 确定 beside the search box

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

    QComboBox *ClassBox;      // Com_productClass
    QComboBox *ProductBox;    // Com_product
    QComboBox *ModelBox;      // Com_model
    QComboBox *CodeBox;       // Com_number

    void FormShow() override;
    // A choice in a list fills each list below it with its values and shows their first.
    void ClassClick();        // Com_productClassClick
    void ProductClick();      // Com_productClick
    void ModelClick();        // Com_modelClick
    void OkClick() override;

    ProductKey boxes() const;

protected:
    void takeRow(int row) override;

private:
    // The four lists and the buttons, in their group.
    void buildChooseGroup();
    void layOut();
    void connectHandlers();
    void CodeChange();        // Com_numberChange
    void SearchChange() override;
    void CloseClick() override;
    // F2.
    void FocusClass();
    void clearBoxes();
    void setCode(const QString &code);

    QGroupBox *ChooseGroup;
};

// Created on first use and kept for the life of the program.
extern TFrm_findcode *Frm_findcode;

// Shows the product code lookup centred on `host` and waits; the product 确定 took, if any.
std::optional<ProductKey> ChooseProduct(QWidget *host);
