#pragma once

#include "model/job_group_info.h"
#include "model/stats_item.h"

#include <QStringList>

// One row of the running-jobs list: a job's latest statistics, its registry entry and the
// speed sampled from those statistics. Rows are replaced, never changed in place.
struct JobStatsItemJobId {
    qint64 jobId = 0;
    StatsItem stats;
    bool expanded = true; // whether the monitor shows the job's per-file rows
    // A job of the file operations that waits for a place on its remote (FileJobQueue);
    // its jobId is then the queue's own, below zero, and its statistics are empty.
    bool queued = false;
    // None for a job nobody registered.
    JobGroupInfoPtr group;
    double speed = 0; // bytes per second, as the group's speed was sampled for `stats`

    // Files still moving whose figures the engine no longer gives while the job runs (it
    // dropped the job's statistics group): their last figures stand, and stand still.
    QStringList unseenFiles;

    JobStatsItemJobId withExpanded(bool value) const
    {
        JobStatsItemJobId out = *this;
        out.expanded = value;
        return out;
    }
    friend bool operator==(const JobStatsItemJobId &, const JobStatsItemJobId &) = default;
};
