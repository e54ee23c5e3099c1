/*
 * Keeps tests that need one fixed local port apart, either with a lock file shared by processes or
 * by moving this process into a network namespace of its own.
 */
#include "support/auth_port_lock.h"

#include <QDir>
#include <QTcpSocket>

#if defined(__linux__)
#include <cstring>

#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

AuthPortLock::AuthPortLock()
    : m_lock(QDir::tempPath() + QStringLiteral("/tarnwick-test-auth-port-53682.lock"))
{
    // A test holding it runs for seconds; a crashed holder's lock goes stale.
    m_lock.setStaleLockTime(300000);
    // Waits up to four minutes, less than the five after which a lock counts as stale; isLocked()
    // tells how it ended.
    m_lock.tryLock(240000);
}

bool AuthPortLock::portListens()
{
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), kPort);
    return socket.waitForConnected(200);
}

bool AuthPortLock::takeOwnNetwork()
{
#if defined(__linux__)
    if (::geteuid() != 0 || ::unshare(CLONE_NEWNET) != 0)
        return false;
    // A new namespace's loopback is down.
    const int socket = ::socket(AF_INET, SOCK_DGRAM, 0);
    if (socket < 0)
        return false;
    ifreq request {};
    // The request starts zeroed and the copy stops one byte short, so the name stays terminated.
    std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
    // The present flags are read first, so that the next call adds to them instead of replacing
    // them.
    bool up = ::ioctl(socket, SIOCGIFFLAGS, &request) == 0;
    request.ifr_flags = short(request.ifr_flags | IFF_UP | IFF_RUNNING);
    up = up && ::ioctl(socket, SIOCSIFFLAGS, &request) == 0;
    ::close(socket);
    return up;
#else
    return false;
#endif
}
