/*
 * Builds the JSON bodies of the engine's copy, move, sync, delete and mkdir calls, posts them, and
 * reduces each answer to a job id plus a reason on failure. A job start logs its call, fills a
 * body, describes itself in a StartJob and hands both to startJobWithReason, which alone
 * interprets the reply. Functions returning a bare id mostly wrap a sibling returning JobStart and
 * drop its reason. Bodies for sync/sync and sync/bisync can fail before sending; refuse then logs
 * that like a failed start. filtersRefusal, deleteFileAndWait and cancelJob call post themselves,
 * because their result is not a job start.
 */
#include "controller/api_job_calls.h"

#include "controller/api.h"
#include "controller/api_request_bodies.h"
#include "controller/selected_engine_paths.h"
#include "util/json.h"
#include "util/redact.h"

#include <functional>

namespace API
{

namespace
{

QString flag(bool v)
{
    return v ? QStringLiteral("true") : QStringLiteral("false");
}

// Everything about a start except its body: where to post, how to log, and how to treat special
// answers. The constructor takes what each start needs; callers set the remaining fields
// afterwards, and left alone they change nothing.
struct StartJob {
    StartJob(QString endpoint, CallLog log)
        : endpoint(std::move(endpoint))
        , log(std::move(log))
    {
    }
    QString endpoint;
    // Carries the failure wording, the operation name and the job type, so success and failure of
    // one start are logged under the same labels.
    CallLog log;
    QString bodyLinePrefix; // before the body's debug line
    bool logEveryAnswer = false; // "responseString: " for every status, before it is looked at
    // A refusal whose error text this accepts is the outcome wanted: a debug line, no
    // failure, and the answer 0.
    std::function<bool(const QString &error)> alreadyDone;
};

// The common sequence of every job start: body line, POST without a time-out, the
// answer's job id (-1 for a failed start, with the engine's reason), one log line and one
// job-state row.
QCoro::Task<JobStart> startJobWithReason(StartJob job, Json body)
{
    // fs strings may be connection strings whose parameters carry secrets.
    appLogDebug(job.bodyLinePrefix + redact::text(json::dump(redact::json(body))));
    // The body is moved away here, so its debug line has to be written before this call. The job
    // stays in the coroutine frame and is still usable after the wait.
    const EngineReply reply = co_await post(job.endpoint, std::move(body));
    // On a transport error the text is in errorText, which is logged further down, so the body is
    // skipped here.
    if (job.logEveryAnswer && reply.outcome != EngineReply::Outcome::error)
        appLogDebug(QStringLiteral("responseString: ") + QString::fromUtf8(reply.body));
    if (reply.outcome == EngineReply::Outcome::status) {
        // The engine's own words win; an answer without readable error text falls back to its
        // number, for example "Status Code: 500". The same text feeds alreadyDone and the returned
        // reason.
        const QString error = engineErrorText(reply.body).value_or(QStringLiteral("Status Code: %1").arg(reply.status));
        // An unset alreadyDone tests false, so a start that doesn't set it treats each refusal as
        // a failure. This check has to come before logStatusFailure, or a harmless refusal would
        // be logged as a failed job.
        if (job.alreadyDone && job.alreadyDone(error)) {
            appLogDebug(job.log.operation + QStringLiteral(": nothing left to do: ") + error);
            co_return JobStart { 0, QString() };
        }
        logStatusFailure(job.log, reply.status);
        co_return JobStart { -1, error };
    }
    if (reply.outcome == EngineReply::Outcome::error) {
        logError(job.log, reply.errorText);
        co_return JobStart { -1, reply.errorText };
    }
    // Skipped when the answer was already written above, so the body is not logged twice.
    if (!job.logEveryAnswer)
        appLogDebug(QString::fromUtf8(reply.body));
    // The engine accepted the request, but an answer that can't be read still counts as a failed
    // start: without an id the job could not be followed or stopped.
    try {
        const Json answer = json::parse(reply.body);
        const qint64 jobId = decodeJobId(answer);
        // Comes after decodeJobId so that an answer with an unusable id throws first and leaves no
        // success entry.
        logSuccess(job.log, json::dump(answer));
        co_return JobStart { jobId, QString() };
    } catch (const DecodeError &e) {
        logError(job.log, e.text());
        co_return JobStart { -1, e.text() };
    } catch (const Json::exception &e) {
        logError(job.log, QString::fromUtf8(e.what()));
        co_return JobStart { -1, QString::fromUtf8(e.what()) };
    }
}

// For callers that need only the id; the reason has been logged by then, so dropping it loses
// nothing from the log.
QCoro::Task<qint64> startJob(StartJob job, Json body)
{
    co_return (co_await startJobWithReason(std::move(job), std::move(body))).jobId;
}

// Fills the log labels of one start. The job type is display text such as "Delete" or "Sync", or
// the displayName of the caller's group type.
CallLog jobLog(const QString &failurePrefix, const QString &operation, const QString &jobType)
{
    CallLog log;
    log.failurePrefix = failurePrefix;
    log.operation = operation;
    log.jobType = jobType;
    return log;
}

// Used by the sync and command calls, whose failure text names the endpoint itself: "sync/copy"
// gives "Failed to sync/copy".
QString endpointFailure(const QString &endpoint)
{
    return QStringLiteral("Failed to ") + endpoint;
}

// Body shared by copyfile and movefile. Each side is split by getFsPath into the file system and
// the path inside it, since the engine takes them as separate fields. It is always asynchronous,
// so the reply brings a job id and not the finished transfer.
Json fileBody(const QString &srcRemote, const QString &srcPath, const QString &dstRemote, const QString &dstPath)
{
    const auto [srcFs, srcRest] = selectedEngine::getFsPath(srcRemote, srcPath);
    const auto [dstFs, dstRest] = selectedEngine::getFsPath(dstRemote, dstPath);
    Json body = Json::object();
    body["srcFs"] = srcFs.toStdString();
    body["srcRemote"] = srcRest.toStdString();
    body["dstFs"] = dstFs.toStdString();
    body["dstRemote"] = dstRest.toStdString();
    body["_async"] = true;
    return body;
}

// Assigns the whole "_config" object, so it would wipe settings put there earlier; its callers set
// none. For replace the key is left out and the engine's default applies.
void keepExisting(Json &body, ExistingEntries existing)
{
    if (existing == ExistingEntries::keep)
        body["_config"] = Json { { "IgnoreExisting", true } };
}

// The name is filled in before the paths are appended, so a path that itself contains "%1" is
// logged unchanged.
QString fileLine(const char *name, const QString &srcRemote, const QString &srcPath, const QString &dstRemote,
    const QString &dstPath)
{
    return QStringLiteral(">>> API: %1: srcRemote=").arg(QLatin1String(name)) + srcRemote + QStringLiteral(", srcPath=")
        + srcPath + QStringLiteral(", dstRemote=") + dstRemote + QStringLiteral(", dstPath=") + dstPath;
}

QString fsLine(const char *name, const QString &fs, const QString &remote)
{
    return QStringLiteral(">>> API: %1: fs=").arg(QLatin1String(name)) + fs + QStringLiteral(", remote=") + remote;
}

// Unlike fileLine, this gets complete fs strings, which may carry connection parameters, so both
// pass through redact::text.
QString syncLine(const char *name, const QString &src, const QString &dst)
{
    return QStringLiteral(">>> API: %1: src=").arg(QLatin1String(name)) + redact::text(src) + QStringLiteral(", dst=")
        + redact::text(dst);
}

// A body that cannot be built is a failed start, reported like an unreadable answer.
QCoro::Task<qint64> refuse(CallLog log, QString error)
{
    // Callers await this for its log entry and build their own JobStart with the error text,
    // ignoring the -1.
    logError(log, error);
    co_return -1;
}

} // namespace

// Examples: {"jobid": 7} gives 7, {} gives 0, and {"jobid": -3} throws.
qint64 decodeJobId(const Json &answer)
{
    json::requireObject(answer, QStringLiteral("job start answer"));
    // A synchronous request is finished when it answers and has no job to name; 0 keeps it apart
    // from the -1 of a failure.
    if (!answer.contains("jobid"))
        return 0;
    const qint64 id = json::toStrictInteger(answer.at("jobid"), QStringLiteral("jobid"));
    // Callers read a negative id as a failed start; it must not come with a success row.
    if (id < 0)
        throw DecodeError(QStringLiteral("jobid is negative: %1").arg(id));
    return id;
}

// The numeric options and CheckSum are always sent, while MaxDepth appears only when its limit
// applies. The DecodeError has to be caught by the caller, because the job starts promise not to
// throw.
Json syncConfigJson(const SyncOptions &o)
{
    Json config = Json::object();
    config["Transfers"] = o.transfers;
    config["Checkers"] = o.checkers;
    config["MultiThreadStreams"] = o.multiThreadStreams;
    config["Retries"] = o.retries;
    config["CheckSum"] = o.checkSum;
    if (const std::optional<QString> maxDepth = o.maxDepth.applied()) {
        // The engine refuses MaxDepth as a string ("cannot unmarshal string … of type
        // int"); a depth that is no whole number fails the start rather than run unlimited.
        bool ok = false;
        // Surrounding blanks are accepted, so " 3 " becomes 3; "2.5", "abc" and an empty text
        // leave ok false.
        const qint64 depth = maxDepth->trimmed().toLongLong(&ok);
        if (!ok)
            throw DecodeError(QStringLiteral("maximum depth is not a whole number: ") + *maxDepth);
        config["MaxDepth"] = depth;
    }
    return config;
}

// Does no checking of its own: age, size and patterns go out as text for the engine to judge,
// which is what filtersRefusal relies on.
Json syncFilterJson(const SyncOptions &o)
{
    Json filter = Json::object();
    if (const std::optional<QString> maxAge = o.maxAge.applied())
        filter["MaxAge"] = maxAge->toStdString();
    // The stored size is a count without a unit, so "100" is sent as "100M".
    if (const std::optional<QString> maxSize = o.maxSize.applied())
        filter["MaxSize"] = (*maxSize + QLatin1Char('M')).toStdString();
    Json rules = Json::array();
    for (const QString &pattern : o.excludeRulesEnabled)
        rules.push_back(pattern.toStdString());
    // Sent even when no pattern is enabled, then as an empty array.
    filter["ExcludeRule"] = std::move(rules);
    return filter;
}

// The body is complete, including any "_config", before it is moved into the shared sequence. The
// log uses the name copyFileJob whichever of the two entry points was called.
QCoro::Task<JobStart> copyFile(
    QString srcRemote, QString srcPath, QString dstRemote, QString dstPath, JobGroupType type, ExistingEntries existing)
{
    appLogDebug(fileLine("copyFileJob", srcRemote, srcPath, dstRemote, dstPath));
    Json body = fileBody(srcRemote, srcPath, dstRemote, dstPath);
    keepExisting(body, existing);
    co_return co_await startJobWithReason(
        StartJob(QStringLiteral("operations/copyfile"),
            jobLog(QStringLiteral("Failed to copy file"), QStringLiteral("copyFileJob"), displayName(type))),
        std::move(body));
}

QCoro::Task<qint64> copyFileJob(
    QString srcRemote, QString srcPath, QString dstRemote, QString dstPath, JobGroupType type, ExistingEntries existing)
{
    co_return (co_await copyFile(
                   std::move(srcRemote), std::move(srcPath), std::move(dstRemote), std::move(dstPath), type, existing))
        .jobId;
}

// Same steps as copyFile with another endpoint. With ExistingEntries::keep, an accepted job can
// end with the source file still in place.
QCoro::Task<JobStart> moveFile(
    QString srcRemote, QString srcPath, QString dstRemote, QString dstPath, JobGroupType type, ExistingEntries existing)
{
    appLogDebug(fileLine("moveFileJob", srcRemote, srcPath, dstRemote, dstPath));
    Json body = fileBody(srcRemote, srcPath, dstRemote, dstPath);
    keepExisting(body, existing);
    co_return co_await startJobWithReason(
        StartJob(QStringLiteral("operations/movefile"),
            jobLog(QStringLiteral("Failed to move file"), QStringLiteral("moveFileJob"), displayName(type))),
        std::move(body));
}

QCoro::Task<qint64> moveFileJob(
    QString srcRemote, QString srcPath, QString dstRemote, QString dstPath, JobGroupType type, ExistingEntries existing)
{
    co_return (co_await moveFile(
                   std::move(srcRemote), std::move(srcPath), std::move(dstRemote), std::move(dstPath), type, existing))
        .jobId;
}

// Takes complete fs strings and sends them as given, without the getFsPath split that single files
// need. Empty source folders are created at the destination too.
QCoro::Task<JobStart> syncCopy(QString srcFs, QString dstFs, JobGroupType type, ExistingEntries existing)
{
    appLogDebug(syncLine("syncCopyJob", srcFs, dstFs));
    const QString endpoint = QStringLiteral("sync/copy");
    Json body = Json::object();
    body["srcFs"] = srcFs.toStdString();
    body["dstFs"] = dstFs.toStdString();
    body["createEmptySrcDirs"] = true;
    body["_async"] = true;
    keepExisting(body, existing);
    co_return co_await startJobWithReason(
        StartJob(endpoint, jobLog(endpointFailure(endpoint), QStringLiteral("syncCopyJob"), displayName(type))),
        std::move(body));
}

// Differs from syncCopy in the endpoint and in deleteEmptySrcDirs, which clears the folders the
// move has emptied. A folder that still holds an entry kept back by ExistingEntries::keep is not
// empty and stays.
QCoro::Task<JobStart> syncMove(QString srcFs, QString dstFs, JobGroupType type, ExistingEntries existing)
{
    appLogDebug(syncLine("syncMoveJob", srcFs, dstFs));
    const QString endpoint = QStringLiteral("sync/move");
    Json body = Json::object();
    body["srcFs"] = srcFs.toStdString();
    body["dstFs"] = dstFs.toStdString();
    body["createEmptySrcDirs"] = true;
    body["deleteEmptySrcDirs"] = true;
    body["_async"] = true;
    keepExisting(body, existing);
    co_return co_await startJobWithReason(
        StartJob(endpoint, jobLog(endpointFailure(endpoint), QStringLiteral("syncMoveJob"), displayName(type))),
        std::move(body));
}

QCoro::Task<qint64> syncCopyJob(QString srcFs, QString dstFs, JobGroupType type, ExistingEntries existing)
{
    co_return (co_await syncCopy(std::move(srcFs), std::move(dstFs), type, existing)).jobId;
}

QCoro::Task<qint64> syncMoveJob(QString srcFs, QString dstFs, JobGroupType type, ExistingEntries existing)
{
    co_return (co_await syncMove(std::move(srcFs), std::move(dstFs), type, existing)).jobId;
}

// With async false the engine answers once the folder is made, and the id is then 0; with async
// true it is a job to follow.
QCoro::Task<JobStart> createDirectory(QString fs, QString remote, JobGroupType type, bool async)
{
    appLogDebug(fsLine("createDirectoryJob", fs, remote) + QStringLiteral(", async=") + flag(async));
    StartJob job(QStringLiteral("operations/mkdir"),
        jobLog(QStringLiteral("Failed to create directory"), QStringLiteral("createDirectoryJob"), displayName(type)));
    // Also records the body of a refusal, which the shared sequence otherwise reports only through
    // its error text.
    job.logEveryAnswer = true;
    co_return co_await startJobWithReason(std::move(job), fsBody(fs, remote, async));
}

QCoro::Task<qint64> createDirectoryJob(QString fs, QString remote, JobGroupType type, bool async)
{
    co_return (co_await createDirectory(std::move(fs), std::move(remote), type, async)).jobId;
}

// Returns as soon as the job is accepted, so the file may still exist then; deleteFileAndWait is
// the variant for callers that need it gone.
QCoro::Task<qint64> deleteFileJob(QString fs, QString remote)
{
    appLogDebug(fsLine("deleteFileJob", fs, remote));
    co_return co_await startJob(
        StartJob(QStringLiteral("operations/deletefile"),
            jobLog(QStringLiteral("Failed to delete file"), QStringLiteral("deleteFileJob"), QStringLiteral("Delete"))),
        fsBody(fs, remote, true));
}

// Tests only what syncFilterJson produces; a bad maximum depth belongs to "_config" and is not
// noticed here. It bypasses the job sequence, so a refused filter is not logged as a failed job.
QCoro::Task<std::optional<QString>> filtersRefusal(SyncOptions options)
{
    Json body = fsBody(QStringLiteral(":memory:"), QString(), false);
    body["_filter"] = syncFilterJson(options);
    appLogDebug(QStringLiteral(">>> API: filtersRefusal: ") + redact::text(json::dump(body)));
    const EngineReply reply = co_await post(QStringLiteral("operations/list"), std::move(body));
    // Only the engine's own refusal counts: an engine out of reach says nothing of them.
    if (reply.outcome != EngineReply::Outcome::status)
        co_return std::nullopt;
    co_return engineErrorText(reply.body).value_or(QStringLiteral("Status Code: %1").arg(reply.status));
}

// Sends the request synchronously, so the reply itself tells whether the deletion worked. The
// result reads the other way round from a bool: empty text means success.
QCoro::Task<QString> deleteFileAndWait(QString fs, QString remote)
{
    appLogDebug(fsLine("deleteFileAndWait", fs, remote));
    const EngineReply reply = co_await post(QStringLiteral("operations/deletefile"), fsBody(fs, remote, false));
    QString failure;
    if (reply.outcome == EngineReply::Outcome::status)
        failure = engineErrorText(reply.body).value_or(QStringLiteral("Status Code: %1").arg(reply.status));
    else if (reply.outcome == EngineReply::Outcome::error)
        failure = reply.errorText;
    if (!failure.isEmpty())
        appLogError(QStringLiteral("deleteFileAndWait - Error: ") + failure);
    co_return failure;
}

// Uses purge, which removes the folder with all its contents; deleteEmptyDirectoryJob is the one
// that refuses a folder still holding something.
QCoro::Task<qint64> deleteDirectoryJob(QString fs, QString remote)
{
    appLogDebug(fsLine("deleteDirectoryJob", fs, remote));
    co_return co_await startJob(StartJob(QStringLiteral("operations/purge"),
                                    jobLog(QStringLiteral("Failed to delete directory"),
                                        QStringLiteral("deleteDirectoryJob"), QStringLiteral("Delete"))),
        fsBody(fs, remote, true));
}

// Runs synchronously so that the refusal arrives in this reply, where alreadyDone can examine it.
// As an asynchronous job the start would be accepted and the error would show only in the job's
// status.
QCoro::Task<qint64> deleteEmptyDirectoryJob(QString fs, QString remote)
{
    appLogDebug(fsLine("deleteEmptyDirectoryJob", fs, remote));
    StartJob job(QStringLiteral("operations/rmdir"),
        jobLog(QStringLiteral("Failed to delete directory"), QStringLiteral("deleteEmptyDirectoryJob"),
            QStringLiteral("Delete")));
    // The folder a move emptied may be gone already: a move within one local disk renames
    // the whole folder. What the engine says then differs by backend and system.
    job.alreadyDone = [](const QString &error) {
        // One match is enough, in any letter case. The last phrase covers Windows texts such as
        // "The system cannot find the file specified". Other refusals, such as a folder that is
        // not empty, remain failures with -1.
        return error.contains(QLatin1String("no such file or directory"), Qt::CaseInsensitive)
            || error.contains(QLatin1String("directory not found"), Qt::CaseInsensitive)
            || error.contains(QLatin1String("cannot find the"), Qt::CaseInsensitive);
    };
    co_return co_await startJob(std::move(job), fsBody(fs, remote, false));
}

// One-way run of a saved job. Unlike syncCopy, the engine also deletes destination files that the
// source lacks, so the options must be turned into a valid body before anything is posted.
QCoro::Task<JobStart> syncSync(QString srcFs, QString dstFs, SyncOptions options)
{
    appLogDebug(syncLine("syncSyncJob", srcFs, dstFs));
    const QString endpoint = QStringLiteral("sync/sync");
    const CallLog log = jobLog(endpointFailure(endpoint), QStringLiteral("syncSyncJob"), QStringLiteral("Sync"));
    Json body = Json::object();
    body["srcFs"] = srcFs.toStdString();
    body["dstFs"] = dstFs.toStdString();
    body["createEmptySrcDirs"] = options.createEmptyDir;
    body["_async"] = true;
    // C++ forbids co_await inside a catch handler, so the handler only keeps the text and the
    // refusal is awaited after it. An empty text means the configuration was built.
    QString invalid;
    try {
        body["_config"] = syncConfigJson(options);
    } catch (const DecodeError &e) {
        invalid = e.text();
    }
    // Stops before the post: nothing reaches the engine, and the caller gets -1 with the same text
    // that was logged.
    if (!invalid.isEmpty()) {
        co_await refuse(log, invalid);
        co_return JobStart { -1, invalid };
    }
    // Outside the try because syncFilterJson converts no numbers and raises no DecodeError.
    body["_filter"] = syncFilterJson(options);
    co_return co_await startJobWithReason(StartJob(endpoint, log), std::move(body));
}

QCoro::Task<qint64> syncSyncJob(QString srcFs, QString dstFs, SyncOptions options)
{
    co_return (co_await syncSync(std::move(srcFs), std::move(dstFs), std::move(options))).jobId;
}

// Two-way run. The endpoint names its sides path1 and path2 instead of srcFs and dstFs, and takes
// resync, force and maxDelete as top-level fields next to "_config" and "_filter".
QCoro::Task<JobStart> syncBisync(QString srcFs, QString dstFs, SyncOptions options, int maxDelete)
{
    appLogDebug(syncLine("syncBisyncJob", srcFs, dstFs));
    const QString endpoint = QStringLiteral("sync/bisync");
    const CallLog log = jobLog(endpointFailure(endpoint), QStringLiteral("syncBisyncJob"), QStringLiteral("Sync"));
    Json body = Json::object();
    body["path1"] = srcFs.toStdString();
    body["path2"] = dstFs.toStdString();
    body["resync"] = options.resync;
    // The engine's own default; rclone 1.60 over rc fails every call without it
    // ("unknown check-sync mode for bisync").
    body["checkSync"] = "true";
    body["createEmptySrcDirs"] = options.createEmptyDir;
    body["force"] = options.force;
    body["maxDelete"] = maxDelete;
    body["_async"] = true;
    // Same pattern as in syncSync: the error text is carried out of the handler so that refuse can
    // be awaited.
    QString invalid;
    try {
        body["_config"] = syncConfigJson(options);
    } catch (const DecodeError &e) {
        invalid = e.text();
    }
    if (!invalid.isEmpty()) {
        co_await refuse(log, invalid);
        co_return JobStart { -1, invalid };
    }
    body["_filter"] = syncFilterJson(options);
    StartJob job(endpoint, log);
    job.bodyLinePrefix = QStringLiteral("syncBiSyncJob: ");
    co_return co_await startJobWithReason(std::move(job), std::move(body));
}

QCoro::Task<qint64> syncBisyncJob(QString srcFs, QString dstFs, SyncOptions options, int maxDelete)
{
    co_return (co_await syncBisync(std::move(srcFs), std::move(dstFs), std::move(options), maxDelete)).jobId;
}

QCoro::Task<qint64> bisyncCommandJob(QStringList arguments)
{
    co_return (co_await bisyncCommand(std::move(arguments))).jobId;
}

// Each argument becomes one JSON string in the given order, with no splitting or quoting, so a
// path with blanks stays a single argument.
QCoro::Task<JobStart> bisyncCommand(QStringList arguments)
{
    // The arguments are left out here on purpose of secrecy: they appear only in the body line,
    // which is redacted.
    appLogDebug(QStringLiteral(">>> API: bisyncCommandJob"));
    const QString endpoint = QStringLiteral("core/command");
    Json args = Json::array();
    for (const QString &arg : arguments)
        args.push_back(arg.toStdString());
    Json body = Json::object();
    body["command"] = "bisync";
    body["arg"] = std::move(args);
    // The whole log comes back in the job's status when the command ends; a stream would
    // need the request held open for the whole run.
    body["returnType"] = "COMBINED_OUTPUT";
    body["_async"] = true;
    StartJob job(
        endpoint, jobLog(endpointFailure(endpoint), QStringLiteral("bisyncCommandJob"), QStringLiteral("Sync")));
    job.bodyLinePrefix = QStringLiteral("bisyncCommandJob: ");
    co_return co_await startJobWithReason(std::move(job), std::move(body));
}

// True means the engine accepted the stop request. A refusal, for instance for an id it does not
// know, and a transport failure both give false and differ only in the logged line.
QCoro::Task<bool> cancelJob(qint64 jobId)
{
    appLogDebug(QStringLiteral(">>> API: cancelJob: jobId=%1").arg(jobId));
    Json body = Json::object();
    body["jobid"] = jobId;
    const EngineReply reply = co_await post(QStringLiteral("job/stop"), std::move(body));
    if (reply.ok()) {
        appLogDebug(QStringLiteral("Job %1 cancelled").arg(jobId));
        co_return true;
    }
    if (reply.outcome == EngineReply::Outcome::status)
        appLogError(QStringLiteral("Failed to cancel job. Status Code: %1").arg(reply.status));
    else
        appLogError(QStringLiteral("cancelJob - Error: ") + reply.errorText);
    co_return false;
}

} // namespace API
