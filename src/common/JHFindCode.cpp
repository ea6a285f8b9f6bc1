// The quick code entry window: the code is looked up in the goods-in rows as it is typed, and
// the grid lists the products bought before, searched by free text.
#include "common/JHFindCode.h"

#include "grid/DataGrid.h"
#include "keys/KeyPanel.h"
#include "common/FindCodedb.h"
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

// Set by ShowQuickCodeEntry on first use; the destructor clears it only while it points at the
// window going away.
TJH_findcode *JH_findcode = nullptr;

TJH_findcode::TJH_findcode(QWidget *parent) : TProductLookup(parent)
{
    setObjectName(QStringLiteral("JH_findcode"));
    setWindowTitle(QStringLiteral("快速录入商品编码进行采购登记"));
    // Non-modal, so the purchase sheet stays usable while codes are entered.
    setModal(false);

    auto *memo = Forms::named(new QLabel(QStringLiteral("以前采购登记过的商品再次进货时，无需依次选择商品大类、名称和规格："
                                                        "直接输入该商品的编码，或在下面的模糊查询中找到该商品，"
                                                        "按“确定”即可把商品填入“采购进货”登记界面。"),
                                         this),
                              QStringLiteral("Memo1"));
    memo->setWordWrap(true);

    CodeEdit = Forms::named(new QLineEdit(this), QStringLiteral("Com_number"));
    CodeEdit->setToolTip(QStringLiteral("直接在此输入已录入的商品编码"));
    auto *codeTitle = new QLabel(QStringLiteral("输入已经录入的商品编码"), this);
    auto *codeCaption = new QLabel(QStringLiteral("商品编码"), this);
    codeCaption->setBuddy(CodeEdit);
    auto *f2Note = new QLabel(QStringLiteral("按“F2”键返回到左边商品编码框"), this);

    ProductGroup = Forms::named(new QGroupBox(QStringLiteral("该编码对照商品提示框"), this), QStringLiteral("ProductGroup"));
    ClassLabel = Forms::named(new QLabel(ProductGroup), QStringLiteral("Com_productClass"));
    ProductLabel = Forms::named(new QLabel(ProductGroup), QStringLiteral("com_product"));
    ModelBox = Forms::named(new QComboBox(ProductGroup), QStringLiteral("Com_model"));
    ModelBox->setMinimumWidth(140);
    auto *modelCaption = new QLabel(QStringLiteral("规格(型号颜色)"), ProductGroup);
    modelCaption->setBuddy(ModelBox);
    auto *product = new QGridLayout(ProductGroup);
    product->addWidget(new QLabel(QStringLiteral("商品大类："), ProductGroup), 0, 0);
    product->addWidget(ClassLabel, 0, 1);
    product->addWidget(new QLabel(QStringLiteral("商品名称："), ProductGroup), 1, 0);
    product->addWidget(ProductLabel, 1, 1);
    product->addWidget(modelCaption, 2, 0);
    product->addWidget(ModelBox, 2, 1);
    product->setColumnStretch(1, 1);

    buildButtons(this);
    buildSearch(QStringLiteral("模糊查询(若不记得商品编码可使用以下模糊查询)"));

    auto *code = new QVBoxLayout;
    code->addWidget(codeTitle);
    auto *codeRow = new QHBoxLayout;
    codeRow->addWidget(codeCaption);
    codeRow->addWidget(CodeEdit, 1);
    code->addLayout(codeRow);
    code->addWidget(f2Note);
    code->addStretch();
    auto *top = new QHBoxLayout;
    top->addLayout(code, 1);
    top->addWidget(ProductGroup, 1);

    auto *keysNote = new QLabel(QStringLiteral("快捷键：F2 商品编码框，F5 模糊查询，F6 查询结果表，Enter 确定，Esc 关闭"), this);
    auto *takeNote = new QLabel(QStringLiteral("在下表中双击商品所在行，或选中后按“确定”，即可把该商品填入采购登记"), this);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(memo);
    layout->addLayout(top);
    layout->addLayout(Forms::buttonRow({ OkButton, CloseButton }));
    layout->addWidget(SearchGroup, 1);
    layout->addWidget(keysNote);
    layout->addWidget(takeNote);
    resize(680, 560);

    // Connected before wireCommon, so typing a code fills the product group apart from the grid's
    // search.
    Guard::connect(CodeEdit, &QLineEdit::textChanged, this, [this] { CodeChange(); });
    wireCommon({ ModelBox, CodeEdit, OkButton, SearchOkButton, CloseButton, ProductGrid->view(), SearchEdit },
               [this] { FocusCode(); });
}

TJH_findcode::~TJH_findcode()
{
    if (JH_findcode == this)
        JH_findcode = nullptr;
}

void TJH_findcode::FormShow()
{
    // Only goods-in rows are listed, unlike the sales lookup, which adds transfers.
    showProducts(ProductSetAll(ProductSource::GoodsIn));
    // Clearing the code runs CodeChange with an empty text, which looks nothing up and passes no
    // products to the group.
    CodeEdit->clear();
    CodeEdit->setFocus();
}

void TJH_findcode::CodeChange()
{
    const QString code = CodeEdit->text();
    // An empty code skips the lookup altogether. When the group is shown for the code's products,
    // the first specification is selected.
    if (ShowCodeProducts(code.isEmpty() ? std::nullopt : ProductsOfCode(code), ClassLabel, ProductLabel, ModelBox))
        ModelBox->setCurrentIndex(0);
}

void TJH_findcode::SearchChange()
{
    showProducts(ProductSearch(ProductSource::GoodsIn, SearchEdit->text()));
    // With no row matching the search, the code is emptied too, and that reaches the group through
    // CodeChange.
    if (ProductGrid->isEmpty())
        CodeEdit->clear();
}

void TJH_findcode::takeRow(int row)
{
    const auto product = rowProduct(row);
    if (!product)
        return;
    // The code is set first: its change handler refills the specification list for that code, and
    // the row's specification is then sought in that list.
    CodeEdit->setText(product->code);
    ClassLabel->setText(product->cls);
    ProductLabel->setText(product->name);
    const QString spec = product->spec;
    // An empty specification picks the first item. Otherwise the match is whole and ignores case.
    // findText gives -1 when the text is absent, and an empty list makes 0 out of range, so either
    // case leaves the selection as it was.
    const int at = spec.isEmpty() ? 0 : ModelBox->findText(spec, Qt::MatchFixedString);
    if (at >= 0 && at < ModelBox->count())
        ModelBox->setCurrentIndex(at);
}

void TJH_findcode::OkClick()
{
    const QString code = CodeEdit->text();
    // With no code, 确定 closes the window without handing anything over.
    if (code.isEmpty()) {
        close();
        return;
    }
    // Only a code present in goods-in rows is handed over; otherwise the window stays open for
    // another try.
    if (CodeRowCount(code, 1) == 0) {
        Prompt::inform(QStringLiteral("在已录入的商品采购纪录中未找到该商品编码！"), QStringLiteral("提示"), this);
        return;
    }
    // Class and name are taken from the labels as shown, not from a fresh lookup.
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
    // Created and connected once. The receiver and handler of the first call stay in force for
    // every later call, while the host is updated on each call.
    if (!JH_findcode) {
        GlobalWindows::make(JH_findcode);
        QObject::connect(JH_findcode, &TJH_findcode::productChosen, receiver, take);
    }
    JH_findcode->setHost(host);
    // raise and activateWindow bring back a window that is already open behind the main one.
    JH_findcode->show();
    JH_findcode->raise();
    JH_findcode->activateWindow();
}
