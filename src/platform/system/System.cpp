// The program folder, the registry store, detached program starts,
// and the local-socket server and client that keep one copy of the program running per program folder.
#include "system/System.h"
#include "Errors.h"
#include "ini/IniFile.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QStandardPaths>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace System {

QString programFolder()
{
    const QString home = qEnvironmentVariable("TALLBOOK_HOME");
    if (!home.isEmpty())
        return QDir::cleanPath(QFileInfo(home).absoluteFilePath());
    return QCoreApplication::applicationDirPath();
}

QString programFile(const QString &name)
{
    return programFolder() + QLatin1Char('/') + name;
}

QString executablePath()
{
    return QCoreApplication::applicationFilePath();
}

bool startProgram(const QString &program, const QStringList &args)
{
    return QProcess::startDetached(program, args);
}

} // namespace System

namespace Registry {

namespace {

// The store holds the super user's password: only its owner may read it, and only the owner
// may list or replace files in its folder. A store of an earlier edition is tightened as well.
IniFile store()
{
    const QString path = storePath();
    const QString folder = QFileInfo(path).absolutePath();
    QDir().mkpath(QFileInfo(folder).absolutePath());
    const QByteArray nativeFolder = QFile::encodeName(folder);
    if (::mkdir(nativeFolder.constData(), 0700) != 0 && errno != EEXIST)
        throw FileError(QStringLiteral("无法创建文件夹：") + folder);
    ::chmod(nativeFolder.constData(), 0700);
    const QByteArray nativeFile = QFile::encodeName(path);
    const int fd = ::open(nativeFile.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        throw FileError(QStringLiteral("无法写入文件：") + path);
    // The file is rewritten through a copy that takes over these permissions.
    ::fchmod(fd, 0600);
    ::close(fd);
    return IniFile(path);
}

} // namespace

QString storePath()
{
    // Looked up on every call: tests point XDG_CONFIG_HOME at a folder of their own.
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
           + QStringLiteral("/tallbook/registry.ini");
}

bool keyExists(const QString &keyPath)
{
    return IniFile(storePath()).sectionExists(keyPath);
}

void createKey(const QString &keyPath)
{
    IniFile ini = store();
    if (ini.sectionExists(keyPath))
        return;
    // IniFile only writes a section together with a value; deleting the value leaves the bare section.
    const QString placeholder = QStringLiteral("placeholder");
    ini.writeString(keyPath, placeholder, QString());
    ini.deleteKey(keyPath, placeholder);
}

bool valueExists(const QString &keyPath, const QString &name)
{
    return IniFile(storePath()).valueExists(keyPath, name);
}

QString readString(const QString &keyPath, const QString &name, const QString &def)
{
    return IniFile(storePath()).readString(keyPath, name, def);
}

void writeString(const QString &keyPath, const QString &name, const QString &value)
{
    store().writeString(keyPath, name, value);
}

bool deleteValue(const QString &keyPath, const QString &name)
{
    IniFile ini = store();
    if (!ini.valueExists(keyPath, name))
        return false;
    // The section header stays, so the key outlives its last value as in the registry.
    ini.deleteKey(keyPath, name);
    return true;
}

} // namespace Registry

namespace {

const QByteArray kState = "state";
const QByteArray kRestart = "restart";
const QByteArray kAtLogin = "login";
const QByteArray kPastLogin = "main";
const QByteArray kOk = "ok";

// Sends one request line and waits for one answer line; empty when nobody answers in time.
QByteArray ask(const QString &name, const QByteArray &request, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    QLocalSocket socket;
    socket.connectToServer(name);
    if (!socket.waitForConnected(int(deadline.remainingTime())))
        return {};
    socket.write(request + '\n');
    if (!socket.waitForBytesWritten(int(deadline.remainingTime())))
        return {};
    while (!socket.canReadLine()) {
        if (deadline.hasExpired() || !socket.waitForReadyRead(int(deadline.remainingTime())))
            return {};
    }
    return socket.readLine().trimmed();
}

} // namespace

SingleInstance::SingleInstance(const QString &name, QObject *parent)
    : SingleInstance(name, System::programFolder(), parent)
{
}

SingleInstance::SingleInstance(const QString &name, const QString &programFolder, QObject *parent)
    : QObject(parent), m_name(socketPath(name, programFolder))
{
}

QString SingleInstance::socketPath(const QString &name, const QString &programFolder)
{
    const QFileInfo folder(programFolder);
    QString canonical = folder.canonicalFilePath();
    if (canonical.isEmpty())
        canonical = QDir::cleanPath(folder.absoluteFilePath());
    const QByteArray digest = QCryptographicHash::hash(QFile::encodeName(canonical), QCryptographicHash::Sha1);
    QString safe = name;
    safe.replace(QLatin1Char('/'), QLatin1Char('_'));
    const QString file = safe + QLatin1Char('-') + QString::fromLatin1(digest.toHex().left(16));

    // The runtime folder belongs to this user alone (0700), so no other user can take the name
    // first. Without one, the shared temporary folder with the user id in the name. Looked up once:
    // Qt warns on every look-up when the session names no runtime folder.
    static const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (!runtime.isEmpty())
        return runtime + QLatin1Char('/') + file;
    return QDir::tempPath() + QLatin1Char('/') + file + QLatin1Char('-') + QString::number(::getuid());
}

SingleInstance::~SingleInstance() = default;

SingleInstance::Peer SingleInstance::probe(int timeoutMs) const
{
    const QByteArray answer = ask(m_name, kState, timeoutMs);
    if (answer == kAtLogin)
        return Peer::AtLogin;
    if (answer == kPastLogin)
        return Peer::PastLogin;
    return Peer::None;
}

bool SingleInstance::sendRestart(int timeoutMs) const
{
    return ask(m_name, kRestart, timeoutMs) == kOk;
}

bool SingleInstance::listen()
{
    if (m_server && m_server->isListening())
        return true;
    if (!m_server) {
        m_server = new QLocalServer(this);
        connect(m_server, &QLocalServer::newConnection, this, [this] {
            while (QLocalSocket *client = m_server->nextPendingConnection()) {
                connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
                connect(client, &QLocalSocket::readyRead, this, [this, client] {
                    while (client->canReadLine()) {
                        const QByteArray request = client->readLine().trimmed();
                        if (request == kState) {
                            client->write((m_pastLogin ? kPastLogin : kAtLogin) + '\n');
                        } else if (request == kRestart) {
                            // Answer first and signal later: the handler may delete this server.
                            client->write(kOk + '\n');
                            client->flush();
                            QMetaObject::invokeMethod(this, &SingleInstance::restartRequested,
                                                      Qt::QueuedConnection);
                        }
                    }
                });
            }
        });
    }
    if (m_server->listen(m_name))
        return true;
    if (m_server->serverError() != QAbstractSocket::AddressInUseError)
        return false;

    // The name is taken: by a live copy, or by the socket file of one that crashed.
    QLocalSocket peer;
    peer.connectToServer(m_name);
    if (peer.waitForConnected(1000)) {
        peer.disconnectFromServer();
        return false;
    }
    QLocalServer::removeServer(m_name);
    return m_server->listen(m_name);
}
