// The product code lookup window: linked lists and a free-text search over every product that
// came in by purchase or by transfer. The lists seek the product index; only the search scans.
#include "data/FindCodedb.h"

#include "db/Db.h"
#include "grid/DataGrid.h"
#include "keys/KeyPanel.h"
#include "data/ULists.h"
#include "prompt/Guard.h"
#include "prompt/Prompt.h"
#include "widgets/GlobalWindows.h"
#include "widgets/Forms.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

// Created by ChooseProduct on first use; the destructor clears it only while it points at the
// window going away.
TFrm_findcode *Frm_findcode = nullptr;

namespace {

// These names serve both in the SQL and as the grid's column keys, so the two must agree.
const QString ClassCol = QStringLiteral("商品大类");
const QString NameCol = QStringLiteral("商品名称");
const QString SpecCol = QStringLiteral("商品规格");
const QString CodeCol = QStringLiteral("商品编码");

QStringList tablesOf(ProductSource source)
{
    // Goods in alone reads ypRk; with transfers, ckdb is read after it.
    if (source == ProductSource::GoodsIn)
        return { QStringLiteral("ypRk") };
    return { QStringLiteral("ypRk"), QStringLiteral("ckdb") };
}

// The descending order is the one the first column's arrow shows. It follows the product index,
// so the rows stream (UNION merges the two ordered sides and drops repeats itself; a grouping
// inside a side would sort it apart) and the grid's first rows come at once.
ProductSetQuery productSet(ProductSource source, const QString &condition, const QVariantList &values)
{
    // An empty condition leaves the statement without a WHERE clause.
    const QString where = condition.isEmpty() ? QString() : QStringLiteral(" WHERE ") + condition;
    const QStringList tables = tablesOf(source);
    QStringList parts;
    ProductSetQuery q;
    for (const QString &table : tables) {
        parts << QStringLiteral("SELECT 商品大类, 商品名称, 商品规格, 商品编码 FROM %1%2").arg(table, where);
        // Each side has its own placeholders, so the values are bound once per table; a four-value
        // search over both tables binds eight.
        q.values += values;
    }
    q.sql = parts.join(QStringLiteral(" UNION "));
    // UNION already drops repeats across the two sides; a single side needs the grouping to list
    // each product once.
    if (tables.size() == 1)
        q.sql += QStringLiteral(" GROUP BY 1, 2, 3, 4");
    q.sql += QStringLiteral(" ORDER BY 1 DESC, 2 DESC, 3 DESC, 4 DESC");
    return q;
}

QString contains(const QString &column)
{
    // ifnull turns a column that stores nothing into '', so LIKE gives false rather than NULL, and
    // a pattern that matches everything also finds those rows. Backslash is the pattern's escape
    // character.
    return QStringLiteral("ifnull(%1, '') LIKE ? ESCAPE '\\'").arg(column);
}

} // namespace

ProductSetQuery ProductSetAll(ProductSource source)
{
    return productSet(source, QString(), {});
}

ProductSetQuery ProductSearch(ProductSource source, const QString &text)
{
    // An empty text lists the whole set, with no condition.
    if (text.isEmpty())
        return ProductSetAll(source);
    // One pattern serves all four columns and is bound four times, once for each placeholder in
    // order.
    const QString p = ContainsPattern(text);
    return productSet(source,
                      QStringLiteral("(%1 OR %2 OR %3 OR %4)").arg(contains(ClassCol), contains(NameCol), contains(SpecCol), contains(CodeCol)),
                      { p, p, p, p });
}

ProductSetQuery ProductSearchAll(ProductSource source, const ProductKey &parts)
{
    // All four columns must match, each with its own part; the values follow the column order
    // class, name, specification, code.
    return productSet(source,
                      QStringLiteral("%1 AND %2 AND %3 AND %4").arg(contains(ClassCol), contains(NameCol), contains(SpecCol), contains(CodeCol)),
                      { ContainsPattern(parts.cls), ContainsPattern(parts.name), ContainsPattern(parts.spec),
                        ContainsPattern(parts.code) });
}

