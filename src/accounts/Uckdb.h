// 仓库调拨: moving goods from one warehouse to another. The entry area with its product lookup,
// price and stock label, and the list of transfers below it.
#pragma once

#include "data/UJMCSSZ.h"
#include "data/ULookup.h"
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
class DateBox;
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
using TransferProducts = CodeProducts;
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
    bool HidePrices = false;              // dbright: no transfer prices for this user

    // Entry area.
    QComboBox *SourceBox;                 // Com_dcck 调出仓库
    QComboBox *DestinationBox;            // Com_drck 调入仓库
    QComboBox *HandlerBox;                // szjsr 经手人
    QComboBox *SpecBox;                   // Edit_productmodul
    DateBox *DateEdit;                    // Datedb
    QLineEdit *QuantityEdit;              // DBSL
    QLineEdit *PriceEdit;                 // Edit_productmoney, never shown
    QLineEdit *CodeEdit;                  // Edit_productNumber
    QLabel *ClassLabel;                   // Edit_productClass
    QLabel *ProductLabel;                 // Edit_product
    QLabel *StockLabel;                   // Labkc
    QPushButton *EditButton;              // BtnEditCK 修改
    QPushButton *DeleteButton;            // cButton_del 删除

    // List.
    QGroupBox *ListBox;                   // gpxs, titled with the range
    DataGrid *Grid;                       // DBGridEh2

    // Search panel.
    QGroupBox *FindPanel;                 // PanelFind
    TPeriodSelector *Period;              // RB_SeltimeType1
    QComboBox *FindHandlerBox;            // Comjsr
    QComboBox *FindSourceBox;             // comdcckcx
    QComboBox *FindDestinationBox;        // comdRckcx
    QComboBox *FindClassBox;              // Com_productClass
    QComboBox *FindProductBox;            // Com_product
    QLineEdit *FindNoteEdit;              // cxbz

    QString selectedId() const { return m_selectedId; }

    // The entry starts again and the default range is loaded.
    void ResetEntry();
    void AddClick();                      // cButton_inClick
    void EditClick();                     // BtnEditCKClick
    void DeleteClick();                   // cButton_delClick
    void RowClick(int row);               // DBGridEh2CellClick: the row into the entry area
    void FindProductClick();              // But_FCodeClick 查找商品
    void NewSourceWarehouseClick();       // ADDCKClick
    void NewDestinationWarehouseClick();  // ADDCK1Click

    // The items of the 全部记录 menu (qbxsjl, jrxsjl, byxsjl, bnxsjl, syxsjl, qnxsjl, xsmrfw).
    RecordRangeItems RangeItems;
    void RangeItemClick(int index);
    void AllRecordsClick();               // But_findallClick
    void DefaultRangeClick();             // xsmrfwClick
    void OpenFindClick();                 // Button_findClick: shows or hides the search panel
    void SearchClick();                   // ButXstjFindClick
    void BillPrintClick();                // spSkinButton9Click: the bill of the chosen rows, or of the list
    void BillDesignClick();               // sbxschsjbbClick: the bill template in the designer
    void ExportClick();                   // MenuItem12Click

protected:
    void showEvent(QShowEvent *event) override;

private:
    // The steps of the constructor.
    void buildEntryBoxes();
    void buildEntryArea();
    void buildListBox();
    void buildListButtons();
    void buildFindPanel();
    void layOut();
    void connectEntry();
    void connectList();
    void bindKeys();
    void registerOpener();

    // The product, its price and its stock.
    void CodeChange();                    // Edit_productNumberChange
    void SpecChange();                    // Edit_productmodulChange
    void SourceChange();                  // Com_dcckChange
    void SourceChosen();                  // Com_dcckClick
    void DestinationChosen();             // Com_drckClick
    QStringList priceKey() const;
    void refreshPrice();
    void refreshStockLabel();
    void refillWarehouses();
    std::optional<QString> addWarehouse();

    TransferRow entry() const;
    // 修改 and 删除 need the right to change rows and a row clicked since the list was loaded.
    bool mayChangeChosen();
    // The typed transfer, checked, then written by `write`; the entry starts again after.
    void storeEntry(const std::function<void(const TransferRow &)> &write, const QString &done);

    void LoadTransfers(const QString &year, const QString &period);
    void showList(const TransferList &list);
    void clearChoice();
    void CancelFindClick();               // spSkinButton11Click
    void ImportClick();                   // MenuDREXECELClick
    QString billTemplate() const;
    QString shownStatement() const;
    void fillBillRows();

    SheetHost &m_host;
    bool m_fixedHandler = false;          // ggyhright: the handler is the user
    bool m_noEditRight = false;           // noeditright
    bool m_ownTransfersOnly = false;      // Nockqtyhright: the user's own transfers only

    QComboBox *m_findModelBox;            // Com_model
    QComboBox *m_findCodeBox;             // Com_number
    QLineEdit *m_noteEdit;                // edbz
    QPushButton *m_findProductButton;     // But_FCode
    QPushButton *m_newSourceButton;       // ADDCK
    QPushButton *m_newDestinationButton;  // ADDCK1
    QPushButton *m_addButton;             // cButton_in 增加
    QLabel *m_listHint;
    QToolButton *m_allButton;             // But_findall 全部记录 with the range menu POPXSJL
    QPushButton *m_openFindButton;        // Button_find 查询
    QPushButton *m_printButton;           // spSkinButton9 打印
    QPushButton *m_designButton;          // sbxschsjbb 设计报表(F9)
    QToolButton *m_excelButton;           // spSkinMenuButton1 导入/出EXCEL(F8)
    QAction *m_exportAction;              // MenuItem12
    QAction *m_importAction;              // MenuDREXECEL
    QPushButton *m_searchButton;          // ButXstjFind
    QPushButton *m_cancelFindButton;      // spSkinButton11
    QGroupBox *m_entryBox;                // 调拨信息

    QString m_selectedId;
    // The source, code and specification of the transfer loaded for an edit, and its stored price.
    QStringList m_loadedKey;
    QString m_loadedPrice;
};
