#pragma once

#include "model/job_table_roles.h"

#include <Qt>

// One column of a transfer monitor table: its width in pixels, how its cells align, how
// they are drawn and whether the user may drag its header edge.
struct JobTableColumn {
    int width;
    Qt::Alignment alignment;
    JobCellKind kind;
    bool resizable = true;
    bool stretches = false; // takes the width the table has beyond the other columns
};
