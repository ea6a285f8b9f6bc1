// The income and expense sheet: other business income and expense booked against activities,
// with its list, the query panel by period, partner, operator, warehouse and kind, and the print.
#pragma once

#include "accounts/UEntrySheet.h"

class KeyPanel;
class QButtonGroup;
class QComboBox;
class QCompleter;
class QDateEdit;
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

// What the list print carries: its title, the company name and telephone at the head, and the
// address and the date after the grid.
GridPrintOptions IncomePrintOptions(const QString &top1, const QString &top2, const QString &top3);

class TIncomeSheet : public TEntrySheet
{
    Q_OBJECT
public:
    TIncomeSheet(SheetHost &host, QWidget *page);

    QGroupBox *EntryBox;
    QComboBox *ComHdmc, *comwldw, *szjsr, *Com_zjck;
    QDateEdit *SZDate;
    QLineEdit *SZje, *szmm;
    QPushButton *szADDbtn, *szdelbtn, *szeditbtn, *szallbtn, *szfindbtn, *szprintbtn;
    QToolButton *szexcelbtn;
    QPushButton *spSkinSpeedButton3, *BTADDWLDW, *WLDWGL;

    // The business-profit summary under the entry area.
    QWidget *SummaryArea;
    TBusinessProfitPanel *Summary;

    QGroupBox *ListBox;
    DataGrid *DBGridEh6;

    // Query panel.
    QGroupBox *Panelsz;
    TPeriodSelector *Period;            // RB_SeltimeTypesz
    QList<QRadioButton *> KindItems;    // RBSZZL
    QList<QRadioButton *> DetailItems;  // RBmx: 列出明细, 归类统计
    QWidget *DetailPanel;
    QLabel *labHdmc, *LABhdlb;
    QComboBox *Comcxhdmc, *Comhdlb, *Comwldw1, *Comjsr1, *Com_zjck1;
    QPushButton *spSkinButton8, *spSkinButton4, *spSkinButton14; // 查询(F6), 取消(ESC), 全部记录(F5)

    void SheetShow();                   // spSkinTabSheet8Show
    void AddClick();                    // szADDbtnClick
    void EditClick();                   // szeditbtnClick
    void DeleteClick();                 // szdelbtnClick
    void AllClick() override;           // szallbtnClick
    void OpenQueryClick();              // szfindbtnClick
    void PrintClick();                  // szprintbtnClick
    void RowClick(int row);             // DBGridEh6CellClick
    void PickActivityClick();           // spSkinSpeedButton3Click
    void NewPartnerClick();             // BTADDWLDWClick
    void KindClick();                   // RBSZZLClick
    void QueryClick();                  // spSkinButton8Click
    void QueryAllClick();               // spSkinButton14Click
    void CancelQueryClick();            // spSkinButton4Click

    int kind() const;
    bool showsGroupedSums() const { return m_grouped; }

private:
    bool checkEntry(double &amount);
    void fillActivities();
    void fillPartners(QComboBox *box);
    void showDetail(const KeptQuery &query);
    void listed();
    void refreshSummary();

    KeyPanel *m_entryKeys, *m_queryKeys;
    QButtonGroup *m_kinds, *m_details;
    QCompleter *m_partnerCompleter;
    bool m_grouped = false;
};
