// The trading partners sheet: customers, suppliers or other trading partners, one kind at a
// time, with the entry area, the list, the search panel and the list print.
#include "accounts/UPartnerSheet.h"

#include "accounts/UExcelImport.h"
#include "accounts/UPartnerCard.h"
#include "data/UPartners.h"
#include "grid/DataGrid.h"
#include "keys/KeyPanel.h"
#include "data/ULists.h"
#include "prompt/Guard.h"
#include "prompt/Prompt.h"
#include "report/GridPrinter.h"
#include "shell/SharedLists.h"
#include "shell/SheetHost.h"
#include "widgets/Forms.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

using Forms::named;

namespace {


QString cell(const DataGrid *grid, int row, const QString &field)
{
    return grid->value(row, field).toString().trimmed();
}

} // namespace

GridPrintOptions PartnerPrintOptions(const QString &kindWord)
{
    GridPrintOptions o;
    o.title = kindWord + QStringLiteral("清单");
    o.pageFooter.left = QStringLiteral(" 打印日期:&[Date]");
    o.pageFooter.right = QStringLiteral("&[Page]/&[Pages]");
    return o;
}

TPartnerSheet::TPartnerSheet(SheetHost &host, QWidget *page) : TEntrySheet(host, page, QStringLiteral("PartnerSheet"), ImportSource::Partners)
{
    EntryBox = named(new QGroupBox(this), QStringLiteral("spSkinGroupBox1"));
    // Each box takes no more than its column holds, so an overlong entry cannot be typed at all.
    auto edit = [this](const char *name, int length) {
        auto *e = named(new QLineEdit(EntryBox), QString::fromLatin1(name));
        e->setMaxLength(length);
        return e;
    };
    auto memo = [this](const char *name) {
        auto *m = named(new QPlainTextEdit(EntryBox), QString::fromLatin1(name));
        m->setMaximumHeight(44);
        m->setTabChangesFocus(true);
        return m;
    };
    auto combo = [this](const char *name, const QStringList &items) {
        return Forms::editCombo(EntryBox, QString::fromLatin1(name), 0, items);
    };
    EdPeoName = edit("EdPeoName", 20);
    EdPeoContPeoname = edit("EdPeoContPeoname", 10);
    EdPeoCompanyname = edit("EdPeoCompanyname", 40);
    EdPeoTel = edit("EdPeoTel", 30);
    EdPeomobil = edit("EdPeomobil", 60);
    EdPeoEmail = edit("EdPeoEmail", 20);
    EdPeofax = edit("EdPeofax", 60);
    EdPeopostcode = edit("EdPeopostcode", 60);
    EdPeoQQ = edit("EdPeoQQ", 20);
    EdPeowww = edit("EdPeowww", 60);
    MemoPeoAddr = memo("MemoPeoAddr");
    MemoPeoMemo = memo("MemoPeoMemo");
    edpeosex = combo("edpeosex", { QStringLiteral("男"), QStringLiteral("女"), QStringLiteral("未知") });
    edpeojob = combo("edpeojob", { QStringLiteral("负责人"), QStringLiteral("总经理"), QStringLiteral("总裁"),
                                   QStringLiteral("书记"), QStringLiteral("局长"), QStringLiteral("处长"),
                                   QStringLiteral("主任"), QStringLiteral("项目经理"), QStringLiteral("文员"),
                                   QStringLiteral("参谋"), QStringLiteral("其他") });
    edPeoywy = combo("edPeoywy", {});
    NameLabel = named(new QLabel(EntryBox), QStringLiteral("spSkinLabel41"));
    ContactLabel = named(new QLabel(EntryBox), QStringLiteral("spSkinLabel46"));
    CompanyLabel = named(new QLabel(EntryBox), QStringLiteral("spSkinLabel47"));

    auto *fields = new QGridLayout;
    int at = 0;
    auto field = [&](QLabel *caption, QWidget *w) {
        caption->setBuddy(w);
        fields->addWidget(caption, at / 4, (at % 4) * 2);
        fields->addWidget(w, at / 4, (at % 4) * 2 + 1);
        ++at;
    };
    auto label = [this](const char *text) { return new QLabel(QString::fromUtf8(text), EntryBox); };
    field(NameLabel, EdPeoName);
    field(label("联系电话"), EdPeoTel);
    field(CompanyLabel, EdPeoCompanyname);
    field(ContactLabel, EdPeoContPeoname);
    field(label("手机"), EdPeomobil);
    field(label("性别"), edpeosex);
    field(label("电子邮箱"), EdPeoEmail);
    field(label("网址"), EdPeowww);
    field(label("邮编"), EdPeopostcode);
    field(label("职务"), edpeojob);
    field(label("QQ/MSN"), EdPeoQQ);
    field(label("传真"), EdPeofax);
    field(label("业务员"), edPeoywy);
    auto *memos = new QHBoxLayout;
    for (auto [text, m] : { std::pair{ "通讯地址", MemoPeoAddr }, std::pair{ "备注", MemoPeoMemo } }) {
        QLabel *l = label(text);
        l->setBuddy(m);
        memos->addWidget(l);
        memos->addWidget(m, 1);
    }

    AddButton = Forms::button(EntryBox, "SBKHGLAdd", QStringLiteral("增加(F2)"));
    DeleteButton = Forms::button(EntryBox, "SBKHGLDel", QStringLiteral("删除(F3)"));
    EditButton = Forms::button(EntryBox, "SBKHGLEdit", QStringLiteral("修改(F4)"));
    AllButton = Forms::button(EntryBox, "SBKHGLAll", QStringLiteral("全部记录(F5)"));
    QueryButton = Forms::button(EntryBox, "SBKHGLQuery", QStringLiteral("查询(F6)"));
    ExcelButton = excelButton(EntryBox, QStringLiteral("SBKHGLExcel"), QStringLiteral("PopEXCEL"));
    PrintButton = Forms::button(EntryBox, "SBKHGLPrint", QStringLiteral("打印(F8)"));
    SmsButton = Forms::button(EntryBox, "BTdxqf", QStringLiteral("短信群发"));
    auto *buttons = new QHBoxLayout;
    for (QWidget *b : std::initializer_list<QWidget *>{ AddButton, DeleteButton, EditButton, AllButton, QueryButton,
                                                        ExcelButton, PrintButton, SmsButton })
        buttons->addWidget(b);
    buttons->addStretch();
    auto *entry = new QVBoxLayout(EntryBox);
    entry->addLayout(fields);
    entry->addLayout(memos);
    entry->addLayout(buttons);

    // Search panel.
    FindPanel = named(new QWidget(this), QStringLiteral("PalKhgl"));
    FindBox = named(new QGroupBox(FindPanel), QStringLiteral("spSkinGroupBox15"));
    FindHint = named(new QPlainTextEdit(FindBox), QStringLiteral("Memokhfind"));
    FindHint->setReadOnly(true);
    FindHint->setMaximumHeight(40);
    FindHint->setFocusPolicy(Qt::NoFocus);
    EdfindKh = named(new QLineEdit(FindBox), QStringLiteral("EdfindKh"));
    FindButton = Forms::button(FindBox, "SBFindKH", QStringLiteral("查询(F6)"));
    FindAllButton = Forms::button(FindBox, "SBFINDKhglALL", QStringLiteral("全部记录(F5)"));
    CancelFindButton = Forms::button(FindBox, "SBCANCELFIND", QStringLiteral("取消(ESC)"));
    auto *findRow = Forms::captionedRow(FindBox, QStringLiteral("查询内容"), EdfindKh,
                                        { FindButton, FindAllButton, CancelFindButton });
    auto *findLayout = new QVBoxLayout(FindBox);
    findLayout->addWidget(FindHint);
    findLayout->addLayout(findRow);
    auto *findPanelLayout = new QVBoxLayout(FindPanel);
    findPanelLayout->setContentsMargins(0, 0, 0, 0);
    findPanelLayout->addWidget(FindBox);
    FindPanel->hide();

    ListBox = new QGroupBox(this);
    Grid = named(new DataGrid(ListBox), QStringLiteral("DBGridEh5"));
    Grid->setKeyField(QStringLiteral("peoid"));
    Grid->setChosenByClickOnly(true);
    Grid->setToolTip(QStringLiteral("按 CTRL 或 SHIFT 键实现隔行选取多条记录"));
    (new QVBoxLayout(ListBox))->addWidget(Grid);

    CustomerButton = Forms::button(this, "spSkinButton31", QStringLiteral("客户管理"));
    SupplierButton = Forms::button(this, "spSkinButton29", QStringLiteral("供货商管理"));
    OtherButton = Forms::button(this, "spSkinButton30", QStringLiteral("往来单位管理"));
    auto *kinds = new QVBoxLayout;
    kinds->addWidget(CustomerButton);
    kinds->addWidget(SupplierButton);
    kinds->addWidget(OtherButton);
    kinds->addStretch();

    auto *body = new QVBoxLayout;
    body->addWidget(EntryBox);
    body->addWidget(FindPanel);
    body->addWidget(ListBox, 1);
    auto *layout = new QHBoxLayout(this);
    layout->addLayout(kinds);
    layout->addLayout(body, 1);
    auto *pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->addWidget(this);

    // Keys: Enter walks the entry fields in the order of the paper card; F-keys press the buttons.
    m_entryKeys = new KeyPanel(this);
    m_entryKeys->chain(QList<QWidget *>{ EdPeoName, EdPeoTel, EdPeoCompanyname, MemoPeoAddr, MemoPeoMemo,
                                         EdPeoContPeoname, EdPeomobil, edpeosex, EdPeoEmail, EdPeowww, EdPeopostcode,
                                         edpeojob, EdPeoQQ, EdPeofax, edPeoywy });
    m_entryKeys->addControls(QList<QWidget *>{ edPeoywy, AddButton, DeleteButton, EditButton, AllButton, QueryButton,
                                               PrintButton, ExcelButton, SmsButton, Grid->view() });
    bindEntryKeys(m_entryKeys, { [this] { AddClick(); }, [this] { DeleteClick(); }, [this] { EditClick(); },
                                 [this] { AllClick(); }, [this] { QueryClick(); },
                                 [this] { PrintClick(); } });
    m_findKeys = new KeyPanel(this);
    m_findKeys->addControls(QList<QWidget *>{ EdfindKh, FindButton, FindAllButton, CancelFindButton });
    m_findKeys->bind(Qt::Key_F6, [this] { Guard::run([this] { FindClick(); }); });
    m_findKeys->bind(Qt::Key_F5, [this] { Guard::run([this] { AllClick(); }); });
    m_findKeys->bind(Qt::Key_Escape, [this] { Guard::run([this] { CancelFindClick(); }); });
    m_findKeys->bind(Qt::Key_Return, [this] { Guard::run([this] { FindClick(); }); });

    Guard::connect(AddButton, &QPushButton::clicked, this, [this] { AddClick(); });
    Guard::connect(DeleteButton, &QPushButton::clicked, this, [this] { DeleteClick(); });
    Guard::connect(EditButton, &QPushButton::clicked, this, [this] { EditClick(); });
    Guard::connect(AllButton, &QPushButton::clicked, this, [this] { AllClick(); });
    Guard::connect(QueryButton, &QPushButton::clicked, this, [this] { QueryClick(); });
    Guard::connect(PrintButton, &QPushButton::clicked, this, [this] { PrintClick(); });
    Guard::connect(SmsButton, &QPushButton::clicked, this, [this] { m_host.open(Opener::NQFDX); });
    Guard::connect(FindButton, &QPushButton::clicked, this, [this] { FindClick(); });
    Guard::connect(FindAllButton, &QPushButton::clicked, this, [this] { AllClick(); });
    Guard::connect(CancelFindButton, &QPushButton::clicked, this, [this] { CancelFindClick(); });
    Guard::connect(Grid, &DataGrid::cellClicked, this, [this](int row) { RowClick(row); });
    Guard::connect(CustomerButton, &QPushButton::clicked, this, [this] { m_host.open(Opener::SBKhgl); });
    Guard::connect(SupplierButton, &QPushButton::clicked, this, [this] { m_host.open(Opener::MenuItem6); });
    Guard::connect(OtherButton, &QPushButton::clicked, this, [this] { m_host.open(Opener::Menuwldw); });

    host.addClearColumns([this] { Grid->clearColumns(); });
    host.setSheetHooks(page, [this] { Guard::run([this] { SheetShow(); }); });
    host.registerOpener(Opener::SBKhgl, [this] { OpenKind(QStringLiteral("客户")); });
    host.registerOpener(Opener::MenuItem6, [this] { OpenKind(QStringLiteral("供货商")); });
    host.registerOpener(Opener::Menuwldw, [this] { OpenKind(QStringLiteral("往来单位")); });
}

