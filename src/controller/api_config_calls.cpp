#include "controller/api_config_calls.h"

#include "controller/api.h"
#include "controller/api_request_bodies.h"
#include "util/app_log.h"
#include "util/json.h"

namespace
{

// A parser's message quotes the text it read; the text of "config/get" holds secrets.
Json parseWithoutQuoting(const QByteArray &answer)
{
    try {
        return json::parse(answer);
    } catch (const DecodeError &) {
        throw DecodeError(QStringLiteral("FormatException: the answer is no valid JSON"));
    }
}

} // namespace

QStringList decodeRemoteNames(const QByteArray &answer)
{
    const Json body = json::parse(answer);
    json::requireObject(body, QStringLiteral("config/listremotes"));
    const auto it = body.find("remotes");
    if (it == body.end() || it->is_null())
        throw DecodeError(QStringLiteral("required key 'remotes' is missing or null"));
    if (!it->is_array())
        throw DecodeError(
            QStringLiteral("type '%1' is not a subtype of type 'List<dynamic>' of 'remotes'").arg(json::typeName(*it)));
    QStringList names;
    names.reserve(qsizetype(it->size()));
    for (const Json &element : *it)
        names.append(json::toText(element, QStringLiteral("remotes")));
    return names;
}

Json decodeRemoteConfig(const QByteArray &answer, const QString &name)
{
    Json config = parseWithoutQuoting(answer);
    json::requireObject(config, QStringLiteral("config/get"));
    config["remoteName"] = name.toStdString();
    return config;
}

RemoteItem remoteItemFromConfig(const QString &name, const Json &config)
{
    // A value of the wrong type counts as unknown: the remote stays listed by name.
    const auto textOf = [&config](const char *key) {
        const auto it = config.find(key);
        return it != config.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
    };
    return RemoteItem(name, textOf("type"), false, QString(), textOf("provider"));
}

std::optional<RemoteAbout> decodeAboutAnswer(const QByteArray &answer)
{
    const Json body = json::parse(answer);
    json::requireObject(body, QStringLiteral("operations/about"));
    if (body.contains("error"))
        return std::nullopt;
    return RemoteAbout::decode(body);
}

