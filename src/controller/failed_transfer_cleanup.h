#pragma once

#include "controller/provider/core_transferred_notifier.h"
#include "controller/provider/job_state_log_notifier.h"
#include "model/connection_info.h"
#include "model/job_group_info.h"
#include "model/job_group_type.h"

#include <QDateTime>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <functional>
#include <optional>

// What one copy or move job of the explorer writes, as its end needs to know it.
struct TransferLanding {
    QString srcRemote;
    QString srcPath;
    QString dstRemote;
    QString dstPath; // where the item lands, inside dstRemote
    bool isDir = false;
    // The transfer's own listing of the target held an entry of this name, and the user
    // chose to replace it (a folder: to merge into it). Nothing there is ever removed.
    bool replaces = false;
    JobGroupType type = JobGroupType::copy;
    // The target is a disk of the engine's machine (a local root, or a remote of type
    // "local"): once the embedded engine has gone, its files' times are this machine's clock.
    bool targetOnEngineDisk = false;
    // Set right before the start request went out (UTC), and the engine it went to.
    QDateTime requestedAt;
    QString engineAddress;
};

// What the end of one failed job did.
struct CleanupOutcome {
    QStringList removed; // incomplete files under names that were new, removed
    QStringList possiblyIncomplete; // files the user chose to replace, shorter than their source
    QStringList kept; // incomplete under a new name, but not shown to be this job's
};

// Engine 1.60 writes every file in place under its final name, so a copy or move that fails
// or is cut short leaves a truncated file that looks like a real one. At the end of such a
// job this removes, through the engine, each file that is
//   - under a name the transfer's listing of the target did not hold (a file below a folder
//     that was new counts as new),
//   - shown to be this job's: its transfers name it, or (its embedded engine gone, or the
//     engine that replaced it not knowing the job; a disk of this machine) it was written
//     after the job's request went out,
//   - and shorter than its source, which is still there;
// a complete file whose last step failed stays. A file the user chose to replace (in a
// merged folder: one the job wrote) that is shorter than its source is reported as possibly
// incomplete, never removed. Nothing else is touched. When the engine that ran the
// job has gone, this waits for the one that replaces it, and does nothing if there is none
// or another engine is selected by then.
class FailedTransferCleanup
{
public:
    struct Services {
        // The selected connection; none when nothing is selected.
        std::function<std::optional<ConnectionInfo>()> connection;
        // Where the job's row is read when its engine has gone.
        QPointer<CoreTransferredNotifier> completed;
        // Waits until a lost engine has been replaced; false when none will answer.
        std::function<QCoro::Task<bool>()> engineAnswersAgain;
        // Where removals and possibly incomplete files are told; none: the log only.
        QPointer<JobStateLogNotifier> jobStateLog;
    };

    // Nothing for a job that succeeded. Once its engine has gone, the job's row is read
    // before the call first suspends.
    static QCoro::Task<CleanupOutcome> afterJob(
        Services services, TransferLanding landing, qint64 jobId, JobGroupInfoPtr info);
    // Whether the job's end calls for a look at what it left: it failed, or nobody knows
    // how it ended.
    static bool endedInError(const JobGroupInfo &info);
};
