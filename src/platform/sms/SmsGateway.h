// The SMS vendor's five calls behind one interface, their integer result codes with the texts
// the user sees, and the byte length of a text in the Chinese code page (CP936).
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

namespace Sms {

// The codes every gateway answers with; 1 is success. The vendor's service adds its own
// (see resultText), and the modem route adds the 300s for what it cannot do.
enum Code : int {
    Failed = 0,
    Success = 1,
    NotLoaded = -1,   // no SMS equipment set up on this computer
    ModemNoSchedule = 301,
    ModemNoBalance = 302,
    ModemNoAccount = 303,
    ModemNoConfig = 304,
    ModemRefused = 305,
};

// The text shown for a result code; an unknown code reads "其它错误值: " and the code. For
// NotLoaded and ModemNoConfig it says what is missing; where that is set is the caller's to add.
QString resultText(int code);

// A number a gateway may be given: 5 to 20 ASCII digits, with one optional leading "+".
// Anything else (letters, blanks, ";", "/", a line break) is refused before it reaches a gateway.
bool isValidNumber(const QString &number);

// Bytes the text takes in the Chinese code page (GBK); a character it lacks counts one byte.
int ansiLength(const QString &text);

// The vendor's balance buffer: this many bytes, zero-filled by the caller.
inline constexpr int BalanceBufferSize = 10;
// The text in a balance buffer: up to its first zero byte, at most the buffer's size.
QString balanceText(const QByteArray &buffer);

struct Registration {
    QString account, password, company, contact, telephone, mobile, email, telephone2, address, postCode;
};

class Gateway
{
public:
    virtual ~Gateway();
    virtual int Register(const Registration &r) = 0;
    virtual int UnRegister(const QString &account) = 0;
    // numbers are comma-separated; priority is what the caller passes through as the fourth argument.
    virtual int SendSMS(const QString &account, const QString &numbers, const QString &message,
                        const QString &priority) = 0;
    // sendTime is yyyyMMddhhmmss.
    virtual int SendScheSMS(const QString &account, const QString &numbers, const QString &message,
                            const QString &sendTime) = 0;
    // buffer holds BalanceBufferSize zero bytes; on Success it holds the balance text.
    virtual int GetBalance(const QString &account, QByteArray &buffer) = 0;
};

// No SMS equipment: every call answers NotLoaded.
class NoGateway : public Gateway
{
public:
    int Register(const Registration &) override { return NotLoaded; }
    int UnRegister(const QString &) override { return NotLoaded; }
    int SendSMS(const QString &, const QString &, const QString &, const QString &) override { return NotLoaded; }
    int SendScheSMS(const QString &, const QString &, const QString &, const QString &) override { return NotLoaded; }
    int GetBalance(const QString &, QByteArray &) override { return NotLoaded; }
};

// For tests: keeps every call with its arguments and answers from a queue (Success when empty);
// a queued failure text makes that call throw instead.
class RecordingGateway : public Gateway
{
public:
    struct Call {
        QString function;
        QStringList args;
    };

    void answerNext(int code);
    void throwNext(const QString &what);
    // The bytes GetBalance copies into the caller's buffer (at most its size).
    void setBalance(const QByteArray &bytes) { m_balance = bytes; }

    const QList<Call> &calls() const { return m_calls; }
    QList<Call> callsOf(const QString &function) const;
    void clear() { m_calls.clear(); m_answers.clear(); }

    int Register(const Registration &r) override;
    int UnRegister(const QString &account) override;
    int SendSMS(const QString &account, const QString &numbers, const QString &message, const QString &priority) override;
    int SendScheSMS(const QString &account, const QString &numbers, const QString &message, const QString &sendTime) override;
    int GetBalance(const QString &account, QByteArray &buffer) override;

private:
    struct Answer {
        int code;
        QString thrown;
    };
    int answer(const QString &function, const QStringList &args);

    QList<Call> m_calls;
    QList<Answer> m_answers;
    QByteArray m_balance;
};

// The gateway a setting names: "modem" hands messages to Gammu's SMS daemon configured by
// smsdConfig; anything else, the empty text included, is no gateway.
std::unique_ptr<Gateway> makeGateway(const QString &kind, const QString &smsdConfig);

} // namespace Sms
