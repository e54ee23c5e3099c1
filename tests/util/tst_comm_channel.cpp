/*
 * Tests the local socket channel between the main window's CommServer and the CommClient of each
 * child window. init() starts a new server for every test and data row, and its hooks report back
 * through the members of the test class. Clients from makeClient() sign in with the shared key,
 * while RawPeer sends handwritten lines to play strangers, silent windows or a second start of the
 * program. Most checks poll, because messages move only while the event loop runs. The last test
 * floods the server from a separate process under a tight descriptor limit.
 */
#include "support/log_capture.h"
#include "util/comm_client.h"
#include "util/comm_server.h"

#include <QDir>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <QCoroTask>

#include <algorithm>
#include <vector>

#include <sys/resource.h>

using namespace std::chrono_literals;

static const QString kKey = QStringLiteral("k3yk3yk3yk3yk3yk3yk3yk3yk3yk3yAB");

// A raw peer: what any local program could send to the channel.
struct RawPeer {
    QTcpSocket socket;
    // Everything the server has sent so far; it grows only while events are handled, so tests poll
    // it.
    QByteArray received;
    explicit RawPeer(int port)
    {
        // The handler captures this, so a peer must stay at its address. It is connected before
        // the socket, so no early bytes are missed.
        QObject::connect(&socket, &QTcpSocket::readyRead, [this] { received += socket.readAll(); });
        socket.connectToHost(QHostAddress::LocalHost, quint16(port));
        socket.waitForConnected(2000);
    }
    // Adds no line end: the caller supplies the newline, or leaves it out on purpose to send an
    // unfinished line.
    void send(const QByteArray &line)
    {
        socket.write(line);
        socket.flush();
    }
};

class TestCommChannel : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void rejectsStrangers_data();
    void rejectsStrangers();
    void unauthenticatedConnectionTimesOut();
    void overlongLineDropsConnection();
    void countsVisibleWindows();
    void asksEachClientForRunningJobs();
    void silentClientAnswersUnknown();
    void secondQuestionWhileOneIsPendingThrows();
    void activateAppFromSecondStart();
    void movesToNextFreePort();
    void clientEndsOnTerminateAndAuthFailure_data();
    void clientEndsOnTerminateAndAuthFailure();
    void clientGivesUpAfterTenRetries();
    void strangersBeyondTheBound_data();
    void strangersBeyondTheBound();
    void floodFromAnotherProcessLeavesTheChannelAnswering();

private:
    std::unique_ptr<CommClient> makeClient(int windowId, QString jobsAnswer = QStringLiteral("no"));

    std::unique_ptr<CommServer> m_server;
    // Read by the server's hook at the moment of the question, so a test can change it while the
    // server runs.
    bool m_mainVisible = true;
    int m_activations = 0;
    // Exit codes that clients asked for, recorded in place of ending the test process.
    QList<int> m_exitCodes;
};

// Resets the members as well as the server, since QTest uses one object for all tests.
void TestCommChannel::init()
{
    m_mainVisible = true;
    m_activations = 0;
    m_exitCodes.clear();
    // Port 0 leaves the choice to the system, so tests ask port() for the real number.
    m_server = std::make_unique<CommServer>(
        0, kKey, CommServer::Hooks { [this] { ++m_activations; }, [this] { return m_mainVisible; } });
    // Sets how long a question to a silent client takes to become "unknown"; tests that wait for
    // that answer last at least this long.
    m_server->timeouts().answer = 300ms;
    m_server->timeouts().authentication = 2000ms;
    QVERIFY(m_server->start());
}

// Ends the server while the members its hooks use still exist. Clients are locals of the tests and
// are already gone by then.
void TestCommChannel::cleanup()
{
    m_server.reset();
}

