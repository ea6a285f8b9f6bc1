// The quick code entry window: the code is looked up in the goods-in rows as it is typed, and
// the grid lists the products bought before, searched by free text.
#include "data/JHFindCode.h"

#include "grid/DataGrid.h"
#include "keys/KeyPanel.h"
#include "data/FindCodedb.h"
#include "data/UProductBoxes.h"
#include "prompt/Guard.h"
#include "prompt/Prompt.h"
#include "widgets/Forms.h"
#include "widgets/GlobalWindows.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTableView>
#include <QVBoxLayout>

// The one window that ShowQuickCodeEntry makes and then reuses; the destructor sets it back to
// null, so a later call makes a new one.
TJH_findcode *JH_findcode = nullptr;

// The parts are built before layOut places them, and buildButtons and buildSearch must run before
// wireCommon, because its control list takes OkButton, SearchOkButton, SearchEdit and the grid's
// view; F2 on those controls runs FocusCode.
TJH_findcode::TJH_findcode(QWidget *parent) : TProductLookup(parent)
{
    setObjectName(QStringLiteral("JH_findcode"));
    setWindowTitle(QStringLiteral("快速录入商品编码进行采购登记"));
    setModal(false);
    QLabel *memo = buildMemo();
    QVBoxLayout *code = buildCodeColumn();
    buildProductGroup();
    buildButtons(this);
    buildSearch(QStringLiteral("模糊查询(若不记得商品编码可使用以下模糊查询)"));
    layOut(memo, code);
    resize(680, 560);
    // Every change to the code box, whether typed or set by takeRow, refreshes the labels and the
    // specification list at once.
    Guard::connect(CodeEdit, &QLineEdit::textChanged, this, [this] { CodeChange(); });
    wireCommon({ ModelBox, CodeEdit, OkButton, SearchOkButton, CloseButton, ProductGrid->view(), SearchEdit },
               [this] { FocusCode(); });
}

QLabel *TJH_findcode::buildMemo()
{
    auto *memo = Forms::named(new QLabel(QStringLiteral("以前采购登记过的商品再次进货时，无需依次选择商品大类、名称和规格："
                                                        "直接输入该商品的编码，或在下面的模糊查询中找到该商品，"
                                                        "按“确定”即可把商品填入“采购进货”登记界面。"),
                                         this),
                              QStringLiteral("Memo1"));
    memo->setWordWrap(true);
    return memo;
}

QVBoxLayout *TJH_findcode::buildCodeColumn()
{
    CodeEdit = Forms::lineEdit(this, "Com_number");
    CodeEdit->setToolTip(QStringLiteral("直接在此输入已录入的商品编码"));
    auto *code = new QVBoxLayout;
    code->addWidget(Forms::caption(this, "输入已经录入的商品编码"));
    code->addLayout(Forms::captionedRow(this, QStringLiteral("商品编码"), CodeEdit));
    code->addWidget(Forms::caption(this, "按“F2”键返回到左边商品编码框"));
    code->addStretch();
    return code;
}

void TJH_findcode::buildProductGroup()
{
    ProductGroup = Forms::named(new QGroupBox(QStringLiteral("该编码对照商品提示框"), this), QStringLiteral("ProductGroup"));
    ClassLabel = Forms::named(new QLabel(ProductGroup), QStringLiteral("Com_productClass"));
    ProductLabel = Forms::named(new QLabel(ProductGroup), QStringLiteral("com_product"));
    ModelBox = Forms::named(new QComboBox(ProductGroup), QStringLiteral("Com_model"));
    ModelBox->setMinimumWidth(140);
    auto *modelCaption = Forms::caption(ProductGroup, "规格(型号颜色)");
    auto *product = new QGridLayout(ProductGroup);
    product->addWidget(Forms::caption(ProductGroup, "商品大类："), 0, 0);
    product->addWidget(ClassLabel, 0, 1);
    product->addWidget(Forms::caption(ProductGroup, "商品名称："), 1, 0);
    product->addWidget(ProductLabel, 1, 1);
    Forms::CaptionGrid(product).place(2, 0, modelCaption, ModelBox);
    product->setColumnStretch(1, 1);
}

