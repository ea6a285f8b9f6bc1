// The trading partners sheet: customers, suppliers or other trading partners, one kind at a
// time, with the entry area, the list, the search panel and the list print.
#include "accounts/UPartnerSheet.h"

#include "accounts/UExcelImport.h"
#include "data/UPartners.h"
#include "grid/DataGrid.h"
#include "keys/KeyPanel.h"
#include "data/ULists.h"
#include "prompt/Guard.h"
#include "prompt/Prompt.h"
#include "report/GridPrinter.h"
#include "shell/SharedLists.h"
#include "shell/SheetHost.h"
#include "text/NumberText.h"
#include "widgets/Forms.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

using Forms::named;

namespace {

// The cell's text with surrounding spaces dropped, so the card and the chosen name never carry
// them.
QString cell(const DataGrid *grid, int row, const QString &field)
{
    return grid->value(row, field).toString().trimmed();
}

} // namespace

// "客户" gives the title "客户清单"; the footer carries the &[Date], &[Page] and &[Pages] placeholders
// for the print date and the page count.
GridPrintOptions PartnerPrintOptions(const QString &kindWord)
{
    GridPrintOptions o;
    o.title = kindWord + QStringLiteral("清单");
    o.pageFooter.left = QStringLiteral(" 打印日期:&[Date]");
    o.pageFooter.right = QStringLiteral("&[Page]/&[Pages]");
    return o;
}

// The entry box and the grid come first because bindKeys wires their buttons and view; registering
// on the host comes last, when everything its hooks reach exists.
TPartnerSheet::TPartnerSheet(SheetHost &host, QWidget *page) : TEntrySheet(host, page, QStringLiteral("PartnerSheet"), ImportSource::Partners)
{
    buildEntryBox();
    buildFindPanel();
    ListBox = new QGroupBox(this);
    // The grid knows its rows by peoid, which RowClick and DeleteClick read back.
    Grid = buildListGrid(ListBox, QStringLiteral("DBGridEh5"), QStringLiteral("peoid"));
    (new QVBoxLayout(ListBox))->addWidget(Grid);
    layOut(buildKindButtons());
    bindKeys();
    registerOnHost();
}

void TPartnerSheet::buildEntryBox()
{
    EntryBox = named(new QGroupBox(this), QStringLiteral("spSkinGroupBox1"));
    // All three groups of the card go into the one entry box, and a typed sex is allowed.
    Card.build(EntryBox, EntryBox, EntryBox, true);
    Card.limitToColumns();
    // Tab walks the card in the order of the list's columns, the lists last.
    const QList<QWidget *> tabOrder{ Card.NameEdit,  Card.ContactEdit, Card.CompanyEdit, Card.TelEdit,      Card.MobileEdit,
                                     Card.EmailEdit, Card.FaxEdit,     Card.PostcodeEdit, Card.QQEdit,      Card.WebsiteEdit,
                                     Card.AddressMemo, Card.NoteMemo, Card.SexBox,        Card.JobBox,      Card.SalesmanBox };
    // Each box is linked to the one after it, so the fifteen form one Tab chain from the short
    // name to the salesman.
    for (int i = 1; i < tabOrder.size(); ++i)
        QWidget::setTabOrder(tabOrder[i - 1], tabOrder[i]);
    // Object names for the three kind captions, which the card leaves unnamed.
    Card.NameLabel->setObjectName(QStringLiteral("spSkinLabel41"));
    Card.ContactLabel->setObjectName(QStringLiteral("spSkinLabel46"));
    Card.CompanyLabel->setObjectName(QStringLiteral("spSkinLabel47"));

    auto *fields = new QGridLayout;
    Forms::CaptionGrid grid(fields, 4);
    // Thirteen boxes share the caption grid; the two memos are laid out below it with their own
    // captions, the address as "通讯地址" rather than the card's "地址".
    Card.addCaptioned(grid, EntryBox,
                      { Card.NameEdit, Card.TelEdit, Card.CompanyEdit, Card.ContactEdit, Card.MobileEdit, Card.SexBox,
                        Card.EmailEdit, Card.WebsiteEdit, Card.PostcodeEdit, Card.JobBox, Card.QQEdit, Card.FaxEdit,
                        Card.SalesmanBox });
    auto *memos = new QHBoxLayout;
    for (auto [text, memo] : { std::pair{ "通讯地址", Card.AddressMemo }, std::pair{ "备注", Card.NoteMemo } }) {
        QLabel *caption = Forms::caption(EntryBox, text);
        caption->setBuddy(memo);
        memos->addWidget(caption);
        memos->addWidget(memo, 1);
    }

    QHBoxLayout *buttons = buildEntryButtons(
        EntryBox, { "SBKHGLAdd", "SBKHGLDel", "SBKHGLEdit", "SBKHGLAll", "SBKHGLQuery", "SBKHGLExcel", "SBKHGLPrint", "PopEXCEL" });
    SmsButton = Forms::button(EntryBox, "BTdxqf", QStringLiteral("短信群发"));
    // The SMS button goes in just before the row's last item.
    buttons->insertWidget(buttons->count() - 1, SmsButton);
    auto *entry = new QVBoxLayout(EntryBox);
    entry->addLayout(fields);
    entry->addLayout(memos);
    entry->addLayout(buttons);
}

