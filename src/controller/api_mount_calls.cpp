/*
 * Sends the engine's mount requests and turns the answers into plain results. The fetches and the
 * unmount of everything go through call(), which gets a log description, a fallback value and a
 * decoder. mount and unmount use post() directly, because their callers need the reason of a
 * failure and not just a fallback. fetchMountOptions runs fetchMountTypes as a second request and
 * merges both answers. No state is kept between calls.
 */
#include "controller/api_mount_calls.h"

#include "controller/api.h"
#include "controller/api_call.h"
#include "util/json.h"

namespace API
{

namespace
{

// The calls that change mounts pass a job type; the fetches leave it unset.
CallLog mountLog(const QString &failurePrefix, const QString &operation, std::optional<QString> jobType = {})
{
    CallLog log;
    log.failurePrefix = failurePrefix;
    log.operation = operation;
    log.jobType = std::move(jobType);
    log.successDetails = CallLog::SuccessDetails::empty;
    return log;
}

Json emptyMountTypes()
{
    Json types = Json::object();
    types["mountTypes"] = Json::array();
    return types;
}

// Returns a copy, because the decoders get a const answer and fetchMountTypes has to add to it.
Json requireObjectAnswer(const Json &answer, const char *what)
{
    json::requireObject(answer, QString::fromLatin1(what));
    return answer;
}

} // namespace

QCoro::Task<Json> fetchMountTypes()
{
    co_return co_await call<Json>(QStringLiteral("mount/types"), Json::object(),
        mountLog(QStringLiteral("Failed to fetch fetchMountTypes"), QStringLiteral("fetchMountTypes")),
        emptyMountTypes(), [](const Json &answer) {
            Json types = requireObjectAnswer(answer, "mount/types");
            // Only an absent key is filled in; one that is there stays as the engine sent it.
            if (!types.contains("mountTypes"))
                types["mountTypes"] = Json::array();
            return types;
        });
}

QCoro::Task<Json> fetchMountOptions()
{
    appLogDebug(QStringLiteral("fetchMountOptions : url = ") + serverURL() + QStringLiteral("/options/get"));
    Json options = co_await call<Json>(QStringLiteral("options/get"), Json::object(),
        mountLog(QStringLiteral("Failed to fetch mount options"), QStringLiteral("fetchMountOptions")), Json::object(),
        [](const Json &answer) { return requireObjectAnswer(answer, "options/get"); });
    // Empty stands for a failed request as well as for an answer without options; either way the
    // second request is skipped.
    if (options.empty())
        co_return options;
    const Json types = co_await fetchMountTypes();
    // On a shared key the value from mount/types wins. If that request failed, its fallback still
    // adds an empty "mountTypes".
    for (auto it = types.begin(); it != types.end(); ++it)
        options[it.key()] = it.value();
    co_return options;
}

// The parameters are taken by value so that they live in the coroutine frame across the wait for
// the engine.
QCoro::Task<MountResult> mount(QString fs, QString mountPoint, QString mountType, Json mountOpt, Json vfsOpt)
{
    const QString endpoint = QStringLiteral("mount/mount");
    const CallLog log
        = mountLog(QStringLiteral("Failed to ") + endpoint, QStringLiteral("mount"), QStringLiteral("Mount"));
    Json body = Json::object();
    body["fs"] = fs.toStdString();
    body["mountPoint"] = mountPoint.toStdString();
    body["mountType"] = mountType.toStdString();
    body["mountOpt"] = std::move(mountOpt);
    body["vfsOpt"] = std::move(vfsOpt);
    const EngineReply reply = co_await post(endpoint, std::move(body));
    MountResult result;
    if (reply.ok()) {
        logSuccess(log, QString());
        result.mounted = true;
        co_return result;
    }
    if (reply.outcome == EngineReply::Outcome::status) {
        logStatusFailure(log, reply.status);
        appLogError(QStringLiteral("body: ") + QString::fromUtf8(reply.body));
        // A 500 whose body has an "error" text gives that text; without one the caller gets
        // "Status Code: 500".
        result.error = engineErrorText(reply.body).value_or(QStringLiteral("Status Code: %1").arg(reply.status));
    } else {
        logError(log, reply.errorText);
        result.error = reply.errorText;
    }
    co_return result;
}

// An empty list means no mounts or a failed request; the caller can't tell which from the result.
QCoro::Task<QList<MountPoint>> fetchMountList()
{
    const QString endpoint = QStringLiteral("mount/listmounts");
    co_return co_await call<QList<MountPoint>>(endpoint, Json::object(),
        mountLog(QStringLiteral("Failed to ") + endpoint, QStringLiteral("fetchMountList")), QList<MountPoint> {},
        MountPoint::decodeList);
}

QCoro::Task<UnmountResult> unmount(QString mountPoint)
{
    const QString endpoint = QStringLiteral("mount/unmount");
    CallLog log
        = mountLog(QStringLiteral("Failed to ") + endpoint, QStringLiteral("unmount"), QStringLiteral("Unmount"));
    log.bareStatusInFailureRow = true;
    Json body = Json::object();
    body["mountPoint"] = mountPoint.toStdString();
    const EngineReply reply = co_await post(endpoint, std::move(body));
    UnmountResult result;
    if (reply.ok()) {
        logSuccess(log, QString());
        result.ended = true;
    } else if (reply.outcome == EngineReply::Outcome::status) {
        logStatusFailure(log, reply.status);
        result.error = engineErrorText(reply.body).value_or(QStringLiteral("Status Code: %1").arg(reply.status));
    } else {
        logError(log, reply.errorText);
        result.error = reply.errorText;
    }
    co_return result;
}

QCoro::Task<bool> unmountAllActiveMounts()
{
    const QString endpoint = QStringLiteral("mount/unmountall");
    // The content of a good answer isn't read: that it arrived is the success.
    co_return co_await call<bool>(endpoint, Json::object(),
        mountLog(QStringLiteral("Failed to ") + endpoint, QStringLiteral("unmountAllActiveMounts"),
            QStringLiteral("Unmount")),
        false, [](const Json &) { return true; });
}

} // namespace API
