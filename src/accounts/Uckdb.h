// 仓库调拨: moving goods from one warehouse to another. The entry area with its product lookup,
// price and stock label, and the list of transfers below it.
#pragma once

#include "data/UPeriod.h"
#include "grid/DataGrid.h"
#include "shell/MainState.h"

#include <QDate>
#include <QDialog>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QAction;
class QComboBox;
class QDateEdit;
class QMenu;
class QToolButton;
class TPeriodSelector;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class SheetHost;

// The products known by a code from goods in and transfers: class and name of the first, the
// specifications of all of them.
struct TransferProducts {
    QString cls;
    QString name;
    QStringList specs;
};
std::optional<TransferProducts> TransferCodeProducts(const QString &code);

// The latest goods-in price (returns left out) of the code and specification in the source
// warehouse, else in any warehouse; only when that specification was never bought, the code's
// latest of any specification, again the source first. Empty when the code was never bought.
QString TransferPrice(const QString &source, const QString &code, const QString &spec);

// The stock label of the source warehouse: its text and whether it shows red.
struct StockLabelText {
    QString text;
    bool red = false;
};
StockLabelText TransferStockLabel(const QString &source, const QString &code, const QString &spec, bool productShown);

// One transfer as the entry area holds it.
struct TransferRow {
    QString source, destination;
    QDate date;
    QString quantity;
    QString price;            // empty stores no price
    QString cls, name, spec, code;
    QString handler, note;
};
// The first refusal of a transfer about to be written, in the order the user reads them; empty when none.
QString CheckTransfer(const TransferRow &row);
qlonglong AppendTransfer(const TransferRow &row);
// Throws DbError when the row is no longer there.
void RewriteTransfer(qlonglong id, const TransferRow &row);

// The transfer list of a record range: "0" year for all dates, "0" period for the whole year, a
// month number, or month-day.
struct TransferListSpec {
    QString ownOperator;     // only this handler's transfers; empty for all
    QString year = QStringLiteral("0");
    QString period = QStringLiteral("0");
    bool search = false;     // the conditions below take the place of the range
    SqlConditions conditions;
};
struct TransferList {
    KeptQuery query;
    QString caption;         // "2015年12月调拨记录合计"
    QString whereClause;     // the conditions and order, for the list without prices
    QVariantList whereValues;
};
TransferList BuildTransferList(const TransferListSpec &spec);
// The list's columns; price and amount hidden when prices are not for this user.
QList<GridColumn> TransferListColumns(bool hidePrices, const QString &caption);

class TFrmCKDB : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmCKDB(SheetHost &host);

    // Set by the opener before every showing.
    QString UserDisplayName;
    bool ggyhright = false;
    bool noeditright = false;
    bool Nockqtyhright = false;
    bool dbright = false;

    // Entry area.
    QComboBox *Com_dcck, *Com_drck, *szjsr, *Edit_productmodul;
    QDateEdit *Datedb;
    QLineEdit *DBSL, *Edit_productmoney, *Edit_productNumber, *edbz;
    QLabel *Edit_productClass, *Edit_product, *Labkc;
    QPushButton *But_FCode, *ADDCK, *ADDCK1, *cButton_in, *BtnEditCK, *cButton_del;

    // List.
    QGroupBox *gpxs;
    DataGrid *DBGridEh2;
    QToolButton *But_findall;          // 全部记录 with the range menu
    QMenu *POPXSJL;
    QList<QAction *> RangeItems;       // qbxsjl, jrxsjl, byxsjl, bnxsjl, syxsjl, qnxsjl, xsmrfw
    QPushButton *Button_find, *spSkinButton9, *sbxschsjbb;
    QToolButton *spSkinMenuButton1;    // 导入/出EXCEL(F8)
    QAction *MenuItem12, *MenuDREXECEL;

    // Search panel.
    QGroupBox *PanelFind;
    TPeriodSelector *RB_SeltimeType1;
    QComboBox *Comjsr, *comdcckcx, *comdRckcx, *Com_productClass, *Com_product, *Com_model, *Com_number;
    QLineEdit *cxbz;
    QPushButton *ButXstjFind, *spSkinButton11;

    QString selectedId() const { return m_selectedId; }

    void ResetEntry();
    void cButton_inClick();
    void BtnEditCKClick();
    void cButton_delClick();
    void DBGridEh2CellClick(int row);
    void But_FCodeClick();
    void Edit_productNumberChange();
    void Edit_productmodulChange();
    void Com_dcckChange();
    void Com_dcckClick();
    void Com_drckClick();
    void ADDCKClick();
    void ADDCK1Click();

    void LoadTransfers(const QString &year, const QString &period);
    void RangeItemClick(int index);
    void But_findallClick();
    void xsmrfwClick();
    void Button_findClick();
    void ButXstjFindClick();
    void spSkinButton11Click();
    void spSkinButton9Click();           // the bill of the chosen rows, or of the list
    void sbxschsjbbClick();              // the bill template in the designer
    void MenuItem12Click();              // export
    void MenuDREXECELClick();            // import
    // The conditions and order of the list shown, for the export without prices.
    QString listWhere() const { return m_where; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    TransferRow entry() const;
    // 修改 and 删除 need the right to change rows and a row clicked since the list was loaded.
    bool mayChangeChosen();
    // The typed transfer, checked, then written by `write`; the entry starts again after.
    void storeEntry(const std::function<void(const TransferRow &)> &write, const QString &done);
    QStringList priceKey() const;
    void refreshPrice();
    void refreshStockLabel();
    void refillWarehouses();
    std::optional<QString> addWarehouse();
    void showList(const TransferList &list);
    void clearChoice();

    QString billTemplate() const;
    void fillBillRows();

    SheetHost &m_host;
    QString m_selectedId;
    // The source, code and specification of the transfer loaded for an edit, and its stored price.
    QStringList m_loadedKey;
    QString m_loadedPrice;
    QString m_where;
    QVariantList m_whereValues;
};
