// Column layouts of a grid kept in a file, as JSON: one object per column, in order.
// Written whole through a save file, so a failed write never leaves half a layout.
#include "grid/GridLayout.h"

#include "Errors.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace GridLayout {

namespace {

// Every enumerator and any value outside the switch ends at the last return, so a saved footer is
// always one of the three names that footerKind reads back.
QString footerName(GridColumn::Footer f)
{
    switch (f) {
    case GridColumn::Footer::Text:
        return QStringLiteral("text");
    case GridColumn::Footer::Sum:
        return QStringLiteral("sum");
    case GridColumn::Footer::None:
        break;
    }
    return QStringLiteral("none");
}

// Any other name, including the empty text of an absent key, reads as None, so an unknown footer
// does not fail the load.
GridColumn::Footer footerKind(const QString &name)
{
    if (name == QLatin1String("text"))
        return GridColumn::Footer::Text;
    if (name == QLatin1String("sum"))
        return GridColumn::Footer::Sum;
    return GridColumn::Footer::None;
}

} // namespace

QList<GridColumn> load(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw FileError(QStringLiteral("无法读取文件：") + path);
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &error);
    // A layout is accepted only as a parsed object whose "columns" is an array; anything else
    // throws FileError with the path, and nothing is returned.
    if (error.error != QJsonParseError::NoError || !doc.isObject() || !doc.object().value(QStringLiteral("columns")).isArray())
        throw FileError(QStringLiteral("文件格式不正确：") + path);
    QList<GridColumn> columns;
    for (const QJsonValue &v : doc.object().value(QStringLiteral("columns")).toArray()) {
        // An entry that is not an object reads as an empty object, has no field and is dropped
        // below.
        const QJsonObject o = v.toObject();
        GridColumn c;
        c.field = o.value(QStringLiteral("field")).toString();
        // A missing title falls back to the field, and a missing width reads as -1.
        c.title = o.value(QStringLiteral("title")).toString(c.field);
        c.width = o.value(QStringLiteral("width")).toInt(-1);
        // Files without the mark hold the pixels their user saw, and keep them.
        c.pixelWidth = !o.value(QStringLiteral("tableWidth")).toBool(false);
        c.visible = o.value(QStringLiteral("visible")).toBool(true);
        c.checkBox = o.value(QStringLiteral("checkBox")).toBool(false);
        c.footer = footerKind(o.value(QStringLiteral("footer")).toString());
        c.footerText = o.value(QStringLiteral("footerText")).toString();
        // Entries without a field are skipped, so the list can be shorter than the stored array.
        if (!c.field.isEmpty())
            columns << c;
    }
    return columns;
}

void save(const QString &path, const QList<GridColumn> &columns)
{
    QJsonArray list;
    for (const GridColumn &c : columns) {
        QJsonObject o;
        o.insert(QStringLiteral("field"), c.field);
        o.insert(QStringLiteral("title"), c.title);
        o.insert(QStringLiteral("width"), c.width);
        // Optional keys are written only when they differ from what load assumes when a key is
        // absent: tableWidth from a false pixelWidth, checkBox from true, and footerText from a
        // non-empty text. A column saved and loaded again therefore comes back equal.
        if (!c.pixelWidth)
            o.insert(QStringLiteral("tableWidth"), true);
        o.insert(QStringLiteral("visible"), c.visible);
        if (c.checkBox)
            o.insert(QStringLiteral("checkBox"), true);
        o.insert(QStringLiteral("footer"), footerName(c.footer));
        if (!c.footerText.isEmpty())
            o.insert(QStringLiteral("footerText"), c.footerText);
        list.append(o);
    }
    QJsonObject root;
    root.insert(QStringLiteral("columns"), list);
    QSaveFile f(path);
    // A failure in any of the three steps throws; a write that never reaches commit leaves the
    // file at the path as it was.
    if (!f.open(QIODevice::WriteOnly) || f.write(QJsonDocument(root).toJson()) < 0 || !f.commit())
        throw FileError(QStringLiteral("无法写入文件：") + path);
}

} // namespace GridLayout
