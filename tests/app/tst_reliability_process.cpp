// ctest-labels: engine
#include "controller/engine_identity.h"
#include "controller/rclone_manager.h"
#include "model/preference_keys.h"
#include "support/fake_engine.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

#include <sys/resource.h>

// The application as a careless user and a hostile machine meet it: its own process with a
// private HOME and runtime folder, the real engine, and whatever squats, hangs or breaks.
class TestReliabilityProcess : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void squatterOnTheSavedPortGetsNoCredential();
    void killedEngineIsNoticedAndStartedAgain();
    void windowShowsAtOnceWhileKeyringAndEngineHang();
    void brokenSettingsFileIsKeptAside();
    void engineLogWithoutDocumentsFolder();
    void secondStartFindsTheChannelBesideTheLock();
    void floodOnTheChannelLeavesTheMainWindowAlive();

private:
    QProcessEnvironment environment() const;
    QString preferencePath() const { return m_home->filePath(QStringLiteral("config/Tarnwick/Tarnwick.conf")); }
    QString configPath() const { return m_home->filePath(QStringLiteral("rclone.conf")); }
    void writePreference(const QString &key, const QVariant &value);
    // Starts the application; its log lines gather in log().
    void startApp(QProcess &app, const QProcessEnvironment &env);
    QString log() const { return QString::fromUtf8(m_log); }
    // The engine the running application recorded, once it is really the engine on its port.
    std::optional<EngineIdentity> waitForOurEngine(int timeoutMs, qint64 otherThan = 0);
    void killEnginesOfThisTest();

    std::unique_ptr<QTemporaryDir> m_home;
    QByteArray m_log;
    QList<QProcess *> m_apps;
};

void TestReliabilityProcess::init()
{
    m_home = std::make_unique<QTemporaryDir>();
    m_log.clear();
    QDir(m_home->path()).mkpath(QStringLiteral("config/Tarnwick"));
    QDir(m_home->path()).mkpath(QStringLiteral("run"));
    QFile::setPermissions(
        m_home->filePath(QStringLiteral("run")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QFile(configPath()).open(QIODevice::WriteOnly);
    // Our own engine config, by which this test finds the engines it caused.
    writePreference(PreferenceKeys::rcloneConfigLocation, configPath());
    writePreference(PreferenceKeys::rcloneGlobalFlags, QString());
    writePreference(PreferenceKeys::serverPort, 0);
}

void TestReliabilityProcess::cleanup()
{
    for (QProcess *app : m_apps) {
        app->kill();
        app->waitForFinished(5000);
        delete app;
    }
    m_apps.clear();
    killEnginesOfThisTest();
    if (QTest::currentTestFailed())
        qWarning().noquote() << "Application log:\n" << log();
}

QProcessEnvironment TestReliabilityProcess::environment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), m_home->path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home->filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), m_home->filePath(QStringLiteral("cache")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_home->filePath(QStringLiteral("run")));
    env.insert(QStringLiteral("RCLONE_CACHE_DIR"), m_home->filePath(QStringLiteral("cache/rclone")));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("tarnwick=true"));
    return env;
}

void TestReliabilityProcess::writePreference(const QString &key, const QVariant &value)
{
    QSettings prefs(preferencePath(), QSettings::IniFormat);
    prefs.setValue(key, value);
}

void TestReliabilityProcess::startApp(QProcess &app, const QProcessEnvironment &env)
{
    app.setProcessEnvironment(env);
    app.setStandardOutputFile(QProcess::nullDevice());
    connect(&app, &QProcess::readyReadStandardError, this, [this, &app] { m_log += app.readAllStandardError(); });
    app.start(QStringLiteral(TARNWICK_APP_PATH), {});
    QVERIFY(app.waitForStarted(5000));
}

std::optional<EngineIdentity> TestReliabilityProcess::waitForOurEngine(int timeoutMs, qint64 otherThan)
{
    const QString rclone = QStandardPaths::findExecutable(QStringLiteral("rclone"));
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < timeoutMs) {
        QTest::qWait(100);
        QSettings prefs(preferencePath(), QSettings::IniFormat);
        const auto identity = EngineIdentity::fromText(prefs.value(PreferenceKeys::internalEngine).toString());
        if (identity && identity->pid != otherThan && engineIdentity::check(identity->pid, rclone, identity->port).ok())
            return identity;
    }
    return std::nullopt;
}

