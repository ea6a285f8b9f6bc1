// Tests of the program folder, the registry store, program starts
// and the one-copy rule over the local socket.
#include "TestSupport.h"
#include "system/Autostart.h"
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
#include <csignal>
#include <sys/wait.h>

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
    void booksMoveOnceIntoTheDataFolder();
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
    void socketFolderIsTheUsersAlone();
    void anotherUsersAnswerIsNotBelieved();
    void autostartLineKeepsEveryCharacter();
};

void TstSystem::programFolderFollowsEnvironment()
{
    TestHome home;
    qputenv("TALLBOOK_HOME", (home.path() + QStringLiteral("/sub/../")).toUtf8());
    QCOMPARE(System::programFolder(), QDir::cleanPath(home.path()));
    QCOMPARE(System::programFile(QStringLiteral("a.db")), QDir::cleanPath(home.path()) + QStringLiteral("/a.db"));

    // Without it, the user's data folder, never the build folder that a rebuild may wipe.
    QTemporaryDir data;
    qputenv("XDG_DATA_HOME", data.path().toUtf8());
    qputenv("TALLBOOK_HOME", QByteArray());
    QCOMPARE(System::programFolder(), data.path() + QLatin1Char('/') + QCoreApplication::applicationName());
    QVERIFY(System::programFolder() != QCoreApplication::applicationDirPath());
    qunsetenv("XDG_DATA_HOME");
}

void TstSystem::booksMoveOnceIntoTheDataFolder()
{
    auto write = [](const QString &path, const QByteArray &bytes) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    auto read = [](const QString &path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    };
    TestHome home;
    QTemporaryDir data, earlier;
    const System::BookFiles books{ { QStringLiteral("dbOffice.db"), QStringLiteral("dbOffice.mdb") }, { QStringLiteral("filename.ini") },
                                   { QStringLiteral("cknewcolumn") }, { QStringLiteral("*.chm") } };
    qputenv("XDG_DATA_HOME", data.path().toUtf8());

    // TALLBOOK_HOME still decides: nothing is copied into the folder it names.
    write(earlier.filePath(QStringLiteral("dbOffice.db")), "books");
    QCOMPARE(System::prepareProgramFolder(books, earlier.path()), QString());
    QVERIFY(!QFile::exists(home.file(QStringLiteral("dbOffice.db"))));

    qunsetenv("TALLBOOK_HOME");
    const QString folder = System::programFolder();
    // A data folder without books and no books beside the executable: a fresh start, no note.
    {
        QTemporaryDir empty;
        QCOMPARE(System::prepareProgramFolder(books, empty.path()), QString());
        QFileInfo made(folder);
        QVERIFY(made.isDir());
        QCOMPARE(int(made.permissions() & 0x0077), 0); // no right for the group or others
        QDir(folder).removeRecursively();
    }

    write(earlier.filePath(QStringLiteral("filename.ini")), "[Sys]\ntop1=店\n");
    write(earlier.filePath(QStringLiteral("cknewcolumn/cgjh.txt")), "layout");
    write(earlier.filePath(QStringLiteral("jhd.chm")), "designed");
    write(earlier.filePath(QStringLiteral("dbOffice.db-journal")), "journal");
    write(earlier.filePath(QStringLiteral("templates/jhd.chm")), "shipped");
    // A settings file already in the data folder is kept as it is.
    write(folder + QStringLiteral("/filename.ini"), "[Sys]\ntop1=new\n");
    ::chmod(QFile::encodeName(folder).constData(), 0755);

    const QString note = System::prepareProgramFolder(books, earlier.path());
    QVERIFY(note.contains(folder));
    QVERIFY(note.contains(earlier.path()));
    QCOMPARE(read(folder + QStringLiteral("/dbOffice.db")), QByteArray("books"));
    QCOMPARE(read(folder + QStringLiteral("/cknewcolumn/cgjh.txt")), QByteArray("layout"));
    QCOMPARE(read(folder + QStringLiteral("/dbOffice.db-journal")), QByteArray("journal"));
    QCOMPARE(read(folder + QStringLiteral("/jhd.chm")), QByteArray("designed"));
    QCOMPARE(read(folder + QStringLiteral("/filename.ini")), QByteArray("[Sys]\ntop1=new\n"));
    QVERIFY(!QFile::exists(folder + QStringLiteral("/templates")));
    QVERIFY(!QFile::exists(folder + QStringLiteral("/dbOffice.db.part")));
    QCOMPARE(int(QFileInfo(folder).permissions() & 0x0077), 0);
    // Nothing is taken from the earlier folder.
    QCOMPARE(read(earlier.filePath(QStringLiteral("dbOffice.db"))), QByteArray("books"));
    QCOMPARE(read(earlier.filePath(QStringLiteral("jhd.chm"))), QByteArray("designed"));

    // Once the data folder holds books, later starts copy nothing and say nothing.
    write(folder + QStringLiteral("/dbOffice.db"), "kept since");
    QCOMPARE(System::prepareProgramFolder(books, earlier.path()), QString());
    QCOMPARE(read(folder + QStringLiteral("/dbOffice.db")), QByteArray("kept since"));

    // Tools and shipped files are found beside the executable unless the program folder has them.
    QCOMPARE(System::installedFile(QStringLiteral("WNL")), QCoreApplication::applicationDirPath() + QStringLiteral("/WNL"));
    write(folder + QStringLiteral("/WNL"), "");
    QCOMPARE(System::installedFile(QStringLiteral("WNL")), folder + QStringLiteral("/WNL"));
    qunsetenv("XDG_DATA_HOME");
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
    QCOMPARE(folder.ownerId(), ::getuid());
    QCOMPARE(folder.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther
                                     | QFile::WriteOther | QFile::ExeOther),
             QFile::Permissions());
}

