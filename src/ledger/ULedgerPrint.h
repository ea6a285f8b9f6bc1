// The bill and report prints of the purchase and sales sheets, and the bill designer: the
// template of the sheet's side and mode, the rows of its list and the memos they need.
#pragma once

#include <QVariantList>
#include <functional>

class DataGrid;
class QWidget;
struct MainState;

struct LedgerPrintSource {
    bool purchase = true;
    int mode = 0;                       // 1 the goods list, 2 the returns list
    DataGrid *grid = nullptr;           // the list whose rows print
    QVariantList chosenIds;             // the rows the user chose; none prints the whole list
    QString partner;                    // the partner whose arrears the papers show
    const MainState *state = nullptr;
    QWidget *parent = nullptr;
    std::function<void()> refresh;      // runs after every path, whatever became of the print
};

// The bill of the rows chosen in the list, or of the whole list.
void PrintLedgerBill(const LedgerPrintSource &source);
// The bill template in the designer, with the list's rows.
void DesignLedgerBill(const LedgerPrintSource &source);
// The report of the list, or of its chosen rows.
void PrintLedgerReport(const LedgerPrintSource &source);
