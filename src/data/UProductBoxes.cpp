// The four linked product boxes of the search panels over the goods-in table.
// Each list is read one distinct value at a time through the product index.
#include "data/UProductBoxes.h"

#include "data/ULookup.h"

#include <QComboBox>
#include <QLabel>
#include <QSignalBlocker>

namespace {

// Every list of the boxes is read from this goods-in table and its four product columns.
const QString Table = QStringLiteral("ypRk");
const QString Class = QStringLiteral("商品大类");
const QString Name = QStringLiteral("商品名称");
const QString Spec = QStringLiteral("商品规格");
const QString Code = QStringLiteral("商品编码");

} // namespace

void ProductBoxes::classChosen() const
{
    // The lower boxes are emptied and the chosen class's names are listed, with an empty text so
    // no name is chosen yet.
    for (QComboBox *box : { name, spec, code })
        box->clear();
    name->addItems(DistinctValues(Table, Name, { Class }, { cls->currentText() }));
    name->setEditText(QString());
}

void ProductBoxes::nameChosen() const
{
    // The code box emits no signals while it is emptied and refilled here.
    const QSignalBlocker quiet(code);
    spec->clear();
    code->clear();
    const QStringList specs = DistinctValues(Table, Spec, { Class, Name }, { cls->currentText(), name->currentText() });
    spec->addItems(specs);
    spec->setEditText(QString());
    // When the only specification is the empty text, no specification choice will follow, so the
    // codes of products without a specification are listed at once.
    if (specs == QStringList{ QString() }) {
        code->addItems(DistinctValues(Table, Code, { Class, Name, Spec }, { cls->currentText(), name->currentText(), QStringLiteral("") }));
        code->setEditText(QString());
    }
}

void ProductBoxes::specChosen() const
{
    const QSignalBlocker quiet(code);
    code->clear();
    code->addItems(DistinctValues(Table, Code, { Class, Name, Spec }, { cls->currentText(), name->currentText(), spec->currentText() }));
    // The first code is chosen while the box is still blocked, so no change signal fires for it.
    if (code->count() > 0)
        code->setCurrentIndex(0);
}

void ProductBoxes::codeChanged() const
{
    const QString typed = code->currentText();
    if (typed.isEmpty())
        return;
    const auto found = ProductsOfCode(typed);
    if (!found)
        return;
    const QString first = found->specs.value(0);
    // When the boxes already show the code's product, nothing is refilled.
    if (found->cls == cls->currentText() && found->name == name->currentText() && first == spec->currentText())
        return;
    // The upper boxes are blocked so setting their texts does not emit their signals.
    const QSignalBlocker quietClass(cls), quietName(name), quietSpec(spec);
    cls->setEditText(found->cls);
    name->setEditText(found->name);
    // The name and specification lists are refilled for the code's class and name only when the
    // specification list lacks the code's first specification.
    if (spec->findText(first) < 0) {
        FillKeepingText(name, DistinctValues(Table, Name, { Class }, { found->cls }));
        name->setEditText(found->name);
        spec->clear();
        spec->addItems(DistinctValues(Table, Spec, { Class, Name }, { found->cls, found->name }));
        spec->setEditText(first);
    }
}

bool ShowCodeProducts(const std::optional<CodeProducts> &found, QLabel *cls, QLabel *name, QComboBox *specs)
{
    cls->clear();
    name->clear();
    const QSignalBlocker quiet(specs);
    // The choice is cleared before the lookup result is checked, so a code without a product
    // leaves blank labels and no specification chosen.
    specs->setCurrentIndex(-1);
    if (!found)
        return false;
    cls->setText(found->cls);
    name->setText(found->name);
    specs->clear();
    specs->addItems(found->specs);
    specs->setCurrentIndex(-1);
    return true;
}

QLabel *CodeProductLabel(QWidget *parent, const QString &name)
{
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    label->setFrameShape(QFrame::StyledPanel);
    label->setMinimumWidth(120);
    return label;
}
