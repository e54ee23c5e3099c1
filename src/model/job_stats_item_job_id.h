#pragma once

#include "model/stats_item.h"

// One row of the running-jobs list: a job's latest statistics. Rows are replaced, never
// changed in place.
struct JobStatsItemJobId {
    qint64 jobId = 0;
    StatsItem stats;
    bool expanded = true; // whether the monitor shows the job's per-file rows

    JobStatsItemJobId withExpanded(bool value) const { return { jobId, stats, value }; }
    friend bool operator==(const JobStatsItemJobId &, const JobStatsItemJobId &) = default;
};
