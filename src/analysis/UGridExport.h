// The export of an analysis grid into a workbook that opens at once, its title in the first row.
#pragma once

#include <QString>

class DataGrid;

void ExportTitledGrid(DataGrid &grid, const QString &title);
