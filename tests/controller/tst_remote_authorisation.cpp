// ctest-labels: engine
#include "controller/api.h"
#include "controller/fetch_remote_list.h"
#include "controller/new_remote_controller.h"
#include "controller/remote_authorisation.h"
#include "controller/remote_creation.h"
#include "controller/selected_connection.h"
#include "support/auth_port_lock.h"
#include "support/fake_engine.h"
#include "support/process_state.h"
#include "support/real_engine.h"
#include "util/app_log.h"
#include "util/json.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <QCoroTask>

#include <memory>

// Before main, while the process has one thread: the engine's sign-in port is then this
// test's alone.
[[maybe_unused]] const bool ownNetwork = AuthPortLock::takeOwnNetwork();

namespace
{

// Only the address and the internal flag vary between the connections the tests build; account use
// is off in all of them. Building one selects nothing and contacts nothing, so it can be passed
// straight to engineRunsOnThisMachine or cancelPendingAuthorisation.
ConnectionInfo connectionAt(const QString &address, bool internal = false)
{
    ConnectionInfo::Fields f;
    f.remoteAddress = address;
    f.isInternal = internal;
    f.useAccount = false;
    return ConnectionInfo(f);
}

// Changes the selection for the whole process and does not put the old one back. The tests that
// need the real engine therefore begin with m_engine.select() instead of relying on what an
// earlier test left.
void select(const ConnectionInfo &connection)
{
    setSelectedConnection(connection);
    API::updateConnectionInfo();
}

// Asks the engine it is given, whichever one is selected. The clean-up test relies on this to look
// into m_engine while the other engine is the selected one.
QStringList remoteNames(const RealEngine &engine)
{
    QStringList names;
    const Json answer = engine.rc(QStringLiteral("config/listremotes"));
    for (const Json &name : answer["remotes"])
        names << QString::fromStdString(name.get<std::string>());
    return names;
}

// Searches the provider list that initTestCase has loaded. An unknown name yields a default item,
// which a caller can recognise by its empty Name.
ProviderItem backendNamed(const QString &name)
{
    for (const ProviderItem &item : NewRemoteController::instance().providers())
        if (item.Name == name)
            return ProviderItem::copy(item);
    return {};
}

// Stands in for whatever else might listen on the authorisation port of this computer.
class PortListener
{
public:
    // Listens on loopback only; if the port is taken, isListening() stays false. The handlers run
    // from the event loop, so the counters move only while a test waits, for example in
    // QTest::qWait or QTRY_COMPARE.
    explicit PortListener(quint16 port)
    {
        m_server.listen(QHostAddress::LocalHost, port);
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            // Several connections may be pending when the signal is handled; the loop takes them
            // until nextPendingConnection() returns null.
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                ++m_connections;
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    socket->readAll();
                    socket->write("HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok");
                    // Closes only after the queued reply has been written, so the client still
                    // receives the two-byte body announced by Content-Length.
                    socket->disconnectFromHost();
                    ++m_answered;
                });
            }
        });
    }
    bool isListening() const { return m_server.isListening(); }
    int connections() const { return m_connections; }
    int answered() const { return m_answered; }

private:
    QTcpServer m_server;
    // Counted on accept, while m_answered is counted after a reply is queued. A connection that
    // sends nothing raises only the first.
    int m_connections = 0;
    int m_answered = 0;
};

} // namespace

// Qt Test runs initTestCase once, then the test slots in order of declaration, with init before
// each test and each data row. The tests share m_engine, the selected connection and the
// authorisation port, so each has to leave the port free and remove the remotes it stored.
class TestRemoteAuthorisation : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init() { appLogger().clearHistory(); }

    void engineOnThisMachine_data();
    void engineOnThisMachine();
    void cancelledSignInLeavesNoHalfMadeRemote();
    void aStoredNameIsNeverCreatedOver();
    void cleanUpStaysOnTheEngineOfTheCreate();
    void refusedCreateOfANewNameLeavesNothing();
    void anotherEnginesSignInIsNotEndedFromHere();
    void newerEngineStopsTheSignInItself_data();
    void newerEngineStopsTheSignInItself();

