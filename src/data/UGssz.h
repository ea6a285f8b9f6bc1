// The print header window: company name, telephone and address that bills and reports
// print at their head, kept under [Sys] top1, top2, top3.
#pragma once

#include <QDialog>
#include <QList>
#include <utility>

namespace Usettings {
struct TextKey;
}
class QLineEdit;
class QPushButton;

class TFrmGSSZ : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmGSSZ(QWidget *parent = nullptr);

    QLineEdit *CompanyNameEdit;           // edtop1 单位名称
    QLineEdit *TelephoneEdit;             // edtop2 单位电话
    QLineEdit *AddressEdit;               // edtop3 单位地址

    void FormShow();
    void OkClick();                       // btn1Click 确定
    void CancelClick();                   // spSkinButton11Click 取消

protected:
    void showEvent(QShowEvent *event) override;

private:
    // The boxes and the settings that keep them.
    QList<std::pair<const Usettings::TextKey *, QLineEdit *>> fields() const;

    QPushButton *m_okButton;              // btn1
    QPushButton *m_cancelButton;          // spSkinButton11
};

extern TFrmGSSZ *FrmGSSZ;
