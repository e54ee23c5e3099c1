#include "controller/new_remote_controller.h"

#include "controller/api_config_calls.h"
#include "controller/fetch_remote_list.h"
#include "util/app_log.h"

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
    const quint64 generation = ++m_generation;
    std::optional<QList<ProviderItem>> next = co_await API::fetchProviders();
    if (next && generation == m_generation)
        m_providers = std::move(*next);
}

QCoro::Task<bool> NewRemoteController::createRemote(QString name, ProviderItem provider)
{
    // Named values: GCC 12 mishandles temporaries of a co_await inside a condition.
    Json parameters = provider.parameters();
    const bool created = co_await API::createRemote(name, provider.Name, std::move(parameters));
    if (!created)
        co_return false;
    co_await FetchRemoteList::instance().fetchAllRemoteDetails();
    co_return true;
}

QString NewRemoteController::updateBodyForLog(const QString &name, const Json &parameters)
{
    return API::updateBodyForLog(name, parameters);
}

QCoro::Task<bool> NewRemoteController::updateRemote(QString name, ProviderItem provider)
{
    Json parameters = provider.parameters();
    const bool updated = co_await API::updateRemote(name, std::move(parameters));
    if (!updated)
        co_return false;
    co_await FetchRemoteList::instance().fetchAllRemoteDetails();
    co_return true;
}

QCoro::Task<bool> NewRemoteController::deleteRemote(QString name)
{
    const bool deleted = co_await API::deleteRemote(name);
    if (!deleted)
        co_return false;
    co_await FetchRemoteList::instance().fetchAllRemoteDetails();
    co_return true;
}
