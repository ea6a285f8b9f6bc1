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

    const ProfitSheetNames &N;
    QWidget *Page;
    MasterDetailGrid *Lists;        // the master list and, under it, the rows of its opened row
    DataGrid *Master;               // DGkhlr / DGYGLR
    DataGrid *Detail;               // DGkhlrmx / DGYGlrmx
    QLabel *Caption;                // LabKHLR / LabYGLR
    QPushButton *FindButton, *AllButton, *MonthButton, *ExcelButton, *PrintButton;
    QPushButton *CommissionButton = nullptr;   // BTYGTC, staff sheet only
    QPushButton *ToProductProfit, *ToCustomers, *ToStaff, *ToCommission;

    QWidget *Panel;                 // PaneLfindKHLR / PaneLfindYGLR
    TPeriodSelector *Period;
    QComboBox *CustomerBox, *OperatorBox, *WarehouseBox;
    QComboBox *ClassBox, *NameBox, *SpecBox, *CodeBox;
    QPushButton *RunButton, *CancelButton, *PanelAllButton, *PanelMonthButton;

    void FindClick();               // BTFindKHLRClick: the filter panel with its lists
    void CancelClick();             // BtnkhlrcancelClick
    void RunClick();                // btnCXKHLRClick: the query of the filters
    void AllClick();                // BTQBKHLRClick: every customer, all time
    void MonthClick();              // BTBykhlrClick: every customer, the month
    void PrintClick();              // BTPrintKHLRClick
    void ExcelClick();

    // The request the boxes make now.
    ProfitRequest request() const;
    const ProfitRequest &lastRequest() const { return m_last; }

private:
    MainState &S() const;
    int &presetFlag() const;
    void runPreset(int periodItem, bool setWarehouse, bool wait);
    QPair<QString, QVariantList> detailOf(int masterRow);
    ProductBoxes productBoxes() const;

    SheetHost &m_host;
    ProfitRequest m_last;
    bool m_loaded = false;
    ColumnFit *m_masterFit;
    ColumnFit *m_detailFit;
    KeyPanel *m_keys = nullptr;
    KeyPanel *m_findKeys = nullptr;
};

// The customer profit sheet on TabSheetKHLR and the staff performance sheet on TabSheetYGLR.
void BuildProfitSheets(SheetHost &host);
