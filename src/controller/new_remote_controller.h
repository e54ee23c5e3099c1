#pragma once

#include "controller/api_config_calls.h"
#include "model/provider_item.h"

#include <QList>
#include <QString>

#include <QCoroTask>

// The engine's backend catalogue and the calls that create, update and delete remotes.
// One process-wide instance; it notifies nobody, the wizard reads providers() when it
// opens.
class NewRemoteController
{
public:
    static NewRemoteController &instance();

    QList<ProviderItem> providers() const { return m_providers; }

    QCoro::Task<> init();
    // Replaces the catalogue with the engine's; on failure keeps the last one. A load
    // that finishes after a newer one began is dropped, so a slow answer of the engine
    // selected before never replaces the new engine's catalogue.
    QCoro::Task<> fetchProviders();
    // Each completes done on success, after the remote list has been rebuilt; `target` is
    // the engine to change (the selected one when none), whose list is rebuilt only while it
    // is still the selected one.
    QCoro::Task<RemoteChange> createRemote(
        QString name, ProviderItem provider, std::optional<API::EngineTarget> target = std::nullopt);
    QCoro::Task<RemoteChange> updateRemote(QString name, ProviderItem provider);
    QCoro::Task<RemoteChange> deleteRemote(QString name, std::optional<API::EngineTarget> target = std::nullopt);

    // The text of updateRemote's log line: the body with the parameters by name only.
    static QString updateBodyForLog(const QString &name, const Json &parameters);

private:
    NewRemoteController() = default;

    QList<ProviderItem> m_providers;
    quint64 m_generation = 0;
};
