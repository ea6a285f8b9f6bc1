// The login window: it prepares the database while it is created, lists the users,
// and hands over to the main window after a good login.
#pragma once

#include <QWidget>

class QComboBox;
class QLineEdit;
class QPushButton;
class QLabel;
class KeyPanel;
class TFrm_dudizuzuva;

class Tfrmjxclogin : public QWidget
{
    Q_OBJECT
public:
    explicit Tfrmjxclogin(QWidget *parent = nullptr);
    ~Tfrmjxclogin() override;

    QComboBox *UserBox;                   // Com_user
    QLineEdit *PasswordEdit;              // Edit_Password
    QPushButton *CancelButton;            // SBCANCEL 取消(Esc)

    // False when the user chose not to start new books in place of an empty file: the program ends.
    bool databaseReady() const { return m_databaseReady; }
    void FormShow();                      // the user list
    void LoginClick();                    // Button_inClick: the login test

    // The registry value that holds the built-in super user's password.
    static QString superUserPassword();

signals:
    void loggedIn();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void buildWindow();
    void bindKeys();
    void prepareDatabase();               // FormCreate
    void CancelClick();                   // SBCANCELClick

    QPushButton *m_loginButton;           // Button_in 确定(Enter)
    KeyPanel *m_keys;
    bool m_databaseReady = true;
};

// The one login window of the run; it is the application's main window.
extern Tfrmjxclogin *frmjxclogin;

class SingleInstance;
// Asks a running copy where it stands; when there is one, shows the message for that case and
// returns true: this copy must end, and the running one is left alone.
bool SecondCopyRefused(const SingleInstance &instance);

// Removes leading and trailing blanks of every kind (control characters, Unicode spaces,
// zero-width characters), as typed names are compared.
QString TrimTyped(const QString &text);
// True when the name shows as 超级用户 once every blank in it is left out.
bool ReadsAsSuperUser(const QString &name);
