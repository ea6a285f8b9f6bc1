// The quick-add partner dialog: a customer, supplier or other trading partner added from the
// entry sheets without leaving them.
#include "accounts/UFrmWLDW.h"

#include "accounts/UPartnerCard.h"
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
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

using Forms::named;

TFrmWLDW *FrmWLDW = nullptr;

TFrmWLDW::TFrmWLDW(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmWLDW"));
    auto *required = new QGroupBox(QStringLiteral("必填内容"), this);
    auto *printed = new QGroupBox(QStringLiteral("单据打印内容（选填内容）"), this);
    auto *other = new QGroupBox(QStringLiteral("其他选填内容"), this);
    auto edit = [](QWidget *box, const char *name) { return named(new QLineEdit(box), QString::fromLatin1(name)); };
    auto memo = [](QWidget *box, const char *name) {
        auto *m = named(new QPlainTextEdit(box), QString::fromLatin1(name));
        m->setMaximumHeight(44);
        m->setTabChangesFocus(true);
        return m;
    };
    EdPeoName = edit(required, "EdPeoName");
    EdPeoName->setToolTip(QStringLiteral("可以是人名或公司简称"));
    EdPeoTel = edit(printed, "EdPeoTel");
    EdPeomobil = edit(printed, "EdPeomobil");
    EdPeoContPeoname = edit(printed, "EdPeoContPeoname");
    MemoPeoAddr = memo(printed, "MemoPeoAddr");
    EdPeoCompanyname = edit(other, "EdPeoCompanyname");
    EdPeoEmail = edit(other, "EdPeoEmail");
    EdPeofax = edit(other, "EdPeofax");
    EdPeopostcode = edit(other, "EdPeopostcode");
    edPeoywy = Forms::editCombo(other, QStringLiteral("edPeoywy"));
    EdPeowww = edit(other, "EdPeowww");
    edpeosex = named(new QComboBox(other), QStringLiteral("edpeosex"));
    edpeosex->addItems({ QStringLiteral("男"), QStringLiteral("女"), QStringLiteral("未知") });
    EdPeoQQ = edit(other, "EdPeoQQ");
    edpeojob = Forms::editCombo(other, QStringLiteral("edpeojob"), 0, { QStringLiteral("负责人"), QStringLiteral("总经理"), QStringLiteral("总裁"), QStringLiteral("书记"),
                         QStringLiteral("局长"), QStringLiteral("处长"), QStringLiteral("主任"), QStringLiteral("项目经理"),
                         QStringLiteral("文员"), QStringLiteral("参谋"), QStringLiteral("其他") });
    MemoPeoMemo = memo(other, "MemoPeoMemo");
    NameLabel = new QLabel(required);
    ContactLabel = new QLabel(printed);
    CompanyLabel = new QLabel(other);

    auto place = [](QGridLayout *grid, int row, int col, QLabel *label, QWidget *w) {
        label->setBuddy(w);
        grid->addWidget(label, row, col * 2);
        grid->addWidget(w, row, col * 2 + 1);
    };
    auto caption = [](QWidget *box, const char *text) { return new QLabel(QString::fromUtf8(text), box); };
    auto *g1 = new QGridLayout(required);
    place(g1, 0, 0, NameLabel, EdPeoName);
    auto *g2 = new QGridLayout(printed);
    place(g2, 0, 0, caption(printed, "联系电话"), EdPeoTel);
    place(g2, 0, 1, caption(printed, "手机"), EdPeomobil);
    place(g2, 1, 0, ContactLabel, EdPeoContPeoname);
    place(g2, 1, 1, caption(printed, "地址"), MemoPeoAddr);
    auto *g3 = new QGridLayout(other);
    place(g3, 0, 0, CompanyLabel, EdPeoCompanyname);
    place(g3, 0, 1, caption(other, "电子邮箱"), EdPeoEmail);
    place(g3, 1, 0, caption(other, "传真"), EdPeofax);
    place(g3, 1, 1, caption(other, "邮编"), EdPeopostcode);
    place(g3, 2, 0, caption(other, "业务员"), edPeoywy);
    place(g3, 2, 1, caption(other, "网址"), EdPeowww);
    place(g3, 3, 0, caption(other, "性别"), edpeosex);
    place(g3, 3, 1, caption(other, "QQ/MSN"), EdPeoQQ);
    place(g3, 4, 0, caption(other, "职务"), edpeojob);
    place(g3, 4, 1, caption(other, "备注"), MemoPeoMemo);

    spSkinButton7 = Forms::button(this, "spSkinButton7", QStringLiteral("保存(Enter)"));
    spSkinButton1 = Forms::button(this, "spSkinButton1", QStringLiteral("退出(Esc)"));
    spSkinButton7->setAutoDefault(false);
    spSkinButton1->setAutoDefault(false);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(required);
    layout->addWidget(printed);
    layout->addWidget(other);
    layout->addLayout(Forms::buttonRow({ spSkinButton7, spSkinButton1 }));

    // Enter anywhere saves, the memos included; Esc leaves without saving.
    m_keys = new KeyPanel(this);
    m_keys->addControls(QList<QWidget *>{ EdPeoName, EdPeoTel, EdPeomobil, EdPeoContPeoname, MemoPeoAddr,
                                          EdPeoCompanyname, EdPeoEmail, EdPeofax, EdPeopostcode, edPeoywy, EdPeowww,
                                          edpeosex, EdPeoQQ, edpeojob, MemoPeoMemo, spSkinButton7, spSkinButton1 });
    m_keys->bind(Qt::Key_Return, [this] { Guard::run([this] { spSkinButton7Click(); }); });
    m_keys->bind(Qt::Key_Escape, [this] { reject(); });
    Guard::connect(spSkinButton7, &QPushButton::clicked, this, [this] { spSkinButton7Click(); });
    Guard::connect(spSkinButton1, &QPushButton::clicked, this, [this] { reject(); });
}

