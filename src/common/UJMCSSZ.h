// The default record range window: which range a list shows when its sheet opens,
// kept under [Sys] CGJHJL, XSCHJL or DBJL.
#pragma once

#include <QDialog>

class QGroupBox;
class QRadioButton;
class QPushButton;

// Whose list's default range the window sets.
enum class RangeList { Purchase, Sales, Transfer };

class TFrmJMCSSZ : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmJMCSSZ(QWidget *parent = nullptr);

    void setList(RangeList list) { m_list = list; }
    RangeList list() const { return m_list; }

    int itemIndex() const;
    void setItemIndex(int index);
    void OkClick();                    // BtnOKClick: stores the choice for the list

protected:
    void showEvent(QShowEvent *event) override;

private:
    // The stored choice, read afresh at every showing.
    void FormShow();

    QGroupBox *RangeGroup;             // GPCSJL
    QList<QRadioButton *> RangeItems;  // 全部记录, 今日记录, 本月记录, 本年记录
    QPushButton *OkButton;             // BtnOK
    QPushButton *CancelButton;         // BtnCancel
    RangeList m_list = RangeList::Sales;
};

extern TFrmJMCSSZ *FrmJMCSSZ;

// Shows the window for that list and waits; true when 确定 stored the choice.
bool ChooseDefaultRange(RangeList list);
