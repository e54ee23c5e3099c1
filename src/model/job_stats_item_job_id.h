#pragma once

#include "model/stats_item.h"

// One row of the running-jobs list: a job's latest statistics. Rows are replaced, never
// changed in place.
struct JobStatsItemJobId {
    qint64 jobId = 0;
    StatsItem stats;
    bool expanded = true; // whether the monitor shows the job's per-file rows
    // A job of the file operations that waits for a place on its remote (FileJobQueue);
    // its jobId is then the queue's own, below zero, and its statistics are empty.
    bool queued = false;

    JobStatsItemJobId withExpanded(bool value) const { return { jobId, stats, value, queued }; }
    friend bool operator==(const JobStatsItemJobId &, const JobStatsItemJobId &) = default;
};