void TPartnerSheet::OpenKind(const QString &kindWord)
{
    S().PartnerKind = kindWord;
    // Becoming current runs the set-up; a sheet already current is set up for the new kind here.
    if (m_host.isCurrent(Page))
        SheetShow();
    else
        m_host.activateSheet(Page);
    AllClick();
}

void TPartnerSheet::SheetShow()
{
    m_host.clearcolumns();
    SharedLists::fillOperators(edPeoywy, S());
    DeleteButton->setEnabled(false);
    EditButton->setEnabled(false);
    if (const int type = Partners::TypeOf(S().PartnerKind))
        S().PartnerType = type;
    const QString kind = Partners::KindWord(S().PartnerType);
    NameLabel->setText(kind + QStringLiteral("名称(必填)"));
    Page->setWindowTitle(kind + QStringLiteral("清单"));
    ListBox->setTitle(kind + QStringLiteral("清单"));
    EntryBox->setTitle(kind + QStringLiteral("管理"));
    ContactLabel->setText(kind + QStringLiteral("姓名"));
    CompanyLabel->setText(kind + QStringLiteral("公司名"));
}

void TPartnerSheet::showList(const KeptQuery &query)
{
    m_selectedId.clear();
    m_selectedName.clear();
    const int type = S().PartnerType;
    QList<GridColumn> columns = Partners::ListColumns(type);
    columns = GridLayoutFile(columns, Partners::LayoutFileName(type), Partners::ListWidths());
    Grid->setColumns(columns);
    Grid->setQuery(query.sql, query.values);
    EditButton->setEnabled(false);
    DeleteButton->setEnabled(false);
    FindPanel->hide();
    emptyFields();
    if (isEnabled())
        EdPeoName->setFocus();
}

