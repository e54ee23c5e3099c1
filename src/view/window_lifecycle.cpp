/*
 * Handles closing, showing and opening windows that run as separate processes. Window id 0 is the
 * main window, which reaches the others through commServer; any other id is a client, which
 * reaches the main window through commClient. Steps that wait for the user or another process are
 * coroutines.
 */
#include "view/window_lifecycle.h"

#include "controller/rclone_manager.h"
#include "global.h"
#include "l10n/localization_notifier.h"
#include "model/preference_keys.h"
#include "model/preferences.h"
#include "util/app_log.h"
#include "util/comm_client.h"
#include "util/comm_server.h"
#include "util/startup.h"
#include "util/window_processes.h"
#include "view/components/dialog_overlay.h"
#include "view/components/dialogs.h"

#include <QCoreApplication>
#include <QPointer>
#include <QWidget>

#include <exception>

namespace windowLifecycle {

// A client announces its closing and ends its own process. The main window hides while the tray
// icon is shown, and otherwise runs the quit callback if there is one.
void closeWindow(QWidget *window, bool trayShown, std::function<void()> quit)
{
    if (Global::windowId != 0) {
        if (Global::commClient) {
            // Must be sent before the disconnect; window 3 sends "child_closing:3".
            Global::commClient->sendMessage(QStringLiteral("child_closing:%1").arg(Global::windowId));
            Global::commClient->disconnect();
        }
        window->hide();
        QCoreApplication::exit(0);
        return;
    }
    if (!trayShown) {
        if (quit)
            quit();
        return;
    }
    window->hide();
}

void showAllWindow(QWidget *mainWindow)
{
    if (Global::commServer)
        Global::commServer->broadcastMessage(QStringLiteral("show_window"));
    mainWindow->show();
    mainWindow->raise();
    mainWindow->activateWindow();
}

void bringToFront(QWidget *window)
{
    if (!window)
        return;
    // Clears only the minimised bit, so a window that was maximised comes back maximised.
    if (window->isMinimized())
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->activateWindow();
}

QCoro::Task<bool> confirmQuit(QString message)
{
    // A question over a hidden or minimised window would go unseen, so the window comes forward
    // first.
    bringToFront(scaffoldWindow());
    QCoro::Task<bool> asked = showConfirmDialog(std::move(message));
    const bool proceed = co_await std::move(asked);
    co_return proceed;
}

void createClientWindow()
{
    const int id = windowProcesses::takeNextClientWindowId();
    QStringList extra;
    const QProcessEnvironment credential = RcloneManager::instance().clientWindowEnvironment();
    for (const QString &key : credential.keys())
        extra.append(key + QLatin1Char('=') + credential.value(key));
    windowProcesses::launchStandaloneWindow(startup::kClientWindowFlag, id, Global::serverPort,
                                            Global::commClientAuthKey, extra);
}

// The main window looks at its own list of clients, while a client has to ask. Without a
// connection the exception is kept in the task and rises where the caller awaits it.
QCoro::Task<bool> isLastWindow()
{
    if (Global::windowId == 0)
        co_return !Global::commServer || Global::commServer->getClients().isEmpty();
    if (!Global::commClient || !Global::commClient->isConnected())
        throw std::runtime_error("Not connected to the main window");
    const QString count = co_await Global::commClient->sendMessageAndReceiveResponse();
    // Only the exact reply "1" means last; any other text counts as no.
    co_return count == QLatin1String("1");
}

QCoro::Task<> trayNotice()
{
    // Another window's process may have stored the flag in the meantime, so the preferences are
    // synced before reading.
    preferences().sync();
    if (preferences().value(PreferenceKeys::trayAlreadyWarned, false).toBool())
        co_return;
    bool last = false;
    try {
        last = co_await isLastWindow();
    } catch (const std::exception &e) {
        // Not connected, or the question failed: no notice, nothing stored.
        appLogError(QString::fromUtf8(e.what()));
        co_return;
    }
    if (!last)
        co_return;
    const auto texts = localizationProvider().value();
    ConfirmOptions options;
    options.proceedButtonText = QStringLiteral("OK");
    options.showCloseButton = false;
    options.title = texts->appRunningInBackgroundTitle();
    co_await showConfirmDialog(texts->runInBackgroundNotice(), options);
    // Stored only after the dialog ends, whatever the answer, so a process that stops while it is
    // open leaves the notice due again.
    preferences().setValue(PreferenceKeys::trayAlreadyWarned, true);
    preferences().sync();
}

} // namespace windowLifecycle
