#pragma once

#include <QString>

#include <QCoroTask>

#include <functional>

class CommServer;

// Quitting the whole application from the main window: asks whether jobs run here and
// then in each client window, confirms with the user when they do, ends the client
// windows and, when "qelto.killRcloneWithApp" says so, the embedded engine.
struct QuitHooks {
    std::function<bool()> jobsRunningHere; // the running-jobs list is not empty
    // The engine moves files for someone (a window the channel cannot reach, another
    // program): asked only before the engine would be ended.
    std::function<QCoro::Task<bool>()> engineTransferring;
    std::function<QCoro::Task<bool>(QString message)> confirm; // true: go ahead
    std::function<QCoro::Task<>()> killEngine;
    std::function<void(int exitCode)> exitProcess;
};

// The hooks of the running application: the running-jobs list, the shared confirmation,
// RcloneManager::kill and ending the event loop.
QuitHooks defaultQuitHooks();

// True when the quit went ahead. A question to a client window that fails is logged and
// skipped; a silent window counts as "unknown" after the channel's answer time-out.
QCoro::Task<bool> processMainAppQuit(CommServer *server, QuitHooks hooks);
