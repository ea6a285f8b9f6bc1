// The period selector of every query panel, and the date conditions it gives.
// Years are typed or chosen; a year or month that is not a number is refused with a message.
#include "data/UPeriodSelector.h"

#include "Errors.h"
#include "db/Db.h"
#include "widgets/Forms.h"
#include "prompt/Guard.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSet>

#include <algorithm>

using Forms::named;

// Each radio button's id in the group is its position, which matches the Item values, so
// checkedId() reads directly as an Item. The constructor only shows the start item's inputs and
// does not fill the month or year lists; those are filled only when setItem runs.
TPeriodSelector::TPeriodSelector(const QString &name, const QList<YearSource> &monthYears,
                                 const QList<YearSource> &yearYears, int startItem, QWidget *parent)
    : QWidget(parent), m_monthYears(monthYears), m_yearYears(yearYears)
{
    setObjectName(name);
    m_group = new QButtonGroup(this);
    auto *radios = new QHBoxLayout;
    const char *captions[] = { "按日查询", "按月查询", "按年查询", "按时间段查询", "所有时间" };
    for (int i = 0; i < 5; ++i) {
        auto *b = new QRadioButton(QString::fromUtf8(captions[i]), this);
        m_group->addButton(b, i);
        Items << b;
        radios->addWidget(b);
    }
    radios->addStretch();

    Prompt = new QLabel(QStringLiteral("请选择"), this);
    DayEdit = new DateBox(QDate::currentDate(), this);
    // In year mode this box holds the year instead of the month, which is why showFor shows it for
    // both items.
    MonthBox = Forms::editCombo(this, QString(), 70);
    YearPanel = new QWidget(this);
    YearBox = Forms::editCombo(YearPanel, QString(), 80);
    auto *yearLayout = new QHBoxLayout(YearPanel);
    yearLayout->setContentsMargins(0, 0, 0, 0);
    yearLayout->addWidget(new QLabel(QStringLiteral("月"), YearPanel));
    yearLayout->addWidget(YearBox);
    yearLayout->addWidget(new QLabel(QStringLiteral("年"), YearPanel));
    RangePanel = new QWidget(this);
    FromEdit = new DateBox(QDate::currentDate(), RangePanel);
    ToEdit = new DateBox(QDate::currentDate(), RangePanel);
    auto *rangeLayout = new QHBoxLayout(RangePanel);
    rangeLayout->setContentsMargins(0, 0, 0, 0);
    rangeLayout->addWidget(new QLabel(QStringLiteral("从"), RangePanel));
    rangeLayout->addWidget(FromEdit);
    rangeLayout->addWidget(new QLabel(QStringLiteral("至"), RangePanel));
    rangeLayout->addWidget(ToEdit);

    auto *inputs = new QHBoxLayout;
    inputs->addWidget(Prompt);
    inputs->addWidget(DayEdit);
    inputs->addWidget(MonthBox);
    inputs->addWidget(YearPanel);
    inputs->addWidget(RangePanel);
    inputs->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(radios);
    layout->addLayout(inputs);

    // A click runs setItem, so every click resets the chosen item's inputs to today rather than
    // keeping what was typed before.
    Guard::connect(m_group, &QButtonGroup::idClicked, this, [this](int id) { setItem(id); });
    // An out-of-range start item is clamped to the nearest end, so 7 starts on AllTime and -1
    // starts on ByDay.
    Items[qBound(0, startItem, 4)]->setChecked(true);
    showFor(qBound(0, startItem, 4));
}

void TPeriodSelector::nameParts(const PartNames &n)
{
    const std::pair<QWidget *, const char *> parts[] = { { Prompt, n.prompt },       { DayEdit, n.day },
                                                         { MonthBox, n.month },     { YearBox, n.year },
                                                         { YearPanel, n.yearPanel }, { RangePanel, n.range },
                                                         { FromEdit, n.from },      { ToEdit, n.to } };
    for (const auto &[part, name] : parts)
        if (name)
            part->setObjectName(QString::fromLatin1(name));
}

// checkedId() is -1 while no button is checked, and qMax maps that to ByDay.
int TPeriodSelector::item() const { return qMax(0, m_group->checkedId()); }

void TPeriodSelector::showFor(int item)
{
    // The prompt shows for every item but AllTime; the year panel shows only in month mode, beside
    // the month box.
    Prompt->setVisible(item != AllTime);
    DayEdit->setVisible(item == ByDay);
    MonthBox->setVisible(item == ByMonth || item == ByYear);
    YearPanel->setVisible(item == ByMonth);
    RangePanel->setVisible(item == ByRange);
}

