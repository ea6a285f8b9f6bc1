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
#include "widgets/DateBox.h"
#include "widgets/Forms.h"
#include "widgets/GlobalWindows.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QDateEdit>
#include <QDir>
#include <QFileInfo>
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

// The SmsBroadcast opener makes this on first use through GlobalWindows::make and reuses it, so
// each opening's state is reset in FormShow rather than in the constructor.
TFrmQFDXPT *FrmQFDXPT = nullptr;

namespace {

// The select-all button's caption doubles as its state: SelectAllClick compares the caption with
// this text to decide whether to tick or untick everything.
const QString SelectAllCaption = QStringLiteral("全部选中");
const QString UnselectAllCaption = QStringLiteral("取消全部");
const QString NetworkText = QStringLiteral("请检查网络连接！");
// This is shown while nothing is being sent; sendBatches puts it back however the send ends.
const QString IdleStatus = QStringLiteral("    ");
// What the message box takes; the send check counts message and signature together.
const int MessageMaxLength = 500;

// The phone list: typing and pasting work, but nothing leaves it: no copy, no cut, no drag,
// no selection for a middle-click paste, no context menu.
class NoCopyEdit : public QPlainTextEdit
{
public:
    explicit NoCopyEdit(QWidget *parent) : QPlainTextEdit(parent) { setContextMenuPolicy(Qt::NoContextMenu); }

protected:
    void keyPressEvent(QKeyEvent *e) override
    {
        // Copy and cut shortcuts are accepted and dropped, so they reach neither the editor nor
        // its parent; every other key, paste included, goes through.
        if (e->matches(QKeySequence::Copy) || e->matches(QKeySequence::Cut)) {
            e->accept();
            return;
        }
        QPlainTextEdit::keyPressEvent(e);
    }
    // Every way of taking text out of the editor (copy, drag, selection) gets empty data. The
    // caller owns the returned object, as Qt requires.
    QMimeData *createMimeDataFromSelection() const override { return new QMimeData; }
};

QGroupBox *radioGroup(QWidget *parent, const char *name, const QString &title, const QStringList &items,
                      QButtonGroup *&group)
{
    auto *box = Forms::named(new QGroupBox(title, parent), QString::fromLatin1(name));
    auto *row = new QHBoxLayout(box);
    // Each button's id is its index in items, so checkedId() gives the position: for the kinds it
    // is 0 to 2, and for the send mode 1 is 定时发送. The group is a child of the box and is deleted
    // with it.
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
    auto *edit = Forms::lineEdit(parent, name);
    auto *label = new QLabel(caption, parent);
    // The label is the edit's buddy, so the label's mnemonic leads to the edit.
    label->setBuddy(edit);
    form->addRow(label, edit);
    return edit;
}

void defaultPause(int ms)
{
    // A nested event loop keeps the window painting during the pause between batches. The
    // constructor installs this as m_pause.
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
    // The pieces are built before layOut places them and before connectHandlers connects the
    // member widgets they create.
    QWidget *filter = buildPartnerFilter();
    QWidget *phoneBox = buildPhoneBox();
    QWidget *messageBox = buildMessageBox();
    QWidget *sendBox = buildSendBox();
    buildPages();
    layOut(filter, phoneBox, messageBox, sendBox);
    connectHandlers();
    Forms::noAutoDefault(this);
}

QWidget *TFrmQFDXPT::buildPartnerFilter()
{
    auto *filter = new QGroupBox(QStringLiteral("请过滤选择会员"), this);
    QGroupBox *kindBox = radioGroup(filter, "RBGLHY", QString(),
                           { QStringLiteral("按客户"), QStringLiteral("按供货商"), QStringLiteral("按往来单位") }, m_kindGroup);
    SelectAllButton = Forms::button(filter, "btnqbhq", SelectAllCaption);
    auto *filterRow = new QHBoxLayout(filter);
    filterRow->addWidget(kindBox, 1);
    filterRow->addWidget(new QLabel(QStringLiteral("提示:手机号码必须为11位"), filter));
    filterRow->addWidget(SelectAllButton);
    // The grid's parent is the dialog, not the filter box, so layOut places it below the filter on
    // its own.
    PartnerGrid = Forms::named(new DataGrid(this), QStringLiteral("DBKH"));
    PartnerGrid->setSortOnTitleClick(true);
    return filter;
}

QWidget *TFrmQFDXPT::buildPhoneBox()
{
    auto *phoneBox = new QGroupBox(QStringLiteral("手机号码"), this);
    PhoneEdit = Forms::named(new NoCopyEdit(phoneBox), QStringLiteral("Edt_Sms_Phone"));
    PhoneEdit->setAccessibleName(QStringLiteral("手机号码"));
    // This hidden field holds numbers ticked a second time for another partner, so unticking one
    // partner does not drop a number that another ticked partner still needs.
    DuplicatesEdit = Forms::lineEdit(phoneBox, "EDCF");
    DuplicatesEdit->setVisible(false);
    auto *phoneLayout = new QVBoxLayout(phoneBox);
    phoneLayout->addWidget(PhoneEdit);
    phoneLayout->addWidget(note(QStringLiteral("若有多个手机号,手机号码之间用逗号分隔。"), phoneBox));
    phoneLayout->addWidget(DuplicatesEdit);
    return phoneBox;
}

QWidget *TFrmQFDXPT::buildMessageBox()
{
    auto *messageBox = new QGroupBox(QStringLiteral("短信内容"), this);
    MessageEdit = Forms::named(new QPlainTextEdit(messageBox), QStringLiteral("Edt_Sms_Cont"));
    MessageEdit->setAccessibleName(QStringLiteral("短信内容"));
    Forms::limitLength(MessageEdit, MessageMaxLength);
    SignatureEdit = Forms::lineEdit(messageBox, "Edqm");
    m_commonTextsButton = Forms::button(messageBox, "btnCYDX", QStringLiteral("常用短信"));
    m_addCommonTextButton = Forms::button(messageBox, "cButton_in", QStringLiteral("加入常用短信"));
    m_closeButton = Forms::button(messageBox, "btnClose", QStringLiteral("关闭"));
    auto *messageLayout = new QVBoxLayout(messageBox);
    messageLayout->addWidget(MessageEdit, 1);
    messageLayout->addLayout(Forms::captionedRow(messageBox, QStringLiteral("签名(公司名称)"), SignatureEdit));
    messageLayout->addLayout(Forms::buttonRow({ m_commonTextsButton, m_addCommonTextButton, m_closeButton }));
    return messageBox;
}

QWidget *TFrmQFDXPT::buildSendBox()
{
    auto *sendBox = new QGroupBox(this);
    StatusLabel = Forms::named(new QLabel(IdleStatus, sendBox), QStringLiteral("Lzt"));
    QGroupBox *sendModeBox = radioGroup(sendBox, "RGIFgsfs", QString(), { QStringLiteral("即时发送"), QStringLiteral("定时发送") },
                               m_sendModeGroup);
    TimePanel = Forms::named(new QWidget(sendBox), QStringLiteral("PanelTime"));
    // The date starts at today; FormShow sets the date and time again on each opening.
    SendDateEdit = Forms::named(new DateBox(QDate::currentDate(), TimePanel), QStringLiteral("TDate"));
    SendTimeEdit = Forms::named(new QTimeEdit(TimePanel), QStringLiteral("TTIME"));
    SendTimeEdit->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    auto *timeLabel = new QLabel(QStringLiteral("定时发送时间"), TimePanel);
    timeLabel->setBuddy(SendDateEdit);
    auto *timeRow = new QHBoxLayout(TimePanel);
    timeRow->setContentsMargins(0, 0, 0, 0);
    timeRow->addWidget(timeLabel);
    timeRow->addWidget(SendDateEdit);
    timeRow->addWidget(SendTimeEdit);
    timeRow->addStretch();
    m_sendButton = Forms::button(sendBox, "btnSend", QStringLiteral("发送短信"));
    m_balanceButton = Forms::button(sendBox, "btnBalance", QStringLiteral("查询余额"));
    auto *sendLayout = new QVBoxLayout(sendBox);
    sendLayout->addWidget(StatusLabel);
    sendLayout->addWidget(sendModeBox);
    sendLayout->addWidget(TimePanel);
    sendLayout->addLayout(Forms::buttonRow({ m_sendButton, m_balanceButton }));
    return sendBox;
}

// The bottom pages: the send log and the account.
void TFrmQFDXPT::buildPages()
{
    // Tab 0 is the send log and tab 1 the account page; fitAccountPage relies on that order.
    m_pages = Forms::named(new QTabWidget(this), QStringLiteral("PageControl1"));
    SendLog = Forms::named(new QListWidget(m_pages), QStringLiteral("ListBox_SendSms_Msg"));
    m_pages->addTab(SendLog, QStringLiteral("发送的短信记录 "));
    m_accountPage = buildAccountPage();
    // The account page scrolls when the window is low, so the window fits a small screen.
    auto *accountScroll = new QScrollArea(m_pages);
    accountScroll->setFrameShape(QFrame::NoFrame);
    accountScroll->setWidgetResizable(true);
    accountScroll->setWidget(m_accountPage);
    m_pages->addTab(accountScroll, QStringLiteral("卡号注册"));
}

QWidget *TFrmQFDXPT::buildAccountPage()
{
    auto *accountPage = new QWidget(m_pages);
    auto *accountForm = new QFormLayout;
    AccountEdit = captioned(accountForm, accountPage, "Edt_SN", QStringLiteral("卡号:"));
    AccountPasswordEdit = captioned(accountForm, accountPage, "Edt_SN_PWD", QStringLiteral("密码:"));
    AccountPasswordEdit->setEchoMode(QLineEdit::Password);
    m_registerButton = Forms::button(accountPage, "btzc", QStringLiteral("注册"));
    m_unregisterButton = Forms::button(accountPage, "btzx", QStringLiteral("注销"));
    auto *accountLeft = new QVBoxLayout;
    accountLeft->addLayout(accountForm);
    accountLeft->addLayout(Forms::buttonRow({ m_registerButton, m_unregisterButton }));
    accountLeft->addWidget(note(QStringLiteral("1，短信群发，可以给会员群发促销短信等；接口由国内最大的移动信息平台服务商提供，发送质量高，价格实惠"),
                                accountPage));
    accountLeft->addWidget(note(QStringLiteral("如需换电脑发短信，需再原来的电脑上点“注销”按钮，再到新电脑重新点“注册”按钮即可发送"),
                                accountPage));
    accountLeft->addWidget(note(QStringLiteral("2，开通或充值短信账户，请与软件供应商联系；使用本机短信猫发送时不需要卡号。"), accountPage));
    accountLeft->addStretch();

    auto *accountLayout = new QHBoxLayout(accountPage);
    accountLayout->addLayout(accountLeft, 1);
    accountLayout->addWidget(buildRegistrationPanel(accountPage), 1);
    return accountPage;
}

QWidget *TFrmQFDXPT::buildRegistrationPanel(QWidget *accountPage)
{
    // Two columns of boxes, so the panel keeps the window within the screen.
    RegistrationPanel = Forms::named(new QGroupBox(QStringLiteral("请输入您的信息"), accountPage), QStringLiteral("plxx"));
    QGroupBox *panel = RegistrationPanel;
    QFormLayout *regLeft = new QFormLayout, *regRight = new QFormLayout;
    CompanyEdit = captioned(regLeft, panel, "Edt_EntName", QStringLiteral("企业名称"));
    ContactEdit = captioned(regRight, panel, "Edt_LinkName", QStringLiteral("联系人"));
    TelephoneEdit = captioned(regLeft, panel, "Edt_LinkPhone", QStringLiteral("电话"));
    MobileEdit = captioned(regRight, panel, "Edt_LinkMobile", QStringLiteral("手机"));
    EmailEdit = captioned(regLeft, panel, "Edt_Email", QStringLiteral("电子邮件"));
    PostCodeEdit = captioned(regRight, panel, "Edt_PostCode", QStringLiteral("邮编"));
    auto *addressRow = new QFormLayout;
    AddressEdit = captioned(addressRow, panel, "Edt_Address", QStringLiteral("公司地址"));
    m_submitRegistrationButton = Forms::button(panel, "Btn_Reg", QStringLiteral("注册"));
    m_cancelRegistrationButton = Forms::button(panel, "BTCANCEL", QStringLiteral("取消"));
    auto *regColumns = new QHBoxLayout;
    regColumns->addLayout(regLeft);
    regColumns->addLayout(regRight);
    auto *regLayout = new QVBoxLayout(panel);
    regLayout->addLayout(regColumns);
    regLayout->addLayout(addressRow);
    regLayout->addLayout(Forms::buttonRow({ m_submitRegistrationButton, m_cancelRegistrationButton }));
    // The panel stays hidden until 注册 on the account page shows it, and FormShow hides it again.
    panel->setVisible(false);
    return panel;
}

void TFrmQFDXPT::layOut(QWidget *filter, QWidget *phoneBox, QWidget *messageBox, QWidget *sendBox)
{
    // The hints are kept as a member so that fitAccountPage can hide them while the account page
    // shows.
    m_hints = note(QStringLiteral("温馨提示：\n"
                                  "1.每条短信长度(内容+签名)不能超过65字,否则按多条计算费用,最大长度为500字,短信平台会根据实际通道自动拆分,计费以实际拆分条数为准。\n"
                                  "2.根据短信提供商的服务器繁忙程度不同，接收的短信会有一定的延时，无需重复发送。另如遇重大节假日（如五一，国庆，元旦，春节等) 请提前2-3天发送，避免通道繁忙拥堵，遇到延迟。"),
                   this);
    auto *left = new QVBoxLayout;
    left->addWidget(filter);
    left->addWidget(PartnerGrid, 1);
    auto *right = new QVBoxLayout;
    right->addWidget(phoneBox, 2);
    right->addWidget(messageBox, 2);
    right->addWidget(sendBox);
    auto *top = new QHBoxLayout;
    top->addLayout(left, 1);
    top->addLayout(right, 1);
    auto *layout = new QVBoxLayout(this);
    // The top part gets three shares of the spare height to the pages' two.
    layout->addLayout(top, 3);
    layout->addWidget(m_pages, 2);
    layout->addWidget(m_hints);
}

// The account page, with its registration panel open, needs more height than the send log:
// while it shows, the sending hints (they are about sending) make way, and the partner list
// and the message boxes above give up what it still lacks.
// Back on the send log the window takes the height it had there, as showing the hints again
// would otherwise grow it past the screen.
void TFrmQFDXPT::fitAccountPage(int index)
{
    const bool account = index == 1;
    // The height is saved only when the log is left while the hints show, so the account page's
    // own height never overwrites it.
    if (account && m_hints->isVisible())
        m_logHeight = height();
    m_hints->setVisible(!account);
    int need = 0;
    if (account) {
        const QMargins m = m_accountPage->layout()->contentsMargins();
        // The stack must hold the registration panel's hint plus the page margins, the tab bar and
        // a frame on each side. For example, a panel hint of 300, margins of 9 and 9, a tab bar of
        // 25 and a frame width of 2 need 300 + 18 + 25 + 4 = 347.
        need = RegistrationPanel->sizeHint().height() + m.top() + m.bottom() + m_pages->tabBar()->sizeHint().height()
            + 2 * m_pages->style()->pixelMetric(QStyle::PM_DefaultFrameWidth);
    }
    // On the log the minimum drops back to 0, so the other parts can take the height back.
    m_pages->setMinimumHeight(need);
    if (!account && m_logHeight > 0) {
        // The layout is activated first so that minimumSizeHint counts the hints now shown again;
        // the window never shrinks below that hint.
        layout()->activate();
        resize(width(), std::max(m_logHeight, minimumSizeHint().height()));
    }
}

void TFrmQFDXPT::connectHandlers()
{
    // This is connected directly, so fitAccountPage also runs when FormShow switches back to the
    // log.
    connect(m_pages, &QTabWidget::currentChanged, this, &TFrmQFDXPT::fitAccountPage);
    // Only a mouse click ticks a row; moving through the list with the keys does not.
    Guard::connect(PartnerGrid->view(), &QAbstractItemView::clicked, this,
                   [this](const QModelIndex &index) { PartnerCellClick(index.row()); });
    // idClicked comes only from the user, not from setChecked, so setKindIndex and setSendIndex
    // call these handlers themselves.
    Guard::connect(m_kindGroup, &QButtonGroup::idClicked, this, [this] { KindClick(); });
    Guard::connect(m_sendModeGroup, &QButtonGroup::idClicked, this, [this] { SendModeClick(); });
    const std::pair<QPushButton *, void (TFrmQFDXPT::*)()> buttons[] = {
        { SelectAllButton, &TFrmQFDXPT::SelectAllClick },
        { m_sendButton, &TFrmQFDXPT::SendClick },
        { m_balanceButton, &TFrmQFDXPT::BalanceClick },
        { m_commonTextsButton, &TFrmQFDXPT::CommonTextsClick },
        { m_addCommonTextButton, &TFrmQFDXPT::AddCommonTextClick },
        { m_closeButton, &TFrmQFDXPT::reject },
        { m_registerButton, &TFrmQFDXPT::RegisterClick },
        { m_unregisterButton, &TFrmQFDXPT::UnregisterClick },
        { m_submitRegistrationButton, &TFrmQFDXPT::SubmitRegistrationClick },
        { m_cancelRegistrationButton, &TFrmQFDXPT::CancelRegistrationClick },
    };
    // Each entry calls its member function on this window; 关闭 goes through the overridden reject,
    // so it is ignored during a send.
    for (const auto &[button, handler] : buttons)
        Guard::connect(button, &QPushButton::clicked, this, [this, handler] { (this->*handler)(); });
}

TFrmQFDXPT::~TFrmQFDXPT() = default;

void TFrmQFDXPT::setGateway(std::shared_ptr<Sms::Gateway> gateway)
{
    m_gateway = std::move(gateway);
    // LoadAccount keeps a given gateway; passing null lets LoadAccount build one from the settings
    // again.
    m_gatewayGiven = m_gateway != nullptr;
}

QDateTime TFrmQFDXPT::now() const
{
    // When m_clock is set, it replaces the system clock for the preset send time and the log
    // stamps.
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
    // Each opening hides the registration panel, forgets the duplicates and presets the send time
    // to now; building the QTime from hour, minute and second drops the milliseconds.
    RegistrationPanel->setVisible(false);
    DuplicatesEdit->clear();
    const QDateTime current = now();
    SendDateEdit->setDate(current.date());
    SendTimeEdit->setTime(QTime(current.time().hour(), current.time().minute(), current.time().second()));
    // Kind 0 (按客户) clears every tick in KhGHS through KindClick and lists the customers; send mode
    // 0 hides the time panel.
    setKindIndex(0);
    setSendIndex(0);
    m_pages->setCurrentIndex(0);
    // This runs last, so the gateway is built after the window is set up; a gateway passed through
    // setGateway is kept.
    LoadAccount();
}

void TFrmQFDXPT::setKindIndex(int index)
{
    m_kindGroup->button(index)->setChecked(true);
    KindClick();
}

void TFrmQFDXPT::setSendIndex(int index)
{
    m_sendModeGroup->button(index)->setChecked(true);
    SendModeClick();
}

void TFrmQFDXPT::KindClick()
{
    // The ticks of the last kind are cleared; a refusal is said, and the new kind is listed all the same.
    Guard::write([] { Db::exec(QStringLiteral("UPDATE KhGHS SET PeoDXTX = 0")); });
    SelectAllButton->setText(SelectAllCaption);
    PhoneEdit->clear();
    DuplicatesEdit->clear();
    // checkedId() is -1 when no button is checked, and qMax turns that into 0. The kind's position
    // plus one is the Peotype, so 按供货商, with id 1, lists Peotype 2.
    m_listKind = QString::number(qMax(0, m_kindGroup->checkedId()) + 1);
    // The aliases are the grid's field names: 选中 drives the tick column, and 手机 is the number that
    // the ticks add or remove.
    m_listSql = QStringLiteral("SELECT PeoId, PeoDXTX AS \"选中\", Peocode AS \"供货商简称\", PeoContPeoname AS \"主联系人\", "
                               "PeoTel AS \"联系电话\", Peomobil AS \"手机\", PeoCompanyname AS \"公司名\" "
                               "FROM KhGHS WHERE Peotype = ? ORDER BY PeoId DESC");
    loadPartners();
}

void TFrmQFDXPT::loadPartners()
{
    // Wide enough for an eleven-digit number and a short name in this font.
    PartnerGrid->setColumns({ hiddenColumn("PeoId"), checkColumn("选中", 40), gridColumn("供货商简称", 80), gridColumn("主联系人", 70),
                       gridColumn("联系电话", 100), gridColumn("手机", 100), gridColumn("公司名", 100) });
    PartnerGrid->setQuery(m_listSql, { m_listKind });
}

void TFrmQFDXPT::SendModeClick()
{
    TimePanel->setVisible(m_sendModeGroup->checkedId() == 1);
}

void TFrmQFDXPT::SelectAllClick()
{
    // The caption decides the action. PartnerCellClick sets 取消全部 after any tick, so the next press
    // unticks everything.
    if (SelectAllButton->text() == SelectAllCaption) {
        // The numbers come from the list as it was loaded, before every tick is set.
        PartnerGrid->fetchAll();
        QList<SmsText::PartnerPhone> rows;
        for (int row = 0; row < PartnerGrid->rowCount(); ++row)
            rows.append({ PartnerGrid->value(row, QStringLiteral("手机")).toString(),
                          PartnerGrid->value(row, QStringLiteral("选中")).toInt() != 0 });
        // This ticks every row of KhGHS, whatever its kind; when the write fails, nothing else
        // changes.
        if (!Guard::write([] { Db::exec(QStringLiteral("UPDATE KhGHS SET PeoDXTX = 1")); }))
            return;
        SelectAllButton->setText(UnselectAllCaption);
        // The current duplicates are passed in, and the collected ones replace them.
        const SmsText::Collected collected = SmsText::CollectAllPhones(rows, DuplicatesEdit->text());
        DuplicatesEdit->setText(collected.duplicates);
        PhoneEdit->setPlainText(collected.list);
    } else {
        if (!Guard::write([] { Db::exec(QStringLiteral("UPDATE KhGHS SET PeoDXTX = 0")); }))
            return;
        SelectAllButton->setText(SelectAllCaption);
        PhoneEdit->clear();
        DuplicatesEdit->clear();
    }
    // The list is reloaded so that the tick column shows what the table now holds.
    loadPartners();
}

void TFrmQFDXPT::PartnerCellClick(int row)
{
    if (row < 0 || row >= PartnerGrid->rowCount())
        return;
    // The tick before the click decides both the new value, which is its opposite, and whether the
    // number is added or removed.
    const bool ticked = PartnerGrid->value(row, QStringLiteral("选中")).toInt() != 0;
    const QString mobile = PartnerGrid->value(row, QStringLiteral("手机")).toString().trimmed();
    if (!Guard::write([&] {
            Db::exec(QStringLiteral("UPDATE KhGHS SET PeoDXTX = ? WHERE PeoId = ?"),
                     { ticked ? 0 : 1, PartnerGrid->value(row, QStringLiteral("PeoId")) });
        }))
        return;
    // After any single tick the button offers 取消全部, so its next press unticks everything.
    SelectAllButton->setText(UnselectAllCaption);
    // Only a mobile number changes the phone lists; a row without one is still ticked or unticked
    // in the table.
    if (SmsText::IsMobile(mobile)) {
        const QString phones = PhoneEdit->toPlainText();
        // Worked case: partners A and B share 13800000000. Ticking A adds the number to the phone
        // box, and ticking B finds it there and adds it to the duplicates. Unticking A then
        // removes the duplicate entry, so the number stays for B; unticking B removes it from the
        // phone box.
        if (ticked) {
            if (SmsText::HasNumber(DuplicatesEdit->text(), mobile))
                DuplicatesEdit->setText(SmsText::RemoveNumber(DuplicatesEdit->text(), mobile));
            else
                PhoneEdit->setPlainText(SmsText::RemoveNumber(phones, mobile));
        } else if (SmsText::HasNumber(phones, mobile)) {
            DuplicatesEdit->setText(SmsText::AddNumber(DuplicatesEdit->text(), mobile));
        } else {
            PhoneEdit->setPlainText(SmsText::AddNumber(phones, mobile));
        }
    }
    // The reload shows the new tick from the table.
    PartnerGrid->reload();
}

QString TFrmQFDXPT::ResultText(int code)
{
    // Where the modem is set up: these books' settings file, its section and keys.
    const QString section = QString::fromLatin1(Usettings::SmsGateway.section);
    // Without a loaded gateway, the text says where to set one up: the settings file's path, the
    // section and both keys.
    if (code == Sms::NotLoaded)
        return QStringLiteral("%1。请在 %2 的 [%3] 中写上 %4=modem，并用 %5 指明 Gammu 短信服务（gammu-smsd）的配置文件")
            .arg(Sms::resultText(code), QDir::toNativeSeparators(Usettings::iniPath()), section,
                 QString::fromLatin1(Usettings::SmsGateway.key), QString::fromLatin1(Usettings::SmsdConfig.key));
    // For a modem without its configuration, the text names only the file, the section and the key
    // to fill in.
    if (code == Sms::ModemNoConfig)
        return QStringLiteral("%1（%2 中 [%3] %4）")
            .arg(Sms::resultText(code), QFileInfo(Usettings::iniPath()).fileName(), section, QString::fromLatin1(Usettings::SmsdConfig.key));
    return Sms::resultText(code);
}

void TFrmQFDXPT::ShowSmsResult(int code)
{
    Prompt::inform(ResultText(code), Prompt::applicationTitle());
}

void TFrmQFDXPT::SendClick()
{
    const QString message = MessageEdit->toPlainText();
    const QString signature = SignatureEdit->text();
    const QString phones = PhoneEdit->toPlainText();
    const QString title = Prompt::applicationTitle();
    // The checks run in this order and stop at the first failure: message, signature, numbers,
    // length, scheduled date, then each number.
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
    // The limit counts Sms::ansiLength of the message and signature together, not characters.
    if (Sms::ansiLength(message + signature) > 998) {
        Prompt::inform(QStringLiteral("短信长度(内容+签名)不能超过500字!"), title);
        return;
    }
    // A typed day that is no day would send on another.
    if (m_sendModeGroup->checkedId() == 1 && SendDateEdit->refused(QStringLiteral("定时发送时间"), title))
        return;
    // Every entry is checked before any batch goes: a wrong one is named, and nothing is sent.
    QStringList wrong;
    // Each wrong number is listed once, in the order it is first met.
    for (const QString &number : SmsText::Numbers(phones))
        if (!Sms::isValidNumber(number) && !wrong.contains(number))
            wrong.append(number);
    if (!wrong.isEmpty()) {
        // All the wrong entries share one time stamp.
        const QString at = now().toString(QStringLiteral("HH:mm:ss"));
        for (const QString &number : wrong)
            SendLog->addItem(QStringLiteral("号码不正确，未发送 : ") + number + QStringLiteral(" : ") + at);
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
    // One result is shown for the whole send, as chosen by sendBatches.
    ShowSmsResult(shownCode);

    // The signature is kept for the next opening, in the one account row.
    Guard::write([&] {
        // The look-up and the write are one transaction, so the row found is the row written;
        // Guard::write reports a failure.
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
    // The destructor runs on every exit, including an exception from the gateway, and undoes the
    // three changes above.
    struct Restore {
        TFrmQFDXPT *w;
        ~Restore()
        {
            w->StatusLabel->setText(IdleStatus);
            w->setEnabled(true);
            w->m_sending = false;
        }
    } restore{ this };

    const QString account = AccountEdit->text().trimmed();
    const QString text = QStringLiteral("【") + SignatureEdit->text().trimmed() + QStringLiteral("】") + MessageEdit->toPlainText();
    const bool scheduled = m_sendModeGroup->checkedId() == 1;
    // A date typed but not yet taken by the box wins over the box's date; SendClick has already
    // refused one that is no date.
    const QDate sendDate = SendDateEdit->typedDate().value_or(SendDateEdit->date());
    const QString sendTime = SmsText::ScheduleTime(sendDate, SendTimeEdit->time());
    // The log shows the time as it is typed in the box, next to the date.
    const QString shownTime = sendDate.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ') + SendTimeEdit->text();
    int lastFailure = Sms::Success;
    int lastCode = Sms::Success;
    for (const QString &batch : batches) {
        StatusLabel->setText(QStringLiteral("    正在发送中，请耐心等待结果,无需重新点击\"发送短信\"按钮"));
        QString line;
        if (!scheduled) {
            // Without a gateway, every batch is logged as failed with NotLoaded, which ResultText
            // then explains.
            lastCode = m_gateway ? m_gateway->SendSMS(account, batch, text, QStringLiteral("5")) : Sms::NotLoaded;
            // Each batch is followed by a one-second pause before the next one or the result.
            m_pause(1000);
            const QString at = now().toString(QStringLiteral("HH:mm:ss"));
            line = lastCode == Sms::Success ? QStringLiteral("发送成功 :  ") + batch + QStringLiteral(" :  ") + at
                                            : QStringLiteral("发送失败  : ") + batch + QStringLiteral(" : ") + at;
        } else {
            lastCode = m_gateway ? m_gateway->SendScheSMS(account, batch, text, sendTime) : Sms::NotLoaded;
            m_pause(1000);
            // Scheduled lines carry the chosen send time instead of the moment of sending.
            line = (lastCode == Sms::Success ? QStringLiteral("发送成功 :  ") : QStringLiteral("发送失败 :  ")) + batch
                + QStringLiteral(" :定时发送时间") + shownTime;
        }
        SendLog->addItem(line);
        if (lastCode != Sms::Success)
            lastFailure = lastCode;
    }
    // A failed batch is never reported as success, even when a later one went through.
    shownCode = lastFailure != Sms::Success ? lastFailure : lastCode;
}

void TFrmQFDXPT::BalanceClick()
{
    // The gateway writes the balance into this zeroed buffer, and balanceText reads it back.
    QByteArray buffer(Sms::BalanceBufferSize, '\0');
    int code = Sms::NotLoaded;
    // A missing gateway leaves NotLoaded, so the setup guidance is shown instead of a balance.
    if (!callGateway([&](Sms::Gateway &g) { return g.GetBalance(AccountEdit->text().trimmed(), buffer); }, code))
        return;
    if (code == Sms::Success)
        Prompt::inform(Sms::balanceText(buffer) + QStringLiteral(" 元"), Prompt::applicationTitle());
    else
        ShowSmsResult(code);
}

void TFrmQFDXPT::CommonTextsClick()
{
    // FrmCYDX empties ChosenText on each opening, so closing it without 选中 leaves the message as
    // it was.
    GlobalWindows::make(FrmCYDX);
    FrmCYDX->exec();
    if (!FrmCYDX->ChosenText.isEmpty())
        MessageEdit->setPlainText(FrmCYDX->ChosenText);
}

void TFrmQFDXPT::AddCommonTextClick()
{
    const QString text = MessageEdit->toPlainText().trimmed();
    if (text.isEmpty()) {
        Prompt::inform(QStringLiteral("短信内容不能为空！"));
        return;
    }
    // AddCommonText refuses a text longer than the common-text column, and Guard::write reports
    // the refusal.
    if (!Guard::write([&] { AddCommonText(text); }))
        return;
    Prompt::inform(QStringLiteral("增加成功！"));
}

// The account page.

void TFrmQFDXPT::LoadAccount()
{
    // Only the first row by ID counts as the account.
    Db::Query account(QStringLiteral("SELECT \"序列号\", \"密码\", \"签名\" FROM dxzc ORDER BY ID LIMIT 1"));
    account.exec();
    const bool found = account.next();
    AccountEdit->setText(found ? account.value(0).toString() : QString());
    AccountPasswordEdit->setText(found ? account.value(1).toString() : QString());
    // An empty stored signature keeps whatever the signature box already holds.
    if (found && !account.value(2).toString().isEmpty())
        SignatureEdit->setText(account.value(2).toString());

    const IniFile ini(Usettings::iniPath());
    // Only keys present in the settings file overwrite the boxes, so fields with nothing stored
    // keep their text.
    for (const auto &[key, box] : registrationFields())
        if (ini.valueExists(QString::fromLatin1(key->section), QString::fromLatin1(key->key)))
            box->setText(Usettings::read(ini, *key));

    // A gateway given through setGateway is kept. Otherwise one is built on each opening from the
    // settings, with a relative smsd configuration path resolved through System::programFile.
    if (!m_gatewayGiven) {
        QString config = Usettings::read(ini, Usettings::SmsdConfig).trimmed();
        if (!config.isEmpty() && QDir::isRelativePath(config))
            config = System::programFile(config);
        m_gateway = Sms::makeGateway(Usettings::read(ini, Usettings::SmsGateway), config);
    }
}

QList<std::pair<const Usettings::TextKey *, QLineEdit *>> TFrmQFDXPT::registrationFields() const
{
    // This one table of settings keys and boxes serves both loading and saving the registration,
    // so the two stay in step.
    return {
        { &Usettings::Edt_EntName, CompanyEdit },     { &Usettings::Edt_LinkName, ContactEdit },
        { &Usettings::Edt_LinkPhone, TelephoneEdit }, { &Usettings::Edt_LinkMobile, MobileEdit },
        { &Usettings::Edt_Email, EmailEdit },         { &Usettings::Edt_Address, AddressEdit },
        { &Usettings::Edt_PostCode, PostCodeEdit },
    };
}

void TFrmQFDXPT::RegisterClick()
{
    RegistrationPanel->setVisible(true);
}

void TFrmQFDXPT::CancelRegistrationClick()
{
    RegistrationPanel->setVisible(false);
}

void TFrmQFDXPT::SubmitRegistrationClick()
{
    const QString account = AccountEdit->text().trimmed();
    const QString password = AccountPasswordEdit->text().trimmed();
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

    // The boxes are checked in this order; the first empty one is named and the registration
    // stops. The post code is not required.
    const std::pair<QLineEdit *, const char *> required[] = {
        { CompanyEdit, "请填写企业名称" }, { ContactEdit, "请填写联系人" }, { TelephoneEdit, "请填写电话" },
        { MobileEdit, "请填写手机" },  { EmailEdit, "请填写电子邮件" },  { AddressEdit, "请填写地址" },
    };
    for (const auto &[box, text] : required) {
        if (box->text().isEmpty()) {
            Prompt::inform(QString::fromUtf8(text));
            return;
        }
    }
    if (PostCodeEdit->text().isEmpty())
        PostCodeEdit->setText(QStringLiteral("100000"));

    IniFile ini(Usettings::iniPath());
    // The contact fields are saved to the settings file before the gateway is called, so they come
    // back on the next opening whatever the reply.
    for (const auto &[key, box] : registrationFields())
        Usettings::writeBack(ini, *key, box->text());

    Sms::Registration r;
    r.account = account;
    r.password = password;
    r.company = CompanyEdit->text();
    r.contact = ContactEdit->text();
    r.telephone = TelephoneEdit->text();
    r.mobile = MobileEdit->text();
    r.email = EmailEdit->text();
    // The second telephone is filled from the same box as the first.
    r.telephone2 = TelephoneEdit->text();
    r.address = AddressEdit->text();
    r.postCode = PostCodeEdit->text();
    int code = Sms::NotLoaded;
    // An exception shows the network message and leaves the panel open.
    if (!callGateway([&](Sms::Gateway &g) { return g.Register(r); }, code))
        return;
    ShowSmsResult(code);
    RegistrationPanel->setVisible(false);
}

void TFrmQFDXPT::UnregisterClick()
{
    int code = Sms::NotLoaded;
    // The reply is shown only when the call did not throw.
    if (callGateway([&](Sms::Gateway &g) { return g.UnRegister(AccountEdit->text().trimmed()); }, code))
        ShowSmsResult(code);
}

bool TFrmQFDXPT::callGateway(const std::function<int(Sms::Gateway &)> &call, int &code)
{
    // Without a gateway the code stays as the caller set it.
    try {
        // The code changes only when a gateway exists, and the return is false only when the call
        // threw.
        if (m_gateway)
            code = call(*m_gateway);
    } catch (...) {
        Prompt::inform(NetworkText);
        return false;
    }
    return true;
}

void RegisterSmsWindows(SheetHost &host)
{
    host.registerOpener(Opener::SmsBroadcast, [] {
        // The window runs modal, and FormShow resets it on each exec.
        GlobalWindows::make(FrmQFDXPT)->exec();
    });
}
