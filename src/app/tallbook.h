// The main window: the frame that holds the sheets of every subsystem.
// It is created once, after the first good login, and closing it ends the program.
#pragma once

#include <QMainWindow>

class TFrm_dudizuzuva : public QMainWindow
{
    Q_OBJECT
public:
    explicit TFrm_dudizuzuva(const QString &loginId, QWidget *parent = nullptr);
    ~TFrm_dudizuzuva() override;

    QString LoginId;

protected:
    void closeEvent(QCloseEvent *event) override;
};

extern TFrm_dudizuzuva *Frm_dudizuzuva;