void TPeriodSelector::setItem(int item)
{
    const QDate today = QDate::currentDate();
    // The years come first: books that cannot give them leave the selector as it was, rather than
    // on a kind whose year box is empty, which every later query would refuse.
    const QStringList years = item == ByMonth ? YearsOf(m_monthYears) : item == ByYear ? YearsOf(m_yearYears) : QStringList();
    Items[qBound(0, item, 4)]->setChecked(true);
    switch (item) {
    case ByDay:
        DayEdit->setDate(today);
        break;
    case ByMonth: {
        // The month box is refilled with 1 to 12 and its text is set to today's month, and the
        // year box is refilled from the books' years with today's year as its text, even when that
        // year is not in the list.
        MonthBox->clear();
        for (int m = 1; m <= 12; ++m)
            MonthBox->addItem(QString::number(m));
        MonthBox->setEditText(QString::number(today.month()));
        YearBox->clear();
        YearBox->addItems(years);
        YearBox->setEditText(QString::number(today.year()));
        break;
    }
    case ByYear:
        MonthBox->clear();
        MonthBox->addItems(years);
        MonthBox->setEditText(QString::number(today.year()));
        break;
    case ByRange:
        // Only the start date is reset, to 30 days back; ToEdit keeps whatever date it held.
        FromEdit->setDate(today.addDays(-30));
        break;
    default:
        break;
    }
    showFor(item);
}

QStringList TPeriodSelector::YearsOf(const QList<YearSource> &sources)
{
    // The first and last year through the index, then one existence test per year between them.
    QSet<int> years;
    for (const YearSource &s : sources) {
        // The condition > '' skips empty and null texts, so the earliest year comes from a real
        // date text.
        const QString first = Db::scalar(QStringLiteral("SELECT min(%1) FROM %2 WHERE %1 > ''").arg(s.column, s.table)).toString();
        const QString last = Db::scalar(QStringLiteral("SELECT max(%1) FROM %2").arg(s.column, s.table)).toString();
        // The first four characters are parsed as the year; text that is not a number gives 0, and
        // the source is then skipped.
        const int from = first.left(4).toInt();
        const int to = last.left(4).toInt();
        if (from <= 0 || to < from)
            continue;
        // Each year between the first and last is probed once, and years already found for an
        // earlier source are not probed again. Dates from 2019 to 2022 with none in 2020 give
        // 2019, 2021, 2022.
        for (int y = from; y <= to; ++y) {
            if (years.contains(y))
                continue;
            const DateRange r = YearRange(y);
            if (Db::exists(QStringLiteral("SELECT 1 FROM %2 WHERE %1 >= ? AND %1 < ? LIMIT 1").arg(s.column, s.table),
                           { DateText(r.from), DateText(r.to) }))
                years.insert(y);
        }
    }
    // A QSet has no order, so the years are sorted ascending for the list.
    QList<int> sorted(years.begin(), years.end());
    std::sort(sorted.begin(), sorted.end());
    QStringList list;
    for (int y : sorted)
        list << QString::number(y);
    return list;
}

std::optional<DateRange> TPeriodSelector::period() const
{
    // The trimmed text must parse as a whole number inside [low, high]. An empty box, "abc" or a
    // month of 13 all throw with the same message.
    auto number = [](const QComboBox *box, int low, int high, const QString &what) {
        bool ok = false;
        const int n = box->currentText().trimmed().toInt(&ok);
        if (!ok || n < low || n > high)
            throw AppError(what + QStringLiteral("输入有误,应为合法的数字值"));
        return n;
    };
    // A typed day that is no day is refused, not searched as another.
    auto day = [](const DateBox *box, const QString &what) {
        const std::optional<QDate> date = box->typedDate();
        if (!date)
            throw AppError(DateBox::refusalText(what, box->typedText()));
        return *date;
    };
    switch (item()) {
    case ByDay:
        return DayRange(day(DayEdit, QStringLiteral("日期")));
    case ByMonth: {
        const int month = number(MonthBox, 1, 12, QStringLiteral("月份"));
        const int year = number(YearBox, 1, 9999, QStringLiteral("年份"));
        return MonthRange(year, month);
    }
    case ByYear:
        // In year mode the year is read from MonthBox, not YearBox.
        return YearRange(number(MonthBox, 1, 9999, QStringLiteral("年份")));
    case ByRange:
        // A "from" after "to" is an empty range, and finds nothing.
    {
        const QDate from = day(FromEdit, QStringLiteral("起始日期"));
        const QDate to = day(ToEdit, QStringLiteral("截止日期"));
        // Adding a day to the end date makes ToEdit's day inclusive, so the 1st to the 3rd covers
        // [1st, 4th). qMax keeps the end from falling before the start, so the 5th to the 1st
        // gives [5th, 5th).
        return DateRange{ from, qMax(from, to.addDays(1)) };
    }
    default:
        return std::nullopt;
    }
}

void TPeriodSelector::addPeriodCondition(SqlConditions &where, const QString &column) const
{
    // period() throws on bad input before anything is added, and AllTime adds no condition.
    if (const auto range = period())
        where.addRange(column, *range);
}

void TPeriodSelector::addPeriodEndCondition(SqlConditions &where, const QString &column) const
{
    const auto range = period();
    if (!range)
        return;
    // In range mode the bound is the day after ToEdit's date rather than the clamped range end, so
    // a start after the end still limits the rows to those before the day after the end.
    const QDate end = item() == ByRange ? ToEdit->date().addDays(1) : range->to;
    where.add(QStringLiteral("%1 < ?").arg(column), { DateText(end) });
}
