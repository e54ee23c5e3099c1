#pragma once

#include "controller/api_job_calls.h"
#include "model/disk_usage.h"
#include "model/job_status.h"
#include "model/stats_item.h"
#include "model/transferred_item.h"
#include "util/json_fwd.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <optional>

// The engine calls that read state: one job's status, a job group's statistics and
// finished transfers, a drive's usage, the engine's config path, and a whole sync run
// through "core/command". Each gives its fallback value on failure; none throws.
namespace API
{

// Failure: the asked id, finished and success false, the failure text as error.
QCoro::Task<JobStatus> getJobStatus(qint64 jobId);

// getJobStatus with what the engine answered beside it, so a caller can tell an id
// the engine no longer knows (500 "job not found", e.g. after an engine restart)
// from a passing failure.
struct JobStatusAnswer {
    JobStatus status; // exactly what getJobStatus yields
    int httpStatus = 0; // 0 when nothing answered
    QString engineError; // the "error" text of a non-200 JSON body, else empty
    bool jobNotFound() const;
};
QCoro::Task<JobStatusAnswer> getJobStatusAnswer(qint64 jobId);
// Failure: the empty statistics.
QCoro::Task<StatsItem> coreStatsJob(qint64 jobId);
// Whether the engine moves files now, for any job of any window ("transferring" of the
// whole engine's statistics is not empty). Failure: false.
QCoro::Task<bool> engineIsTransferring();
// Failure: an empty list (one bad element loses the whole list).
QCoro::Task<QList<TransferredItem>> fetchTransferredJob(qint64 jobId);
// The finished transfers of every job group in one "core/transferred" answer (without a
// group; each item names its own), by group name. Failure: none.
QCoro::Task<std::optional<QHash<QString, QList<TransferredItem>>>> fetchTransferredByGroup();
// Failure (rclone 1.60 has no "core/du"): none.
QCoro::Task<std::optional<DiskUsage>> getDiskUsage(QString dir);
// Failure (rclone 1.60 has no "config/paths"): the empty text.
QCoro::Task<QString> getConfigPath();
// The selected engine's "version" ("v1.60.1-DEV"); the empty text on failure.
QCoro::Task<QString> getEngineVersion();

struct CoreCommandRequest {
    QString srcFs;
    QString dstFs;
    SyncOptions options; // "--resync" and "--force" only when bidirectional
    QString configPath; // empty: no "--config="
    bool bidirectional = false;
    bool dryRun = false;
    std::optional<int> maxDelete; // bidirectional only: "--max-delete="
    // The log ends with the run's statistics ("--stats-log-level=NOTICE").
    bool statsAtEnd = false;
};

// What a core/command run gave back. The engine answers 200 even for a failed run and
// closes its stream with {"error": …, "status": …}; such a run is failed, its output kept.
struct CoreCommandOutput {
    QString output; // the streamed text, untrimmed; empty when the request failed
    bool succeeded = false;
    QString error; // the failure's text, when it failed
};

// The "command" and "arg" of the run.
QString coreCommandName(const CoreCommandRequest &request);
QStringList coreCommandArguments(const CoreCommandRequest &request);
// Runs the sync and waits for its end; adds one "Sync" job-state row.
QCoro::Task<CoreCommandOutput> runSyncJobWithCoreCommand(CoreCommandRequest request);

// GET to the engine's authorisation listener on localhost:53682; logs what it gets.
QCoro::Task<> getRequestOnAuthWebServer();

// Decoders of a 200 answer, as the calls use them; each throws DecodeError or a
// Json::exception for an answer it cannot read.
JobStatus decodeJobStatusAnswer(const Json &answer);
StatsItem decodeStatsAnswer(const Json &answer);
QList<TransferredItem> decodeTransferredAnswer(const Json &answer);
DiskUsage decodeDiskUsageAnswer(const Json &answer);
QString decodeConfigPathAnswer(const Json &answer);
QString decodeVersionAnswer(const Json &answer);

// The closing object of a core/command stream. nullopt: the stream ends in a success
// object ({} without "error"); otherwise the failure's text ("exit status 3 (status
// 500)"), also for a stream without any closing object. Never throws.
std::optional<QString> coreCommandFailure(const QByteArray &output);

} // namespace API
