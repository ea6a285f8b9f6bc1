// 仓库调拨: the entry area of a transfer and the list of transfers. Every lookup reads the rows of
// one code through the code indexes, so it answers at once while the user types.
#include "accounts/Uckdb.h"

#include "accounts/UDREXECEL.h"

#include "accounts/Uckgl.h"
#include "common/OLEExpExcel.h"
#include "data/UPeriodSelector.h"
#include "data/UProductBoxes.h"
#include "keys/KeyPanel.h"
#include "common/UJMCSSZ.h"
#include "common/Udjdy.h"
#include "report/ReportDesigner.h"
#include "data/ULookup.h"
#include "data/Usettings.h"
#include "db/Db.h"
#include "grid/ChosenRows.h"
#include "grid/GridColumns.h"
#include "common/FindCodedb.h"
#include "data/ULists.h"
#include "data/UPeriod.h"
#include "prompt/Guard.h"
#include "prompt/Prompt.h"
#include "shell/Names.h"
#include "shell/SharedLists.h"
#include "shell/SheetHost.h"
#include "text/NumberText.h"
#include "widgets/Forms.h"
#include "widgets/GlobalWindows.h"

#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QDateEdit>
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

const QString StockPrompt = QStringLiteral("输入商品编码自动显示库存数");

QString priceText(Db::Query &q)
{
    if (!q.next() || q.value(0).isNull())
        return QString();
    const QVariant v = q.value(0);
    return v.typeId() == QMetaType::Double ? NumberText::format(v.toDouble()) : v.toString();
}

const QString ListSelect = QStringLiteral(
    "SELECT id, 调出仓库, 调入仓库, 调拨日期, 调拨数量, 调拨单价, 调拨数量*调拨单价 AS 调拨合计金额, "
    "商品大类, 商品名称, 商品规格, 商品编码, 经手人, 备注 FROM ckdb");
const QString ListOrder = QStringLiteral(" ORDER BY id DESC, 调拨日期 DESC");

} // namespace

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
        if (!found)
            found = TransferProducts{ q.value(0).toString(), q.value(1).toString(), {} };
        found->specs << q.value(2).toString();
    }
    return found;
}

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
    return { source.trimmed() + QStringLiteral("库存数:   ") + NumberText::format(*stock), !(*stock > 0) };
}

QString CheckTransfer(const TransferRow &row)
{
    if (row.source.trimmed() == row.destination.trimmed())
        return QStringLiteral("调出仓库和调入仓库不能相同");
    if (row.code.trimmed().isEmpty())
        return QStringLiteral("调出商品编码不能为空");
    if (row.cls.isEmpty())
        return QStringLiteral("您输入的商品编码不存在，请重新输入");
    if (!NumberText::parse(row.quantity, nullptr))
        return QStringLiteral("调拨数量输入有误,应为合法的数字值");
    return QString();
}

namespace {

QVariantList rowValues(const TransferRow &r)
{
    double qty = 0, price = 0;
    NumberText::parse(r.quantity, &qty);
    const bool priced = NumberText::parse(r.price, &price);
    return { r.source.trimmed(), r.destination.trimmed(), DateText(r.date), qty, priced ? QVariant(price) : QVariant(),
             r.code.trimmed(), r.cls, r.name, r.spec.trimmed(), r.handler.trimmed(), r.note.trimmed() };
}

const QString Columns = QStringLiteral("调出仓库, 调入仓库, 调拨日期, 调拨数量, 调拨单价, 商品编码, 商品大类, 商品名称, 商品规格, 经手人, 备注");

} // namespace

qlonglong AppendTransfer(const TransferRow &row)
{
    Db::Query q(QStringLiteral("INSERT INTO ckdb (%1) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)").arg(Columns), rowValues(row));
    q.exec();
    return q.lastInsertId().toLongLong();
}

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
    list.whereClause = QStringLiteral(" WHERE (1=1)") + where.joined() + ListOrder;
    list.whereValues = where.values;
    list.query.sql = ListSelect + list.whereClause;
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
    cols[1].footerText = caption;
    cols[5].visible = cols[6].visible = !hidePrices;
    return cols;
}

