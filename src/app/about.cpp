// The about window: the product title and its version, set by the main window.
#include "app/about.h"
#include "prompt/Guard.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// Builds the modal about window: a bold title label, a version label below it, and an OK button
// that accepts the dialog. Both labels start empty and are filled in by whoever creates the
// window.
TFrmabout *Frmabout = nullptr;

TFrmabout::TFrmabout(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Frmabout"));
    setWindowTitle(QStringLiteral("关于"));
    TitleLabel = new QLabel(this);
    TitleLabel->setObjectName(QStringLiteral("Labrjmc"));
    QFont f = TitleLabel->font();
    // Six points above the label's inherited size, so the title grows with the system font.
    f.setPointSize(f.pointSize() + 6);
    f.setBold(true);
    TitleLabel->setFont(f);
    TitleLabel->setAlignment(Qt::AlignCenter);
    VersionLabel = new QLabel(this);
    VersionLabel->setObjectName(QStringLiteral("Labbb"));
    VersionLabel->setAlignment(Qt::AlignCenter);
    auto *ok = new QPushButton(QStringLiteral("确定"), this);
    Guard::connect(ok, &QPushButton::clicked, this, [this] { accept(); });
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(40, 24, 40, 16);
    layout->addWidget(TitleLabel);
    layout->addWidget(VersionLabel);
    layout->addWidget(ok, 0, Qt::AlignCenter);
}
