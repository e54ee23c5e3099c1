#pragma once

#include "model/transferred_job.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// One row of the Completed table: a job with finished transfers, or one of those transfers.
// Built anew whenever the job's entry changes; the cell texts come from its operations.
struct TransferredJobContent {
    qint64 jobId = 0; // the row's key in the completed-jobs list
    qint64 engineJobId = 0; // the job id shown
    QString jobTypeName; // "None" when the job has no registered group
    QString source;
    QString destination;
    qint64 fileBytes = 0; // 0 on a job row
    qint64 totalBytes = 0; // the bytes the job moved, on every row of it
    QDateTime startTime;
    // The time spent in whole seconds; none for a transfer without its two times. Kept as a
    // number and written when shown: a list of 10,000 transfers builds no 10,000 texts.
    std::optional<qint64> elapsedSeconds;
    double speed = 0; // bytes per second
    QString error; // a file row's transfer error; empty when it succeeded
    QString fileName; // empty on a job row
    bool isChild = false;
    bool expanded = false;
    qint64 totalFiles = 0;
    qint64 files = 0;
    // Job row: finished transfers of the job that carry an error.
    int errorCount = 0;
    // Job row: the errors the engine counted for the job's group. A folder it could not
    // read is counted here and shows in no transfer, while the job itself succeeds.
    qint64 groupErrors = 0;
    // Job row: the first error to show: a failed transfer's, else the group's last one.
    QString firstError;
    // Job row: what the run's owner said of its end (files changed on both sides of a
    // two-way run); shown with a success.
    QString note;
    // Job row: set once the engine reported the job finished with a failure (a missing
    // source, a cancelled run), to the engine's error text, which may be empty. Such
    // failures leave every transfer and the engine's error count clean.
    std::optional<QString> jobError;
    // Job row: the engine forgot the job before its end was seen and kept nothing that
    // tells how it ended; jobError then says so.
    bool outcomeUnknown = false;

    QString getSrcRemotePath() const;
    QString getDstRemotePath() const;
    // "HH:MM:SS", hours not wrapped; empty without a time spent.
    QString elapsedTime() const;
    // "2024/03/05 14:07:09"
    QString getFormattedStartTime() const;
    // "-" when nothing was expected or done, else "3/10".
    QString getFiles() const;
    // "0" for 0 bytes, else the readable size.
    QString displaySize() const;
    QString displaySpeed() const;
    // File row: "Success" or the transfer's error; job row: "Error" when a transfer, the
    // job's group or the job itself failed, "Unknown" when nobody can tell, else "Success".
    QString statusText() const;
    // The status in full: a failed job's own error text where the engine gave one, else
    // the first error of its transfers or group.
    QString statusToolTip() const;

    friend bool operator==(const TransferredJobContent &, const TransferredJobContent &) = default;
};

// The rows of one completed-jobs entry: its job row and, while it is expanded, one row per
// finished transfer; none for a job whose group the monitor hides.
//
// A file's speed is the bytes it moved over its transfer's time. A job's time spent and
// speed come from the engine's transfer time; an engine that leaves
// it at 0 (1.60 does, for every job) gets the job's own run time from its final status once
// it has finished, so that a finished job does not read 00:00:00 at 0 B/s.
QList<TransferredJobContent> buildCompletedRows(const TransferredJob &entry);

// Plain values: the model's row list moves them as bytes.
Q_DECLARE_TYPEINFO(TransferredJobContent, Q_RELOCATABLE_TYPE);
