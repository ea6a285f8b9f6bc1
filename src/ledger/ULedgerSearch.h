// The search panel of the purchase and sales sheets: product, bill, partner, operator, comment,
// warehouse and period conditions, the goods/returns choice and the arrears option.
#pragma once

#include <QWidget>

class KeyPanel;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TPeriodSelector;
struct MainState;
struct SqlConditions;

class TLedgerSearch : public QWidget
{
    Q_OBJECT
public:
    TLedgerSearch(bool purchase, QWidget *parent);

    const bool Purchase;
    QWidget *ChoicePanel;           // PLJHandTH / PLCHandTH
    QRadioButton *GoodsOnly, *GoodsAndReturns;
    QCheckBox *ArrearsOnly;         // RBCGQK / RBQK
    QComboBox *ClassBox, *ProductBox, *ModelBox, *CodeBox;
    QLineEdit *BillEdit, *NoteEdit;
    QComboBox *PartnerBox, *OperatorBox, *WarehouseBox;
    QLabel *OperatorCaption;
    TPeriodSelector *Period;
    QPushButton *SearchButton, *CancelButton, *AllButton;

    // Opens the panel with fresh lists; a user limited to his own records searches only them.
    void Open(const MainState &state);       // Button_findClick / cButton_findClick
    // The conditions typed; the arrears option counts in a goods list only.
    SqlConditions conditions(bool returns) const;
    void LevelClick(int level);               // Com_productClass1Click, Com_product1Click, Com_model1Click
    void CodeChange();                        // Com_number1Change
    // Empties the class, name and specification texts.
    void clearProductTexts();

signals:
    void searchClicked();
    void cancelClicked();
    void allClicked();

private:
    void buildChoices();
    void buildConditions();
    void buildButtons();
    void layOut();
    void connectHandlers();
    void bindKeys();

    KeyPanel *m_keys;
};
