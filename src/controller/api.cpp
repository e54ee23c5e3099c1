#include "controller/api.h"

#include "controller/selected_connection.h"
#include "util/redact.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>

#include <QCoroNetworkReply>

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

QNetworkAccessManager &network()
{
    // One manager for the GUI thread; it lives as long as the process.
    static QNetworkAccessManager *manager = new QNetworkAccessManager;
    return *manager;
}

QString basicCredential(const QString &user, const QString &password)
{
    return QString::fromLatin1((user + QLatin1Char(':') + password).toUtf8().toBase64());
}

const QString kTimedOut = QStringLiteral("Request timed out");

// The coroutine resumes inside the reply's finished() (or the timer's timeout()) signal;
// deleting either there would pull it from under its own emission.
struct DeleteLater {
    void operator()(QObject *object) const { object->deleteLater(); }
};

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

QCoro::Task<EngineReply> postTo(QUrl url, QString authorization, std::optional<QByteArray> body,
                                std::optional<std::chrono::milliseconds> timeout)
{
    QNetworkRequest request(url);
    request.setRawHeader("Authorization", authorization.toUtf8());
    if (body)
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));

    std::unique_ptr<QNetworkReply, DeleteLater> reply(network().post(request, body ? *body : QByteArray()));
    // Guards a reply whose owner is gone by the time a timer fires.
    QPointer<QNetworkReply> guard(reply.get());
    auto timedOut = std::make_shared<bool>(false);
    std::unique_ptr<QTimer, DeleteLater> timer;
    if (timeout) {
        // Only the start of the response is timed; reading a long body is not.
        timer.reset(new QTimer);
        timer->setSingleShot(true);
        QObject::connect(timer.get(), &QTimer::timeout, reply.get(), [guard, timedOut] {
            *timedOut = true;
            if (guard)
                guard->abort();
        });
        QObject::connect(reply.get(), &QNetworkReply::metaDataChanged, timer.get(), &QTimer::stop);
        timer->start(*timeout);
    }
    if (!reply->isFinished())
        co_await qCoro(reply.get()).waitForFinished(std::chrono::milliseconds(-1));
    if (timer)
        timer->stop();

    EngineReply out;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (*timedOut) {
        out.outcome = EngineReply::Outcome::error;
        out.timedOut = true;
        out.errorText = kTimedOut;
    } else if (status.isValid()) {
        out.status = status.toInt();
        out.body = reply->readAll();
        out.outcome = out.status == 200 ? EngineReply::Outcome::ok : EngineReply::Outcome::status;
        if (out.status == 200 && reply->error() != QNetworkReply::NoError) {
            // The status came, but the body broke off.
            out.outcome = EngineReply::Outcome::error;
            out.errorText = redact::text(reply->errorString());
        }
    } else {
        out.outcome = EngineReply::Outcome::error;
        out.errorText = redact::text(reply->errorString());
    }
    co_return out;
}

QCoro::Task<EngineReply> post(QString endpoint, Json args, RequestOptions options)
{
    const SharedState &state = shared();
    const QUrl url(state.serverURL + QLatin1Char('/') + endpoint);
    std::optional<QByteArray> body;
    if (options.withBody)
        body = json::dump(args).toUtf8();
    co_return co_await postTo(url, state.headers.value(QStringLiteral("Authorization")), std::move(body),
                              options.timeout);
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