// The answer is captured by value, as the hook outlives this call. The server must be started
// first, because the client is given its port.
std::unique_ptr<CommClient> TestCommChannel::makeClient(int windowId, QString jobsAnswer)
{
    CommClient::Hooks hooks;
    hooks.hasJobsRunning = [jobsAnswer] { return jobsAnswer; };
    hooks.exitProcess = [this](int code) { m_exitCodes.append(code); };
    auto client = std::make_unique<CommClient>(m_server->port(), windowId, hooks);
    client->timeouts().retryDelay = 20ms;
    return client;
}

void TestCommChannel::rejectsStrangers_data()
{
    QTest::addColumn<QByteArray>("first");
    QTest::newRow("wrong key") << QByteArray("auth_key:1:wrong\n");
    // Guards against a comparison that stops at the length of the shorter key.
    QTest::newRow("key with a prefix of the right one")
        << (QByteArray("auth_key:1:") + kKey.left(10).toLatin1() + "\n");
    QTest::newRow("window id not a number") << (QByteArray("auth_key:x:") + kKey.toLatin1() + "\n");
    // The key itself is right here; the extra part alone must be enough for a refusal.
    QTest::newRow("four parts") << (QByteArray("auth_key:1:") + kKey.toLatin1() + ":x\n");
    QTest::newRow("a question before authenticating") << QByteArray("visible_window_count\n");
}

void TestCommChannel::rejectsStrangers()
{
    QFETCH(QByteArray, first);
    LogCapture log;
    RawPeer peer(m_server->port());
    peer.send(first);
    QTRY_COMPARE(peer.received, QByteArray("auth_failed\n"));
    QTRY_COMPARE(peer.socket.state(), QAbstractSocket::UnconnectedState);
    // The 1 is not the window id from the message: two rows send no valid id and still get this
    // text.
    QVERIFY(log.contains(QStringLiteral("Child window 1 failed authentication")));
    QVERIFY(m_server->getClients().isEmpty());
    // Not even a failed sign-in with the right key in it may put the key into the log.
    QVERIFY(!log.mentions(kKey));
}

// The peer stays silent, so only the timer can end the connection. The limit is shortened before
// the peer connects, so that it applies to this connection.
void TestCommChannel::unauthenticatedConnectionTimesOut()
{
    m_server->timeouts().authentication = 100ms;
    RawPeer peer(m_server->port());
    QTRY_COMPARE(peer.socket.state(), QAbstractSocket::UnconnectedState);
    QCOMPARE(peer.received, QByteArray("auth_failed\n"));
}

// Client 3 is there to show that only the offender is dropped: the count goes from 2 back to 1.
void TestCommChannel::overlongLineDropsConnection()
{
    auto client = makeClient(3);
    client->connect(kKey);
    QTRY_COMPARE(m_server->getClients().size(), 1);
    RawPeer peer(m_server->port());
    peer.send("auth_key:4:" + kKey.toLatin1() + "\n");
    QTRY_COMPARE(m_server->getClients().size(), 2);
    // There is no newline in these 5000 bytes, so the server has to act on the length and cannot
    // wait for the line to end. Having signed in does not exempt the peer.
    peer.send(QByteArray(5000, 'x'));
    QTRY_COMPARE(peer.socket.state(), QAbstractSocket::UnconnectedState);
    QCOMPARE(m_server->getClients().size(), 1);
}

// Two clients and the visible main window make 3. With the main window hidden the same question
// gives 2, so the value is worked out for each question.
void TestCommChannel::countsVisibleWindows()
{
    auto a = makeClient(1);
    auto b = makeClient(2);
    a->connect(kKey);
    b->connect(kKey);
    QTRY_COMPARE(m_server->getClients().size(), 2);
    QCOMPARE(QCoro::waitFor(a->sendMessageAndReceiveResponse()), QStringLiteral("3"));
    m_mainVisible = false;
    QCOMPARE(QCoro::waitFor(b->sendMessageAndReceiveResponse()), QStringLiteral("2"));
}

