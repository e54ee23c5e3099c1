#include "controller/api.h"

#include "controller/selected_connection.h"
#include "util/redact.h"

#include <QFuture>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QPromise>
#include <QThread>
#include <QTimer>

#include <QCoroFuture>

#include <memory>

namespace API {

namespace {

struct SharedState {
    bool built = false;
    QString serverURL;
    QMap<QString, QString> headers;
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

const QString kTimedOut = QStringLiteral("Request timed out");

} // namespace

Timeouts &timeouts()
{
    static Timeouts values;
    return values;
}

QString serverURL() { return shared().serverURL; }

QMap<QString, QString> headers() { return shared().headers; }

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
    next.headers.insert(QStringLiteral("Authorization"), QStringLiteral("Basic ") + getCredentials());
    next.headers.insert(QStringLiteral("Content-Type"), QStringLiteral("application/json"));
    rawState() = std::move(next);
}

namespace {

// Requests run on a thread of their own: reading a listing's answer of tens of megabytes
// out of the reply takes the reader a tenth of a second, which must not be the GUI's.
class NetworkWorker : public QObject {
public:
    using Result = std::shared_ptr<QPromise<EngineReply>>;

    void send(QNetworkRequest request, std::optional<QByteArray> body,
              std::optional<std::chrono::milliseconds> timeout, Result result)
    {
        QNetworkReply *reply = m_manager.post(request, body ? *body : QByteArray());
        auto timedOut = std::make_shared<bool>(false);
        QTimer *timer = nullptr;
        if (timeout) {
            // Only the start of the response is timed; reading a long body is not.
            timer = new QTimer(reply);
            timer->setSingleShot(true);
            QObject::connect(timer, &QTimer::timeout, reply, [reply, timedOut] {
                *timedOut = true;
                reply->abort();
            });
            QObject::connect(reply, &QNetworkReply::metaDataChanged, timer, &QTimer::stop);
            timer->start(*timeout);
        }
        QObject::connect(reply, &QNetworkReply::finished, reply, [reply, timer, timedOut, result] {
            if (timer)
                timer->stop();
            result->addResult(readReply(*reply, *timedOut));
            result->finish();
            reply->deleteLater();
        });
    }

private:
    static EngineReply readReply(QNetworkReply &reply, bool timedOut)
    {
        EngineReply out;
        const QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (timedOut) {
            out.outcome = EngineReply::Outcome::error;
            out.timedOut = true;
            out.errorText = kTimedOut;
        } else if (status.isValid()) {
            out.status = status.toInt();
            out.body = reply.readAll();
            out.outcome = out.status == 200 ? EngineReply::Outcome::ok : EngineReply::Outcome::status;
            if (out.status == 200 && reply.error() != QNetworkReply::NoError) {
                // The status came, but the body broke off.
                out.outcome = EngineReply::Outcome::error;
                out.errorText = redact::text(reply.errorString());
            }
        } else {
            out.outcome = EngineReply::Outcome::error;
            out.errorText = redact::text(reply.errorString());
        }
        return out;
    }

    QNetworkAccessManager m_manager{this};
};

NetworkWorker &networkWorker()
{
    // Both live as long as the process; the thread ends with it.
    static NetworkWorker *worker = [] {
        auto *thread = new QThread;
        thread->setObjectName(QStringLiteral("Engine requests"));
        auto *w = new NetworkWorker;
        w->moveToThread(thread);
        thread->start();
        return w;
    }();
    return *worker;
}

} // namespace

QCoro::Task<EngineReply> postTo(QUrl url, QString authorization, std::optional<QByteArray> body,
                                std::optional<std::chrono::milliseconds> timeout)
{
    QNetworkRequest request(url);
    request.setRawHeader("Authorization", authorization.toUtf8());
    if (body)
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));

    auto result = std::make_shared<QPromise<EngineReply>>();
    QFuture<EngineReply> future = result->future();
    result->start();
    NetworkWorker *worker = &networkWorker();
    QMetaObject::invokeMethod(worker, [worker, request, body = std::move(body), timeout, result]() mutable {
        worker->send(request, std::move(body), timeout, result);
    }, Qt::QueuedConnection);
    co_return co_await future;
}

