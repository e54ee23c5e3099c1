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
    // Items whose error is present and not empty.
    int errorCount() const;
    friend bool operator==(const TransferredJob &, const TransferredJob &) = default;
};
