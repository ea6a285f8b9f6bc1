// The system settings window: whether the program starts when the user logs on.
// The choice is kept under [Sys] RBKJZDYXSOFT and carried out through an autostart entry.
#pragma once

#include <QDialog>

class QButtonGroup;
class QGroupBox;
class QPushButton;
class QRadioButton;

class TFrmXTSZ : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmXTSZ(QWidget *parent = nullptr);

    QGroupBox *RBKJZDYXSOFT;
    QRadioButton *Item0, *Item1;
    QPushButton *Btsure, *Btclose;

    int itemIndex() const;
    void setItemIndex(int index);

    void FormShow();
    void BtsureClick();
    void BtcloseClick();

    // The name of the autostart entry.
    static QString entryName();

protected:
    void showEvent(QShowEvent *event) override;
};

extern TFrmXTSZ *FrmXTSZ;
