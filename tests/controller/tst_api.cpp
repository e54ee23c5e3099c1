// ctest-labels: engine
#include "controller/api.h"
#include "controller/api_call.h"
#include "controller/provider/job_state_log_notifier.h"
#include "controller/selected_connection.h"
#include "support/fake_engine.h"
#include "support/log_capture.h"
#include "support/process_state.h"
#include "support/real_engine.h"
#include "util/json.h"

#include <QTest>

#include <QCoroTask>

using namespace std::chrono_literals;

// Runs the version probe and the shared request path against two engines: a real one, started once
// for the class, and a scripted fake made anew for each test. The selection, the shared job rows
// and the timeouts belong to the process, not to a test, so init() and cleanup() put them back.
class TestApi : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void versionProbeAgainstRealEngine();
    void versionProbeWrongPasswordIs401();
    void versionProbeRowOnlyWithHandle();
    void versionProbeWithoutAccountSendsBareBasic();
    void versionProbeFakeAnswers_data();
    void versionProbeFakeAnswers();
    void versionProbeTimesOut();
    void versionProbeGoesToTypedAddress();

    void sharedFrameFollowsSelection();
    void sharedFrameWithoutSelectionFails();
    void callConventionRowsAndLines();
    void bodylessRequestSendsAuthorizationOnly();
    void noCredentialInAnyLogLine();

private:
    RealEngine m_engine;
    // Replaced in init(), so the scripts and recorded requests of one test cannot reach the next.
    std::unique_ptr<FakeEngine> m_fake;
};

void TestApi::initTestCase()
{
    QVERIFY2(m_engine.start(), qPrintable(m_engine.error()));
}

void TestApi::init()
{
    m_fake = std::make_unique<FakeEngine>();
    QVERIFY(m_fake->listen());
    // The shared rows outlive a test, while the tests below count them from zero.
    jobStateLogProvider().clear();
    // versionProbeTimesOut() changes a limit in place, so the defaults are restored before each
    // test.
    API::timeouts() = API::Timeouts {};
}

void TestApi::cleanup()
{
    // sharedFrameWithoutSelectionFails() expects an empty address and empty credentials. The
    // selection is therefore dropped first and updateConnectionInfo() runs after it, the same
    // order as in the tests that select a connection by hand.
    setSelectedConnection(std::nullopt);
    API::updateConnectionInfo();
}

void TestApi::versionProbeAgainstRealEngine()
{
    // The probe reports through the object it is given: besides returning a bool it fills os() and
    // rcloneVersion(), so the test keeps a pointer to read them back.
    auto connection = std::make_shared<ConnectionInfo>(m_engine.connection());
    QVERIFY(QCoro::waitFor(API::getVersion(connection)));
    QCOMPARE(connection->os(), QStringLiteral("linux"));
    // Only the major version is fixed, so the test holds for whichever v1 engine is installed.
    QVERIFY(connection->rcloneVersion().startsWith(QLatin1String("v1.")));
}

void TestApi::versionProbeWrongPasswordIs401()
{
    LogCapture log;
    auto connection = std::make_shared<ConnectionInfo>(m_engine.connection());
    // The probe signs in with the controller's value, the typed one, so changing it is enough for
    // a refusal while the stored password stays right.
    connection->passwordController = QStringLiteral("wrong");
    JobStateLogNotifier rows;
    QVERIFY(!QCoro::waitFor(API::getVersion(connection, &rows)));
    QVERIFY(log.contains(QStringLiteral("Failed to getVersion. Status Code: 401")));
    QCOMPARE(rows.value().size(), 1);
    QCOMPARE(rows.value().first().eventType, QStringLiteral("ERROR"));
    QCOMPARE(rows.value().first().operationStatus, OperationStatus::failed);
    QCOMPARE(rows.value().first().details, QStringLiteral("Status Code: 401"));
    // A refused probe must leave the connection unfilled.
    QVERIFY(connection->os().isEmpty());
}

