// 仓库调拨: the entry area of a transfer and the list of transfers. Every lookup reads the rows of
// one code through the code indexes, so it answers at once while the user types.
#include "accounts/Uckdb.h"

#include "accounts/UDREXECEL.h"

#include "accounts/Uckgl.h"
#include "data/OLEExpExcel.h"
#include "data/UPeriodSelector.h"
#include "data/UProductBoxes.h"
#include "keys/KeyPanel.h"
#include "data/UJMCSSZ.h"
#include "data/Udjdy.h"
#include "report/ReportDesigner.h"
#include "data/ULookup.h"
#include "db/Db.h"
#include "grid/ChosenRows.h"
#include "grid/GridColumns.h"
#include "data/FindCodedb.h"
#include "data/ULists.h"
#include "data/UPeriod.h"
#include "prompt/Guard.h"
#include "prompt/Prompt.h"
#include "shell/Names.h"
#include "shell/SharedLists.h"
#include "shell/SheetHost.h"
#include "text/NumberText.h"
#include "widgets/DateBox.h"
#include "widgets/Forms.h"
#include "widgets/GlobalWindows.h"

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QShowEvent>
#include <QSet>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

using Forms::named;

namespace {

// Shown whenever no stock figure can be given; ResetEntry and TransferStockLabel both fall back to
// it.
const QString StockPrompt = QStringLiteral("输入商品编码自动显示库存数");

// An empty result means no price: either there is no row or the value is NULL, and TransferPrice
// then moves on to its next step. A double is formatted by NumberText; any other type is shown as
// its own text.
QString priceText(Db::Query &q)
{
    if (!q.next() || q.value(0).isNull())
        return QString();
    const QVariant v = q.value(0);
    return v.typeId() == QMetaType::Double ? NumberText::format(v.toDouble()) : v.toString();
}

// The amount is computed in the query, so a row whose price is NULL has a NULL amount. Price and
// amount are the sixth and seventh columns, the ones TransferListColumns hides by index.
const QString ListSelect = QStringLiteral(
    "SELECT id, 调出仓库, 调入仓库, 调拨日期, 调拨数量, 调拨单价, 调拨数量*调拨单价 AS 调拨合计金额, "
    "商品大类, 商品名称, 商品规格, 商品编码, 经手人, 备注 FROM ckdb");
const QString ListOrder = QStringLiteral(" ORDER BY id DESC, 调拨日期 DESC");

} // namespace

// Rows for the code are drawn from both stock-in and transfer records, with NULLs turned into
// empty text, and GROUP BY merges duplicate triples. The class and name come from the first row
// only, while every row adds its specification. An empty result means the code is found in neither
// table. For example, two 500ml rows and one 1L row of the same product give one class, one name
// and two specifications.
std::optional<TransferProducts> TransferCodeProducts(const QString &code)
{
    // Each side finds its rows through its code index before the two are merged.
    Db::Query q(QStringLiteral("SELECT 商品大类, 商品名称, 商品规格 FROM ("
                               "SELECT ifnull(商品大类, '') AS 商品大类, ifnull(商品名称, '') AS 商品名称, "
                               "ifnull(商品规格, '') AS 商品规格 FROM ypRk WHERE 商品编码 = ? "
                               "UNION SELECT ifnull(商品大类, ''), ifnull(商品名称, ''), ifnull(商品规格, '') "
                               "FROM ckdb WHERE 商品编码 = ?) GROUP BY 1, 2, 3"),
                { code, code });
    q.exec();
    std::optional<TransferProducts> found;
    while (q.next()) {
        // The first row creates the result, and later rows only add specifications.
        if (!found)
            found = TransferProducts{ q.value(0).toString(), q.value(1).toString(), {} };
        found->specs << q.value(2).toString();
    }
    return found;
}

// The latest stock-in (by date, then ID) with a non-negative quantity is looked for in four steps,
// from the narrowest match to the widest: code, specification and source warehouse; then code and
// specification; then code and source; then code alone. The first non-empty price wins, and empty
// text means none of the steps found one. For example, if the source has no 1L row but another
// warehouse has one, the second step returns that warehouse's latest 1L price.
QString TransferPrice(const QString &source, const QString &code, const QString &spec)
{
    const QString base = QStringLiteral("SELECT 入库单价 FROM ypRk WHERE 商品编码 = ?%1%2 AND 入库数量 >= 0 "
                                        "ORDER BY 入库日期 DESC, ID DESC LIMIT 1");
    // The code index finds the product's few rows; specification and warehouse are compared on those.
    const QString ofSpec = QStringLiteral(" AND ifnull(商品规格, '') = ?");
    const QString inSource = QStringLiteral(" AND +仓库 = ?");
    const struct {
        QString sql;
        QVariantList values;
    } chain[] = { { base.arg(ofSpec, inSource), { code, spec, source } },
                  { base.arg(ofSpec, QString()), { code, spec } },
                  { base.arg(QString(), inSource), { code, source } },
                  { base.arg(QString(), QString()), { code } } };
    for (const auto &step : chain) {
        Db::Query q(step.sql, step.values);
        q.exec();
        const QString price = priceText(q);
        if (!price.isEmpty())
            return price;
    }
    return QString();
}

StockLabelText TransferStockLabel(const QString &source, const QString &code, const QString &spec, bool productShown)
{
    if (!productShown)
        return { StockPrompt, false };
    const auto stock = ProductStock(code.trimmed(), spec.trimmed(), source);
    if (!stock)
        return { StockPrompt, false };
    // A stock of zero or less shows in red. For example, a source " 分店 " holding 3 reads "分店库存数:
    // 3" in the normal color.
    return { source.trimmed() + QStringLiteral("库存数:   ") + NumberText::format(*stock), !(*stock > 0) };
}

