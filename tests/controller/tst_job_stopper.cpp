// Stopping engine jobs and waiting for their end, where only a scripted engine can keep a
// job from ending (the real engine's stop is shown by the job manager's forced re-run).
#include "call_test_helpers.h"
#include "controller/job_stopper.h"
#include "support/fake_engine.h"
#include "util/json.h"

#include <QElapsedTimer>
#include <QTest>

using namespace std::chrono_literals;
using namespace testing;

class TestJobStopper : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void endsWhenTheEngineSaysFinished_data();
    void endsWhenTheEngineSaysFinished();
    void givesUpOnAJobThatKeepsRunning();

private:
    std::unique_ptr<FakeEngine> m_fake;
};

void TestJobStopper::init()
{
    m_fake = std::make_unique<FakeEngine>();
    QVERIFY(m_fake->listen());
    selectAddress(m_fake->url());
    m_fake->script(QStringLiteral("job/stop"), 200, "{}");
}

void TestJobStopper::endsWhenTheEngineSaysFinished_data()
{
    QTest::addColumn<QList<QByteArray>>("answers"); // "status body" per job/status ask, the last repeating
    QTest::addColumn<int>("asks");
    QTest::newRow("finished at the second ask")
        << QList<QByteArray> { "200 {\"id\":7,\"finished\":false}", "200 {\"id\":7,\"finished\":true}" } << 2;
    QTest::newRow("the engine no longer knows the job")
        << QList<QByteArray> { "500 {\"error\":\"job not found\"}" } << 1;
    // A failed request says nothing of the job: it is asked again.
    QTest::newRow("a passing failure, then finished")
        << QList<QByteArray> { "500 {\"error\":\"busy\"}", "200 {\"id\":7,\"finished\":true}" } << 2;
}

void TestJobStopper::endsWhenTheEngineSaysFinished()
{
    QFETCH(QList<QByteArray>, answers);
    QFETCH(int, asks);
    for (const QByteArray &answer : answers) {
        const qsizetype blank = answer.indexOf(' ');
        m_fake->script(QStringLiteral("job/status"), answer.left(blank).toInt(), answer.mid(blank + 1));
    }
    const bool ended = QCoro::waitFor(stopEngineJobsAndWait({ 7 }, { .timeout = 5s, .pollInterval = 10ms }));
    QVERIFY(ended);
    QCOMPARE(m_fake->requestsTo(QStringLiteral("job/stop")).size(), 1);
    QCOMPARE(json::parse(m_fake->requestsTo(QStringLiteral("job/stop")).first().body)["jobid"].get<int>(), 7);
    QCOMPARE(m_fake->requestsTo(QStringLiteral("job/status")).size(), asks);
}

void TestJobStopper::givesUpOnAJobThatKeepsRunning()
{
    m_fake->script(QStringLiteral("job/status"), 200, "{\"id\":7,\"finished\":false}");
    QElapsedTimer clock;
    clock.start();
    const bool ended = QCoro::waitFor(stopEngineJobsAndWait({ 7, 8 }, { .timeout = 300ms, .pollInterval = 20ms }));
    QVERIFY(!ended);
    QVERIFY(clock.elapsed() >= 300);
    QCOMPARE(m_fake->requestsTo(QStringLiteral("job/stop")).size(), 2);
}

QTEST_MAIN(TestJobStopper)
#include "tst_job_stopper.moc"