namespace {

// Runs with the runtime and cache folders pointed elsewhere and puts them back afterwards.
struct SessionFolders {
    QByteArray runtime = qgetenv("XDG_RUNTIME_DIR"), cache = qgetenv("XDG_CACHE_HOME");
    bool hadRuntime = qEnvironmentVariableIsSet("XDG_RUNTIME_DIR"), hadCache = qEnvironmentVariableIsSet("XDG_CACHE_HOME");
    ~SessionFolders()
    {
        hadRuntime ? qputenv("XDG_RUNTIME_DIR", runtime) : qunsetenv("XDG_RUNTIME_DIR");
        hadCache ? qputenv("XDG_CACHE_HOME", cache) : qunsetenv("XDG_CACHE_HOME");
    }
};

int modeOf(const QString &path)
{
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
}

uid_t ownerOf(const QString &path)
{
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_uid : uid_t(-1);
}

constexpr uid_t Nobody = 65534;

} // namespace

// A runtime or cache folder that another user made, or that others may enter, never holds the
// socket: another user could answer in the name of this user's copy and keep it out of its books.
void TstSystem::socketFolderIsTheUsersAlone()
{
    SessionFolders restore;
    TestHome home;
    const bool root = ::geteuid() == 0;
    struct Case {
        const char *what;
        int runtimeMode;
        bool runtimeOthers;  // the runtime folder belongs to another user
        bool cacheOthers;    // so does the cache folder's tallbook folder
    };
    const Case cases[] = {
        { "runtime folder open to all", 0777, false, false },
        { "runtime folder of another user", 0700, true, false },
        { "runtime and cache folders of another user", 0700, true, true },
        { "no runtime folder", -1, false, false },
    };
    for (const Case &c : cases) {
        if ((c.runtimeOthers || c.cacheOthers) && !root)
            continue;  // only root can hand a folder to another user
        QTemporaryDir runtime, cache;
        if (c.runtimeMode < 0) {
            qunsetenv("XDG_RUNTIME_DIR");
        } else {
            ::chmod(QFile::encodeName(runtime.path()).constData(), mode_t(c.runtimeMode));
            if (c.runtimeOthers)
                QVERIFY(::chown(QFile::encodeName(runtime.path()).constData(), Nobody, Nobody) == 0);
            qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
        }
        // The cache's own folder exists already, left open by hand.
        const QString ours = cache.path() + QStringLiteral("/tallbook");
        QVERIFY(QDir().mkpath(ours));
        ::chmod(QFile::encodeName(ours).constData(), 0755);
        if (c.cacheOthers)
            QVERIFY(::chown(QFile::encodeName(ours).constData(), Nobody, Nobody) == 0);
        qputenv("XDG_CACHE_HOME", cache.path().toUtf8());

        SingleInstance instance(uniqueName());
        const QString folder = QFileInfo(instance.serverName()).absolutePath();
        QVERIFY2(folder != runtime.path(), c.what);
        QCOMPARE(ownerOf(folder), ::geteuid());
        QCOMPARE(modeOf(folder), 0700);
        if (!c.cacheOthers)
            QCOMPARE(folder, ours);
        QVERIFY2(instance.listen(), c.what);
    }
}