// The checks run in order, and the first refusal is returned. Empty text means the row may be
// stored.
QString CheckTransfer(const TransferRow &row)
{
    // The comparison is after trimming and is case-sensitive. Two empty boxes count as equal, so
    // they get this message.
    if (row.source.trimmed() == row.destination.trimmed())
        return QStringLiteral("调出仓库和调入仓库不能相同");
    if (row.code.trimmed().isEmpty())
        return QStringLiteral("调出商品编码不能为空");
    // The class label is filled only from a code lookup, so an empty class is taken as a code that
    // matched no product.
    if (row.cls.isEmpty())
        return QStringLiteral("您输入的商品编码不存在，请重新输入");
    return NumberText::amountRefusal(row.quantity, nullptr, QStringLiteral("调拨数量"), QStringLiteral("调拨数量输入有误,应为合法的数字值"));
}

namespace {

// The values are in the order of Columns. The quantity was already accepted by CheckTransfer, so
// its parse result is not checked here. A price that does not parse, an empty one included, is
// stored as NULL.
QVariantList rowValues(const TransferRow &r)
{
    double qty = 0, price = 0;
    NumberText::parseAmount(r.quantity, &qty);
    const bool priced = NumberText::parse(r.price, &price);
    return { r.source.trimmed(), r.destination.trimmed(), DateText(r.date), qty, priced ? QVariant(price) : QVariant(),
             r.code.trimmed(), r.cls, r.name, r.spec.trimmed(), r.handler.trimmed(), r.note.trimmed() };
}

// The INSERT and the UPDATE are both built from this one list, so its order must match rowValues.
const QString Columns = QStringLiteral("调出仓库, 调入仓库, 调拨日期, 调拨数量, 调拨单价, 商品编码, 商品大类, 商品名称, 商品规格, 经手人, 备注");

} // namespace

qlonglong AppendTransfer(const TransferRow &row)
{
    Db::Query q(QStringLiteral("INSERT INTO ckdb (%1) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)").arg(Columns), rowValues(row));
    q.exec();
    // The new row's id is returned; AddClick does not use it.
    return q.lastInsertId().toLongLong();
}

// The SET list is built from Columns, and the id is appended after the eleven values for the WHERE
// placeholder. Any changed-row count other than one throws, so a row deleted since it was loaded
// is reported and not created again.
void RewriteTransfer(qlonglong id, const TransferRow &row)
{
    QStringList sets;
    for (const QString &c : Columns.split(QStringLiteral(", ")))
        sets << c + QStringLiteral(" = ?");
    const int changed = Db::exec(QStringLiteral("UPDATE ckdb SET %1 WHERE ID = ?").arg(sets.join(QStringLiteral(", "))),
                                 rowValues(row) << id);
    if (changed != 1)
        throw DbError(QStringLiteral("该调拨记录已不存在"));
}

// A search takes the caller's conditions and leaves the caption empty. Otherwise the year "0"
// means all rows, the period "0" means the whole year, a period without '-' is a month, and "M-D"
// is one day. For example, year "2024" with period "5-3" gives the range of 2024-05-03 and the
// caption 2024年5月3日调拨记录合计. An own-operator restriction adds an exact 经手人 match in every case.
TransferList BuildTransferList(const TransferListSpec &spec)
{
    const QString date = QStringLiteral("调拨日期");
    SqlConditions where;
    TransferList list;
    const QString word = QStringLiteral("调拨记录合计");
    if (spec.search) {
        where.parts << spec.conditions.parts;
        where.values << spec.conditions.values;
    } else if (spec.year == QLatin1String("0")) {
        list.caption = QStringLiteral("全部") + word;
    } else if (spec.period == QLatin1String("0")) {
        where.addRange(date, YearRange(spec.year.toInt()));
        list.caption = spec.year + QStringLiteral("年") + word;
    } else if (!spec.period.contains(QLatin1Char('-'))) {
        where.addRange(date, MonthRange(spec.year.toInt(), spec.period.toInt()));
        list.caption = spec.year + QStringLiteral("年") + spec.period + QStringLiteral("月") + word;
    } else {
        const QString month = spec.period.section(QLatin1Char('-'), 0, 0);
        const QString day = spec.period.section(QLatin1Char('-'), 1, 1);
        where.addRange(date, DayRange(QDate(spec.year.toInt(), month.toInt(), day.toInt())));
        list.caption = spec.year + QStringLiteral("年") + month + QStringLiteral("月") + day + QStringLiteral("日") + word;
    }
    if (!spec.ownOperator.isEmpty())
        where.add(QStringLiteral("经手人 = ?"), { spec.ownOperator });
    list.query.sql = ListSelect + QStringLiteral(" WHERE (1=1)") + where.joined() + ListOrder;
    list.query.values = where.values;
    return list;
}

QList<GridColumn> TransferListColumns(bool hidePrices, const QString &caption)
{
    using F = GridColumn::Footer;
    QList<GridColumn> cols{ hiddenColumn("id"),          gridColumn("调出仓库", 80, F::Text), gridColumn("调入仓库", 80, F::Text),
                            gridColumn("调拨日期", 75),  gridColumn("调拨数量", 70, F::Sum),  gridColumn("调拨单价", 80),
                            gridColumn("调拨合计金额", 80, F::Sum), gridColumn("商品大类", 80), gridColumn("商品名称", 150),
                            gridColumn("商品规格", 80),  gridColumn("商品编码", 80),          gridColumn("经手人", 120),
                            gridColumn("备注", -1) };
    // The caption goes into the footer of 调出仓库, beside the sums of quantity and amount.
    cols[1].footerText = caption;
    // Indexes 5 and 6 are 调拨单价 and 调拨合计金额, so this line depends on the order of the list above.
    cols[5].visible = cols[6].visible = !hidePrices;
    return cols;
}

