// The mass SMS window: ticks of the partners of one kind, the phone list they fill, the message
// with its signature and its byte limit, sending in batches of 200 with a log line each, and
// the page of the SMS account with its registration panel.
#include "sms/UQFDXPT.h"

#include "data/Usettings.h"
#include "db/Db.h"
#include "grid/DataGrid.h"
#include "grid/GridColumns.h"
#include "prompt/Guard.h"
#include "prompt/Prompt.h"
#include "shell/SheetHost.h"
#include "sms/SmsGateway.h"
#include "sms/UCYDX.h"
#include "sms/USmsText.h"
#include "system/System.h"
#include "widgets/Forms.h"
#include "widgets/GlobalWindows.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QDateEdit>
#include <QDir>
#include <QEventLoop>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTimeEdit>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

TFrmQFDXPT *FrmQFDXPT = nullptr;

namespace {

const QString SelectAllCaption = QStringLiteral("全部选中");
const QString UnselectAllCaption = QStringLiteral("取消全部");
const QString NetworkText = QStringLiteral("请检查网络连接！");
const QString IdleStatus = QStringLiteral("    ");

// The phone list: typing and pasting work, but nothing leaves it: no copy, no cut, no drag,
// no selection for a middle-click paste, no context menu.
class NoCopyEdit : public QPlainTextEdit
{
public:
    explicit NoCopyEdit(QWidget *parent) : QPlainTextEdit(parent) { setContextMenuPolicy(Qt::NoContextMenu); }

protected:
    void keyPressEvent(QKeyEvent *e) override
    {
        if (e->matches(QKeySequence::Copy) || e->matches(QKeySequence::Cut)) {
            e->accept();
            return;
        }
        QPlainTextEdit::keyPressEvent(e);
    }
    QMimeData *createMimeDataFromSelection() const override { return new QMimeData; }
};

// A multi-line box that keeps at most `max` characters, as the original's memo did.
void limitLength(QPlainTextEdit *edit, int max)
{
    QObject::connect(edit, &QPlainTextEdit::textChanged, edit, [edit, max] {
        const QString text = edit->toPlainText();
        if (text.size() <= max)
            return;
        QTextCursor cursor = edit->textCursor();
        const int position = qMin(cursor.position(), max);
        edit->setPlainText(text.left(max));
        cursor = edit->textCursor();
        cursor.setPosition(position);
        edit->setTextCursor(cursor);
    });
}

QGroupBox *radioGroup(QWidget *parent, const char *name, const QString &title, const QStringList &items,
                      QButtonGroup *&group)
{
    auto *box = Forms::named(new QGroupBox(title, parent), QString::fromLatin1(name));
    auto *row = new QHBoxLayout(box);
    group = new QButtonGroup(box);
    for (int i = 0; i < items.size(); ++i) {
        auto *radio = new QRadioButton(items.at(i), box);
        group->addButton(radio, i);
        row->addWidget(radio);
    }
    row->addStretch();
    return box;
}

QLabel *note(const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setWordWrap(true);
    return l;
}

QLineEdit *captioned(QFormLayout *form, QWidget *parent, const char *name, const QString &caption)
{
    auto *edit = Forms::named(new QLineEdit(parent), QString::fromLatin1(name));
    auto *label = new QLabel(caption, parent);
    label->setBuddy(edit);
    form->addRow(label, edit);
    return edit;
}

void defaultPause(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

TFrmQFDXPT::TFrmQFDXPT(QWidget *parent) : QDialog(parent), m_pause(defaultPause)
{
    setObjectName(QStringLiteral("FrmQFDXPT"));
    setWindowTitle(QStringLiteral("群发短信"));
    resize(1000, 660);

    // Partner filter and list.
    auto *filter = new QGroupBox(QStringLiteral("请过滤选择会员"), this);
    RBGLHY = radioGroup(filter, "RBGLHY", QString(),
                        { QStringLiteral("按客户"), QStringLiteral("按供货商"), QStringLiteral("按往来单位") }, kindGroup);
    btnqbhq = Forms::button(filter, "btnqbhq", SelectAllCaption);
    auto *filterRow = new QHBoxLayout(filter);
    filterRow->addWidget(RBGLHY, 1);
    filterRow->addWidget(new QLabel(QStringLiteral("提示:手机号码必须为11位"), filter));
    filterRow->addWidget(btnqbhq);
    DBKH = Forms::named(new DataGrid(this), QStringLiteral("DBKH"));

    // Numbers.
    auto *phoneBox = new QGroupBox(QStringLiteral("手机号码"), this);
    Edt_Sms_Phone = Forms::named(new NoCopyEdit(phoneBox), QStringLiteral("Edt_Sms_Phone"));
    Edt_Sms_Phone->setAccessibleName(QStringLiteral("手机号码"));
    EDCF = Forms::named(new QLineEdit(phoneBox), QStringLiteral("EDCF"));
    EDCF->setVisible(false);
    auto *phoneLayout = new QVBoxLayout(phoneBox);
    phoneLayout->addWidget(Edt_Sms_Phone);
    phoneLayout->addWidget(note(QStringLiteral("若有多个手机号,手机号码之间用逗号分隔。"), phoneBox));
    phoneLayout->addWidget(EDCF);

    // Message and signature.
    auto *messageBox = new QGroupBox(QStringLiteral("短信内容"), this);
    Edt_Sms_Cont = Forms::named(new QPlainTextEdit(messageBox), QStringLiteral("Edt_Sms_Cont"));
    Edt_Sms_Cont->setAccessibleName(QStringLiteral("短信内容"));
    limitLength(Edt_Sms_Cont, MessageMaxLength);
    Edqm = Forms::named(new QLineEdit(messageBox), QStringLiteral("Edqm"));
    auto *signatureLabel = new QLabel(QStringLiteral("签名(公司名称)"), messageBox);
    signatureLabel->setBuddy(Edqm);
    btnCommonTexts = Forms::button(messageBox, "btnCYDX", QStringLiteral("常用短信"));
    cButton_in = Forms::button(messageBox, "cButton_in", QStringLiteral("加入常用短信"));
    btnClose = Forms::button(messageBox, "btnClose", QStringLiteral("关闭"));
    auto *signatureRow = new QHBoxLayout;
    signatureRow->addWidget(signatureLabel);
    signatureRow->addWidget(Edqm, 1);
    auto *messageLayout = new QVBoxLayout(messageBox);
    messageLayout->addWidget(Edt_Sms_Cont, 1);
    messageLayout->addLayout(signatureRow);
    messageLayout->addLayout(Forms::buttonRow({ btnCommonTexts, cButton_in, btnClose }));

    // Sending.
    auto *sendBox = new QGroupBox(this);
    Lzt = Forms::named(new QLabel(IdleStatus, sendBox), QStringLiteral("Lzt"));
    RGIFgsfs = radioGroup(sendBox, "RGIFgsfs", QString(), { QStringLiteral("即时发送"), QStringLiteral("定时发送") },
                          sendGroup);
    timePanel = Forms::named(new QWidget(sendBox), QStringLiteral("PanelTime"));
    TDate = Forms::named(new QDateEdit(timePanel), QStringLiteral("TDate"));
    TDate->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    TDate->setCalendarPopup(true);
    TTIME = Forms::named(new QTimeEdit(timePanel), QStringLiteral("TTIME"));
    TTIME->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    auto *timeLabel = new QLabel(QStringLiteral("定时发送时间"), timePanel);
    timeLabel->setBuddy(TDate);
    auto *timeRow = new QHBoxLayout(timePanel);
    timeRow->setContentsMargins(0, 0, 0, 0);
    timeRow->addWidget(timeLabel);
    timeRow->addWidget(TDate);
    timeRow->addWidget(TTIME);
    timeRow->addStretch();
    btnSend = Forms::button(sendBox, "btnSend", QStringLiteral("发送短信"));
    btnBalance = Forms::button(sendBox, "btnBalance", QStringLiteral("查询余额"));
    auto *sendLayout = new QVBoxLayout(sendBox);
    sendLayout->addWidget(Lzt);
    sendLayout->addWidget(RGIFgsfs);
    sendLayout->addWidget(timePanel);
    sendLayout->addLayout(Forms::buttonRow({ btnSend, btnBalance }));

    // Bottom pages: the send log and the account.
    pages = Forms::named(new QTabWidget(this), QStringLiteral("PageControl1"));
    ListBox_SendSms_Msg = Forms::named(new QListWidget(pages), QStringLiteral("ListBox_SendSms_Msg"));
    pages->addTab(ListBox_SendSms_Msg, QStringLiteral("发送的短信记录 "));

    auto *accountPage = new QWidget(pages);
    auto *accountForm = new QFormLayout;
    Edt_SN = captioned(accountForm, accountPage, "Edt_SN", QStringLiteral("卡号:"));
    Edt_SN_PWD = captioned(accountForm, accountPage, "Edt_SN_PWD", QStringLiteral("密码:"));
    Edt_SN_PWD->setEchoMode(QLineEdit::Password);
    btzc = Forms::button(accountPage, "btzc", QStringLiteral("注册"));
    btzx = Forms::button(accountPage, "btzx", QStringLiteral("注销"));
    auto *accountLeft = new QVBoxLayout;
    accountLeft->addLayout(accountForm);
    accountLeft->addLayout(Forms::buttonRow({ btzc, btzx }));
    accountLeft->addWidget(note(QStringLiteral("1，短信群发，可以给会员群发促销短信等；接口由国内最大的移动信息平台服务商提供，发送质量高，价格实惠"),
                                accountPage));
    accountLeft->addWidget(note(QStringLiteral("如需换电脑发短信，需再原来的电脑上点“注销”按钮，再到新电脑重新点“注册”按钮即可发送"),
                                accountPage));
    accountLeft->addWidget(note(QStringLiteral("2，开通或充值短信账户，请与软件供应商联系；使用本机短信猫发送时不需要卡号。"), accountPage));
    accountLeft->addStretch();

    // Two columns of boxes, so the panel keeps the window within the screen.
    plxx = Forms::named(new QGroupBox(QStringLiteral("请输入您的信息"), accountPage), QStringLiteral("plxx"));
    QFormLayout *regLeft = new QFormLayout, *regRight = new QFormLayout;
    Edt_EntName = captioned(regLeft, plxx, "Edt_EntName", QStringLiteral("企业名称"));
    Edt_LinkName = captioned(regRight, plxx, "Edt_LinkName", QStringLiteral("联系人"));
    Edt_LinkPhone = captioned(regLeft, plxx, "Edt_LinkPhone", QStringLiteral("电话"));
    Edt_LinkMobile = captioned(regRight, plxx, "Edt_LinkMobile", QStringLiteral("手机"));
    Edt_Email = captioned(regLeft, plxx, "Edt_Email", QStringLiteral("电子邮件"));
    Edt_PostCode = captioned(regRight, plxx, "Edt_PostCode", QStringLiteral("邮编"));
    auto *addressRow = new QFormLayout;
    Edt_Address = captioned(addressRow, plxx, "Edt_Address", QStringLiteral("公司地址"));
    Btn_Reg = Forms::button(plxx, "Btn_Reg", QStringLiteral("注册"));
    BTCANCEL = Forms::button(plxx, "BTCANCEL", QStringLiteral("取消"));
    auto *regColumns = new QHBoxLayout;
    regColumns->addLayout(regLeft);
    regColumns->addLayout(regRight);
    auto *regLayout = new QVBoxLayout(plxx);
    regLayout->addLayout(regColumns);
    regLayout->addLayout(addressRow);
    regLayout->addLayout(Forms::buttonRow({ Btn_Reg, BTCANCEL }));
    plxx->setVisible(false);

    auto *accountLayout = new QHBoxLayout(accountPage);
    accountLayout->addLayout(accountLeft, 1);
    accountLayout->addWidget(plxx, 1);
    // The account page scrolls when the window is low, so the window fits a small screen.
    auto *accountScroll = new QScrollArea(pages);
    accountScroll->setFrameShape(QFrame::NoFrame);
    accountScroll->setWidgetResizable(true);
    accountScroll->setWidget(accountPage);
    pages->addTab(accountScroll, QStringLiteral("卡号注册"));

    auto *hints = note(QStringLiteral("温馨提示：\n"
                                      "1.每条短信长度(内容+签名)不能超过65字,否则按多条计算费用,最大长度为500字,短信平台会根据实际通道自动拆分,计费以实际拆分条数为准。\n"
                                      "2.根据短信提供商的服务器繁忙程度不同，接收的短信会有一定的延时，无需重复发送。另如遇重大节假日（如五一，国庆，元旦，春节等) 请提前2-3天发送，避免通道繁忙拥堵，遇到延迟。"),
                       this);

    auto *left = new QVBoxLayout;
    left->addWidget(filter);
    left->addWidget(DBKH, 1);
    auto *right = new QVBoxLayout;
    right->addWidget(phoneBox, 2);
    right->addWidget(messageBox, 2);
    right->addWidget(sendBox);
    auto *top = new QHBoxLayout;
    top->addLayout(left, 1);
    top->addLayout(right, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top, 3);
    layout->addWidget(pages, 2);
    layout->addWidget(hints);

    // The account page, with its registration panel open, needs more height than the send log:
    // while it shows, the sending hints (they are about sending) make way, and the partner list
    // and the message boxes above give up what it still lacks.
    // Back on the send log the window takes the height it had there, as showing the hints again
    // would otherwise grow it past the screen.
    connect(pages, &QTabWidget::currentChanged, this, [this, accountPage, hints, logHeight = 0](int index) mutable {
        const bool account = index == 1;
        if (account && hints->isVisible())
            logHeight = height();
        hints->setVisible(!account);
        int need = 0;
        if (account) {
            const QMargins m = accountPage->layout()->contentsMargins();
            need = plxx->sizeHint().height() + m.top() + m.bottom() + pages->tabBar()->sizeHint().height()
                + 2 * pages->style()->pixelMetric(QStyle::PM_DefaultFrameWidth);
        }
        pages->setMinimumHeight(need);
        if (!account && logHeight > 0) {
            this->layout()->activate();
            resize(width(), std::max(logHeight, minimumSizeHint().height()));
        }
    });

    DBKH->setSortOnTitleClick(true);
    // Only a mouse click ticks a row; moving through the list with the keys does not.
    Guard::connect(DBKH->view(), &QAbstractItemView::clicked, this,
            [this](const QModelIndex &index) { DBKHCellClick(index.row()); });
    Guard::connect(kindGroup, &QButtonGroup::idClicked, this, [this] { RBGLHYClick(); });
    Guard::connect(sendGroup, &QButtonGroup::idClicked, this, [this] { RGIFgsfsClick(); });
    Guard::connect(btnqbhq, &QPushButton::clicked, this, [this] { btnqbhqClick(); });
    Guard::connect(btnSend, &QPushButton::clicked, this, [this] { SendClick(); });
    Guard::connect(btnBalance, &QPushButton::clicked, this, [this] { BalanceClick(); });
    Guard::connect(btnCommonTexts, &QPushButton::clicked, this, [this] { CommonTextsClick(); });
    Guard::connect(cButton_in, &QPushButton::clicked, this, [this] { cButton_inClick(); });
    Guard::connect(btnClose, &QPushButton::clicked, this, [this] { reject(); });
    Guard::connect(btzc, &QPushButton::clicked, this, [this] { btzcClick(); });
    Guard::connect(btzx, &QPushButton::clicked, this, [this] { btzxClick(); });
    Guard::connect(Btn_Reg, &QPushButton::clicked, this, [this] { Btn_RegClick(); });
    Guard::connect(BTCANCEL, &QPushButton::clicked, this, [this] { BTCANCELClick(); });
}

TFrmQFDXPT::~TFrmQFDXPT() = default;

void TFrmQFDXPT::setGateway(std::shared_ptr<Sms::Gateway> gateway)
{
    m_gateway = std::move(gateway);
    m_gatewayGiven = m_gateway != nullptr;
}

QDateTime TFrmQFDXPT::now() const
{
    return m_clock ? m_clock() : QDateTime::currentDateTime();
}

void TFrmQFDXPT::reject()
{
    // A send under way finishes its batches before the window may close.
    if (!m_sending)
        QDialog::reject();
}

void TFrmQFDXPT::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        Guard::run([this] { FormShow(); });
}

void TFrmQFDXPT::FormShow()
{
    plxx->setVisible(false);
    EDCF->clear();
    const QDateTime current = now();
    TDate->setDate(current.date());
    TTIME->setTime(QTime(current.time().hour(), current.time().minute(), current.time().second()));
    setKindIndex(0);
    setSendIndex(0);
    pages->setCurrentIndex(0);
    LoadAccount();
}

void TFrmQFDXPT::setKindIndex(int index)
{
    kindGroup->button(index)->setChecked(true);
    RBGLHYClick();
}

void TFrmQFDXPT::setSendIndex(int index)
{
    sendGroup->button(index)->setChecked(true);
    RGIFgsfsClick();
}

void TFrmQFDXPT::RBGLHYClick()
{
    // The ticks of the last kind are cleared; a refusal is said, and the new kind is listed all the same.
    Guard::write([] { Db::exec(QStringLiteral("UPDATE KhGHS SET PeoDXTX = 0")); });
    btnqbhq->setText(SelectAllCaption);
    Edt_Sms_Phone->clear();
    EDCF->clear();
    m_listKind = QString::number(qMax(0, kindGroup->checkedId()) + 1);
    m_listSql = QStringLiteral("SELECT PeoId, PeoDXTX AS \"选中\", Peocode AS \"供货商简称\", PeoContPeoname AS \"主联系人\", "
                               "PeoTel AS \"联系电话\", Peomobil AS \"手机\", PeoCompanyname AS \"公司名\" "
                               "FROM KhGHS WHERE Peotype = ? ORDER BY PeoId DESC");
    loadPartners();
}

void TFrmQFDXPT::loadPartners()
{
    // Wide enough for an eleven-digit number and a short name in this font.
    DBKH->setColumns({ hiddenColumn("PeoId"), checkColumn("选中", 40), gridColumn("供货商简称", 80), gridColumn("主联系人", 70),
                       gridColumn("联系电话", 100), gridColumn("手机", 100), gridColumn("公司名", 100) });
    DBKH->setQuery(m_listSql, { m_listKind });
}

void TFrmQFDXPT::reloadPartners()
{
    DBKH->reload();
}

void TFrmQFDXPT::RGIFgsfsClick()
{
    timePanel->setVisible(sendGroup->checkedId() == 1);
}

void TFrmQFDXPT::btnqbhqClick()
{
    if (btnqbhq->text() == SelectAllCaption) {
        // The numbers come from the list as it was loaded, before every tick is set.
        DBKH->fetchAll();
        QList<SmsText::PartnerPhone> rows;
        for (int row = 0; row < DBKH->rowCount(); ++row)
            rows.append({ DBKH->value(row, QStringLiteral("手机")).toString(),
                          DBKH->value(row, QStringLiteral("选中")).toInt() != 0 });
        if (!Guard::write([] { Db::exec(QStringLiteral("UPDATE KhGHS SET PeoDXTX = 1")); }))
            return;
        btnqbhq->setText(UnselectAllCaption);
        const SmsText::Collected collected = SmsText::CollectAllPhones(rows, EDCF->text());
        EDCF->setText(collected.duplicates);
        Edt_Sms_Phone->setPlainText(collected.list);
    } else {
        if (!Guard::write([] { Db::exec(QStringLiteral("UPDATE KhGHS SET PeoDXTX = 0")); }))
            return;
        btnqbhq->setText(SelectAllCaption);
        Edt_Sms_Phone->clear();
        EDCF->clear();
    }
    loadPartners();
}

void TFrmQFDXPT::DBKHCellClick(int row)
{
    if (row < 0 || row >= DBKH->rowCount())
        return;
    const bool ticked = DBKH->value(row, QStringLiteral("选中")).toInt() != 0;
    const QString mobile = DBKH->value(row, QStringLiteral("手机")).toString().trimmed();
    if (!Guard::write([&] {
            Db::exec(QStringLiteral("UPDATE KhGHS SET PeoDXTX = ? WHERE PeoId = ?"),
                     { ticked ? 0 : 1, DBKH->value(row, QStringLiteral("PeoId")) });
        }))
        return;
    btnqbhq->setText(UnselectAllCaption);
    if (SmsText::IsMobile(mobile)) {
        const QString phones = Edt_Sms_Phone->toPlainText();
        if (ticked) {
            if (SmsText::HasNumber(EDCF->text(), mobile))
                EDCF->setText(SmsText::RemoveNumber(EDCF->text(), mobile));
            else
                Edt_Sms_Phone->setPlainText(SmsText::RemoveNumber(phones, mobile));
        } else if (SmsText::HasNumber(phones, mobile)) {
            EDCF->setText(SmsText::AddNumber(EDCF->text(), mobile));
        } else {
            Edt_Sms_Phone->setPlainText(SmsText::AddNumber(phones, mobile));
        }
    }
    reloadPartners();
}

QString TFrmQFDXPT::ResultText(int code)
{
    return Sms::resultText(code);
}

void TFrmQFDXPT::ShowSmsResult(int code)
{
    Prompt::inform(ResultText(code), Prompt::applicationTitle());
}

void TFrmQFDXPT::SendClick()
{
    const QString message = Edt_Sms_Cont->toPlainText();
    const QString signature = Edqm->text();
    const QString phones = Edt_Sms_Phone->toPlainText();
    const QString title = Prompt::applicationTitle();
    if (message.isEmpty()) {
        Prompt::inform(QStringLiteral("请输入要发送的短信内容!"), title);
        return;
    }
    if (signature.isEmpty()) {
        Prompt::inform(QStringLiteral("请输入签名(公司名称)!"), title);
        return;
    }
    const QStringList batches = SmsText::Batches(phones);
    if (batches.isEmpty()) {
        Prompt::inform(QStringLiteral("请输入要发送短信的手机号!"), title);
        return;
    }
    if (Sms::ansiLength(message + signature) > 998) {
        Prompt::inform(QStringLiteral("短信长度(内容+签名)不能超过500字!"), title);
        return;
    }
    // Every entry is checked before any batch goes: a wrong one is named, and nothing is sent.
    QStringList wrong;
    for (const QString &number : SmsText::Numbers(phones))
        if (!Sms::isValidNumber(number) && !wrong.contains(number))
            wrong.append(number);
    if (!wrong.isEmpty()) {
        const QString at = now().toString(QStringLiteral("HH:mm:ss"));
        for (const QString &number : wrong)
            ListBox_SendSms_Msg->addItem(QStringLiteral("号码不正确，未发送 : ") + number + QStringLiteral(" : ") + at);
        Prompt::inform(QStringLiteral("以下手机号码不正确，短信没有发送：\n") + wrong.join(QStringLiteral("、"))
                           + QStringLiteral("\n手机号码只能是5到20位数字，前面可以有一个+号。"),
                       title);
        return;
    }

    int shownCode = Sms::Success;
    try {
        sendBatches(batches, shownCode);
    } catch (...) {
        Prompt::inform(NetworkText);
        return;
    }
    ShowSmsResult(shownCode);

    // The signature is kept for the next opening, in the one account row.
    Guard::write([&] {
        Db::Transaction transaction;
        const QVariant id = Db::scalar(QStringLiteral("SELECT ID FROM dxzc ORDER BY ID LIMIT 1"));
        if (id.isValid())
            Db::exec(QStringLiteral("UPDATE dxzc SET \"签名\" = ? WHERE ID = ?"), { signature.trimmed(), id });
        else
            Db::exec(QStringLiteral("INSERT INTO dxzc (\"签名\") VALUES (?)"), { signature.trimmed() });
        transaction.commit();
    });
}

void TFrmQFDXPT::sendBatches(const QStringList &batches, int &shownCode)
{
    // The window takes no input while it sends, and the status line is reset however it ends.
    setEnabled(false);
    m_sending = true;
    struct Restore {
        TFrmQFDXPT *w;
        ~Restore()
        {
            w->Lzt->setText(IdleStatus);
            w->setEnabled(true);
            w->m_sending = false;
        }
    } restore{ this };

    const QString account = Edt_SN->text().trimmed();
    const QString text = QStringLiteral("【") + Edqm->text().trimmed() + QStringLiteral("】") + Edt_Sms_Cont->toPlainText();
    const bool scheduled = sendGroup->checkedId() == 1;
    const QString sendTime = SmsText::ScheduleTime(TDate->date(), TTIME->time());
    const QString shownTime = TDate->date().toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ') + TTIME->text();
    int lastFailure = Sms::Success;
    int lastCode = Sms::Success;
    for (const QString &batch : batches) {
        Lzt->setText(QStringLiteral("    正在发送中，请耐心等待结果,无需重新点击\"发送短信\"按钮"));
        QString line;
        if (!scheduled) {
            lastCode = m_gateway ? m_gateway->SendSMS(account, batch, text, QStringLiteral("5")) : Sms::NotLoaded;
            m_pause(1000);
            const QString at = now().toString(QStringLiteral("HH:mm:ss"));
            line = lastCode == Sms::Success ? QStringLiteral("发送成功 :  ") + batch + QStringLiteral(" :  ") + at
                                            : QStringLiteral("发送失败  : ") + batch + QStringLiteral(" : ") + at;
        } else {
            lastCode = m_gateway ? m_gateway->SendScheSMS(account, batch, text, sendTime) : Sms::NotLoaded;
            m_pause(1000);
            line = (lastCode == Sms::Success ? QStringLiteral("发送成功 :  ") : QStringLiteral("发送失败 :  ")) + batch
                + QStringLiteral(" :定时发送时间") + shownTime;
        }
        ListBox_SendSms_Msg->addItem(line);
        if (lastCode != Sms::Success)
            lastFailure = lastCode;
    }
    // A failed batch is never reported as success, even when a later one went through.
    shownCode = lastFailure != Sms::Success ? lastFailure : lastCode;
}

void TFrmQFDXPT::BalanceClick()
{
    QByteArray buffer(Sms::BalanceBufferSize, '\0');
    int code = Sms::NotLoaded;
    try {
        if (m_gateway)
            code = m_gateway->GetBalance(Edt_SN->text().trimmed(), buffer);
    } catch (...) {
        Prompt::inform(NetworkText);
        return;
    }
    if (code == Sms::Success)
        Prompt::inform(Sms::balanceText(buffer) + QStringLiteral(" 元"), Prompt::applicationTitle());
    else
        ShowSmsResult(code);
}

void TFrmQFDXPT::CommonTextsClick()
{
    GlobalWindows::make(FrmCYDX);
    FrmCYDX->exec();
    if (!FrmCYDX->ChosenText.isEmpty())
        Edt_Sms_Cont->setPlainText(FrmCYDX->ChosenText);
}

void TFrmQFDXPT::cButton_inClick()
{
    const QString text = Edt_Sms_Cont->toPlainText().trimmed();
    if (text.isEmpty()) {
        Prompt::inform(QStringLiteral("短信内容不能为空！"));
        return;
    }
    if (!Guard::write([&] { AddCommonText(text); }))
        return;
    Prompt::inform(QStringLiteral("增加成功！"));
}

// The account page.

void TFrmQFDXPT::LoadAccount()
{
    Db::Query account(QStringLiteral("SELECT \"序列号\", \"密码\", \"签名\" FROM dxzc ORDER BY ID LIMIT 1"));
    account.exec();
    const bool found = account.next();
    Edt_SN->setText(found ? account.value(0).toString() : QString());
    Edt_SN_PWD->setText(found ? account.value(1).toString() : QString());
    if (found && !account.value(2).toString().isEmpty())
        Edqm->setText(account.value(2).toString());

    const IniFile ini(Usettings::iniPath());
    const std::pair<const Usettings::TextKey *, QLineEdit *> boxes[] = {
        { &Usettings::Edt_EntName, Edt_EntName },     { &Usettings::Edt_LinkName, Edt_LinkName },
        { &Usettings::Edt_LinkPhone, Edt_LinkPhone }, { &Usettings::Edt_LinkMobile, Edt_LinkMobile },
        { &Usettings::Edt_Email, Edt_Email },         { &Usettings::Edt_Address, Edt_Address },
        { &Usettings::Edt_PostCode, Edt_PostCode },
    };
    for (const auto &[key, box] : boxes)
        if (ini.valueExists(QString::fromLatin1(key->section), QString::fromLatin1(key->key)))
            box->setText(Usettings::read(ini, *key));

    if (!m_gatewayGiven) {
        QString config = Usettings::read(ini, Usettings::SmsdConfig).trimmed();
        if (!config.isEmpty() && QDir::isRelativePath(config))
            config = System::programFile(config);
        m_gateway = Sms::makeGateway(Usettings::read(ini, Usettings::SmsGateway), config);
    }
}

void TFrmQFDXPT::btzcClick()
{
    plxx->setVisible(true);
}

void TFrmQFDXPT::BTCANCELClick()
{
    plxx->setVisible(false);
}

void TFrmQFDXPT::Btn_RegClick()
{
    const QString account = Edt_SN->text().trimmed();
    const QString password = Edt_SN_PWD->text().trimmed();
    if (account.isEmpty() || password.isEmpty()) {
        Prompt::inform(QStringLiteral("请填写卡号和密码！"));
        return;
    }

    // One account row; a new registration starts without the old row's signature, which the
    // next send stores again.
    const bool kept = Guard::write([&] {
        Db::Transaction transaction;
        Db::exec(QStringLiteral("DELETE FROM dxzc"));
        Db::exec(QStringLiteral("INSERT INTO dxzc (\"序列号\", \"密码\") VALUES (?, ?)"), { account, password });
        transaction.commit();
    });
    if (!kept)
        return;

    const std::pair<QLineEdit *, const char *> required[] = {
        { Edt_EntName, "请填写企业名称" }, { Edt_LinkName, "请填写联系人" }, { Edt_LinkPhone, "请填写电话" },
        { Edt_LinkMobile, "请填写手机" },  { Edt_Email, "请填写电子邮件" },  { Edt_Address, "请填写地址" },
    };
    for (const auto &[box, text] : required) {
        if (box->text().isEmpty()) {
            Prompt::inform(QString::fromUtf8(text));
            return;
        }
    }
    if (Edt_PostCode->text().isEmpty())
        Edt_PostCode->setText(QStringLiteral("100000"));

    IniFile ini(Usettings::iniPath());
    Usettings::writeBack(ini, Usettings::Edt_EntName, Edt_EntName->text());
    Usettings::writeBack(ini, Usettings::Edt_LinkName, Edt_LinkName->text());
    Usettings::writeBack(ini, Usettings::Edt_LinkPhone, Edt_LinkPhone->text());
    Usettings::writeBack(ini, Usettings::Edt_LinkMobile, Edt_LinkMobile->text());
    Usettings::writeBack(ini, Usettings::Edt_Email, Edt_Email->text());
    Usettings::writeBack(ini, Usettings::Edt_Address, Edt_Address->text());
    Usettings::writeBack(ini, Usettings::Edt_PostCode, Edt_PostCode->text());

    Sms::Registration r;
    r.account = account;
    r.password = password;
    r.company = Edt_EntName->text();
    r.contact = Edt_LinkName->text();
    r.telephone = Edt_LinkPhone->text();
    r.mobile = Edt_LinkMobile->text();
    r.email = Edt_Email->text();
    r.telephone2 = Edt_LinkPhone->text();
    r.address = Edt_Address->text();
    r.postCode = Edt_PostCode->text();
    int code = Sms::NotLoaded;
    try {
        if (m_gateway)
            code = m_gateway->Register(r);
    } catch (...) {
        Prompt::inform(NetworkText);
        return;
    }
    ShowSmsResult(code);
    plxx->setVisible(false);
}

void TFrmQFDXPT::btzxClick()
{
    int code = Sms::NotLoaded;
    try {
        if (m_gateway)
            code = m_gateway->UnRegister(Edt_SN->text().trimmed());
    } catch (...) {
        Prompt::inform(NetworkText);
        return;
    }
    ShowSmsResult(code);
}

void RegisterSmsWindows(SheetHost &host)
{
    host.registerOpener(Opener::NQFDX, [] {
        GlobalWindows::make(FrmQFDXPT)->exec();
    });
}
