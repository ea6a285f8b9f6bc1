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
    // From the shortest text that reads back as the value, so the binary noise of a sum
    // (740740734.0600052) is not written, at the books' unit of 1/10000.
    const QString text = NumberText::figure(value);
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    return Shown{ text.toDouble() + 0.0, point < 0 ? 0 : int(text.size() - point - 1) };
}

QString numberFormat(int decimals, bool grouped)
{
    return (grouped ? QStringLiteral("#,##0") : QStringLiteral("0"))
           + (decimals > 0 ? QStringLiteral(".") + QString(decimals, QLatin1Char('0')) : QString());
}

} // namespace XlsxCells
