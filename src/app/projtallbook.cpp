// The program's start: one copy at a time, then the login window, which is the
// application's main window for the whole run.
#include "app/Titles.h"
#include "app/tallbook.h"
#include "app/uniLogin.h"
#include "data/Udataconn.h"
#include "prompt/Prompt.h"
#include "system/System.h"
#include "Errors.h"
#include "widgets/GlobalWindows.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tallbook"));
    Prompt::setApplicationTitle(ApplicationTitle);

    // Dates, month and day names read in Chinese whatever the system's language.
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    // Qt's own buttons (确定, 是, 否) speak Chinese like the rest of the program.
    QTranslator qtTranslator;
    if (qtTranslator.load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        app.installTranslator(&qtTranslator);

    SingleInstance instance(ApplicationTitle);
    if (SecondCopyRefused(instance))
        return 0;
    if (!instance.listen()) {
        Prompt::inform(QStringLiteral("程序已经运行!"));
        return 0;
    }

    // Books of an earlier edition, kept beside the executable, move along once; a folder that
    // cannot be made stops the start before empty books are created elsewhere.
    try {
        const QString note = System::prepareProgramFolder(Udataconn::bookFiles());
        if (!note.isEmpty())
            Prompt::inform(note);
    } catch (const FileError &e) {
        Prompt::error(e.text());
        return 0;
    }

    GlobalWindows::make(frmjxclogin);
    if (!frmjxclogin->databaseReady()) {
        GlobalWindows::tearDown();
        return 0;
    }
    QObject::connect(frmjxclogin, &Tfrmjxclogin::loggedIn, &instance, [&instance] { instance.setPastLogin(true); });
    // The restart message reaches the main window only; at the login window it is not heard.
    QObject::connect(&instance, &SingleInstance::restartRequested, [] {
        if (Frm_dudizuzuva)
            Frm_dudizuzuva->Restart();
    });
    frmjxclogin->show();
    const int rc = app.exec();
    GlobalWindows::tearDown();
    return rc;
}
