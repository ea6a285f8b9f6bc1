// The quick-add partner dialog: a customer, supplier or other trading partner added from the
// entry sheets without leaving them.
#pragma once

#include <QDialog>

class KeyPanel;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class TFrmWLDW : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmWLDW(QWidget *parent = nullptr);

    // Set by the opener before showing; kept between openings.
    int PartnerType = 1;
    QString PartnerKind;
    QString UserDisplayName;

    QLineEdit *EdPeoName, *EdPeoTel, *EdPeomobil, *EdPeoContPeoname, *EdPeoCompanyname, *EdPeoEmail, *EdPeofax,
        *EdPeopostcode, *EdPeowww, *EdPeoQQ;
    QPlainTextEdit *MemoPeoAddr, *MemoPeoMemo;
    QComboBox *edPeoywy, *edpeosex, *edpeojob;
    QLabel *NameLabel, *ContactLabel, *CompanyLabel;
    QPushButton *spSkinButton7, *spSkinButton1; // 保存(Enter), 退出(Esc)

    void FormShow();
    void spSkinButton7Click();                 // save

protected:
    void showEvent(QShowEvent *event) override;

private:
    KeyPanel *m_keys;
};

extern TFrmWLDW *FrmWLDW;

// Opens the dialog for a kind (Peotype 1, 2 or 3) with the caption 新添 + the kind word. After a
// partner was added, `box` shows its short name and lists every partner of the kind; returns
// whether one was added.
bool QuickAddPartner(int partnerType, const QString &userDisplayName, QComboBox *box);