TFrmCKDB::TFrmCKDB(SheetHost &host) : QDialog(host.dialogParent()), m_host(host)
{
    setObjectName(QStringLiteral("FrmCKDB"));
    setWindowTitle(QStringLiteral("仓库调拨"));
    resize(1100, 660);

    auto *entryBox = new QGroupBox(QStringLiteral("调拨信息"), this);
    auto combo = [entryBox](const char *name, bool editable) {
        QComboBox *box = Forms::editCombo(entryBox, QString::fromLatin1(name), 120);
        box->setEditable(editable);
        return box;
    };
    auto edit = [entryBox](const char *name, int length) {
        auto *e = named(new QLineEdit(entryBox), QString::fromLatin1(name));
        if (length > 0)
            e->setMaxLength(length);
        return e;
    };
    auto shownLabel = [entryBox](const char *name) {
        auto *l = named(new QLabel(entryBox), QString::fromLatin1(name));
        l->setFrameShape(QFrame::StyledPanel);
        l->setMinimumWidth(120);
        return l;
    };
    Com_dcck = combo("Com_dcck", true);
    Com_drck = combo("Com_drck", true);
    szjsr = combo("szjsr", true);
    Edit_productmodul = combo("Edit_productmodul", false);
    Datedb = named(new QDateEdit(QDate::currentDate(), entryBox), QStringLiteral("Datedb"));
    Datedb->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    Datedb->setCalendarPopup(true);
    DBSL = edit("DBSL", 10);
    DBSL->setText(QStringLiteral("1"));
    Edit_productmoney = edit("Edit_productmoney", 0);
    Edit_productmoney->hide();
    Edit_productNumber = edit("Edit_productNumber", 20);
    edbz = edit("edbz", 50);
    Edit_productClass = shownLabel("Edit_productClass");
    Edit_product = shownLabel("Edit_product");
    Labkc = named(new QLabel(StockPrompt, entryBox), QStringLiteral("Labkc"));

    But_FCode = Forms::button(entryBox, "But_FCode", QStringLiteral("查找商品"));
    But_FCode->setToolTip(QStringLiteral("按该图标查询商品编码"));
    ADDCK = Forms::button(entryBox, "ADDCK", QStringLiteral("新添仓库"));
    ADDCK1 = Forms::button(entryBox, "ADDCK1", QStringLiteral("新添仓库"));
    cButton_in = Forms::button(entryBox, "cButton_in", QStringLiteral("增加"));
    BtnEditCK = Forms::button(entryBox, "BtnEditCK", QStringLiteral("修改"));
    cButton_del = Forms::button(entryBox, "cButton_del", QStringLiteral("删除"));
    BtnEditCK->setEnabled(false);
    cButton_del->setEnabled(false);

    auto *grid = new QGridLayout;
    int row = 0, column = 0;
    auto field = [&](const QString &caption, QWidget *w, QWidget *beside = nullptr) {
        auto *l = new QLabel(caption, entryBox);
        l->setBuddy(w);
        grid->addWidget(l, row, column * 3);
        grid->addWidget(w, row, column * 3 + 1);
        if (beside)
            grid->addWidget(beside, row, column * 3 + 2);
        if (++column == 3) {
            column = 0;
            ++row;
        }
    };
    field(QStringLiteral("调出仓库"), Com_dcck, ADDCK);
    field(QStringLiteral("调入仓库"), Com_drck, ADDCK1);
    field(QStringLiteral("调拨日期"), Datedb);
    field(QStringLiteral("调出商品编码"), Edit_productNumber, But_FCode);
    field(QStringLiteral("商品大类"), Edit_productClass);
    field(QStringLiteral("商品名称"), Edit_product);
    field(QStringLiteral("规格(型号颜色)"), Edit_productmodul);
    field(QStringLiteral("调拨数量"), DBSL);
    field(QStringLiteral("经手人"), szjsr);
    field(QStringLiteral("备注"), edbz);
    grid->addWidget(Labkc, row, 3, 1, 5);
    auto *buttons = Forms::buttonRow({ cButton_in, BtnEditCK, cButton_del });
    auto *entryLayout = new QVBoxLayout(entryBox);
    entryLayout->addLayout(grid);
    entryLayout->addLayout(buttons);

    gpxs = named(new QGroupBox(this), QStringLiteral("gpxs"));
    DBGridEh2 = named(new DataGrid(gpxs), QStringLiteral("DBGridEh2"));
    DBGridEh2->setKeyField(QStringLiteral("id"));
    DBGridEh2->setChosenByClickOnly(true);
    DBGridEh2->setToolTip(QStringLiteral("按 CTRL 或 SHIFT 键实现隔行选取多条记录"));
    auto *hint = new QLabel(QStringLiteral("提示：若不允许员工在以下表格看到调拨单价和金额可在＂用户管理＂界面进行设置"), gpxs);

    But_findall = named(new QToolButton(gpxs), QStringLiteral("But_findall"));
    But_findall->setText(QStringLiteral("全部记录"));
    But_findall->setPopupMode(QToolButton::MenuButtonPopup);
    POPXSJL = named(new QMenu(But_findall), QStringLiteral("POPXSJL"));
    But_findall->setMenu(POPXSJL);
    const char *const itemNames[] = { "qbxsjl", "jrxsjl", "byxsjl", "bnxsjl", "syxsjl", "qnxsjl", "xsmrfw" };
    const char *const captions[] = { "全部记录", "今日记录", "本月记录", "本年记录", "上月记录", "去年记录",
                                     "设置销售界面默认显示记录范围" };
    auto *ticks = new QActionGroup(this);
    for (int i = 0; i < 7; ++i) {
        QAction *a = POPXSJL->addAction(QString::fromUtf8(captions[i]));
        a->setObjectName(QString::fromLatin1(itemNames[i]));
        if (i < 6) {
            a->setCheckable(true);
            ticks->addAction(a);
            Guard::connect(a, &QAction::triggered, this, [this, i] { RangeItemClick(i); });
        } else {
            POPXSJL->insertSeparator(a);
            Guard::connect(a, &QAction::triggered, this, [this] { xsmrfwClick(); });
        }
        RangeItems << a;
    }
    Button_find = Forms::button(gpxs, "Button_find", QStringLiteral("查询"));
    spSkinButton9 = Forms::button(gpxs, "spSkinButton9", QStringLiteral("打印"));
    sbxschsjbb = Forms::button(gpxs, "sbxschsjbb", QStringLiteral("设计报表(F9)"));
    spSkinMenuButton1 = named(new QToolButton(gpxs), QStringLiteral("spSkinMenuButton1"));
    spSkinMenuButton1->setText(QStringLiteral("导入/出EXCEL(F8)"));
    spSkinMenuButton1->setPopupMode(QToolButton::InstantPopup);
    QMenu *excelMenu = named(new QMenu(spSkinMenuButton1), QStringLiteral("PopEXCEL"));
    spSkinMenuButton1->setMenu(excelMenu);
    MenuItem12 = named(excelMenu->addAction(QStringLiteral("导出EXCEL")), QStringLiteral("MenuItem12"));
    MenuDREXECEL = named(excelMenu->addAction(QStringLiteral("导入EXCEL")), QStringLiteral("MenuDREXECEL"));
    auto *listButtons = new QHBoxLayout;
    for (QWidget *b : std::initializer_list<QWidget *>{ But_findall, Button_find, spSkinButton9, sbxschsjbb, spSkinMenuButton1 })
        listButtons->addWidget(b);
    listButtons->addStretch();

    // Search panel.
    PanelFind = named(new QGroupBox(QStringLiteral("调拨记录查询"), gpxs), QStringLiteral("PanelFind"));
    auto findCombo = [this](const char *name) { return Forms::editCombo(PanelFind, QString::fromLatin1(name), 100); };
    Com_productClass = findCombo("Com_productClass");
    Com_product = findCombo("Com_product");
    Com_model = findCombo("Com_model");
    Com_number = findCombo("Com_number");
    Comjsr = findCombo("Comjsr");
    comdcckcx = findCombo("comdcckcx");
    comdRckcx = findCombo("comdRckcx");
    cxbz = named(new QLineEdit(PanelFind), QStringLiteral("cxbz"));
    RB_SeltimeType1 = new TPeriodSelector(QStringLiteral("RB_SeltimeType1"),
                                          { { QStringLiteral("ypck"), QStringLiteral("出库日期") },
                                            { QStringLiteral("ypRk"), QStringLiteral("入库日期") } },
                                          { { QStringLiteral("ypRk"), QStringLiteral("入库日期") } }, TPeriodSelector::ByDay, PanelFind);
    RB_SeltimeType1->nameParts({ "spSkinLabel29", "com_selday1", "com_seltime1", "cgcbbcomyear", "cgpansely", "PnlAsjdCxJH",
                                 "DateEditFromJH", "DateEditToJH" });
    RB_SeltimeType1->Prompt->setText(QStringLiteral("请选择(必填)"));
    ButXstjFind = Forms::button(PanelFind, "ButXstjFind", QStringLiteral("查询"));
    spSkinButton11 = Forms::button(PanelFind, "spSkinButton11", QStringLiteral("取消"));
    auto *findGrid = new QGridLayout(PanelFind);
    int cell = 0;
    auto findField = [&](const QString &caption, QWidget *w) {
        auto *l = new QLabel(caption, PanelFind);
        l->setBuddy(w);
        findGrid->addWidget(l, cell / 4, (cell % 4) * 2);
        findGrid->addWidget(w, cell / 4, (cell % 4) * 2 + 1);
        ++cell;
    };
    findField(QStringLiteral("商品大类"), Com_productClass);
    findField(QStringLiteral("商品名称"), Com_product);
    findField(QStringLiteral("规格"), Com_model);
    findField(QStringLiteral("商品编码"), Com_number);
    findField(QStringLiteral("调出仓库"), comdcckcx);
    findField(QStringLiteral("调入仓库"), comdRckcx);
    findField(QStringLiteral("经手人"), Comjsr);
    findField(QStringLiteral("备注"), cxbz);
    findGrid->addWidget(RB_SeltimeType1, 2, 0, 1, 6);
    findGrid->addLayout(Forms::buttonRow({ ButXstjFind, spSkinButton11 }), 2, 6, 1, 2, Qt::AlignBottom);
    for (int column : { 1, 3, 5, 7 })
        findGrid->setColumnStretch(column, 1);
    PanelFind->hide();

    auto *listLayout = new QVBoxLayout(gpxs);
    listLayout->addLayout(listButtons);
    listLayout->addWidget(PanelFind);
    listLayout->addWidget(hint);
    listLayout->addWidget(DBGridEh2, 1);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(entryBox);
    layout->addWidget(gpxs, 1);

    Guard::connect(Edit_productNumber, &QLineEdit::textChanged, this, [this] { Edit_productNumberChange(); });
    Guard::connect(Edit_productmodul, &QComboBox::currentTextChanged, this, [this] { Edit_productmodulChange(); });
    Guard::connect(Com_dcck, &QComboBox::editTextChanged, this, [this] { Com_dcckChange(); });
    Guard::connect(Com_dcck, qOverload<int>(&QComboBox::activated), this, [this] { Com_dcckClick(); });
    Guard::connect(Com_drck, qOverload<int>(&QComboBox::activated), this, [this] { Com_drckClick(); });
    Guard::connect(But_FCode, &QPushButton::clicked, this, [this] { But_FCodeClick(); });
    Guard::connect(ADDCK, &QPushButton::clicked, this, [this] { ADDCKClick(); });
    Guard::connect(ADDCK1, &QPushButton::clicked, this, [this] { ADDCK1Click(); });
    Guard::connect(cButton_in, &QPushButton::clicked, this, [this] { cButton_inClick(); });
    Guard::connect(BtnEditCK, &QPushButton::clicked, this, [this] { BtnEditCKClick(); });
    Guard::connect(cButton_del, &QPushButton::clicked, this, [this] { cButton_delClick(); });
    Guard::connect(DBGridEh2, &DataGrid::cellClicked, this, [this](int r) { DBGridEh2CellClick(r); });
    Guard::connect(But_findall, &QToolButton::clicked, this, [this] { But_findallClick(); });
    Guard::connect(Button_find, &QPushButton::clicked, this, [this] { Button_findClick(); });
    Guard::connect(ButXstjFind, &QPushButton::clicked, this, [this] { ButXstjFindClick(); });
    Guard::connect(spSkinButton11, &QPushButton::clicked, this, [this] { spSkinButton11Click(); });
    Guard::connect(spSkinButton9, &QPushButton::clicked, this, [this] { spSkinButton9Click(); });
    Guard::connect(sbxschsjbb, &QPushButton::clicked, this, [this] { sbxschsjbbClick(); });
    Guard::connect(MenuItem12, &QAction::triggered, this, [this] { MenuItem12Click(); });
    Guard::connect(MenuDREXECEL, &QAction::triggered, this, [this] { MenuDREXECELClick(); });
    const ProductBoxes boxes{ Com_productClass, Com_product, Com_model, Com_number };
    Guard::connect(Com_productClass, qOverload<int>(&QComboBox::activated), this, [boxes] { boxes.classChosen(); });
    Guard::connect(Com_product, qOverload<int>(&QComboBox::activated), this, [boxes] { boxes.nameChosen(); });
    Guard::connect(Com_model, qOverload<int>(&QComboBox::activated), this, [boxes] { boxes.specChosen(); });
    // The captions name F8 and F9; they work wherever the focus is in the window.
    auto *keys = new KeyPanel(this);
    keys->addControls(findChildren<QWidget *>());
    keys->bind(Qt::Key_F8, [this] { Guard::run([this] { MenuItem12Click(); }); });
    keys->bind(Qt::Key_F9, [this] { Guard::run([this] { sbxschsjbbClick(); }); });

    host.registerOpener(Opener::SBCKDB, [this] {
        const MainState &s = m_host.S;
        UserDisplayName = s.UserDisplayName;
        ggyhright = s.R.ggyhright;
        dbright = s.R.dbright;
        noeditright = s.R.noeditright;
        Nockqtyhright = s.R.Nockqtyhright;
        exec();
    });
}

