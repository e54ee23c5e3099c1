#include "controller/fetch_remote_list.h"

#include "controller/api.h"
#include "controller/api_config_calls.h"
#include "util/app_log.h"
#include "util/json.h"
#include "util/next_emission.h"

FetchRemoteList &fetchRemoteListProvider()
{
    static FetchRemoteList *list = new FetchRemoteList; // lives as long as the process
    return *list;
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
        co_await nextEmission(this, &FetchRemoteList::changed);
}

QCoro::Task<QStringList> FetchRemoteList::fetchRemoteItems()
{
    return API::fetchRemoteNames();
}

QCoro::Task<Json> FetchRemoteList::fetchRemoteDetails(QString name)
{
    return API::fetchRemoteConfig(std::move(name));
}

RemoteItem FetchRemoteList::getRemoteItem(const QString &name) const
{
    for (const RemoteItem &item : m_remoteItems)
        if (item.remoteName == name)
            return item;
    return RemoteItem(QString(), QString());
}

QCoro::Task<StorageUsage> FetchRemoteList::fetchRemoteAbout(QString remoteName, bool again)
{
    const QString key = API::currentTarget().serverURL + QLatin1Char('\n') + remoteName;
    if (!again) {
        const auto failed = m_failedUsage.constFind(key);
        if (failed != m_failedUsage.constEnd())
            co_return failed.value();
    }
    const StorageUsage usage = co_await API::fetchRemoteAbout(remoteName);
    if (usage.failed())
        m_failedUsage.insert(key, usage);
    else
        m_failedUsage.remove(key);
    co_return usage;
}
