// The customer profit and staff sales performance sheets: a master list per customer or per
// operator whose rows open onto their goods-out rows, the filter panel, the presets and the print.
#pragma once

#include "analysis/UProfitLists.h"
#include "shell/Openers.h"

#include <QWidget>

class ColumnFit;
class DataGrid;
class KeyPanel;
class MasterDetailGrid;
class QComboBox;
class QLabel;
class QPushButton;
class SheetHost;
class TPeriodSelector;
struct GridColumn;
struct MainState;
struct ProductBoxes;

// The controls' names and texts of one of the twins.
struct ProfitSheetNames {
    ProfitBy by;
    const char *sheet, *master, *detail, *caption, *captionText, *hint, *hintText;
    const char *find, *all, *month, *excel, *print, *commission;
    const char *allText, *monthText;
    const char *toProductProfit, *toCustomers, *toStaff, *toCommission;
    const char *panel, *period, *day, *monthBox, *year, *from, *to, *prompt, *yearPanel, *rangePanel;
    const char *customer, *customerCaption, *operatorBox, *operatorCaption, *warehouse, *warehouseCaption;
    const char *cls, *name, *spec, *code;
    const char *run, *cancel, *panelAll, *panelMonth;
    const char *templateFile;
    Opener opener;
    // The all-time preset sets the warehouse box to the default warehouse first (customers only).
    bool allTimeSetsWarehouse;
};
extern const ProfitSheetNames CustomerProfitNames;   // TabSheetKHLR
extern const ProfitSheetNames StaffProfitNames;      // TabSheetYGLR

class TProfitSheet : public QWidget
{
    Q_OBJECT
public:
    TProfitSheet(const ProfitSheetNames &names, SheetHost &host, QWidget *page);

    QWidget *Page;
    DataGrid *Master;               // DGkhlr / DGYGLR
    DataGrid *Detail;               // DGkhlrmx / DGYGlrmx
    QLabel *Caption;                // LabKHLR / LabYGLR
    QPushButton *FindButton;        // BTFindKHLR / BTFindYGLR
    QPushButton *PrintButton;       // BTPrintKHLR / BTPrintYGLR
    QPushButton *ToCustomers;       // BTKHKHLR / btygkhlr

    QWidget *Panel;                 // PaneLfindKHLR / PaneLfindYGLR
    TPeriodSelector *Period;
    QComboBox *CustomerBox, *WarehouseBox;
    QPushButton *RunButton;         // btnCXKHLR / btnCXYGLR

    // The request of the last query, which the detail rows and the print repeat.
    const ProfitRequest &lastRequest() const { return m_last; }

private:
    // The constructor's steps.
    void buildToolBar();
    void buildFindPanel();
    QWidget *buildPeriodGroup();
    QWidget *buildFilterGroup();
    void buildLists();
    void layOut();
    void connectHandlers();
    void bindKeys();

    MainState &S() const;
    void enter();
    void run(bool allParties);
    void runPreset(int periodItem, bool setWarehouse, bool wait);
    // The master's columns, their titles naming the period.
    QList<GridColumn> masterColumns(const ProfitCaptions &captions) const;
    // The request the boxes make now.
    ProfitRequest request(bool allParties) const;
    QPair<QString, QVariantList> detailOf(int masterRow);
    ProductBoxes productBoxes() const;

    void FindClick();               // BTFindKHLRClick: the filter panel with its lists
    void CancelClick();             // BtnkhlrcancelClick
    void RunClick();                // btnCXKHLRClick: the query of the filters
    void AllClick();                // BTQBKHLRClick: every customer, all time
    void MonthClick();              // BTBykhlrClick: every customer, the month
    void PrintClick();              // BTPrintKHLRClick
    void ExcelClick();

    const ProfitSheetNames &N;
    SheetHost &m_host;
    MasterDetailGrid *Lists;        // the master list and, under it, the rows of its opened row
    QLabel *HintLabel;
    QPushButton *AllButton, *MonthButton, *ExcelButton;
    QPushButton *CommissionButton = nullptr;   // BTYGTC, staff sheet only
    QPushButton *ToProductProfit, *ToStaff, *ToCommission;
    QComboBox *OperatorBox;
    QComboBox *ClassBox, *NameBox, *SpecBox, *CodeBox;
    QPushButton *CancelButton, *PanelAllButton, *PanelMonthButton;
    ProfitRequest m_last;
    bool m_loaded = false;
    ColumnFit *m_masterFit;
    ColumnFit *m_detailFit;
    KeyPanel *m_keys = nullptr;
    KeyPanel *m_findKeys = nullptr;
};

// The customer profit sheet on TabSheetKHLR and the staff performance sheet on TabSheetYGLR.
void BuildProfitSheets(SheetHost &host);
