// 员工提成: for every staff member the sales, profit and repayments of a period and warehouse, and
// the commission at a rate on one of five bases, with its settings, print and export.
#pragma once

#include "accounts/UBusinessProfit.h"

#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>

class DataGrid;
class QButtonGroup;
class QComboBox;
class QGroupBox;
class QLayout;
class QLineEdit;
class QPushButton;
class QRadioButton;
class SheetHost;
class TPeriodSelector;

namespace Commission {

enum Basis { SalesAmount = 0, PaidAmount = 1, Profit = 2, SalesQuantity = 3, Repayments = 4 };

// The radio captions and the words the commission column's title takes, by basis.
const QStringList &BasisCaptions();
const QStringList &BasisWords();

struct Request {
    int basis = SalesAmount;
    double rate = 0.05;
    ProfitPeriod period;
    QString warehouse;   // comckYG as typed
};

// The columns of the result, in order.
const QStringList &Fields();
// One row per staff name (every goods-out operator and repayment handler), ordered by name descending.
SqlPiece Build(const Request &request);

// Why the rate as typed is refused, empty when `rate` took it: the amount boxes' rule, save that a
// rate may carry more than four decimals (0.00125 is 0.125 per cent).
QString RateRefusal(const QString &text, double *rate);

// The period's label: 6月3日, 6月, 2024年, 2024-05-01至2024-05-31, or 所有时间.
QString PeriodLabel(int periodItem, const ProfitPeriod &period);
// The group box's caption and the titles of columns 2 to 7.
QString ListTitle(const QString &label);
QStringList ColumnTitles(const QString &label, int basis);

} // namespace Commission

class TFrmYGTC : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmYGTC(SheetHost &host);

    QList<QRadioButton *> BasisItems;   // RBYGTC
    QLineEdit *RateEdit;                // EdYGTCBL
    TPeriodSelector *Period;            // RBYGTCSJD
    QComboBox *WarehouseBox;            // comckYG
    QGroupBox *ResultBox;               // GBTCB
    DataGrid *Grid;                     // DBYGTC

    int basis() const;
    void setBasis(int basis);

private:
    QLayout *buildBasisRow();
    QLayout *buildPeriodRow();
    QLayout *buildButtonRow();
    void bindKeys();

    void prepare();           // FormShow: before every showing, lists, settings, period inputs, then compute
    void ComputeClick();      // BTCSTCClick, 产生提成(Enter)
    void ExportClick();       // EXCYGlrClick, 导出EXCEL(F8)
    void PrintClick();        // BTPrintYGLRClick, 打印(F9)

    SheetHost &m_host;
    QButtonGroup *m_bases;
    QPushButton *m_computeButton;   // BTCSTC
    QPushButton *m_exportButton;    // EXCYGlr
    QPushButton *m_printButton;     // BTPrintYGLR
    QPushButton *m_closeButton;     // spSkinButton2
};
