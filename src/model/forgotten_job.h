#pragma once

#include "model/job_status.h"
#include "model/stats_item.h"
#include "model/transferred_item.h"

#include <QList>
#include <QString>

#include <optional>

// A job the engine answers "job not found" for has ended: it finished longer ago than the
// engine keeps finished jobs (60 s by default), or the engine restarted. Its group's
// statistics and finished transfers outlive it in a running engine, and they tell how it
// ended where they show work done and settled; a restarted engine, or a job that moved
// nothing (a new folder, a failed start), leaves them empty, and then nobody can tell.
struct ForgottenJobOutcome {
    enum class Kind { succeeded, failed, unknown };
    Kind kind = Kind::unknown;
    QString error; // failed: what failed; unknown: why it cannot be told

    friend bool operator==(const ForgottenJobOutcome &, const ForgottenJobOutcome &) = default;
};

// `stats` and `items`: the group's answers to "core/stats" and "core/transferred".
ForgottenJobOutcome judgeForgottenJob(const StatsItem &stats, const QList<TransferredItem> &items);

// The job's final status: the last status the engine gave for it (none: only the id),
// finished, with the outcome's success (none when unknown) and error text.
JobStatus forgottenJobStatus(qint64 jobId, std::optional<JobStatus> last, const ForgottenJobOutcome &outcome);
