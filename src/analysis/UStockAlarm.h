// The stock alarm of the stock sheets: a box that switches it on, the threshold, and the red of
// the cells of products whose stock is below it; both kept in the settings file.
#pragma once

#include "data/Usettings.h"

#include <QObject>
#include <QString>
#include <QStringList>

class DataGrid;
class QCheckBox;
class QLineEdit;
class QWidget;
class SheetHost;

class StockAlarm : public QObject
{
    Q_OBJECT
public:
    struct Setup {
        const char *checkName, *panelName, *countName;   // the controls' object names
        Usettings::BoolKey on;
        Usettings::TextKey threshold;
        QString stockField;          // the field compared with the threshold
        QStringList paintedFields;   // the cells that turn red
    };
    // Makes the controls in `toolBar` and paints `grid`'s cells from now on.
    StockAlarm(SheetHost &host, QWidget *toolBar, DataGrid *grid, const Setup &setup);

    QCheckBox *check;     // 是否设置库存报警数量
    QWidget *panel;       // 当库存数量小于 [count] 时，商品记录将显示红色报警
    QLineEdit *count;

    // The box and the threshold as the settings file has them.
    void fromSettings();

    // The threshold in force: the last number the box held, 1 before any.
    double threshold() const { return m_threshold; }
    bool alarmed(int row, const QString &field) const;

private:
    void click();         // the box: the panel follows it, the setting is kept, the grid repainted
    void countChange();   // a number is kept and takes effect; anything else is refused
    void countExit();     // an empty box gets 1 again

    SheetHost &m_host;
    DataGrid *m_grid;
    Setup m_setup;
    double m_threshold = 1;
    bool m_hasStock = false;
};