// The range menu is made in the initializer list and owned by this dialog, and a chosen item's
// index goes to RangeItemClick. The build steps depend on their order: ListBox must exist before
// its buttons and the find panel, layOut places what was built, and bindKeys collects the children
// only after all of them exist.
TFrmCKDB::TFrmCKDB(SheetHost &host)
    : QDialog(host.dialogParent()),
      RangeItems(named(new QMenu(this), QStringLiteral("POPXSJL")), RangeList::Transfer,
                 { "qbxsjl", "jrxsjl", "byxsjl", "bnxsjl", "syxsjl", "qnxsjl", "xsmrfw" },
                 QStringLiteral("设置销售界面默认显示记录范围"), [this](int index) { RangeItemClick(index); }),
      m_host(host)
{
    setObjectName(QStringLiteral("FrmCKDB"));
    setWindowTitle(QStringLiteral("仓库调拨"));
    resize(1100, 660);
    buildEntryBoxes();
    buildEntryArea();
    buildListBox();
    buildListButtons();
    buildFindPanel();
    layOut();
    connectEntry();
    connectList();
    bindKeys();
    registerOpener();
    Forms::noAutoDefault(this);
}

// ---- Building the window ----

void TFrmCKDB::buildEntryBoxes()
{
    m_entryBox = new QGroupBox(QStringLiteral("调拨信息"), this);
    auto combo = [this](const char *name) { return Forms::editCombo(m_entryBox, QString::fromLatin1(name), 120); };
    SourceBox = combo("Com_dcck");
    DestinationBox = combo("Com_drck");
    HandlerBox = combo("szjsr");
    SpecBox = combo("Edit_productmodul");
    // The specification can only be picked from what the code lookup listed.
    SpecBox->setEditable(false);
    DateEdit = named(new DateBox(QDate::currentDate(), m_entryBox), QStringLiteral("Datedb"));
    QuantityEdit = Forms::lineEdit(m_entryBox, "DBSL", 10);
    QuantityEdit->setText(QStringLiteral("1"));
    PriceEdit = Forms::lineEdit(m_entryBox, "Edit_productmoney");
    // The price is never typed. It holds what refreshPrice or RowClick set, for entry() to store.
    PriceEdit->hide();
    CodeEdit = Forms::lineEdit(m_entryBox, "Edit_productNumber", 20);
    m_noteEdit = Forms::lineEdit(m_entryBox, "edbz", 50);
    ClassLabel = CodeProductLabel(m_entryBox, QStringLiteral("Edit_productClass"));
    ProductLabel = CodeProductLabel(m_entryBox, QStringLiteral("Edit_product"));
    StockLabel = named(new QLabel(StockPrompt, m_entryBox), QStringLiteral("Labkc"));

    m_findProductButton = Forms::button(m_entryBox, "But_FCode", QStringLiteral("查找商品"));
    m_findProductButton->setToolTip(QStringLiteral("按该图标查询商品编码"));
    m_newSourceButton = Forms::button(m_entryBox, "ADDCK", QStringLiteral("新添仓库"));
    m_newDestinationButton = Forms::button(m_entryBox, "ADDCK1", QStringLiteral("新添仓库"));
    m_addButton = Forms::button(m_entryBox, "cButton_in", QStringLiteral("增加"));
    EditButton = Forms::button(m_entryBox, "BtnEditCK", QStringLiteral("修改"));
    DeleteButton = Forms::button(m_entryBox, "cButton_del", QStringLiteral("删除"));
    EditButton->setEnabled(false);
    DeleteButton->setEnabled(false);
}

void TFrmCKDB::buildEntryArea()
{
    // Three captioned boxes a row, each with the button that serves it in a column of its own.
    const struct {
        const char *caption;
        QWidget *box, *beside;
    } fields[] = { { "调出仓库", SourceBox, m_newSourceButton },
                   { "调入仓库", DestinationBox, m_newDestinationButton },
                   { "调拨日期", DateEdit, nullptr },
                   { "调出商品编码", CodeEdit, m_findProductButton },
                   { "商品大类", ClassLabel, nullptr },
                   { "商品名称", ProductLabel, nullptr },
                   { "规格(型号颜色)", SpecBox, nullptr },
                   { "调拨数量", QuantityEdit, nullptr },
                   { "经手人", HandlerBox, nullptr },
                   { "备注", m_noteEdit, nullptr } };
    auto *grid = new QGridLayout;
    int cell = 0;
    for (const auto &field : fields) {
        // Each field takes three columns: caption, box and side button. For example, cell 4 (商品大类)
        // lands in row 1, column 3, with its box in column 4.
        const int row = cell / 3, column = cell % 3 * 3;
        QLabel *caption = Forms::caption(m_entryBox, field.caption);
        caption->setBuddy(field.box);
        grid->addWidget(caption, row, column);
        grid->addWidget(field.box, row, column + 1);
        if (field.beside)
            grid->addWidget(field.beside, row, column + 2);
        ++cell;
    }
    // After ten fields cell is 10, so the stock label goes in row 3 from column 3, spanning five
    // columns beside 备注 in that row.
    grid->addWidget(StockLabel, cell / 3, 3, 1, 5);
    auto *entryLayout = new QVBoxLayout(m_entryBox);
    entryLayout->addLayout(grid);
    entryLayout->addLayout(Forms::buttonRow({ m_addButton, EditButton, DeleteButton }));
}

