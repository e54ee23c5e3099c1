#pragma once

#include <QtGlobal>

#include <QCoroTask>

#include <chrono>

// Control of a detached engine process by its id: the engine outlives the window that
// started it, so there is no QProcess to ask. The real calls on Windows, POSIX elsewhere.
namespace engineProcess
{

// False for an ended process, also for one that has ended but not yet been reaped.
bool isRunning(qint64 pid);
// Asks the process to end (SIGTERM: the engine unmounts first); TerminateProcess on Windows.
void terminate(qint64 pid);
// Ends it at once (SIGKILL; TerminateProcess on Windows).
void forceKill(qint64 pid);
// Polls until the process has ended; false when it still runs after `timeout`.
QCoro::Task<bool> waitForExit(qint64 pid, std::chrono::milliseconds timeout);

} // namespace engineProcess
