// ctest-labels: engine
#include "l10n/app_locale.h"
#include "model/preference_keys.h"
#include "model/settings_state.h"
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

#include <algorithm>
#include <csignal>

// The application as a user starts it: its own process, a fresh HOME, the real engine.
class TestStartupProcess : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs init() before and cleanup() after each test function, and for a data-driven one
    // around each of its rows, so no test sees settings or engines of the one before.
    void init();
    void cleanup();
    void shortClientCommandLineExitsWithOne();
    void firstStartRunsEngineAndSecondStartHandsOver();
    void clientWindowJoinsWithKeyFromItsEnvironment();
    void secondLoginWithTheSameHomeHandsOver();
    void storedLanguageShowsFromTheFirstFrame();
    void quitSignalRunsTheQuitFlow_data();
    void quitSignalRunsTheQuitFlow();

private:
    QProcessEnvironment environment() const;
    // Lies below the folder that environment() passes as XDG_CONFIG_HOME. Test and application
    // thus share one file: the test writes preferences before a start and reads back what the
    // application stored.
    QString preferencePath() const { return m_home->filePath(QStringLiteral("config/Tarnwick/Tarnwick.conf")); }
    QString configPath() const { return m_home->filePath(QStringLiteral("rclone.conf")); }
    void killEnginesOfThisTest();
    QList<qint64> enginesOfThisTest() const;
    // Waits until the started application stored its embedded connection.
    bool waitForEmbeddedEngine() const;

    std::unique_ptr<QTemporaryDir> m_home;
};

void TestStartupProcess::init()
{
    // The assignment deletes the previous test's folder. The old engines must be gone by then,
    // because configPath() is derived from m_home and names the new folder from here on.
    m_home = std::make_unique<QTemporaryDir>();
    QDir(m_home->path()).mkpath(QStringLiteral("config/Tarnwick"));
    QDir(m_home->path()).mkpath(QStringLiteral("run"));
    // Owner-only access is what the XDG specification demands of a runtime folder.
    QFile::setPermissions(
        m_home->filePath(QStringLiteral("run")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QFile(configPath()).open(QIODevice::WriteOnly);
    // Our own engine config, by which this test finds the engines it caused.
    QSettings prefs(preferencePath(), QSettings::IniFormat);
    prefs.setValue(PreferenceKeys::rcloneConfigLocation, configPath());
    // With 0 stored, a later value above 0 can only have been written by the application.
    prefs.setValue(PreferenceKeys::serverPort, 0);
}

void TestStartupProcess::cleanup()
{
    // Also runs when a check failed and its test returned early. By then the test's local QProcess
    // objects are destroyed, which kills the applications, but an engine can outlive the
    // application that started it.
    killEnginesOfThisTest();
}

QProcessEnvironment TestStartupProcess::environment() const
{
    // Starts from the inherited environment so that PATH still leads to the programs the
    // application runs; the inserts replace only what would tie it to the user's real session.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), m_home->path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home->filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_home->filePath(QStringLiteral("run")));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return env;
}

// Finds engines by searching the command line of each process under /proc for this test's config
// path. That path lies in a temporary folder of its own, so a user's own rclone does not match.
QList<qint64> TestStartupProcess::enginesOfThisTest() const
{
    QList<qint64> engines;
    const QStringList pids = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString &pid : pids) {
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
        // Folders that are no process, such as /proc/sys, have no cmdline, and a process may have
        // ended since the listing; both are passed over.
        if (!cmdline.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = cmdline.readAll();
        // The engine itself, not the application that names the same config.
        if (line.contains(configPath().toUtf8()) && line.contains("rcd"))
            engines << pid.toLongLong();
    }
    // The order is that of the folder names as text, so 1000 comes before 999. It is the same for
    // the same set of processes, which lets secondLoginWithTheSameHomeHandsOver() compare two
    // lists directly.
    return engines;
}

void TestStartupProcess::killEnginesOfThisTest()
{
    for (const qint64 pid : enginesOfThisTest())
        ::kill(pid_t(pid), SIGKILL);
}

// Returns false on a timeout instead of checking here: a failed QVERIFY would leave only this
// helper, and the calling test would run on.
bool TestStartupProcess::waitForEmbeddedEngine() const
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 30000) {
        QTest::qWait(200);
        // A new QSettings in each round picks up what the other process has written to the file
        // since.
        QSettings prefs(preferencePath(), QSettings::IniFormat);
        if (prefs.value(PreferenceKeys::internalConnection).toString().contains(QLatin1String("remoteAddress")))
            return true;
    }
    return false;
}

