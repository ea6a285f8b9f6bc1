// The print header window: company name, telephone and address that bills and reports
// print at their head, kept under [Sys] top1, top2, top3.
#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

class TFrmGSSZ : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmGSSZ(QWidget *parent = nullptr);

    QLineEdit *edtop1, *edtop2, *edtop3;
    QPushButton *btn1, *spSkinButton11;

    void FormShow();
    void btn1Click();
    void spSkinButton11Click();

protected:
    void showEvent(QShowEvent *event) override;
};

extern TFrmGSSZ *FrmGSSZ;
