/*
 * Runs processMainAppQuit against a real CommServer with two CommClient windows and injected
 * hooks, then checks who was asked, what the user had to confirm, whether the engine was killed
 * and who exited. For each data row init sets up an empty folder for the preferences, a started
 * server and cleared counters. The hooks record side effects instead of causing them, and cases
 * compares the records with the row. Windows belong to the test body and have to be on the
 * server's client list before the quit begins, or the counts come out short. The last case puts a
 * raw socket in their place that logs in and then stays quiet.
 */
#include "controller/quit_flow.h"
#include "l10n/localization_notifier.h"
#include "model/preference_keys.h"
#include "model/preferences.h"
#include "util/comm_client.h"
#include "util/comm_server.h"

#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <QCoroTask>

using namespace std::chrono_literals;

static const QString kKey = QStringLiteral("quitquitquitquitquitquitquitqu12");

class TestQuitFlow : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void cases_data();
    void cases();
    void silentWindowDoesNotHangTheQuit();

private:
    // Kept on the heap because the client's hooks hold a plain pointer to it; handing the
    // unique_ptr to the caller leaves that address as it is.
    struct Window {
        std::unique_ptr<CommClient> client;
        int asked = 0;
        QList<int> exitCodes;
    };
    std::unique_ptr<Window> connectWindow(int id, QString jobs);
    QuitHooks hooks(bool jobsHere, bool answer, bool engineMoves = false);

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<CommServer> m_server;
    QStringList m_confirmations;
    int m_kills = 0;
    QList<int> m_exitCodes;
};

void TestQuitFlow::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    setPreferencesFile(m_dir->filePath(QStringLiteral("Tarnwick.conf")));
    m_server = std::make_unique<CommServer>(0, kKey, CommServer::Hooks {});
    // Shortened before the server starts, so the case with the silent window ends quickly.
    m_server->timeouts().answer = 300ms;
    QVERIFY(m_server->start());
    m_confirmations.clear();
    m_kills = 0;
    m_exitCodes.clear();
}

void TestQuitFlow::cleanup()
{
    m_server.reset();
}

std::unique_ptr<TestQuitFlow::Window> TestQuitFlow::connectWindow(int id, QString jobs)
{
    auto window = std::make_unique<Window>();
    Window *w = window.get();
    CommClient::Hooks h;
    // The count shows how far the questions got: with two windows, 2 means both were asked and 1
    // that the first yes was enough.
    h.hasJobsRunning = [w, jobs] {
        ++w->asked;
        return jobs;
    };
    h.exitProcess = [w](int code) { w->exitCodes.append(code); };
    window->client = std::make_unique<CommClient>(m_server->port(), id, h);
    window->client->connect(kKey);
    return window;
}

QuitHooks TestQuitFlow::hooks(bool jobsHere, bool answer, bool engineMoves)
{
    QuitHooks h;
    h.jobsRunningHere = [jobsHere] { return jobsHere; };
    // The captured value lives in the closure and not in the coroutine's frame, so the closure has
    // to outlive the task. The same holds for the coroutine hooks below.
    h.engineTransferring = [engineMoves]() -> QCoro::Task<bool> { co_return engineMoves; };
    h.confirm = [this, answer](QString message) -> QCoro::Task<bool> {
        m_confirmations.append(message);
        co_return answer;
    };
    h.killEngine = [this]() -> QCoro::Task<> {
        ++m_kills;
        co_return;
    };
    h.exitProcess = [this](int code) { m_exitCodes.append(code); };
    return h;
}