void TPartnerSheet::buildFindPanel()
{
    FindPanel = named(new QWidget(this), QStringLiteral("PalKhgl"));
    FindBox = named(new QGroupBox(FindPanel), QStringLiteral("spSkinGroupBox15"));
    // The hint cannot take focus, so Tab and the keys pass from the search text straight to the
    // buttons.
    FindHint = named(new QPlainTextEdit(FindBox), QStringLiteral("Memokhfind"));
    FindHint->setFocusPolicy(Qt::NoFocus);
    FindEdit = Forms::lineEdit(FindBox, "EdfindKh");
    FindButton = Forms::button(FindBox, "SBFindKH", QStringLiteral("查询(F6)"));
    FindAllButton = Forms::button(FindBox, "SBFINDKhglALL", QStringLiteral("全部记录(F5)"));
    CancelFindButton = Forms::button(FindBox, "SBCANCELFIND", QStringLiteral("取消(ESC)"));
    Forms::hintedFindRow(FindBox, FindHint, FindEdit, { FindButton, FindAllButton, CancelFindButton });
    auto *findPanelLayout = new QVBoxLayout(FindPanel);
    findPanelLayout->setContentsMargins(0, 0, 0, 0);
    findPanelLayout->addWidget(FindBox);
    FindPanel->hide();
}

// Each kind button only asks the host to open its kind; the openers registered in registerOnHost
// bring that back to OpenKind.
QLayout *TPartnerSheet::buildKindButtons()
{
    m_customerButton = Forms::button(this, "spSkinButton31", QStringLiteral("客户管理"));
    m_supplierButton = Forms::button(this, "spSkinButton29", QStringLiteral("供货商管理"));
    m_otherButton = Forms::button(this, "spSkinButton30", QStringLiteral("往来单位管理"));
    return buttonColumn({ m_customerButton, m_supplierButton, m_otherButton });
}

void TPartnerSheet::layOut(QLayout *kindButtons)
{
    auto *body = new QVBoxLayout;
    body->addWidget(EntryBox);
    body->addWidget(FindPanel);
    body->addWidget(ListBox, 1);
    auto *layout = new QHBoxLayout(this);
    layout->addLayout(kindButtons);
    layout->addLayout(body, 1);
}

void TPartnerSheet::bindKeys()
{
    // Enter walks the entry fields in the order of the paper card; F-keys press the buttons.
    auto *entryKeys = new KeyPanel(this);
    // Enter follows a different order from Tab: after the short name, telephone and company it
    // goes to the two memos, then the rest.
    entryKeys->chain(QList<QWidget *>{ Card.NameEdit, Card.TelEdit, Card.CompanyEdit, Card.AddressMemo, Card.NoteMemo,
                                       Card.ContactEdit, Card.MobileEdit, Card.SexBox, Card.EmailEdit, Card.WebsiteEdit,
                                       Card.PostcodeEdit, Card.JobBox, Card.QQEdit, Card.FaxEdit, Card.SalesmanBox });
    entryKeys->addControls(QList<QWidget *>{ Card.SalesmanBox, AddButton, DeleteButton, EditButton, AllButton, QueryButton,
                                             PrintButton, ExcelButton, SmsButton, Grid->view() });
    connectEntryButtons(entryKeys, { [this] { AddClick(); }, [this] { DeleteClick(); }, [this] { EditClick(); },
                                     [this] { AllClick(); }, [this] { QueryClick(); }, [this] { PrintClick(); } });
    auto *findKeys = new KeyPanel(this);
    findKeys->addControls(QList<QWidget *>{ FindEdit, FindButton, FindAllButton, CancelFindButton });
    connectSearchPanel(findKeys, { FindButton, FindAllButton, CancelFindButton },
                       { [this] { FindClick(); }, [this] { AllClick(); }, [this] { CancelFindClick(); } });
    // In the search panel Enter runs the search.
    findKeys->bind(Qt::Key_Return, [this] { FindClick(); });

    Guard::connect(SmsButton, &QPushButton::clicked, this, [this] { m_host.open(Opener::SmsBroadcast); });
    Guard::connect(Grid, &DataGrid::cellClicked, this, [this](int row) { RowClick(row); });
    Guard::connect(m_customerButton, &QPushButton::clicked, this, [this] { m_host.open(Opener::Customers); });
    Guard::connect(m_supplierButton, &QPushButton::clicked, this, [this] { m_host.open(Opener::Suppliers); });
    Guard::connect(m_otherButton, &QPushButton::clicked, this, [this] { m_host.open(Opener::OtherParties); });
}