void TestCommChannel::asksEachClientForRunningJobs()
{
    auto busy = makeClient(1, QStringLiteral("yes"));
    auto idle = makeClient(2, QStringLiteral("no"));
    busy->connect(kKey);
    idle->connect(kKey);
    QTRY_COMPARE(m_server->getClients().size(), 2);
    // Relies on the list keeping the order of sign-in: the busy client connected first and must be
    // at index 0.
    const QList<int> clients = m_server->getClients();
    QCOMPARE(QCoro::waitFor(m_server->sendMessageAndReceiveResponse(clients[0])), QStringLiteral("yes"));
    QCOMPARE(QCoro::waitFor(m_server->sendMessageAndReceiveResponse(clients[1])), QStringLiteral("no"));
}

void TestCommChannel::silentClientAnswersUnknown()
{
    RawPeer silent(m_server->port());
    silent.send("auth_key:7:" + kKey.toLatin1() + "\n");
    QTRY_COMPARE(m_server->getClients().size(), 1);
    // The server addresses clients by this connection number, not by the window id 7 sent above.
    const int connection = m_server->getClients().first();
    // A message that crosses the question is no answer to it.
    silent.send("child_closing:7\n");
    QCOMPARE(QCoro::waitFor(m_server->sendMessageAndReceiveResponse(connection)), QStringLiteral("unknown"));
    // Shows that the question did reach the peer, so "unknown" came from its silence.
    QVERIFY(silent.received.contains("has_jobs_running\n"));
}

void TestCommChannel::secondQuestionWhileOneIsPendingThrows()
{
    RawPeer silent(m_server->port());
    silent.send("auth_key:7:" + kKey.toLatin1() + "\n");
    QTRY_COMPARE(m_server->getClients().size(), 1);
    const int connection = m_server->getClients().first();
    // Left pending on purpose: the peer never answers, so this question is still open when the
    // second is asked.
    auto first = m_server->sendMessageAndReceiveResponse(connection);
    QString error;
    // The exception is caught inside the coroutine and its text passed out through the reference,
    // which must outlive the wait.
    QCoro::waitFor([](CommServer *server, int c, QString &out) -> QCoro::Task<> {
        try {
            co_await server->sendMessageAndReceiveResponse(c);
        } catch (const std::runtime_error &e) {
            out = QString::fromUtf8(e.what());
        }
    }(m_server.get(), connection, error));
    QCOMPARE(error, QStringLiteral("A pending response already exists for client %1").arg(connection));
    // The refused second question must not disturb the first, which still runs into its own
    // timeout.
    QCOMPARE(QCoro::waitFor(first), QStringLiteral("unknown"));
    QCoro::waitFor([](CommServer *server, QString &out) -> QCoro::Task<> {
        try {
            co_await server->sendMessageAndReceiveResponse(99);
        } catch (const std::runtime_error &e) {
            out = QString::fromUtf8(e.what());
        }
    }(m_server.get(), error));
    QCOMPARE(error, QStringLiteral("Client 99 not found"));
}

// A second start may activate the program without a key. The server calls its own hook and tells
// the signed-in window, then closes the connection without signing it in, so the client count
// stays 1.
void TestCommChannel::activateAppFromSecondStart()
{
    bool shown = false;
    CommClient::Hooks hooks;
    hooks.showWindow = [&shown] { shown = true; };
    CommClient client(m_server->port(), 1, hooks);
    client.connect(kKey);
    QTRY_COMPARE(m_server->getClients().size(), 1);

    RawPeer secondStart(m_server->port());
    secondStart.send("activate_app\n");
    QTRY_COMPARE(m_activations, 1);
    QTRY_VERIFY(shown);
    QTRY_COMPARE(secondStart.socket.state(), QAbstractSocket::UnconnectedState);
    QVERIFY(secondStart.received.isEmpty()); // never broadcast to
    QCOMPARE(m_server->getClients().size(), 1);
}

void TestCommChannel::movesToNextFreePort()
{
    QTcpServer taken;
    QVERIFY(taken.listen(QHostAddress::LocalHost, 0));
    CommServer server(taken.serverPort(), kKey, {});
    QSignalSpy started(&server, &CommServer::started);
    QVERIFY(server.start());
    // With port 40000 taken, for example, 40001 to 40010 would be accepted.
    QVERIFY(server.port() > taken.serverPort() && server.port() <= taken.serverPort() + 10);
    // Listeners must learn the port really in use, not the one asked for.
    QCOMPARE(started.first().first().toInt(), server.port());
}

