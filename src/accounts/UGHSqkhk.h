// The arrears and repayment statistics of suppliers and of customers: who still owes what, with
// each partner's open goods rows, and the repayment log with its search, print, export and delete.
#pragma once

#include "data/UPeriod.h"
#include "shell/MainState.h"

#include <QDialog>
#include <QString>

class ColumnFit;
class DataGrid;
class MasterDetailGrid;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class SheetHost;
class TPeriodSelector;

// The names of one kind; the customer window is the supplier window with these changed.
struct ArrearsSide {
    bool supplier;
    QString table, partnerColumn, dateColumn;
    QString quantityColumn, priceColumn, operatorColumn;
    QString dateAlias, quantityAlias, priceAlias, operatorAlias;
    QString logKind;          // hkjl.HDLX
    QString kindWord;
    QString templateFile;
    QString reportTitle;      // the arrears report and its export
    QString historyTitle;     // the print of the log
    QString caption;
    QString objectName;
};
const ArrearsSide &ArrearsSideOf(bool supplier);

// One row per partner whose arrears in the rows that still carry any do not come to 0.
KeptQuery ArrearsMaster(const ArrearsSide &side, const SqlConditions &where);
// The goods rows that carry arrears, newest first; of one partner when `partner` is given.
KeptQuery ArrearsDetail(const ArrearsSide &side, const SqlConditions &where, const QString *partner = nullptr);
// The log rows of the kind; a search lists the latest first.
KeptQuery RepaymentHistory(const ArrearsSide &side, const SqlConditions &where, bool search);

class TFrmQkhk : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmQkhk(bool supplier, QWidget *parent = nullptr);

    const bool Supplier;
    // Set by the opener before each showing.
    QString UserDisplayName;
    bool noeditright = false;

    QTabWidget *Pages;
    // 欠款统计
    MasterDetailGrid *Arrears;
    QPushButton *AllArrearsButton, *FindArrearsButton, *PrintButton, *ExcelButton;
    QWidget *ArrearsFindPanel;
    TPeriodSelector *ArrearsPeriod;
    QComboBox *ArrearsPartnerBox;
    QPushButton *ArrearsSearchButton, *ArrearsFindAllButton, *ArrearsCancelButton;
    // 还款统计
    DataGrid *History;
    QPushButton *AllHistoryButton, *FindHistoryButton, *HistoryPrintButton, *HistoryExcelButton, *DeleteButton;
    QWidget *HistoryFindPanel;
    TPeriodSelector *HistoryPeriod;
    QComboBox *HistoryPartnerBox;
    QLineEdit *HistoryNoteEdit;
    QPushButton *HistorySearchButton, *HistoryFindAllButton, *HistoryCancelButton;

    QString selectedId() const { return m_selectedId; }

    void LoadAllArrears();        // btqbhyqkClick
    void OpenArrearsFind();       // spSkinButton10Click
    void SearchArrears();         // But_find1Click
    void PrintArrears();          // spSkinButton8Click
    void ExportArrears();         // spSkinButton6Click
    void LoadAllHistory();        // BTNXFALLClick
    void OpenHistoryFind();       // spSkinButton3Click
    void SearchHistory();         // btnczcxClick
    void PrintHistory();          // btxfprintClick
    void ExportHistory();         // btxfexcelClick
    void DeleteHistory();         // BTNSCHKJLClick

protected:
    void showEvent(QShowEvent *event) override;

private:
    const ArrearsSide &side() const { return ArrearsSideOf(Supplier); }
    QWidget *buildArrearsPage();
    void buildArrearsFindPanel(QWidget *page);
    QWidget *buildHistoryPage();
    void buildHistoryFindPanel(QWidget *page);
    void connectArrearsDetail();
    void connectHandlers();

    void showArrears(const SqlConditions &where);
    void showHistory(const KeptQuery &query);
    SqlConditions arrearsConditions() const;
    SqlConditions m_arrearsWhere;
    QString m_selectedId;
    ColumnFit *m_arrearsFit = nullptr;
    QPushButton *m_closeArrearsButton, *m_closeHistoryButton;  // spSkinButton7, spSkinButton5
};

extern TFrmQkhk *FrmGHSqkhk;
extern TFrmQkhk *FrmKHqkhk;

// Registers the four openers of the two windows: from the menus without the delete of log rows,
// from the repayment buttons' lists with it.
void RegisterArrearsOpeners(SheetHost &host);
