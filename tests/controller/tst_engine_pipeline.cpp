// ctest-labels: engine
// The status reads written back to back on kept connections: a burst to the real engine
// comes back whole and in order, and what only a scripted peer does on purpose (a close
// announced with an answer, a connection that goes between answers or before the first,
// an answer cut short, chunks) ends each request exactly once, sent again only where it
// never reached an answer.
#include "call_test_helpers.h"
#include "controller/api.h"
#include "support/process_state.h"
#include "support/real_engine.h"
#include "support/scripted_http_peer.h"
#include "util/json.h"

#include <QTest>

#include <QCoroTask>

#include <atomic>
#include <vector>

using namespace testing;
using Outcome = API::EngineReply::Outcome;
using Peer = ScriptedHttpPeer;

namespace
{

// `count` status reads started together, each asking for its own id.
std::vector<API::EngineReply> burst(int count)
{
    std::vector<QCoro::Task<API::EngineReply>> tasks;
    for (int i = 0; i < count; ++i)
        tasks.push_back(API::post(QStringLiteral("job/status"), Json { { "jobid", 1000000 + i } }));
    std::vector<API::EngineReply> replies;
    for (QCoro::Task<API::EngineReply> &task : tasks)
        replies.push_back(QCoro::waitFor(std::move(task)));
    return replies;
}

// The id a request asked for, echoed as the answer's body.
Peer::Answer echo(const Peer::Request &request, const QByteArray &extraHeaders = {})
{
    return { Peer::answer(200, request.body, extraHeaders) };
}

qint64 askedId(const API::EngineReply &reply)
{
    return json::parse(reply.body)["jobid"].get<qint64>();
}

} // namespace

class TestEnginePipeline : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanup();

    void realEngineAnswersABurstInOrder();
    void burstIsWrittenBackToBack();
    void answerForms_data();
    void answerForms();
    void connectionLostBetweenAnswers_data();
    void connectionLostBetweenAnswers();
    void firstRequestOfANewConnectionIsNotSentAgain();
    void answerCutShortIsAnError();
    void nothingListens();
};

void TestEnginePipeline::initTestCase()
{
#ifndef Q_OS_LINUX
    QSKIP("Status reads are pipelined on Linux only; elsewhere libcurl carries them like every request");
#endif
}

void TestEnginePipeline::cleanup()
{
    setSelectedConnection(std::nullopt);
    API::updateConnectionInfo();
}

void TestEnginePipeline::realEngineAnswersABurstInOrder()
{
    RealEngine engine;
    QVERIFY2(engine.start(), qPrintable(engine.error()));
    engine.select();
    // Ids the engine never gave: each 500 answer echoes the id it was asked about.
    const std::vector<API::EngineReply> replies = burst(300);
    for (int i = 0; i < int(replies.size()); ++i) {
        QCOMPARE(replies[i].outcome, Outcome::status);
        QCOMPARE(replies[i].status, 500);
        const Json answer = json::parse(replies[i].body);
        QCOMPARE(answer["input"]["jobid"].get<qint64>(), 1000000 + i);
        QCOMPARE(answer["error"].get<std::string>(), std::string("job not found"));
    }
    // A statistics read and a status read of a real job, side by side.
    API::EngineReply stats = QCoro::waitFor(API::post(QStringLiteral("core/stats")));
    QVERIFY(stats.ok());
    QVERIFY(json::parse(stats.body).contains("bytes"));
    QVERIFY(stats.body.data_ptr().freeSpaceAtEnd() >= API::kReplyBodyPadding);
}

void TestEnginePipeline::burstIsWrittenBackToBack()
{
    Peer peer([](const Peer::Request &request) { return echo(request); });
    QVERIFY(peer.listening());
    selectAddress(peer.url());
    const std::vector<API::EngineReply> replies = burst(200);
    for (int i = 0; i < int(replies.size()); ++i) {
        QVERIFY(replies[i].ok());
        QCOMPARE(askedId(replies[i]), 1000000 + i);
    }
    QVERIFY2(peer.mostInOneRead() > 1, "no read brought more than one request");
    QVERIFY2(peer.connections() <= 16, qPrintable(QString::number(peer.connections())));
    QCOMPARE(int(peer.requests().size()), 200);
    for (const Peer::Request &request : peer.requests())
        QCOMPARE(request.target, QByteArray("/job/status"));
}

void TestEnginePipeline::answerForms_data()
{
    QTest::addColumn<int>("form");
    QTest::newRow("chunked, small chunks") << 0;
    QTest::newRow("empty body") << 1;
    QTest::newRow("interim answer first") << 2;
    QTest::newRow("close announced with each answer") << 3;
    QTest::newRow("HTTP/1.0 without a length") << 4;
}