QStringList ProductSetValues(const QString &column, const QStringList &where, const QStringList &values)
{
    // An empty value must also find the rows that store nothing; only then is the index left for a filter.
    QStringList columns;
    for (int i = 0; i < where.size(); ++i)
        columns << (values.value(i).isEmpty() ? QStringLiteral("ifnull(%1, '')").arg(where[i]) : where[i]);
    QStringList all;
    bool storedNull = false;
    for (const QString &table : tablesOf(ProductSource::GoodsInAndTransfers)) {
        // A NULL in the listed column itself is sought by the query built next, and it shows as a
        // single empty entry.
        all += DistinctValues(table, column, columns, values);
        QString sql = QStringLiteral("SELECT 1 FROM %1 WHERE %2 IS NULL").arg(table, column);
        QVariantList bound;
        for (int i = 0; i < columns.size(); ++i) {
            sql += QStringLiteral(" AND %1 = ?").arg(columns[i]);
            bound << values.value(i);
        }
        // Once one table has such a row, the other table is not asked.
        if (!storedNull)
            storedNull = Db::exists(sql + QStringLiteral(" LIMIT 1"), bound);
    }
    if (storedNull)
        all << QString();
    // The sort is stable and ignores case, so spellings that differ only in case end up side by
    // side in the order the tables gave them, and the empty entry comes first.
    std::stable_sort(all.begin(), all.end(), [](const QString &a, const QString &b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    QStringList distinct;
    // Only the first of each run that differs only in case is kept: "abc" from ypRk and "ABC" from
    // ckdb give just "abc".
    for (const QString &v : all)
        if (distinct.isEmpty() || distinct.last().compare(v, Qt::CaseInsensitive) != 0)
            distinct << v;
    return distinct;
}

std::optional<ProductKey> FirstProductWithCode(const QString &code)
{
    for (const QString &table : tablesOf(ProductSource::GoodsInAndTransfers)) {
        // Rows that store nothing show as empty texts; ORDER BY ID takes the earliest row with the
        // code.
        Db::Query q(QStringLiteral("SELECT ifnull(商品大类, ''), ifnull(商品名称, ''), ifnull(商品规格, '') FROM %1 "
                                   "WHERE 商品编码 = ? ORDER BY ID LIMIT 1")
                        .arg(table),
                    { code });
        q.exec();
        // ypRk is asked first, so a code found there is never looked up in ckdb.
        if (q.next())
            return ProductKey{ q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), code };
    }
    return std::nullopt;
}

QList<GridColumn> ProductGridColumns()
{
    // These widths match the ones the ColumnFit in buildSearch shares out.
    return { gridColumn(ClassCol, 140), gridColumn(NameCol, 160), gridColumn(SpecCol, 140), gridColumn(CodeCol, 120) };
}

namespace {

// The box shows the first item, or nothing when there is none.
void fillSelectFirst(QComboBox *box, const QStringList &items)
{
    box->clear();
    box->addItems(items);
    // The index is -1 for an empty list, so no stale item counts as chosen.
    box->setCurrentIndex(items.isEmpty() ? -1 : 0);
    // value(0) is the empty text when the list is empty, so the edit line is cleared in that case.
    box->setEditText(items.value(0));
}

// Text written by the window. The list's item follows it, since a list that loses the focus
// while its text names another item takes that as the user's choice.
void showText(QComboBox *box, const QString &text)
{
    // findText matches the whole text, case included; a text that is not listed only changes the
    // edit line.
    const int at = box->findText(text);
    if (at >= 0)
        box->setCurrentIndex(at);
    box->setEditText(text);
}

// New items under the text the box already shows.
void refill(QComboBox *box, const QStringList &items)
{
    const QString text = box->currentText();
    box->clear();
    box->addItems(items);
    // No item is current until showText finds the old text among the new items.
    box->setCurrentIndex(-1);
    showText(box, text);
}

QComboBox *listBox(QWidget *parent, const char *name, const QString &hint = QString())
{
    // An editable list, 140 wide, named after the form's control.
    auto *box = Forms::editCombo(parent, QString::fromLatin1(name), 140);
    box->setToolTip(hint);
    return box;
}

} // namespace

TFrm_findcode::TFrm_findcode(QWidget *parent) : TProductLookup(parent)
{
    setObjectName(QStringLiteral("Frm_findcode"));
    setWindowTitle(QStringLiteral("商品编码查询"));
    // Modal: ChooseProduct waits in exec until 确定 or 关闭.
    setModal(true);
    // Built before buildSearch, because the buttons it creates sit in the choose group and
    // wireCommon needs them later.
    buildChooseGroup();
    buildSearch(QStringLiteral("模糊查询(若不记得商品具体所属大类可使用以下模糊查询)"));
    layOut();
    resize(680, 520);
    // The box handlers are connected before wireCommon adds the shared ones.
    connectHandlers();
    wireCommon({ ClassBox, ProductBox, ModelBox, CodeBox, OkButton, CloseButton, SearchOkButton, ProductGrid->view(),
                 SearchEdit },
               [this] { FocusClass(); });
}

void TFrm_findcode::buildChooseGroup()
{
    ChooseGroup = Forms::named(new QGroupBox(QStringLiteral("依次下拉选中商品大类，名称，规格，找到商品后按“确定”按钮返回“销售出货”主界面"), this),
                               QStringLiteral("ChooseGroup"));
    ClassBox = listBox(ChooseGroup, "Com_productClass", QStringLiteral("点右边下拉按钮选取商品大类"));
    ProductBox = listBox(ChooseGroup, "Com_product", QStringLiteral("点右边下拉按钮选取商品名称"));
    ModelBox = listBox(ChooseGroup, "Com_model");
    CodeBox = listBox(ChooseGroup, "Com_number");
    // A code is matched whole; completing it while typed would look up another product.
    CodeBox->setCompleter(nullptr);
    buildButtons(ChooseGroup);

    // Each caption over its list, the buttons under all four.
    auto *choose = new QGridLayout(ChooseGroup);
    const QList<QPair<QString, QComboBox *>> boxes{ { QStringLiteral("商品大类"), ClassBox },
                                                    { QStringLiteral("商品名称"), ProductBox },
                                                    { QStringLiteral("商品规格"), ModelBox },
                                                    { QStringLiteral("商品编码"), CodeBox } };
    for (int i = 0; i < boxes.size(); ++i) {
        auto *caption = new QLabel(boxes[i].first, ChooseGroup);
        caption->setBuddy(boxes[i].second);
        choose->addWidget(caption, 0, i);
        choose->addWidget(boxes[i].second, 1, i);
    }
    // The button row spans all four box columns.
    choose->addLayout(Forms::buttonRow({ OkButton, CloseButton }), 2, 0, 1, boxes.size());
}

void TFrm_findcode::layOut()
{
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(ChooseGroup);
    addSearchAndNotes(layout, "快捷键：F2 选取商品大类，F5 模糊查询，F6 查询结果表，Enter 确定，Esc 关闭",
                      "在下表中双击商品所在行，或选中后按“确定”，即可返回该商品");
}

void TFrm_findcode::connectHandlers()
{
    // activated fires only when the user picks an item, not when the window sets an index, so
    // filling the lists does not restart the cascade.
    Guard::connect(ClassBox, qOverload<int>(&QComboBox::activated), this, [this] { ClassClick(); });
    Guard::connect(ProductBox, qOverload<int>(&QComboBox::activated), this, [this] { ProductClick(); });
    Guard::connect(ModelBox, qOverload<int>(&QComboBox::activated), this, [this] { ModelClick(); });
    // editTextChanged follows every edit of the code box; writes made by the window are kept out
    // with QSignalBlocker.
    Guard::connect(CodeBox, &QComboBox::editTextChanged, this, [this] { CodeChange(); });
}

TFrm_findcode::~TFrm_findcode()
{
    if (Frm_findcode == this)
        Frm_findcode = nullptr;
}

ProductKey TFrm_findcode::boxes() const
{
    // currentText of an editable box is its edit text, so typed values are taken as they stand.
    return { ClassBox->currentText(), ProductBox->currentText(), ModelBox->currentText(),
             CodeBox->currentText() };
}

void TFrm_findcode::setCode(const QString &code)
{
    // Written by the window, the code belongs to the boxes above it; it is no typed code to look up.
    const QSignalBlocker quiet(CodeBox);
    CodeBox->setEditText(code);
}

void TFrm_findcode::clearBoxes()
{
    // The class list keeps its items, since it is filled only when the window shows; the lists
    // below it lose their items along with their text.
    ClassBox->setEditText(QString());
    for (QComboBox *box : { ProductBox, ModelBox }) {
        box->clear();
        box->setEditText(QString());
    }
    {
        // Blocked so that emptying the code does not run CodeChange.
        const QSignalBlocker quiet(CodeBox);
        CodeBox->clear();
        CodeBox->setEditText(QString());
    }
    Found = false;
}

void TFrm_findcode::FormShow()
{
    Found = false;
    showProducts(ProductSetAll(ProductSource::GoodsInAndTransfers));
    // The class list gets every class over goods in and transfers; refill keeps the shown text,
    // and clearBoxes empties it next.
    Guard::quiet([this] { refill(ClassBox, ProductSetValues(ClassCol)); });
    clearBoxes();
    // A search text kept from the last showing is emptied, which lists everything again.
    SearchEdit->clear();
    SearchEdit->setFocus();
}

void TFrm_findcode::ClassClick()
{
    // Picking a class lists its names, then runs on to the first name, its first specification and
    // its codes.
    fillSelectFirst(ProductBox, ProductSetValues(NameCol, { ClassCol }, { ClassBox->currentText() }));
    // With no names, the cascade stops here.
    if (ProductBox->count() > 0)
        ProductClick();
}

void TFrm_findcode::ProductClick()
{
    fillSelectFirst(ModelBox, ProductSetValues(SpecCol, { ClassCol, NameCol },
                                                { ClassBox->currentText(), ProductBox->currentText() }));
    if (ModelBox->count() > 0)
        ModelClick();
}

void TFrm_findcode::ModelClick()
{
    {
        const QSignalBlocker quiet(CodeBox);
        // Blocked: these codes are written by the window and must not be looked up as if typed.
        fillSelectFirst(CodeBox, ProductSetValues(CodeCol, { ClassCol, NameCol, SpecCol },
                                                     { ClassBox->currentText(), ProductBox->currentText(),
                                                       ModelBox->currentText() }));
    }
    // From here the four boxes count as one complete product for 确定.
    Found = true;
}

void TFrm_findcode::CodeChange()
{
    // Any typed change marks the product incomplete until it is matched again.
    Found = false;
    const QString code = CodeBox->currentText();
    // Only a code typed while the specification box is empty is looked up; once a specification
    // shows, the code is taken as typed.
    if (code.isEmpty() || !ModelBox->currentText().isEmpty())
        return;
    // An unknown code leaves the boxes as they are; "确定" then searches by them.
    const auto first = FirstProductWithCode(code);
    if (!first)
        return;
    // Boxes that already show that product are left as they are, and Found stays false.
    if (first->cls == ClassBox->currentText() && first->name == ProductBox->currentText()
        && first->spec == ModelBox->currentText())
        return;
    showText(ClassBox, first->cls);
    showText(ProductBox, first->name);
    // The product counts as found when the code's product has a class.
    Found = !first->cls.isEmpty();
    // When the specification is among the listed ones, ModelClick lists the codes for the three
    // boxes and sets Found.
    const int at = ModelBox->findText(first->spec);
    if (at >= 0) {
        ModelBox->setCurrentIndex(at);
        ModelBox->setEditText(first->spec);
        ModelClick();
        return;
    }
    // Otherwise the lists are refilled for the code's class and name, keeping the texts just
    // written. Example: code A01's first row has class X, name Y and specification Z, and Z is not
    // listed. The boxes then show X and Y, the name list is rebuilt from X and the specification
    // list from X and Y, and Z stays in its box.
    ModelBox->setEditText(first->spec);
    refill(ProductBox, ProductSetValues(NameCol, { ClassCol }, { first->cls }));
    refill(ModelBox, ProductSetValues(SpecCol, { ClassCol, NameCol }, { first->cls, first->name }));
}

void TFrm_findcode::SearchChange()
{
    showProducts(ProductSearch(ProductSource::GoodsInAndTransfers, SearchEdit->text()));
    // A search with no results empties the boxes and resets Found.
    if (ProductGrid->isEmpty())
        clearBoxes();
}

void TFrm_findcode::takeRow(int row)
{
    const auto product = rowProduct(row);
    if (!product)
        return;
    showText(ClassBox, product->cls);
    showText(ProductBox, product->name);
    showText(ModelBox, product->spec);
    // setCode keeps CodeChange from running, so the row's code does not start another lookup.
    setCode(product->code);
    // The row names a whole product, since rowProduct drops rows without a code.
    Found = true;
}

void TFrm_findcode::OkClick()
{
    if (Found) {
        // Hands over the boxes as shown; accept ends exec with Accepted, which ChooseProduct needs
        // before it returns the product.
        Chosen = boxes();
        emit productChosen(Chosen);
        accept();
        return;
    }
    // Otherwise the boxes act as a search, each contained in its column. The result is read before
    // clearBoxes empties them.
    showProducts(ProductSearchAll(ProductSource::GoodsInAndTransfers, boxes()));
    const bool any = !ProductGrid->isEmpty();
    clearBoxes();
    Prompt::inform(any ? QStringLiteral("请从下表中双击选中要销售的商品！") : QStringLiteral("未找到商品，请重新输入！"),
                   QStringLiteral("提示"), this);
}

void TFrm_findcode::CloseClick()
{
    // reject makes ChooseProduct return no product.
    reject();
}

void TFrm_findcode::FocusClass()
{
    ClassBox->setFocus();
}


// ---- What both lookup windows share ----

void TProductLookup::buildButtons(QWidget *parent)
{
    OkButton = Forms::button(parent, "But_sure", QStringLiteral("确定(Enter)"));
    CloseButton = Forms::button(parent, "sbcancel", QStringLiteral("关闭(Esc)"));
}

void TProductLookup::buildSearch(const QString &title)
{
    // The windows place the group differently: TJH_findcode adds it to its layout directly, and
    // TFrm_findcode adds it through addSearchAndNotes.
    SearchGroup = Forms::named(new QGroupBox(title, this), QStringLiteral("SearchGroup"));
    SearchEdit = Forms::lineEdit(SearchGroup, "Edbh");
    auto *caption = new QLabel(QStringLiteral("请直接输入商品名称或规格等信息进行查询"), SearchGroup);
    caption->setBuddy(SearchEdit);
    SearchOkButton = Forms::button(SearchGroup, "spSkinButton1", QStringLiteral("确定(Enter)"));
    ProductGrid = Forms::named(new DataGrid(SearchGroup), QStringLiteral("DBGridEhCX"));
    ProductGrid->setColumns(ProductGridColumns());
    // The four columns share the list's width, so the last title shows whole without scrolling.
    auto *fit = new ColumnFit(ProductGrid, { 140, 160, 140, 120 });
    // Each load applies the fit again; the fit is parented to the grid, so it goes with the grid.
    connect(ProductGrid, &DataGrid::loaded, fit, &ColumnFit::apply);
    auto *row = new QHBoxLayout;
    row->addWidget(caption);
    row->addWidget(SearchEdit, 1);
    row->addWidget(SearchOkButton);
    auto *search = new QVBoxLayout(SearchGroup);
    search->addLayout(row);
    search->addWidget(ProductGrid, 1);
}

void TProductLookup::addSearchAndNotes(QVBoxLayout *layout, const char *keysNote, const char *takeNote)
{
    layout->addWidget(SearchGroup, 1);
    layout->addWidget(Forms::caption(this, keysNote));
    layout->addWidget(Forms::caption(this, takeNote));
}

void TProductLookup::wireCommon(const QList<QWidget *> &controls, const std::function<void()> &focusFirst)
{
    // Enter is "确定" everywhere, never a second press of whichever button has the focus.
    Forms::noAutoDefault(this);
    Guard::connect(SearchEdit, &QLineEdit::textChanged, this, [this] { SearchChange(); });
    Guard::connect(ProductGrid, &DataGrid::cellClicked, this, [this] { GridClick(); });
    Guard::connect(ProductGrid, &DataGrid::cellDoubleClicked, this, [this] { GridDoubleClick(); });
    // Every refill puts the grid on its first row, which counts as moving onto it.
    Guard::connect(ProductGrid, &DataGrid::loaded, this, [this] { takeRow(ProductGrid->currentRow()); });
    Guard::connect(OkButton, &QPushButton::clicked, this, [this] { OkClick(); });
    Guard::connect(SearchOkButton, &QPushButton::clicked, this, [this] { OkClick(); });
    Guard::connect(CloseButton, &QPushButton::clicked, this, [this] { CloseClick(); });

    endKeysOn(controls);
    auto *keys = new KeyPanel(this);
    keys->addControls(controls);
    keys->bind(Qt::Key_Escape, [this] { CloseClick(); });
    keys->bind(Qt::Key_Return, [this] { OkClick(); });
    // F2 moves to the window's first box: the class box in the sales lookup, the code box in the
    // quick entry window.
    keys->bind(Qt::Key_F2, focusFirst);
    keys->bind(Qt::Key_F5, [this] { FocusSearch(); });
    keys->bind(Qt::Key_F6, [this] { FocusGrid(); });
}

void TProductLookup::endKeysOn(const QList<QWidget *> &controls)
{
    // Installed before the key panel, so this filter runs after it and ends Enter and Esc there.
    for (QWidget *w : controls)
        w->installEventFilter(this);
}

bool TProductLookup::eventFilter(QObject *watched, QEvent *event)
{
    // Enter and Esc end with the key table: passed on, Esc would close the window a second time
    // and Enter could reach a list as the choice of its item.
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Key_Enter is the keypad key, held back together with Return.
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape)
            return true;
    }
    // All other events get the dialog's usual filtering.
    return QDialog::eventFilter(watched, event);
}

