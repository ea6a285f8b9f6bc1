// The default record range window of the purchase, sales and transfer lists.
// The settings file is opened afresh at every showing.
#include "data/UJMCSSZ.h"

#include "data/Usettings.h"
#include "prompt/Guard.h"
#include "widgets/GlobalWindows.h"
#include "widgets/Forms.h"

#include <QAction>
#include <QActionGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QVBoxLayout>

TFrmJMCSSZ *FrmJMCSSZ = nullptr;

namespace {
// Purchase and Transfer have their own keys; Sales falls out of the switch to XSCHJL, which is
// also what any value outside the enum gets.
const Usettings::IntKey &keyFor(RangeList list)
{
    switch (list) {
    case RangeList::Purchase:
        return Usettings::CGJHJL;
    case RangeList::Transfer:
        return Usettings::DBJL;
    case RangeList::Sales:
        break;
    }
    return Usettings::XSCHJL;
}
}

TFrmJMCSSZ::TFrmJMCSSZ(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmJMCSSZ"));
    setWindowTitle(QStringLiteral("界面默认显示记录设置"));
    RangeGroup = new QGroupBox(QStringLiteral("请选择界面默认打开时显示的记录范围"), this);
    RangeGroup->setObjectName(QStringLiteral("GPCSJL"));
    auto *items = new QVBoxLayout(RangeGroup);
    // The button's position is the index stored in the settings, 0 to 3, and must match the first
    // four captions of the list menu, which reads the same key.
    for (const char *caption : { "全部记录", "今日记录", "本月记录", "本年记录" }) {
        auto *b = new QRadioButton(QString::fromUtf8(caption), RangeGroup);
        RangeItems << b;
        items->addWidget(b);
    }
    OkButton = Forms::button(this, "BtnOK", QStringLiteral("确定"));
    CancelButton = Forms::button(this, "BtnCancel", QStringLiteral("取消"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(RangeGroup);
    layout->addLayout(Forms::buttonRow({ OkButton, CancelButton }));
    Guard::connect(OkButton, &QPushButton::clicked, this, [this] { OkClick(); });
    Guard::connect(CancelButton, &QPushButton::clicked, this, [this] { reject(); });
}

// With no button checked the result is 0, all records.
int TFrmJMCSSZ::itemIndex() const
{
    for (int i = 0; i < RangeItems.size(); ++i)
        if (RangeItems[i]->isChecked())
            return i;
    return 0;
}

// A stored value outside 0 to 3, for example 5 (去年记录) or -1, checks 全部记录; the group's buttons are
// exclusive, so checking one clears the others.
void TFrmJMCSSZ::setItemIndex(int index)
{
    if (index < 0 || index >= RangeItems.size())
        index = 0;
    RangeItems[index]->setChecked(true);
}

void TFrmJMCSSZ::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        Guard::run([this] { FormShow(); });
}

void TFrmJMCSSZ::FormShow()
{
    setItemIndex(Usettings::read(IniFile(Usettings::iniPath()), keyFor(m_list)));
}

// Only indices 0 to 3 can reach the file from here.
void TFrmJMCSSZ::OkClick()
{
    IniFile ini(Usettings::iniPath());
    Usettings::writeBack(ini, keyFor(m_list), itemIndex());
    accept();
}

bool ChooseDefaultRange(RangeList list)
{
    GlobalWindows::make(FrmJMCSSZ);
    // The list must be set before exec, because showing the window runs FormShow, which reads the
    // key of m_list.
    FrmJMCSSZ->setList(list);
    return FrmJMCSSZ->exec() == QDialog::Accepted;
}

RecordRangeItems::RecordRangeItems(QMenu *menu, RangeList list, const QStringList &names, const QString &defaultCaption,
                                   std::function<void(int)> load)
    : m_menu(menu), m_list(list), m_load(std::move(load))
{
    // The first four captions are the window's four ranges in the same order, so a stored default
    // means the same range in both places.
    const char *const captions[] = { "全部记录", "今日记录", "本月记录", "本年记录", "上月记录", "去年记录" };
    auto *ticks = new QActionGroup(menu);
    // Items 0 to 5 are checkable ranges in one action group; item 6 carries defaultCaption. A
    // names list shorter than seven gives the missing items an empty object name.
    for (int i = 0; i < 7; ++i) {
        QAction *a = menu->addAction(i < 6 ? QString::fromUtf8(captions[i]) : defaultCaption);
        a->setObjectName(names.value(i));
        if (i < 6) {
            a->setCheckable(true);
            ticks->addAction(a);
            // The handler captures this, so the object must outlive the menu's actions and must
            // not move.
            Guard::connect(a, &QAction::triggered, menu, [this, i] { m_load(i); });
        } else {
            // The separator goes just above the seventh item.
            menu->insertSeparator(a);
            Guard::connect(a, &QAction::triggered, menu, [this] { chooseDefault(); });
        }
        m_items << a;
    }
}

int RecordRangeItems::storedIndex() const
{
    return Usettings::read(IniFile(Usettings::iniPath()), keyFor(m_list));
}

void RecordRangeItems::show(int index)
{
    // Index must be 0 to 5; show does no range check, and showDefault clamps before calling.
    m_items[index]->setChecked(true);
    m_load(index);
}

void RecordRangeItems::showDefault()
{
    const int stored = storedIndex();
    // Any stored value outside 0 to 5 shows all records, for example -1 or 6 gives 0.
    show(stored < 0 || stored > 5 ? 0 : stored);
}

void RecordRangeItems::chooseDefault()
{
    // The stored default loses its tick; 确定 ticks the new one.
    const int stored = storedIndex();
    if (stored >= 0 && stored < 6)
        m_items[stored]->setChecked(false);
    // On 取消 the list keeps its rows and no item is reloaded.
    if (ChooseDefaultRange(m_list))
        showDefault();
}