void TJH_findcode::layOut(QLabel *memo, QVBoxLayout *code)
{
    auto *top = new QHBoxLayout;
    top->addLayout(code, 1);
    top->addWidget(ProductGroup, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(memo);
    layout->addLayout(top);
    layout->addLayout(Forms::buttonRow({ OkButton, CloseButton }));
    addSearchAndNotes(layout, "快捷键：F2 商品编码框，F5 模糊查询，F6 查询结果表，Enter 确定，Esc 关闭",
                      "在下表中双击商品所在行，或选中后按“确定”，即可把该商品填入采购登记");
}

TJH_findcode::~TJH_findcode()
{
    // The global is cleared only when it points at this window, so destroying any other instance
    // leaves it alone.
    if (JH_findcode == this)
        JH_findcode = nullptr;
}

void TJH_findcode::FormShow()
{
    // Each showing lists every goods-in product, then empties the code box, which runs CodeChange
    // with empty text.
    showProducts(ProductSetAll(ProductSource::GoodsIn));
    CodeEdit->clear();
    CodeEdit->setFocus();
}

void TJH_findcode::CodeChange()
{
    const QString code = CodeEdit->text();
    // An empty code skips ProductsOfCode and passes none to ShowCodeProducts; when that call
    // returns true, the first specification is selected.
    if (ShowCodeProducts(code.isEmpty() ? std::nullopt : ProductsOfCode(code), ClassLabel, ProductLabel, ModelBox))
        ModelBox->setCurrentIndex(0);
}

void TJH_findcode::SearchChange()
{
    showProducts(ProductSearch(ProductSource::GoodsIn, SearchEdit->text()));
    // A search that finds nothing also empties the code box, so CodeChange runs again with empty
    // text.
    if (ProductGrid->isEmpty())
        CodeEdit->clear();
}

void TJH_findcode::takeRow(int row)
{
    const auto product = rowProduct(row);
    // Rows that rowProduct rejects, such as those off the grid or without a code, do nothing.
    if (!product)
        return;
    // Setting the code first runs CodeChange for it; the labels are then overwritten from the row,
    // and its specification is picked ignoring case. An empty specification picks entry 0; an
    // unlisted one gives -1, which keeps the current choice.
    CodeEdit->setText(product->code);
    ClassLabel->setText(product->cls);
    ProductLabel->setText(product->name);
    const QString spec = product->spec;
    const int at = spec.isEmpty() ? 0 : ModelBox->findText(spec, Qt::MatchFixedString);
    if (at >= 0 && at < ModelBox->count())
        ModelBox->setCurrentIndex(at);
}

void TJH_findcode::OkClick()
{
    const QString code = CodeEdit->text();
    // With no code, the window closes and nothing is handed over.
    if (code.isEmpty()) {
        close();
        return;
    }
    // A code with no goods-in row leaves the window open after the message.
    if (CodeRowCount(code, 1) == 0) {
        Prompt::inform(QStringLiteral("在已录入的商品采购纪录中未找到该商品编码！"), QStringLiteral("提示"), this);
        return;
    }
    // Class and name come from the labels as they are shown, with no second lookup.
    Chosen = { ClassLabel->text(), ProductLabel->text(), ModelBox->currentText(), code };
    emit productChosen(Chosen);
    close();
}

void TJH_findcode::CloseClick()
{
    close();
}

void TJH_findcode::FocusCode()
{
    CodeEdit->setFocus();
}

void ShowQuickCodeEntry(QWidget *host, QObject *receiver, const std::function<void(const ProductKey &)> &take)
{
    // The handler is connected only when the window is first made, so the receiver and take passed
    // by later calls are never used.
    if (!JH_findcode) {
        GlobalWindows::make(JH_findcode);
        QObject::connect(JH_findcode, &TJH_findcode::productChosen, receiver, take);
    }
    // The host is set on every call, so the window centres on the latest one.
    JH_findcode->setHost(host);
    JH_findcode->show();
    JH_findcode->raise();
    JH_findcode->activateWindow();
}
