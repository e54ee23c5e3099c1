#pragma once

#include "model/job_group_type.h"
#include "model/sync_options.h"
#include "util/json_fwd.h"

#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <optional>

// The engine calls that start jobs on files and folders, and the one that stops a job.
// Each returns the engine's job id, 0 for an accepted synchronous request, or -1 for a
// failed start (already logged, with one job-state row); none throws.
namespace API
{

// What a copy or move does with a destination entry of the same name as one it brings:
// replace it (the engine's default), or keep it, and then a move leaves that source entry
// where it is ("_config" IgnoreExisting, checked by the engine as each file lands).
enum class ExistingEntries { replace, keep };

QCoro::Task<qint64> createDirectoryJob(QString fs, QString remote, JobGroupType type, bool async = false);
// A job start with the reason of a failure: the engine's "error" text, or the transport's.
struct JobStart {
    qint64 jobId = -1;
    QString error; // empty unless jobId is -1
};
// createDirectoryJob that says why the folder could not be made.
QCoro::Task<JobStart> createDirectory(QString fs, QString remote, JobGroupType type, bool async = false);
QCoro::Task<qint64> copyFileJob(QString srcRemote, QString srcPath, QString dstRemote, QString dstPath,
    JobGroupType type, ExistingEntries existing = ExistingEntries::replace);
QCoro::Task<qint64> moveFileJob(QString srcRemote, QString srcPath, QString dstRemote, QString dstPath,
    JobGroupType type, ExistingEntries existing = ExistingEntries::replace);
QCoro::Task<qint64> syncCopyJob(
    QString srcFs, QString dstFs, JobGroupType type, ExistingEntries existing = ExistingEntries::replace);
QCoro::Task<qint64> syncMoveJob(
    QString srcFs, QString dstFs, JobGroupType type, ExistingEntries existing = ExistingEntries::replace);
// The same starts, with the reason of a refusal.
QCoro::Task<JobStart> copyFile(QString srcRemote, QString srcPath, QString dstRemote, QString dstPath,
    JobGroupType type, ExistingEntries existing = ExistingEntries::replace);
QCoro::Task<JobStart> moveFile(QString srcRemote, QString srcPath, QString dstRemote, QString dstPath,
    JobGroupType type, ExistingEntries existing = ExistingEntries::replace);
QCoro::Task<JobStart> syncCopy(
    QString srcFs, QString dstFs, JobGroupType type, ExistingEntries existing = ExistingEntries::replace);
QCoro::Task<JobStart> syncMove(
    QString srcFs, QString dstFs, JobGroupType type, ExistingEntries existing = ExistingEntries::replace);
QCoro::Task<qint64> deleteFileJob(QString fs, QString remote);
// Deletes one file and waits for the engine to have done it; the engine's reason when it
// could not, else an empty text.
QCoro::Task<QString> deleteFileAndWait(QString fs, QString remote);
QCoro::Task<qint64> deleteDirectoryJob(QString fs, QString remote);
// Removes an empty folder; one that is not there (any more) counts as removed (0).
QCoro::Task<qint64> deleteEmptyDirectoryJob(QString fs, QString remote);

// The engine's own limit for the files a two-way run may delete on one side, in percent.
constexpr int kBisyncMaxDelete = 50;

// A saved job's run: its options as the engine takes them (SyncOptions::withEngineLimits);
// the limits go out only while they apply, resync and force only to sync/bisync.
QCoro::Task<qint64> syncSyncJob(QString srcFs, QString dstFs, SyncOptions options);
// "maxDelete" is always sent: a call without it allows no deletion at all on every engine.
QCoro::Task<qint64> syncBisyncJob(QString srcFs, QString dstFs, SyncOptions options, int maxDelete = kBisyncMaxDelete);
// A two-way run through the engine's command line: "core/command" "bisync" with
// `arguments`, as an engine job that the watcher can follow. Its status's "output" is
// {"error": true when the command failed, "result": its log} once it has ended.
QCoro::Task<qint64> bisyncCommandJob(QStringList arguments);
// The same starts, with the reason of a refusal.
QCoro::Task<JobStart> syncSync(QString srcFs, QString dstFs, SyncOptions options);
QCoro::Task<JobStart> syncBisync(QString srcFs, QString dstFs, SyncOptions options, int maxDelete = kBisyncMaxDelete);
QCoro::Task<JobStart> bisyncCommand(QStringList arguments);

// True when the engine stopped the job. Writes no job-state row.
QCoro::Task<bool> cancelJob(qint64 jobId);

// The "jobid" of an accepted start: a non-negative JSON integer, 0 when the answer has
// none. Throws DecodeError for anything else.
qint64 decodeJobId(const Json &answer);
// "_config" and "_filter" of a sync body. Throws DecodeError when the maximum depth is
// no whole number.
Json syncConfigJson(const SyncOptions &options);
Json syncFilterJson(const SyncOptions &options);
// The engine's reason when it refuses the filters of `options` (limits in the engine's
// forms), asked with a listing of an empty in-memory remote, which touches no storage;
// none when it takes them or cannot be asked.
QCoro::Task<std::optional<QString>> filtersRefusal(SyncOptions options);

} // namespace API
