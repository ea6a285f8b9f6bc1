// The default record range window: which range a list shows when its sheet opens,
// kept under [Sys] CGJHJL, XSCHJL or DBJL.
#pragma once

#include <QDialog>

class QGroupBox;
class QRadioButton;
class QPushButton;

class TFrmJMCSSZ : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmJMCSSZ(QWidget *parent = nullptr);

    bool IsPurchase = false;
    bool IsTransfer = false;

    QGroupBox *GPCSJL;
    QList<QRadioButton *> Items;   // 全部记录, 今日记录, 本月记录, 本年记录
    QPushButton *BtnOK, *BtnCancel;

    int itemIndex() const;
    void setItemIndex(int index);
    void FormShow();
    void BtnOKClick();

protected:
    void showEvent(QShowEvent *event) override;
};

extern TFrmJMCSSZ *FrmJMCSSZ;
