// The repayment window "还供货商款" / "客户还款": the partner's open goods rows with their ticks,
// the amount paid, and its spread over the ticked rows with one repayment log row per row touched.
#pragma once

#include <QDate>
#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>

class DataGrid;
class QComboBox;
class DateBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class SheetHost;

// The names of one side: supplier mode pays the shop's debts, customer mode takes the customers'.
struct RepaymentSide {
    bool supplier;
    QString table;          // ypRk / ypck
    QString partnerColumn;  // 供货商 / 客户
    QString dateColumn;     // 入库日期 / 出库日期
    QString kindWord;       // 供货商 / 客户
    QString caption;        // also the log's HDLX
    QString partnerLabel;
    QString arrearsPrefix;
};
const RepaymentSide &RepaymentSideOf(bool supplier);

// True when some partner of the side still has arrears (the opener's test).
bool HasOpenArrears(const RepaymentSide &side);
// The partners offered: summed arrears above 0.0000001 or below 0.
QStringList RepaymentPartners(const RepaymentSide &side);
// Unticks the partner's rows (a fragment matches by containment), so no tick outlives a showing.
void ClearRepaymentTicks(const RepaymentSide &side, const QString &partner, bool fragment);

// One goods row as the grid shows it.
struct RepaymentRow {
    qlonglong id = 0;
    QString partner;
    double arrears = 0;
    bool ticked = false;
};

struct Repayment {
    QDate date;
    QString handler;
    QString note;
    QString amountText;     // as typed
    QList<RepaymentRow> rows;  // every row of the grid, in the order shown
};

// Checks a repayment the way the window does; the refusal text, or empty when it may go ahead.
QString CheckRepayment(const RepaymentSide &side, bool partnerListEmpty, const Repayment &r);
// Spreads the amount over the ticked rows in order, settling each in whole units of 1/10000,
// and logs one hkjl row per row touched; all in one transaction. Returns the log rows written.
int SettleRepayment(const RepaymentSide &side, const Repayment &r);

class TFrmHK : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmHK(QWidget *parent = nullptr);

    // Set by the opener before each showing.
    bool SupplierMode = false;
    QString UserDisplayName;

    bool FuzzyMode = false;
    bool TickDrivenAmount = true;

    QLabel *PartnerCaption;         // LQKKH
    QComboBox *PartnerBox;          // hykh
    QPushButton *FuzzyButton;       // btmhcx
    QLineEdit *AmountEdit;          // hkje
    QPushButton *AllButton;         // btnqbhq
    DateBox *DateEdit;              // HKRQ
    QComboBox *HandlerBox;          // SZJSR
    QLineEdit *NoteEdit;            // BZ
    DataGrid *Grid;                 // DBqkhk
    QLabel *ReturnNote;             // LABTHDXQK
    QLabel *ArrearsLabel;           // LKHHJQK
    QPlainTextEdit *HelpMemo;
    QPushButton *RepayButton;       // btnbc
    QPushButton *CloseButton;

    void FormShow();
    void PartnerPicked();           // hykhClick
    void FuzzyClick();              // btmhcxClick
    void RowClick(int row);         // DBqkhkCellClick
    void AllClick();                // btnqbhqClick
    void RepayClick();              // btnbcClick

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildEntry();
    // The goods rows, the notes under them and the help.
    void buildGrid();
    void layOut(QLabel *top);
    void filterAmount();
    void connectHandlers();
    const RepaymentSide &side() const { return RepaymentSideOf(SupplierMode); }
    void loadGrid(bool fragment);
    void showReturnNote();
    bool partnerHasNoDebt(bool fragment);
    QList<RepaymentRow> gridRows() const;
};

extern TFrmHK *FrmHK;

// Opens the repayment window for the side after its checks; true when a repayment was made,
// so the opener reloads its sheet.
bool OpenRepayment(SheetHost &host, bool supplier);
