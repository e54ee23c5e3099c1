// ctest-labels: engine
// The request path's transport against the real engine and, for what only a scripted
// endpoint can do (time-outs, dropped connections, bodies that break off), the fake one:
// outcomes, log lines and job-state rows, and that connections are kept and reused.
#include "call_test_helpers.h"
#include "controller/api.h"
#include "controller/api_call.h"
#include "controller/api_status_calls.h"
#include "controller/engine_transport.h"
#include "model/file_item.h"
#include "support/fake_engine.h"
#include "support/log_capture.h"
#include "support/process_state.h"
#include "support/real_engine.h"
#include "support/scripted_http_peer.h"
#include "util/heap_reuse.h"
#include "util/json.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QProcess>
#include <QTcpServer>
#include <QTest>
#include <QThread>

#include <QCoroTask>

#include <cstdio>
#include <mutex>
#include <vector>

#include <unistd.h>

using namespace std::chrono_literals;
using namespace testing;
using Outcome = API::EngineReply::Outcome;

class TestEngineTransport : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void keptAliveConnectionsAreReused();
    void concurrentRequestsAllComeBack();
    void callerWaitingInsideItsResumptionHoldsNoReplyBack();
    void realEngineAnswersAndRefuses();
    void onlyTheStartOfTheResponseIsTimed();
    void transportFailures_data();
    void transportFailures();
    void bodyThatBreaksOffIsAnErrorRow();
    void bigListingArrivesWholeAndPadded();
    void aBigAnswerStaysNoLongerThanItsHolder();
    void answerForAThreadThatHasEndedIsDropped();
    void finishObserverIsToldTheEngineShare();
    void requestOpenWhileTheProcessEndsLeavesItAlone();

private:
    RealEngine m_engine;
    std::unique_ptr<FakeEngine> m_fake;
};

void TestEngineTransport::initTestCase()
{
    QVERIFY2(m_engine.start(), qPrintable(m_engine.error()));
}

void TestEngineTransport::init()
{
    m_fake = std::make_unique<FakeEngine>();
    QVERIFY(m_fake->listen());
    clearLogs();
}

void TestEngineTransport::cleanup()
{
    setSelectedConnection(std::nullopt);
    API::updateConnectionInfo();
}

void TestEngineTransport::keptAliveConnectionsAreReused()
{
    m_fake->setKeepAlive(true);
    m_fake->script(QStringLiteral("core/stats"), 200, R"({"bytes":1,"errors":0})");
    selectAddress(m_fake->url());
    for (int i = 0; i < 25; ++i)
        QVERIFY(QCoro::waitFor(API::post(QStringLiteral("core/stats"))).ok());
    QCOMPARE(m_fake->requestsTo(QStringLiteral("core/stats")).size(), 25);
    QCOMPARE(m_fake->connectionCount(), 1);

    // An engine that closes after each answer gets a new connection each time, and every
    // request still succeeds.
    FakeEngine closing;
    QVERIFY(closing.listen());
    closing.script(QStringLiteral("core/stats"), 200, R"({"bytes":1})");
    selectAddress(closing.url());
    for (int i = 0; i < 3; ++i)
        QVERIFY(QCoro::waitFor(API::post(QStringLiteral("core/stats"))).ok());
    QCOMPARE(closing.connectionCount(), 3);
}

void TestEngineTransport::concurrentRequestsAllComeBack()
{
    // Started together, answered in any order, each coroutine gets its own answer.
    m_engine.select();
    std::vector<QCoro::Task<API::EngineReply>> tasks;
    for (int i = 0; i < 40; ++i)
        tasks.push_back(API::post(QStringLiteral("rc/noop"), Json { { "n", i } }));
    for (int i = 0; i < 40; ++i) {
        const API::EngineReply reply = QCoro::waitFor(std::move(tasks[i]));
        QVERIFY(reply.ok());
        QCOMPARE(json::parse(reply.body)["n"].get<int>(), i);
    }
}