void TestCommChannel::clientEndsOnTerminateAndAuthFailure_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("broadcast");
    QTest::addColumn<int>("exitCode");
    // An orderly end gives exit code 0, a refused key gives 1.
    QTest::newRow("terminate") << kKey << "terminate" << 0;
    QTest::newRow("wrong key") << "wrong"
                               << "" << 1;
}

void TestCommChannel::clientEndsOnTerminateAndAuthFailure()
{
    QFETCH(QString, key);
    QFETCH(QString, broadcast);
    QFETCH(int, exitCode);
    auto client = makeClient(5);
    client->connect(key);
    // An empty text means no broadcast. Otherwise the client must be signed in first, because a
    // broadcast sent earlier would not reach it.
    if (!broadcast.isEmpty()) {
        QTRY_COMPARE(m_server->getClients().size(), 1);
        m_server->broadcastMessage(broadcast);
    }
    QTRY_COMPARE(m_exitCodes, QList<int> { exitCode });
}

void TestCommChannel::clientGivesUpAfterTenRetries()
{
    // Listening briefly and closing again yields a port number on which nothing answers, so each
    // attempt is refused quickly.
    QTcpServer closed;
    closed.listen(QHostAddress::LocalHost, 0);
    const int port = closed.serverPort();
    closed.close();
    LogCapture log;
    int gaveUp = 0;
    CommClient::Hooks hooks;
    hooks.gaveUp = [&gaveUp] { ++gaveUp; };
    CommClient client(port, 1, hooks);
    client.timeouts().retryDelay = 5ms;
    client.connect(kKey);
    QTRY_COMPARE(gaveUp, 1);
    // One warning per retry. The 5 ms delay is printed in whole seconds, which is why the text
    // below says 0 seconds.
    QCOMPARE(log.messages(QStringLiteral("warning")).size(), 10);
    QVERIFY(log.contains(QStringLiteral("Failed to connect to server after 10 attempts. Exiting...")));
    QVERIFY(log.contains(QStringLiteral("Retrying connection to main window in 0 seconds... (Attempt 10/10)")));
    // After giving up the counter is back at zero, so a later connect() would have its full ten
    // attempts.
    QCOMPARE(client.retryCount(), 0);
}

void TestCommChannel::strangersBeyondTheBound_data()
{
    QTest::addColumn<int>("graceMs");
    QTest::addColumn<bool>("oldestGo");
    // With no grace at all, each stranger may be pushed out as soon as a newer one needs the
    // place.
    QTest::newRow("their time to sign in over: the oldest go") << 0 << true;
    // A minute is far longer than the test takes, so no stranger loses its place and the late ones
    // are turned away.
    QTest::newRow("all within their time to sign in: the newest are refused") << 60000 << false;
}

// Opens eight connections more than the server keeps unsigned. With a bound of N, the first row
// must lose indexes 0 to 7 and keep 8 to N + 7; the second must lose N to N + 7 and keep 0 to N -
// 1.
void TestCommChannel::strangersBeyondTheBound()
{
    QFETCH(int, graceMs);
    QFETCH(bool, oldestGo);
    m_server->timeouts().strangerGrace = std::chrono::milliseconds(graceMs);
    auto member = makeClient(1);
    member->connect(kKey);
    QTRY_COMPARE(m_server->getClients().size(), 1);
    constexpr int kExtra = 8;
    std::vector<std::unique_ptr<RawPeer>> strangers;
    for (int i = 0; i < CommServer::kMaxStrangers + kExtra; ++i)
        strangers.push_back(std::make_unique<RawPeer>(m_server->port()));
    const auto unconnected = [](const std::unique_ptr<RawPeer> &peer) {
        return peer->socket.state() == QAbstractSocket::UnconnectedState;
    };
    const auto dropped = oldestGo ? strangers.begin() : strangers.end() - kExtra;
    QTRY_VERIFY(std::all_of(dropped, dropped + kExtra, unconnected));
    const auto kept = oldestGo ? strangers.begin() + kExtra : strangers.begin();
    // Checked after the poll above, which has given the server time to drop the extra ones; the
    // kept range covers all the others.
    QVERIFY(std::none_of(kept, kept + CommServer::kMaxStrangers, unconnected));
    // The signed-in window is never one of them.
    QCOMPARE(m_server->getClients().size(), 1);
    // The main window plus the member make 2: strangers are not counted as windows.
    QCOMPARE(QCoro::waitFor(member->sendMessageAndReceiveResponse()), QStringLiteral("2"));
}

