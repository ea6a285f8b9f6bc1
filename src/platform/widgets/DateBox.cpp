// The date box: its own reading of typed dates in place of the section-by-section editing, which
// turned "2026-02-30" into the 3rd and kept the earlier day for a text it could not read.
#include "widgets/DateBox.h"

#include "keys/KeyPanel.h"
#include "prompt/Prompt.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpression>

DateBox::DateBox(const QDate &date, QWidget *parent) : QDateEdit(date, parent)
{
    setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    setCalendarPopup(true);
    // The sections follow the cursor and put the shown day back over a text they cannot read.
    disconnect(lineEdit(), SIGNAL(cursorPositionChanged(int, int)), this, nullptr);
}

std::optional<QDate> DateBox::readDate(const QString &text)
{
    static const QRegularExpression joined(QStringLiteral("^(\\d{4})([-/.])(\\d{1,2})\\2(\\d{1,2})$"));
    static const QRegularExpression digits(QStringLiteral("^(\\d{4})(\\d{2})(\\d{2})$"));
    const QString plain = AmountFilter::normalise(text).trimmed();
    QRegularExpressionMatch m = joined.match(plain);
    QDate date;
    if (m.hasMatch())
        date = QDate(m.captured(1).toInt(), m.captured(3).toInt(), m.captured(4).toInt());
    else if ((m = digits.match(plain)).hasMatch())
        date = QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    if (!date.isValid())
        return std::nullopt;
    return date;
}

QString DateBox::typedText() const { return lineEdit()->text(); }

std::optional<QDate> DateBox::typedDate() const
{
    const std::optional<QDate> date = readDate(typedText());
    if (!date || *date < minimumDate() || *date > maximumDate())
        return std::nullopt;
    return date;
}

QString DateBox::refusalText(const QString &name, const QString &typed)
{
    if (typed.trimmed().isEmpty())
        return name + QStringLiteral("不能为空！");
    return QStringLiteral("%1“%2”输入有误,应为合法的日期值,如%3")
        .arg(name, typed.trimmed(), QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
}

QString DateBox::refusal(const QString &name) const
{
    return typedDate() ? QString() : refusalText(name, typedText());
}

bool DateBox::refused(const QString &name, const QString &caption, QWidget *parent)
{
    const QString bad = refusal(name);
    if (bad.isEmpty())
        return false;
    Prompt::inform(bad, caption, parent);
    setFocus();
    return true;
}

QValidator::State DateBox::validate(QString &input, int &) const
{
    // Anything may be typed on the way to a date; only a whole day is taken as the box's value.
    // A paste of full-width digits reads as typed ones.
    input = AmountFilter::normalise(input);
    const std::optional<QDate> date = readDate(input);
    return date && *date >= minimumDate() && *date <= maximumDate() ? QValidator::Acceptable : QValidator::Intermediate;
}

void DateBox::fixup(QString &) const
{
}

QDateTime DateBox::dateTimeFromText(const QString &text) const
{
    const std::optional<QDate> date = readDate(text);
    return date ? QDateTime(*date, QTime(0, 0)) : dateTime();
}

void DateBox::stepBy(int steps)
{
    const QString text = AmountFilter::normalise(typedText());
    const int at = lineEdit()->cursorPosition();
    QDate day = typedDate().value_or(date());
    // The part by the separators before the cursor, or by its place in eight digits.
    int part = 0;
    for (int i = 0; i < at && i < text.size(); ++i)
        part += !text.at(i).isDigit() ? 1 : 0;
    if (!text.contains(QRegularExpression(QStringLiteral("\\D"))))
        part = at <= 4 ? 0 : at <= 6 ? 1 : 2;
    day = part == 0 ? day.addYears(steps) : part == 1 ? day.addMonths(steps) : day.addDays(steps);
    setDate(qBound(minimumDate(), day, maximumDate()));
    lineEdit()->setCursorPosition(at);
}

QAbstractSpinBox::StepEnabled DateBox::stepEnabled() const
{
    return StepUpEnabled | StepDownEnabled;
}

void DateBox::keyPressEvent(QKeyEvent *event)
{
    // Typed characters go into the text as they are, full-width ones as plain, rather than into
    // the sections, which refuse a digit that does not fit and jump over separators.
    const QString text = event->text();
    if (!text.isEmpty() && text.at(0).isPrint() && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        lineEdit()->insert(AmountFilter::normalise(text));
        event->accept();
        return;
    }
    QDateEdit::keyPressEvent(event);
}

void DateBox::focusInEvent(QFocusEvent *event)
{
    // A refusal sends the focus back here: the text it named stays, chosen whole to be typed
    // over, rather than the earlier day coming back to be stored by the next press.
    const QString typed = typedText();
    const bool unreadable = !typedDate();
    QDateEdit::focusInEvent(event);
    if (unreadable) {
        lineEdit()->setText(typed);
        lineEdit()->selectAll();
    }
}

void DateBox::focusOutEvent(QFocusEvent *event)
{
    // What cannot be read stays in sight, for the query to name; leaving the box would put the
    // earlier day back.
    const QString typed = typedText();
    const bool unreadable = !typedDate();
    QDateEdit::focusOutEvent(event);
    if (unreadable)
        lineEdit()->setText(typed);
}
