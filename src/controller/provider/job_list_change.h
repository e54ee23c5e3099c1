#pragma once

#include <QList>
#include <QMetaType>
#include <QtGlobal>

// What one replacement of a job list changed, so that a table model can follow the list
// row by row instead of resetting.
//
// Contract: every replacement that adds, removes or updates rows emits exactly one
// change, synchronously, right after value() holds the new list and before the list's
// whole-list changed(). A change covers one block of rows:
//  - inserted: rows [first, first + count) of the new list are new;
//  - removed: rows [first, first + count) of the previous list are gone;
//  - updated: the rows in [first, first + count) may differ from the previous list
//    (the same rows, the same order); jobIds names exactly those that do.
// A model that keeps the previous list turns a change into beginInsertRows /
// beginRemoveRows(first, first + count - 1), takes value(), and ends it, or into
// dataChanged over the block. Slots must not replace the list from inside the signal.
struct JobListChange {
    enum class Kind { inserted, removed, updated };
    Kind kind = Kind::updated;
    qsizetype first = 0;
    qsizetype count = 0;
    // The job ids of the rows concerned, in row order; empty for lists without job ids
    // (the job-state log).
    QList<qint64> jobIds;

    qsizetype last() const { return first + count - 1; }
    friend bool operator==(const JobListChange &, const JobListChange &) = default;
};

Q_DECLARE_METATYPE(JobListChange)
