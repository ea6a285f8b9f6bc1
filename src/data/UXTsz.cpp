// The system settings window: whether the program starts when the user logs on.
// A failure to write or remove the autostart entry is passed over, as the choice is still kept.
#include "data/UXTsz.h"

#include "data/Usettings.h"
#include "prompt/Guard.h"
#include "system/Autostart.h"
#include "system/System.h"
#include "widgets/Forms.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QVBoxLayout>

TFrmXTSZ *FrmXTSZ = nullptr;

QString TFrmXTSZ::entryName() { return QStringLiteral("tallbook"); }

TFrmXTSZ::TFrmXTSZ(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmXTSZ"));
    setWindowTitle(QStringLiteral("系统设置"));
    m_startBox = Forms::named(new QGroupBox(QStringLiteral("打开电脑时："), this), QStringLiteral("RBKJZDYXSOFT"));
    StartAtLogonRadio = new QRadioButton(QStringLiteral("开机自动运行软件"), m_startBox);
    NoStartRadio = new QRadioButton(QStringLiteral("开机不运行软件"), m_startBox);
    auto *group = new QButtonGroup(this);
    group->addButton(StartAtLogonRadio, 0);
    group->addButton(NoStartRadio, 1);
    auto *items = new QHBoxLayout(m_startBox);
    items->addWidget(StartAtLogonRadio);
    items->addWidget(NoStartRadio);
    m_okButton = Forms::button(this, "Btsure", QStringLiteral("确定"));
    m_cancelButton = Forms::button(this, "Btclose", QStringLiteral("取消"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_startBox);
    layout->addLayout(Forms::buttonRow({ m_okButton, m_cancelButton }));
    Guard::connect(m_okButton, &QPushButton::clicked, this, [this] { OkClick(); });
    Guard::connect(m_cancelButton, &QPushButton::clicked, this, [this] { CancelClick(); });
}

int TFrmXTSZ::itemIndex() const { return NoStartRadio->isChecked() ? 1 : 0; }

void TFrmXTSZ::setItemIndex(int index)
{
    // One of the two is always chosen; a value that names neither is the default choice.
    if (index != 0 && index != 1)
        index = Usettings::RBKJZDYXSOFT.def;
    (index == 1 ? NoStartRadio : StartAtLogonRadio)->setChecked(true);
}

void TFrmXTSZ::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        Guard::run([this] { FormShow(); });
}

void TFrmXTSZ::FormShow()
{
    setItemIndex(Usettings::read(IniFile(Usettings::iniPath()), Usettings::RBKJZDYXSOFT));
}

void TFrmXTSZ::OkClick()
{
    IniFile ini(Usettings::iniPath());
    const int item = itemIndex();
    Usettings::writeBack(ini, Usettings::RBKJZDYXSOFT, item);
    if (item == 0) {
        // The program started at logon must find the same books as this one.
        Autostart::enable(entryName(), QStringLiteral("商店进销存"), Autostart::programCommand());
    } else if (item == 1) {
        Autostart::disable(entryName());
    }
    accept();
}

void TFrmXTSZ::CancelClick()
{
    reject();
}