void TestApi::versionProbeRowOnlyWithHandle()
{
    auto connection = std::make_shared<ConnectionInfo>(m_engine.connection());
    QVERIFY(QCoro::waitFor(API::getVersion(connection)));
    // Without a handle the probe must not fall back to the rows shared by the process.
    QVERIFY(jobStateLogProvider().value().isEmpty());

    JobStateLogNotifier rows;
    QVERIFY(QCoro::waitFor(API::getVersion(connection, &rows)));
    QCOMPARE(rows.value().size(), 1);
    const JobStateLogItem row = rows.value().first();
    QCOMPARE(row.eventType, QStringLiteral("INFO"));
    QCOMPARE(row.jobType, QStringLiteral("getVersion"));
    QCOMPARE(row.operationStatus, OperationStatus::success);
    // On success the details hold the engine's reply itself, where a refusal holds only the status
    // code.
    QVERIFY(row.details.contains(QLatin1String("\"version\"")));
}

void TestApi::versionProbeWithoutAccountSendsBareBasic()
{
    m_fake->script(QStringLiteral("core/version"), 200, R"({"os":"linux","version":"v9"})");
    auto connection = std::make_shared<ConnectionInfo>(ConnectionInfo::Fields { .remoteAddress = m_fake->url(),
        .userName = QStringLiteral("u"),
        .password = QStringLiteral("p"),
        .useAccount = false });
    QVERIFY(QCoro::waitFor(API::getVersion(connection)));
    const auto requests = m_fake->requestsTo(QStringLiteral("core/version"));
    QCOMPARE(requests.size(), 1);
    // With useAccount off, the scheme word goes out without credentials even though a user name
    // and password are set. trimmed() tolerates a space left after the word.
    QCOMPARE(requests.first().header("Authorization").trimmed(), QByteArray("Basic"));
    QCOMPARE(requests.first().header("Content-Type"), QByteArray("application/json"));
    // The probe sends an empty JSON object rather than an empty body, which goes with the
    // Content-Type checked above.
    QCOMPARE(requests.first().body, QByteArray("{}"));
    QCOMPARE(requests.first().method, QStringLiteral("POST"));
}

void TestApi::versionProbeFakeAnswers_data()
{
    // Each row scripts one reply and states what the connection must hold afterwards. An empty
    // logPrefix means that the row makes no check of the log.
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QString>("os");
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("logPrefix");

    QTest::newRow("darwin is stored as macos")
        << 200 << QByteArray(R"({"os":"darwin","version":"v1.66.0"})") << true << "macos"
        << "v1.66.0"
        << "";
    // A missing version is accepted and the probe succeeds; a version of the wrong type, further
    // down, makes it fail.
    QTest::newRow("no version leaves it empty") << 200 << QByteArray(R"({"os":"windows"})") << true << "windows"
                                                << ""
                                                << "";
    QTest::newRow("a reply that is no JSON") << 200 << QByteArray("<html>") << false << ""
                                             << ""
                                             << "testConnection - Error: ";
    QTest::newRow("a JSON list is no object") << 200 << QByteArray("[1,2]") << false << ""
                                              << ""
                                              << "testConnection - Error: ";
    // The os in this reply is valid, yet the expected os is empty: nothing may be stored before
    // the whole reply has been read.
    QTest::newRow("version of the wrong type") << 200 << QByteArray(R"({"os":"linux","version":160})") << false << ""
                                               << ""
                                               << "testConnection - Error: ";
    QTest::newRow("500") << 500 << QByteArray(R"({"error":"boom"})") << false << ""
                         << ""
                         << "Failed to getVersion. Status Code: 500";
}

void TestApi::versionProbeFakeAnswers()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(bool, result);
    QFETCH(QString, os);
    QFETCH(QString, version);
    QFETCH(QString, logPrefix);
    m_fake->script(QStringLiteral("core/version"), status, body);
    LogCapture log;
    auto connection = std::make_shared<ConnectionInfo>(ConnectionInfo::Fields { .remoteAddress = m_fake->url() });
    QCOMPARE(QCoro::waitFor(API::getVersion(connection)), result);
    QCOMPARE(connection->os(), os);
    QCOMPARE(connection->rcloneVersion(), version);
    if (!logPrefix.isEmpty()) {
        QCOMPARE(log.messages(QStringLiteral("error")).size(), 1);
        QVERIFY2(log.messages(QStringLiteral("error")).first().startsWith(logPrefix),
            qPrintable(log.messages().join(QLatin1Char('\n'))));
    }
}

