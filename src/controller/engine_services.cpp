#include "controller/engine_services.h"

#include "controller/api.h"
#include "controller/connection_controller.h"
#include "controller/fetch_remote_list.h"
#include "controller/mount_controller.h"
#include "controller/new_remote_controller.h"
#include "controller/provider/engine_state_notifier.h"
#include "controller/provider/job_state_log_notifier.h"
#include "controller/provider/job_status_notifier.h"
#include "controller/rclone_manager.h"
#include "controller/saved_jobs.h"
#include "db/database.h"
#include "util/app_log.h"
#include "util/engine_paths.h"
#include "util/fire_and_forget.h"

SavedJobs &savedJobs()
{
    static SavedJobs jobs(Database::instance());
    return jobs;
}

void connectEngineManager(RcloneManager &manager, ConnectionController &store)
{
    manager.setConnectionStore(&store);
}

void registerEngineServices()
{
    // Made before the first request, so that the engine client reports every row into it.
    jobStateLogProvider();
    auto &store = connectionControllerProvider();
    connectEngineManager(RcloneManager::instance(), store);
    store.addSelectionReinitializer(QStringLiteral("FetchRemoteList"), [] { return fetchRemoteListProvider().init(); });
    store.addSelectionReinitializer(
        QStringLiteral("NewRemoteController"), [] { return NewRemoteController::instance().init(); });
    store.addSelectionReinitializer(
        QStringLiteral("MountController"), [] { return MountController::instance().init(); });

    // The jobs of an engine that ended are gone with it; a new engine would not know
    // their ids (or would give the same ids to jobs of its own).
    RcloneManager &manager = RcloneManager::instance();
    QObject::connect(&manager, &RcloneManager::engineLost, &manager, [] {
        // Jobs are followed on the selected engine; an external one has not gone.
        const std::optional<ConnectionInfo> selected = connectionControllerProvider().currentConnection();
        if (selected && !selected->isInternal())
            return;
        fireAndForget(jobStatusProvider().endAllFollowedJobs(QStringLiteral("rclone stopped unexpectedly")),
            QStringLiteral("endAllFollowedJobs"));
    });
    API::setUnansweredRequestObserver([](const QUrl &url) { RcloneManager::instance().noticeRequestFailure(url); });
    API::setEmbeddedAddressCheck([](const QUrl &url) { return RcloneManager::instance().isEngineAddress(url); });
}

QCoro::Task<bool> initEmbeddedRclone(QSettings &prefs)
{
    RcloneManager &manager = RcloneManager::instance();
    ConnectionController &store = connectionControllerProvider();
    connectEngineManager(manager, store);
    // Protected storage first (it may wait for an unlock prompt), so that everything after
    // it finds the pair at once.
    setEngineState(EngineState::Phase::waitingForKeyring);
    co_await manager.credential();
    setEngineState(EngineState::Phase::starting);
    co_await store.init();
    const RcloneManager::StartSettings settings
        = RcloneManager::StartSettings::fromPreferences(prefs, enginePaths::getDefaultLogFolderPath());
    const bool started = co_await manager.start(settings);
    if (!started) {
        appLogError(QStringLiteral("Failed to start Embedded Rclone"));
        setEngineState(EngineState::Phase::failed, manager.lastFailure());
        co_return false;
    }
    appLogInfo(QStringLiteral("Rclone started at port = %1").arg(manager.port()));
    co_await manager.publishEmbeddedConnection();
    setEngineState(EngineState::Phase::running);
    co_return true;
}
