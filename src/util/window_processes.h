#pragma once

#include <QString>

#include <QCoroTask>

// Starting further window processes and handing a second start over to the running
// main window.
namespace windowProcesses
{

// Starts this executable as client window `windowId` on the channel `port`. Detached: a
// window started by another client window must outlive the one that started it. The key
// goes in the environment; extraEnvironment adds the embedded credential where no secret
// service keeps it. False (and a log line) when the process could not be started.
bool launchStandaloneWindow(
    const QString &flag, int windowId, int port, const QString &key, const QStringList &extraEnvironment = {});

// The next client-window id of this process: 1, 2, …
int takeNextClientWindowId();

// Sends "activate_app" to the main window's channel on `port` (127.0.0.1). True when it
// was delivered.
QCoro::Task<bool> activateCurrentApp(int port);

} // namespace windowProcesses