void TestStartupProcess::shortClientCommandLineExitsWithOne()
{
    QProcess app;
    app.setProcessEnvironment(environment());
    // Flag, id and port, but no fourth argument; clientWindowJoinsWithKeyFromItsEnvironment()
    // shows the complete form.
    app.start(QStringLiteral(TARNWICK_APP_PATH), { QStringLiteral("--client-window-standalone"), "1", "13542" });
    QVERIFY(app.waitForFinished(10000));
    // The exit code means something only after a normal exit, so a crash is ruled out first.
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
    // Polls like waitForEmbeddedEngine() but keeps the stored text, which the password check below
    // needs.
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
    QTRY_VERIFY_WITH_TIMEOUT(
        QSettings(preferencePath(), QSettings::IniFormat).value(PreferenceKeys::serverPort).toInt() > 0, 10000);

    QProcess second;
    second.setProcessEnvironment(environment());
    second.start(QStringLiteral(TARNWICK_APP_PATH), {});
    // A second process that opened a window of its own would keep running and fail here by
    // timeout.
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
    // The key travels in the environment, with a placeholder in its position on the command line:
    // on Linux other users can usually read a process's arguments, but not its environment.
    QProcessEnvironment env = environment();
    env.insert(startup::kLaunchKeyVariable, key);
    client.setProcessEnvironment(env);
    client.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    client.start(QStringLiteral(TARNWICK_APP_PATH),
        { startup::kClientWindowFlag, QStringLiteral("4"), QString::number(server.port()),
            startup::kLaunchKeyPlaceholder });
    QVERIFY(client.waitForStarted(5000));
    QTRY_COMPARE_WITH_TIMEOUT(server.getClients().size(), 1, 30000);

    // The key never stands on the command line.
    QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(client.processId()));
    // Read while the client is known to be connected. An ended process has an empty cmdline, and
    // the check below would then pass without having looked at anything.
    QVERIFY(cmdline.open(QIODevice::ReadOnly));
    QVERIFY(!cmdline.readAll().contains(key.toLatin1()));

    QString answer;
    // waitFor() runs an event loop until the task ends, so the server in this same thread can go
    // on receiving. The values are passed as parameters because a coroutine keeps those in its own
    // frame, while captures would stay in the lambda object; `answer` outlives the task since the
    // call blocks.
    QCoro::waitFor([](CommServer *s, int c, QString &out) -> QCoro::Task<> {
        out = co_await s->sendMessageAndReceiveResponse(c);
    }(&server, server.getClients().first(), answer));
    QCOMPARE(answer, QStringLiteral("no"));

    server.broadcastMessage(QStringLiteral("terminate"));
    QVERIFY(client.waitForFinished(10000));
    QCOMPARE(client.exitStatus(), QProcess::NormalExit);
    QCOMPARE(client.exitCode(), 0);
}

void TestStartupProcess::secondLoginWithTheSameHomeHandsOver()
{
    // Engine ended with the application: were the second window to quit on its own, the
    // engine and its transfers would go with it.
    QSettings(preferencePath(), QSettings::IniFormat).setValue(PreferenceKeys::killRcloneWithApp, true);
    QProcess main;
    main.setProcessEnvironment(environment());
    main.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    main.start(QStringLiteral(TARNWICK_APP_PATH), {});
    QVERIFY(main.waitForStarted(5000));
    QVERIFY2(waitForEmbeddedEngine(), "no embedded connection stored");
    QTRY_VERIFY_WITH_TIMEOUT(!enginesOfThisTest().isEmpty(), 10000);
    // Process ids, not a count: an engine that was stopped and replaced would leave the count at 1
    // but change the list.
    const QList<qint64> engines = enginesOfThisTest();

    // Another login: the same HOME, a runtime folder of its own.
    QDir(m_home->path()).mkpath(QStringLiteral("run2"));
    QFile::setPermissions(
        m_home->filePath(QStringLiteral("run2")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcessEnvironment env = environment();
    // Only the runtime folder differs, so whatever leads the second process to the first has to be
    // found outside it.
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_home->filePath(QStringLiteral("run2")));
    QProcess second;
    second.setProcessEnvironment(env);
    second.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    second.start(QStringLiteral(TARNWICK_APP_PATH), {});
    QVERIFY(second.waitForFinished(15000));
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);

    QCOMPARE(main.state(), QProcess::Running);
    // Gives an engine that was told to stop time to disappear; compared at once, it could still be
    // listed.
    QTest::qWait(500);
    QCOMPARE(enginesOfThisTest(), engines);
    main.kill();
    main.waitForFinished(5000);
}

