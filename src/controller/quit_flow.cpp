/*
 * Runs the quit of the main window as one coroutine, with its effects on the outside supplied as
 * hooks. Signs of running work are gathered from the cheapest source to the dearest: the local job
 * list, the client windows, then the engine. Only a positive sign brings up the confirmation.
 * After that the order is fixed: client windows are told to end, the engine is ended if the
 * preference says so, and the event loop is left last.
 */
#include "controller/quit_flow.h"

#include "controller/api_status_calls.h"
#include "controller/connection_controller.h"
#include "controller/provider/job_stats_by_job_id_notifier.h"
#include "controller/rclone_manager.h"
#include "l10n/localization_notifier.h"
#include "model/preference_keys.h"
#include "model/preferences.h"
#include "model/stored_setting.h"
#include "util/app_log.h"
#include "util/comm_server.h"

#include <QCoreApplication>
#include <QPointer>

#include <exception>

QuitHooks defaultQuitHooks()
{
    QuitHooks hooks;
    hooks.jobsRunningHere = [] { return jobStatsByJobIdProvider().hasJobs(); };
    hooks.engineTransferring = []() -> QCoro::Task<bool> {
        // Only the embedded engine is ended; an external one's transfers are not at stake.
        const std::optional<ConnectionInfo> selected = connectionControllerProvider().currentConnection();
        if (!selected || !selected->isInternal())
            co_return false;
        co_return co_await API::engineIsTransferring();
    };
    hooks.killEngine = [] { return RcloneManager::instance().kill(); };
    hooks.exitProcess = [](int code) { QCoreApplication::exit(code); };
    return hooks;
}

QCoro::Task<bool> processMainAppQuit(CommServer *serverIn, QuitHooks hooks)
{
    // The server may be destroyed while this coroutine is suspended, so it is tested again after
    // waits.
    QPointer<CommServer> server(serverIn);
    try {
        // Picks up a preference another process has changed since the last read.
        preferences().sync();
        const bool kill = storedSetting::readBool(preferences(), PreferenceKeys::killRcloneWithApp)
                              .value_or(PreferenceDefaults::killRcloneWithApp);
        const QList<int> clients = server ? server->getClients() : QList<int> {};
        bool jobsRunning = hooks.jobsRunningHere && hooks.jobsRunningHere();
        appLogDebug(
            QStringLiteral("jobsRunning = ") + (jobsRunning ? QStringLiteral("true") : QStringLiteral("false")));
        // Stops at the first "yes": with clients 3, 5 and 8, a "yes" from 5 leaves 8 unasked.
        for (int i = 0; !jobsRunning && i < clients.size(); ++i) {
            if (!server)
                break;
            try {
                const QString answer = co_await server->sendMessageAndReceiveResponse(clients[i]);
                // Anything but "yes", "unknown" included, counts as no running jobs.
                jobsRunning = answer == QLatin1String("yes");
            } catch (const std::exception &e) {
                appLogError(QString::fromUtf8(e.what()));
            }
        }
        // The windows asked are not all that may follow the engine's transfers: one whose
        // channel is down is never asked. The engine itself knows whether files move.
        if (!jobsRunning && kill && hooks.engineTransferring)
            jobsRunning = co_await hooks.engineTransferring();
        if (jobsRunning) {
            const auto texts = localizationProvider().value();
            const QString message
                = kill ? texts->confirmQuitAppAndCancelAllActiveTransfers() : texts->confirmCloseAppWhenJobsRunning();
            // Without a confirm hook, running jobs refuse the quit.
            const bool proceed = hooks.confirm ? co_await hooks.confirm(message) : false;
            if (!proceed)
                co_return false;
        }
        if (server)
            server->broadcastMessage(QStringLiteral("terminate"));
        // Awaited before the exit, since the wait for the engine's end needs the event loop.
        if (kill && hooks.killEngine)
            co_await hooks.killEngine();
        if (hooks.exitProcess)
            hooks.exitProcess(0);
        co_return true;
    } catch (const std::exception &e) {
        appLogError(QStringLiteral("processMainAppQuit - Error: ") + QString::fromUtf8(e.what()));
    }
    co_return false;
}
