// Tests of the program folder, the registry store, program starts
// and the one-copy rule over the local socket.
#include "TestSupport.h"
#include "system/System.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

#include <chrono>
#include <future>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

QString uniqueName()
{
    return QStringLiteral("tallbook-test-%1").arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
}

// A client blocks while it waits, so it runs on its own thread and this one keeps serving.
template<typename F>
auto whileServing(F &&client)
{
    auto result = std::async(std::launch::async, std::forward<F>(client));
    while (result.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready)
        QTest::qWait(5);
    return result.get();
}

} // namespace

class TstSystem : public QObject
{
    Q_OBJECT

private slots:
    void programFolderFollowsEnvironment();
    void startProgramReportsFailure();
    void registryRoundTrip();
    void registryCreatedKeyIsEmpty();
    void registryStoreIsTheOwnersAlone();
    void probeWithoutServer();
    void listenerAnswersWhereItStands();
    void secondListenerIsRefused();
    void staleSocketIsTakenOver();
    void restartMessageEmitsSignal();
    void oneCopyPerProgramFolder();
};

void TstSystem::programFolderFollowsEnvironment()
{
    TestHome home;
    qputenv("TALLBOOK_HOME", (home.path() + QStringLiteral("/sub/../")).toUtf8());
    QCOMPARE(System::programFolder(), QDir::cleanPath(home.path()));
    QCOMPARE(System::programFile(QStringLiteral("a.db")), QDir::cleanPath(home.path()) + QStringLiteral("/a.db"));

    qputenv("TALLBOOK_HOME", QByteArray());
    QCOMPARE(System::programFolder(), QCoreApplication::applicationDirPath());
}

void TstSystem::startProgramReportsFailure()
{
    QVERIFY(!System::startProgram(QStringLiteral("/nonexistent/tallbook-no-such-program")));
    QVERIFY(System::startProgram(QStringLiteral("true")));
}

void TstSystem::registryRoundTrip()
{
    TestHome home;
    const QString key = QStringLiteral("HKEY_LOCAL_MACHINE\\Software\\Tallbook\\Test");
    QVERIFY(Registry::storePath().startsWith(home.configPath() + QLatin1Char('/')));
    QVERIFY(!Registry::keyExists(key));
    QCOMPARE(Registry::readString(key, QStringLiteral("Path"), QStringLiteral("none")), QStringLiteral("none"));

    Registry::writeString(key, QStringLiteral("Path"), QStringLiteral("收银 C:\\x"));
    Registry::writeString(key, QStringLiteral("Other"), QStringLiteral("1"));
    QVERIFY(Registry::keyExists(key));
    QVERIFY(Registry::valueExists(key, QStringLiteral("path")));
    QCOMPARE(Registry::readString(key.toLower(), QStringLiteral("PATH")), QStringLiteral("收银 C:\\x"));

    QVERIFY(!Registry::deleteValue(key, QStringLiteral("Missing")));
    QCOMPARE(Registry::readString(key, QStringLiteral("Other")), QStringLiteral("1"));

    QVERIFY(Registry::deleteValue(key, QStringLiteral("Path")));
    QVERIFY(!Registry::valueExists(key, QStringLiteral("Path")));
    QVERIFY(!Registry::deleteValue(key, QStringLiteral("Path")));
    QVERIFY(Registry::deleteValue(key, QStringLiteral("Other")));
    // A key outlives its last value, as in the registry.
    QVERIFY(Registry::keyExists(key));
}

void TstSystem::registryCreatedKeyIsEmpty()
{
    TestHome home;
    const QString key = QStringLiteral("HKEY_CURRENT_USER\\Software\\Tallbook");
    Registry::createKey(key);
    QVERIFY(Registry::keyExists(key));
    QVERIFY(!Registry::keyExists(key + QStringLiteral("\\Sub")));
    QVERIFY(!Registry::valueExists(key, QStringLiteral("placeholder")));
    QVERIFY(!Registry::deleteValue(key, QStringLiteral("placeholder")));

    Registry::writeString(key, QStringLiteral("A"), QStringLiteral("x"));
    Registry::createKey(key);
    QCOMPARE(Registry::readString(key, QStringLiteral("A")), QStringLiteral("x"));
}

void TstSystem::registryStoreIsTheOwnersAlone()
{
    auto mode = [](const QString &path) {
        struct stat st;
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
    };
    for (bool earlierEdition : { false, true }) {
        TestHome home;
        const QString folder = QFileInfo(Registry::storePath()).absolutePath();
        if (earlierEdition) {
            // A store left readable by everyone is tightened on the next write.
            QVERIFY(QDir().mkpath(folder));
            QFile old(Registry::storePath());
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("[K]\nA=1\n");
            old.close();
            ::chmod(QFile::encodeName(folder).constData(), 0755);
            ::chmod(QFile::encodeName(old.fileName()).constData(), 0644);
        }
        Registry::writeString(QStringLiteral("Software\\K"), QStringLiteral("pw"), QStringLiteral("s3cret"));
        QCOMPARE(mode(folder), 0700);
        QCOMPARE(mode(Registry::storePath()), 0600);
        QCOMPARE(Registry::readString(QStringLiteral("Software\\K"), QStringLiteral("pw")), QStringLiteral("s3cret"));
    }
}

