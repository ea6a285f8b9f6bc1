// Small pieces that every window is built from: controls carrying their given names,
// and the row of buttons at the foot of a dialog.
#pragma once

#include <QHBoxLayout>
#include <QPushButton>
#include <QString>
#include <initializer_list>

namespace Forms {

// Gives a control its name, so tests and the keyboard tables find it.
template <class W> W *named(W *w, const QString &name)
{
    w->setObjectName(name);
    return w;
}

inline QPushButton *button(QWidget *parent, const char *name, const QString &caption)
{
    return named(new QPushButton(caption, parent), QString::fromLatin1(name));
}

// Buttons side by side at the right.
inline QHBoxLayout *buttonRow(std::initializer_list<QWidget *> buttons)
{
    auto *row = new QHBoxLayout;
    row->addStretch();
    for (QWidget *b : buttons)
        row->addWidget(b);
    return row;
}

} // namespace Forms
