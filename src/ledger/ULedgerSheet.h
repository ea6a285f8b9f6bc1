// The purchase and sales sheets of the main window: entry panel, search choices and record
// list. The two sheets are twins; one class serves both, with the names of each.
#pragma once

#include "data/UJMCSSZ.h"
#include "ledger/ULedgerPrint.h"
#include "ledger/ULedgerStore.h"
#include "shell/MainState.h"

#include <QWidget>
#include <optional>

class DataGrid;
class QComboBox;
class DateBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QAction;
class QCompleter;
struct GridColumn;
struct RecordListSpec;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QCheckBox;
class QToolButton;
class SheetHost;
struct MainState;
struct LedgerSide;

// What a sheet keeps between its handlers: the list last loaded, which a reload reads again as
// it was, and for each typing aid whether its box is being typed in and has narrowed its list.
struct LedgerSheetState {
    KeptQuery ListQuery;            // PurchaseListSQL / SalesListSQL
    QString ListCaption;            // PurchaseListCaption / SalesListCaption
    bool PartnerTyping = false, ClassTyping = false, ProductTyping = false, ModelTyping = false;
    bool PartnerFiltered = false, ClassFiltered = false, ProductFiltered = false, ModelFiltered = false;
};

class TLedgerSheet : public QWidget
{
    Q_OBJECT
public:
    TLedgerSheet(bool purchase, SheetHost &host, QWidget *page);

    const bool Purchase;
    QWidget *Page;

    // Entry panel. On the sales sheet class and name are labels filled from the code.
    QGroupBox *EntryBox;            // spSkinGroupBox12 / spSkinGroupBox13
    QComboBox *ClassBox = nullptr;  // Com_productClass (purchase)
    QComboBox *ProductBox = nullptr;// Com_product (purchase)
    QLabel *ClassLabel = nullptr;   // Edit_productClass (sales)
    QLabel *ProductLabel = nullptr; // Edit_product (sales)
    QComboBox *ModelBox;            // Com_model / Edit_productmodul
    QComboBox *CodeBox = nullptr;   // Com_number (purchase)
    QLineEdit *CodeEdit = nullptr;  // Edit_productNumber (sales)
    QLineEdit *PriceEdit, *CountEdit, *SumEdit, *PaidEdit;
    QLabel *ArrearsLabelW;          // cgqkje / edqkje
    QLabel *PaidCaption, *ArrearsCaption; // lcgyf, lcgqk / lxsyf, lxsqk
    QWidget *PaidPanel;             // pancgqk / panqk
    DateBox *DateEdit;              // Edit_Date / cEdit_Date
    QComboBox *PartnerBox, *OperatorBox, *WarehouseBox;
    QPlainTextEdit *MemoEdit;
    QLabel *StockLabel;             // labkccg / Labkc
    QLabel *CustomerArrearsNote = nullptr; // Labkhqkje (sales)
    QLabel *PriceCaption, *CountCaption, *DateCaption, *OperatorCaption;

    QPushButton *AddButton, *DeleteButton, *EditButton, *FindButton;
    QToolButton *AllButton, *RepayButton, *ExcelButton, *PrintButton;
    QPushButton *DesignButton, *FindProductButton, *NewPartnerButton, *NewWarehouseButton, *PartnerSheetButton;
    QMenu *RangeMenu;               // POPCGJL / POPXSJL
    RecordRangeItems RangeItems;    // items 0 to 6

    // Search panel (Panel_find1 / Panel_find) with the goods/returns choice and the arrears option.
    class TLedgerSearch *FindPanel;
    void OpenFindClick();                // Button_findClick / cButton_findClick
    void SearchClick();                  // But_find1Click / But_findClick
    void CancelFindClick();              // spSkinButton1Click / But_findcancelClick

    QGroupBox *ListBox;             // GPCG / GPXS
    DataGrid *Grid;                 // DBGridEh1 / DBGridEh2

    int mode() const;
    void setMode(int mode);

    // Sheet shown; entering in mode 1 and mode 2; the set-up.
    void SheetShow();
    void EnterGoodsMode();          // SBCgjhClick / SBXschClick
    void EnterGoodsModeFromMenu();  // MenuItem1Click / MenuItem3Click
    void EnterReturnMode();         // MenuItem2Click / MenuItem4Click
    void SheetInit();               // cgsheetinit / xssheetinit

    // The record list.
    void LoadRecords(const QString &year, const QString &monthOrDay);
    void RangeItemClick(int index);
    void DefaultRangeClick();
    void AllRecordsClick();
    void RepayClick();              // btncghkClick / btnhyhkClick
    // 导入EXCEL of the Excel button's menu (also F8): goods or returns as the mode says.
    void ImportClick();
    QString selectedId() const { return m_selectedId; }

    // Amounts while typing.
    void PriceChange();
    void CountChange();
    void PriceExit();
    void CountExit();
    void SumEnter();
    void SumChange(QLineEdit *box);
    void ArrearsClick();

    // Quick adds; they act once the partner and warehouse windows are built.
    void NewPartnerClick();
    void NewWarehouseClick();