void TestStartupProcess::storedLanguageShowsFromTheFirstFrame()
{
    // The temporary QSettings writes its file when it is destroyed at the end of this statement,
    // so the language is stored before the application starts.
    QSettings(preferencePath(), QSettings::IniFormat).setValue(PreferenceKeys::uiLanguage, int(UILanguage::korean));
    const QString probe = m_home->filePath(QStringLiteral("texts"));
    QProcessEnvironment env = environment();
    // The dynamic linker loads the probe library into the application ahead of its other
    // libraries. The test then reads the texts from the path given in TARNWICK_TEXT_PROBE, and
    // those of the first frame from the same path with ".first" added.
    env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(TARNWICK_TEXT_PROBE_PATH));
    env.insert(QStringLiteral("TARNWICK_TEXT_PROBE"), probe);
    QProcess app;
    app.setProcessEnvironment(env);
    app.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    app.start(QStringLiteral(TARNWICK_APP_PATH), {});
    QVERIFY(app.waitForStarted(5000));
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(probe), 30000);
    QFile file(probe);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QStringList shown = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    QFile first(probe + QStringLiteral(".first"));
    QVERIFY(first.open(QIODevice::ReadOnly));
    const QStringList firstFrame = QString::fromUtf8(first.readAll()).split(QLatin1Char('\n'));
    app.kill();
    app.waitForFinished(5000);

    // Expected texts come from the localization tables, so a reworded translation needs no change
    // here.
    const auto ko = lookupAppLocalizations(AppLocale { QStringLiteral("ko"), {}, QStringLiteral("KR") });
    const auto en = lookupAppLocalizations(AppLocale { QStringLiteral("en"), {}, QStringLiteral("US") });
    // The ribbon's tab headers and buttons, and the status bar.
    for (const QString &text : { ko->home(), ko->remote(), ko->settings(), ko->help(), ko->newWindow(),
             ko->jobManager(), ko->generalSettings() })
        QVERIFY2(shown.contains(text), qPrintable(text + QStringLiteral(" not in:\n") + shown.join(QLatin1Char('\n'))));
    // Only the start of the line is compared, as what follows "rclone" is not fixed here.
    const bool status = std::any_of(shown.begin(), shown.end(),
        [&ko](const QString &line) { return line.startsWith(ko->connectedTo() + QStringLiteral(" rclone ")); });
    QVERIFY2(status, qPrintable(shown.join(QLatin1Char('\n'))));
    // Nothing in English, in the first frame either.
    for (int key = 0; key < textKeyCount; ++key) {
        const QString english = en->text(TextKey(key));
        // A text that is the same in both languages proves nothing when it is found, so it is
        // skipped.
        if (english == ko->text(TextKey(key)))
            continue;
        // The list compares whole lines: an English word inside a longer line does not count as a
        // match.
        QVERIFY2(!shown.contains(english), qPrintable(english));
        QVERIFY2(!firstFrame.contains(english), qPrintable(english));
    }
}

void TestStartupProcess::quitSignalRunsTheQuitFlow_data()
{
    // The column names and types must match the QFETCH lines of the test function.
    QTest::addColumn<int>("signal");
    QTest::addColumn<bool>("stopEngine");
    QTest::newRow("SIGTERM, engine stopped with the application") << int(SIGTERM) << true;
    QTest::newRow("SIGTERM, engine left running") << int(SIGTERM) << false;
    QTest::newRow("SIGINT (Ctrl+C in the terminal)") << int(SIGINT) << true;
    QTest::newRow("SIGHUP (the terminal closed, a logout)") << int(SIGHUP) << true;
}

void TestStartupProcess::quitSignalRunsTheQuitFlow()
{
    QFETCH(int, signal);
    QFETCH(bool, stopEngine);
    QSettings(preferencePath(), QSettings::IniFormat).setValue(PreferenceKeys::killRcloneWithApp, stopEngine);
    QProcess app;
    app.setProcessEnvironment(environment());
    app.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    app.start(QStringLiteral(TARNWICK_APP_PATH), {});
    QVERIFY(app.waitForStarted(5000));
    QVERIFY2(waitForEmbeddedEngine(), "no embedded connection stored");
    // Without an engine seen running first, the check that it is gone after the quit would pass
    // even if none had ever started.
    QTRY_VERIFY_WITH_TIMEOUT(!enginesOfThisTest().isEmpty(), 10000);

    ::kill(pid_t(app.processId()), signal);
    QVERIFY(app.waitForFinished(20000));
    // The quit flow ends the process itself, with 0; a signal's default would kill it.
    QCOMPARE(app.exitStatus(), QProcess::NormalExit);
    QCOMPARE(app.exitCode(), 0);
    if (stopEngine) {
        // The engine may vanish a little later than the application, hence the polling.
        QTRY_VERIFY_WITH_TIMEOUT(enginesOfThisTest().isEmpty(), 10000);
    } else {
        // Nothing signals that an engine stays, so the test waits a second in which a late stop
        // would show. The engine left over is ended by cleanup().
        QTest::qWait(1000);
        QCOMPARE(enginesOfThisTest().size(), 1);
    }
}

// The test process itself needs no GUI application object; the windows belong to the processes it
// starts.
QTEST_GUILESS_MAIN(TestStartupProcess)
#include "tst_startup_process.moc"
