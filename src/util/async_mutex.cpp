/*
 * Releases the lock; the flag stays set until the resumed waiter unlocks in turn, so no newcomer
 * gets in between.
 */
#include "util/async_mutex.h"

#include <QCoreApplication>
#include <QMetaObject>

void AsyncMutex::unlock()
{
    if (m_waiters.empty()) {
        m_locked = false;
        return;
    }
    const std::coroutine_handle<> next = m_waiters.front();
    m_waiters.pop_front();
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [next] { next.resume(); }, Qt::QueuedConnection);
}
