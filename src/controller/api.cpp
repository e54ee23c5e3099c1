#include "controller/api.h"

#include "controller/engine_transport.h"
#include "controller/job_state_log_sink.h"
#include "controller/selected_connection.h"
#include "util/json.h"
#include "util/redact.h"

#include <QHash>
#include <QPointer>

namespace API
{

namespace
{

struct SharedState {
    bool built = false;
    bool embedded = false;
    QString serverURL;
    QMap<QString, QString> headers;
    QByteArray authorization; // the header's value, as sent
};

SharedState &rawState()
{
    static SharedState state;
    return state;
}

// Computed from the selected connection the first time a request needs it.
const SharedState &shared()
{
    if (!rawState().built)
        updateConnectionInfo();
    return rawState();
}

QString basicCredential(const QString &user, const QString &password)
{
    return QString::fromLatin1((user + QLatin1Char(':') + password).toUtf8().toBase64());
}

} // namespace

Timeouts &timeouts()
{
    static Timeouts values;
    return values;
}

QString serverURL()
{
    return shared().serverURL;
}

std::optional<QString> engineErrorText(const QByteArray &body)
{
    try {
        const Json answer = json::parse(body);
        if (answer.is_object())
            if (std::optional<QString> text = json::optText(answer, "error"); text && !text->isEmpty())
                return text;
    } catch (const std::exception &) {
    }
    return std::nullopt;
}

QMap<QString, QString> headers()
{
    return shared().headers;
}

QString getCredentials()
{
    const auto selected = SelectedConnection::instance().value();
    if (!selected || !selected->useAccount())
        return {};
    return basicCredential(selected->userName(), selected->password());
}

void updateConnectionInfo()
{
    SharedState next;
    next.built = true;
    const auto selected = SelectedConnection::instance().value();
    next.serverURL = selected ? selected->remoteAddress() : QString();
    next.embedded = selected && selected->isInternal();
    next.headers.insert(QStringLiteral("Authorization"), QStringLiteral("Basic ") + getCredentials());
    next.headers.insert(QStringLiteral("Content-Type"), QStringLiteral("application/json"));
    next.authorization = next.headers.value(QStringLiteral("Authorization")).toUtf8();
    rawState() = std::move(next);
}

QCoro::Task<EngineReply> postTo(
    QUrl url, QString authorization, std::optional<QByteArray> body, std::optional<std::chrono::milliseconds> timeout)
{
    // A named request: GCC 12 destroys a braced temporary inside a co_await expression twice.
    EngineRequest request;
    request.url = url.toEncoded();
    request.authorization = authorization.toUtf8();
    request.body = std::move(body);
    request.timeout = timeout;
    co_return co_await EngineTransport::instance().send(std::move(request));
}

namespace
{

// An endpoint's address, parsed and encoded once: a request to the shared address costs a
// hash look-up instead of a URL parse.
struct EndpointAddress {
    QUrl url;
    QByteArray encoded;
};

const EndpointAddress &endpointAddress(const QString &serverURL, const QString &endpoint)
{
    thread_local QHash<QString, EndpointAddress> addresses;
    const QString address = serverURL + QLatin1Char('/') + endpoint;
    auto it = addresses.find(address);
    if (it == addresses.end()) {
        // Bounded: a handful of endpoints for each address the process talks to.
        if (addresses.size() >= 256)
            addresses.clear();
        const QUrl url(address);
        it = addresses.insert(address, { url, url.toEncoded() });
    }
    return it.value();
}

} // namespace

static std::function<void(const QUrl &)> &unansweredRequestObserver()
{
    static std::function<void(const QUrl &)> observer;
    return observer;
}

void setUnansweredRequestObserver(std::function<void(const QUrl &)> observer)
{
    unansweredRequestObserver() = std::move(observer);
}

static QPointer<JobStateLogSink> &jobStateLog()
{
    static QPointer<JobStateLogSink> log;
    return log;
}

void setJobStateLog(JobStateLogSink *log)
{
    jobStateLog() = log;
}

static std::function<bool(const QUrl &)> &embeddedAddressCheck()
{
    static std::function<bool(const QUrl &)> check;
    return check;
}

void setEmbeddedAddressCheck(std::function<bool(const QUrl &)> check)
{
    embeddedAddressCheck() = std::move(check);
}

namespace
{

// The reply of a request to the embedded connection that was not sent; nothing when it may go.
std::optional<EngineReply> refusedForTheEmbeddedEngine(const QUrl &url, bool embedded)
{
    if (!embedded || !embeddedAddressCheck() || embeddedAddressCheck()(url))
        return std::nullopt;
    EngineReply refused;
    refused.outcome = EngineReply::Outcome::error;
    refused.errorText = QStringLiteral("rclone is not running");
    return refused;
}

// The reads the engine answers from memory at once: the job watcher sends a thousand and
// more a second, and they may be written back to back on one connection.
bool isQuickRead(const QString &endpoint)
{
    return endpoint == QLatin1String("job/status") || endpoint == QLatin1String("core/stats")
        || endpoint == QLatin1String("core/transferred");
}

} // namespace

EngineTarget currentTarget()
{
    const SharedState &state = shared();
    return EngineTarget { state.serverURL, state.authorization, state.embedded };
}

QCoro::Task<EngineReply> post(QString endpoint)
{
    return post(std::move(endpoint), Json::object());
}

QCoro::Task<EngineReply> post(QString endpoint, Json args, RequestOptions options)
{
    const SharedState &state = shared();
    const QString &serverURL = options.target ? options.target->serverURL : state.serverURL;
    // A copy: the cache may drop it while the request is out.
    const EndpointAddress address = endpointAddress(serverURL, endpoint);
    const QUrl &url = address.url;
    if (std::optional<EngineReply> refused
        = refusedForTheEmbeddedEngine(url, options.target ? options.target->embedded : state.embedded))
        co_return *refused;
    EngineRequest request;
    request.url = address.encoded;
    request.authorization = options.target ? options.target->authorization : state.authorization;
    if (options.withBody)
        request.body = json::dumpUtf8(args);
    request.timeout = options.timeout;
    request.maxBodyBytes = options.maxBodyBytes;
    request.silenceTimeout = options.silenceTimeout;
    request.heardBytes = options.heardBytes;
    request.quick = isQuickRead(endpoint);
    EngineReply reply = co_await EngineTransport::instance().send(std::move(request));
    // Only the selected engine's silence tells the engine manager anything.
    if (reply.outcome == EngineReply::Outcome::error && !reply.timedOut && reply.status == 0 && !options.target
        && unansweredRequestObserver())
        unansweredRequestObserver()(url);
    co_return reply;
}

namespace
{

QString probeCredential(const ConnectionInfo &connection)
{
    return connection.useAccount() ? basicCredential(connection.userNameController, connection.passwordController)
                                   : QString();
}

// One request of a connection test, at the address and credential of its edit fields.
QCoro::Task<EngineReply> probePost(ConnectionInfoPtr connection, QString endpoint, std::optional<QByteArray> body)
{
    const QUrl url(connection->remoteAddressController + QLatin1Char('/') + endpoint);
    if (std::optional<EngineReply> refused = refusedForTheEmbeddedEngine(url, connection->isInternal()))
        co_return *refused;
    co_return co_await postTo(
        url, QStringLiteral("Basic ") + probeCredential(*connection), std::move(body), timeouts().versionProbe);
}

} // namespace

QCoro::Task<VersionAnswer> probeVersion(ConnectionInfoPtr connection, JobStateLogSink *ref)
{
    const EngineReply reply = co_await probePost(connection, QStringLiteral("core/version"), QByteArrayLiteral("{}"));
    // `ref` is the caller's handle; it may be gone once the probe returns.
    QPointer<JobStateLogSink> log(ref);
    VersionAnswer answer;
    answer.status = reply.status;
    if (reply.outcome == EngineReply::Outcome::status) {
        appLogError(QStringLiteral("Failed to getVersion. Status Code: %1").arg(reply.status));
        if (log)
            addJobStateLog(*log, QStringLiteral("ERROR"), QStringLiteral("getVersion"), OperationStatus::failed,
                QStringLiteral("Status Code: %1").arg(reply.status));
        co_return answer;
    }
    if (reply.timedOut) {
        appLogError(QStringLiteral("getVersion - Error: Request timed out"));
        if (log)
            addJobStateLog(*log, QStringLiteral("ERROR"), QStringLiteral("getVersion timed out"),
                OperationStatus::exception, reply.errorText);
        answer.noAnswer = true;
        answer.error = reply.errorText;
        co_return answer;
    }
    QString error = reply.errorText;
    // No status at all: nothing answered at that address.
    answer.noAnswer = reply.status == 0;
    if (reply.ok()) {
        try {
            const Json body = json::parse(reply.body);
            json::requireObject(body, QStringLiteral("core/version"));
            const QString os = json::optText(body, "os").value_or(QString());
            const QString version = json::optText(body, "version").value_or(QString());
            if (log)
                addJobStateLog(*log, QStringLiteral("INFO"), QStringLiteral("getVersion"), OperationStatus::success,
                    QString::fromUtf8(reply.body));
            connection->setOs(os);
            connection->setRcloneVersion(version);
            answer.answered = true;
            co_return answer;
        } catch (const DecodeError &e) {
            error = e.text();
        }
    }
    appLogError(QStringLiteral("testConnection - Error: ") + error);
    if (log)
        addJobStateLog(*log, QStringLiteral("ERROR"), QStringLiteral("getVersion"), OperationStatus::exception, error);
    answer.error = error;
    co_return answer;
}

QCoro::Task<bool> getVersion(ConnectionInfoPtr connection, JobStateLogSink *ref)
{
    const VersionAnswer answer = co_await probeVersion(std::move(connection), ref);
    co_return answer.answered;
}

QCoro::Task<EngineReply> probeAccess(ConnectionInfoPtr connection, JobStateLogSink *ref)
{
    EngineReply reply = co_await probePost(connection, QStringLiteral("config/listremotes"), std::nullopt);
    QPointer<JobStateLogSink> log(ref);
    if (reply.outcome == EngineReply::Outcome::status) {
        appLogError(QStringLiteral("testConnection - Failed to list remotes. Status Code: %1").arg(reply.status));
        if (log)
            addJobStateLog(*log, QStringLiteral("ERROR"), QStringLiteral("testConnection"), OperationStatus::failed,
                QStringLiteral("Status Code: %1").arg(reply.status));
    } else if (reply.outcome == EngineReply::Outcome::error) {
        appLogError(QStringLiteral("testConnection - Error: ") + reply.errorText);
        if (log)
            addJobStateLog(*log, QStringLiteral("ERROR"), QStringLiteral("testConnection"), OperationStatus::exception,
                reply.errorText);
    }
    co_return reply;
}

void addCallRow(const CallLog &log, const QString &eventType, OperationStatus status, const QString &details)
{
    if (JobStateLogSink *sink = jobStateLog(); log.jobType && sink)
        addJobStateLog(*sink, eventType, *log.jobType, status, details);
}

void logStatusFailure(const CallLog &log, int status)
{
    const QString line = QStringLiteral("%1. Status Code: %2").arg(log.failurePrefix).arg(status);
    if (log.failureAtDebug)
        appLogDebug(line);
    else
        appLogError(line);
    addCallRow(log, QStringLiteral("ERROR"), OperationStatus::failed,
        log.bareStatusInFailureRow ? QString::number(status) : QStringLiteral("Status Code: %1").arg(status));
}

void logError(const CallLog &log, const QString &error)
{
    appLogError(log.operation + QStringLiteral(" - Error: ") + error);
    addCallRow(log, QStringLiteral("ERROR"), OperationStatus::exception, error);
}

void logSuccess(const CallLog &log, const QString &details)
{
    addCallRow(log, QStringLiteral("INFO"), OperationStatus::success, details);
}

} // namespace API