// Replies that finish together are resumed from one posted event. A caller that runs an
// event loop of its own when its answer comes (a dialog, waitFor) must not hold back the
// replies that finished after its own.
void TestEngineTransport::callerWaitingInsideItsResumptionHoldsNoReplyBack()
{
    m_engine.select();
    constexpr int kRequests = 40;
    int resumed = 0;
    int resumedWhileWaiting = -1;
    const QString noop = QStringLiteral("rc/noop");
    auto request = [&](int i) -> QCoro::Task<> {
        Json args = Json::object();
        args["n"] = i;
        const API::EngineReply reply = co_await API::post(noop, std::move(args));
        if (!reply.ok())
            co_return;
        if (++resumed > 1)
            co_return;
        QDeadlineTimer deadline(10000);
        while (resumed < kRequests && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        resumedWhileWaiting = resumed;
    };
    std::vector<QCoro::Task<>> tasks;
    for (int i = 0; i < kRequests; ++i)
        tasks.push_back(request(i));
    // Every answer arrives while this thread is busy, so they wait to be resumed together.
    QThread::msleep(1000);
    QTRY_VERIFY_WITH_TIMEOUT(resumedWhileWaiting >= 0, 20000);
    QCOMPARE(resumedWhileWaiting, kRequests);
}

void TestEngineTransport::realEngineAnswersAndRefuses()
{
    m_engine.select();
    const API::EngineReply ok = QCoro::waitFor(API::post(QStringLiteral("core/version")));
    QCOMPARE(ok.outcome, Outcome::ok);
    QCOMPARE(ok.status, 200);
    QVERIFY(json::parse(ok.body).contains("version"));

    // A wrong password: a status, with the engine's plain-text body, not a transport error.
    const API::EngineReply refused = QCoro::waitFor(API::postTo(QUrl(m_engine.url() + QStringLiteral("/core/stats")),
        QStringLiteral("Basic ") + QString::fromLatin1(QByteArray("nobody:wrong").toBase64()), QByteArrayLiteral("{}"),
        {}));
    QCOMPARE(refused.outcome, Outcome::status);
    QCOMPARE(refused.status, 401);
    QVERIFY(refused.body.contains("Unauthorized"));
    QVERIFY(refused.errorText.isEmpty());

    // The call convention's line and row for it.
    LogCapture log;
    auto wrong = m_engine.connection();
    wrong.setPassword(QStringLiteral("nope"));
    setSelectedConnection(wrong);
    API::updateConnectionInfo();
    QCOMPARE(QCoro::waitFor(API::coreStatsJob(1)), StatsItem {});
    QVERIFY2(log.contains(QStringLiteral("Failed to fetch stats. Status Code: 401")),
        qPrintable(log.messages().join(QLatin1Char('\n'))));
}

void TestEngineTransport::onlyTheStartOfTheResponseIsTimed()
{
    const QUrl url(m_fake->url() + QStringLiteral("/core/version"));
    m_fake->script(QStringLiteral("core/version"), 200, R"({"version":"v1"})", 1500);
    const API::EngineReply late
        = QCoro::waitFor(API::postTo(url, QStringLiteral("Basic "), QByteArrayLiteral("{}"), 200ms));
    QCOMPARE(late.outcome, Outcome::error);
    QVERIFY(late.timedOut);
    QCOMPARE(late.errorText, QStringLiteral("Request timed out"));

    // Headers at once and a slow body: the body is not timed.
    m_fake->clearScripts();
    FakeEngine::Response slowBody;
    slowBody.body = R"({"version":"v2"})";
    slowBody.bodyDelayMs = 600;
    m_fake->script(QStringLiteral("core/version"), slowBody);
    const API::EngineReply read
        = QCoro::waitFor(API::postTo(url, QStringLiteral("Basic "), QByteArrayLiteral("{}"), 200ms));
    QCOMPARE(read.outcome, Outcome::ok);
    QCOMPARE(read.body, slowBody.body);
}

void TestEngineTransport::transportFailures_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("dropped connection") << "drop";
    QTest::newRow("nothing listens") << "closed";
    QTest::newRow("no address") << "empty";
}

void TestEngineTransport::transportFailures()
{
    QFETCH(QString, kind);
    QString address = m_fake->url();
    if (kind == QLatin1String("drop")) {
        FakeEngine::Response drop;
        drop.dropConnection = true;
        m_fake->script(QStringLiteral("core/stats"), drop);
    } else if (kind == QLatin1String("closed")) {
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        address = QStringLiteral("http://127.0.0.1:%1").arg(probe.serverPort());
        probe.close();
    } else {
        address.clear();
    }
    selectAddress(address);
    const API::EngineReply reply = QCoro::waitFor(API::post(QStringLiteral("core/stats")));
    QCOMPARE(reply.outcome, Outcome::error);
    QCOMPARE(reply.status, 0);
    QVERIFY(!reply.timedOut);
    QVERIFY(!reply.errorText.isEmpty());

    LogCapture log;
    QCOMPARE(QCoro::waitFor(API::coreStatsJob(7)), StatsItem {});
    QCOMPARE(log.messages(QStringLiteral("error")).size(), 1);
    QVERIFY(log.messages(QStringLiteral("error")).first().startsWith(QLatin1String("coreStatsJob - Error: ")));
}