void TFrmCKDB::buildListBox()
{
    ListBox = named(new QGroupBox(this), QStringLiteral("gpxs"));
    Grid = named(new DataGrid(ListBox), QStringLiteral("DBGridEh2"));
    Grid->setKeyField(QStringLiteral("id"));
    Grid->setChosenByClickOnly(true);
    Grid->setToolTip(QStringLiteral("按 CTRL 或 SHIFT 键实现隔行选取多条记录"));
    m_listHint = new QLabel(QStringLiteral("提示：若不允许员工在以下表格看到调拨单价和金额可在＂用户管理＂界面进行设置"), ListBox);
}

void TFrmCKDB::buildListButtons()
{
    m_allButton = named(new QToolButton(ListBox), QStringLiteral("But_findall"));
    m_allButton->setText(QStringLiteral("全部记录"));
    // Clicking the button's main part loads the list through clicked, and its arrow opens the
    // range menu.
    m_allButton->setPopupMode(QToolButton::MenuButtonPopup);
    m_allButton->setMenu(RangeItems.menu());
    m_openFindButton = Forms::button(ListBox, "Button_find", QStringLiteral("查询"));
    m_printButton = Forms::button(ListBox, "spSkinButton9", QStringLiteral("打印"));
    m_designButton = Forms::button(ListBox, "sbxschsjbb", QStringLiteral("设计报表(F9)"));
    m_excelButton = named(new QToolButton(ListBox), QStringLiteral("spSkinMenuButton1"));
    m_excelButton->setText(QStringLiteral("导入/出EXCEL(F8)"));
    // Any click opens the menu, since the export and import are reached only through its two
    // actions.
    m_excelButton->setPopupMode(QToolButton::InstantPopup);
    QMenu *excelMenu = named(new QMenu(m_excelButton), QStringLiteral("PopEXCEL"));
    m_excelButton->setMenu(excelMenu);
    m_exportAction = named(excelMenu->addAction(QStringLiteral("导出EXCEL")), QStringLiteral("MenuItem12"));
    m_importAction = named(excelMenu->addAction(QStringLiteral("导入EXCEL")), QStringLiteral("MenuDREXECEL"));
}

void TFrmCKDB::buildFindPanel()
{
    FindPanel = named(new QGroupBox(QStringLiteral("调拨记录查询"), ListBox), QStringLiteral("PanelFind"));
    auto findCombo = [this](const char *name) { return Forms::editCombo(FindPanel, QString::fromLatin1(name), 100); };
    FindClassBox = findCombo("Com_productClass");
    FindProductBox = findCombo("Com_product");
    m_findModelBox = findCombo("Com_model");
    m_findCodeBox = findCombo("Com_number");
    FindHandlerBox = findCombo("Comjsr");
    FindSourceBox = findCombo("comdcckcx");
    FindDestinationBox = findCombo("comdRckcx");
    FindNoteEdit = Forms::lineEdit(FindPanel, "cxbz");
    Period = new TPeriodSelector(QStringLiteral("RB_SeltimeType1"),
                                 { { QStringLiteral("ypck"), QStringLiteral("出库日期") },
                                   { QStringLiteral("ypRk"), QStringLiteral("入库日期") } },
                                 { { QStringLiteral("ypRk"), QStringLiteral("入库日期") } }, TPeriodSelector::ByDay, FindPanel);
    Period->nameParts({ "spSkinLabel29", "com_selday1", "com_seltime1", "cgcbbcomyear", "cgpansely", "PnlAsjdCxJH",
                        "DateEditFromJH", "DateEditToJH" });
    Period->Prompt->setText(QStringLiteral("请选择(必填)"));
    m_searchButton = Forms::button(FindPanel, "ButXstjFind", QStringLiteral("查询"));
    m_cancelFindButton = Forms::button(FindPanel, "spSkinButton11", QStringLiteral("取消"));

    Forms::CaptionGrid fields(new QGridLayout(FindPanel), 4);
    const std::pair<const char *, QWidget *> pairs[] = {
        { "商品大类", FindClassBox }, { "商品名称", FindProductBox },  { "规格", m_findModelBox },   { "商品编码", m_findCodeBox },
        { "调出仓库", FindSourceBox }, { "调入仓库", FindDestinationBox }, { "经手人", FindHandlerBox }, { "备注", FindNoteEdit }
    };
    for (const auto &[caption, box] : pairs)
        fields.add(Forms::caption(FindPanel, caption), box);
    QGridLayout *grid = fields.layout();
    // The period selector takes row 2 under the eight fields, and the search and cancel buttons
    // take its last two columns.
    grid->addWidget(Period, 2, 0, 1, 6);
    grid->addLayout(Forms::buttonRow({ m_searchButton, m_cancelFindButton }), 2, 6, 1, 2, Qt::AlignBottom);
    // Only the box columns stretch, so the captions keep their width.
    for (int column : { 1, 3, 5, 7 })
        grid->setColumnStretch(column, 1);
    FindPanel->hide();
}

void TFrmCKDB::layOut()
{
    auto *listButtons = new QHBoxLayout;
    for (QWidget *b : std::initializer_list<QWidget *>{ m_allButton, m_openFindButton, m_printButton, m_designButton, m_excelButton })
        listButtons->addWidget(b);
    listButtons->addStretch();
    auto *listLayout = new QVBoxLayout(ListBox);
    listLayout->addLayout(listButtons);
    listLayout->addWidget(FindPanel);
    listLayout->addWidget(m_listHint);
    listLayout->addWidget(Grid, 1);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_entryBox);
    layout->addWidget(ListBox, 1);
}

