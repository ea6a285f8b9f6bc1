// The quick-add partner dialog: a customer, supplier or other trading partner added from the
// entry sheets without leaving them.
#pragma once

#include "accounts/UPartnerCard.h"

#include <QDialog>

class QComboBox;
class QGroupBox;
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

    PartnerCard Card;
    QPushButton *SaveButton;   // spSkinButton7, 保存(Enter)
    QPushButton *ExitButton;   // spSkinButton1, 退出(Esc)

    void SaveClick();          // spSkinButton7Click

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildCard();
    void bindKeys();
    // Before every showing: an empty card, the salesman list preset to the user, the kind's captions.
    void prepare();

    QGroupBox *m_required, *m_printed, *m_other;
};

extern TFrmWLDW *FrmWLDW;

// Opens the dialog for a kind (Peotype 1, 2 or 3) with the caption 新添 + the kind word. After a
// partner was added, `box` shows its short name and lists every partner of the kind; returns
// whether one was added.
bool QuickAddPartner(int partnerType, const QString &userDisplayName, QComboBox *box);
