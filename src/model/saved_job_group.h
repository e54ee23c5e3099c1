#pragma once

#include "model/job.h"

#include <QList>

#include <QCoroTask>

#include <optional>

class Database;

// The rows of one saved sync job as the editor stores them: the parent row (the first
// destination) and one child row per further destination, in destination order. store()
// writes them in one transaction, so a failure or a quit half-way leaves the stored job
// as it was, never a parent whose extra destinations are gone.
struct SavedJobGroup {
    // The stored job being replaced (the edit form); none for a new job.
    std::optional<qint64> storedId;
    // Without id, anotherAddTargetList or parentId: store() sets them.
    Job parent;
    QList<Job> children;
    // For each child, the stored child job whose run history moves to the new row.
    QList<std::optional<qint64>> previousChildIds;

    struct Ids {
        qint64 parentId = -1;
        QList<qint64> childIds;
    };

    // Deletes the stored job's child rows, inserts the new ones (moving their history),
    // writes the parent with the child ids in anotherAddTargetList (an update of the stored
    // row, or an insert) and sets each child's parentId. Throws DatabaseError; then nothing
    // has changed.
    QCoro::Task<Ids> store(Database &database) const;
};

// A compact JSON array of ids, such as [12,13]; [] for none.
QString jobIdListText(const QList<qint64> &ids);
