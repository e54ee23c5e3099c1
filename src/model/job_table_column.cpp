/*
 * Holds the rules the monitor's tables share for blanking job-only cells on file rows and for
 * answering header requests.
 */
#include "model/job_table_column.h"

JobCellKind cellKindOn(JobCellKind kind, bool isChild)
{
    const bool jobRowOnly = kind == JobCellKind::expandButton || kind == JobCellKind::jobType
        || kind == JobCellKind::cancelButton || kind == JobCellKind::deleteButton;
    return isChild && jobRowOnly ? JobCellKind::empty : kind;
}

QVariant jobTableHeader(int section, int columnCount, Qt::Orientation orientation, int role,
    const AppLocalizations &texts, const std::function<QString(const AppLocalizations &, int)> &title)
{
    // Title callbacks are thus called with a section from 0 to columnCount - 1 only.
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount)
        return {};
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    if (role != Qt::DisplayRole)
        return {};
    return title(texts, section);
}