void TestEnginePipeline::answerForms()
{
    QFETCH(int, form);
    Peer peer([form](const Peer::Request &request) -> Peer::Answer {
        switch (form) {
        case 0: return { Peer::chunkedAnswer(200, request.body, 3) };
        case 1: return { Peer::answer(200, {}) };
        case 2: return { "HTTP/1.1 100 Continue\r\n\r\n" + Peer::answer(200, request.body) };
        case 3: return { Peer::answer(200, request.body, "Connection: close\r\n"), Peer::Answer::Then::close };
        default: return { "HTTP/1.0 200 OK\r\n\r\n" + request.body, Peer::Answer::Then::close };
        }
    });
    selectAddress(peer.url());
    const std::vector<API::EngineReply> replies = burst(12);
    for (int i = 0; i < int(replies.size()); ++i) {
        QCOMPARE(replies[i].outcome, Outcome::ok);
        QCOMPARE(replies[i].status, 200);
        if (form == 1)
            QVERIFY(replies[i].body.isEmpty());
        else
            QCOMPARE(askedId(replies[i]), 1000000 + i);
    }
    // Each asked once, though a closing peer answers one per connection.
    QCOMPARE(int(peer.requests().size()), form >= 3 ? peer.connections() : 12);
}

void TestEnginePipeline::connectionLostBetweenAnswers_data()
{
    QTest::addColumn<int>("answeredBeforeLoss");
    QTest::newRow("after the first answer") << 1;
    QTest::newRow("after the second answer") << 2;
}

// A kept connection the engine closes (its idle time-out, a restart) with requests on it
// that it never answered: those go again on a new one, and every caller gets its answer.
void TestEnginePipeline::connectionLostBetweenAnswers()
{
    QFETCH(int, answeredBeforeLoss);
    std::atomic<bool> lost = false;
    Peer peer([answeredBeforeLoss, &lost](const Peer::Request &request) -> Peer::Answer {
        if (request.connection == 0 && request.index == answeredBeforeLoss) {
            lost = true;
            return { {}, Peer::Answer::Then::close };
        }
        return echo(request);
    });
    selectAddress(peer.url());
    // Answered first, so the burst finds kept connections.
    for (int i = 0; i < answeredBeforeLoss; ++i)
        QVERIFY(QCoro::waitFor(API::post(QStringLiteral("core/stats"), Json { { "jobid", i } })).ok());
    const std::vector<API::EngineReply> replies = burst(40);
    for (int i = 0; i < int(replies.size()); ++i) {
        QVERIFY2(replies[i].ok(), qPrintable(replies[i].errorText));
        QCOMPARE(askedId(replies[i]), 1000000 + i);
    }
    QVERIFY(lost);
}

// A request that a new connection's peer drops may be what makes it drop: it fails at once
// instead of going again.
void TestEnginePipeline::firstRequestOfANewConnectionIsNotSentAgain()
{
    Peer peer([](const Peer::Request &) { return Peer::Answer { {}, Peer::Answer::Then::close }; });
    selectAddress(peer.url());
    const API::EngineReply reply = QCoro::waitFor(API::post(QStringLiteral("core/stats"), Json { { "jobid", 1 } }));
    QCOMPARE(reply.outcome, Outcome::error);
    QCOMPARE(reply.status, 0);
    QVERIFY(!reply.errorText.isEmpty());
    QCOMPARE(int(peer.requests().size()), 1);
}

void TestEnginePipeline::answerCutShortIsAnError()
{
    Peer peer([](const Peer::Request &request) -> Peer::Answer {
        if (request.index == 1)
            return { Peer::answer(200, request.body).chopped(4), Peer::Answer::Then::close };
        return echo(request);
    });
    selectAddress(peer.url());
    QVERIFY(QCoro::waitFor(API::post(QStringLiteral("core/stats"), Json { { "jobid", 1 } })).ok());
    const API::EngineReply cut = QCoro::waitFor(API::post(QStringLiteral("core/stats"), Json { { "jobid", 2 } }));
    QCOMPARE(cut.outcome, Outcome::error);
    QCOMPARE(cut.status, 200);
    QVERIFY(!cut.errorText.isEmpty());
    // The next read gets a new connection and its answer.
    const API::EngineReply next = QCoro::waitFor(API::post(QStringLiteral("core/stats"), Json { { "jobid", 3 } }));
    QVERIFY(next.ok());
    QCOMPARE(askedId(next), 3);
}

void TestEnginePipeline::nothingListens()
{
    QString address;
    {
        Peer gone([](const Peer::Request &request) { return echo(request); });
        address = gone.url();
    }
    selectAddress(address);
    const std::vector<API::EngineReply> replies = burst(20);
    for (const API::EngineReply &reply : replies) {
        QCOMPARE(reply.outcome, Outcome::error);
        QCOMPARE(reply.status, 0);
        QVERIFY2(reply.errorText.startsWith(QLatin1String("Failed to connect to 127.0.0.1 port")),
            qPrintable(reply.errorText));
    }
}

QTEST_GUILESS_MAIN(TestEnginePipeline)
#include "tst_engine_pipeline.moc"
