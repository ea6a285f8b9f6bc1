// The login window: it prepares the database while it is created, lists the users,
// and hands over to the main window after a good login.
#include "app/uniLogin.h"

#include "app/Titles.h"
#include "shell/Names.h"
#include "app/tallbook.h"
#include "data/U_database.h"
#include "db/Db.h"
#include "keys/KeyPanel.h"
#include "prompt/Guard.h"
#include "prompt/Prompt.h"
#include "system/System.h"
#include "widgets/Forms.h"
#include "widgets/GlobalWindows.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

// Cleared by the destructor only while it still points at the window being destroyed, so another
// window stored here is left in place.
Tfrmjxclogin *frmjxclogin = nullptr;

namespace {
const QString &SuperUser = Names::SuperUser;
const QString SuperUserKey = QStringLiteral("HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\morvane");
const QString SuperUserValue = QStringLiteral("GwyneOdbknuwj");
}

namespace {
// Blanks of every kind: control characters, Unicode spaces (the full-width one among them) and
// the invisible format characters (zero-width space, byte order mark).
bool blank(QChar c)
{
    // Code points up to 0x20 cover the ASCII controls and the plain space; isSpace adds the other
    // Unicode spaces, and Other_Format the invisible marks.
    return c.unicode() <= 0x20 || c.isSpace() || c.category() == QChar::Other_Format;
}
}

