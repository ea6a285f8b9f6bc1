// The income and expense sheet: other business income and expense booked against activities,
// with its list, the query panel by period, partner, operator, warehouse and kind, and the print.
#pragma once

#include "accounts/UEntrySheet.h"

class KeyPanel;
class QButtonGroup;
class QComboBox;
class QCompleter;
class DateBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;
class TBusinessProfitPanel;
class TPeriodSelector;
struct GridPrintOptions;
struct KeptQuery;

namespace Income {
struct Entry;
struct QueryResult;
}

// What the list print carries: its title, the company name and telephone at the head, and the
// address and the date after the grid.
GridPrintOptions IncomePrintOptions(const QString &top1, const QString &top2, const QString &top3);

class TIncomeSheet : public TEntrySheet
{
    Q_OBJECT
public:
    TIncomeSheet(SheetHost &host, QWidget *page);

    QComboBox *ActivityBox;             // ComHdmc
    QComboBox *PartnerBox;              // comwldw
    QComboBox *HandlerBox;              // szjsr
    QComboBox *WarehouseBox;            // Com_zjck
    QLineEdit *AmountEdit;              // SZje
    QLineEdit *NoteEdit;                // szmm
    QPushButton *NewPartnerButton;      // BTADDWLDW

    // The business-profit summary under the entry area.
    TBusinessProfitPanel *Summary;

    DataGrid *Grid;                     // DBGridEh6

    // Query panel.
    QGroupBox *QueryPanel;              // Panelsz
    TPeriodSelector *Period;            // RB_SeltimeTypesz
    QList<QRadioButton *> KindItems;    // RBSZZL
    QList<QRadioButton *> DetailItems;  // RBmx: 列出明细, 归类统计
    QComboBox *QueryPartnerBox;         // Comwldw1
    QComboBox *QueryHandlerBox;         // Comjsr1
    QComboBox *QueryActivityBox;        // Comcxhdmc

    void AddClick();                    // szADDbtnClick
    void EditClick();                   // szeditbtnClick
    void DeleteClick();                 // szdelbtnClick
    void AllClick() override;           // szallbtnClick
    void OpenQueryClick();              // szfindbtnClick
    void RowClick(int row);             // DBGridEh6CellClick
    void PickActivityClick();           // spSkinSpeedButton3Click
    void QueryClick();                  // spSkinButton8Click
    void QueryAllClick();               // spSkinButton14Click

    int kind() const;
    bool showsGroupedSums() const { return m_grouped; }

private:
    void buildEntryBox();
    QLayout *buildEntryFields();
    void buildSummary();
    void buildQueryPanel();
    void buildKindBox();
    void buildDetailPanel();
    QLayout *buildQueryFilters();
    void buildList();
    void layOut();
    void bindKeys();
    void connectHandlers();
    void registerOnHost();

    void SheetShow();                   // spSkinTabSheet8Show
    void PrintClick();                  // szprintbtnClick
    void NewPartnerClick();             // BTADDWLDWClick
    void KindClick();                   // RBSZZLClick
    void CancelQueryClick();            // spSkinButton4Click

    bool checkEntry(double &amount);
    Income::Entry typedEntry(double amount) const;
    void fillActivities();
    void fillPartners(QComboBox *box);
    void showDetail(const KeptQuery &query);
    void showGroupedSums(const Income::QueryResult &result);
    void listed();
    void refreshSummary();

    QGroupBox *m_entryBox;
    DateBox *m_dateEdit;                  // SZDate
    QPushButton *m_newActivityButton;     // spSkinSpeedButton3
    QPushButton *m_partnersButton;        // WLDWGL
    QWidget *m_summaryArea;               // SummaryArea
    QGroupBox *m_listBox;
    QWidget *m_kindBox;                   // RBSZZL
    QWidget *m_detailPanel;               // RBmx
    QLabel *m_queryActivityLabel;         // labHdmc
    QLabel *m_queryTypeLabel;             // LABhdlb
    QComboBox *m_queryTypeBox;            // Comhdlb
    QComboBox *m_queryWarehouseBox;       // Com_zjck1
    QPushButton *m_runQueryButton;        // spSkinButton8, 查询(F6)
    QPushButton *m_cancelQueryButton;     // spSkinButton4, 取消(ESC)
    QPushButton *m_queryAllButton;        // spSkinButton14, 全部记录(F5)
    KeyPanel *m_entryKeys, *m_queryKeys;
    QButtonGroup *m_kinds, *m_details;
    QCompleter *m_partnerCompleter;
    bool m_grouped = false;
};