static std::function<void(const QUrl &)> &unansweredRequestObserver()
{
    static std::function<void(const QUrl &)> observer;
    return observer;
}

void setUnansweredRequestObserver(std::function<void(const QUrl &)> observer)
{
    unansweredRequestObserver() = std::move(observer);
}

QCoro::Task<EngineReply> post(QString endpoint, Json args, RequestOptions options)
{
    const SharedState &state = shared();
    const QUrl url(state.serverURL + QLatin1Char('/') + endpoint);
    std::optional<QByteArray> body;
    if (options.withBody)
        body = json::dump(args).toUtf8();
    EngineReply reply
        = co_await postTo(url, state.headers.value(QStringLiteral("Authorization")), std::move(body), options.timeout);
    if (reply.outcome == EngineReply::Outcome::error && !reply.timedOut && reply.status == 0
        && unansweredRequestObserver())
        unansweredRequestObserver()(url);
    co_return reply;
}

QCoro::Task<bool> getVersion(ConnectionInfoPtr connection, JobStateLogNotifier *ref)
{
    const QString credential = connection->useAccount()
        ? basicCredential(connection->userNameController, connection->passwordController)
        : QString();
    const QUrl url(connection->remoteAddressController + QStringLiteral("/core/version"));
    const EngineReply reply = co_await postTo(url, QStringLiteral("Basic ") + credential,
                                              QByteArrayLiteral("{}"), timeouts().versionProbe);
    // `ref` is the caller's handle; it may be gone once the probe returns.
    QPointer<JobStateLogNotifier> log(ref);
    if (reply.outcome == EngineReply::Outcome::status) {
        appLogError(QStringLiteral("Failed to getVersion. Status Code: %1").arg(reply.status));
        if (log)
            addJobStateLog(*log, QStringLiteral("ERROR"), QStringLiteral("getVersion"), OperationStatus::failed,
                           QStringLiteral("Status Code: %1").arg(reply.status));
        co_return false;
    }
    if (reply.timedOut) {
        appLogError(QStringLiteral("getVersion - Error: Request timed out"));
        if (log)
            addJobStateLog(*log, QStringLiteral("ERROR"), QStringLiteral("getVersion timed out"),
                           OperationStatus::exception, reply.errorText);
        co_return false;
    }
    QString error = reply.errorText;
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
            co_return true;
        } catch (const DecodeError &e) {
            error = e.text();
        }
    }
    appLogError(QStringLiteral("testConnection - Error: ") + error);
    if (log)
        addJobStateLog(*log, QStringLiteral("ERROR"), QStringLiteral("getVersion"), OperationStatus::exception, error);
    co_return false;
}

static void addRow(const CallLog &log, const QString &eventType, OperationStatus status, const QString &details)
{
    if (log.jobType)
        addJobStateLog(jobStateLogProvider(), eventType, *log.jobType, status, details);
}

void logStatusFailure(const CallLog &log, int status)
{
    const QString line = QStringLiteral("%1. Status Code: %2").arg(log.failurePrefix).arg(status);
    if (log.failureAtDebug)
        appLogDebug(line);
    else
        appLogError(line);
    addRow(log, QStringLiteral("ERROR"), OperationStatus::failed,
           log.bareStatusInFailureRow ? QString::number(status) : QStringLiteral("Status Code: %1").arg(status));
}

void logError(const CallLog &log, const QString &error)
{
    appLogError(log.operation + QStringLiteral(" - Error: ") + error);
    addRow(log, QStringLiteral("ERROR"), OperationStatus::exception, error);
}

void logSuccess(const CallLog &log, const QString &details)
{
    addRow(log, QStringLiteral("INFO"), OperationStatus::success, details);
}

} // namespace API
