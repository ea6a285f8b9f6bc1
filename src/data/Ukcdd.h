// The wait notice "正在计算中，请等待......." that long queries show while they run.
// A WaitNotice scope shows it, lets it paint, and hides it when the work ends, also by an error.
#pragma once

#include <QDialog>

class QLabel;

class TFrmKCDD : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmKCDD(QWidget *parent = nullptr);
    QLabel *labdd;
};

extern TFrmKCDD *FrmKCDD;

class WaitNotice
{
public:
    // An empty text keeps the text the notice showed last.
    explicit WaitNotice(const QString &text = QString());
    ~WaitNotice();
    WaitNotice(const WaitNotice &) = delete;
    WaitNotice &operator=(const WaitNotice &) = delete;
};