void TFrmCKDB::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        Guard::run([this] { ResetEntry(); });
}

void TFrmCKDB::refillWarehouses()
{
    SharedLists::fillWarehouses(Com_dcck, SharedLists::WarehouseHead::Main);
    SharedLists::fillWarehouses(Com_drck, SharedLists::WarehouseHead::Main);
}

void TFrmCKDB::ResetEntry()
{
    m_loadedKey.clear();
    m_loadedPrice.clear();
    Com_dcck->setEditText(QString());
    Com_drck->setEditText(QString());
    Datedb->setDate(QDate::currentDate());
    Labkc->setText(StockPrompt);
    Labkc->setStyleSheet(QString());
    DBSL->setText(QStringLiteral("1"));
    Edit_productNumber->clear();
    Edit_productClass->clear();
    Edit_product->clear();

    szjsr->clear();
    szjsr->addItems(SharedLists::operators());
    szjsr->setEditText(UserDisplayName);
    szjsr->setEnabled(!ggyhright);
    refillWarehouses();

    int range = Usettings::read(IniFile(Usettings::iniPath()), Usettings::DBJL);
    if (range < 0 || range > 5)
        range = 0;
    RangeItems[range]->setChecked(true);
    RangeItemClick(range);
}

// ---- The product, its price and its stock ----

