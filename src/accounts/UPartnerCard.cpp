// A partner's card as the partner sheet and the quick-add dialog show it.
#include "accounts/UPartnerCard.h"

#include "widgets/Forms.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

using Forms::named;

namespace {

// Makes a named plain-text box at most 44 pixels high in which Tab moves the focus on instead of
// typing a tab, so a memo sits in a Tab walk like a line box.
QPlainTextEdit *memo(QWidget *parent, const char *name)
{
    auto *m = named(new QPlainTextEdit(parent), QString::fromLatin1(name));
    m->setMaximumHeight(44);
    m->setTabChangesFocus(true);
    return m;
}

} // namespace

// Each box gets its object name here, so code that looks boxes up by name finds the same ones on
// both forms. The three parents may be one widget, as the partner sheet passes its entry box for
// all three. The three kind captions stay empty until showKind fills them.
void PartnerCard::build(QWidget *required, QWidget *printed, QWidget *other, bool typedSex)
{
    NameEdit = Forms::lineEdit(required, "EdPeoName");
    TelEdit = Forms::lineEdit(printed, "EdPeoTel");
    MobileEdit = Forms::lineEdit(printed, "EdPeomobil");
    ContactEdit = Forms::lineEdit(printed, "EdPeoContPeoname");
    AddressMemo = memo(printed, "MemoPeoAddr");
    CompanyEdit = Forms::lineEdit(other, "EdPeoCompanyname");
    EmailEdit = Forms::lineEdit(other, "EdPeoEmail");
    FaxEdit = Forms::lineEdit(other, "EdPeofax");
    PostcodeEdit = Forms::lineEdit(other, "EdPeopostcode");
    SalesmanBox = Forms::editCombo(other, QStringLiteral("edPeoywy"));
    WebsiteEdit = Forms::lineEdit(other, "EdPeowww");
    const QStringList sexes{ QStringLiteral("男"), QStringLiteral("女"), QStringLiteral("未知") };
    if (typedSex) {
        // Typed sex: an editable list that offers the three words but keeps whatever is typed; the
        // other branch gives a fixed list holding only the three.
        SexBox = Forms::editCombo(other, QStringLiteral("edpeosex"), 0, sexes);
    } else {
        SexBox = named(new QComboBox(other), QStringLiteral("edpeosex"));
        SexBox->addItems(sexes);
    }
    QQEdit = Forms::lineEdit(other, "EdPeoQQ");
    JobBox = Forms::editCombo(other, QStringLiteral("edpeojob"), 0,
                              { QStringLiteral("负责人"), QStringLiteral("总经理"), QStringLiteral("总裁"), QStringLiteral("书记"),
                                QStringLiteral("局长"), QStringLiteral("处长"), QStringLiteral("主任"), QStringLiteral("项目经理"),
                                QStringLiteral("文员"), QStringLiteral("参谋"), QStringLiteral("其他") });
    NoteMemo = memo(other, "MemoPeoMemo");
    NameLabel = new QLabel(required);
    ContactLabel = new QLabel(printed);
    CompanyLabel = new QLabel(other);
}

// For each box a kind caption is found first, then a fixed caption, which would win if a box had
// both. A fixed caption is made anew in `parent` on every call. A box in neither table reaches the
// grid with a null label.
void PartnerCard::addCaptioned(Forms::CaptionGrid &grid, QWidget *parent, std::initializer_list<QWidget *> boxes) const
{
    const std::pair<QWidget *, const char *> captions[] = {
        { TelEdit, "联系电话" }, { MobileEdit, "手机" }, { EmailEdit, "电子邮箱" }, { FaxEdit, "传真" },
        { PostcodeEdit, "邮编" }, { QQEdit, "QQ/MSN" }, { WebsiteEdit, "网址" },  { SexBox, "性别" },
        { JobBox, "职务" },       { SalesmanBox, "业务员" }, { AddressMemo, "地址" }, { NoteMemo, "备注" },
    };
    const std::pair<QWidget *, QLabel *> kindCaptions[] = { { NameEdit, NameLabel }, { ContactEdit, ContactLabel },
                                                            { CompanyEdit, CompanyLabel } };
    for (QWidget *box : boxes) {
        QLabel *label = nullptr;
        for (const auto &[captioned, kindLabel] : kindCaptions)
            if (captioned == box)
                label = kindLabel;
        for (const auto &[captioned, text] : captions)
            if (captioned == box)
                label = Forms::caption(parent, text);
        grid.add(label, box);
    }
}

// Only the ten line boxes are limited; the memos and the lists take any length. For example, a
// short name stops taking keys at its twentieth character.
void PartnerCard::limitToColumns()
{
    const std::pair<QLineEdit *, int> lengths[] = {
        { NameEdit, 20 }, { ContactEdit, 10 }, { CompanyEdit, 40 }, { TelEdit, 30 }, { MobileEdit, 60 },
        { EmailEdit, 20 }, { FaxEdit, 60 },    { PostcodeEdit, 60 }, { QQEdit, 20 }, { WebsiteEdit, 60 },
    };
    for (const auto &[box, length] : lengths)
        box->setMaxLength(length);
}

// Every value is read as shown, without trimming; a list gives its current text, which for an
// editable one is what was typed.
Partners::Fields PartnerCard::typed() const
{
    Partners::Fields f;
    f.name = NameEdit->text();
    f.contact = ContactEdit->text();
    f.company = CompanyEdit->text();
    f.tel = TelEdit->text();
    f.mobile = MobileEdit->text();
    f.email = EmailEdit->text();
    f.fax = FaxEdit->text();
    f.address = AddressMemo->toPlainText();
    f.postcode = PostcodeEdit->text();
    f.sex = SexBox->currentText();
    f.job = JobBox->currentText();
    f.qq = QQEdit->text();
    f.www = WebsiteEdit->text();
    f.salesman = SalesmanBox->currentText();
    f.memo = NoteMemo->toPlainText();
    return f;
}

void PartnerCard::clearTexts()
{
    for (QLineEdit *e : { NameEdit, ContactEdit, CompanyEdit, TelEdit, MobileEdit, EmailEdit, FaxEdit, PostcodeEdit,
                          QQEdit, WebsiteEdit })
        e->clear();
    AddressMemo->clear();
    NoteMemo->clear();
}

// With kind word "客户" and name caption "名称(必填)" the captions read "客户名称(必填)", "客户姓名" and "客户公司名".
void PartnerCard::showKind(const QString &kindWord, const QString &nameCaption)
{
    NameLabel->setText(kindWord + nameCaption);
    ContactLabel->setText(kindWord + QStringLiteral("姓名"));
    CompanyLabel->setText(kindWord + QStringLiteral("公司名"));
}
