// Column layouts of a grid kept in a file: field, title, width, visibility and footer
// of every column, in order. A file written here restores the columns it was written from.
#pragma once

#include "grid/DataGrid.h"

#include <QList>
#include <QString>

namespace GridLayout {

// Both throw FileError when the file cannot be read or written or is not a layout.
QList<GridColumn> load(const QString &path);
void save(const QString &path, const QList<GridColumn> &columns);

} // namespace GridLayout