private:
    RealEngine m_engine;
    // A pointer, so that the lock is taken in initTestCase and not when the test object is
    // constructed; it is then held until that object is destroyed.
    std::unique_ptr<AuthPortLock> m_portLock;
};

// The lock comes before the port check: once it is held, a listening port cannot belong to another
// run that respects the lock. A failure here makes Qt Test skip the test functions.
void TestRemoteAuthorisation::initTestCase()
{
    m_portLock = std::make_unique<AuthPortLock>();
    QVERIFY2(m_portLock->isLocked(), "another test run holds the authorisation port for too long");
    QVERIFY2(!AuthPortLock::portListens(), "something outside the tests listens on port 53682");
    QVERIFY2(m_engine.start(), qPrintable(m_engine.error()));
    m_engine.select();
    // Runs the event loop until the coroutine has finished, which lets a plain slot use its
    // result.
    QCoro::waitFor(NewRemoteController::instance().init());
    QVERIFY(!NewRemoteController::instance().providers().isEmpty());
}

void TestRemoteAuthorisation::engineOnThisMachine_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("internal");
    QTest::addColumn<bool>("here");
    QTest::newRow("embedded") << "http://127.0.0.1:5572" << true << true;
    QTest::newRow("embedded on any address") << "http://10.0.0.2:5572" << true << true;
    QTest::newRow("loopback") << "http://127.0.0.1:5590" << false << true;
    QTest::newRow("loopback range") << "http://127.8.0.1:5572" << false << true;
    QTest::newRow("localhost") << "http://LocalHost:5572" << false << true;
    QTest::newRow("IPv6 loopback") << "http://[::1]:5572" << false << true;
    QTest::newRow("LAN address") << "http://192.168.1.20:5572" << false << false;
    QTest::newRow("host name") << "https://nas.example:5572" << false << false;
    QTest::newRow("name starting like loopback") << "http://127.0.0.1.example:5572" << false << false;
}

void TestRemoteAuthorisation::engineOnThisMachine()
{
    QFETCH(QString, address);
    QFETCH(bool, internal);
    QFETCH(bool, here);
    QCOMPARE(engineRunsOnThisMachine(connectionAt(address, internal)), here);
    // With no connection at all, the answer is false.
    QVERIFY(!engineRunsOnThisMachine(std::nullopt));
}

void TestRemoteAuthorisation::cancelledSignInLeavesNoHalfMadeRemote()
{
    m_engine.select();
    // A listener left from an earlier sign-in would make the later wait for the port succeed
    // before this create has opened it.
    QTRY_VERIFY(!AuthPortLock::portListens());
    ProviderItem drive = backendNamed(QStringLiteral("drive"));
    QVERIFY(!drive.Name.isEmpty());
    bool done = false;
    // Starts as true so that the final check passes only if the coroutine has really stored a
    // failed result.
    bool created = true;
    // The values are parameters, not captures: parameters live in the coroutine frame, while
    // captures would die with the temporary lambda at the end of this statement. The two
    // references point at locals, so the coroutine has to finish before the test returns.
    auto task = [](ProviderItem drive, bool &done, bool &created) -> QCoro::Task<> {
        const RemoteChange change = co_await createRemoteLeavingNothingBroken(QStringLiteral("gd"), drive);
        created = change.done;
        done = true;
    }(drive, done, created);
    // Without a token the engine waits for the browser on the authorisation port, with the
    // remote already written.
    QTRY_VERIFY_WITH_TIMEOUT(AuthPortLock::portListens(), 15000);
    QTRY_VERIFY(remoteNames(m_engine).contains(QStringLiteral("gd")));
    // The create is still suspended, so the cancel below acts on a sign-in that is really waiting.
    QVERIFY(!done);

    const AuthorisationCancel outcome = QCoro::waitFor(cancelPendingAuthorisation(m_engine.connection()));
    QCOMPARE(outcome, AuthorisationCancel::sentToLocalListener);
    QTRY_VERIFY_WITH_TIMEOUT(done, 15000);
    QVERIFY(!created);
    QVERIFY(!remoteNames(m_engine).contains(QStringLiteral("gd")));
    // The application's own remote list must not show the name either, not just the engine's
    // configuration.
    QVERIFY(!fetchRemoteListProvider().getRemoteItem(QStringLiteral("gd")).remoteName.size());
    QTRY_VERIFY(!AuthPortLock::portListens());
}

