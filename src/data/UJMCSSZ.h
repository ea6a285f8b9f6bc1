// The record range menu of the purchase, sales and transfer lists, and the default range
// window: which range a list shows when its sheet opens, kept under [Sys] CGJHJL, XSCHJL or DBJL.
#pragma once

#include <QDialog>
#include <QList>
#include <functional>

class QAction;
class QGroupBox;
class QMenu;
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

// The record range items of a list's menu: six ranges ticked one at a time, each shown through
// `load`, then, after a separator, the item that sets the list's default range.
class RecordRangeItems
{
public:
    // `names` are the seven items' object names; `defaultCaption` is the seventh item's caption.
    RecordRangeItems(QMenu *menu, RangeList list, const QStringList &names, const QString &defaultCaption,
                     std::function<void(int)> load);
    // The items' handlers hold on to this object.
    Q_DISABLE_COPY_MOVE(RecordRangeItems)

    QMenu *menu() const { return m_menu; }
    QAction *operator[](int index) const { return m_items[index]; }

    // Ticks the range and shows it.
    void show(int index);
    // The stored default range ticked and shown; a stored index the menu does not offer means all.
    void showDefault();
    // The default range window; after 确定 the new default is ticked and shown.
    void chooseDefault();

private:
    int storedIndex() const;

    QMenu *m_menu;
    RangeList m_list;
    QList<QAction *> m_items;
    std::function<void(int)> m_load;
};