void TestReliabilityProcess::killEnginesOfThisTest()
{
    const QStringList pids = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString &pid : pids) {
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
        if (cmdline.open(QIODevice::ReadOnly) && cmdline.readAll().contains(configPath().toUtf8()))
            ::kill(pid.toInt(), SIGKILL);
    }
}

void TestReliabilityProcess::squatterOnTheSavedPortGetsNoCredential()
{
    // A program took the saved engine port after a reboot; it answers like an engine and
    // even names itself in a forged record of the engine's process.
    FakeEngine squatter;
    QVERIFY(squatter.listen());
    squatter.script(QStringLiteral("core/version"), 200, R"({"version":"v1.60.1","os":"linux"})");
    squatter.script(QStringLiteral("core/pid"), 200,
        QStringLiteral(R"({"pid":%1})").arg(QCoreApplication::applicationPid()).toUtf8());
    const QString saved = QStringLiteral(
        R"({"isInternal":true,"displayName":"Embedded Rclone","remoteAddress":"%1","userName":"tarnwickuser","useAccount":true,"os":"linux","rcloneVersion":"v1.60.1"})")
                              .arg(squatter.url());
    writePreference(PreferenceKeys::internalConnection, saved);
    writePreference(PreferenceKeys::selectedConnection, saved);
    writePreference(PreferenceKeys::embeddedRcUserName, QStringLiteral("tarnwickuser"));
    EngineIdentity forged;
    forged.pid = QCoreApplication::applicationPid();
    forged.executable = QStandardPaths::findExecutable(QStringLiteral("rclone"));
    forged.port = squatter.port();
    writePreference(PreferenceKeys::internalEngine, forged.toText());

    auto *app = new QProcess;
    m_apps.append(app);
    startApp(*app, environment());
    const std::optional<EngineIdentity> engine = waitForOurEngine(30000);
    QVERIFY2(engine, "no engine of its own");
    QVERIFY(engine->port != squatter.port());
    QTRY_VERIFY_WITH_TIMEOUT(QSettings(preferencePath(), QSettings::IniFormat)
                                 .value(PreferenceKeys::selectedConnection)
                                 .toString()
                                 .contains(QStringLiteral(":%1").arg(engine->port)),
        10000);
    QTest::qWait(1500); // the page's own test of the selection comes after the start
    for (const FakeEngine::Request &request : squatter.requests())
        QVERIFY2(!request.hasHeader("authorization"), qPrintable(request.path));
    QVERIFY2(squatter.requests().isEmpty(), qPrintable(squatter.requests().value(0).path));
    QCOMPARE(app->state(), QProcess::Running);
}

void TestReliabilityProcess::killedEngineIsNoticedAndStartedAgain()
{
    auto *app = new QProcess;
    m_apps.append(app);
    startApp(*app, environment());
    const std::optional<EngineIdentity> first = waitForOurEngine(30000);
    QVERIFY2(first, "no engine");
    QTRY_VERIFY_WITH_TIMEOUT(log().contains(QLatin1String("Engine state: running")), 10000);

    QVERIFY(::kill(pid_t(first->pid), SIGKILL) == 0);
    // Each start may take its whole bound on a busy machine and three are tried: the waits
    // below are for the events, with room beyond the longest recovery there can be.
    constexpr int kRecovery = 60000;
    QTRY_VERIFY_WITH_TIMEOUT(
        log().contains(
            QStringLiteral("Rclone (process %1) on port %2 ended unexpectedly").arg(first->pid).arg(first->port)),
        kRecovery);
    QTRY_VERIFY_WITH_TIMEOUT(log().contains(QLatin1String("Rclone started again on port")), kRecovery);
    const std::optional<EngineIdentity> next = waitForOurEngine(kRecovery, first->pid);
    QVERIFY2(next, "no new engine");
    QTRY_VERIFY_WITH_TIMEOUT(log().lastIndexOf(QLatin1String("Engine state: running"))
            > log().indexOf(QLatin1String("Engine state: restarting")),
        kRecovery);
    QCOMPARE(app->state(), QProcess::Running);
}