void TFrmCKDB::Edit_productNumberChange()
{
    Edit_productClass->clear();
    Edit_product->clear();
    {
        const QSignalBlocker quiet(Edit_productmodul);
        Edit_productmodul->setCurrentIndex(-1);
    }
    const auto products = TransferCodeProducts(Edit_productNumber->text().trimmed());
    if (!products)
        return;
    Edit_productClass->setText(products->cls);
    Edit_product->setText(products->name);
    {
        // The list is filled as one step; the price and label follow once, below.
        const QSignalBlocker quiet(Edit_productmodul);
        Edit_productmodul->clear();
        Edit_productmodul->addItems(products->specs);
        Edit_productmodul->setCurrentIndex(0);
    }
    refreshPrice();
    refreshStockLabel();
}

void TFrmCKDB::Edit_productmodulChange()
{
    refreshPrice();
    refreshStockLabel();
}

void TFrmCKDB::Com_dcckChange()
{
    refreshPrice();
    refreshStockLabel();
}

QStringList TFrmCKDB::priceKey() const
{
    return { Com_dcck->currentText().trimmed(), Edit_productNumber->text().trimmed(),
             Edit_productmodul->currentText().trimmed() };
}

void TFrmCKDB::refreshPrice()
{
    // The price follows the source, code and specification as they stand, whatever order the
    // boxes were filled in; a transfer loaded for an edit keeps its own while they are its own.
    const QStringList key = priceKey();
    Edit_productmoney->setText(key == m_loadedKey ? m_loadedPrice : TransferPrice(key[0], key[1], key[2]));
}

