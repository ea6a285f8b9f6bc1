// A date box that reads what the clerk types as a whole: a date it cannot read stays in the box
// as typed, for the query to refuse, instead of becoming another day.
#pragma once

#include <QDate>
#include <QDateEdit>

#include <optional>

class DateBox : public QDateEdit
{
    Q_OBJECT
public:
    explicit DateBox(const QDate &date, QWidget *parent = nullptr);

    // A typed date: year, month and day joined by "-", "/" or ".", or eight digits; full-width
    // digits and marks read as plain ones. No value when the text is no such day.
    static std::optional<QDate> readDate(const QString &text);
    // The box's text as a date; no value when what was typed cannot be read.
    std::optional<QDate> typedDate() const;
    QString typedText() const;

    // The words every date box refuses by: "<name>不能为空！" for an empty text, else
    // "日期“2026-02-30”输入有误,应为合法的日期值,如2026-12-13", with today as the example.
    static QString refusalText(const QString &name, const QString &typed);
    // Empty when the box reads a date; else the words above for its text.
    QString refusal(const QString &name) const;
    // When the box reads no date: says why by its name and takes the focus back, true then.
    bool refused(const QString &name, const QString &caption = QStringLiteral("提示"), QWidget *parent = nullptr);

protected:
    QValidator::State validate(QString &input, int &pos) const override;
    void fixup(QString &input) const override;
    QDateTime dateTimeFromText(const QString &text) const override;
    // Up and Down step the part the cursor stands in: year, month or day.
    void stepBy(int steps) override;
    StepEnabled stepEnabled() const override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
};
