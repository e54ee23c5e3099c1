#include "util/fire_and_forget.h"
#include "util/next_emission.h"

#include <QCoreApplication>
#include <QTest>

#include <memory>

class TestNextEmission : public QObject
{
    Q_OBJECT
Q_SIGNALS:
    void ping();

private Q_SLOTS:
    void aBurstOfEmissionsResumesTheWaiterOnce();
    void aWaiterInALoopWaitsForEachEmissionAnew();
    void theWaiterRunsFromTheEventLoopNotInsideTheEmission();
    void aSenderAlreadyGoneLetsTheWaiterGoOn();
};

namespace
{

// The counters are shared: a test that fails leaves its waiter behind.
QCoro::Task<> waitOnce(TestNextEmission *sender, std::shared_ptr<int> resumed)
{
    co_await nextEmission(sender, &TestNextEmission::ping);
    ++*resumed;
}

} // namespace

// Two rebuilds applied in one turn of the event loop: the waiter, which ends at its first
// resumption, must not be resumed again from the second emission's queued call.
void TestNextEmission::aBurstOfEmissionsResumesTheWaiterOnce()
{
    const auto resumed = std::make_shared<int>(0);
    fireAndForget(waitOnce(this, resumed), QStringLiteral("waitOnce"));
    Q_EMIT ping();
    Q_EMIT ping();
    Q_EMIT ping();
    QTRY_COMPARE(*resumed, 1);
    // Every queued call has run.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    QCOMPARE(*resumed, 1);
}

void TestNextEmission::aWaiterInALoopWaitsForEachEmissionAnew()
{
    const auto rounds = std::make_shared<int>(0);
    const auto done = std::make_shared<bool>(false);
    auto waiter
        = [](TestNextEmission *sender, std::shared_ptr<int> rounds, std::shared_ptr<bool> done) -> QCoro::Task<> {
        while (*rounds < 2) {
            co_await nextEmission(sender, &TestNextEmission::ping);
            ++*rounds;
        }
        *done = true;
    };
    fireAndForget(waiter(this, rounds, done), QStringLiteral("waiter"));
    // Emitted before the first wait was resumed: they count as one.
    Q_EMIT ping();
    Q_EMIT ping();
    QTRY_COMPARE(*rounds, 1);
    QCoreApplication::sendPostedEvents();
    QCOMPARE(*rounds, 1);
    QVERIFY(!*done);
    Q_EMIT ping();
    QTRY_VERIFY(*done);
    QCOMPARE(*rounds, 2);
}

void TestNextEmission::theWaiterRunsFromTheEventLoopNotInsideTheEmission()
{
    const auto resumed = std::make_shared<int>(0);
    fireAndForget(waitOnce(this, resumed), QStringLiteral("waitOnce"));
    Q_EMIT ping();
    QCOMPARE(*resumed, 0);
    QTRY_COMPARE(*resumed, 1);
}

void TestNextEmission::aSenderAlreadyGoneLetsTheWaiterGoOn()
{
    auto sender = std::make_unique<TestNextEmission>();
    QPointer<TestNextEmission> gone = sender.get();
    sender.reset();
    const auto resumed = std::make_shared<int>(0);
    fireAndForget(waitOnce(gone.data(), resumed), QStringLiteral("waitOnce"));
    QCOMPARE(*resumed, 1);
}

QTEST_GUILESS_MAIN(TestNextEmission)
#include "tst_next_emission.moc"