void TPartnerSheet::emptyFields()
{
    for (QLineEdit *e : { EdPeoName, EdPeoContPeoname, EdPeoCompanyname, EdPeomobil, EdPeofax, EdPeowww,
                          EdPeopostcode, EdPeoTel, EdPeoEmail, EdPeoQQ })
        e->clear();
    MemoPeoAddr->clear();
    MemoPeoMemo->clear();
}

void TPartnerSheet::AllClick()
{
    showList(Partners::ListQuery(S().PartnerType, S().R.Nockqtyhright ? std::optional(S().UserDisplayName) : std::nullopt));
}

void TPartnerSheet::FindClick()
{
    showList(Partners::ListQuery(S().PartnerType, S().R.Nockqtyhright ? std::optional(S().UserDisplayName) : std::nullopt,
                                 EdfindKh->text()));
}

void TPartnerSheet::RowClick(int row)
{
    if (row < 0)
        return;
    const int type = S().PartnerType;
    const QList<GridColumn> columns = Partners::ListColumns(type);
    // Columns 1 to 15 in the order of the stored fields.
    auto value = [&](int column) { return cell(Grid, row, columns[column].field); };
    EdPeoName->setText(value(1));
    EdPeoContPeoname->setText(value(2));
    EdPeoCompanyname->setText(value(3));
    EdPeoTel->setText(value(4));
    EdPeomobil->setText(value(5));
    EdPeoEmail->setText(value(6));
    EdPeofax->setText(value(7));
    MemoPeoAddr->setPlainText(value(8));
    EdPeopostcode->setText(value(9));
    edpeosex->setEditText(value(10));
    edpeojob->setEditText(value(11));
    EdPeoQQ->setText(value(12));
    EdPeowww->setText(value(13));
    edPeoywy->setEditText(value(14));
    MemoPeoMemo->setPlainText(value(15));
    DeleteButton->setEnabled(true);
    EditButton->setEnabled(true);
    m_selectedId = cell(Grid, row, QStringLiteral("peoid"));
    m_selectedName = value(1);
}