void TProductLookup::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Only a show the program asks for centres and refills the window; a spontaneous one, as after
    // minimising, keeps the window as the user left it.
    if (event->spontaneous())
        return;
    if (m_centreOn)
        move(m_centreOn->frameGeometry().center() - rect().center());
    Guard::run([this] { FormShow(); });
}

void TProductLookup::showProducts(const ProductSetQuery &query)
{
    ProductGrid->setQuery(query.sql, query.values);
    // The header is marked class descending, the order the query already gives.
    ProductGrid->markSorted(QStringLiteral("商品大类"), Qt::DescendingOrder);
}

std::optional<ProductKey> TProductLookup::rowProduct(int row) const
{
    // A negative row means the grid has no current row.
    if (row < 0)
        return std::nullopt;
    const QString code = ProductGrid->value(row, CodeCol).toString();
    // Rows with an empty code are never taken.
    if (code.isEmpty())
        return std::nullopt;
    return ProductKey{ ProductGrid->value(row, ClassCol).toString(), ProductGrid->value(row, NameCol).toString(),
                       ProductGrid->value(row, SpecCol).toString(), code };
}

void TProductLookup::GridClick()
{
    takeRow(ProductGrid->currentRow());
}

void TProductLookup::GridDoubleClick()
{
    takeRow(ProductGrid->currentRow());
    // 确定 runs with the row just taken: in the sales lookup Found is then set, and in the quick
    // entry window the row's code is checked.
    OkClick();
}

void TProductLookup::FocusSearch()
{
    SearchEdit->setFocus();
}

void TProductLookup::FocusGrid()
{
    ProductGrid->setFocus();
    // The current row is taken as the focus arrives, just as a click would take it.
    GridClick();
}

std::optional<ProductKey> ChooseProduct(QWidget *host)
{
    // The window is made only once; the host is set afresh on every call.
    GlobalWindows::make(Frm_findcode);
    Frm_findcode->setHost(host);
    // exec blocks until accept or reject; anything other than 确定 with a complete product gives no
    // product.
    if (Frm_findcode->exec() != QDialog::Accepted)
        return std::nullopt;
    return Frm_findcode->Chosen;
}