// Trims both ends only; blanks inside the text stay. For example, a full-width space, then "abc",
// then a zero-width space gives "abc"; a text of nothing but blanks gives an empty string.
QString TrimTyped(const QString &text)
{
    int begin = 0;
    int end = text.size();
    while (begin < end && blank(text.at(begin)))
        ++begin;
    while (end > begin && blank(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

// Unlike TrimTyped, every blank is dropped wherever it stands, so a name with a space between its
// characters still matches SuperUser.
bool ReadsAsSuperUser(const QString &name)
{
    QString visible;
    for (const QChar c : name)
        if (!blank(c))
            visible += c;
    return visible == SuperUser;
}

bool SecondCopyRefused(const SingleInstance &instance)
{
    // Only PastLogin and AtLogin refuse the start; they differ only in the message shown.
    switch (instance.probe()) {
    case SingleInstance::Peer::PastLogin:
        Prompt::inform(QStringLiteral("该程序已经有一个在运行中！"), QStringLiteral("运行"));
        return true;
    case SingleInstance::Peer::AtLogin:
        Prompt::inform(QStringLiteral("程序已经运行!"));
        return true;
    case SingleInstance::Peer::None:
        break;
    }
    return false;
}

Tfrmjxclogin::Tfrmjxclogin(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmjxclogin"));
    setWindowTitle(ProductTitle);
    // The widgets are built before bindKeys, which hands them to the key panel.
    buildWindow();
    bindKeys();

    // adjustSize gives the window its final size first, so rect() centres the window as it will be
    // shown.
    adjustSize();
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    // Runs after the window is built; the outcome is only kept for databaseReady, not acted on
    // here.
    prepareDatabase();
}

void Tfrmjxclogin::buildWindow()
{
    auto *title = new QLabel(ProductTitle, this);
    QFont big = title->font();
    big.setPointSize(big.pointSize() + 8);
    big.setBold(true);
    title->setFont(big);
    title->setAlignment(Qt::AlignCenter);

    UserBox = Forms::editCombo(this, QStringLiteral("Com_user"), 200);
    PasswordEdit = Forms::lineEdit(this, "Edit_Password");
    PasswordEdit->setEchoMode(QLineEdit::Password);
    auto *grid = new QGridLayout;
    Forms::CaptionGrid pairs(grid);
    pairs.add(Forms::caption(this, "用户名："), UserBox);
    pairs.add(Forms::caption(this, "密  码："), PasswordEdit);

    m_loginButton = Forms::button(this, "Button_in", QStringLiteral("确定(Enter)"));
    CancelButton = Forms::button(this, "SBCANCEL", QStringLiteral("取消(Esc)"));
    auto *hint = new QLabel(QStringLiteral("[ 初始用户：超级用户  不需要密码直接登录]"), this);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(30, 24, 30, 20);
    layout->setSpacing(14);
    layout->addWidget(title);
    layout->addLayout(grid);
    layout->addLayout(Forms::buttonRow({ m_loginButton, CancelButton }));
    layout->addWidget(hint);
}

void Tfrmjxclogin::bindKeys()
{
    Guard::connect(m_loginButton, &QPushButton::clicked, this, [this] { LoginClick(); });
    Guard::connect(CancelButton, &QPushButton::clicked, this, [this] { CancelClick(); });

    m_keys = new KeyPanel(this);
    m_keys->addControls({ UserBox, PasswordEdit, m_loginButton, CancelButton });
    m_keys->bind(Qt::Key_Escape, [this] { CancelClick(); });
    m_keys->bind(Qt::Key_Return, [this] { LoginClick(); });
}

Tfrmjxclogin::~Tfrmjxclogin()
{
    if (frmjxclogin == this)
        frmjxclogin = nullptr;
}

void Tfrmjxclogin::prepareDatabase()
{
    m_databaseReady = U_database::PrepareDatabase();
}

void Tfrmjxclogin::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Only a show the program asks for refills the list; a spontaneous show from the window
    // system, such as a restore, keeps what the user had chosen.
    if (!event->spontaneous())
        Guard::run([this] { FormShow(); });
}

void Tfrmjxclogin::FormShow()
{
    UserBox->clear();
    // The super user is always listed first, so index 0 selects it even when userinfo is empty; a
    // userinfo row with the same name is listed a second time.
    UserBox->addItem(SuperUser);
    Db::Query q(QStringLiteral("SELECT userId FROM userinfo"));
    q.exec();
    while (q.next())
        UserBox->addItem(q.value(0).toString());
    UserBox->setCurrentIndex(0);
    // With the focus on 确定, the preselected super user can log in at once.
    m_loginButton->setFocus();
}

QString Tfrmjxclogin::superUserPassword()
{
    // A store that cannot be written leaves the password empty, as a key that cannot be opened did.
    QString password;
    // The key is created first when it is missing, so the read below targets an existing key.
    Guard::quiet([&] {
        if (!Registry::keyExists(SuperUserKey))
            Registry::createKey(SuperUserKey);
    });
    Guard::quiet([&] { password = Registry::readString(SuperUserKey, SuperUserValue); });
    return password;
}

void Tfrmjxclogin::LoginClick()
{
    const QString name = TrimTyped(UserBox->currentText());
    const QString password = TrimTyped(PasswordEdit->text());

    const bool staff = Db::exists(QStringLiteral("SELECT 1 FROM userinfo WHERE userId = ? AND userPass = ?"),
                                  { name, password });
    // Tried only when no userinfo row matched, so the registry is read only in this case. The name
    // must equal SuperUser exactly after trimming, and the password must equal the stored value,
    // which is empty when it cannot be read.
    const bool super = !staff && name == SuperUser && password == superUserPassword();
    if (!staff && !super) {
        Prompt::inform(QStringLiteral("用户名或密码不正确!请核实后再输入"), ApplicationTitle, this);
        return;
    }

    // The main window is made with the logged-in name before this window goes.
    GlobalWindows::make(Frm_dudizuzuva, name);
    // Without a window manager "maximised" means nothing; the screen's size is the next best.
    if (QScreen *screen = this->screen())
        Frm_dudizuzuva->setGeometry(screen->availableGeometry());
    Frm_dudizuzuva->showMaximized();
    // Hidden, not closed: closeEvent would end the program.
    hide();
    // Emitted last, once the main window is showing and this one is hidden.
    emit loggedIn();
}

void Tfrmjxclogin::CancelClick()
{
    close();
}

void Tfrmjxclogin::closeEvent(QCloseEvent *event)
{
    // The base handler accepts the event, and quit follows in every case, so nothing here keeps
    // the window open.
    QWidget::closeEvent(event);
    // The login window lives for the whole run; closing it ends the program.
    qApp->quit();
}