void TestApi::versionProbeTimesOut()
{
    // The probe may wait 200 ms and the scripted reply is held back for 1500 ms, so the limit is
    // reached first with a wide margin on slow machines.
    API::timeouts().versionProbe = 200ms;
    m_fake->script(QStringLiteral("core/version"), 200, R"({"os":"linux","version":"v1"})", 1500);
    LogCapture log;
    JobStateLogNotifier rows;
    auto connection = std::make_shared<ConnectionInfo>(ConnectionInfo::Fields { .remoteAddress = m_fake->url() });
    QVERIFY(!QCoro::waitFor(API::getVersion(connection, &rows)));
    QVERIFY(log.contains(QStringLiteral("getVersion - Error: Request timed out")));
    QCOMPARE(rows.value().size(), 1);
    // In the rows a timeout is told apart from other exceptions by its job type; the log line
    // keeps the plain call name.
    QCOMPARE(rows.value().first().jobType, QStringLiteral("getVersion timed out"));
    QCOMPARE(rows.value().first().operationStatus, OperationStatus::exception);
    QVERIFY(connection->rcloneVersion().isEmpty());
}

void TestApi::versionProbeGoesToTypedAddress()
{
    m_fake->script(QStringLiteral("core/version"), 200, R"({"os":"linux","version":"v2"})");
    auto connection = std::make_shared<ConnectionInfo>(
        ConnectionInfo::Fields { .remoteAddress = QStringLiteral("http://127.0.0.1:1") });
    // The stored address points to port 1 and only the typed one leads to the fake, so a request
    // arriving there proves that the typed address is used.
    connection->remoteAddressController = m_fake->url();
    QVERIFY(QCoro::waitFor(API::getVersion(connection)));
    QCOMPARE(m_fake->requestsTo(QStringLiteral("core/version")).size(), 1);
    QCOMPARE(connection->remoteAddress(), QStringLiteral("http://127.0.0.1:1")); // nothing is stored
}

void TestApi::sharedFrameFollowsSelection()
{
    m_engine.select();
    QCOMPARE(API::serverURL(), m_engine.url());
    // Basic credentials are user, colon and password as UTF-8 bytes, then Base64; u and p, for
    // example, give dTpw.
    const QString expected = QString::fromLatin1((m_engine.user() + ":" + m_engine.password()).toUtf8().toBase64());
    QCOMPARE(API::getCredentials(), expected);
    QCOMPARE(API::headers().value(QStringLiteral("Authorization")), QStringLiteral("Basic ") + expected);
    QCOMPARE(API::headers().value(QStringLiteral("Content-Type")), QStringLiteral("application/json"));

    // rc/noop returns its input, so reading 1 back shows that the body went out and the reply came
    // back whole.
    const API::EngineReply reply = QCoro::waitFor(API::post(QStringLiteral("rc/noop"), Json { { "a", 1 } }));
    QVERIFY(reply.ok());
    QCOMPARE(json::parse(reply.body)["a"].get<int>(), 1);
}

void TestApi::sharedFrameWithoutSelectionFails()
{
    QVERIFY(API::getCredentials().isEmpty());
    QVERIFY(API::serverURL().isEmpty());
    // With nothing selected, the failure must arrive as a value with an outcome and a text. An
    // exception would leave waitFor() and end the test here.
    const API::EngineReply reply = QCoro::waitFor(API::post(QStringLiteral("core/stats")));
    QCOMPARE(reply.outcome, API::EngineReply::Outcome::error);
    QVERIFY(!reply.errorText.isEmpty());
}

