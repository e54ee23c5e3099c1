/*
 * Asks the engine for job states, transfer statistics, disk usage, paths and its version, and runs
 * sync commands through it. Simple queries go through call() with a decoder and a fallback; those
 * that must keep the HTTP status, tell failure from emptiness or log in their own way use post()
 * and handle each outcome themselves. The decoders throw on unreadable answers, and the coroutines
 * turn that into a log line and a failure value. A sync command is judged by the end of its
 * output, since HTTP 200 alone doesn't prove that the run worked.
 */
#include "controller/api_status_calls.h"

#include "controller/api.h"
#include "controller/api_call.h"
#include "util/json.h"
#include "util/redact.h"

#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <QCoroNetworkReply>

#include <memory>

namespace API
{

namespace
{

// Leaves the job type unset, unlike the log that runSyncJobWithCoreCommand builds for itself.
CallLog plainLog(const QString &failurePrefix, const QString &operation)
{
    CallLog log;
    log.failurePrefix = failurePrefix;
    log.operation = operation;
    return log;
}

// The name under which the engine groups the work of one job: 12 gives "job/12". The statistics
// and the transferred list of a job are both asked for by it.
QString groupOf(qint64 jobId)
{
    return QStringLiteral("job/%1").arg(jobId);
}

} // namespace

JobStatus decodeJobStatusAnswer(const Json &answer)
{
    return JobStatus::decode(answer);
}

StatsItem decodeStatsAnswer(const Json &answer)
{
    return StatsItem::decode(answer);
}

QList<TransferredItem> decodeTransferredAnswer(const Json &answer)
{
    json::requireObject(answer, QStringLiteral("core/transferred"));
    const auto it = answer.find("transferred");
    // A missing array is an error and not an empty list, so that callers can tell an odd answer
    // from a job without transfers. One element that can't be decoded fails the whole list too.
    if (it == answer.end() || !it->is_array())
        throw DecodeError(QStringLiteral("'transferred' is missing or not an array"));
    QList<TransferredItem> items;
    items.reserve(qsizetype(it->size()));
    for (const Json &element : *it)
        items.append(TransferredItem::decode(element));
    return items;
}

DiskUsage decodeDiskUsageAnswer(const Json &answer)
{
    return DiskUsage::decode(answer);
}

QString decodeConfigPathAnswer(const Json &answer)
{
    json::requireObject(answer, QStringLiteral("config/paths"));
    return json::text(answer, "config");
}

QString decodeVersionAnswer(const Json &answer)
{
    json::requireObject(answer, QStringLiteral("core/version"));
    return json::text(answer, "version");
}

// Needs both the status and the exact, case-sensitive text. A timeout, or a 500 with another text
// or an unreadable body, gives false, so a passing failure isn't taken for a job the engine no
// longer knows.
bool JobStatusAnswer::jobNotFound() const
{
    return httpStatus == 500 && engineError == QLatin1String("job not found");
}

// Only a decoded answer returns early; the failure paths meet at the end, where a substitute
// status is filled in. The HTTP status is copied first, so it is there for each outcome.
QCoro::Task<JobStatusAnswer> getJobStatusAnswer(qint64 jobId)
{
    Json body = Json::object();
    body["jobid"] = jobId;
    const EngineReply reply = co_await post(QStringLiteral("job/status"), std::move(body));
    JobStatusAnswer answer;
    answer.httpStatus = reply.status;
    QString error;
    if (reply.outcome == EngineReply::Outcome::status) {
        error = QStringLiteral("Failed to get job status. Status Code: %1").arg(reply.status);
        appLogError(error);
        // Reading the engine's own text is an extra: if the body can't be parsed, engineError
        // stays empty and the status message built above still stands.
        try {
            const Json failure = json::parse(reply.body);
            if (failure.is_object())
                answer.engineError = json::optText(failure, "error").value_or(QString());
        } catch (const DecodeError &) {
        } catch (const Json::exception &) {
        }
    } else {
        // This branch holds good replies and transport failures alike; a good reply that can't be
        // decoded ends up with the latter.
        if (reply.ok()) {
            try {
                answer.status = decodeJobStatusAnswer(json::parse(reply.body));
                co_return answer;
            } catch (const DecodeError &e) {
                error = e.text();
            } catch (const Json::exception &e) {
                error = QString::fromUtf8(e.what());
            }
        } else {
            error = reply.errorText;
        }
        appLogError(QStringLiteral("getJobStatus - Error: ") + error);
    }
    // A failed query says nothing about the job, so the status reads as unfinished with the reason
    // in `error`. Callers that wait for `finished` therefore go on waiting instead of taking a
    // lost request for the job's end.
    answer.status.id = jobId;
    answer.status.finished = false;
    answer.status.success = false;
    answer.status.error = error;
    co_return answer;
}

// Drops the HTTP status and the engine's text; a caller that has to recognise an unknown job needs
// getJobStatusAnswer.
QCoro::Task<JobStatus> getJobStatus(qint64 jobId)
{
    co_return (co_await getJobStatusAnswer(jobId)).status;
}

QCoro::Task<StatsItem> coreStatsJob(qint64 jobId)
{
    Json body = Json::object();
    body["group"] = groupOf(jobId).toStdString();
    // On failure the caller gets a default StatsItem, with nothing in the value that marks it as a
    // failure.
    co_return co_await call<StatsItem>(QStringLiteral("core/stats"), std::move(body),
        plainLog(QStringLiteral("Failed to fetch stats"), QStringLiteral("coreStatsJob")), StatsItem {},
        decodeStatsAnswer);
}

QCoro::Task<bool> engineIsTransferring()
{
    // Without a group in the body the statistics cover the engine as a whole and not one job.
    const StatsItem stats = co_await call<StatsItem>(QStringLiteral("core/stats"), Json::object(),
        plainLog(QStringLiteral("Failed to fetch stats"), QStringLiteral("engineIsTransferring")), StatsItem {},
        decodeStatsAnswer);
    // A missing list and an empty one both mean idle. A failed request gives the default item and
    // so reads as idle too.
    co_return stats.transferring && !stats.transferring->isEmpty();
}

// Uses post() instead of call() because of the debug line between the arrival and the decoding.
// Each failure gives an empty list, the same value as a job that transferred nothing.
QCoro::Task<QList<TransferredItem>> fetchTransferredJob(qint64 jobId)
{
    const CallLog log = plainLog(QStringLiteral("Failed to fetch transferred"), QStringLiteral("fetchTransferredJob"));
    Json body = Json::object();
    body["group"] = groupOf(jobId).toStdString();
    const EngineReply reply = co_await post(QStringLiteral("core/transferred"), std::move(body));
    if (reply.outcome == EngineReply::Outcome::status) {
        logStatusFailure(log, reply.status);
        co_return {};
    }
    if (reply.outcome == EngineReply::Outcome::error) {
        logError(log, reply.errorText);
        co_return {};
    }
    // Written for every answer that arrives, also one that cannot be read.
    appLogDebug(QStringLiteral("fetchTransferredJob() job = %1").arg(jobId));
    try {
        co_return decodeTransferredAnswer(json::parse(reply.body));
    } catch (const DecodeError &e) {
        logError(log, e.text());
    } catch (const Json::exception &e) {
        logError(log, QString::fromUtf8(e.what()));
    }
    co_return {};
}

// Fetches the transfers of all groups in one request. Unlike fetchTransferredJob it tells failure
// (nullopt) from no transfers (an empty hash), so a caller can keep what it had when a request is
// lost.
QCoro::Task<std::optional<QHash<QString, QList<TransferredItem>>>> fetchTransferredByGroup()
{
    const CallLog log
        = plainLog(QStringLiteral("Failed to fetch transferred"), QStringLiteral("fetchTransferredByGroup"));
    const EngineReply reply = co_await post(QStringLiteral("core/transferred"), Json::object());
    if (reply.outcome == EngineReply::Outcome::status) {
        logStatusFailure(log, reply.status);
        co_return std::nullopt;
    }
    if (reply.outcome == EngineReply::Outcome::error) {
        logError(log, reply.errorText);
        co_return std::nullopt;
    }
    try {
        QList<TransferredItem> items = decodeTransferredAnswer(json::parse(reply.body));
        QHash<QString, QList<TransferredItem>> byGroup;
        // Items without a group are dropped; the others keep the engine's order within their
        // group. Groups "job/3", "job/5", "job/3" give two keys, with two items under "job/3".
        for (TransferredItem &item : items)
            if (item.group)
                byGroup[*item.group].append(std::move(item));
        co_return byGroup;
    } catch (const DecodeError &e) {
        logError(log, e.text());
    } catch (const Json::exception &e) {
        logError(log, QString::fromUtf8(e.what()));
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<DiskUsage>> getDiskUsage(QString dir)
{
    Json body = Json::object();
    body["dir"] = dir.toStdString();
    // The decoder wraps its value in an optional so that nullopt is left to mean failure and can't
    // be confused with a usage of zero.
    co_return co_await call<std::optional<DiskUsage>>(QStringLiteral("core/du"), std::move(body),
        plainLog(QStringLiteral("Failed to fetch stats"), QStringLiteral("getDiskUsage")), std::nullopt,
        [](const Json &answer) { return std::optional<DiskUsage>(decodeDiskUsageAnswer(answer)); });
}

// An empty string means that the path could not be fetched.
QCoro::Task<QString> getConfigPath()
{
    co_return co_await call<QString>(QStringLiteral("config/paths"), Json::object(),
        plainLog(QStringLiteral("Failed to fetch config path"), QStringLiteral("getConfig")), QString(),
        decodeConfigPathAnswer);
}

QCoro::Task<QString> getEngineVersion()
{
    co_return co_await call<QString>(QStringLiteral("core/version"), Json::object(),
        plainLog(QStringLiteral("Failed to fetch version"), QStringLiteral("getEngineVersion")), QString(),
        decodeVersionAnswer);
}

QString coreCommandName(const CoreCommandRequest &r)
{
    return r.bidirectional ? QStringLiteral("bisync") : QStringLiteral("sync");
}

// The two folders come first, as positional arguments, and the flags follow. Options that only
// bisync knows are added only when the request is bidirectional, even if they are set for a
// one-way sync.
QStringList coreCommandArguments(const CoreCommandRequest &r)
{
    const SyncOptions &o = r.options;
    // The JSON log is needed by coreCommandFailure, which knows a log record by its "level" or
    // "msg" key.
    QStringList args { r.srcFs, r.dstFs, QStringLiteral("--transfers=%1").arg(o.transfers),
        QStringLiteral("--multi-thread-streams=%1").arg(o.multiThreadStreams),
        QStringLiteral("--checkers=%1").arg(o.checkers), QStringLiteral("--retries=%1").arg(o.retries),
        QStringLiteral("--use-json-log=true"), QStringLiteral("--log-level=NOTICE") };
    if (!r.configPath.isEmpty())
        args << QStringLiteral("--config=") + r.configPath;
    if (r.dryRun)
        args << QStringLiteral("--dry-run");
    if (r.bidirectional && o.resync)
        args << QStringLiteral("--resync");
    if (o.checkSum)
        args << QStringLiteral("--checksum");
    if (r.bidirectional && o.force)
        args << QStringLiteral("--force");
    // Tests whether a limit is given, not its value, so a limit of 0 is passed on as
    // "--max-delete=0".
    if (r.bidirectional && r.maxDelete)
        args << QStringLiteral("--max-delete=%1").arg(*r.maxDelete);
    // Lifts the statistics to the NOTICE level chosen above; at a lower level they would be
    // filtered out of the output.
    if (r.statsAtEnd)
        args << QStringLiteral("--stats-log-level=NOTICE");
    if (o.createEmptyDir)
        args << QStringLiteral("--create-empty-src-dirs");
    if (o.maxAge.enabled)
        args << QStringLiteral("--max-age=") + o.maxAge.text;
    if (o.maxDepth.enabled)
        args << QStringLiteral("--max-depth=") + o.maxDepth.text;
    // The text is a bare number and the unit is added here: "100" becomes "--max-size=100M".
    if (o.maxSize.enabled)
        args << QStringLiteral("--max-size=") + o.maxSize.text + QLatin1Char('M');
    for (const QString &pattern : o.excludeRulesEnabled)
        args << QStringLiteral("--exclude=") + pattern;
    return args;
}

// Returns nullopt when the run succeeded, else the reason. Output that breaks off without a
// closing object counts as a failure. For example, a closing object with "error": "aborted" and
// "status": 500 gives "aborted (status 500)".
std::optional<QString> coreCommandFailure(const QByteArray &output)
{
    // The stream is JSON log lines (one object a line) and plain text, closed by one
    // object that the engine pretty-prints over many lines. Only objects that begin a
    // line can be that object; try them from the last backwards, a bounded number.
    static const QString noClose = QStringLiteral("the engine's output has no closing status");
    // Trailing white space is cut off first, so that the last byte tells whether the output can
    // end in an object at all.
    qsizetype end = output.size();
    while (end > 0 && QByteArrayView(" \t\r\n").contains(output.at(end - 1)))
        --end;
    if (end == 0 || output.at(end - 1) != '}')
        return noClose;
    qsizetype from = end;
    for (int tries = 0; tries < 64 && from > 0; ++tries) {
        // Searching from one byte before the last hit moves each try to an earlier line. With no
        // further hit, the start of the output is the last candidate, as it has no newline before
        // it.
        const qsizetype newline = output.lastIndexOf("\n{", from - 1);
        const qsizetype brace = newline < 0 ? 0 : newline + 1;
        if (output.at(brace) != '{')
            break;
        from = newline < 0 ? 0 : newline;
        Json tail;
        try {
            tail = json::parse(output.mid(brace, end - brace));
        } catch (const DecodeError &) {
            // The text from this brace to the end isn't one JSON value, so the closing object, if
            // there is one, must begin further up.
            continue;
        }
        if (!tail.is_object())
            return noClose;
        const auto error = tail.find("error");
        if (error == tail.end() || error->is_null()) {
            // A JSON log record last means the stream stopped before its closing object.
            if (tail.contains("level") || tail.contains("msg"))
                return noClose;
            return std::nullopt;
        }
        // An error that isn't a string is shown as its JSON text instead of being lost.
        QString text = error->is_string() ? QString::fromStdString(error->get<std::string>())
                                          : QString::fromStdString(error->dump());
        // An empty error text still counts as a failure; only an absent or null "error" is a
        // success.
        if (text.isEmpty())
            text = QStringLiteral("the engine reported a failure");
        if (const auto status = tail.find("status"); status != tail.end() && status->is_number_integer())
            text += QStringLiteral(" (status %1)").arg(QString::fromStdString(status->dump()));
        return text;
    }
    return noClose;
}

QCoro::Task<CoreCommandOutput> runSyncJobWithCoreCommand(CoreCommandRequest request)
{
    CallLog log;
    log.failurePrefix = QStringLiteral("Failed to dry run");
    log.operation = QStringLiteral("runSyncJobWithCoreCommand");
    log.jobType = QStringLiteral("Sync");
    Json args = Json::array();
    // Each argument is an array element of its own, so a path with spaces needs no quoting.
    for (const QString &arg : coreCommandArguments(request))
        args.push_back(arg.toStdString());
    Json body = Json::object();
    body["command"] = coreCommandName(request).toStdString();
    body["arg"] = std::move(args);
    // The request waits for the run, and the reply's body is the command's output, which is needed
    // whole to find its closing object.
    body["_async"] = false;
    body["returnType"] = "STREAM";
    const EngineReply reply = co_await post(QStringLiteral("core/command"), std::move(body));
    CoreCommandOutput out;
    if (reply.outcome == EngineReply::Outcome::status) {
        logStatusFailure(log, reply.status);
        out.error = QStringLiteral("Status Code: %1").arg(reply.status);
        co_return out;
    }
    if (reply.outcome == EngineReply::Outcome::error) {
        logError(log, reply.errorText);
        out.error = reply.errorText;
        co_return out;
    }
    // Set before the verdict, so the caller gets the output of a failed run as well.
    out.output = QString::fromUtf8(reply.body);
    if (const std::optional<QString> failure = coreCommandFailure(reply.body)) {
        // HTTP 200, yet the run failed: the row says so, the output still goes back.
        out.error = *failure;
        appLogError(QStringLiteral("runSyncJobWithCoreCommand - Error: ") + *failure);
        addCallRow(log, QStringLiteral("ERROR"), OperationStatus::failed, out.output);
        co_return out;
    }
    out.succeeded = true;
    logSuccess(log, out.output);
    co_return out;
}

QCoro::Task<> getRequestOnAuthWebServer()
{
    // Made on the first call and kept for the life of the process. The proxy is off because the
    // request goes to this machine.
    static QNetworkAccessManager *manager = [] {
        auto *m = new QNetworkAccessManager;
        m->setProxy(QNetworkProxy::NoProxy);
        return m;
    }();
    // The coroutine owns the reply, which must outlive the wait and the reads below; it is deleted
    // on each way out.
    std::unique_ptr<QNetworkReply> reply(manager->get(QNetworkRequest(QUrl(QStringLiteral("http://localhost:53682")))));
    // -1 sets no time limit, so the caller waits until the local server answers or the connection
    // fails.
    if (!reply->isFinished())
        co_await qCoro(reply.get()).waitForFinished(std::chrono::milliseconds(-1));
    // No status attribute means that no HTTP answer came. An error status such as 404 is still an
    // answer and goes on to the read below.
    if (!reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid()) {
        appLogError(QStringLiteral("getRequestOnAuthWebServer - Error: ") + redact::text(reply->errorString()));
        co_return;
    }
    appLogError(QString::fromUtf8(reply->readAll()));
}

} // namespace API
