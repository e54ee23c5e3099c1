// ctest-labels: engine
#include "model/preference_keys.h"
#include "util/comm_server.h"
#include "util/startup.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <QCoroTask>

#include <csignal>

// The application as a user starts it: its own process, a fresh HOME, the real engine.
class TestStartupProcess : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void shortClientCommandLineExitsWithOne();
    void firstStartRunsEngineAndSecondStartHandsOver();
    void clientWindowJoinsWithKeyFromItsEnvironment();

private:
    QProcessEnvironment environment() const;
    QString preferencePath() const { return m_home->filePath(QStringLiteral("config/Tarnwick/Tarnwick.conf")); }
    QString configPath() const { return m_home->filePath(QStringLiteral("rclone.conf")); }
    void killEnginesOfThisTest();

    std::unique_ptr<QTemporaryDir> m_home;
};

void TestStartupProcess::init()
{
    m_home = std::make_unique<QTemporaryDir>();
    QDir(m_home->path()).mkpath(QStringLiteral("config/Tarnwick"));
    QDir(m_home->path()).mkpath(QStringLiteral("run"));
    QFile::setPermissions(m_home->filePath(QStringLiteral("run")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QFile(configPath()).open(QIODevice::WriteOnly);
    // Our own engine config, by which this test finds the engines it caused.
    QSettings prefs(preferencePath(), QSettings::IniFormat);
    prefs.setValue(PreferenceKeys::rcloneConfigLocation, configPath());
    prefs.setValue(PreferenceKeys::serverPort, 0);
}

void TestStartupProcess::cleanup() { killEnginesOfThisTest(); }

QProcessEnvironment TestStartupProcess::environment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), m_home->path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home->filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_home->filePath(QStringLiteral("run")));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return env;
}

void TestStartupProcess::killEnginesOfThisTest()
{
    const QStringList pids = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString &pid : pids) {
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
        if (cmdline.open(QIODevice::ReadOnly) && cmdline.readAll().contains(configPath().toUtf8()))
            ::kill(pid.toInt(), SIGKILL);
    }
}

void TestStartupProcess::shortClientCommandLineExitsWithOne()
{
    QProcess app;
    app.setProcessEnvironment(environment());
    app.start(QStringLiteral(TARNWICK_APP_PATH), {QStringLiteral("--client-window-standalone"), "1", "13542"});
    QVERIFY(app.waitForFinished(10000));
    QCOMPARE(app.exitStatus(), QProcess::NormalExit);
    QCOMPARE(app.exitCode(), 1);
}

void TestStartupProcess::firstStartRunsEngineAndSecondStartHandsOver()
{
    QProcess main;
    main.setProcessEnvironment(environment());
    main.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    main.start(QStringLiteral(TARNWICK_APP_PATH), {});
    QVERIFY(main.waitForStarted(5000));

    // The embedded connection is stored once the engine answered.
    QElapsedTimer clock;
    clock.start();
    QString address;
    while (clock.elapsed() < 30000 && address.isEmpty()) {
        QTest::qWait(200);
        QSettings prefs(preferencePath(), QSettings::IniFormat);
        const QString stored = prefs.value(PreferenceKeys::internalConnection).toString();
        if (stored.contains(QLatin1String("remoteAddress")))
            address = stored;
    }
    QVERIFY2(!address.isEmpty(), "no embedded connection stored");
    QVERIFY(!address.contains(QLatin1String("password")));
    QCOMPARE(main.state(), QProcess::Running);
    QTRY_VERIFY_WITH_TIMEOUT(QSettings(preferencePath(), QSettings::IniFormat).value(PreferenceKeys::serverPort).toInt() > 0,
                             10000);

    QProcess second;
    second.setProcessEnvironment(environment());
    second.start(QStringLiteral(TARNWICK_APP_PATH), {});
    QVERIFY(second.waitForFinished(10000));
    QCOMPARE(second.exitCode(), 0);
    QCOMPARE(main.state(), QProcess::Running); // the first one lives on

    main.kill();
    main.waitForFinished(5000);
}

void TestStartupProcess::clientWindowJoinsWithKeyFromItsEnvironment()
{
    // This test plays the main window's end of the channel.
    const QString key = startup::drawLaunchKey();
    CommServer server(0, key, {});
    QVERIFY(server.start());

    QProcess client;
    QProcessEnvironment env = environment();
    env.insert(startup::kLaunchKeyVariable, key);
    client.setProcessEnvironment(env);
    client.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    client.start(QStringLiteral(TARNWICK_APP_PATH),
                 {startup::kClientWindowFlag, QStringLiteral("4"), QString::number(server.port()),
                  startup::kLaunchKeyPlaceholder});
    QVERIFY(client.waitForStarted(5000));
    QTRY_COMPARE_WITH_TIMEOUT(server.getClients().size(), 1, 30000);

    // The key never stands on the command line.
    QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(client.processId()));
    QVERIFY(cmdline.open(QIODevice::ReadOnly));
    QVERIFY(!cmdline.readAll().contains(key.toLatin1()));

    QString answer;
    QCoro::waitFor([](CommServer *s, int c, QString &out) -> QCoro::Task<> {
        out = co_await s->sendMessageAndReceiveResponse(c);
    }(&server, server.getClients().first(), answer));
    QCOMPARE(answer, QStringLiteral("no"));

    server.broadcastMessage(QStringLiteral("terminate"));
    QVERIFY(client.waitForFinished(10000));
    QCOMPARE(client.exitStatus(), QProcess::NormalExit);
    QCOMPARE(client.exitCode(), 0);
}

QTEST_GUILESS_MAIN(TestStartupProcess)
#include "tst_startup_process.moc"