void TestCommChannel::floodFromAnotherProcessLeavesTheChannelAnswering()
{
    // The process may open only a few descriptors more than it holds now, fewer than the
    // connections it keeps unsigned: accepting fails with "too many open files" during the flood.
    struct rlimit original {
    };
    QCOMPARE(::getrlimit(RLIMIT_NOFILE, &original), 0);
    // The limit holds for the whole process, and a failed check returns early, so the old value is
    // put back on every way out.
    const auto restore = qScopeGuard([&original] { ::setrlimit(RLIMIT_NOFILE, &original); });
    struct rlimit tight = original;
    // Each entry of /proc/self/fd is one open descriptor. They are links to sockets and pipes,
    // which QDir lists only with the System filter.
    tight.rlim_cur = rlim_t(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::NoDotAndDotDot | QDir::System).size()
        + CommServer::kMaxStrangers / 2);
    m_server->timeouts().acceptPause = 20ms;

    LogCapture log;
    QProcess flood;
    flood.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    flood.start(QStringLiteral(TARNWICK_CHANNEL_FLOOD_PATH),
        { QString::number(m_server->port()), QStringLiteral("3000"), QStringLiteral("1500") });
    QVERIFY(flood.waitForStarted(5000));
    // Lowered only once the child is running: starting it needs descriptors here, and a child
    // started later would inherit the tight limit.
    QCOMPARE(::setrlimit(RLIMIT_NOFILE, &tight), 0);
    // Polling keeps this process's event loop turning, so the server goes on accepting during the
    // flood. A blocking wait would stop it.
    QTRY_VERIFY_WITH_TIMEOUT(flood.canReadLine(), 20000);
    const QByteArray flooded = flood.readLine().trimmed();
    // The second word of the line must be a number above four times the bound. value(1) gives an
    // empty text when the word is missing, which reads as 0 and fails the check.
    QVERIFY2(flooded.split(' ').value(1).toInt() > 4 * CommServer::kMaxStrangers, flooded.constData());
    QVERIFY(flood.waitForFinished(20000));
    QCOMPARE(flood.exitCode(), 0);
    // The client below lives in this process and needs descriptors of its own.
    QCOMPARE(::setrlimit(RLIMIT_NOFILE, &original), 0);

    // Once the flood is over, a client window joins and a second start is heard.
    bool shown = false;
    CommClient::Hooks hooks;
    hooks.showWindow = [&shown] { shown = true; };
    CommClient client(m_server->port(), 1, hooks);
    client.timeouts().retryDelay = 1000ms; // the flood's last connections may still be arriving
    client.connect(kKey);
    QTRY_COMPARE_WITH_TIMEOUT(m_server->getClients().size(), 1, 20000);
    RawPeer secondStart(m_server->port());
    secondStart.send("activate_app\n");
    QTRY_COMPARE(m_activations, 1);
    QTRY_VERIFY(shown);
    // Proves that accepting really failed during the flood; without this the test could pass
    // without ever reaching the limit.
    QVERIFY(log.mentions(QStringLiteral("The window channel could not accept a connection")));
}

QTEST_GUILESS_MAIN(TestCommChannel)
#include "tst_comm_channel.moc"