void TestReliabilityProcess::windowShowsAtOnceWhileKeyringAndEngineHang()
{
    // A session bus of this test's own, where the keyring's name belongs to a service that
    // never answers.
    QProcess bus;
    bus.start(QStringLiteral("dbus-daemon"),
        { QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1") });
    QVERIFY(bus.waitForStarted());
    QVERIFY(bus.waitForReadyRead(5000));
    const QString address = QString::fromUtf8(bus.readLine()).trimmed();
    QVERIFY(!address.isEmpty());
    QProcessEnvironment env = environment();
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address);
    QProcess keyring;
    keyring.setProcessEnvironment(env);
    keyring.start(QStringLiteral(TARNWICK_FAKE_SECRET_SERVICE_PATH), {});
    QVERIFY(keyring.waitForReadyRead(5000));
    QCOMPARE(keyring.readLine().trimmed(), QByteArray("ready"));

    // And an engine executable that starts and never answers.
    const QString hanging = m_home->filePath(QStringLiteral("hanging-rclone"));
    QFile script(hanging);
    QVERIFY(script.open(QIODevice::WriteOnly));
    // The application ends it when the start's bound has passed.
    script.write("#!/bin/sh\nexec sleep 60\n");
    script.close();
    script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
    writePreference(PreferenceKeys::rcloneLocation, hanging);

    auto *app = new QProcess;
    m_apps.append(app);
    QElapsedTimer clock;
    clock.start();
    startApp(*app, env);
    QTRY_VERIFY_WITH_TIMEOUT(log().contains(QLatin1String("Window shown")), 2000);
    QVERIFY2(clock.elapsed() < 2000, qPrintable(QString::number(clock.elapsed())));
    // It says what it waits for: the keyring first.
    QVERIFY(log().contains(QLatin1String("Engine state: waiting for the keyring")));
    // Without an answer the engine starts with a password for this run, and the start's
    // bound ends the wait for the engine.
    QTRY_VERIFY_WITH_TIMEOUT(log().contains(QLatin1String("Engine state: starting")), 6000);
    QVERIFY(log().contains(QLatin1String("no answer within 3 s")));
    QTRY_VERIFY_WITH_TIMEOUT(log().contains(QLatin1String("Engine state: failed")), 30000);
    QVERIFY(log().contains(QLatin1String("did not answer")));
    QCOMPARE(app->state(), QProcess::Running);
    app->kill();
    app->waitForFinished();
    keyring.kill();
    bus.kill();
    keyring.waitForFinished();
    bus.waitForFinished();
}

void TestReliabilityProcess::brokenSettingsFileIsKeptAside()
{
    QByteArray broken;
    {
        QFile file(preferencePath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        broken = file.readAll();
    }
    // Two hundred keys after a line of binary garbage.
    broken += QByteArray("\x01\x02\xff\xfe garbage [ without an end\n", 31);
    for (int i = 0; i < 200; ++i)
        broken += QStringLiteral("key%1=value %1\n").arg(i).toUtf8();
    {
        QFile file(preferencePath());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(broken);
    }

    auto *app = new QProcess;
    m_apps.append(app);
    startApp(*app, environment());
    QVERIFY2(waitForOurEngine(30000), "the application did not start its engine");
    const QDir folder(m_home->filePath(QStringLiteral("config/Tarnwick")));
    const QStringList kept = folder.entryList({ QStringLiteral("Tarnwick.conf.unreadable-*") }, QDir::Files);
    QCOMPARE(kept.size(), 1);
    QFile copy(folder.filePath(kept.first()));
    QVERIFY(copy.open(QIODevice::ReadOnly));
    QCOMPARE(copy.readAll(), broken);
    QVERIFY(log().contains(QStringLiteral("it is kept as ") + folder.filePath(kept.first())));
}

void TestReliabilityProcess::engineLogWithoutDocumentsFolder()
{
    QVERIFY(!QFileInfo::exists(m_home->filePath(QStringLiteral("Documents"))));
    writePreference(PreferenceKeys::rcloneLogEnabled, true);
    auto *app = new QProcess;
    m_apps.append(app);
    startApp(*app, environment());
    QVERIFY2(waitForOurEngine(30000), "no engine with its log on");
    QVERIFY(QFileInfo(m_home->filePath(QStringLiteral("Documents/rclone.log"))).isFile());
}

void TestReliabilityProcess::secondStartFindsTheChannelBesideTheLock()
{
    auto *app = new QProcess;
    m_apps.append(app);
    startApp(*app, environment());
    const QString note = m_home->filePath(QStringLiteral("config/Tarnwick/tarnwick-main-window.port"));
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(note), 10000);

    // The settings say the channel is somewhere else, as when they could not be written.
    QTcpServer elsewhere;
    QVERIFY(elsewhere.listen(QHostAddress::LocalHost, 0));
    writePreference(PreferenceKeys::serverPort, int(elsewhere.serverPort()));

    QProcess second;
    second.setProcessEnvironment(environment());
    second.start(QStringLiteral(TARNWICK_APP_PATH), {});
    QVERIFY(second.waitForFinished(10000));
    QCOMPARE(second.exitCode(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(log().contains(QLatin1String("Activate app")), 5000);
    QVERIFY(!elsewhere.hasPendingConnections());
    QCOMPARE(app->state(), QProcess::Running);
}

void TestReliabilityProcess::floodOnTheChannelLeavesTheMainWindowAlive()
{
    // Started as a login starts programs: a soft limit of 1,024 open files below a higher hard one.
    struct rlimit original {
    };
    QCOMPARE(::getrlimit(RLIMIT_NOFILE, &original), 0);
    if (original.rlim_max <= 1024)
        QSKIP("the hard limit of open files is 1,024 or less: there is nothing to raise it to");
    struct rlimit login = original;
    login.rlim_cur = 1024;
    QCOMPARE(::setrlimit(RLIMIT_NOFILE, &login), 0);
    auto *app = new QProcess;
    m_apps.append(app);
    startApp(*app, environment());
    QCOMPARE(::setrlimit(RLIMIT_NOFILE, &original), 0);
    const QString note = m_home->filePath(QStringLiteral("config/Tarnwick/tarnwick-main-window.port"));
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(note), 10000);
    QFile noteFile(note);
    QVERIFY(noteFile.open(QIODevice::ReadOnly));
    const int port = noteFile.readLine().split(' ').value(0).toInt();
    QVERIFY(port > 0);

    QFile limits(QStringLiteral("/proc/%1/limits").arg(app->processId()));
    QVERIFY(limits.open(QIODevice::ReadOnly));
    QByteArray openFiles;
    for (const QByteArray &line : limits.readAll().split('\n'))
        if (line.startsWith("Max open files"))
            openFiles = line;
    const QList<QByteArray> figures = openFiles.simplified().split(' ');
    QCOMPARE(figures.value(3).toULongLong(), quint64(original.rlim_max));

    // Another local user floods the channel and holds what it got.
    QProcess flood;
    flood.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    flood.start(QStringLiteral(TARNWICK_CHANNEL_FLOOD_PATH),
        { QString::number(port), QStringLiteral("5000"), QStringLiteral("3000") });
    QVERIFY(flood.waitForStarted(5000));
    QTRY_VERIFY_WITH_TIMEOUT(flood.canReadLine(), 30000);
    const QByteArray flooded = flood.readLine().trimmed();
    QVERIFY2(flooded.split(' ').value(1).toInt() > 1000, flooded.constData());
    // While the flood holds its connections the window holds few of them.
    const int held = QDir(QStringLiteral("/proc/%1/fd").arg(app->processId()))
                         .entryList(QDir::NoDotAndDotDot | QDir::System)
                         .size();
    QVERIFY2(held < 1024, qPrintable(QString::number(held)));
    QVERIFY(flood.waitForFinished(30000));
    QCOMPARE(app->state(), QProcess::Running);
    // The system hands over connections of the flood for a while after it ended (those it
    // had held back while the queue was full); afterwards is once they have stopped.
    for (int quiet = 0, seen = -1; quiet < 10;) {
        QTest::qWait(200);
        const int now = int(log().count(QLatin1String("Child connected")));
        quiet = now == seen ? quiet + 1 : 0;
        seen = now;
    }

    // Afterwards a second start is still heard.
    QProcess second;
    second.setProcessEnvironment(environment());
    second.start(QStringLiteral(TARNWICK_APP_PATH), {});
    QVERIFY(second.waitForFinished(20000));
    QCOMPARE(second.exitCode(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(log().contains(QLatin1String("Activate app")), 20000);
    QCOMPARE(app->state(), QProcess::Running);
}

QTEST_GUILESS_MAIN(TestReliabilityProcess)
#include "tst_reliability_process.moc"
