#pragma once

#include <Qt>

// What the cells of the transfer monitor's tables carry beside their display text. A view
// draws a cell by its kind: buttons, the type icon and the progress bar are painted by one
// delegate, never a widget per cell.
enum JobTableRole {
    CellKindRole = Qt::UserRole + 1, // JobCellKind as int
    JobIdRole, // qint64
    IsChildRole, // bool: a file row
    ExpandedRole, // bool
    ProgressRole, // double, 0 to 1 (more when more is done than the total)
    IconRole, // QString: the resource of the job type's icon
    FullTextRole, // QString: the cell's text in full, for the tooltip of a cut text
    SortRole, // the value a sortable column orders by
};

enum class JobCellKind {
    text, // display text, cut with an ellipsis
    selectableText, // text the user can select and copy
    expandButton, // plus or minus in a circle, job rows only
    jobType, // icon and type name, job rows only
    progress, // a progress bar of ProgressRole
    cancelButton, // a cross in a circle, job rows only
    deleteButton, // a trash can, job rows only
    empty, // nothing (a button column on a file row)
};
