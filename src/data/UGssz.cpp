// The print header window: company name, telephone and address printed on bills and reports.
// Its values live in the settings file and are shown again at each opening.
#include "data/UGssz.h"

#include "data/Usettings.h"
#include "prompt/Guard.h"
#include "widgets/Forms.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

// The window's one shared instance, null until something creates it; ChooseDefaultRange-style
// callers elsewhere reach the window through this pointer.
TFrmGSSZ *FrmGSSZ = nullptr;

// Builds three 320-pixel-wide boxes (edtop1 to edtop3) in a form, a note saying that boxes left
// empty let the print preview set its own header titles, then the 确定 and 取消 row.
TFrmGSSZ::TFrmGSSZ(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmGSSZ"));
    setWindowTitle(QStringLiteral("打印信息设置"));
    auto edit = [this](const char *name) {
        auto *e = Forms::lineEdit(this, name);
        e->setMinimumWidth(320);
        return e;
    };
    CompanyNameEdit = edit("edtop1");
    TelephoneEdit = edit("edtop2");
    AddressEdit = edit("edtop3");
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("单位名称"), CompanyNameEdit);
    form->addRow(QStringLiteral("单位电话"), TelephoneEdit);
    form->addRow(QStringLiteral("单位地址"), AddressEdit);
    auto *note = new QLabel(QStringLiteral("提示：填写以上信息将会在打印中体现，若需在打印预览中自定义修改以上信息标题，则以上内容不填写。"), this);
    note->setWordWrap(true);
    m_okButton = Forms::button(this, "btn1", QStringLiteral("确定"));
    m_cancelButton = Forms::button(this, "spSkinButton11", QStringLiteral("取消"));
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(note);
    layout->addLayout(Forms::buttonRow({ m_okButton, m_cancelButton }));
    Guard::connect(m_okButton, &QPushButton::clicked, this, [this] { OkClick(); });
    Guard::connect(m_cancelButton, &QPushButton::clicked, this, [this] { CancelClick(); });
}

void TFrmGSSZ::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Only shows the program asks for reload the boxes; a spontaneous show, such as the window
    // system restoring a minimized window, keeps whatever the user has typed.
    if (!event->spontaneous())
        Guard::run([this] { FormShow(); });
}

// FormShow and OkClick both walk this list, so a box added here is loaded and saved with no other
// change.
QList<std::pair<const Usettings::TextKey *, QLineEdit *>> TFrmGSSZ::fields() const
{
    return { { &Usettings::top1, CompanyNameEdit }, { &Usettings::top2, TelephoneEdit }, { &Usettings::top3, AddressEdit } };
}

void TFrmGSSZ::FormShow()
{
    const IniFile ini(Usettings::iniPath());
    for (const auto &[key, box] : fields()) {
        // A key that is not stored leaves its box as it was.
        if (ini.valueExists(QString::fromLatin1(key->section), QString::fromLatin1(key->key)))
            box->setText(Usettings::read(ini, *key));
    }
}

void TFrmGSSZ::OkClick()
{
    // Every box is written back, unchanged or empty ones included, before accept closes the window
    // as Accepted.
    IniFile ini(Usettings::iniPath());
    for (const auto &[key, box] : fields())
        Usettings::writeBack(ini, *key, box->text());
    accept();
}

void TFrmGSSZ::CancelClick()
{
    // Closes as Rejected; nothing is written, and the next showing reloads the stored values.
    reject();
}
