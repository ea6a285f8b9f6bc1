// The trading partners sheet: customers, suppliers or other trading partners, one kind at a
// time, with the entry area, the list, the search panel and the list print.
#pragma once

#include "accounts/UEntrySheet.h"

class KeyPanel;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
struct GridPrintOptions;

// What the list print of a kind carries: its title and the date and page footer.
GridPrintOptions PartnerPrintOptions(const QString &kindWord);

class TPartnerSheet : public TEntrySheet
{
    Q_OBJECT
public:
    TPartnerSheet(SheetHost &host, QWidget *page);

    QGroupBox *EntryBox;                       // spSkinGroupBox1
    QLineEdit *EdPeoName, *EdPeoContPeoname, *EdPeoCompanyname, *EdPeoTel, *EdPeomobil, *EdPeoEmail, *EdPeofax,
        *EdPeopostcode, *EdPeoQQ, *EdPeowww;
    QPlainTextEdit *MemoPeoAddr, *MemoPeoMemo;
    QComboBox *edpeosex, *edpeojob, *edPeoywy;
    QLabel *NameLabel, *ContactLabel, *CompanyLabel; // spSkinLabel41, spSkinLabel46, spSkinLabel47
    QPushButton *AddButton, *DeleteButton, *EditButton, *AllButton, *QueryButton, *PrintButton, *SmsButton;
    QToolButton *ExcelButton;                  // SBKHGLExcel
    QPushButton *CustomerButton, *SupplierButton, *OtherButton; // spSkinButton31, spSkinButton29, spSkinButton30

    QWidget *FindPanel;                        // PalKhgl
    QGroupBox *FindBox;                        // spSkinGroupBox15
    QPlainTextEdit *FindHint;                  // Memokhfind
    QLineEdit *EdfindKh;
    QPushButton *FindButton, *FindAllButton, *CancelFindButton; // SBFindKH, SBFINDKhglALL, SBCANCELFIND

    QGroupBox *ListBox;
    DataGrid *Grid;                            // DBGridEh5

    // Opening a kind: the kind word, the sheet made current, its set-up and the listing.
    void OpenKind(const QString &kindWord);
    void SheetShow();                          // spSkinTabSheet7Show
    void AllClick() override;                  // SBKHGLAllClick
    void AddClick();                           // SBKHGLAddClick
    void EditClick();                          // SBKHGLEditClick
    void DeleteClick();                        // SBKHGLDelClick
    void RowClick(int row);                    // DBGridEh5CellClick
    void QueryClick();                         // SBKHGLQueryClick
    void FindClick();                          // SBFindKHClick
    void CancelFindClick();                    // SBCANCELFINDClick
    void PrintClick();                         // SBKHGLPrintClick

private:
    void showList(const struct KeptQuery &query);
    void emptyFields();

    KeyPanel *m_entryKeys, *m_findKeys;
    QString m_selectedName;  // the short name of the partner last clicked, as loaded
};