void TPartnerSheet::registerOnHost()
{
    // The host can empty this grid's columns; SheetShow asks it to do so each time the sheet is
    // shown.
    m_host.addClearColumns([this] { Grid->clearColumns(); });
    m_host.setSheetHooks(Page, [this] { SheetShow(); });
    m_host.registerOpener(Opener::Customers, [this] { OpenKind(QStringLiteral("客户")); });
    m_host.registerOpener(Opener::Suppliers, [this] { OpenKind(QStringLiteral("供货商")); });
    m_host.registerOpener(Opener::OtherParties, [this] { OpenKind(QStringLiteral("往来单位")); });
}

// The kind word is stored before the set-up because SheetShow reads it. Listing comes last, once
// the partner type in the shared state matches the new kind.
void TPartnerSheet::OpenKind(const QString &kindWord)
{
    m_kindWord = kindWord;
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
    SharedLists::fillOperators(Card.SalesmanBox, S());
    DeleteButton->setEnabled(false);
    EditButton->setEnabled(false);
    // A kind word that yields no type, such as before any kind was opened, leaves the stored type
    // as it was. All captions below follow the stored type, not the word.
    if (const int type = Partners::TypeOf(m_kindWord))
        S().PartnerType = type;
    const QString kind = Partners::KindWord(S().PartnerType);
    Card.showKind(kind, QStringLiteral("名称(必填)"));
    Page->setWindowTitle(kind + QStringLiteral("清单"));
    ListBox->setTitle(kind + QStringLiteral("清单"));
    EntryBox->setTitle(kind + QStringLiteral("管理"));
}

// Each listing drops the chosen partner, builds the columns for the current type with the widths
// from that type's layout file, and hides the search. The card is emptied so it matches no row.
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
    Card.clearTexts();
    if (isEnabled())
        Card.NameEdit->setFocus();
}

// When the user's Nockqtyhright right is set, the user's display name goes to the list query;
// otherwise no name is passed.
void TPartnerSheet::AllClick()
{
    showList(Partners::ListQuery(S().PartnerType, S().R.Nockqtyhright ? std::optional(S().UserDisplayName) : std::nullopt));
}

// As AllClick, with the search text as the extra filter.
void TPartnerSheet::FindClick()
{
    showList(Partners::ListQuery(S().PartnerType, S().R.Nockqtyhright ? std::optional(S().UserDisplayName) : std::nullopt,
                                 FindEdit->text()));
}

// A negative row is ignored. The columns are rebuilt for the same type as showList used, so index
// 1 to 15 point at the grid's own fields; the id is read by its field name instead.
void TPartnerSheet::RowClick(int row)
{
    if (row < 0)
        return;
    const int type = S().PartnerType;
    const QList<GridColumn> columns = Partners::ListColumns(type);
    // Columns 1 to 15 in the order of the stored fields.
    auto value = [&](int column) { return cell(Grid, row, columns[column].field); };
    Card.NameEdit->setText(value(1));
    Card.ContactEdit->setText(value(2));
    Card.CompanyEdit->setText(value(3));
    Card.TelEdit->setText(value(4));
    Card.MobileEdit->setText(value(5));
    Card.EmailEdit->setText(value(6));
    Card.FaxEdit->setText(value(7));
    Card.AddressMemo->setPlainText(value(8));
    Card.PostcodeEdit->setText(value(9));
    // The three lists are editable on this sheet, so a stored word shows even when the list does
    // not offer it.
    Card.SexBox->setEditText(value(10));
    Card.JobBox->setEditText(value(11));
    Card.QQEdit->setText(value(12));
    Card.WebsiteEdit->setText(value(13));
    Card.SalesmanBox->setEditText(value(14));
    Card.NoteMemo->setPlainText(value(15));
    DeleteButton->setEnabled(true);
    EditButton->setEnabled(true);
    m_selectedId = cell(Grid, row, QStringLiteral("peoid"));
    // The chosen name is kept trimmed, the form EditClick compares against.
    m_selectedName = value(1);
}

