/*
 * Waits for one process to exit and signals it once. watch() prefers a pidfd or a process handle
 * tied to a notifier and falls back to a polling timer; each path ends in report(). A pid of 0
 * means that nothing is watched.
 */
#include "controller/engine_life_watch.h"

#include "controller/engine_process.h"

#include <QSocketNotifier>
#include <QTimer>

#ifdef Q_OS_WIN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <QWinEventNotifier>

#include <windows.h>
#endif

#ifdef Q_OS_LINUX
#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

EngineLifeWatch::EngineLifeWatch(std::chrono::milliseconds pollInterval, QObject *parent)
    : QObject(parent)
    , m_pollInterval(pollInterval)
{
}

EngineLifeWatch::~EngineLifeWatch()
{
    stop();
}

void EngineLifeWatch::watch(qint64 pid)
{
    stop();
    if (pid <= 0)
        return;
    m_pid = pid;
#if defined(Q_OS_LINUX) && defined(SYS_pidfd_open)
    m_pidFd = int(syscall(SYS_pidfd_open, pid_t(pid), 0));
    if (m_pidFd >= 0) {
        m_notifier = new QSocketNotifier(qintptr(m_pidFd), QSocketNotifier::Read, this);
        connect(m_notifier, &QSocketNotifier::activated, this, &EngineLifeWatch::report);
        return;
    }
#elif defined(Q_OS_WIN)
    m_handle = OpenProcess(SYNCHRONIZE, FALSE, DWORD(pid));
    if (m_handle) {
        m_event = new QWinEventNotifier(m_handle, this);
        connect(m_event, &QWinEventNotifier::activated, this, &EngineLifeWatch::report);
        return;
    }
#endif
    // No handle on the process (an older kernel, or it has ended already): look at it.
    m_timer = new QTimer(this);
    m_timer->setInterval(m_pollInterval);
    connect(m_timer, &QTimer::timeout, this, &EngineLifeWatch::check);
    m_timer->start();
    // A process that ended before the watch began is reported on the next turn of the event loop,
    // not one interval later.
    QTimer::singleShot(0, this, &EngineLifeWatch::check);
}

void EngineLifeWatch::stop()
{
    // The notifier goes before its descriptor is closed, or it would watch a number that the
    // system may hand out again.
    delete m_notifier.data();
    delete m_timer.data();
#ifdef Q_OS_LINUX
    if (m_pidFd >= 0)
        ::close(m_pidFd);
#endif
#ifdef Q_OS_WIN
    delete m_event.data();
    if (m_handle)
        CloseHandle(m_handle);
    m_handle = nullptr;
#endif
    m_pidFd = -1;
    m_pid = 0;
}

bool EngineLifeWatch::hasEnded() const
{
    // Also true after report() or stop(), which leave the pid at 0.
    if (m_pid <= 0)
        return true;
#ifdef Q_OS_LINUX
    if (m_pidFd >= 0) {
        // A pidfd turns readable when its process exits.
        pollfd ended { m_pidFd, POLLIN, 0 };
        return ::poll(&ended, 1, 0) != 0;
    }
#endif
#ifdef Q_OS_WIN
    if (m_handle)
        return WaitForSingleObject(m_handle, 0) != WAIT_TIMEOUT;
#endif
    return !engineProcess::isRunning(m_pid);
}

void EngineLifeWatch::check()
{
    if (m_pid > 0 && !engineProcess::isRunning(m_pid))
        report();
}

void EngineLifeWatch::report()
{
    // stop() sets m_pid to 0, hence the copy. With the state cleared before the signal, a slot may
    // call watch() for a new process.
    const qint64 pid = m_pid;
    stop();
    if (pid > 0)
        Q_EMIT exited(pid);
}
