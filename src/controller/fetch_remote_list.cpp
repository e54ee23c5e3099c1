#include "controller/fetch_remote_list.h"

#include "controller/api.h"
#include "util/app_log.h"

#include <QCoroSignal>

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

// Built outside the coroutines: GCC 12 cannot brace-initialise JSON from literals in a
// coroutine frame.
Json nameBody(const QString &name)
{
    return Json { { "name", name.toStdString() } };
}
Json fsBody(const QString &fs)
{
    return Json { { "fs", fs.toStdString() } };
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

FetchRemoteList &FetchRemoteList::instance()
{
    static FetchRemoteList *list = new FetchRemoteList; // lives as long as the process
    return *list;
}

FetchRemoteList &fetchRemoteListProvider()
{
    return FetchRemoteList::instance();
}

QCoro::Task<> FetchRemoteList::init()
{
    co_await fetchAllRemoteDetails();
}

QCoro::Task<> FetchRemoteList::fetchAllRemoteDetails()
{
    const quint64 generation = ++m_startedGeneration;
    try {
        const QStringList names = co_await fetchRemoteItems();
        QList<RemoteItem> next;
        next.reserve(names.size());
        // One after another: the engine's config file is one shared file.
        for (const QString &name : names) {
            const Json config = co_await fetchRemoteDetails(name);
            if (generation != m_startedGeneration)
                break;
            // A failed "config/get" left an empty object: the remote stays, by name.
            next.append(remoteItemFromConfig(name, config));
        }
        if (generation == m_startedGeneration) {
            m_remoteItems = std::move(next);
            m_appliedGeneration = generation;
            Q_EMIT changed();
            co_return;
        }
    } catch (const std::exception &e) {
        appLogDebug(QStringLiteral("Error fetching all remote details: ") + QString::fromUtf8(e.what()));
        co_return;
    }
    // Superseded: the newer rebuild decides the list; wait until one at least as new is
    // applied, so that a caller reading the list afterwards sees its own change.
    while (m_appliedGeneration < generation)
        co_await qCoro(this, &FetchRemoteList::changed);
}

QCoro::Task<QStringList> FetchRemoteList::fetchRemoteItems()
{
    API::RequestOptions options;
    options.withBody = false;
    const API::EngineReply reply = co_await API::post(QStringLiteral("config/listremotes"), Json::object(), options);
    if (reply.outcome == API::EngineReply::Outcome::status) {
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

QCoro::Task<Json> FetchRemoteList::fetchRemoteDetails(QString name)
{
    const API::EngineReply reply = co_await API::post(QStringLiteral("config/get"), nameBody(name));
    if (reply.outcome == API::EngineReply::Outcome::status) {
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

RemoteItem FetchRemoteList::getRemoteItem(const QString &name) const
{
    for (const RemoteItem &item : m_remoteItems)
        if (item.remoteName == name)
            return item;
    return RemoteItem(QString(), QString());
}

QCoro::Task<StorageUsage> FetchRemoteList::fetchRemoteAbout(QString remoteName)
{
    API::RequestOptions options;
    options.timeout = API::timeouts().storageUsage;
    const API::EngineReply reply
        = co_await API::post(QStringLiteral("operations/about"), fsBody(remoteName + QLatin1Char(':')), options);
    StorageUsage result;
    if (reply.timedOut) {
        appLogDebug(QStringLiteral("Timeout exception occurred: ") + reply.errorText);
        result.outcome = StorageUsage::Outcome::timedOut;
        result.error = QStringLiteral("Failed to fetch data for %1 within the given time").arg(remoteName);
        co_return result;
    }
    if (reply.outcome == API::EngineReply::Outcome::status) {
        appLogError(
            QStringLiteral("Failed to fetch details for %1. Status Code: %2").arg(remoteName).arg(reply.status));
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
    co_return result;
}