// A blank or whitespace name is refused, then a name already used by a partner of the same type. A
// failed write stops before the success message; after a success the full list is shown again,
// which also empties the card.
void TPartnerSheet::AddClick()
{
    const int type = S().PartnerType;
    const QString kind = Partners::KindWord(type);
    const Partners::Fields f = Card.typed();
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
    // mayChangeChosen must pass before anything is read from the card.
    if (!mayChangeChosen(DeleteButton))
        return;
    const Partners::Fields f = Card.typed();
    if (f.name.trimmed().isEmpty()) {
        Prompt::inform(kind + QStringLiteral("简称不能为空！"));
        return;
    }
    // The taken check runs only when the name really changes, leaving out the partner's own id:
    // renaming "甲" to "甲" skips it, while "甲" to "乙" is refused if another partner of the type is
    // named "乙".
    if (f.name.trimmed() != m_selectedName && Partners::NameTaken(f.name, type, m_selectedId)) {
        Prompt::inform(QStringLiteral("该%1简称已被使用,请重新输入另外一个%1简称").arg(kind), Prompt::applicationTitle());
        return;
    }
    if (!renameConfirmed(kind, f.name.trimmed()))
        return;
    if (!Guard::write([&] { Partners::Update(m_selectedId, f); }))
        return;
    // The stored name follows the rename, so a second edit compares against the new name.
    m_selectedName = f.name.trimmed();
    Prompt::inform(kind + QStringLiteral("修改成功！"));
    // The list shows the row as it now stands, the cursor where it was.
    Grid->reload();
}

// Without records under either name the rename goes ahead unasked. Otherwise the question names
// the records left under the old name, then those under the new one with their arrears when not
// zero, and the user decides.
bool TPartnerSheet::renameConfirmed(const QString &kind, const QString &newName) const
{
    // Records carry the partner's name, not its card: they stay under the old name, and the shop
    // would see two partners where it had one. Records already under the new name would count as
    // this partner's from then on, in its profit, its arrears and its messages.
    const Partners::RenameRecords found = Partners::RecordsOfRename(m_selectedName, newName, S().PartnerType);
    if (found.kept.isEmpty() && found.awaiting.isEmpty())
        return true;
    QString question;
    if (!found.kept.isEmpty())
        question = QStringLiteral("%1“%2”名下有 %3，改名为“%4”后这些记录仍记在原名称“%2”下，不随之改名。")
                       .arg(kind, m_selectedName, Partners::RecordsText(found.kept), newName);
    if (!found.awaiting.isEmpty()) {
        QString records = Partners::RecordsText(found.awaiting);
        if (found.arrears != 0)
            records += QStringLiteral("，欠款 %1 元").arg(NumberText::format(found.arrears));
        // When both kinds of record exist the second sentence is shortened, since the first
        // already named the partner; with only the new name's records it names the partner itself,
        // for example "“乙”名下已有 …，客户“甲”改名为“乙”后…".
        question += found.kept.isEmpty() ? QStringLiteral("“%1”名下已有 %2，%3“%4”改名为“%1”后这些记录将算作它的记录。")
                                         .arg(newName, records, kind, m_selectedName)
                                   : QStringLiteral("“%1”名下已有 %2，改名后这些记录将算作它的记录。").arg(newName, records);
    }
    return Prompt::ask(question + QStringLiteral("您确定要改名吗？！"));
}

// The card and the buttons are cleared only when the rows were really deleted; a refusal or
// failure leaves the chosen partner in place.
void TPartnerSheet::DeleteClick()
{
    if (mayChangeChosen(DeleteButton)
        && deleteChosenRows(*Grid, QStringLiteral("peoid"), QStringLiteral("KhGHS"), QStringLiteral("PeoId"))) {
        // The partner is gone: nothing of it stays in the boxes or chosen for 修改 and 删除.
        m_selectedName.clear();
        EditButton->setEnabled(false);
        DeleteButton->setEnabled(false);
        Card.clearTexts();
    }
}

// Pressing it again while the panel is open does nothing. The title and the hint take the current
// kind word, and the focus goes to the search button.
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

// Only hides the panel; the list keeps the last search's rows.
void TPartnerSheet::CancelFindClick() { FindPanel->hide(); }

// The print title follows the stored partner type, as the sheet's captions do.
void TPartnerSheet::PrintClick() { previewList(*Grid, PartnerPrintOptions(Partners::KindWord(S().PartnerType))); }
