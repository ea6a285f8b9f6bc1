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

    QRadioButton *StartAtLogonRadio;      // Item0 开机自动运行软件
    QRadioButton *NoStartRadio;           // Item1 开机不运行软件

    int itemIndex() const;
    void setItemIndex(int index);

    void FormShow();
    void OkClick();                       // BtsureClick 确定

    // The name of the autostart entry.
    static QString entryName();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void CancelClick();                   // BtcloseClick 取消

    QGroupBox *m_startBox;                // RBKJZDYXSOFT
    QPushButton *m_okButton;              // Btsure
    QPushButton *m_cancelButton;          // Btclose
};

extern TFrmXTSZ *FrmXTSZ;
