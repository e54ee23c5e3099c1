#pragma once

#include "model/job_stats_item_job_id.h"

#include <QList>
#include <QString>

// One row of the Transferring table: a running job, or one of its files in transfer.
// Built anew on each refresh; the cell texts come from its operations.
struct JobStatsItemContent {
    qint64 jobId = 0;
    QString jobTypeName; // "None" when the job has no registered group
    QString source;
    QString destination;
    qint64 bytes = 0; // done
    qint64 totalBytes = 0;
    double speed = 0; // bytes per second
    QString fileName; // empty on a job row
    bool isChild = false;
    bool expanded = true;
    bool queued = false; // a job that waits for a place on its remote; not started yet
    // The engine gives no figures of this file (or of a file of this job) while it runs: what
    // the row shows was last seen, and does not move.
    bool figuresUnseen = false;

    QString getSrcRemotePath() const;
    QString getDstRemotePath() const;
    // "1.5 MB", "0 B".
    QString receivedSize() const;
    QString displaySize() const;
    // "1.5 MB/ 10 MB": the Received Size cell.
    QString receivedOfTotal() const;
    QString displaySpeed() const;
    // 0 to 1 (beyond 1 when more is done than the total); 0 for a total of 0.
    double getProgress() const;
    // "42.5%", "0%" for a total of 0.
    QString displayPercentage() const;
    // "01:02:05"; 00:00:00 without a speed or with nothing left.
    QString getRemainingTime() const;

    friend bool operator==(const JobStatsItemContent &, const JobStatsItemContent &) = default;
};

// The rows of one job entry: its job row and, while it is expanded, a row per file in
// transfer; none for a job whose group the monitor hides. Reads the entry's group and speed
// alone.
QList<JobStatsItemContent> buildTransferringRows(const JobStatsItemJobId &entry);

// Plain values: the model's row list moves them as bytes.
Q_DECLARE_TYPEINFO(JobStatsItemContent, Q_RELOCATABLE_TYPE);
