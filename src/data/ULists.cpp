// What the lists of every part of the program share: the search pattern and the layout files.
#include "data/ULists.h"

#include "Errors.h"
#include "grid/GridLayout.h"
#include "prompt/Prompt.h"
#include "system/System.h"

#include <QByteArrayView>
#include <algorithm>
#include <QDir>
#include <QFile>

QString ContainsPattern(const QString &text)
{
    QString escaped = text;
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    escaped.replace(QLatin1Char('%'), QStringLiteral("\\%"));
    escaped.replace(QLatin1Char('_'), QStringLiteral("\\_"));
    return QLatin1Char('%') + escaped + QLatin1Char('%');
}

QString PartySpelling(const QString &column) { return QStringLiteral("min(%1 COLLATE BINARY)").arg(column); }

bool SpellsBefore(QByteArrayView a, QByteArrayView b)
{
    // UTF-8 in byte order is character-code order, as the engine's binary comparison sees it.
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](char x, char y) { return uchar(x) < uchar(y); });
}

QString LayoutFolder()
{
    const QString folder = System::programFile(QStringLiteral("cknewcolumn"));
    if (!QDir().mkpath(folder))
        throw FileError(QStringLiteral("无法创建文件夹：") + folder);
    return folder;
}

QList<GridColumn> GridLayoutFile(QList<GridColumn> columns, const QString &fileName, const QList<int> &defaultWidths)
{
    const QString path = LayoutFolder() + QLatin1Char('/') + fileName;
    if (!columns.isEmpty())
        columns[0].visible = false;
    if (QFile::exists(path)) {
        // A file that cannot be read is named, and the list shows the default layout; the file is left for the user.
        QString problem;
        try {
            const QList<GridColumn> kept = GridLayout::load(path);
            if (!kept.isEmpty())
                return kept;
            problem = QStringLiteral("文件格式不正确：") + path;
        } catch (const FileError &e) {
            problem = e.text();
        }
        Prompt::error(problem);
        for (int i = 1; i < columns.size() && i - 1 < defaultWidths.size(); ++i)
            columns[i].width = defaultWidths[i - 1];
        return columns;
    }
    for (int i = 1; i < columns.size() && i - 1 < defaultWidths.size(); ++i)
        columns[i].width = defaultWidths[i - 1];
    GridLayout::save(path, columns);
    return columns;
}
