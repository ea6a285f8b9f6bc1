// The mass SMS window "群发短信": partners ticked by kind or typed numbers, the message with
// its signature, sending at once or at a set time in batches, the SMS account page.
#pragma once

#include <QDateTime>
#include <QDialog>
#include <functional>
#include <memory>

namespace Sms {
class Gateway;
}
class DataGrid;
class QButtonGroup;
class QDateEdit;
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

    // Partner filter and list.
    QGroupBox *RBGLHY;
    QButtonGroup *kindGroup;
    QPushButton *btnqbhq;
    DataGrid *DBKH;
    // Numbers and message.
    QPlainTextEdit *Edt_Sms_Phone;
    QLineEdit *EDCF;
    QPlainTextEdit *Edt_Sms_Cont;
    QLineEdit *Edqm;
    QPushButton *btnCommonTexts, *cButton_in, *btnClose;
    // Sending.
    QLabel *Lzt;
    QGroupBox *RGIFgsfs;
    QButtonGroup *sendGroup;
    QWidget *timePanel;
    QDateEdit *TDate;
    QTimeEdit *TTIME;
    QPushButton *btnSend, *btnBalance;
    QTabWidget *pages;
    QListWidget *ListBox_SendSms_Msg;
    // Account page and registration panel.
    QLineEdit *Edt_SN, *Edt_SN_PWD;
    QPushButton *btzc, *btzx;
    QGroupBox *plxx;
    QLineEdit *Edt_EntName, *Edt_LinkName, *Edt_LinkPhone, *Edt_LinkMobile, *Edt_Email, *Edt_PostCode, *Edt_Address;
    QPushButton *Btn_Reg, *BTCANCEL;

    static constexpr int MessageMaxLength = 500;

    void FormShow();
    void setKindIndex(int index);   // as a click on the kind switch
    void setSendIndex(int index);   // 0 即时发送, 1 定时发送
    void RBGLHYClick();
    void RGIFgsfsClick();
    void btnqbhqClick();
    void DBKHCellClick(int row);
    void SendClick();
    void BalanceClick();
    void CommonTextsClick();
    void cButton_inClick();
    // The account page.
    void LoadAccount();
    void btzcClick();
    void Btn_RegClick();
    void BTCANCELClick();
    void btzxClick();

    static QString ResultText(int code);
    // The result of a call in a plain box captioned with the application title.
    static void ShowSmsResult(int code);

    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void loadPartners();
    void reloadPartners();
    void sendBatches(const QStringList &batches, int &shownCode);
    QDateTime now() const;

    QString m_listSql;
    QString m_listKind;
    std::shared_ptr<Sms::Gateway> m_gateway;
    bool m_gatewayGiven = false;
    bool m_sending = false;
    std::function<void(int)> m_pause;
    std::function<QDateTime()> m_clock;
};

extern TFrmQFDXPT *FrmQFDXPT;

// Registers the opener of the mass SMS window (menu 短信群发 and the partner sheet's button).
void RegisterSmsWindows(SheetHost &host);