void TstSystem::probeWithoutServer()
{
    TestHome home;
    SingleInstance client(uniqueName());
    QCOMPARE(client.probe(300), SingleInstance::Peer::None);
    QVERIFY(!client.sendRestart(300));
}

void TstSystem::listenerAnswersWhereItStands()
{
    TestHome home;
    const QString name = uniqueName();
    SingleInstance server(name);
    QVERIFY(server.listen());
    SingleInstance client(name);

    QCOMPARE(whileServing([&] { return client.probe(); }), SingleInstance::Peer::AtLogin);
    server.setPastLogin(true);
    QCOMPARE(whileServing([&] { return client.probe(); }), SingleInstance::Peer::PastLogin);
}

void TstSystem::secondListenerIsRefused()
{
    TestHome home;
    const QString name = uniqueName();
    {
        SingleInstance first(name);
        QVERIFY(first.listen());
        SingleInstance second(name);
        QVERIFY(!second.listen());
        // The refused copy must not have removed the first one's socket.
        QCOMPARE(whileServing([&] { return second.probe(); }), SingleInstance::Peer::AtLogin);
    }
    // Once the first copy is gone the name is free again.
    SingleInstance third(name);
    QVERIFY(third.listen());
}

void TstSystem::staleSocketIsTakenOver()
{
    // A bound socket file that nobody listens on, as a crashed copy leaves it.
    TestHome home;
    const QString name = uniqueName();
    SingleInstance server(name);
    const QByteArray path = QFile::encodeName(server.serverName());
    sockaddr_un addr {};
    addr.sun_family = AF_UNIX;
    QVERIFY(size_t(path.size()) < sizeof(addr.sun_path));
    memcpy(addr.sun_path, path.constData(), size_t(path.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    QVERIFY(fd >= 0);
    QCOMPARE(::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof(addr)), 0);
    ::close(fd);
    QVERIFY(QFile::exists(QFile::decodeName(path)));

    QVERIFY(server.listen());
    SingleInstance client(name);
    QCOMPARE(whileServing([&] { return client.probe(); }), SingleInstance::Peer::AtLogin);
}

void TstSystem::restartMessageEmitsSignal()
{
    TestHome home;
    const QString name = uniqueName();
    SingleInstance server(name);
    QVERIFY(server.listen());
    QSignalSpy spy(&server, &SingleInstance::restartRequested);
    SingleInstance client(name);

    QVERIFY(whileServing([&] { return client.sendRestart(); }));
    QTRY_COMPARE(spy.count(), 1);
    // A probe is not a restart.
    QCOMPARE(whileServing([&] { return client.probe(); }), SingleInstance::Peer::AtLogin);
    QTest::qWait(20);
    QCOMPARE(spy.count(), 1);
}

// Copies on two folders run side by side; a second copy on a folder, however its path is spelled,
// reaches the copy already there. The program's own title: a copy running on its build folder
// must not disturb this.
void TstSystem::oneCopyPerProgramFolder()
{
    const QString title = QStringLiteral("商店进销存管理系统");
    TestHome a;
    SingleInstance onA(title);
    QVERIFY(onA.listen());

    TestHome b;
    SingleInstance onB(title);
    QVERIFY(onB.serverName() != onA.serverName());
    QVERIFY(onB.listen());
    onB.setPastLogin(true);

    QTemporaryDir links;
    const QString linkToA = links.filePath(QStringLiteral("a"));
    QVERIFY(QFile::link(a.path(), linkToA));
    qputenv("TALLBOOK_HOME", (linkToA + QStringLiteral("/sub/..")).toUtf8());
    SingleInstance againA(title);
    QCOMPARE(againA.serverName(), onA.serverName());
    QVERIFY(!againA.listen());
    QCOMPARE(whileServing([&] { return againA.probe(); }), SingleInstance::Peer::AtLogin);

    SingleInstance againB(title, b.path());
    QVERIFY(!againB.listen());
    QCOMPARE(whileServing([&] { return againB.probe(); }), SingleInstance::Peer::PastLogin);

    // The socket lives in a folder that only this user may enter.
    const QFileInfo folder(QFileInfo(onA.serverName()).absolutePath());
    QCOMPARE(folder.canonicalFilePath(),
             QFileInfo(QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation)).canonicalFilePath());
    QCOMPARE(folder.ownerId(), ::getuid());
    QCOMPARE(folder.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther
                                     | QFile::WriteOther | QFile::ExeOther),
             QFile::Permissions());
}

QTEST_MAIN(TstSystem)
#include "tst_system.moc"
