// The export of an analysis grid into a workbook that opens at once.
#include "analysis/UGridExport.h"

#include "data/OLEExpExcel.h"

#include <QStringList>

void ExportTitledGrid(DataGrid &grid, const QString &title)
{
    TOLEExcel excel;
    if (!excel.Connect())
        return;
    excel.Visible = true;
    excel.Title = QStringList{ title };
    excel.ExportGrid(grid);
}