void TestApi::callConventionRowsAndLines()
{
    // The three texts end up in different places: the first opens the log line of an HTTP refusal,
    // the second names the operation in an exception's line, and the third is the job type of the
    // row.
    const API::CallLog spec { QStringLiteral("Failed to noop"), QStringLiteral("noopJob"), QStringLiteral("Copy") };
    // Turns the parsed reply into the call's result. The -1 passed next to it in the calls below
    // is what the caller gets when the request or this step fails.
    auto decode = [](const Json &j) { return json::integer(j, "jobid"); };

    // The real engine's 401, a plain-text body, is a failed row, not an exception.
    setSelectedConnection(m_engine.connection());
    auto wrong = m_engine.connection();
    wrong.setPassword(QStringLiteral("nope"));
    setSelectedConnection(wrong);
    API::updateConnectionInfo();
    LogCapture log;
    QCOMPARE(
        QCoro::waitFor(API::call<qint64>(QStringLiteral("rc/noop"), Json { { "jobid", 3 } }, spec, -1, decode)), -1);
    QVERIFY(log.contains(QStringLiteral("Failed to noop. Status Code: 401")));
    QCOMPARE(jobStateLogProvider().value().first().operationStatus, OperationStatus::failed);
    QCOMPARE(jobStateLogProvider().value().first().details, QStringLiteral("Status Code: 401"));

    // Success: the reply as JSON text.
    m_engine.select();
    QCOMPARE(
        QCoro::waitFor(API::call<qint64>(QStringLiteral("rc/noop"), Json { { "jobid", 3 } }, spec, -1, decode)), 3);
    QCOMPARE(jobStateLogProvider().value().first().eventType, QStringLiteral("INFO"));
    QCOMPARE(jobStateLogProvider().value().first().jobType, QStringLiteral("Copy"));
    QCOMPARE(jobStateLogProvider().value().first().details, QStringLiteral("{\"jobid\":3}"));
    QCOMPARE(jobStateLogProvider().value().size(), 2); // newest first, one per request

    // A value of the wrong type is the call's exception, with its operation's line.
    log.clear();
    // rc/noop echoes the text x with HTTP 200, so here it is the decoder that fails, not the
    // request.
    QCOMPARE(
        QCoro::waitFor(API::call<qint64>(QStringLiteral("rc/noop"), Json { { "jobid", "x" } }, spec, -1, decode)), -1);
    QCOMPARE(log.messages(QStringLiteral("error")).size(), 1);
    QVERIFY(log.messages(QStringLiteral("error")).first().startsWith(QLatin1String("noopJob - Error: ")));
    QCOMPARE(jobStateLogProvider().value().first().operationStatus, OperationStatus::exception);
}

void TestApi::bodylessRequestSendsAuthorizationOnly()
{
    setSelectedConnection(ConnectionInfo(ConnectionInfo::Fields {
        .remoteAddress = m_fake->url(), .userName = QStringLiteral("u"), .password = QStringLiteral("p") }));
    API::updateConnectionInfo();
    m_fake->script(QStringLiteral("config/listremotes"), 200, R"({"remotes":[]})");
    // Leaving out the body must also drop its Content-Type, while Authorization still has to go.
    QVERIFY(QCoro::waitFor(API::post(QStringLiteral("config/listremotes"), {}, { .withBody = false })).ok());
    // value(0) gives a default request when none was recorded, so the checks fail instead of
    // reading past the end.
    const auto request = m_fake->requestsTo(QStringLiteral("config/listremotes")).value(0);
    // Base64 of u:p.
    QCOMPARE(request.header("Authorization"), QByteArray("Basic dTpw"));
    QVERIFY(!request.hasHeader("Content-Type"));
    QVERIFY(request.body.isEmpty());
}

void TestApi::noCredentialInAnyLogLine()
{
    LogCapture log;
    auto connection = std::make_shared<ConnectionInfo>(m_engine.connection());
    // Puts the account into the address and aims it at port 1 so that the probe fails. An error
    // line quoting the address in full would then show the password.
    connection->remoteAddressController
        = QStringLiteral("http://%1:%2@127.0.0.1:1").arg(m_engine.user(), m_engine.password());
    QVERIFY(!QCoro::waitFor(API::getVersion(connection)));
    m_engine.select();
    // Adds the lines of a request on the shared path, which carries the same account in its
    // header.
    QCoro::waitFor(API::post(QStringLiteral("core/stats")));
    // Base64 can be turned back into the password, so the encoded form must not appear either.
    const QString basic = QString::fromLatin1((m_engine.user() + ":" + m_engine.password()).toUtf8().toBase64());
    for (const QString &line : log.messages()) {
        QVERIFY2(!line.contains(m_engine.password()), qPrintable(line));
        QVERIFY2(!line.contains(basic), qPrintable(line));
    }
}

QTEST_GUILESS_MAIN(TestApi)
#include "tst_api.moc"