void TFrmCKDB::connectEntry()
{
    // The lookups run on every keystroke in the code and on every change of the source text,
    // whether typed or picked.
    Guard::connect(CodeEdit, &QLineEdit::textChanged, this, [this] { CodeChange(); });
    Guard::connect(SpecBox, &QComboBox::currentTextChanged, this, [this] { SpecChange(); });
    Guard::connect(SourceBox, &QComboBox::editTextChanged, this, [this] { SourceChange(); });
    // activated fires only on a user's pick and not on setEditText, so loading a row does not
    // refill the other warehouse box.
    Guard::connect(SourceBox, qOverload<int>(&QComboBox::activated), this, [this] { SourceChosen(); });
    Guard::connect(DestinationBox, qOverload<int>(&QComboBox::activated), this, [this] { DestinationChosen(); });
    Guard::connect(m_findProductButton, &QPushButton::clicked, this, [this] { FindProductClick(); });
    Guard::connect(m_newSourceButton, &QPushButton::clicked, this, [this] { NewSourceWarehouseClick(); });
    Guard::connect(m_newDestinationButton, &QPushButton::clicked, this, [this] { NewDestinationWarehouseClick(); });
    Guard::connect(m_addButton, &QPushButton::clicked, this, [this] { AddClick(); });
    Guard::connect(EditButton, &QPushButton::clicked, this, [this] { EditClick(); });
    Guard::connect(DeleteButton, &QPushButton::clicked, this, [this] { DeleteClick(); });
}

void TFrmCKDB::connectList()
{
    Guard::connect(Grid, &DataGrid::cellClicked, this, [this](int r) { RowClick(r); });
    Guard::connect(m_allButton, &QToolButton::clicked, this, [this] { AllRecordsClick(); });
    Guard::connect(m_openFindButton, &QPushButton::clicked, this, [this] { OpenFindClick(); });
    Guard::connect(m_searchButton, &QPushButton::clicked, this, [this] { SearchClick(); });
    Guard::connect(m_cancelFindButton, &QPushButton::clicked, this, [this] { CancelFindClick(); });
    Guard::connect(m_printButton, &QPushButton::clicked, this, [this] { BillPrintClick(); });
    Guard::connect(m_designButton, &QPushButton::clicked, this, [this] { BillDesignClick(); });
    Guard::connect(m_exportAction, &QAction::triggered, this, [this] { ExportClick(); });
    Guard::connect(m_importAction, &QAction::triggered, this, [this] { ImportClick(); });
    // boxes is captured by value, so each handler keeps its own copy after connectList returns.
    const ProductBoxes boxes{ FindClassBox, FindProductBox, m_findModelBox, m_findCodeBox };
    Guard::connect(FindClassBox, qOverload<int>(&QComboBox::activated), this, [boxes] { boxes.classChosen(); });
    Guard::connect(FindProductBox, qOverload<int>(&QComboBox::activated), this, [boxes] { boxes.nameChosen(); });
    Guard::connect(m_findModelBox, qOverload<int>(&QComboBox::activated), this, [boxes] { boxes.specChosen(); });
}

void TFrmCKDB::bindKeys()
{
    // The captions name F8 and F9; they work wherever the focus is in the window.
    auto *keys = new KeyPanel(this);
    // Only the widgets that exist at this call are collected, which is why bindKeys runs after
    // every build step.
    keys->addControls(findChildren<QWidget *>());
    // The quantity is read as an amount: full-width digits count, a paste is never cut.
    new AmountFilter(QuantityEdit);
    keys->bind(Qt::Key_F8, [this] { ExportClick(); });
    keys->bind(Qt::Key_F9, [this] { BillDesignClick(); });
}

void TFrmCKDB::registerOpener()
{
    // The user name and the rights are copied before exec, because the show that exec causes runs
    // ResetEntry, which reads UserDisplayName and m_fixedHandler, and because the later list loads
    // read HidePrices and m_ownTransfersOnly.
    m_host.registerOpener(Opener::Transfers, [this] {
        const MainState &s = m_host.S;
        UserDisplayName = s.UserDisplayName;
        m_fixedHandler = s.R.ggyhright;
        HidePrices = s.R.dbright;
        m_noEditRight = s.R.noeditright;
        m_ownTransfersOnly = s.R.Nockqtyhright;
        exec();
    });
}

void TFrmCKDB::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A spontaneous show comes from the window system, for example a restore, so only the
    // program's own showing resets the entry.
    if (!event->spontaneous())
        Guard::run([this] { ResetEntry(); });
}

void TFrmCKDB::refillWarehouses()
{
    SharedLists::fillWarehouses(SourceBox, SharedLists::WarehouseHead::Main);
    SharedLists::fillWarehouses(DestinationBox, SharedLists::WarehouseHead::Main);
}

void TFrmCKDB::ResetEntry()
{
    // Clearing the loaded key stops refreshPrice from keeping an edited row's stored price.
    m_loadedKey.clear();
    m_loadedPrice.clear();
    SourceBox->setEditText(QString());
    DestinationBox->setEditText(QString());
    DateEdit->setDate(QDate::currentDate());
    StockLabel->setText(StockPrompt);
    StockLabel->setStyleSheet(QString());
    QuantityEdit->setText(QStringLiteral("1"));
    CodeEdit->clear();
    ClassLabel->clear();
    ProductLabel->clear();

    // The operator list is refilled at each reset. With a fixed handler the box is locked on the
    // user's own name.
    HandlerBox->clear();
    HandlerBox->addItems(SharedLists::operators());
    HandlerBox->setEditText(UserDisplayName);
    HandlerBox->setEnabled(!m_fixedHandler);
    refillWarehouses();
    RangeItems.showDefault();
}

// ---- The product, its price and its stock ----

