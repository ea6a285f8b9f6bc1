// The result texts of the SMS calls in one table, the code page length, the gateway that has
// no equipment and the one that records calls for tests.
#include "sms/SmsGateway.h"

#include "sms/SmsdGateway.h"

#include <QHash>
#include <QStringEncoder>
#include <stdexcept>

namespace Sms {

namespace {

// The table is built once, on first use, by the lambda below and kept for the rest of the process;
// a code missing from it reaches resultText's fallback text.
const QHash<int, QString> &texts()
{
    static const QHash<int, QString> table = [] {
        // Codes 2 to 27 share this prefix, which marks them as answers from the vendor's server.
        const QString server = QStringLiteral("服务器返回:");
        QHash<int, QString> t = {
            { 1, QStringLiteral("成功!") },
            { 0, QStringLiteral("失败!") },
            { 2, server + QStringLiteral("重复登录，如在同一TCP/IP连接中连续两次以上请求登录") },
            { 3, server + QStringLiteral("连接过多，指单个节点要求同时建立的连接数过多") },
            { 4, server + QStringLiteral("参数格式错，指命令中参数值与参数类型不符或与协议规定的范围不符") },
            { 7, server + QStringLiteral("消息ID错") },
            { 8, server + QStringLiteral("信息长度错") },
            { 9, server + QStringLiteral("指令操作失败") },
            { 10, server + QStringLiteral("客户端注册失败") },
            { 11, server + QStringLiteral("企业信息注册失败") },
            { 12, server + QStringLiteral("查询余额失败") },
            { 13, server + QStringLiteral("充值失败") },
            { 14, server + QStringLiteral("手机转移失败") },
            { 15, server + QStringLiteral("手机扩展转移失败") },
            { 16, server + QStringLiteral("取消转移失败") },
            { 17, server + QStringLiteral("发送信息失败") },
            { 18, server + QStringLiteral("发送定时信息失败 序列号非法或者余额不足") },
            { 19, server + QStringLiteral("接收短信失败") },
            { 20, server + QStringLiteral("审核失败") },
            { 21, server + QStringLiteral("审核失败") },
            { 22, server + QStringLiteral("注销失败") },
            { 23, server + QStringLiteral("注册号码不存在") },
            { 24, server + QStringLiteral("注册号码未注册") },
            { 25, server + QStringLiteral("注册号码密码修改失败") },
            { 26, server + QStringLiteral("获取代理信息错误") },
            { 27, server + QStringLiteral("查询单条短信费用错误码") },
            { 100, QStringLiteral("序列号码为空或无效") },
            { 101, QStringLiteral("网络故障") },
            { 102, QStringLiteral("其它故障") },
            { 103, QStringLiteral("注册企业基本信息失败，当软件注册号码注册成功,但整体还是失败，要重新注册") },
            { 104, QStringLiteral("注册信息填写不完整") },
            { 105, QStringLiteral("参数指针为空") },
            { 106, QStringLiteral("卡号或密码为空或无效") },
            { 107, QStringLiteral("手机号码为空或分割无效") },
            { 108, QStringLiteral("手机号码分割符号不正确") },
            { 109, QStringLiteral("部分手机号码不正确，已删除，其余手机号码被发送") },
            { 110, QStringLiteral("短信内容为空或超长（70个汉字）") },
            { 111, QStringLiteral("附加号码过长（8位）") },
            { 112, QStringLiteral("定时时间为空或格式不正确") },
            { 113, QStringLiteral("定时时间为空或格式不正确") },
            { 114, QStringLiteral("得到标识错误") },
            { 122, QStringLiteral("接口调用异常") },
            { 125, QStringLiteral("初始化通讯SOCKET失败") },
            { 126, QStringLiteral("获取响应值失败") },
            { 201, QStringLiteral("计费失败，请充值") },
            { 999, QStringLiteral("函数调用频率过快") },
            // What the modem route cannot do, or why it did not take a message.
            { ModemNoSchedule, QStringLiteral("短信猫不能定时发送，请选择即时发送") },
            { ModemNoBalance, QStringLiteral("短信猫没有余额可查询") },
            { ModemNoAccount, QStringLiteral("短信猫不需要注册或注销卡号") },
            { ModemNoConfig, QStringLiteral("读不到短信猫服务的配置文件") },
            { ModemRefused, QStringLiteral("短信猫服务没有接收短信，请检查它的发件箱") },
        };
        return t;
    }();
    return table;
}

} // namespace

// NotLoaded is tested before the table is searched because -1 has no entry there.
QString resultText(int code)
{
    // There is no vendor library to load here: what is missing is the modem's setting, which the
    // caller, knowing where settings are kept, names.
    if (code == NotLoaded)
        return QStringLiteral("本机没有设置短信猫");
    // For example, 109 returns its own entry, while 500 has no entry and reads as the fallback
    // text followed by "500".
    const auto it = texts().constFind(code);
    if (it != texts().constEnd())
        return *it;
    return QStringLiteral("其它错误值: ") + QString::number(code);
}

// For example, "+8613800000000" has 13 digits and passes, while "+" alone has 0 digits and fails
// the length test before the loop runs.
bool isValidNumber(const QString &number)
{
    const int first = number.startsWith(QLatin1Char('+')) ? 1 : 0;
    const int digits = int(number.size()) - first;
    if (digits < 5 || digits > 20)
        return false;
    // The loop starts past the optional "+", so a second "+" fails here. Comparison is by UTF-16
    // code unit, so full-width digits are refused too.
    for (int i = first; i < number.size(); ++i)
        if (number[i] < QLatin1Char('0') || number[i] > QLatin1Char('9'))
            return false;
    return true;
}

// Encodes the text to GBK and counts the bytes: an ASCII character takes one byte and a Chinese
// character two, so "ab中" gives 4.
int ansiLength(const QString &text)
{
    QStringEncoder gbk("GBK");
    return int(QByteArray(gbk.encode(text)).size());
}

QString balanceText(const QByteArray &buffer)
{
    // The buffer is cut to BalanceBufferSize before a zero is searched for, so a buffer with no
    // zero byte still yields at most 10 bytes of text. For example, "12.5" followed by zeros gives
    // "12.5".
    QByteArray bytes = buffer.left(BalanceBufferSize);
    const int zero = bytes.indexOf('\0');
    if (zero >= 0)
        bytes.truncate(zero);
    QStringDecoder gbk("GBK");
    return gbk.decode(bytes);
}

Gateway::~Gateway() = default;

void RecordingGateway::answerNext(int code)
{
    m_answers.append({ code, QString() });
}

void RecordingGateway::throwNext(const QString &what)
{
    m_answers.append({ 0, what });
}

// Returns copies of the matching calls, in the order they were made.
QList<RecordingGateway::Call> RecordingGateway::callsOf(const QString &function) const
{
    QList<Call> out;
    for (const Call &c : m_calls)
        if (c.function == function)
            out.append(c);
    return out;
}

// The call is recorded before an answer is taken, so a call that throws still shows in calls().
// Answers are consumed first in, first out, one per call, whichever function makes it.
int RecordingGateway::answer(const QString &function, const QStringList &args)
{
    m_calls.append({ function, args });
    // When nothing is queued, every call succeeds.
    if (m_answers.isEmpty())
        return Success;
    const Answer a = m_answers.takeFirst();
    if (!a.thrown.isEmpty())
        throw std::runtime_error(a.thrown.toStdString());
    return a.code;
}

int RecordingGateway::Register(const Registration &r)
{
    // Arguments are recorded in the field order of Registration, so a test reads args[0] as the
    // account and args[9] as the post code.
    return answer(QStringLiteral("Register"), { r.account, r.password, r.company, r.contact, r.telephone, r.mobile,
                                                r.email, r.telephone2, r.address, r.postCode });
}

int RecordingGateway::UnRegister(const QString &account)
{
    return answer(QStringLiteral("UnRegister"), { account });
}

int RecordingGateway::SendSMS(const QString &account, const QString &numbers, const QString &message,
                              const QString &priority)
{
    return answer(QStringLiteral("SendSMS"), { account, numbers, message, priority });
}

int RecordingGateway::SendScheSMS(const QString &account, const QString &numbers, const QString &message,
                                  const QString &sendTime)
{
    return answer(QStringLiteral("SendScheSMS"), { account, numbers, message, sendTime });
}

int RecordingGateway::GetBalance(const QString &account, QByteArray &buffer)
{
    const int code = answer(QStringLiteral("GetBalance"), { account });
    // The buffer is filled only on Success, with at most buffer.size() bytes; positions past the
    // length of m_balance keep whatever the caller put there. For example, a 10-byte zeroed buffer
    // and a balance of "123" end up as "123" followed by seven zeros.
    if (code == Success) {
        const QByteArray bytes = m_balance.left(buffer.size());
        std::copy(bytes.begin(), bytes.end(), buffer.begin());
    }
    return code;
}

std::unique_ptr<Gateway> makeGateway(const QString &kind, const QString &smsdConfig)
{
    // The kind is matched after trimming and without regard to case, so " Modem " selects the
    // daemon gateway. The configuration path is not checked here; SmsdGateway checks it only when
    // a message is sent.
    if (kind.trimmed().compare(QLatin1String("modem"), Qt::CaseInsensitive) == 0)
        return std::make_unique<SmsdGateway>(smsdConfig);
    return std::make_unique<NoGateway>();
}

} // namespace Sms