namespace API
{

QCoro::Task<QStringList> fetchRemoteNames()
{
    RequestOptions options;
    options.withBody = false;
    const EngineReply reply = co_await post(QStringLiteral("config/listremotes"), Json::object(), options);
    if (reply.outcome == EngineReply::Outcome::status) {
        appLogDebug(
            QStringLiteral("fetchRemoteItems - Failed to fetch remote items. Status Code: %1").arg(reply.status));
        co_return QStringList();
    }
    QString error = reply.errorText;
    if (reply.ok()) {
        try {
            co_return decodeRemoteNames(reply.body);
        } catch (const DecodeError &e) {
            error = e.text();
        }
    }
    appLogDebug(QStringLiteral("fetchRemoteItems - Error: ") + error);
    co_return QStringList();
}

QCoro::Task<Json> fetchRemoteConfig(QString name, std::optional<EngineTarget> target)
{
    RequestOptions options;
    options.target = std::move(target);
    const EngineReply reply = co_await post(QStringLiteral("config/get"), nameBody(name), options);
    if (reply.outcome == EngineReply::Outcome::status) {
        appLogError(QStringLiteral("Failed to fetch details for %1. Status Code: %2").arg(name).arg(reply.status));
        co_return Json::object();
    }
    QString error = reply.errorText;
    if (reply.ok()) {
        try {
            co_return decodeRemoteConfig(reply.body, name);
        } catch (const DecodeError &e) {
            error = e.text();
        }
    }
    appLogError(QStringLiteral("fetchRemoteDetails - Error: ") + error);
    co_return Json::object();
}

QCoro::Task<std::optional<QList<ProviderItem>>> fetchProviders()
{
    RequestOptions options;
    options.withBody = false;
    const EngineReply reply = co_await post(QStringLiteral("config/providers"), Json::object(), options);
    if (reply.outcome == EngineReply::Outcome::status) {
        appLogDebug(QStringLiteral("Failed to fetch providers. Status Code: %1").arg(reply.status));
        co_return std::nullopt;
    }
    QString error = reply.errorText;
    if (reply.ok()) {
        try {
            co_return decodeProviders(reply.body);
        } catch (const DecodeError &e) {
            error = e.text();
        }
    }
    appLogDebug(QStringLiteral("fetchProviders - Error: ") + error);
    co_return std::nullopt;
}

namespace
{

// The debug lines of a remote change: what failed, or that it was done.
struct ChangeLines {
    const char *failed; // "<failed>. Status Code: <status>"
    const char *error; // "<error><transport error>"
    const char *success; // or none
};

// Outside the coroutines: GCC 12 miscompiles a braced temporary in a co_return.
constexpr ChangeLines kCreateLines { "Failed to create new remote", "Error during remote creation: ", nullptr };
constexpr ChangeLines kUpdateLines { "Failed to edit remote",
    "Error during remote edit: ", "Remote edited successfully" };
constexpr ChangeLines kDeleteLines { "Failed to delete remote",
    "Error during remote delete: ", "Remote delete successfully" };

RemoteChange reportChange(const EngineReply &reply, const ChangeLines &lines)
{
    RemoteChange change;
    if (reply.ok()) {
        if (lines.success)
            appLogDebug(QString::fromLatin1(lines.success));
        change.done = true;
        return change;
    }
    if (reply.outcome == EngineReply::Outcome::status) {
        appLogDebug(QStringLiteral("%1. Status Code: %2").arg(QLatin1String(lines.failed)).arg(reply.status));
        // The engine's text names the fault ("invalid remote name", a value it refused).
        // It may quote what was typed, so it goes to the user, never into the log.
        change.reason = engineErrorText(reply.body).value_or(QStringLiteral("Status Code: %1").arg(reply.status));
    } else {
        appLogDebug(QLatin1String(lines.error) + reply.errorText);
        change.reason = reply.errorText;
    }
    return change;
}

} // namespace

QCoro::Task<RemoteChange> createRemote(QString name, QString type, Json parameters, std::optional<EngineTarget> target)
{
    Json body = Json::object();
    body["name"] = name.toStdString();
    body["type"] = type.toStdString();
    body["parameters"] = std::move(parameters);
    RequestOptions options;
    options.target = std::move(target);
    const EngineReply reply = co_await post(QStringLiteral("config/create"), std::move(body), options);
    co_return reportChange(reply, kCreateLines);
}

QString updateBodyForLog(const QString &name, const Json &parameters)
{
    Json names = Json::array();
    for (auto it = parameters.begin(); it != parameters.end(); ++it)
        names.push_back(it.key());
    return json::dump(Json { { "name", name.toStdString() }, { "parameters", std::move(names) } });
}

QCoro::Task<RemoteChange> updateRemote(QString name, Json parameters)
{
    Json body = Json::object();
    body["name"] = name.toStdString();
    body["parameters"] = std::move(parameters);
    // Values can be passwords, keys or tokens: the line names the parameters only.
    appLogDebug(QStringLiteral("updateRemote body = ") + updateBodyForLog(name, body["parameters"]));
    const EngineReply reply = co_await post(QStringLiteral("config/update"), std::move(body));
    co_return reportChange(reply, kUpdateLines);
}

QCoro::Task<RemoteChange> deleteRemote(QString name, std::optional<EngineTarget> target)
{
    RequestOptions options;
    options.target = std::move(target);
    const EngineReply reply = co_await post(QStringLiteral("config/delete"), nameBody(name), options);
    co_return reportChange(reply, kDeleteLines);
}

QCoro::Task<StorageUsage> fetchRemoteAbout(QString remoteName)
{
    RequestOptions options;
    options.timeout = timeouts().storageUsage;
    const EngineReply reply
        = co_await post(QStringLiteral("operations/about"), fsBody(remoteName + QLatin1Char(':')), options);
    StorageUsage result;
    if (reply.timedOut) {
        appLogDebug(QStringLiteral("Timeout exception occurred: ") + reply.errorText);
        result.outcome = StorageUsage::Outcome::timedOut;
        result.error = QStringLiteral("Failed to fetch data for %1 within the given time").arg(remoteName);
        co_return result;
    }
    if (reply.outcome == EngineReply::Outcome::status) {
        appLogError(
            QStringLiteral("Failed to fetch details for %1. Status Code: %2").arg(remoteName).arg(reply.status));
        result.outcome = StorageUsage::Outcome::failed;
        result.error = engineErrorText(reply.body).value_or(QStringLiteral("Status Code: %1").arg(reply.status));
        co_return result;
    }
    QString error = reply.errorText;
    if (reply.ok()) {
        try {
            if (const auto about = decodeAboutAnswer(reply.body)) {
                result.outcome = StorageUsage::Outcome::measured;
                result.about = *about;
            } else {
                appLogDebug(remoteName + QStringLiteral(" doesn't support about"));
            }
            co_return result;
        } catch (const DecodeError &e) {
            error = e.text();
        }
    }
    appLogDebug(QStringLiteral("fetchRemoteAbout - Error: ") + error);
    // An answer of the wrong shape measures nothing; no answer at all is a failure.
    if (!reply.ok()) {
        result.outcome = StorageUsage::Outcome::failed;
        result.error = error;
    }
    co_return result;
}

} // namespace API
