#include "support/auth_port_lock.h"

#include <QDir>

AuthPortLock::AuthPortLock()
    : m_lock(QDir::tempPath() + QStringLiteral("/tarnwick-test-auth-port-53682.lock"))
{
    // A test holding it runs for seconds; a crashed holder's lock goes stale.
    m_lock.setStaleLockTime(300000);
    m_lock.tryLock(240000);
}