void TestEngineTransport::bodyThatBreaksOffIsAnErrorRow()
{
    // The status came, the body did not: an error (no half-decoded answer), with the
    // call's exception line and row.
    FakeEngine::Response broken;
    broken.body = R"({"jobid":12345678901234567890})";
    broken.bodyBreaksOffAfter = 8;
    m_fake->script(QStringLiteral("rc/noop"), broken);
    selectAddress(m_fake->url());
    const API::EngineReply reply = QCoro::waitFor(API::post(QStringLiteral("rc/noop")));
    QCOMPARE(reply.outcome, Outcome::error);
    QCOMPARE(reply.status, 200);
    QVERIFY(!reply.errorText.isEmpty());

    LogCapture log;
    const API::CallLog spec { QStringLiteral("Failed to noop"), QStringLiteral("noopJob"), QStringLiteral("Copy") };
    const qint64 id = QCoro::waitFor(API::call<qint64>(QStringLiteral("rc/noop"), Json::object(), spec, qint64(-1),
        [](const Json &j) { return json::integer(j, "jobid"); }));
    QCOMPARE(id, -1);
    QCOMPARE(log.messages(QStringLiteral("error")).size(), 1);
    QVERIFY(log.messages(QStringLiteral("error")).first().startsWith(QLatin1String("noopJob - Error: ")));
    QCOMPARE(rows().first().operationStatus, OperationStatus::exception);
    QCOMPARE(rows().first().jobType, QStringLiteral("Copy"));
}

