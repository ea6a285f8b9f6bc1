// The quick-add partner dialog: a customer, supplier or other trading partner added from the
// entry sheets without leaving them.
#include "accounts/UFrmWLDW.h"

#include "data/UPartners.h"
#include "keys/KeyPanel.h"
#include "prompt/Guard.h"
#include "prompt/Prompt.h"
#include "shell/Names.h"
#include "shell/SharedLists.h"
#include "widgets/Forms.h"
#include "widgets/GlobalWindows.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// Created on the first QuickAddPartner call and then reused by every later one.
TFrmWLDW *FrmWLDW = nullptr;

// buildCard must run before the layout is filled, because it creates the three group boxes that
// the layout adds.
TFrmWLDW::TFrmWLDW(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmWLDW"));
    buildCard();
    SaveButton = Forms::button(this, "spSkinButton7", QStringLiteral("保存(Enter)"));
    ExitButton = Forms::button(this, "spSkinButton1", QStringLiteral("退出(Esc)"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_required);
    layout->addWidget(m_printed);
    layout->addWidget(m_other);
    layout->addLayout(Forms::buttonRow({ SaveButton, ExitButton }));
    bindKeys();
    // Enter is the save key (bindKeys); no button takes it as the dialog's default.
    Forms::noAutoDefault(this);
}

void TFrmWLDW::buildCard()
{
    m_required = new QGroupBox(QStringLiteral("必填内容"), this);
    m_printed = new QGroupBox(QStringLiteral("单据打印内容（选填内容）"), this);
    m_other = new QGroupBox(QStringLiteral("其他选填内容"), this);
    Card.build(m_required, m_printed, m_other, false);
    Card.NameEdit->setToolTip(QStringLiteral("可以是人名或公司简称"));

    Forms::CaptionGrid required(new QGridLayout(m_required));
    Card.addCaptioned(required, m_required, { Card.NameEdit });
    Forms::CaptionGrid printed(new QGridLayout(m_printed), 2);
    Card.addCaptioned(printed, m_printed, { Card.TelEdit, Card.MobileEdit, Card.ContactEdit, Card.AddressMemo });
    Forms::CaptionGrid other(new QGridLayout(m_other), 2);
    Card.addCaptioned(other, m_other,
                      { Card.CompanyEdit, Card.EmailEdit, Card.FaxEdit, Card.PostcodeEdit, Card.SalesmanBox, Card.WebsiteEdit,
                        Card.SexBox, Card.QQEdit, Card.JobBox, Card.NoteMemo });
}

// The save and exit buttons are in the panel's list too, so Enter pressed on either one still
// saves instead of clicking it.
void TFrmWLDW::bindKeys()
{
    // Enter anywhere saves, the memos included; Esc leaves without saving.
    auto *keys = new KeyPanel(this);
    keys->addControls(QList<QWidget *>{ Card.NameEdit, Card.TelEdit, Card.MobileEdit, Card.ContactEdit, Card.AddressMemo,
                                        Card.CompanyEdit, Card.EmailEdit, Card.FaxEdit, Card.PostcodeEdit, Card.SalesmanBox,
                                        Card.WebsiteEdit, Card.SexBox, Card.QQEdit, Card.JobBox, Card.NoteMemo, SaveButton,
                                        ExitButton });
    keys->bind(Qt::Key_Return, [this] { SaveClick(); });
    keys->bind(Qt::Key_Escape, [this] { reject(); });
    Guard::connect(SaveButton, &QPushButton::clicked, this, [this] { SaveClick(); });
    Guard::connect(ExitButton, &QPushButton::clicked, this, [this] { reject(); });
}

// Runs prepare on every show, so each exec starts from a blank card with a fresh salesman list,
// whatever the last use left behind.
void TFrmWLDW::showEvent(QShowEvent *event)
{
    Guard::run([this] { prepare(); });
    QDialog::showEvent(event);
}

// Reads PartnerKind and UserDisplayName, so the opener must set both before the dialog is shown.
void TFrmWLDW::prepare()
{
    Card.clearTexts();
    Card.SexBox->setCurrentIndex(-1);
    Card.JobBox->setCurrentIndex(-1);
    Card.JobBox->setEditText(QString());
    Card.SalesmanBox->clear();
    Card.SalesmanBox->addItems(SharedLists::operators());
    Card.SalesmanBox->setEditText(UserDisplayName);
    // Only the super user adds partners in another salesman's name.
    Card.SalesmanBox->setEnabled(UserDisplayName == Names::SuperUser);
    Card.showKind(PartnerKind, QStringLiteral("简称（必填）"));
    Card.NameEdit->setFocus();
}

// Checks run in order: a name that trims to empty, then a name already used within PartnerType,
// then the insert. Each failure returns with the dialog still open and the typed values kept.
void TFrmWLDW::SaveClick()
{
    Partners::Fields f = Card.typed();
    if (f.name.trimmed().isEmpty()) {
        Prompt::inform(PartnerKind + QStringLiteral("名称不能为空！"), QStringLiteral("提示"), this);
        Card.NameEdit->setFocus();
        return;
    }
    if (Partners::NameTaken(f.name, PartnerType)) {
        Prompt::inform(QStringLiteral("该%1简称已被使用,请重新输入另外一个%1简称").arg(PartnerKind),
                       Prompt::applicationTitle(), this);
        return;
    }
    // A salesman the user may not change is the user, whatever the box was made to show.
    if (!Card.SalesmanBox->isEnabled())
        f.salesman = UserDisplayName;
    // When the write fails, the dialog stays open without accepting, and the user can retry or
    // leave with Esc.
    if (!Guard::write([&] { Partners::Insert(f, PartnerType); }))
        return;
    accept();
}

// Returns true only when a partner was saved. The fields are set before exec because the show
// event reads them. A null box skips the list refresh.
bool QuickAddPartner(int partnerType, const QString &userDisplayName, QComboBox *box)
{
    // Kept for the program's life, like the other secondary windows; no sheet owns it.
    GlobalWindows::make(FrmWLDW);
    const QString kind = Partners::KindWord(partnerType);
    FrmWLDW->setWindowTitle(QStringLiteral("新添") + kind);
    FrmWLDW->PartnerType = partnerType;
    FrmWLDW->PartnerKind = kind;
    FrmWLDW->UserDisplayName = userDisplayName;
    if (FrmWLDW->exec() != QDialog::Accepted)
        return false;
    // The card is cleared only on the next show, so after exec it still holds the name that was
    // saved, trimmed here to match the stored entry.
    const QString name = FrmWLDW->Card.NameEdit->text().trimmed();
    if (box) {
        // Refills the box with the partners of this type so the new one is among its items, then
        // selects it by its text.
        FillKeepingText(box, SharedLists::partners(QString::number(partnerType)));
        box->setEditText(name);
    }
    return true;
}
