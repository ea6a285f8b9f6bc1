// The modem route: each message is handed to the outbox of Gammu's SMS daemon, which the shop
// has configured for its GSM modem or phone; the daemon sends, retries and files it.
#pragma once

#include "sms/SmsGateway.h"

namespace Sms {

class SmsdGateway : public Gateway
{
public:
    // configPath is the daemon's configuration file (the one gammu-smsd runs with).
    explicit SmsdGateway(const QString &configPath) : m_config(configPath) {}
    const QString &configPath() const { return m_config; }

    // A modem has no account at the vendor: nothing to register, unregister or ask for a balance.
    int Register(const Registration &) override { return ModemNoAccount; }
    int UnRegister(const QString &) override { return ModemNoAccount; }
    int GetBalance(const QString &, QByteArray &) override { return ModemNoBalance; }
    // The daemon's file outbox has no sending time, so a scheduled send is refused whole.
    int SendScheSMS(const QString &, const QString &, const QString &, const QString &) override
    {
        return ModemNoSchedule;
    }
    // One outbox message per number; the account and priority mean nothing to a modem.
    int SendSMS(const QString &account, const QString &numbers, const QString &message,
                const QString &priority) override;

private:
    QString m_config;
};

} // namespace Sms