void TFrmCKDB::refreshStockLabel()
{
    const StockLabelText label = TransferStockLabel(Com_dcck->currentText(), Edit_productNumber->text(),
                                                    Edit_productmodul->currentText(), !Edit_product->text().isEmpty());
    Labkc->setText(label.text);
    Labkc->setStyleSheet(label.red ? QStringLiteral("color: red;") : QString());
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

void TFrmCKDB::Com_dcckClick()
{
    const QString source = Com_dcck->currentText().trimmed();
    offerOtherWarehouses(Com_drck, source);
    refreshPrice();
}

void TFrmCKDB::Com_drckClick()
{
    offerOtherWarehouses(Com_dcck, Com_drck->currentText().trimmed());
}

void TFrmCKDB::But_FCodeClick()
{
    const auto found = ChooseProduct(this);
    if (!found)
        return;
    const ProductKey chosen = *found;
    Edit_productNumber->setText(chosen.code);
    const int i = Edit_productmodul->findText(chosen.spec);
    if (i >= 0)
        Edit_productmodul->setCurrentIndex(i);
    Edit_product->setText(chosen.name);
    Edit_productClass->setText(chosen.cls);
}

// ---- New warehouses ----

std::optional<QString> TFrmCKDB::addWarehouse()
{
    const std::optional<QString> added = AddWarehouseByDialog(this);
    refillWarehouses();
    return added;
}

// A cancelled dialog leaves the box as it was: the transfer must not move to another warehouse.
void TFrmCKDB::ADDCKClick()
{
    if (const auto added = addWarehouse())
        Com_dcck->setEditText(*added);
}

void TFrmCKDB::ADDCK1Click()
{
    if (const auto added = addWarehouse())
        Com_drck->setEditText(*added);
}

// ---- Add, edit, delete ----

TransferRow TFrmCKDB::entry() const
{
    TransferRow r;
    r.source = Com_dcck->currentText().trimmed();
    r.destination = Com_drck->currentText().trimmed();
    r.date = Datedb->date();
    r.quantity = DBSL->text().trimmed();
    r.price = Edit_productmoney->text().trimmed();
    r.cls = Edit_productClass->text();
    r.name = Edit_product->text();
    r.spec = Edit_productmodul->currentText().trimmed();
    r.code = Edit_productNumber->text().trimmed();
    r.handler = szjsr->currentText().trimmed();
    r.note = edbz->text().trimmed();
    return r;
}

bool TFrmCKDB::mayChangeChosen()
{
    if (!MayChangeRows(noeditright, cButton_del, this))
        return false;
    if (m_selectedId.isEmpty()) {
        Prompt::inform(QStringLiteral("当前表记录为空。"), QStringLiteral("提示"), this);
        return false;
    }
    return true;
}

void TFrmCKDB::storeEntry(const std::function<void(const TransferRow &)> &write, const QString &done)
{
    const TransferRow row = entry();
    const QString refusal = CheckTransfer(row);
    if (!refusal.isEmpty()) {
        Prompt::inform(refusal, QStringLiteral("提示"), this);
        return;
    }
    if (!Guard::write([&] { write(row); }))
        return;
    Prompt::inform(done, QStringLiteral("提示"), this);
    ResetEntry();
}

void TFrmCKDB::cButton_inClick()
{
    storeEntry([](const TransferRow &row) { AppendTransfer(row); }, QStringLiteral("调拨成功！"));
}

void TFrmCKDB::BtnEditCKClick()
{
    if (!mayChangeChosen())
        return;
    const qlonglong id = m_selectedId.toLongLong();
    storeEntry([id](const TransferRow &row) { RewriteTransfer(id, row); }, QStringLiteral("调拨修改成功！"));
}

void TFrmCKDB::cButton_delClick()
{
    if (!mayChangeChosen())
        return;
    if (!ChosenRows::deleteChosen(*DBGridEh2, QStringLiteral("id"), m_selectedId.toLongLong(), QStringLiteral("ckdb"),
                                  QStringLiteral("ID"), this))
        return;
    Prompt::inform(QStringLiteral("删除记录成功！"), QStringLiteral("提示"), this);
    ResetEntry();
}

void TFrmCKDB::DBGridEh2CellClick(int row)
{
    if (row < 0 || DBGridEh2->isEmpty())
        return;
    auto text = [&](const char *field) { return DBGridEh2->value(row, QString::fromUtf8(field)).toString(); };
    Com_dcck->setEditText(text("调出仓库"));
    Com_drck->setEditText(text("调入仓库"));
    Datedb->setDate(QDate::fromString(text("调拨日期").left(10), QStringLiteral("yyyy-MM-dd")));
    const QVariant qty = DBGridEh2->value(row, QStringLiteral("调拨数量"));
    Forms::showWhole(DBSL, qty.isNull() ? QString() : NumberText::whole(qty.toDouble()));
    Edit_productNumber->setText(text("商品编码"));
    Edit_productClass->setText(text("商品大类"));
    Edit_product->setText(text("商品名称"));
    const QString spec = text("商品规格");
    const int i = spec.isEmpty() ? 0 : Edit_productmodul->findText(spec);
    if (i >= 0 && i < Edit_productmodul->count())
        Edit_productmodul->setCurrentIndex(i);
    szjsr->setEditText(text("经手人"));
    edbz->setText(text("备注"));
    // An edit keeps the price the transfer was stored with, unless its code, specification or
    // source is changed.
    const QVariant price = DBGridEh2->value(row, QStringLiteral("调拨单价"));
    m_loadedPrice = price.isNull() ? QString() : NumberText::format(price.toDouble());
    m_loadedKey = priceKey();
    Edit_productmoney->setText(m_loadedPrice);
    m_selectedId = text("id");
    // A row reached without the grid's own move becomes the one chosen row.
    if (DBGridEh2->currentRow() != row)
        DBGridEh2->setCurrentRow(row);
    if (!m_selectedId.isEmpty()) {
        BtnEditCK->setEnabled(true);
        cButton_del->setEnabled(true);
    }
}

// ---- The list ----

void TFrmCKDB::clearChoice()
{
    // A reloaded list holds other rows: nothing stays chosen for 修改 or 删除.
    m_selectedId.clear();
    BtnEditCK->setEnabled(false);
    cButton_del->setEnabled(false);
}

void TFrmCKDB::showList(const TransferList &list)
{
    clearChoice();
    DBGridEh2->setColumns(TransferListColumns(dbright, list.caption));
    DBGridEh2->setQuery(list.query.sql, list.query.values);
    m_where = list.whereClause;
    m_whereValues = list.whereValues;
    if (!DBGridEh2->isEmpty())
        DBGridEh2->markSorted(QStringLiteral("调拨日期"), Qt::DescendingOrder);
    PanelFind->hide();
}

void TFrmCKDB::LoadTransfers(const QString &year, const QString &period)
{
    TransferListSpec spec;
    spec.year = year;
    spec.period = period;
    if (Nockqtyhright)
        spec.ownOperator = UserDisplayName;
    const TransferList list = BuildTransferList(spec);
    showList(list);
    gpxs->setTitle(list.caption);
}

void TFrmCKDB::RangeItemClick(int index)
{
    const auto args = RecordRangeArgs(index, QDate::currentDate());
    LoadTransfers(args.first, args.second);
}

void TFrmCKDB::But_findallClick()
{
    RangeItems[0]->setChecked(true);
    RangeItemClick(0);
}

void TFrmCKDB::xsmrfwClick()
{
    int stored = Usettings::read(IniFile(Usettings::iniPath()), Usettings::DBJL);
    if (stored >= 0 && stored < 6)
        RangeItems[stored]->setChecked(false);
    if (!ChooseDefaultRange(RangeList::Transfer))
        return;
    stored = Usettings::read(IniFile(Usettings::iniPath()), Usettings::DBJL);
    if (stored < 0 || stored > 5)
        stored = 0;
    RangeItems[stored]->setChecked(true);
    RangeItemClick(stored);
}

void TFrmCKDB::Button_findClick()
{
    FillKeepingText(comdcckcx, SharedLists::warehouses(), Names::MainWarehouse);
    FillKeepingText(comdRckcx, SharedLists::warehouses(), Names::MainWarehouse);
    FillKeepingText(Comjsr, SharedLists::operators());
    if (Nockqtyhright) {
        Comjsr->setEditText(UserDisplayName);
        Comjsr->setEnabled(false);
    } else {
        Comjsr->setEnabled(true);
    }
    FillKeepingText(Com_productClass, DistinctValues(QStringLiteral("ypRk"), QStringLiteral("商品大类")));
    PanelFind->setVisible(PanelFind->isHidden());
}

void TFrmCKDB::spSkinButton11Click() { PanelFind->hide(); }

void TFrmCKDB::ButXstjFindClick()
{
    TransferListSpec spec;
    spec.search = true;
    SqlConditions &where = spec.conditions;
    // A product box left empty sets no condition, so rows that store no class or specification
    // are found too.
    const QList<QPair<const char *, QComboBox *>> product{
        { "商品大类", Com_productClass }, { "商品名称", Com_product }, { "商品规格", Com_model }, { "商品编码", Com_number }
    };
    for (const auto &[column, box] : product)
        if (!box->currentText().trimmed().isEmpty())
            where.add(QString::fromUtf8(column) + QStringLiteral(" LIKE ? ESCAPE '\\'"), { ContainsPattern(box->currentText().trimmed()) });
    RB_SeltimeType1->addPeriodCondition(where, QStringLiteral("调拨日期"));
    const QList<QPair<const char *, QString>> others{ { "经手人", Comjsr->currentText() },
                                                      { "备注", cxbz->text() },
                                                      { "调出仓库", comdcckcx->currentText() },
                                                      { "调入仓库", comdRckcx->currentText() } };
    for (const auto &[column, text] : others)
        if (!text.trimmed().isEmpty())
            where.add(QString::fromUtf8(column) + QStringLiteral(" LIKE ? ESCAPE '\\'"), { ContainsPattern(text.trimmed()) });
    if (Nockqtyhright)
        spec.ownOperator = UserDisplayName;
    TransferList list = BuildTransferList(spec);
    list.caption = QStringLiteral("合计");
    showList(list);
}

QString TFrmCKDB::billTemplate() const
{
    return dbright ? QStringLiteral("CKDBWDJ.chm") : QStringLiteral("CKDB.chm");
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
    if (DBGridEh2->sql().isEmpty())
        return;
    Db::Query rows(DBGridEh2->statement(), DBGridEh2->values());
    rows.exec();
    host.RMDBDataSet1.fill(rows.raw());
}

void TFrmCKDB::spSkinButton9Click()
{
    Tfpreview &host = fpreview();
    // Whatever happens, the list comes back whole and unfiltered.
    const AfterPrint refresh([this, &host] {
        host.RMDBDataSet1.clearFilter();
        But_findallClick();
    });
    // The rows chosen with the click, Ctrl or Shift; the whole list when none was clicked since it loaded.
    QVariantList ids;
    if (!m_selectedId.isEmpty())
        ids = ChosenRows::ids(*DBGridEh2, QStringLiteral("id"), m_selectedId.toLongLong());
    fillBillRows();
    if (!ids.isEmpty()) {
        QSet<qlonglong> chosen;
        for (const QVariant &id : ids)
            chosen.insert(id.toLongLong());
        host.RMDBDataSet1.setFilter([chosen](const ReportDataSet::Row &r) { return chosen.contains(r.value(QStringLiteral("id")).toLongLong()); });
        host.RMDBDataSet1.first();
    }
    if (!host.loadTemplate(billTemplate()))
        return;
    host.fillHeaderMemos(QStringLiteral("仓库调拨单"), UserDisplayName);
    host.showPreview(this, ReportDesigner::designHandler(host.RMReport1, {}, this));
}

void TFrmCKDB::sbxschsjbbClick()
{
    Tfpreview &host = fpreview();
    fillBillRows();
    if (!host.loadTemplate(billTemplate()))
        return;
    host.fillHeaderMemos(QStringLiteral("仓库调拨单"), QString());
    ReportDesigner::designHandler(host.RMReport1, {}, this)();
}

void TFrmCKDB::MenuItem12Click()
{
    if (!dbright) {
        ShowRowsInExcel(windowTitle(), DBGridEh2->statement(), DBGridEh2->values());
        return;
    }
    // The same rows without the price and the amount.
    ShowRowsInExcel(windowTitle(),
                    QStringLiteral("SELECT id, 调出仓库, 调入仓库, 调拨日期, 调拨数量, 商品大类, 商品名称, 商品规格, 商品编码, "
                                   "经手人, 备注 FROM ckdb")
                        + m_where,
                    m_whereValues);
}

void TFrmCKDB::MenuDREXECELClick()
{
    if (ExcelImport(m_host, ImportSource::Transfers))
        But_findallClick();
}