void TestQuitFlow::cases_data()
{
    QTest::addColumn<QVariant>("killSetting"); // invalid: absent
    QTest::addColumn<bool>("jobsHere");
    QTest::addColumn<QString>("jobsInClients");
    QTest::addColumn<bool>("userAgrees");
    QTest::addColumn<bool>("quits");
    QTest::addColumn<int>("kills");
    QTest::addColumn<int>("asked"); // questions the client windows got
    QTest::addColumn<QString>("confirmation");
    QTest::addColumn<bool>("engineMoves"); // files in transfer that no window reported

    const QString quitAndCancel = QStringLiteral("confirmQuitAppAndCancelAllActiveTransfers");
    const QString closeOnly = QStringLiteral("confirmCloseAppWhenJobsRunning");
    // With the setting absent the engine is killed, just as if it were true.
    QTest::newRow("no jobs: no question, engine ends")
        << QVariant() << false << "no" << false << true << 1 << 2 << "" << false;
    QTest::newRow("job in a client, engine kept, accepted")
        << QVariant(false) << false << "yes" << true << true << 0 << 1 << closeOnly << false;
    QTest::newRow("job in a client, declined")
        << QVariant(true) << false << "yes" << false << false << 0 << 1 << quitAndCancel << false;
    QTest::newRow("job here: no client is asked")
        << QVariant() << true << "yes" << true << true << 1 << 0 << quitAndCancel << false;
    // Both windows answer no, but the engine itself reports moving files and the quit would kill
    // it, hence the question. The next row differs in keeping the engine, so the same transfers
    // need no consent.
    QTest::newRow("files moving for a window nobody could ask: asked, declined")
        << QVariant() << false << "no" << false << false << 0 << 2 << quitAndCancel << true;
    QTest::newRow("files moving, engine kept: no question")
        << QVariant(false) << false << "no" << false << true << 0 << 2 << "" << true;
}

void TestQuitFlow::cases()
{
    QFETCH(QVariant, killSetting);
    QFETCH(bool, jobsHere);
    QFETCH(QString, jobsInClients);
    QFETCH(bool, userAgrees);
    QFETCH(bool, quits);
    QFETCH(int, kills);
    QFETCH(int, asked);
    QFETCH(QString, confirmation);
    QFETCH(bool, engineMoves);
    // An invalid variant stands for a missing key, so nothing is written and the default applies.
    if (killSetting.isValid())
        preferences().setValue(PreferenceKeys::killRcloneWithApp, killSetting);
    auto a = connectWindow(1, jobsInClients);
    auto b = connectWindow(2, jobsInClients);
    // Connecting needs the event loop; a quit begun earlier could miss a window.
    QTRY_COMPARE(m_server->getClients().size(), 2);

    const bool result = QCoro::waitFor(processMainAppQuit(m_server.get(), hooks(jobsHere, userAgrees, engineMoves)));
    QCOMPARE(result, quits);
    QCOMPARE(m_kills, kills);
    QCOMPARE(a->asked + b->asked, asked);
    QCOMPARE(m_confirmations.size(), confirmation.isEmpty() ? 0 : 1);
    if (!confirmation.isEmpty()) {
        const auto texts = localizationProvider().value();
        QCOMPARE(m_confirmations.first(),
            confirmation == QLatin1String("confirmCloseAppWhenJobsRunning")
                ? texts->confirmCloseAppWhenJobsRunning()
                : texts->confirmQuitAppAndCancelAllActiveTransfers());
    }
    QCOMPARE(m_exitCodes, quits ? QList<int> { 0 } : QList<int> {});
    if (quits) {
        QTRY_COMPARE(a->exitCodes, QList<int> { 0 });
        QTRY_COMPARE(b->exitCodes, QList<int> { 0 });
    } else {
        // A wrongly sent exit order would travel over the socket, so it gets 50 ms to arrive
        // before the lists are checked.
        QTest::qWait(50);
        QVERIFY(a->exitCodes.isEmpty() && b->exitCodes.isEmpty());
    }
}

void TestQuitFlow::silentWindowDoesNotHangTheQuit()
{
    QTcpSocket silent;
    silent.connectToHost(QHostAddress::LocalHost, quint16(m_server->port()));
    QVERIFY(silent.waitForConnected(2000));
    silent.write("auth_key:9:" + kKey.toLatin1() + "\n");
    QTRY_COMPARE(m_server->getClients().size(), 1);
    // The confirm hook would answer false, so a true result also shows that silence was not taken
    // for a running job.
    QVERIFY(QCoro::waitFor(processMainAppQuit(m_server.get(), hooks(false, false))));
    QCOMPARE(m_exitCodes, QList<int> { 0 });
}

QTEST_GUILESS_MAIN(TestQuitFlow)
#include "tst_quit_flow.moc"