// config/create replaces a stored remote of the same name: the name is refused before the
// create is sent, and the stored remote stays as it was.
void TestRemoteAuthorisation::aStoredNameIsNeverCreatedOver()
{
    m_engine.select();
    int status = 0;
    // Stored directly through the engine, without the function under test. The alias type differs
    // from the drive type tried next, so an overwrite would show in config/get.
    m_engine.rc(QStringLiteral("config/create"),
        Json { { "name", "keep" }, { "type", "alias" }, { "parameters", { { "remote", "/tmp" } } } }, &status);
    QCOMPARE(status, 200);
    const RemoteChange change = QCoro::waitFor(
        createRemoteLeavingNothingBroken(QStringLiteral("keep"), backendNamed(QStringLiteral("drive"))));
    QVERIFY(!change.done);
    QVERIFY(change.nameTaken);
    // A drive create without a token opens this port, as the cancelled sign-in test shows; a
    // closed port indicates that no sign-in was started.
    QVERIFY(!AuthPortLock::portListens());
    const Json kept = m_engine.rc(QStringLiteral("config/get"), Json { { "name", "keep" } });
    QVERIFY(kept["type"] == Json("alias"));
    QVERIFY(kept["remote"] == Json("/tmp"));
    m_engine.rc(QStringLiteral("config/delete"), Json { { "name", "keep" } });
}

// The user switches to another engine while a sign-in waits: the clean-up of the failed
// create removes the half-made remote of the engine the create went to, never the other
// engine's remote of the same name.
void TestRemoteAuthorisation::cleanUpStaysOnTheEngineOfTheCreate()
{
    RealEngine other;
    QVERIFY2(other.start(), qPrintable(other.error()));
    int status = 0;
    // Both engines get a remote called "gd", but this one is an alias to /srv/other, so its
    // survival can be told from a replacement.
    other.rc(QStringLiteral("config/create"),
        Json { { "name", "gd" }, { "type", "alias" }, { "parameters", { { "remote", "/srv/other" } } } }, &status);
    QCOMPARE(status, 200);

    m_engine.select();
    QTRY_VERIFY(!AuthPortLock::portListens());
    bool done = false;
    auto task = [](ProviderItem drive, bool &done) -> QCoro::Task<> {
        co_await createRemoteLeavingNothingBroken(QStringLiteral("gd"), drive);
        done = true;
    }(backendNamed(QStringLiteral("drive")), done);
    QTRY_VERIFY_WITH_TIMEOUT(AuthPortLock::portListens(), 15000);
    QTRY_VERIFY(remoteNames(m_engine).contains(QStringLiteral("gd")));
    // Switches while the create is suspended. The cancel then names m_engine explicitly, because
    // the selection now points elsewhere.
    other.select();
    QCoro::waitFor(cancelPendingAuthorisation(m_engine.connection()));
    QTRY_VERIFY_WITH_TIMEOUT(done, 15000);
    QVERIFY(!remoteNames(m_engine).contains(QStringLiteral("gd")));
    const Json kept = other.rc(QStringLiteral("config/get"), Json { { "name", "gd" } });
    QVERIFY(kept["remote"] == Json("/srv/other"));
    QTRY_VERIFY(!AuthPortLock::portListens());
    // Selects the shared engine again before the local one is destroyed on return.
    m_engine.select();
}

