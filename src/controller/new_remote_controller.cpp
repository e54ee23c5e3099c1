/*
 * Holds the backend catalogue and passes remote changes on to the engine API. Each change runs in
 * the same order: the parameters, if any, are built from the provider's options, the request is
 * awaited, and only a success rebuilds the remote list before the result goes back to the caller.
 * Catalogue loads may overlap, and a generation counter settles which of them may store its
 * answer.
 */
#include "controller/new_remote_controller.h"

#include "controller/api_config_calls.h"
#include "controller/fetch_remote_list.h"
#include "util/app_log.h"
#include "util/json.h"

NewRemoteController &NewRemoteController::instance()
{
    static NewRemoteController *controller = new NewRemoteController; // lives as long as the process
    return *controller;
}

QCoro::Task<> NewRemoteController::init()
{
    co_await fetchProviders();
}

QCoro::Task<> NewRemoteController::fetchProviders()
{
    // If a first load takes 1 and a second takes 2 while the first still waits, the first finds 1
    // != 2 and drops its answer, even when the second one fails.
    const quint64 generation = ++m_generation;
    std::optional<QList<ProviderItem>> next = co_await API::fetchProviders();
    if (next && generation == m_generation)
        m_providers = std::move(*next);
}

namespace
{

QCoro::Task<> reloadRemoteListOf(std::optional<API::EngineTarget> target)
{
    // Compared after the change has completed, so switching engines during the request leaves the
    // new engine's list alone. Without a target the list is always rebuilt.
    if (!target || *target == API::currentTarget())
        co_await fetchRemoteListProvider().fetchAllRemoteDetails();
}

} // namespace

QCoro::Task<RemoteChange> NewRemoteController::createRemote(
    QString name, ProviderItem provider, std::optional<API::EngineTarget> target)
{
    // Named values: GCC 12 mishandles temporaries of a co_await inside a condition.
    Json parameters = provider.parameters();
    const RemoteChange created = co_await API::createRemote(name, provider.Name, std::move(parameters), target);
    if (created)
        co_await reloadRemoteListOf(target);
    co_return created;
}

QString NewRemoteController::updateBodyForLog(const QString &name, const Json &parameters)
{
    return API::updateBodyForLog(name, parameters);
}

QCoro::Task<RemoteChange> NewRemoteController::updateRemote(QString name, ProviderItem provider)
{
    Json parameters = provider.parameters();
    const RemoteChange updated = co_await API::updateRemote(name, std::move(parameters));
    if (updated)
        co_await reloadRemoteListOf(std::nullopt);
    co_return updated;
}

QCoro::Task<RemoteChange> NewRemoteController::deleteRemote(QString name, std::optional<API::EngineTarget> target)
{
    const RemoteChange deleted = co_await API::deleteRemote(name, target);
    if (deleted)
        co_await reloadRemoteListOf(target);
    co_return deleted;
}
