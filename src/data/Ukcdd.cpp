// The wait notice that long queries show while they run.
// The one thread is busy meanwhile, so the notice is painted before the work starts.
#include "data/Ukcdd.h"
#include "widgets/GlobalWindows.h"

#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>

TFrmKCDD *FrmKCDD = nullptr;

TFrmKCDD::TFrmKCDD(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmKCDD"));
    setWindowTitle(QStringLiteral("提醒"));
    setModal(false);
    setWindowFlag(Qt::WindowStaysOnTopHint);
    labdd = new QLabel(QStringLiteral("正在计算中，请等待......."), this);
    labdd->setObjectName(QStringLiteral("labdd"));
    labdd->setAlignment(Qt::AlignCenter);
    labdd->setMinimumWidth(260);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 20);
    layout->addWidget(labdd);
}

WaitNotice::WaitNotice(const QString &text)
{
    // Kept without an owner, so no window's end takes it along; it is placed over the active one.
    GlobalWindows::make(FrmKCDD);
    if (!text.isEmpty())
        FrmKCDD->labdd->setText(text);
    FrmKCDD->adjustSize();
    if (QWidget *owner = QApplication::activeWindow(); owner && owner != FrmKCDD)
        FrmKCDD->move(owner->geometry().center() - FrmKCDD->rect().center());
    FrmKCDD->show();
    FrmKCDD->raise();
    // Let it paint; the user's input waits until the work is done.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    FrmKCDD->repaint();
}

WaitNotice::~WaitNotice()
{
    if (FrmKCDD)
        FrmKCDD->hide();
}