void TestRemoteAuthorisation::refusedCreateOfANewNameLeavesNothing()
{
    m_engine.select();
    // The engine refuses the name before it writes anything.
    ProviderItem local = backendNamed(QStringLiteral("local"));
    QVERIFY(!QCoro::waitFor(createRemoteLeavingNothingBroken(QStringLiteral("bad name?"), local)));
    QVERIFY(!remoteNames(m_engine).contains(QStringLiteral("bad name?")));
    // The same backend with an acceptable name succeeds, which shows that the refusal above came
    // from the name and not from the backend.
    QVERIFY(QCoro::waitFor(createRemoteLeavingNothingBroken(QStringLiteral("fine"), local)));
    QVERIFY(remoteNames(m_engine).contains(QStringLiteral("fine")));
    m_engine.rc(QStringLiteral("config/delete"), Json { { "name", "fine" } });
}

void TestRemoteAuthorisation::anotherEnginesSignInIsNotEndedFromHere()
{
    // 1.60 has no "config/oauthstop"; the listener stands for whatever runs on this computer.
    m_engine.select();
    PortListener listener(AuthPortLock::kPort);
    QVERIFY(listener.isListening());
    QCOMPARE(QCoro::waitFor(cancelPendingAuthorisation(connectionAt(QStringLiteral("http://192.168.1.20:5572")))),
        AuthorisationCancel::finishOnEngineComputer);
    // Keeps the event loop running so that a stray connection would be accepted and counted;
    // without the wait, zero would prove nothing.
    QTest::qWait(300);
    QCOMPARE(listener.connections(), 0);
    // An engine on this computer is reached there.
    QCOMPARE(QCoro::waitFor(cancelPendingAuthorisation(connectionAt(QStringLiteral("http://127.0.0.1:5599")))),
        AuthorisationCancel::sentToLocalListener);
    QTRY_COMPARE(listener.connections(), 1);
    // Answered before the listener goes: a request cut off unanswered is sent again, and would
    // reach the next case's listener.
    QTRY_COMPARE(listener.answered(), 1);
    QTest::qWait(200);
}

void TestRemoteAuthorisation::newerEngineStopsTheSignInItself_data()
{
    QTest::addColumn<int>("status");
    QTest::newRow("stopped") << 200;
    // An engine with no sign-in running answers 500, and the expected outcome is the same as for
    // 200: nothing is left to stop, so the local port need not be tried.
    QTest::newRow("nothing to stop") << 500;
}

void TestRemoteAuthorisation::newerEngineStopsTheSignInItself()
{
    QFETCH(int, status);
    FakeEngine fake;
    QVERIFY(fake.listen());
    fake.script(QStringLiteral("config/oauthstop"), status,
        status == 200 ? QByteArray("{}") : QByteArray(R"({"error":"no OAuth flow is running","status":500})"));
    select(connectionAt(fake.url()));
    // Occupies the authorisation port to catch a cancel that also goes to the local listener; the
    // count has to stay at 0 through both calls.
    PortListener listener(AuthPortLock::kPort);
    QCOMPARE(
        QCoro::waitFor(cancelPendingAuthorisation(connectionAt(fake.url()))), AuthorisationCancel::stoppedByEngine);
    QCOMPARE(fake.requestsTo(QStringLiteral("config/oauthstop")).size(), 1);
    QCOMPARE(fake.requestsTo(QStringLiteral("config/oauthstop")).first().body, QByteArray("{}"));
    // Also for an engine elsewhere: the engine ends its own sign-in.
    QCOMPARE(QCoro::waitFor(cancelPendingAuthorisation(connectionAt(QStringLiteral("http://192.168.1.20:5572")))),
        AuthorisationCancel::stoppedByEngine);
    QTest::qWait(200);
    QCOMPARE(listener.connections(), 0);
}

// The moc output is included below because the Q_OBJECT class is defined in this source file and
// not in a header.
QTEST_MAIN(TestRemoteAuthorisation)
#include "tst_remote_authorisation.moc"
