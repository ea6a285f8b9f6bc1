// The four linked product boxes of the search panels (class, name, specification, code) over
// the goods-in table, and a list filled without losing the text typed in its box.
#pragma once

#include "data/ULookup.h"
#include "shell/SharedLists.h"

#include <QString>
#include <QStringList>

class QComboBox;
class QLabel;
class QWidget;


struct ProductBoxes {
    QComboBox *cls, *name, *spec, *code;

    // A class chosen: the names of the class; the lower boxes empty.
    void classChosen() const;
    // A name chosen: its specifications; one empty specification brings its codes at once.
    void nameChosen() const;
    // A specification chosen: its codes, the first chosen.
    void specChosen() const;
    // A typed code brings its class and name, and its specification when the list lacks it.
    void codeChanged() const;
};

// A framed label on an entry panel that shows the class or name of the product of the typed code.
QLabel *CodeProductLabel(QWidget *parent, const QString &name);

// The product of a code typed on an entry panel: the class and name labels and the specification
// list. Labels are cleared and no specification stays chosen; a found product fills them, its
// specifications listed quietly with none chosen yet. False when the code has no product.
bool ShowCodeProducts(const std::optional<CodeProducts> &found, QLabel *cls, QLabel *name, QComboBox *specs);
