#pragma once

#include "model/job_table_roles.h"

#include <QVariant>
#include <Qt>

#include <functional>
#include <optional>

class AppLocalizations;

// One column of a transfer monitor table: its width in pixels, how its cells align, how
// they are drawn and whether the user may drag its header edge.
struct JobTableColumn {
    int width;
    Qt::Alignment alignment;
    JobCellKind kind;
    bool resizable = true;
    bool stretches = false; // takes the width the table has beyond the other columns
};

inline constexpr Qt::Alignment kCellLeft = Qt::AlignLeft | Qt::AlignVCenter;
inline constexpr Qt::Alignment kCellCentre = Qt::AlignCenter;
inline constexpr Qt::Alignment kCellRight = Qt::AlignRight | Qt::AlignVCenter;

// What a cell of a column of `kind` shows on a job row or a file row: buttons and the type
// icon are on job rows only.
JobCellKind cellKindOn(JobCellKind kind, bool isChild);

// A header of the monitor's tables: the column's title in `texts`, centred.
QVariant jobTableHeader(int section, int columnCount, Qt::Orientation orientation, int role,
    const AppLocalizations &texts, const std::function<QString(const AppLocalizations &, int)> &title);

// The roles the Transferring and Completed tables answer alike for a row; none for the others.
// `typeColumn`: the cell is in the Job column.
template <typename Row>
std::optional<QVariant> jobRowRole(const Row &row, const JobTableColumn &column, bool typeColumn, int role,
    const std::function<QString(const QString &)> &iconOf)
{
    switch (role) {
    case Qt::TextAlignmentRole: return int(column.alignment);
    case CellKindRole: return int(cellKindOn(column.kind, row.isChild));
    case JobIdRole: return row.jobId;
    case IsChildRole: return row.isChild;
    case ExpandedRole: return row.expanded;
    case IconRole: return typeColumn && !row.isChild ? QVariant(iconOf(row.jobTypeName)) : QVariant();
    default: return std::nullopt;
    }
}