void TFrmWLDW::showEvent(QShowEvent *event)
{
    Guard::run([this] { FormShow(); });
    QDialog::showEvent(event);
}

void TFrmWLDW::FormShow()
{
    for (QLineEdit *e : { EdPeoName, EdPeoTel, EdPeomobil, EdPeoContPeoname, EdPeoCompanyname, EdPeoEmail, EdPeofax,
                          EdPeopostcode, EdPeowww, EdPeoQQ })
        e->clear();
    MemoPeoAddr->clear();
    MemoPeoMemo->clear();
    edpeosex->setCurrentIndex(-1);
    edpeojob->setCurrentIndex(-1);
    edpeojob->setEditText(QString());
    edPeoywy->clear();
    edPeoywy->addItems(SharedLists::operators());
    edPeoywy->setEditText(UserDisplayName);
    // Only the super user adds partners in another salesman's name.
    edPeoywy->setEnabled(UserDisplayName == Names::SuperUser);
    NameLabel->setText(PartnerKind + QStringLiteral("简称（必填）"));
    ContactLabel->setText(PartnerKind + QStringLiteral("姓名"));
    CompanyLabel->setText(PartnerKind + QStringLiteral("公司名"));
    EdPeoName->setFocus();
}

void TFrmWLDW::spSkinButton7Click()
{
    Partners::Fields f = TypedPartnerFields(*this);
    if (f.name.trimmed().isEmpty()) {
        Prompt::inform(PartnerKind + QStringLiteral("名称不能为空！"), QStringLiteral("提示"), this);
        EdPeoName->setFocus();
        return;
    }
    if (Partners::NameTaken(f.name, PartnerType)) {
        Prompt::inform(QStringLiteral("该%1简称已被使用,请重新输入另外一个%1简称").arg(PartnerKind),
                       Prompt::applicationTitle(), this);
        return;
    }
    // A salesman the user may not change is the user, whatever the box was made to show.
    if (!edPeoywy->isEnabled())
        f.salesman = UserDisplayName;
    if (!Guard::write([&] { Partners::Insert(f, PartnerType); }))
        return;
    accept();
}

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
    const QString name = FrmWLDW->EdPeoName->text().trimmed();
    if (box) {
        FillKeepingText(box, SharedLists::partners(QString::number(partnerType)));
        box->setEditText(name);
    }
    return true;
}