void TFrmCKDB::CodeChange()
{
    // When the lookup reports nothing to show, the specification, price and stock label are left
    // unrefreshed.
    if (!ShowCodeProducts(TransferCodeProducts(CodeEdit->text().trimmed()), ClassLabel, ProductLabel, SpecBox))
        return;
    {
        // The price and label follow once, below.
        const QSignalBlocker quiet(SpecBox);
        SpecBox->setCurrentIndex(0);
    }
    refreshPrice();
    refreshStockLabel();
}

void TFrmCKDB::SpecChange()
{
    refreshPrice();
    refreshStockLabel();
}

void TFrmCKDB::SourceChange()
{
    refreshPrice();
    refreshStockLabel();
}

QStringList TFrmCKDB::priceKey() const
{
    // The order matches TransferPrice's parameters (source, code, specification), which
    // refreshPrice passes by index.
    return { SourceBox->currentText().trimmed(), CodeEdit->text().trimmed(), SpecBox->currentText().trimmed() };
}

void TFrmCKDB::refreshPrice()
{
    // The price follows the source, code and specification as they stand, whatever order the
    // boxes were filled in; a transfer loaded for an edit keeps its own while they are its own.
    const QStringList key = priceKey();
    // Example: a row stored at 12.5 is loaded while the latest stock-in price is 13. Its key
    // matches, so 12.5 stays. Picking another specification makes a new lookup, and picking the
    // stored one again brings back 12.5.
    PriceEdit->setText(key == m_loadedKey ? m_loadedPrice : TransferPrice(key[0], key[1], key[2]));
}

void TFrmCKDB::refreshStockLabel()
{
    const StockLabelText label = TransferStockLabel(SourceBox->currentText(), CodeEdit->text(), SpecBox->currentText(),
                                                    !ProductLabel->text().isEmpty());
    StockLabel->setText(label.text);
    StockLabel->setStyleSheet(label.red ? QStringLiteral("color: red;") : QString());
}

namespace {

// The other box offers every warehouse but the one chosen, the main one first unless it was chosen.
void offerOtherWarehouses(QComboBox *box, const QString &chosen)
{
    QStringList others;
    for (const QString &name : SharedLists::warehouses())
        if (name.compare(chosen, Qt::CaseInsensitive) != 0)
            others << name;
    FillKeepingText(box, others, chosen == Names::MainWarehouse ? QString() : Names::MainWarehouse);
}

} // namespace

void TFrmCKDB::SourceChosen()
{
    // The price followed the source's text already, as a pick changes the text first.
    offerOtherWarehouses(DestinationBox, SourceBox->currentText().trimmed());
}

void TFrmCKDB::DestinationChosen()
{
    offerOtherWarehouses(SourceBox, DestinationBox->currentText().trimmed());
}

void TFrmCKDB::FindProductClick()
{
    // A cancelled search changes nothing.
    const auto found = ChooseProduct(this);
    if (!found)
        return;
    const ProductKey chosen = *found;
    // Setting the code fires CodeChange, which refills the specifications and the labels. After
    // that the chosen specification is picked if it is listed, and the labels take the chosen
    // product's name and class.
    CodeEdit->setText(chosen.code);
    const int i = SpecBox->findText(chosen.spec);
    if (i >= 0)
        SpecBox->setCurrentIndex(i);
    ProductLabel->setText(chosen.name);
    ClassLabel->setText(chosen.cls);
}

// ---- New warehouses ----

std::optional<QString> TFrmCKDB::addWarehouse()
{
    const std::optional<QString> added = AddWarehouseByDialog(this);
    // Both boxes are refilled even after a cancel, so each lists every warehouse as it now stands.
    refillWarehouses();
    return added;
}

// A cancelled dialog leaves the box as it was: the transfer must not move to another warehouse.
void TFrmCKDB::NewSourceWarehouseClick()
{
    if (const auto added = addWarehouse())
        SourceBox->setEditText(*added);
}

void TFrmCKDB::NewDestinationWarehouseClick()
{
    if (const auto added = addWarehouse())
        DestinationBox->setEditText(*added);
}

// ---- Add, edit, delete ----

TransferRow TFrmCKDB::entry() const
{
    TransferRow r;
    r.source = SourceBox->currentText().trimmed();
    r.destination = DestinationBox->currentText().trimmed();
    // Unreadable date text gives an invalid date, which storeEntry's DateEdit check refuses before
    // any write.
    r.date = DateEdit->typedDate().value_or(QDate());
    r.quantity = QuantityEdit->text().trimmed();
    r.price = PriceEdit->text().trimmed();
    r.cls = ClassLabel->text();
    r.name = ProductLabel->text();
    r.spec = SpecBox->currentText().trimmed();
    r.code = CodeEdit->text().trimmed();
    r.handler = HandlerBox->currentText().trimmed();
    r.note = m_noteEdit->text().trimmed();
    return r;
}

bool TFrmCKDB::mayChangeChosen()
{
    // The right to change rows is checked before the choice, so a user without it gets that
    // message first.
    if (!MayChangeRows(m_noEditRight, DeleteButton, this))
        return false;
    if (m_selectedId.isEmpty()) {
        Prompt::inform(QStringLiteral("当前表记录为空。"), QStringLiteral("提示"), this);
        return false;
    }
    return true;
}

// Add and edit share these steps: check the fields, then the date, then write under Guard::write.
// The message and the reset come only after a successful write, so a refused or failed entry stays
// in the boxes for another try.
void TFrmCKDB::storeEntry(const std::function<void(const TransferRow &)> &write, const QString &done)
{
    const TransferRow row = entry();
    const QString refusal = CheckTransfer(row);
    if (!refusal.isEmpty()) {
        Prompt::inform(refusal, QStringLiteral("提示"), this);
        return;
    }
    if (DateEdit->refused(QStringLiteral("调拨日期"), QStringLiteral("提示"), this))
        return;
    if (!Guard::write([&] { write(row); }))
        return;
    Prompt::inform(done, QStringLiteral("提示"), this);
    ResetEntry();
}

