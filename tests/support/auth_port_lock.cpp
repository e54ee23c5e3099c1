#include "support/auth_port_lock.h"

#include <QDir>
#include <QTcpSocket>

AuthPortLock::AuthPortLock()
    : m_lock(QDir::tempPath() + QStringLiteral("/tarnwick-test-auth-port-53682.lock"))
{
    // A test holding it runs for seconds; a crashed holder's lock goes stale.
    m_lock.setStaleLockTime(300000);
    m_lock.tryLock(240000);
}

bool AuthPortLock::portListens()
{
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), kPort);
    return socket.waitForConnected(200);
}
