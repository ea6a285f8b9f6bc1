// The program folder, the store that stands in for the registry, starting programs,
// and the single-instance rule over a local socket.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

class QLocalServer;

namespace System {

// TALLBOOK_HOME when set, else the user's data folder (dataFolder()). No trailing slash.
QString programFolder();
// Where the books live by default: the application data location (~/.local/share/tallbook),
// so that rebuilding or removing the build folder never takes them along.
QString dataFolder();
// The folder of the executable, where the shipped templates and tools lie.
QString executableFolder();
// programFile(name) when it exists, else the file of that name beside the executable.
QString installedFile(const QString &name);
// programFolder() + "/" + name
QString programFile(const QString &name);
// Full path of the running executable.
QString executablePath();

// What books are made of in a folder, as the program names them: the database files (any one of
// them says the folder holds books), and the files, folders and file patterns that go with them.
struct BookFiles {
    QStringList databases;
    QStringList files;
    QStringList folders;
    QStringList patterns; // "*.x"
};

// Makes the program folder (mode 0700 for the data folder, whose books only the user may read).
// Where it is the data folder and holds no books while the executable's folder does, as earlier
// editions kept them there, copies those books over (nothing is deleted) and returns a note for
// the user; otherwise returns the empty text. Throws FileError when the folder cannot be made.
QString prepareProgramFolder(const BookFiles &books);
// The same with the earlier editions' folder given.
QString prepareProgramFolder(const BookFiles &books, const QString &earlierFolder);

// Starts a program detached; false when it cannot be started (no message).
bool startProgram(const QString &program, const QStringList &args = {});

} // namespace System

// Registry values kept in a settings file of the user's configuration folder
// ($XDG_CONFIG_HOME/<organisation or program>/registry.ini). A key path such as
// "HKEY_LOCAL_MACHINE\\Software\\...\\morvane" is a section, a value name a key.
namespace Registry {
QString storePath();
bool keyExists(const QString &keyPath);
void createKey(const QString &keyPath);                                   // throws FileError when it cannot be written
bool valueExists(const QString &keyPath, const QString &name);
QString readString(const QString &keyPath, const QString &name, const QString &def = QString());
void writeString(const QString &keyPath, const QString &name, const QString &value); // creates the key
bool deleteValue(const QString &keyPath, const QString &name);           // false when there was none
} // namespace Registry

// One copy of the program per program folder at a time. The first copy listens on a local socket
// named after the application title and the folder, in a folder only the user may enter; a later
// copy asks it where it stands and may ask it to restart, and believes only an answer from a
// process of the same user. Copies on other folders run side by side.
class SingleInstance : public QObject
{
    Q_OBJECT
public:
    enum class Peer { None, AtLogin, PastLogin };

    // For the program folder as System::programFolder() gives it now.
    explicit SingleInstance(const QString &name, QObject *parent = nullptr);
    SingleInstance(const QString &name, const QString &programFolder, QObject *parent = nullptr);
    ~SingleInstance() override;

    // The socket's full path; the same for every spelling of one folder (links, "..").
    static QString socketPath(const QString &name, const QString &programFolder);
    QString serverName() const { return m_name; }

    // Asks a running copy where it stands; None when no copy answers.
    Peer probe(int timeoutMs = 2000) const;
    // Starts answering; removes a stale socket left by a crashed copy. False when the name is taken.
    bool listen();
    // What this copy answers to a probe.
    void setPastLogin(bool past) { m_pastLogin = past; }
    bool pastLogin() const { return m_pastLogin; }
    // Sends the restart message to the running copy; false when none answers.
    bool sendRestart(int timeoutMs = 2000) const;

signals:
    void restartRequested();

private:
    QString m_name;
    QLocalServer *m_server = nullptr;
    bool m_pastLogin = false;
};
