// The trading partners sheet: customers, suppliers or other trading partners, one kind at a
// time, with the entry area, the list, the search panel and the list print.
#pragma once

#include "accounts/UEntrySheet.h"
#include "accounts/UPartnerCard.h"

class KeyPanel;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
struct GridPrintOptions;
struct KeptQuery;

// What the list print of a kind carries: its title and the date and page footer.
GridPrintOptions PartnerPrintOptions(const QString &kindWord);

class TPartnerSheet : public TEntrySheet
{
    Q_OBJECT
public:
    TPartnerSheet(SheetHost &host, QWidget *page);

    QGroupBox *EntryBox;                       // spSkinGroupBox1
    PartnerCard Card;
    QPushButton *SmsButton;                    // BTdxqf

    QWidget *FindPanel;                        // PalKhgl
    QGroupBox *FindBox;                        // spSkinGroupBox15
    QPlainTextEdit *FindHint;                  // Memokhfind
    QLineEdit *FindEdit;                       // EdfindKh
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
    void buildEntryBox();
    void buildFindPanel();
    QLayout *buildKindButtons();
    void layOut(QLayout *kindButtons);
    void bindKeys();
    void registerOnHost();
    void showList(const KeptQuery &query);
    // Before a partner's short name changes: whether the user still wants it when records keep the old one.
    bool renameConfirmed(const QString &kind, const QString &newName) const;

    QPushButton *m_customerButton, *m_supplierButton, *m_otherButton; // spSkinButton31, spSkinButton29, spSkinButton30
    QString m_kindWord;      // "客户", "供货商" or "往来单位": the kind last opened
    QString m_selectedName;  // the short name of the partner last clicked, as loaded
};
