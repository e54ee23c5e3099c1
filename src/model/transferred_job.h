#pragma once

#include "model/job_group_info.h"
#include "model/transferred_item.h"

#include <QList>

// One row of the completed-jobs list: a job's finished transfers and its registry entry
// (shared, so its counters stay current). Rows are replaced, never changed in place.
struct TransferredJob {
    qint64 jobId = 0;
    QList<TransferredItem> items;
    JobGroupInfoPtr jobGroupInfo;
    bool expanded = false;

    TransferredJob withExpanded(bool value) const { return { jobId, items, jobGroupInfo, value }; }
    // The engine's id of the job: its group's; `jobId` where the row has no group. `jobId`
    // is the row's key, which for a job of an earlier engine is no engine id.
    qint64 engineJobId() const;
    // Items whose error is present and not empty.
    int errorCount() const;
    friend bool operator==(const TransferredJob &, const TransferredJob &) = default;
};
