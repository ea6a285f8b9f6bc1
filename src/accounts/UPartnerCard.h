// A partner's card as the partner sheet and the quick-add dialog show it: the same boxes under the
// same names, built, read, emptied and captioned for a kind in one place.
#pragma once

#include "data/UPartners.h"

#include <initializer_list>

namespace Forms {
class CaptionGrid;
}
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QWidget;

struct PartnerCard {
    QLineEdit *NameEdit;        // EdPeoName, the short name
    QLineEdit *ContactEdit;     // EdPeoContPeoname
    QLineEdit *CompanyEdit;     // EdPeoCompanyname
    QLineEdit *TelEdit;         // EdPeoTel
    QLineEdit *MobileEdit;      // EdPeomobil
    QLineEdit *EmailEdit;       // EdPeoEmail
    QLineEdit *FaxEdit;         // EdPeofax
    QLineEdit *PostcodeEdit;    // EdPeopostcode
    QLineEdit *QQEdit;          // EdPeoQQ
    QLineEdit *WebsiteEdit;     // EdPeowww
    QPlainTextEdit *AddressMemo;  // MemoPeoAddr
    QPlainTextEdit *NoteMemo;     // MemoPeoMemo
    QComboBox *SexBox;          // edpeosex
    QComboBox *JobBox;          // edpeojob
    QComboBox *SalesmanBox;     // edPeoywy
    // The captions that carry the kind word.
    QLabel *NameLabel, *ContactLabel, *CompanyLabel;

    // The boxes of the short name go into `required`, those a bill prints into `printed`, the rest
    // into `other`. A typed sex takes any text; otherwise it is one of the three offered.
    void build(QWidget *required, QWidget *printed, QWidget *other, bool typedSex);
    // The boxes with their captions, in this order, into `grid`; the captions are made in `parent`.
    void addCaptioned(Forms::CaptionGrid &grid, QWidget *parent, std::initializer_list<QWidget *> boxes) const;
    // Each box takes no more than its column holds, so an overlong entry cannot be typed at all.
    void limitToColumns();
    Partners::Fields typed() const;
    // Empties the text boxes and the memos; the lists keep their choice.
    void clearTexts();
    // The kind word in the captions; `nameCaption` follows it in the short name's.
    void showKind(const QString &kindWord, const QString &nameCaption);
};
