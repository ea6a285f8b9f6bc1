// The about window: the product title and its version.
#pragma once

#include <QDialog>

class QLabel;

class TFrmabout : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmabout(QWidget *parent = nullptr);
    QLabel *TitleLabel;     // Labrjmc: program name
    QLabel *VersionLabel;   // Labbb: version
};

extern TFrmabout *Frmabout;
