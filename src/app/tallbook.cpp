// The main window: the frame that holds the sheets of every subsystem.
// It is created once, after the first good login, and closing it ends the program.
#include "app/tallbook.h"

#include "app/Titles.h"
#include "app/uniLogin.h"

#include <QCloseEvent>

TFrm_dudizuzuva *Frm_dudizuzuva = nullptr;

TFrm_dudizuzuva::TFrm_dudizuzuva(const QString &loginId, QWidget *parent) : QMainWindow(parent), LoginId(loginId)
{
    setObjectName(QStringLiteral("Frm_dudizuzuva"));
    setWindowTitle(ProductTitle);
    resize(1024, 700);
}

TFrm_dudizuzuva::~TFrm_dudizuzuva()
{
    if (Frm_dudizuzuva == this)
        Frm_dudizuzuva = nullptr;
}

void TFrm_dudizuzuva::closeEvent(QCloseEvent *event)
{
    QMainWindow::closeEvent(event);
    if (frmjxclogin)
        frmjxclogin->close();
}
