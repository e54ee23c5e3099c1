#include "controller/auto_updater.h"
#include "controller/engine_services.h"
#include "controller/provider/job_stats_by_job_id_notifier.h"
#include "controller/quit_flow.h"
#include "controller/rclone_manager.h"
#include "global.h"
#include "model/preference_keys.h"
#include "model/preferences.h"
#include "tarnwick.h"
#include "util/app_log.h"
#include "util/comm_client.h"
#include "util/comm_server.h"
#include "util/descriptor_limit.h"
#include "util/fire_and_forget.h"
#include "util/heap_reuse.h"
#include "util/quit_signal_watcher.h"
#include "util/single_instance.h"
#include "util/startup.h"
#include "util/window_processes.h"
#include "view/app_tray.h"
#include "view/components/dialog_overlay.h"
#include "view/components/dialogs.h"
#include "view/jobs/interrupted_runs_notice.h"
#include "view/keyboard_handler.h"
#include "view/main_page.h"
#include "view/window_lifecycle.h"
#include "view/window_placement.h"

#include <QApplication>
#include <QPointer>

#include <QCoroTask>

namespace
{

// Opens the window channel: the main window serves it, a client window joins it.
void openChannel(QWidget *window, SingleInstance *instance)
{
    if (Global::windowId == 0) {
        CommServer::Hooks hooks;
        QPointer<QWidget> guard(window);
        hooks.activateApp = [guard] {
            if (guard) {
                guard->show();
                guard->raise();
                guard->activateWindow();
            }
        };
        hooks.mainWindowVisible = [guard] { return guard && guard->isVisible(); };
        auto *server = new CommServer(Global::serverPort, Global::commClientAuthKey, hooks, qApp);
        if (server->start()) {
            Global::serverPort = server->port();
            // A second start reads where the channel really is: beside the lock, which works
            // also when the preference file cannot be written, and in the preferences.
            instance->publishChannelPort(server->port());
            preferences().setValue(PreferenceKeys::serverPort, server->port());
            preferences().sync();
        }
        Global::commServer = server;
        return;
    }
    CommClient::Hooks hooks;
    QPointer<QWidget> guard(window);
    hooks.showWindow = [guard] {
        if (guard)
            guard->show();
    };
    hooks.exitProcess = [](int code) { QCoreApplication::exit(code); };
    hooks.hasJobsRunning
        = [] { return jobStatsByJobIdProvider().value().isEmpty() ? QStringLiteral("no") : QStringLiteral("yes"); };
    hooks.gaveUp = [guard] {
        if (guard)
            showAlertDialog(QStringLiteral("OK"),
                QStringLiteral("Failed to connect to the main window. Please restart the application."), guard,
                QStringLiteral("Error"));
    };
    auto *client = new CommClient(Global::serverPort, Global::windowId, hooks, QStringLiteral("127.0.0.1"), qApp);
    client->connect(Global::commClientAuthKey);
    Global::commClient = client;
}

// The main window's quit: the tray's exit item, or closing where no tray host runs.
void quitApplication()
{
    QuitHooks hooks = defaultQuitHooks();
    hooks.confirm = [](QString message) { return windowLifecycle::confirmQuit(std::move(message)); };
    fireAndForget(processMainAppQuit(Global::commServer, hooks), QStringLiteral("processMainAppQuit"));
}

// A request to end from the system (a logout, Ctrl+C in the terminal) has been decided
// already: the main window quits without asking, ending the engine as the setting says; a
// client window closes. Requests while the quit runs change nothing.
void quitOnSignal(QWidget *window)
{
    static bool quitting = false;
    if (quitting)
        return;
    quitting = true;
    if (Global::windowId != 0) {
        windowLifecycle::closeWindow(window, false, {});
        return;
    }
    QuitHooks hooks = defaultQuitHooks();
    hooks.confirm = [](QString) -> QCoro::Task<bool> { co_return true; };
    fireAndForget(processMainAppQuit(Global::commServer, hooks), QStringLiteral("processMainAppQuit"));
}

QCoro::Task<> closeAfterNotice(QPointer<TarnwickWindow> window, bool trayShown)
{
    // The notice belongs to a window that hides into the tray; a quit needs none.
    if (trayShown)
        co_await windowLifecycle::trayNotice();
    if (window)
        windowLifecycle::closeWindow(window, trayShown, quitApplication);
}

QCoro::Task<> startUp(QPointer<TarnwickWindow> window, AppTray *tray, SingleInstance *instance)
{
    // The window and the channel never wait for the engine: the start runs on (it says
    // where it stands in the status bar) and the page waits for its outcome.
    QCoro::Task<bool> engine = initEmbeddedRclone(preferences());
    if (!window)
        co_return;
    MainPageHooks hooks;
    if (Global::windowId == 0)
        hooks.settleRuns = settleInterruptedRunsAndTell;
    window->setPage(new MainPage(hooks, window));
    openChannel(window, instance);
    if (tray)
        tray->setTrayMenu();
    positionMainWindow(window, preferences());
    appLogInfo(QStringLiteral("Window shown"));
    setAutoUpdater(Global::windowId);
    co_await std::move(engine);
}

} // namespace

int main(int argc, char *argv[])
{
    heapReuse::keepFreedMemory();
    // Before the toolkit opens its first pipes and sockets.
    const std::optional<descriptorLimit::Limits> descriptors = descriptorLimit::raiseToHard();
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Tarnwick"));
    QApplication::setApplicationName(QStringLiteral("Tarnwick"));
    QApplication::setApplicationVersion(QStringLiteral(TARNWICK_VERSION));

    const auto launch = startup::getWindowIdAndType(app.arguments().mid(1), QProcessEnvironment::systemEnvironment());
    if (!launch)
        return 1;
    Global::windowId = launch->windowId;
    Global::serverPort = launch->serverPort;
    Global::commClientAuthKey = launch->launchKey;
    appLogInfo(QStringLiteral("windowId = %1").arg(Global::windowId));
    if (descriptors)
        appLogDebug(QStringLiteral("Open files limit = %1").arg(descriptors->soft));

    SingleInstance instance;
    if (!launch->isClientWindow && !instance.isFirstInstance()) {
        // The running main window's own note first; the preference only when it left none.
        std::optional<int> port = instance.channelPortOfFirstInstance();
        if (!port) {
            preferences().sync();
            port = preferences().value(PreferenceKeys::serverPort, Global::serverPort).toInt();
        }
        Global::serverPort = *port;
        QCoro::waitFor(windowProcesses::activateCurrentApp(Global::serverPort));
        return 0;
    }
    Global::appVersion = QApplication::applicationVersion();
    // The job database opens Qt's SQLite driver itself when first used.

    registerEngineServices();
    TarnwickWindow window;
    setScaffoldWindow(&window);
    std::unique_ptr<AppTray> tray;
    if (Global::windowId == 0)
        tray = std::make_unique<AppTray>([&window] { windowLifecycle::showAllWindow(&window); }, quitApplication);
    auto close = [&window, &tray] {
        const bool trayShown = tray && tray->isShown();
        fireAndForget(closeAfterNotice(&window, trayShown), QStringLiteral("closeWindow"));
    };
    window.setCloseHandler(close);
    QObject::connect(&QuitSignalWatcher::instance(), &QuitSignalWatcher::quitRequested, &window,
        [&window] { quitOnSignal(&window); });
    KeyboardHandler keys(close);
    keys.install();
    fireAndForget(startUp(&window, tray.get(), &instance), QStringLiteral("startUp"));
    return app.exec();
}