void TFrmCKDB::AddClick()
{
    storeEntry([](const TransferRow &row) { AppendTransfer(row); }, QStringLiteral("调拨成功！"));
}

void TFrmCKDB::EditClick()
{
    if (!mayChangeChosen())
        return;
    // The id is fixed before the write and captured by value.
    const qlonglong id = m_selectedId.toLongLong();
    storeEntry([id](const TransferRow &row) { RewriteTransfer(id, row); }, QStringLiteral("调拨修改成功！"));
}

void TFrmCKDB::DeleteClick()
{
    if (!mayChangeChosen())
        return;
    // deleteChosen works from the grid's id column, using the clicked id, and deletes from ckdb by
    // ID. On false the entry is not reset.
    if (!ChosenRows::deleteChosen(*Grid, QStringLiteral("id"), m_selectedId.toLongLong(), QStringLiteral("ckdb"),
                                  QStringLiteral("ID"), this))
        return;
    Prompt::inform(QStringLiteral("删除记录成功！"), QStringLiteral("提示"), this);
    ResetEntry();
}

void TFrmCKDB::RowClick(int row)
{
    // An empty grid gives no row to load.
    if (row < 0 || Grid->isEmpty())
        return;
    auto text = [&](const char *field) { return Grid->value(row, QString::fromUtf8(field)).toString(); };
    SourceBox->setEditText(text("调出仓库"));
    DestinationBox->setEditText(text("调入仓库"));
    // Only the first ten characters are parsed, so "2024-05-03 14:20:00" becomes 2024-05-03.
    DateEdit->setDate(QDate::fromString(text("调拨日期").left(10), QStringLiteral("yyyy-MM-dd")));
    const QVariant qty = Grid->value(row, QStringLiteral("调拨数量"));
    Forms::showWhole(QuantityEdit, qty.isNull() ? QString() : NumberText::whole(qty.toDouble()));
    // Setting the code fires CodeChange, which refills the specifications. The stored class, name
    // and specification are then written over what the lookup chose.
    CodeEdit->setText(text("商品编码"));
    ClassLabel->setText(text("商品大类"));
    ProductLabel->setText(text("商品名称"));
    const QString spec = text("商品规格");
    // An empty specification selects the first item. One that is not listed gives -1 and leaves
    // the box as CodeChange set it.
    const int i = spec.isEmpty() ? 0 : SpecBox->findText(spec);
    // The count check keeps index 0 from being set in an empty box.
    if (i >= 0 && i < SpecBox->count())
        SpecBox->setCurrentIndex(i);
    HandlerBox->setEditText(text("经手人"));
    m_noteEdit->setText(text("备注"));
    // An edit keeps the price the transfer was stored with, unless its code, specification or
    // source is changed.
    const QVariant price = Grid->value(row, QStringLiteral("调拨单价"));
    m_loadedPrice = price.isNull() ? QString() : NumberText::format(price.toDouble());
    // The key is taken only after every box holds the row's values, and the price is set by hand
    // because the signals above may already have looked up a current one.
    m_loadedKey = priceKey();
    PriceEdit->setText(m_loadedPrice);
    m_selectedId = text("id");
    // A row reached without the grid's own move becomes the one chosen row.
    if (Grid->currentRow() != row)
        Grid->setCurrentRow(row);
    // The buttons are enabled only when the row has an id.
    if (!m_selectedId.isEmpty()) {
        EditButton->setEnabled(true);
        DeleteButton->setEnabled(true);
    }
}

// ---- The list ----

void TFrmCKDB::clearChoice()
{
    // A reloaded list holds other rows: nothing stays chosen for 修改 or 删除.
    m_selectedId.clear();
    EditButton->setEnabled(false);
    DeleteButton->setEnabled(false);
}

void TFrmCKDB::showList(const TransferList &list)
{
    clearChoice();
    Grid->setColumns(TransferListColumns(HidePrices, list.caption));
    Grid->setQuery(list.query.sql, list.query.values);
    // The sort mark is set only when the list has rows.
    if (!Grid->isEmpty())
        Grid->markSorted(QStringLiteral("调拨日期"), Qt::DescendingOrder);
    // Every load, a search included, closes the find panel.
    FindPanel->hide();
}

void TFrmCKDB::LoadTransfers(const QString &year, const QString &period)
{
    TransferListSpec spec;
    spec.year = year;
    spec.period = period;
    // A user limited to their own transfers sees only rows whose handler is exactly their name.
    if (m_ownTransfersOnly)
        spec.ownOperator = UserDisplayName;
    const TransferList list = BuildTransferList(spec);
    showList(list);
    // Searches do not set the title, so it keeps the caption of the last range that was loaded.
    ListBox->setTitle(list.caption);
}

void TFrmCKDB::RangeItemClick(int index)
{
    // The menu index and today's date become the year and period strings that BuildTransferList
    // reads.
    const auto args = RecordRangeArgs(index, QDate::currentDate());
    LoadTransfers(args.first, args.second);
}

void TFrmCKDB::AllRecordsClick() { RangeItems.show(0); }

void TFrmCKDB::DefaultRangeClick() { RangeItems.chooseDefault(); }