    // Product and partner typing aids, stock label and price suggestion.
    enum Level { ClassLevel, ProductLevel, ModelLevel, CodeLevel };
    void TypingAid(Level level);         // Com_productClassChange, Com_productChange, Com_modelChange
    void LevelClick(Level level);        // Com_productClassClick, Com_productClick, Com_modelClick
    void CodeChange();                   // Com_numberChange / Edit_productNumberChange
    void ModelChange();                  // Com_modelChange / Edit_productmodulChange
    void WarehouseChange();              // com_ckChange / Com_xckChange
    void PartnerChange();                // Com_GhsChange / Com_KhChange
    void CodeExit();                     // Com_numberExit
    void RefreshStockLabel();
    void SuggestPrice(bool partnerVariant);
    void ShowCustomerArrears();

    // 增加(F2): checks the fields, stores the row, reloads the list and resets the panel.
    void AddClick();                     // Button_inClick / cButton_inClick
    // The bill of the rows chosen in the list (or of the whole list), and the bill designer.
    void BillPrintClick();               // MenuItem7Click
    void BillDesignClick();              // N27Click
    void ReportPrintClick();             // cButton_spintClick: the report of the list

    // 查找商品(F11): the quick code entry (purchase) or the product code lookup (sales).
    void FindProductClick();
    void takeProduct(const struct ProductKey &key);

    // A row of the list into the entry panel; 修改(F4) and 删除(F3).
    void RowClick(int row);              // DBGridEh1CellClick / DBGridEh2CellClick
    void EditClick();                    // BtnEditRKClick / BtnEditCKClick
    void DeleteClick();                  // Button_delClick / cButton_delClick

    // Reruns the kept list query and lays the list out as a load does.
    void ReloadKeptList();

    // While set, changes written into the boxes by the program do not recompute amounts.
    bool Loading = false;
    LedgerSheetState Kept;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The constructor's steps.
    void buildEntryFields();
    void buildProductFields();
    void buildPaidPanel();
    void layOutEntryFields();
    void buildButtons();
    void buildMenus();
    void layOutButtons();
    void buildList();
    void layOutSheet(QWidget *page);
    void limitLengths();
    void bindKeys();
    void connectAmounts();
    void flagTyping(QWidget *box, bool LedgerSheetState::*flag);
    void connectTypingAids();
    void connectButtons();
    void registerWithHost();

    bool returnRowOnScreen(bool editing);
    // The checked entry as a row to store, or none after the refusal was shown.
    std::optional<LedgerRow> checkedRow(const QString &editedId);
    LedgerPrintSource printSource();
    bool m_copyingRow = false;
    RecordListSpec listSpec() const;
    void showList(const KeptQuery &query, const QString &caption, const QString &footer, const QString &layoutFile,
                  const QList<GridColumn> &columns);
    QComboBox *levelBox(Level level) const;
    bool &typingFlag(Level level);
    bool &filteredFlag(Level level);
    QStringList levelValues(Level level) const;
    void fillNextLevel(Level level);
    void setupTypingAid(QComboBox *box, QCompleter *&completer);
    void resetAfterReturnQuestion();
    void resetAfterAdd();
    QString codeText() const;
    QString modelText() const;
    QString classText() const;
    QString productText() const;
    QCompleter *m_classCompleter = nullptr, *m_productCompleter = nullptr, *m_modelCompleter = nullptr;
    QCompleter *m_partnerCompleter = nullptr;
    class KeyPanel *m_entryKeys = nullptr;
    class KeyPanel *m_findKeys = nullptr;
    class AmountFilter *m_sumFilter = nullptr;
    class ColumnFit *m_priceFit = nullptr;
    void fitPrices(const QList<GridColumn> &columns);
    void showPaidPanel(bool shown);
    void setCaptions(bool returns);
    // Price, quantity, date and operator captions of the panel only.
    void setFieldCaptions(bool returns);
    // The stock label and the customer's arrears note after the books changed or a row was clicked.
    void refreshFigures();
    void fillClasses();
    void fillWarehouses();
    void fillOperators();
    void fillPartners();
    void clearProductBoxes();
    // Whether the box holds a number to multiply; a text that cannot become an amount gets a tip.
    bool checkNumber(QLineEdit *box, const QString &subject, bool typing);
    void amountStep(QLineEdit *box, bool price, bool toSum, bool toPaid, bool typing = false);
    void productTo(bool toSum, bool toPaid);
    MainState &S() const;

    void prepareGoodsMode();
    void enterReturnMode();
    void repay();

    const LedgerSide &m_side;
    SheetHost &m_host;
    QString m_selectedId;      // the id of the row last clicked since the list was loaded
    QStringList m_loadedAmounts; // the amount boxes' texts as that row filled them
    QVariantList m_chosenIds;  // the rows chosen with that click (Ctrl/Shift), by id
    QString m_chosenPartner;   // the partner of the clicked row
    int m_listMode = 1;        // the list on screen: 1 goods, 2 returns
    qint64 m_lastLoadMs = 0;   // how long the list took to read last time
    // Nothing chosen after a load; the grid highlights the chosen rows only.
    void forgetChoice();
    void showChoice();
};
