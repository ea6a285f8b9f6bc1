// The period selector that every query panel uses: by day, month, year, a range of days or all
// time, with its year lists, and the date conditions it gives for a column.
#pragma once

#include "data/UPeriod.h"
#include "widgets/DateBox.h"

#include <QList>
#include <QWidget>

#include <optional>

class QButtonGroup;
class QComboBox;
class QLabel;
class QRadioButton;

// Where a year list takes its years from: a date column of a table.
struct YearSource {
    QString table;
    QString column;
};

class TPeriodSelector : public QWidget
{
    Q_OBJECT
public:
    enum Item { ByDay = 0, ByMonth = 1, ByYear = 2, ByRange = 3, AllTime = 4 };

    // `name` is the radio group's name; month mode offers the years of `monthYears`, year mode those
    // of `yearYears`.
    TPeriodSelector(const QString &name, const QList<YearSource> &monthYears, const QList<YearSource> &yearYears,
                    int startItem, QWidget *parent = nullptr);

    QList<QRadioButton *> Items;
    QLabel *Prompt;            // "请选择"
    DateBox *DayEdit;          // com_selday…
    QComboBox *MonthBox;       // com_seltime…: the month, or the year in year mode
    QWidget *YearPanel;
    QComboBox *YearBox;        // …cbbcomyear: the year of the month
    QWidget *RangePanel;
    DateBox *FromEdit, *ToEdit;

    // The object names of the parts, which the windows' tests and key tables know them by, in the
    // order of the members above; a null name leaves its part unnamed.
    struct PartNames {
        const char *prompt, *day, *month, *year, *yearPanel, *range, *from, *to;
    };
    void nameParts(const PartNames &names);

    int item() const;
    // Picks an item and sets its inputs up, as the user's click does.
    void setItem(int item);

    // The range the chosen item covers; throws AppError when a typed month, year or day is not one.
    // No value for "所有时间".
    std::optional<DateRange> period() const;
    // Inside the period, on column `column`.
    void addPeriodCondition(SqlConditions &where, const QString &column) const;
    // Up to the end of the period.
    void addPeriodEndCondition(SqlConditions &where, const QString &column) const;

    // The distinct years of the sources, each found through the column's index.
    static QStringList YearsOf(const QList<YearSource> &sources);

private:
    void showFor(int item);
    QList<YearSource> m_monthYears, m_yearYears;
    QButtonGroup *m_group;
};
