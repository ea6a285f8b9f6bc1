// Hands messages to Gammu's SMS daemon through libgsmsd's inject call, as gammu-smsd-inject does:
// the text is split into as many linked parts as it needs, in GSM or UCS-2 coding as it fits.
#include "sms/SmsdGateway.h"

#include <QFile>
#include <QFileInfo>

#include <memory>

extern "C" {
#include <gammu-smsd.h>
#include <gammu.h>
}

namespace Sms {

namespace {

// Gammu's own text form: UCS-2, big-endian, ending in a zero character.
QByteArray gammuText(const QString &text)
{
    QByteArray out;
    out.reserve(text.size() * 2 + 2);
    for (const QChar c : text) {
        out.append(char(c.unicode() >> 8));
        out.append(char(c.unicode() & 0xff));
    }
    out.append('\0');
    out.append('\0');
    return out;
}

struct ConfigDeleter {
    void operator()(GSM_SMSDConfig *c) const { SMSD_FreeConfig(c); }
};

} // namespace

int SmsdGateway::SendSMS(const QString &, const QString &numbers, const QString &message, const QString &)
{
    if (m_config.isEmpty() || !QFileInfo(m_config).isReadable())
        return ModemNoConfig;
    std::unique_ptr<GSM_SMSDConfig, ConfigDeleter> config(SMSD_NewConfig("tallbook"));
    if (!config || SMSD_ReadConfig(QFile::encodeName(m_config).constData(), config.get(), FALSE) != ERR_NONE)
        return ModemNoConfig;

    QByteArray text = gammuText(message);
    auto info = std::make_unique<GSM_MultiPartSMSInfo>();
    GSM_ClearMultiPartSMSInfo(info.get());
    info->Class = -1;
    info->EntriesNum = 1;
    info->Entries[0].ID = SMS_ConcatenatedAutoTextLong;
    info->Entries[0].Buffer = reinterpret_cast<unsigned char *>(text.data());
    auto sms = std::make_unique<GSM_MultiSMSMessage>();
    const GSM_Error encoded = GSM_EncodeMultiPartSMS(GSM_GetGlobalDebug(), info.get(), sms.get());
    // The entry points into our own buffer, which the free must not touch.
    info->Entries[0].Buffer = nullptr;
    GSM_FreeMultiPartSMSInfo(info.get());
    if (encoded != ERR_NONE || sms->Number <= 0)
        return ModemRefused;

    bool allTaken = true;
    bool any = false;
    for (const QString &raw : numbers.split(QLatin1Char(','))) {
        const QString number = raw.trimmed();
        if (number.isEmpty())
            continue;
        any = true;
        // The daemon makes the outbox file's name from the number.
        if (!isValidNumber(number) || number.size() > GSM_MAX_NUMBER_LENGTH) {
            allTaken = false;
            continue;
        }
        const QByteArray to = gammuText(number);
        for (int i = 0; i < sms->Number; ++i) {
            std::copy(to.begin(), to.end(), sms->SMS[i].Number);
            sms->SMS[i].PDU = SMS_Submit;
        }
        char newId[200] = {};
        if (SMSD_InjectSMS(config.get(), sms.get(), newId) != ERR_NONE)
            allTaken = false;
    }
    if (!any)
        return 107;  // no number in the batch, as the vendor answers
    return allTaken ? Success : ModemRefused;
}

} // namespace Sms
