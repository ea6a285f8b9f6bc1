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
    RBKJZDYXSOFT = new QGroupBox(QStringLiteral("打开电脑时："), this);
    RBKJZDYXSOFT->setObjectName(QStringLiteral("RBKJZDYXSOFT"));
    Item0 = new QRadioButton(QStringLiteral("开机自动运行软件"), RBKJZDYXSOFT);
    Item1 = new QRadioButton(QStringLiteral("开机不运行软件"), RBKJZDYXSOFT);
    auto *group = new QButtonGroup(this);
    group->addButton(Item0, 0);
    group->addButton(Item1, 1);
    auto *items = new QHBoxLayout(RBKJZDYXSOFT);
    items->addWidget(Item0);
    items->addWidget(Item1);
    Btsure = Forms::button(this, "Btsure", QStringLiteral("确定"));
    Btclose = Forms::button(this, "Btclose", QStringLiteral("取消"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(RBKJZDYXSOFT);
    layout->addLayout(Forms::buttonRow({ Btsure, Btclose }));
    Guard::connect(Btsure, &QPushButton::clicked, this, [this] { BtsureClick(); });
    Guard::connect(Btclose, &QPushButton::clicked, this, [this] { BtcloseClick(); });
}

int TFrmXTSZ::itemIndex() const { return Item1->isChecked() ? 1 : 0; }

void TFrmXTSZ::setItemIndex(int index)
{
    // One of the two is always chosen; a value that names neither is the default choice.
    if (index != 0 && index != 1)
        index = Usettings::RBKJZDYXSOFT.def;
    (index == 1 ? Item1 : Item0)->setChecked(true);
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

void TFrmXTSZ::BtsureClick()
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

void TFrmXTSZ::BtcloseClick()
{
    reject();
}
