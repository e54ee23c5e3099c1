#include "controller/engine_services.h"

#include "controller/api.h"
#include "controller/connection_controller.h"
#include "controller/fetch_remote_list.h"
#include "controller/mount_controller.h"
#include "controller/new_remote_controller.h"
#include "controller/provider/job_status_notifier.h"
#include "controller/rclone_manager.h"
#include "util/fire_and_forget.h"

void registerEngineServices()
{
    auto &store = ConnectionController::instance();
    store.addSelectionReinitializer(QStringLiteral("FetchRemoteList"), [] { return FetchRemoteList::instance().init(); });
    store.addSelectionReinitializer(QStringLiteral("NewRemoteController"),
                                    [] { return NewRemoteController::instance().init(); });
    store.addSelectionReinitializer(QStringLiteral("MountController"), [] { return MountController::instance().init(); });

    // The jobs of an engine that ended are gone with it; a new engine would not know
    // their ids (or would give the same ids to jobs of its own).
    RcloneManager &manager = RcloneManager::instance();
    QObject::connect(&manager, &RcloneManager::engineLost, &manager, [] {
        // Jobs are followed on the selected engine; an external one has not gone.
        const std::optional<ConnectionInfo> selected = ConnectionController::instance().currentConnection();
        if (selected && !selected->isInternal())
            return;
        fireAndForget(jobStatusProvider().endAllFollowedJobs(QStringLiteral("rclone stopped unexpectedly")),
            QStringLiteral("endAllFollowedJobs"));
    });
    API::setUnansweredRequestObserver([](const QUrl &url) { RcloneManager::instance().noticeRequestFailure(url); });
}