void TestEngineTransport::bigListingArrivesWholeAndPadded()
{
    // A listing answer of about 20 MB from the real engine (a few hundred thousand bytes
    // per thousand entries): it arrives whole, with the spare bytes that let simdjson
    // decode it in place.
    const QString folder = m_engine.dataDir() + QStringLiteral("/big");
    QDir().mkpath(folder);
    const QString longName(180, QLatin1Char('n'));
    for (int i = 0; i < 60000; ++i) {
        QFile f(folder + QStringLiteral("/%1-%2").arg(i).arg(longName));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    m_engine.select();
    API::EngineReply reply = QCoro::waitFor(API::post(
        QStringLiteral("operations/list"), Json { { "fs", "/" }, { "remote", folder.mid(1).toStdString() } }));
    QCOMPARE(reply.outcome, Outcome::ok);
    QVERIFY2(reply.body.size() > 20 * 1000 * 1000, qPrintable(QString::number(reply.body.size())));
    QVERIFY(reply.body.data_ptr().freeSpaceAtEnd() >= API::kReplyBodyPadding);
    const FileItemList items = decodeFileItemList(reply.body);
    QCOMPARE(items.size(), 60000);
}

namespace
{
qint64 settledResidentBytes()
{
    heapReuse::returnFreedMemory();
    long pages = 0, resident = 0;
    if (FILE *f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return qint64(resident) * sysconf(_SC_PAGESIZE);
}
} // namespace

// With freed memory kept for the next listing, a big answer's bytes still go back to the
// system once the answer is dropped: read on the request thread, they would otherwise
// stay resident at the top of that thread's heap, where no trim reaches.
void TestEngineTransport::aBigAnswerStaysNoLongerThanItsHolder()
{
#if !defined(Q_OS_LINUX)
    QSKIP("Resident memory is read on Linux only");
#endif
    heapReuse::keepFreedMemory();
    const QByteArray big = ScriptedHttpPeer::answer(200, QByteArray(8 * 1024 * 1024, ' ') + "{}");
    const QByteArray small = ScriptedHttpPeer::answer(200, "{}");
    ScriptedHttpPeer peer([&](const ScriptedHttpPeer::Request &request) {
        ScriptedHttpPeer::Answer answer;
        answer.bytes = request.target == "/big" ? big : small;
        return answer;
    });
    QVERIFY(peer.listening());
    const auto post = [&](const char *path) {
        return QCoro::waitFor(API::postTo(QUrl(peer.url() + QLatin1String(path)), QString(), QByteArray("{}"), {}));
    };
    QCOMPARE(post("/small").outcome, Outcome::ok); // the connection and the thread's heap
    const qint64 before = settledResidentBytes();
    {
        const API::EngineReply reply = post("/big");
        QCOMPARE(reply.outcome, Outcome::ok);
        QCOMPARE(reply.body.size(), 8 * 1024 * 1024 + 2);
    }
    const qint64 grown = settledResidentBytes() - before;
    QVERIFY2(grown < 2 * 1024 * 1024, qPrintable(QStringLiteral("%1 bytes still resident").arg(grown)));
}

// The request thread outlives the threads that wait on it, the main thread too while the
// process exits: an answer that comes after its thread has ended is dropped, and the
// transport goes on serving the others.
void TestEngineTransport::answerForAThreadThatHasEndedIsDropped()
{
    const QUrl url(m_fake->url() + QStringLiteral("/core/version"));
    m_fake->script(QStringLiteral("core/version"), 200, R"({"version":"late"})", 400);
    std::unique_ptr<QThread> thread(QThread::create([url] {
        QCoro::Task<API::EngineReply> pending
            = API::postTo(url, QStringLiteral("Basic "), QByteArrayLiteral("{}"), 5000ms);
        Q_UNUSED(pending); // the thread ends while the answer is on its way
    }));
    thread->start();
    QVERIFY(thread->wait(5000));
    QTest::qWait(800); // the answer arrives for the ended thread

    m_fake->clearScripts();
    m_fake->script(QStringLiteral("core/version"), 200, R"({"version":"v3"})");
    const API::EngineReply reply
        = QCoro::waitFor(API::postTo(url, QStringLiteral("Basic "), QByteArrayLiteral("{}"), 5000ms));
    QCOMPARE(reply.outcome, Outcome::ok);
    QCOMPARE(reply.body, QByteArray(R"({"version":"v3"})"));
}

namespace
{
std::mutex g_finishedMutex;
std::vector<std::pair<QByteArray, std::chrono::microseconds>> g_finished;

void noteFinished(const QByteArray &url, std::chrono::microseconds engineTime)
{
    const std::lock_guard lock(g_finishedMutex);
    g_finished.emplace_back(url, engineTime);
}
} // namespace

// The listing benchmarks take what the application adds from this figure: it must be the
// engine's time for that request, not zero and not the caller's whole wait.
void TestEngineTransport::finishObserverIsToldTheEngineShare()
{
    const QUrl url(m_fake->url() + QStringLiteral("/core/version"));
    m_fake->script(QStringLiteral("core/version"), 200, R"({"version":"v1"})", 300);
    API::EngineTransport::setFinishObserver(&noteFinished);
    QElapsedTimer clock;
    clock.start();
    const API::EngineReply reply
        = QCoro::waitFor(API::postTo(url, QStringLiteral("Basic "), QByteArrayLiteral("{}"), std::nullopt));
    const auto waited = std::chrono::microseconds(clock.nsecsElapsed() / 1000);
    API::EngineTransport::setFinishObserver(nullptr);
    QCOMPARE(reply.outcome, Outcome::ok);

    const std::lock_guard lock(g_finishedMutex);
    QCOMPARE(g_finished.size(), size_t(1));
    QCOMPARE(g_finished[0].first, url.toEncoded());
    QVERIFY2(g_finished[0].second >= 300ms && g_finished[0].second <= waited,
        qPrintable(QStringLiteral("%1 us of %2").arg(g_finished[0].second.count()).arg(waited.count())));
}

// The quit ends the engine while requests are open, and they fail as the process ends. The
// transport must be done with them before the process's static objects go: the helper's
// request fails only after they have.
void TestEngineTransport::requestOpenWhileTheProcessEndsLeavesItAlone()
{
#ifndef TARNWICK_EXIT_DURING_REQUEST_PATH
    QSKIP("The helper holds its connection with POSIX sockets");
#else
    QProcess helper;
    helper.start(QStringLiteral(TARNWICK_EXIT_DURING_REQUEST_PATH), {});
    QVERIFY(helper.waitForFinished(30000));
    const QByteArray errors = helper.readAllStandardError();
    QCOMPARE(helper.exitStatus(), QProcess::NormalExit);
    QCOMPARE(helper.exitCode(), 0);
    QVERIFY2(errors.isEmpty(), errors.constData());
#endif
}

QTEST_GUILESS_MAIN(TestEngineTransport)
#include "tst_engine_transport.moc"
