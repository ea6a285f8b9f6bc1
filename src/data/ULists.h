// What the lists of every part of the program share: the pattern of a text search and the grid
// layout files in cknewcolumn.
#pragma once

#include "grid/DataGrid.h"

#include <QList>
#include <QString>

// A condition value that matches texts containing `text` literally (LIKE … ESCAPE '\').
QString ContainsPattern(const QString &text);

// The folder of the layout files, created when missing.
QString LayoutFolder();
// Applies a list's layout file: the first column is hidden; an existing file gives the columns,
// a missing one gets the default widths (columns 1, 2, …) and is written.
QList<GridColumn> GridLayoutFile(QList<GridColumn> columns, const QString &fileName, const QList<int> &defaultWidths);
