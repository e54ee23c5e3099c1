/*
 * Carries a quit request from where the system delivers it to the event loop. On Unix the handler
 * writes the signal number as one byte into a socket pair; its read end wakes a notifier, and
 * readPending() then emits quitRequested(). On Windows the console handler queues the emission to
 * the watcher's thread instead. The first call of instance() builds the watcher and installs the
 * handlers.
 */
#include "util/quit_signal_watcher.h"

#include "util/app_log.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace
{

#ifdef Q_OS_WIN
BOOL WINAPI onConsoleControl(DWORD type)
{
    switch (type) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
        // This runs on a thread of the system's; the quit belongs to the event loop.
        QMetaObject::invokeMethod(
            &QuitSignalWatcher::instance(), [type] { Q_EMIT QuitSignalWatcher::instance().quitRequested(int(type)); },
            Qt::QueuedConnection);
        return TRUE;
    default: return FALSE;
    }
}
#else
// The write end of the pipe from the signal handler to the event loop. A handler may only
// make async-signal-safe calls: write() is one, emitting a Qt signal is not.
int signalWriteFd = -1;

void onSignal(int number)
{
    // write() may change errno while the interrupted code is about to read it, so the old value is
    // put back.
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(number);
    [[maybe_unused]] const ssize_t written = ::write(signalWriteFd, &byte, 1);
    errno = saved;
}
#endif

} // namespace

QuitSignalWatcher &QuitSignalWatcher::instance()
{
    // Never deleted, so it still exists for a request that comes in while the process exits.
    static QuitSignalWatcher *watcher = new QuitSignalWatcher;
    return *watcher;
}

QuitSignalWatcher::QuitSignalWatcher()
{
    install();
}

void QuitSignalWatcher::install()
{
#ifdef Q_OS_WIN
    SetConsoleCtrlHandler(onConsoleControl, TRUE);
#else
    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, fds) != 0) {
        appLogError(QStringLiteral("Cannot watch for quit signals: socketpair failed (errno %1)").arg(errno));
        return;
    }
    // Set before the sigaction() calls below: with -1 still in place the handler's write would
    // fail and the request be lost.
    signalWriteFd = fds[0];
    m_readFd = fds[1];
    auto *notifier = new QSocketNotifier(m_readFd, QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, &QuitSignalWatcher::readPending);
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int number : { SIGTERM, SIGINT, SIGHUP })
        ::sigaction(number, &action, nullptr);
#endif
}

void QuitSignalWatcher::readPending()
{
#ifndef Q_OS_WIN
    unsigned char bytes[16];
    ssize_t count;
    // Reads until the socket is empty. It is non-blocking, so the last read() fails at once
    // instead of stalling the event loop.
    while ((count = ::read(m_readFd, bytes, sizeof bytes)) > 0) {
        for (ssize_t i = 0; i < count; ++i) {
            appLogInfo(QStringLiteral("Received signal %1: quitting").arg(int(bytes[i])));
            Q_EMIT quitRequested(int(bytes[i]));
        }
    }
#endif
}
