// What every Excel export shares: the text-field rule, text widths and shown numbers.
#include "report/XlsxCells.h"

#include "text/NumberText.h"

#include <QtGlobal>

namespace XlsxCells {

namespace {

TextFieldRule &rule()
{
    static TextFieldRule r;
    return r;
}

int decimalsOf(const QString &text)
{
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    if (point < 0 || text.contains(QLatin1Char('e')))
        return 0;
    return int(text.size() - point - 1);
}

} // namespace

void setTextFieldRule(TextFieldRule r)
{
    rule() = std::move(r);
}

bool isTextField(const QString &field)
{
    return rule() && rule()(field);
}

double width(const QString &text, double fontSize)
{
    double chars = 0;
    for (const QChar c : text)
        chars += c.unicode() < 0x2e80 ? 1 : 2;
    return chars * qMax(1.0, fontSize / 10) * 1.15 + 1.5;
}

Shown shown(double value)
{
    // Digits past the fifteenth are the binary noise of a sum (740740734.0600052).
    double v = QString::number(value, 'g', 15).toDouble();
    QString text = QString::number(v, 'g', 15);
    if (decimalsOf(text) > 4 || (v != 0 && qAbs(v) < 0.0001)) {
        v = NumberText::roundUnits(v);
        text = QString::number(v, 'g', 15);
    }
    return Shown{ v == 0 ? 0.0 : v, qMin(4, decimalsOf(text)) };
}

QString numberFormat(int decimals, bool grouped)
{
    return (grouped ? QStringLiteral("#,##0") : QStringLiteral("0"))
           + (decimals > 0 ? QStringLiteral(".") + QString(decimals, QLatin1Char('0')) : QString());
}

} // namespace XlsxCells
