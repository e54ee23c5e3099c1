/*
 * Probes and ends a process known only by its id, keeping no handle between calls. Both ways of
 * ending it share one helper and return without waiting, so a caller that needs the process gone
 * awaits the polling loop, which repeats the probe.
 */
#include "controller/engine_process.h"

#include <QElapsedTimer>
#include <QFile>

#include <QCoroTimer>

#ifdef Q_OS_WIN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <cerrno>
#include <csignal>

#include <sys/types.h>
#endif

namespace engineProcess
{

bool isRunning(qint64 pid)
{
    if (pid <= 0)
        return false;
#ifdef Q_OS_WIN
    HANDLE handle = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, DWORD(pid));
    if (!handle)
        return false;
    const bool running = WaitForSingleObject(handle, 0) == WAIT_TIMEOUT;
    CloseHandle(handle);
    return running;
#else
    // Signal 0 delivers nothing and only tests; EPERM still means the process exists.
    if (::kill(pid_t(pid), 0) != 0 && errno != EPERM)
        return false;
#ifdef Q_OS_LINUX
    // A detached engine is re-parented; where the new parent does not reap it at once, an
    // ended engine lingers as a zombie, which no longer serves anything.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (stat.open(QIODevice::ReadOnly)) {
        const QByteArray text = stat.readAll();
        // The name may itself hold spaces and parentheses: in "7 (a) b) S 1" the last ')' is at 7,
        // the state at 9.
        const qsizetype close = text.lastIndexOf(')');
        if (close >= 0 && close + 2 < text.size()) {
            const char state = text.at(close + 2);
            return state != 'Z' && state != 'X';
        }
    }
#endif
    return true;
#endif
}

static void endProcess(qint64 pid, bool force)
{
    // To kill(), 0 means the caller's own process group and -1 every process it may signal.
    if (pid <= 0)
        return;
#ifdef Q_OS_WIN
    Q_UNUSED(force);
    HANDLE handle = OpenProcess(PROCESS_TERMINATE, FALSE, DWORD(pid));
    if (handle) {
        TerminateProcess(handle, 1);
        CloseHandle(handle);
    }
#else
    ::kill(pid_t(pid), force ? SIGKILL : SIGTERM);
#endif
}

void terminate(qint64 pid)
{
    endProcess(pid, false);
}

void forceKill(qint64 pid)
{
    endProcess(pid, true);
}

QCoro::Task<bool> waitForExit(qint64 pid, std::chrono::milliseconds timeout)
{
    QElapsedTimer clock;
    clock.start();
    while (isRunning(pid)) {
        // Checked after the probe, so even a zero timeout returns true for an ended process.
        if (clock.elapsed() >= timeout.count())
            co_return false;
        co_await QCoro::sleepFor(std::chrono::milliseconds(50));
    }
    co_return true;
}

} // namespace engineProcess
