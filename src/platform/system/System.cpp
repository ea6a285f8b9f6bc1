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
#include <sys/socket.h>
#include <sys/stat.h>
#include <cstdlib>
#include <unistd.h>

namespace System {

QString programFolder()
{
    const QString home = qEnvironmentVariable("TALLBOOK_HOME");
    if (!home.isEmpty())
        return QDir::cleanPath(QFileInfo(home).absoluteFilePath());
    return dataFolder();
}

QString dataFolder()
{
    // Looked up on every call: tests point XDG_DATA_HOME at a folder of their own.
    return QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
}

QString executableFolder()
{
    return QCoreApplication::applicationDirPath();
}

QString programFile(const QString &name)
{
    return programFolder() + QLatin1Char('/') + name;
}

QString installedFile(const QString &name)
{
    const QString own = programFile(name);
    return QFileInfo::exists(own) ? own : executableFolder() + QLatin1Char('/') + name;
}

namespace {

bool holdsBooks(const BookFiles &books, const QString &folder)
{
    for (const QString &name : books.databases)
        if (QFileInfo::exists(folder + QLatin1Char('/') + name))
            return true;
    return false;
}

// Copies one file unless the target exists already; the copy appears under its name only whole.
void copyOnce(const QString &from, const QString &to)
{
    if (QFileInfo::exists(to))
        return;
    const QString part = to + QStringLiteral(".part");
    QFile::remove(part);
    if (!QFile::copy(from, part) || !QFile::rename(part, to)) {
        QFile::remove(part);
        throw FileError(QStringLiteral("无法复制文件：") + from + QStringLiteral(" → ") + to);
    }
}

void copyFolderOnce(const QString &from, const QString &to)
{
    if (!QDir().mkpath(to))
        throw FileError(QStringLiteral("无法创建文件夹：") + to);
    const QDir source(from);
    for (const QFileInfo &entry : source.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)) {
        const QString target = to + QLatin1Char('/') + entry.fileName();
        if (entry.isDir())
            copyFolderOnce(entry.absoluteFilePath(), target);
        else
            copyOnce(entry.absoluteFilePath(), target);
    }
}

} // namespace

QString prepareProgramFolder(const BookFiles &books)
{
    return prepareProgramFolder(books, executableFolder());
}

QString prepareProgramFolder(const BookFiles &books, const QString &old)
{
    const QString folder = programFolder();
    if (!qEnvironmentVariableIsEmpty("TALLBOOK_HOME")) {
        if (!QDir().mkpath(folder))
            throw FileError(QStringLiteral("无法创建文件夹：") + folder);
        return QString();
    }

    QDir().mkpath(QFileInfo(folder).absolutePath());
    const QByteArray native = QFile::encodeName(folder);
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        throw FileError(QStringLiteral("无法创建文件夹：") + folder);
    ::chmod(native.constData(), 0700);

    if (holdsBooks(books, folder) || !holdsBooks(books, old) || QFileInfo(old).canonicalFilePath() == QFileInfo(folder).canonicalFilePath())
        return QString();

    // Settings, layouts and designed templates first, the books last: a copy cut short leaves no
    // books behind, so the next start copies again instead of opening empty ones.
    const QDir source(old);
    for (const QString &name : books.files)
        if (source.exists(name))
            copyOnce(old + QLatin1Char('/') + name, folder + QLatin1Char('/') + name);
    for (const QString &name : books.folders)
        if (source.exists(name))
            copyFolderOnce(old + QLatin1Char('/') + name, folder + QLatin1Char('/') + name);
    for (const QString &name : source.entryList(books.patterns, QDir::Files))
        copyOnce(old + QLatin1Char('/') + name, folder + QLatin1Char('/') + name);
    // A journal left by a copy that ended without closing belongs to the books: SQLite rolls it back.
    for (const QString &name : books.databases) {
        if (!QFileInfo::exists(old + QLatin1Char('/') + name))
            continue;
        for (const QString &side : { QStringLiteral("-journal"), QStringLiteral("-wal") })
            if (QFileInfo::exists(old + QLatin1Char('/') + name + side))
                copyOnce(old + QLatin1Char('/') + name + side, folder + QLatin1Char('/') + name + side);
        copyOnce(old + QLatin1Char('/') + name, folder + QLatin1Char('/') + name);
    }

    return QStringLiteral("账本已从程序所在的文件夹\n%1\n复制到用户数据文件夹\n%2\n以后都在这里记账；原来的文件仍然保留，没有删除。")
        .arg(QDir::toNativeSeparators(old), QDir::toNativeSeparators(folder));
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

// The user id of the process at the other end of a connected local socket; -1 when unknown.
long long peerUid(qintptr fd)
{
    ucred cred {};
    socklen_t size = sizeof(cred);
    if (fd < 0 || ::getsockopt(int(fd), SOL_SOCKET, SO_PEERCRED, &cred, &size) != 0)
        return -1;
    return cred.uid;
}

bool peerIsThisUser(const QLocalSocket &socket)
{
    return peerUid(socket.socketDescriptor()) == (long long)::geteuid();
}

// Sends one request line and waits for one answer line; empty when nobody answers in time, and
// when the answer comes from another user's process, which must not speak for this user's copy.
QByteArray ask(const QString &name, const QByteArray &request, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    QLocalSocket socket;
    socket.connectToServer(name);
    if (!socket.waitForConnected(int(deadline.remainingTime())))
        return {};
    if (!peerIsThisUser(socket))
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

// A folder only this user may enter: a directory (not a link) owned by the user with no right
// for the group or others. With `make`, it is created, and tightened when it is the user's own.
bool isPrivateFolder(const QString &path, bool make)
{
    if (path.isEmpty() || !QDir::isAbsolutePath(path))
        return false;
    const QByteArray native = QFile::encodeName(path);
    if (make) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    struct stat st;
    if (::lstat(native.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
        return false;
    if ((st.st_mode & 077) == 0)
        return true;
    return make && ::chmod(native.constData(), 0700) == 0;
}

// Where the sockets live: the session's runtime folder when it passes the check, else a folder
// of the user's own cache, else a new private folder (then a second copy is kept out by the
// exclusive opening of the books only). The shared temporary folder itself is never used.
QString socketFolder(int nameBytes)
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (isPrivateFolder(runtime, false))
        return QDir::cleanPath(runtime);
    const QString cache = QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation))
                          + QStringLiteral("/tallbook");
    // A socket's path must fit the 108 bytes of its address.
    if (QFile::encodeName(cache).size() + 1 + nameBytes < 100 && isPrivateFolder(cache, true))
        return cache;
    static const QString made = [] {
        QByteArray pattern = "/tmp/tallbook-XXXXXX";
        return ::mkdtemp(pattern.data()) ? QString::fromLatin1(pattern) : QString();
    }();
    return made;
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

    return socketFolder(QFile::encodeName(file).size()) + QLatin1Char('/') + file;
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
                if (!peerIsThisUser(*client)) {
                    client->abort();
                    client->deleteLater();
                    continue;
                }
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
    // Another user's process there is no copy of ours; its socket is taken over like a stale one.
    QLocalSocket peer;
    peer.connectToServer(m_name);
    if (peer.waitForConnected(1000) && peerIsThisUser(peer)) {
        peer.disconnectFromServer();
        return false;
    }
    peer.abort();
    QLocalServer::removeServer(m_name);
    return m_server->listen(m_name);
}