// A process of another user listening on the socket's path (as the folder's own check would have
// kept out) answers as a copy past its login; the answer is not believed and its name is taken over.
void TstSystem::anotherUsersAnswerIsNotBelieved()
{
    if (::geteuid() != 0)
        QSKIP("needs root to run a listener under another user id");
    SessionFolders restore;
    TestHome home;
    QTemporaryDir runtime;
    qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
    const QString name = uniqueName();
    SingleInstance client(name);
    QCOMPARE(QFileInfo(client.serverName()).absolutePath(), runtime.path());

    const QByteArray path = QFile::encodeName(client.serverName());
    sockaddr_un addr {};
    addr.sun_family = AF_UNIX;
    QVERIFY(size_t(path.size()) < sizeof(addr.sun_path));
    memcpy(addr.sun_path, path.constData(), size_t(path.size()));
    int ready[2];
    QVERIFY(::pipe(ready) == 0);
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        // Only system calls here: the child of a threaded process.
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof(addr)) != 0 || ::setgid(Nobody) != 0
            || ::setuid(Nobody) != 0 || ::listen(fd, 4) != 0)
            ::_exit(1);
        (void)!::write(ready[1], "r", 1);
        for (;;) {
            const int c = ::accept(fd, nullptr, nullptr);
            if (c < 0)
                ::_exit(0);
            char buf[64];
            (void)!::read(c, buf, sizeof buf);
            (void)!::write(c, "main\n", 5);
            ::close(c);
        }
    }
    ::close(ready[1]);
    char byte = 0;
    const bool listening = ::read(ready[0], &byte, 1) == 1;
    ::close(ready[0]);
    struct Reap {
        pid_t pid;
        ~Reap()
        {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    } reap{ child };
    QVERIFY(listening);

    QCOMPARE(client.probe(1000), SingleInstance::Peer::None);
    QVERIFY(!client.sendRestart(1000));
    SingleInstance owner(name);
    QVERIFY(owner.listen());
    QCOMPARE(whileServing([&] { return client.probe(); }), SingleInstance::Peer::AtLogin);
}

