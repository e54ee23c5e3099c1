#include "controller/new_remote_controller.h"

#include "controller/api.h"
#include "controller/fetch_remote_list.h"
#include "util/app_log.h"

namespace
{
// Built outside the coroutines: GCC 12 cannot brace-initialise JSON from literals in a
// coroutine frame.
Json nameBody(const QString &name)
{
    return Json { { "name", name.toStdString() } };
}
} // namespace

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
    API::RequestOptions options;
    options.withBody = false;
    const API::EngineReply reply = co_await API::post(QStringLiteral("config/providers"), Json::object(), options);
    if (reply.outcome == API::EngineReply::Outcome::status) {
        appLogDebug(QStringLiteral("Failed to fetch providers. Status Code: %1").arg(reply.status));
        co_return;
    }
    QString error = reply.errorText;
    if (reply.ok()) {
        try {
            QList<ProviderItem> next = decodeProviders(reply.body);
            if (generation == m_generation)
                m_providers = std::move(next);
            co_return;
        } catch (const DecodeError &e) {
            error = e.text();
        }
    }
    appLogDebug(QStringLiteral("fetchProviders - Error: ") + error);
}

QCoro::Task<bool> NewRemoteController::createRemote(QString name, ProviderItem provider)
{
    Json body = Json::object();
    body["name"] = name.toStdString();
    body["type"] = provider.Name.toStdString();
    body["parameters"] = provider.parameters();
    const API::EngineReply reply = co_await API::post(QStringLiteral("config/create"), std::move(body));
    if (reply.ok()) {
        co_await FetchRemoteList::instance().fetchAllRemoteDetails();
        co_return true;
    }
    if (reply.outcome == API::EngineReply::Outcome::status)
        appLogDebug(QStringLiteral("Failed to create new remote. Status Code: %1").arg(reply.status));
    else
        appLogDebug(QStringLiteral("Error during remote creation: ") + reply.errorText);
    co_return false;
}

QString NewRemoteController::updateBodyForLog(const QString &name, const Json &parameters)
{
    Json names = Json::array();
    for (auto it = parameters.begin(); it != parameters.end(); ++it)
        names.push_back(it.key());
    return json::dump(Json { { "name", name.toStdString() }, { "parameters", std::move(names) } });
}

QCoro::Task<bool> NewRemoteController::updateRemote(QString name, ProviderItem provider)
{
    Json body = Json::object();
    body["name"] = name.toStdString();
    body["parameters"] = provider.parameters();
    // Values can be passwords, keys or tokens: the line names the parameters only.
    appLogDebug(QStringLiteral("updateRemote body = ") + updateBodyForLog(name, body["parameters"]));
    const API::EngineReply reply = co_await API::post(QStringLiteral("config/update"), std::move(body));
    if (reply.ok()) {
        appLogDebug(QStringLiteral("Remote edited successfully"));
        co_await FetchRemoteList::instance().fetchAllRemoteDetails();
        co_return true;
    }
    if (reply.outcome == API::EngineReply::Outcome::status)
        appLogDebug(QStringLiteral("Failed to edit remote. Status Code: %1").arg(reply.status));
    else
        appLogDebug(QStringLiteral("Error during remote edit: ") + reply.errorText);
    co_return false;
}

QCoro::Task<bool> NewRemoteController::deleteRemote(QString name)
{
    const API::EngineReply reply = co_await API::post(QStringLiteral("config/delete"), nameBody(name));
    if (reply.ok()) {
        appLogDebug(QStringLiteral("Remote delete successfully"));
        co_await FetchRemoteList::instance().fetchAllRemoteDetails();
        co_return true;
    }
    if (reply.outcome == API::EngineReply::Outcome::status)
        appLogDebug(QStringLiteral("Failed to delete remote. Status Code: %1").arg(reply.status));
    else
        appLogDebug(QStringLiteral("Error during remote delete: ") + reply.errorText);
    co_return false;
}
