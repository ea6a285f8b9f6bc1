// The mass SMS window "群发短信": partners ticked by kind or typed numbers, the message with
// its signature, sending at once or at a set time in batches, the SMS account page.
#pragma once

#include <QDateTime>
#include <QList>
#include <QDialog>
#include <functional>
#include <memory>
#include <utility>

namespace Sms {
class Gateway;
}
namespace Usettings {
struct TextKey;
}
class DataGrid;
class QButtonGroup;
class DateBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTimeEdit;
class SheetHost;

class TFrmQFDXPT : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmQFDXPT(QWidget *parent = nullptr);
    ~TFrmQFDXPT() override;

    // What sends the messages; without one, each opening makes the one the settings name.
    void setGateway(std::shared_ptr<Sms::Gateway> gateway);
    Sms::Gateway *gateway() const { return m_gateway.get(); }
    // The wait after each batch and the clock of the log lines; tests give their own.
    void setPause(std::function<void(int ms)> pause) { m_pause = std::move(pause); }
    void setClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }

    QPushButton *SelectAllButton;         // btnqbhq 全部选中 / 取消全部
    DataGrid *PartnerGrid;                // DBKH
    // Numbers and message.
    QPlainTextEdit *PhoneEdit;            // Edt_Sms_Phone
    QLineEdit *DuplicatesEdit;            // EDCF: numbers ticked twice, kept out of sight
    QPlainTextEdit *MessageEdit;          // Edt_Sms_Cont
    QLineEdit *SignatureEdit;             // Edqm
    // Sending.
    QLabel *StatusLabel;                  // Lzt
    QWidget *TimePanel;                   // PanelTime
    DateBox *SendDateEdit;                // TDate
    QTimeEdit *SendTimeEdit;              // TTIME
    QListWidget *SendLog;                 // ListBox_SendSms_Msg
    // Account page and registration panel.
    QLineEdit *AccountEdit;               // Edt_SN 卡号
    QLineEdit *AccountPasswordEdit;       // Edt_SN_PWD
    QGroupBox *RegistrationPanel;         // plxx
    // Edt_EntName, Edt_LinkName, Edt_LinkPhone, Edt_LinkMobile, Edt_Email, Edt_PostCode, Edt_Address.
    QLineEdit *CompanyEdit, *ContactEdit, *TelephoneEdit, *MobileEdit, *EmailEdit, *PostCodeEdit, *AddressEdit;

    void FormShow();
    void setKindIndex(int index);         // as a click on the kind switch
    void setSendIndex(int index);         // 0 即时发送, 1 定时发送
    void SelectAllClick();                // btnqbhqClick
    void PartnerCellClick(int row);       // DBKHCellClick
    void SendClick();
    void BalanceClick();
    void CommonTextsClick();
    void AddCommonTextClick();            // cButton_inClick 加入常用短信
    // The account page.
    void LoadAccount();
    void RegisterClick();                 // btzcClick 注册: opens the registration panel
    void SubmitRegistrationClick();       // Btn_RegClick
    void UnregisterClick();               // btzxClick 注销

    static QString ResultText(int code);

    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *buildPartnerFilter();
    QWidget *buildPhoneBox();
    QWidget *buildMessageBox();
    QWidget *buildSendBox();
    QWidget *buildAccountPage();
    QWidget *buildRegistrationPanel(QWidget *accountPage);
    void buildPages();
    void layOut(QWidget *filter, QWidget *phoneBox, QWidget *messageBox, QWidget *sendBox);
    void fitAccountPage(int index);
    void connectHandlers();

    void KindClick();                     // RBGLHYClick
    void SendModeClick();                 // RGIFgsfsClick
    void CancelRegistrationClick();       // BTCANCELClick

    void loadPartners();
    void sendBatches(const QStringList &batches, int &shownCode);
    // Runs one call of the gateway; false, with the network notice said, when it threw.
    bool callGateway(const std::function<int(Sms::Gateway &)> &call, int &code);
    QDateTime now() const;
    // The result of a call in a plain box captioned with the application title.
    static void ShowSmsResult(int code);
    // The registration boxes and the settings that keep them, in the order they are stored.
    QList<std::pair<const Usettings::TextKey *, QLineEdit *>> registrationFields() const;

    QButtonGroup *m_kindGroup, *m_sendModeGroup; // in the boxes RBGLHY and RGIFgsfs
    // btnCYDX, cButton_in, btnClose; btnSend, btnBalance.
    QPushButton *m_commonTextsButton, *m_addCommonTextButton, *m_closeButton;
    QPushButton *m_sendButton, *m_balanceButton;
    QTabWidget *m_pages;                  // PageControl1: the send log and the account page
    QWidget *m_accountPage = nullptr;
    QLabel *m_hints = nullptr;            // the sending hints under the pages
    int m_logHeight = 0;                  // the window's height on the send log
    // btzc, btzx; Btn_Reg, BTCANCEL of the registration panel.
    QPushButton *m_registerButton, *m_unregisterButton;
    QPushButton *m_submitRegistrationButton, *m_cancelRegistrationButton;

    QString m_listSql, m_listKind;
    std::shared_ptr<Sms::Gateway> m_gateway;
    bool m_gatewayGiven = false, m_sending = false;
    std::function<void(int)> m_pause;
    std::function<QDateTime()> m_clock;
};

extern TFrmQFDXPT *FrmQFDXPT;

// Registers the opener of the mass SMS window (menu 短信群发 and the partner sheet's button).
void RegisterSmsWindows(SheetHost &host);
