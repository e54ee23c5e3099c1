#pragma once

#include "model/job_figures.h"
#include "model/job_group_type.h"
#include "model/job_status.h"
#include "model/speed_calculator.h"
#include "model/stats_item.h"

#include <QDateTime>
#include <QString>

#include <memory>
#include <optional>

// What a caller registers; the counters start at 0.
struct JobGroupRegistration {
    QString groupName;
    QString srcRemote;
    QString srcPath;
    QString dstRemote;
    QString dstPath;
    JobGroupType jobGroupType = JobGroupType::copy;
    QDateTime startTime;
    bool visible = true;
};

// One followed engine job, registered under its group name "job/<id>". Shared by
// reference: the registry, the completed-jobs rows and the completion callbacks hold
// the same object, so counters written later are seen by every holder. What it was
// registered with is its JobGroupRegistration part, which nothing changes later.
struct JobGroupInfo : JobGroupRegistration {
    qint64 totalBytes = 0; // planned, as the engine counts it so far
    qint64 transfers = 0; // files that arrived
    qint64 totalTransfers = 0;
    double transferTime = 0;
    qint64 errors = 0;
    // The engine's last error of the group (a folder it could not read, a file it could not
    // copy); empty while it counted none.
    QString lastError;
    // What the run's owner says of its end beside the figures ("2 files changed on both
    // sides: …"); empty for most jobs.
    QString note;
    std::optional<qint64> jobManagerJobId;
    SpeedCalculator speedCalculator;
    // The engine's last answer for the job, set when the watcher sees it finished (before
    // its completion callback runs). A job-level failure (missing source, cancelled run)
    // leaves `errors` at 0 and shows only here: success false or an error text.
    std::optional<JobStatus> finalStatus;

    // Set with finalStatus when nobody can tell how the job ended: the engine forgot it
    // and kept no trace of its work. Its final status then carries no success value.
    bool outcomeUnknown = false;
    // Set with finalStatus when the job ended because its engine went: nothing of that
    // engine is left to ask about the job.
    bool engineGone = false;
    // Bytes that arrived (in transfer so far, while the job runs): what a finished job and
    // its run record show, never the planned totalBytes.
    qint64 bytes = 0;
    // Every answer of the engine's statistics for the job, over all the lives of its group;
    // the counters above are copied from it.
    JobFigures figures;

    // True once finished with success and no error text.
    bool finishedWithSuccess() const;
    QString toString() const;
};

using JobGroupInfoPtr = std::shared_ptr<JobGroupInfo>;

// "gdrive:a/b", "/tmp" (a local root joined directly), "gdrive" (no path).
QString getJobGroupSrcRemotePath(const JobGroupInfo &info);
QString getJobGroupDstRemotePath(const JobGroupInfo &info);

// Copies the counters of `stats` (the job's figures, JobFigures) into the entry.
void setJobGroupCounters(JobGroupInfo &info, const StatsItem &stats);
// The job's figures at its end, once its finalStatus is set, copied into its counters:
// files lost in flight with a dropped group count as arrived when the job succeeded.
void settleJobGroupCounters(JobGroupInfo &info);

// "job/<id>"
QString jobGroupName(qint64 jobId);
// The registry's own text of hours, minutes and seconds for `seconds`.
QString formatTransferTime(double seconds);
