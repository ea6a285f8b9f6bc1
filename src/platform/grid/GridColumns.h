// Column makers beside gridColumn: a key column out of sight, a check box column, another title.
#pragma once

#include "grid/DataGrid.h"

// A column that carries each row's key out of sight.
inline GridColumn hiddenColumn(const QString &field)
{
    GridColumn c = gridColumn(field, -1);
    c.visible = false;
    return c;
}

// A column whose non-zero values show as ticked boxes.
inline GridColumn checkColumn(const QString &field, int width)
{
    GridColumn c = gridColumn(field, width);
    c.checkBox = true;
    return c;
}

// The column under a title other than its field.
inline GridColumn titled(GridColumn c, const QString &title)
{
    c.title = title;
    return c;
}