void TPartnerSheet::AddClick()
{
    const int type = S().PartnerType;
    const QString kind = Partners::KindWord(type);
    const Partners::Fields f = TypedPartnerFields(*this);
    if (f.name.trimmed().isEmpty()) {
        Prompt::inform(kind + QStringLiteral("名称不能为空！"));
        return;
    }
    if (Partners::NameTaken(f.name, type)) {
        Prompt::inform(QStringLiteral("该%1简称已被使用,请重新输入另外一个%1简称").arg(kind), Prompt::applicationTitle());
        return;
    }
    if (!Guard::write([&] { Partners::Insert(f, type); }))
        return;
    Prompt::inform(kind + QStringLiteral("增加成功"));
    AllClick();
}

void TPartnerSheet::EditClick()
{
    const int type = S().PartnerType;
    const QString kind = Partners::KindWord(type);
    if (!mayChangeChosen(DeleteButton))
        return;
    const Partners::Fields f = TypedPartnerFields(*this);
    if (f.name.trimmed().isEmpty()) {
        Prompt::inform(kind + QStringLiteral("简称不能为空！"));
        return;
    }
    if (f.name.trimmed() != m_selectedName && Partners::NameTaken(f.name, type, m_selectedId)) {
        Prompt::inform(QStringLiteral("该%1简称已被使用,请重新输入另外一个%1简称").arg(kind), Prompt::applicationTitle());
        return;
    }
    if (!Guard::write([&] { Partners::Update(m_selectedId, f); }))
        return;
    m_selectedName = f.name.trimmed();
    Prompt::inform(kind + QStringLiteral("修改成功！"));
    // The list shows the row as it now stands, the cursor where it was.
    Grid->reload();
}

void TPartnerSheet::DeleteClick()
{
    if (mayChangeChosen(DeleteButton)
        && deleteChosenRows(*Grid, QStringLiteral("peoid"), QStringLiteral("KhGHS"), QStringLiteral("PeoId"))) {
        // The partner is gone: nothing of it stays in the boxes or chosen for 修改 and 删除.
        m_selectedName.clear();
        EditButton->setEnabled(false);
        DeleteButton->setEnabled(false);
        emptyFields();
    }
}

void TPartnerSheet::QueryClick()
{
    if (!FindPanel->isHidden())
        return;
    const QString kind = Partners::KindWord(S().PartnerType);
    FindBox->setTitle(kind + QStringLiteral("查询"));
    FindHint->setPlainText(QStringLiteral("您可以输入%1名称，电话，电子邮件，QQ/MSN，%1姓名，%1公司名，地址，备注等内容进行查询").arg(kind));
    FindPanel->show();
    FindButton->setFocus();
}

void TPartnerSheet::CancelFindClick() { FindPanel->hide(); }

void TPartnerSheet::PrintClick() { previewList(*Grid, PartnerPrintOptions(Partners::KindWord(S().PartnerType))); }