namespace {

// How a desktop reads an Exec value: the string escapes first, then the quoting, then field codes.
QStringList readExec(const QString &value)
{
    QString text;
    for (int i = 0; i < value.size(); ++i) {
        if (value[i] == QLatin1Char('\\') && i + 1 < value.size()) {
            const QChar n = value[++i];
            text += n == QLatin1Char('s') ? QStringLiteral(" ") : n == QLatin1Char('n') ? QStringLiteral("\n")
                  : n == QLatin1Char('t') ? QStringLiteral("\t") : n == QLatin1Char('r') ? QStringLiteral("\r")
                  : QString(n);
        } else {
            text += value[i];
        }
    }
    QStringList argv;
    QString arg;
    bool inArg = false, quoted = false;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == QLatin1Char('\\') && i + 1 < text.size() && QStringLiteral("\"`$\\").contains(text[i + 1]))
                arg += text[++i];
            else if (c == QLatin1Char('"'))
                quoted = false;
            else
                arg += c;
        } else if (c == QLatin1Char(' ')) {
            if (inArg)
                argv.append(arg);
            arg.clear();
            inArg = false;
        } else if (c == QLatin1Char('"')) {
            quoted = inArg = true;
        } else {
            // An unquoted reserved character would make the line invalid.
            if (QStringLiteral("\t\n\"'\\><~|&;$*?#()`").contains(c))
                return { QStringLiteral("<invalid>") };
            arg += c;
            inArg = true;
        }
    }
    if (quoted)
        return { QStringLiteral("<unterminated>") };
    if (inArg)
        argv.append(arg);
    for (QString &a : argv) {
        QString out;
        for (int i = 0; i < a.size(); ++i) {
            if (a[i] == QLatin1Char('%')) {
                if (i + 1 < a.size() && a[i + 1] == QLatin1Char('%'))
                    out += a[++i];
                else
                    return { QStringLiteral("<field code>") };
            } else {
                out += a[i];
            }
        }
        a = out;
    }
    return argv;
}

} // namespace

// A program folder holding the characters a desktop entry treats specially starts the program on
// the same books; the configuration folder, which holds the password, travels along.
void TstSystem::autostartLineKeepsEveryCharacter()
{
    QCOMPARE(Autostart::execLine({ QStringLiteral("env"), QStringLiteral("TALLBOOK_HOME=/a b/%x\"$y\\z`w") }),
             QStringLiteral("\"env\" \"TALLBOOK_HOME=/a b/%%x\\\\\"\\\\$y\\\\\\\\z\\\\`w\""));
    const QStringList folders = {
        QStringLiteral("/home/店主/账本 2024"), QStringLiteral("/data/100%"), QStringLiteral("/d/\"q\""),
        QStringLiteral("/d/$HOME"), QStringLiteral("/d/back\\slash"), QStringLiteral("/d/`id`"),
        QStringLiteral("/d/it's;a&b|c"), QStringLiteral("/d/tab\there"), QStringLiteral("/d/a=b"),
        QStringLiteral("/d/%f %U"),
    };
    for (const QString &folder : folders) {
        const QStringList argv{ QStringLiteral("env"), QStringLiteral("TALLBOOK_HOME=") + folder, folder + QStringLiteral("/tallbook") };
        QCOMPARE(readExec(Autostart::execLine(argv)), argv);
    }

    TestHome home;
    QTemporaryDir weird(QDir::tempPath() + QStringLiteral("/书 100%\"$x\\-XXXXXX"));
    qputenv("TALLBOOK_HOME", weird.path().toUtf8());
    const QStringList command = Autostart::programCommand();
    QCOMPARE(command.first(), QStringLiteral("env"));
    QVERIFY(command.contains(QStringLiteral("TALLBOOK_HOME=") + weird.path()));
    QVERIFY(command.contains(QStringLiteral("XDG_CONFIG_HOME=") + home.configPath()));
    QCOMPARE(command.last(), QCoreApplication::applicationFilePath());

    QVERIFY(Autostart::enable(QStringLiteral("tallbook-test"), QStringLiteral("商店\n进销存"), command));
    QFile entry(Autostart::entryPath(QStringLiteral("tallbook-test")));
    QVERIFY(entry.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(entry.readAll()).split(QLatin1Char('\n'));
    QVERIFY(lines.contains(QStringLiteral("Name=商店\\n进销存")));
    const auto exec = std::find_if(lines.begin(), lines.end(), [](const QString &l) { return l.startsWith(QStringLiteral("Exec=")); });
    QVERIFY(exec != lines.end());
    QCOMPARE(readExec(exec->mid(5)), command);
}

QTEST_MAIN(TstSystem)
#include "tst_system.moc"