void TFrmCKDB::OpenFindClick()
{
    // The lists are refilled at each opening, with the main warehouse first in both warehouse
    // boxes.
    FillKeepingText(FindSourceBox, SharedLists::warehouses(), Names::MainWarehouse);
    FillKeepingText(FindDestinationBox, SharedLists::warehouses(), Names::MainWarehouse);
    FillKeepingText(FindHandlerBox, SharedLists::operators());
    // The locked box only shows the restriction; SearchClick adds the exact 经手人 match itself
    // through ownOperator.
    if (m_ownTransfersOnly) {
        FindHandlerBox->setEditText(UserDisplayName);
        FindHandlerBox->setEnabled(false);
    } else {
        FindHandlerBox->setEnabled(true);
    }
    // The class list holds the distinct classes found in the stock-in records.
    FillKeepingText(FindClassBox, DistinctValues(QStringLiteral("ypRk"), QStringLiteral("商品大类")));
    FindPanel->setVisible(FindPanel->isHidden());
}

void TFrmCKDB::CancelFindClick() { FindPanel->hide(); }

void TFrmCKDB::SearchClick()
{
    TransferListSpec spec;
    spec.search = true;
    SqlConditions &where = spec.conditions;
    // A blank box adds no condition.
    auto addContains = [&where](const char *column, const QString &text) {
        if (!text.trimmed().isEmpty())
            where.addContains(QString::fromUtf8(column), text);
    };
    // A product box left empty sets no condition, so rows that store no class or specification
    // are found too.
    addContains("商品大类", FindClassBox->currentText());
    addContains("商品名称", FindProductBox->currentText());
    addContains("商品规格", m_findModelBox->currentText());
    addContains("商品编码", m_findCodeBox->currentText());
    Period->addPeriodCondition(where, QStringLiteral("调拨日期"));
    addContains("经手人", FindHandlerBox->currentText());
    addContains("备注", FindNoteEdit->text());
    addContains("调出仓库", FindSourceBox->currentText());
    addContains("调入仓库", FindDestinationBox->currentText());
    if (m_ownTransfersOnly)
        spec.ownOperator = UserDisplayName;
    TransferList list = BuildTransferList(spec);
    // Searches get this fixed caption, which BuildTransferList leaves empty; it appears in the
    // footer of 调出仓库.
    list.caption = QStringLiteral("合计");
    showList(list);
}

QString TFrmCKDB::billTemplate() const
{
    // Each template matches the columns shownStatement gives: the one chosen when prices are
    // hidden has no price fields.
    return HidePrices ? QStringLiteral("CKDBWDJ.chm") : QStringLiteral("CKDB.chm");
}

QString TFrmCKDB::shownStatement() const
{
    // With prices shown, the grid's statement is used unchanged.
    if (!HidePrices)
        return Grid->statement();
    // The rows of the list in its order, without the price and the amount: what the bill, the
    // designer's field list and preview, and the export may use.
    return QStringLiteral("SELECT id, 调出仓库, 调入仓库, 调拨日期, 调拨数量, 商品大类, 商品名称, 商品规格, 商品编码, 经手人, 备注 FROM (")
           + Grid->statement() + QLatin1Char(')');
}

void TFrmCKDB::fillBillRows()
{
    Tfpreview &host = fpreview();
    // A transfer is no purchase or sale: no bill number may be written on its rows.
    host.PurchaseMode = 0;
    host.SalesMode = 0;
    host.DefaultBillNo.clear();
    host.RMDBDataSet1.clear();
    host.RMDBDataSet2.clear();
    // Before the first load there is no statement, and the data set stays empty.
    if (Grid->sql().isEmpty())
        return;
    // Wrapping adds no placeholders, so the grid's values bind to the same places.
    Db::Query rows(shownStatement(), Grid->values());
    rows.exec();
    host.RMDBDataSet1.fill(rows.raw());
}

void TFrmCKDB::BillPrintClick()
{
    // The refresh runs even when the template fails to load and the function returns early.
    Tfpreview &host = fpreview();
    // Whatever happens, the list comes back whole and unfiltered.
    const AfterPrint refresh([this, &host] {
        host.RMDBDataSet1.clearFilter();
        AllRecordsClick();
    });
    // The rows chosen with the click, Ctrl or Shift; the whole list when none was clicked since it loaded.
    QVariantList ids;
    if (!m_selectedId.isEmpty())
        ids = ChosenRows::ids(*Grid, QStringLiteral("id"), m_selectedId.toLongLong());
    fillBillRows();
    if (!ids.isEmpty()) {
        // The chosen ids are kept in a set, so the filter tests each row's id with a single
        // lookup.
        QSet<qlonglong> chosen;
        for (const QVariant &id : ids)
            chosen.insert(id.toLongLong());
        host.RMDBDataSet1.setFilter([chosen](const ReportDataSet::Row &r) { return chosen.contains(r.value(QStringLiteral("id")).toLongLong()); });
        // The data set is moved to its first row that passes the filter.
        host.RMDBDataSet1.first();
    }
    if (!host.loadTemplate(billTemplate()))
        return;
    host.fillHeaderMemos(QStringLiteral("仓库调拨单"), UserDisplayName);
    // The preview is given a handler that opens the designer on the same report.
    host.showPreview(this, ReportDesigner::designHandler(host.RMReport1, {}, this));
}

void TFrmCKDB::BillDesignClick()
{
    Tfpreview &host = fpreview();
    // Designing always uses the whole shown list without a filter, and the header gets no user
    // name.
    fillBillRows();
    if (!host.loadTemplate(billTemplate()))
        return;
    host.fillHeaderMemos(QStringLiteral("仓库调拨单"), QString());
    ReportDesigner::designHandler(host.RMReport1, {}, this)();
}

// Going through shownStatement keeps hidden prices and amounts out of the export.
void TFrmCKDB::ExportClick() { ShowRowsInExcel(windowTitle(), shownStatement(), Grid->values()); }

void TFrmCKDB::ImportClick()
{
    // The list is reloaded only when the import reports success.
    if (ExcelImport(m_host, ImportSource::Transfers))
        AllRecordsClick();
}
