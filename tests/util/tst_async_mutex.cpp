/*
 * Pins down the timing rules of AsyncMutex and of fireAndForget(). Coroutines take the lock and
 * write their steps into a shared trace, and the order of the entries shows who ran when.
 * QCoro::waitFor() runs the event loop until a task ends, so sleeping holders and queued waiters
 * move on there.
 */
#include "support/log_capture.h"
#include "util/async_mutex.h"
#include "util/fire_and_forget.h"

#include <QTest>
#include <QTimer>

#include <QCoroTimer>

#include <stdexcept>

using namespace std::chrono_literals;

class TestAsyncMutex : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void freeLockRunsFirstStepAtOnce();
    void waitersRunInArrivalOrder();
    void waiterResumesAfterUnlockerReturns();
    void guardUnlocksOnScopeExit();
    void fireAndForgetLogsEscapedException();
};

// The mutex and trace are references and must outlive the task. The name is taken by value,
// because the coroutine still uses it after the caller's temporary is gone.
static QCoro::Task<> holdFor(AsyncMutex &mutex, QStringList &trace, QString name, std::chrono::milliseconds hold)
{
    // The guard lives in the coroutine frame, so the lock stays held through the sleep and is
    // released when the coroutine ends.
    auto guard = co_await mutex.lock();
    trace << name + QStringLiteral(" in");
    co_await QCoro::sleepFor(hold);
    trace << name + QStringLiteral(" out");
}

void TestAsyncMutex::freeLockRunsFirstStepAtOnce()
{
    AsyncMutex mutex;
    QStringList trace;
    auto task = holdFor(mutex, trace, QStringLiteral("a"), 10ms);
    // Eager start: the step after the free lock ran before the call returned.
    QCOMPARE(trace, QStringList { QStringLiteral("a in") });
    QVERIFY(mutex.isLocked());
    QCoro::waitFor(task);
    QVERIFY(!mutex.isLocked());
}

// a holds the lock while b and c queue up, hence two waiters. Waiting for c first shows that the
// order comes from the queue: c can finish only after a and b, although a holds the lock for 30 ms
// and they need 1 ms each.
void TestAsyncMutex::waitersRunInArrivalOrder()
{
    AsyncMutex mutex;
    QStringList trace;
    auto a = holdFor(mutex, trace, QStringLiteral("a"), 30ms);
    auto b = holdFor(mutex, trace, QStringLiteral("b"), 1ms);
    auto c = holdFor(mutex, trace, QStringLiteral("c"), 1ms);
    QCOMPARE(mutex.waiterCount(), std::size_t(2));
    QCoro::waitFor(c);
    QCoro::waitFor(a);
    QCoro::waitFor(b);
    QCOMPARE(trace, (QStringList { "a in", "a out", "b in", "b out", "c in", "c out" }));
}

// unlock() must not run the waiter inside its own call; otherwise "waiter" would come first in the
// trace and code after an unlock could find its state changed.
void TestAsyncMutex::waiterResumesAfterUnlockerReturns()
{
    AsyncMutex mutex;
    QStringList trace;
    QVERIFY(mutex.tryLock());
    // The arguments are parameters and not captures, since captures would die with this temporary
    // lambda while the coroutine is still suspended.
    auto waiter = [](AsyncMutex &m, QStringList &t) -> QCoro::Task<> {
        auto guard = co_await m.lock();
        t << QStringLiteral("waiter");
    }(mutex, trace);
    mutex.unlock();
    trace << QStringLiteral("unlocker returned");
    QCoro::waitFor(waiter);
    QCOMPARE(trace, (QStringList { "unlocker returned", "waiter" }));
}

void TestAsyncMutex::guardUnlocksOnScopeExit()
{
    AsyncMutex mutex;
    {
        auto task = [](AsyncMutex &m) -> QCoro::Task<> {
            auto guard = co_await m.lock();
            // Suspends once, so the exception is thrown after a resume and not during the first
            // call.
            co_await QCoro::sleepFor(1ms);
            throw std::runtime_error("boom");
        }(mutex);
        // QCoro::waitFor never returns from a task that throws; catch inside.
        bool thrown = false;
        QCoro::waitFor([](QCoro::Task<> t, bool &seen) -> QCoro::Task<> {
            try {
                co_await std::move(t);
            } catch (const std::runtime_error &) {
                seen = true;
            }
        }(std::move(task), thrown));
        QVERIFY(thrown);
    }
    QVERIFY(!mutex.isLocked());
}

void TestAsyncMutex::fireAndForgetLogsEscapedException()
{
    LogCapture log;
    fireAndForget(
        []() -> QCoro::Task<> {
            // By the time the exception is thrown, fireAndForget() has returned and no caller is
            // left to catch it; the log line with the job name is its only trace.
            co_await QCoro::sleepFor(5ms);
            throw std::runtime_error("escaped");
        }(),
        QStringLiteral("backgroundJob"));
    QTRY_VERIFY(log.contains(QStringLiteral("backgroundJob - Error: escaped")));
}

QTEST_GUILESS_MAIN(TestAsyncMutex)
#include "tst_async_mutex.moc"
