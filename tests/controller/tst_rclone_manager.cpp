// ctest-labels: engine
#include "controller/api.h"
#include "controller/connection_controller.h"
#include "controller/engine_identity.h"
#include "controller/engine_process.h"
#include "controller/engine_services.h"
#include "controller/provider/engine_state_notifier.h"
#include "controller/rclone_manager.h"
#include "controller/secret_store.h"
#include "controller/selected_connection.h"
#include "db/database.h"
#include "model/preference_keys.h"
#include "model/preferences.h"
#include "support/fake_engine.h"
#include "support/process_command_line.h"
#include "support/process_state.h"
#include "support/real_engine.h"
#include "support/sync_http.h"
#include "util/app_log.h"
#include "util/fire_and_forget.h"
#include "util/json.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <QCoroTask>

#include <algorithm>
#include <memory>

// The engine tests of the manager and the start-up share one executable: they pick their
// own free port ranges, so they run beside other tests that use loopback ports.
class TestRcloneManager : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void startRetriesWithoutDirectoryMarkersOnTheFirstFreePort();
    void secondManagerReusesAndKillEndsOnlyThatEngine();
    void engineOfARunWithoutKeyringIsNotReused();
    void neverListeningExecutableFailsWithinTheBound();
    void exitedProcessEndsTheWaitAtOnce();
    void selfUpdateReportsTheExitCode_data();
    void selfUpdateReportsTheExitCode();
    void restartKeepsPortAndRenewsTheSelection();
    void nothingStartsWhileAnUpdateRuns();
    void firstStartWithEmptyPreferences();
    void externalSelectionSurvivesTheEngineStart();
    void onlyTheEngineWeStartedIsReused_data();
    void onlyTheEngineWeStartedIsReused();
    void pidAnswerWithoutThePidFailsTheStart();
    void portTakenAtTheStartMovesToTheNextPort();
    void engineLogFolder_data();
    void engineLogFolder();
    void storedGarbageFallsBackAndTheEngineStarts_data();
    void storedGarbageFallsBackAndTheEngineStarts();

private:
    // A first port with `count` free ports from it.
    static int freeRange(int count);
    RcloneManager::Options options(int firstPort) const;
    QString script(const QString &name, const QString &body) const;
    QString configFile() const;
    void track(qint64 pid) { m_pids.append(pid); }
    static QByteArray environment(qint64 pid);
    static QString logText();
    static int versionStatus(int port, const RcCredential &pair);

    std::unique_ptr<QTemporaryDir> m_dir;
    // Outlives the folders of the single tests, because the environment set in initTestCase points
    // into it for the whole run.
    QTemporaryDir m_home;
    // Processes that cleanup ends if a test left them running.
    QList<qint64> m_pids;
};

// Tries up to 100 random bases until `count` ports in a row are unused. The ports are only probed
// and not held, so call this shortly before they are needed.
int TestRcloneManager::freeRange(int count)
{
    // Below the ephemeral range: the outgoing connections of the tests running beside this
    // one take their local ports from that range and could land on base + 1 meanwhile.
    int ephemeralStart = 32768;
    QFile range(QStringLiteral("/proc/sys/net/ipv4/ip_local_port_range"));
    // The file holds two numbers parted by a tab, such as 32768 and 60999; simplified turns the
    // tab into a blank and section takes the first. Without the file the default above stays.
    if (range.open(QIODevice::ReadOnly))
        ephemeralStart = QString::fromLatin1(range.readAll()).simplified().section(QLatin1Char(' '), 0, 0).toInt();
    // Gives a window of 12000 ports under the ephemeral range, but none of the privileged ports
    // below 1024. A start of 32768 leads to 20768.
    const int low = std::max(1024, ephemeralStart - 12000);
    for (int attempt = 0; attempt < 100; ++attempt) {
        // The upper bound is exclusive: with a start of 32768 and a count of 3 the highest base is
        // 32764, whose last port is 32766. The inner max keeps the interval from being empty when
        // the ephemeral range begins very low.
        const int base = int(QRandomGenerator::global()->bounded(low, std::max(low + 1, ephemeralStart - count)));
        bool free = true;
        for (int p = base; p < base + count && free; ++p)
            free = !RcloneManager::isPortInUse(p);
        if (free)
            return base;
    }
    // Ends the whole executable, so callers need not handle a missing range.
    qFatal("no free port range");
}

// Settings shared by the managers of these tests. The application folder is the `app` folder that
// init makes, normally empty; the self-update tests put a script named rclone there.
RcloneManager::Options TestRcloneManager::options(int firstPort) const
{
    RcloneManager::Options o;
    o.firstPort = firstPort;
    o.applicationDir = m_dir->filePath(QStringLiteral("app"));
    o.selfUpdatePause = std::chrono::milliseconds(100);
    // These tests end engines themselves; the recovery has tests of its own.
    o.restartWhenLost = false;
    return o;
}

// Writes an executable shell script that stands in for the engine and returns its path. The file
// is closed before anyone runs it, as Linux refuses to execute a file that is still open for
// writing.
QString TestRcloneManager::script(const QString &name, const QString &body) const
{
    const QString path = m_dir->filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write("#!/bin/sh\n" + body.toUtf8() + "\n");
    f.close();
    f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
    return path;
}

// Opening for writing is enough to create the file, and it also empties one that is already there.
QString TestRcloneManager::configFile() const
{
    const QString path = m_dir->filePath(QStringLiteral("rclone.conf"));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    return path;
}

// Reads the environment the process was started with. The entries are separated by NUL bytes, so
// callers search for a NAME=value piece instead of splitting lines.
QByteArray TestRcloneManager::environment(qint64 pid)
{
    QFile f(QStringLiteral("/proc/%1/environ").arg(pid));
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// Joins what the application logged since init cleared the history, so a match comes from the
// current test.
QString TestRcloneManager::logText()
{
    QStringList lines;
    for (const AppLogEntry &e : appLogger().history())
        lines.append(e.message);
    return lines.join(QLatin1Char('\n'));
}

// Asks the engine on this port for its version with basic authentication and returns the HTTP
// status: 200 when the pair is accepted, 401 when the password is wrong.
int TestRcloneManager::versionStatus(int port, const RcCredential &pair)
{
    const QByteArray auth = "Basic " + (pair.user + QLatin1Char(':') + pair.password).toUtf8().toBase64();
    return syncPost(QStringLiteral("127.0.0.1"), port, QStringLiteral("/core/version"), auth, "{}", 5000).status;
}

// Runs once before the first engine starts, since child processes inherit these variables at their
// start. It also demands an rclone on the PATH, which most tests run for real.
void TestRcloneManager::initTestCase()
{
    // The engines keep their configuration and cache out of the user's home.
    qputenv("HOME", m_home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (m_home.path() + QStringLiteral("/.config")).toUtf8());
    qputenv("XDG_CACHE_HOME", (m_home.path() + QStringLiteral("/.cache")).toUtf8());
    qputenv("RCLONE_CACHE_DIR", (m_home.path() + QStringLiteral("/.cache/rclone")).toUtf8());
    QVERIFY(!QStandardPaths::findExecutable(QStringLiteral("rclone")).isEmpty());
}

void TestRcloneManager::init()
{
    // Replacing the folder deletes the one of the test before, so no script, marker or log file
    // carries over.
    m_dir = std::make_unique<QTemporaryDir>();
    QDir(m_dir->path()).mkpath(QStringLiteral("app"));
    resetProcessState(m_dir->path());
    // Comes after the process state was reset, so the controller does not begin with the
    // connections of an earlier test. The log history is cleared last to leave out messages of the
    // setup.
    QCoro::waitFor(connectionControllerProvider().init());
    appLogger().clearHistory();
}

// Qt Test calls this even when a check has ended the test early, before its own kill. That is why
// the tests hand over each pid soon after a start.
void TestRcloneManager::cleanup()
{
    for (qint64 pid : m_pids)
        if (engineProcess::isRunning(pid))
            engineProcess::forceKill(pid);
    m_pids.clear();
}

// Covers two obstacles in one start: the first two ports are taken and the engine rejects one
// flag. The start has to get past both, keep the credential off the command line and report what
// it dropped.
void TestRcloneManager::startRetriesWithoutDirectoryMarkersOnTheFirstFreePort()
{
    // Three ports: the next lines occupy two of them, which leaves base + 2 for the engine.
    const int base = freeRange(3);
    QTcpServer first;
    QTcpServer second;
    QVERIFY(first.listen(QHostAddress::LocalHost, base));
    QVERIFY(second.listen(QHostAddress::LocalHost, base + 1));
    const QString config = configFile();

    RcloneManager manager(options(base));
    connectEngineManager(manager, connectionControllerProvider());
    // Debian's engine refuses the last flag; the log settings count only with the log on.
    const QString flags = QStringLiteral("--no-check-certificate;--ftp-no-check-certificate;--s3-directory-markers");
    QVERIFY(QCoro::waitFor(manager.start({ .configPath = config,
        .globalFlags = flags,
        .logFilePath = m_dir->filePath(QStringLiteral("x.log")),
        .logLevel = QStringLiteral("DEBUG") })));
    track(manager.processId());
    QCOMPARE(manager.port(), base + 2);
    QVERIFY(manager.processId() > 0);
    QCOMPARE(manager.engineOs(), QStringLiteral("linux"));

    const QStringList args = processCommandLine(manager.processId());
    // The whole argument list is compared, so an extra argument fails too. It shows that the
    // rejected flag is gone, that a limit for stats groups was added, and that the log file and
    // level given above were left out because the log is off.
    QCOMPARE(args.mid(1),
        QStringList({ "rcd", QStringLiteral("--rc-addr=127.0.0.1:%1").arg(base + 2), "--config=" + config,
            "--max-stats-groups=10000", "--no-check-certificate", "--ftp-no-check-certificate" }));
    const RcCredential pair = QCoro::waitFor(manager.credential());
    QCOMPARE(pair.password.size(), 24);
    // Other users can commonly read a process's command line, so the credential must not appear
    // there. It travels in the environment, which the checks below read back.
    QVERIFY(!args.join(QLatin1Char(' ')).contains(pair.password));
    QVERIFY(!args.join(QLatin1Char(' ')).contains(pair.user));
    const QByteArray env = environment(manager.processId());
    QVERIFY(env.contains("RCLONE_RC_PASS=" + pair.password.toUtf8()));
    QVERIFY(env.contains("RCLONE_CONFIG=" + config.toUtf8()));

    QVERIFY(logText().contains(QStringLiteral("Retrying without --s3-directory-markers")));
    QCOMPARE(manager.droppedFlags(), QStringList { QStringLiteral("--s3-directory-markers") });
    QVERIFY(!logText().contains(pair.password));
    QCOMPARE(versionStatus(manager.port(), pair), 200);
    // The same user with a wrong password; without this check an engine that lets everybody in
    // would pass as well.
    QCOMPARE(versionStatus(manager.port(), RcCredential { pair.user, QStringLiteral("wrong") }), 401);

    // Noted before the kill, so the last check does not depend on what the manager still reports
    // afterwards.
    const qint64 pid = manager.processId();
    QCoro::waitFor(manager.kill());
    QCOMPARE(manager.port(), -1);
    QVERIFY(!engineProcess::isRunning(pid));
}

// Three managers and two engines: `first` and `other` start one each, and `second` takes over the
// one that `first` published. Killing through `second` must then end that engine and leave the
// other alone.
void TestRcloneManager::secondManagerReusesAndKillEndsOnlyThatEngine()
{
    const QString flags = QStringLiteral("--no-check-certificate");
    RcloneManager first(options(freeRange(1)));
    connectEngineManager(first, connectionControllerProvider());
    QVERIFY(QCoro::waitFor(first.start({ .globalFlags = flags })));
    track(first.processId());
    RcloneManager other(options(freeRange(1)));
    connectEngineManager(other, connectionControllerProvider());
    QVERIFY(QCoro::waitFor(other.start({ .globalFlags = flags })));
    track(other.processId());
    QVERIFY(other.port() != first.port());

    // Published only after `other` has started. Earlier, `other` could have found this engine as
    // well and there would be no second one to protect.
    QCoro::waitFor(first.publishEmbeddedConnection());

    RcloneManager second(options(freeRange(1)));
    connectEngineManager(second, connectionControllerProvider());
    QVERIFY(QCoro::waitFor(second.start({ .globalFlags = flags })));
    QCOMPARE(second.port(), first.port());
    // A reused engine is not a process of this manager, hence the 0 although it has a port.
    QCOMPARE(second.processId(), qint64(0));
    QVERIFY(logText().contains(QStringLiteral("Rclone is already running on port %1").arg(first.port())));

    QCoro::waitFor(second.kill());
    QCOMPARE(second.port(), -1);
    // The process belongs to `first`, so its end is awaited rather than expected the moment kill
    // returns.
    QTRY_VERIFY(!engineProcess::isRunning(first.processId()));
    // Shows that the kill aims at a single engine and not at whatever is called rclone.
    QVERIFY(engineProcess::isRunning(other.processId()));
    QCOMPARE(versionStatus(other.port(), QCoro::waitFor(other.credential())), 200);
    QCoro::waitFor(other.kill());
}

void TestRcloneManager::engineOfARunWithoutKeyringIsNotReused()
{
    const QString flags = QStringLiteral("--no-check-certificate");
    // Both managers begin at the same port: the earlier engine takes base, and the later one needs
    // base + 1.
    const int base = freeRange(2);
    RcloneManager earlier(options(base));
    connectEngineManager(earlier, connectionControllerProvider());
    QVERIFY(QCoro::waitFor(earlier.start({ .globalFlags = flags })));
    track(earlier.processId());
    QCoro::waitFor(earlier.publishEmbeddedConnection());

    // The next run: the password lived only in the memory of the one before.
    setSecretStore(std::make_shared<MemorySecretStore>());
    // Loads the connections again, now against an empty secret store. The published connection is
    // still in the preferences, but its password is not to be found.
    QCoro::waitFor(connectionControllerProvider().init());
    RcloneManager next(options(base));
    connectEngineManager(next, connectionControllerProvider());
    QVERIFY(QCoro::waitFor(next.start({ .globalFlags = flags })));
    track(next.processId());
    QVERIFY(next.processId() > 0);
    QCOMPARE(next.port(), base + 1);
    // The engine that cannot be used is left running; a new one simply starts beside it.
    QVERIFY(engineProcess::isRunning(earlier.processId()));
    QCoro::waitFor(next.kill());
    QCoro::waitFor(earlier.kill());
}

void TestRcloneManager::neverListeningExecutableFailsWithinTheBound()
{
    const QString pidFile = m_dir->filePath(QStringLiteral("pid"));
    // The shell writes its pid and then becomes the sleep through exec, which keeps the pid. The
    // file therefore names the very process that has to be gone later.
    const QString silent = script(QStringLiteral("silent"), QStringLiteral("echo $$ > %1\nexec sleep 60").arg(pidFile));
    RcloneManager manager(options(freeRange(1)));
    connectEngineManager(manager, connectionControllerProvider());
    QElapsedTimer clock;
    clock.start();
    // The sleep would last 60 seconds, so a start that merely waited for the process to end would
    // break the limit of 15 seconds below.
    QVERIFY(!QCoro::waitFor(
        manager.start({ .globalFlags = QStringLiteral("--no-check-certificate"), .rclonePath = silent })));
    QVERIFY2(clock.elapsed() < 15000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(manager.port(), -1);
    QCOMPARE(manager.processId(), qint64(0));
    QFile f(pidFile);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // Taken from the script's file because the manager reports 0 after the failed start.
    const qint64 pid = f.readAll().trimmed().toLongLong();
    track(pid);
    // Giving up has to include ending the process; left alone, it would sleep on far beyond the
    // time this check waits.
    QTRY_VERIFY(!engineProcess::isRunning(pid));
    QVERIFY(logText().contains(QStringLiteral("Failed to start rclone on port ")));
}

void TestRcloneManager::exitedProcessEndsTheWaitAtOnce()
{
    // Ends with an error before it could listen on anything, so there is nothing left to wait for.
    const QString failing = script(QStringLiteral("failing"), QStringLiteral("exit 1"));
    RcloneManager manager(options(freeRange(1)));
    connectEngineManager(manager, connectionControllerProvider());
    QElapsedTimer clock;
    clock.start();
    // Both attempts (with and without the marker flag) end as soon as the process has gone.
    QVERIFY(!QCoro::waitFor(
        manager.start({ .globalFlags = PreferenceDefaults::rcloneGlobalFlags, .rclonePath = failing })));
    QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(manager.port(), -1);
    // The default flags include the marker flag, so the failed first attempt leads to a second
    // one. The limit of 5 seconds covers both.
    QVERIFY(logText().contains(QStringLiteral("Retrying without --s3-directory-markers")));
}

void TestRcloneManager::selfUpdateReportsTheExitCode_data()
{
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<int>("result");
    QTest::newRow("update succeeds") << 0 << 0;
    // A failed update is reported as -2 whatever the exit code was; the 3 of the script does not
    // come through.
    QTest::newRow("update fails") << 3 << -2;
}

// Starts a real engine, lets a scripted one play the update and checks that a working engine is
// back afterwards, whether or not the update succeeded.
void TestRcloneManager::selfUpdateReportsTheExitCode()
{
    QFETCH(int, exitCode);
    QFETCH(int, result);
    const QString marker = m_dir->filePath(QStringLiteral("updated"));
    // The engine beside the application is the one that updates itself.
    script(QStringLiteral("app/rclone"),
        QStringLiteral("[ \"$1\" = selfupdate ] && { echo ran > %1; exit %2; }\nexit 9").arg(marker).arg(exitCode));
    // The running engine comes from the PATH, because the script knows nothing but selfupdate and
    // ends with 9 for other arguments.
    const QString engine = QStandardPaths::findExecutable(QStringLiteral("rclone"));

    RcloneManager manager(options(freeRange(1)));
    connectEngineManager(manager, connectionControllerProvider());
    QVERIFY(QCoro::waitFor(
        manager.start({ .globalFlags = QStringLiteral("--no-check-certificate"), .rclonePath = engine })));
    const qint64 before = manager.processId();
    track(before);

    QCOMPARE(QCoro::waitFor(manager.selfUpdate()), result);
    track(manager.processId());
    // The marker is written by the script in the application folder, so its presence proves that
    // this program was called and not the one on the PATH.
    QVERIFY(QFile::exists(marker));
    // The old process must be gone and a new one must answer. In the row with exit code 3 this
    // means that a failed update does not leave the user without an engine.
    QVERIFY(!engineProcess::isRunning(before));
    QVERIFY(manager.port() != -1);
    QCOMPARE(versionStatus(manager.port(), QCoro::waitFor(manager.credential())), 200);
    QCoro::waitFor(manager.kill());
}

void TestRcloneManager::nothingStartsWhileAnUpdateRuns()
{
    // The second of sleep keeps the update going while the test tries to interfere with it.
    script(QStringLiteral("app/rclone"), QStringLiteral("[ \"$1\" = selfupdate ] && { sleep 1; exit 0; }\nexit 9"));
    const QString engine = QStandardPaths::findExecutable(QStringLiteral("rclone"));
    RcloneManager manager(options(freeRange(1)));
    connectEngineManager(manager, connectionControllerProvider());
    QVERIFY(QCoro::waitFor(
        manager.start({ .globalFlags = QStringLiteral("--no-check-certificate"), .rclonePath = engine })));
    track(manager.processId());

    // Begins at 1, which is not the expected result, so the 0 checked later must come from the
    // update.
    int updated = 1;
    bool done = false;
    // The lambda takes parameters instead of captures: the closure is a temporary that dies with
    // this statement, while the parameters stay in the coroutine's frame. The references hold
    // because the variables live in the test, which waits for `done`.
    fireAndForget(
        [](RcloneManager &m, int &code, bool &finished) -> QCoro::Task<> {
            code = co_await m.selfUpdate();
            finished = true;
        }(manager, updated, done),
        QStringLiteral("selfUpdate"));
    // Holds at once, as the coroutine runs on the spot until it first has to wait, and by then the
    // manager has marked itself busy.
    QVERIFY(manager.isBusy());
    // Either would stop the engine the update is about to start again.
    QVERIFY(!QCoro::waitFor(manager.restart(false, {}, {}, QStringLiteral("--no-check-certificate"), {}, engine)));
    // A second update is turned away with a code of its own, different from the -2 of an update
    // that ran and failed.
    QCOMPARE(QCoro::waitFor(manager.selfUpdate()), -4);
    QTRY_VERIFY_WITH_TIMEOUT(done, 30000);
    QCOMPARE(updated, 0);
    QVERIFY(!manager.isBusy());
    track(manager.processId());
    QCOMPARE(versionStatus(manager.port(), QCoro::waitFor(manager.credential())), 200);
    QCoro::waitFor(manager.kill());
}

// Restarts the same engine three times with changing log and flag settings. The port has to
// survive, since the published connection and the API address are built on it.
void TestRcloneManager::restartKeepsPortAndRenewsTheSelection()
{
    RcloneManager manager(options(freeRange(1)));
    connectEngineManager(manager, connectionControllerProvider());
    QVERIFY(QCoro::waitFor(manager.start({ .globalFlags = QStringLiteral("--no-check-certificate") })));
    track(manager.processId());
    const int port = manager.port();
    QCoro::waitFor(manager.publishEmbeddedConnection());
    // The selection may come a little after the publishing; the checks at the end need it.
    QTRY_VERIFY(connectionControllerProvider().currentConnection());

    const QString logFile = m_dir->filePath(QStringLiteral("engine.log"));
    QVERIFY(QCoro::waitFor(
        manager.restart(true, logFile, QStringLiteral("INFO"), QStringLiteral("--no-check-certificate"), {}, {})));
    track(manager.processId());
    QCOMPARE(manager.port(), port);
    QVERIFY(processCommandLine(manager.processId()).contains(QStringLiteral("--log-file=") + logFile));
    // A limit of the user's own is the only one.
    QVERIFY(QCoro::waitFor(
        manager.restart(false, {}, {}, QStringLiteral("--no-check-certificate;--max-stats-groups=50"), {}, {})));
    track(manager.processId());
    const QStringList limited = processCommandLine(manager.processId());
    // The filter returns every argument with that name, so the comparison fails if the manager's
    // own 10000 were still there next to the user's 50.
    QCOMPARE(limited.filter(QStringLiteral("--max-stats-groups")), QStringList { "--max-stats-groups=50" });
    QVERIFY(QCoro::waitFor(
        manager.restart(true, logFile, QStringLiteral("INFO"), QStringLiteral("--no-check-certificate"), {}, {})));
    track(manager.processId());
    QVERIFY(processCommandLine(manager.processId()).contains(QStringLiteral("--log-level=INFO")));
    // Read after the third restart: the embedded connection is still the selected one and the
    // address has not changed.
    const auto selected = connectionControllerProvider().currentConnection();
    QVERIFY(selected && selected->isInternal());
    QCOMPARE(selected->os(), QStringLiteral("linux"));
    QCOMPARE(API::serverURL(), QStringLiteral("http://127.0.0.1:%1").arg(port));
    QCoro::waitFor(manager.kill());
}

// Goes through the real start-up with nothing stored. The engine has to start, be saved and become
// the selection, with the password kept out of the preferences.
void TestRcloneManager::firstStartWithEmptyPreferences()
{
    RcloneManager &manager = RcloneManager::instance();
    // initEmbeddedRclone is given only the preferences and works with the shared manager, so the
    // test's options have to be in place there before the call.
    manager.options() = options(freeRange(1));
    QVERIFY(QCoro::waitFor(initEmbeddedRclone(preferences())));
    track(manager.processId());
    const RcCredential pair = QCoro::waitFor(manager.credential());
    const QString address = QStringLiteral("http://127.0.0.1:%1").arg(manager.port());

    QTRY_VERIFY(connectionControllerProvider().currentConnection());
    // The embedded connection and the selection are stored under separate keys. On a first start
    // both must describe the same engine, and neither may hold a password.
    for (const QString &key : { PreferenceKeys::internalConnection, PreferenceKeys::selectedConnection }) {
        const Json entry = json::parse(preferences().value(key).toString().toUtf8());
        QCOMPARE(json::text(entry, "displayName"), QStringLiteral("Embedded Rclone"));
        QCOMPARE(json::optBool(entry, "isInternal"), std::optional<bool>(true));
        QCOMPARE(json::text(entry, "remoteAddress"), address);
        QCOMPARE(json::text(entry, "userName"), pair.user);
        QCOMPARE(json::text(entry, "os"), QStringLiteral("linux"));
        QVERIFY(!entry.contains("password"));
    }
    // Writes pending changes to disk first; otherwise the file read next could lack the very entry
    // that is being checked.
    preferences().sync();
    QFile file(preferences().fileName());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(!file.readAll().contains(pair.password.toUtf8()));

    const auto selected = connectionControllerProvider().currentConnection();
    QVERIFY(selected->isInternal());
    // The password missing from the file is still there in the connection in memory, which needs
    // it to talk to the engine.
    QCOMPARE(selected->password(), pair.password);
    QVERIFY(connectionControllerProvider().isLinux());
    QVERIFY(!connectionControllerProvider().isWindows());
    QCOMPARE(API::serverURL(), address);
    QCoro::waitFor(manager.kill());
}

// A second real engine plays a remote one that the user had selected before. Starting the embedded
// engine may add its own connection but must not take over the selection.
void TestRcloneManager::externalSelectionSurvivesTheEngineStart()
{
    RealEngine office;
    QVERIFY2(office.start(), qPrintable(office.error()));
    ConnectionInfo connection = office.connection(QStringLiteral("Office"));
    // The password is stored under a key made from the display name, so the name here must match
    // the one of the connection.
    QCoro::waitFor(
        secretStore().write(SecretStore::connectionPasswordKey(QStringLiteral("Office")), office.password()));
    preferences().setValue(PreferenceKeys::connections, QStringList { json::dump(connection.toJson()) });
    preferences().setValue(PreferenceKeys::selectedConnection, json::dump(connection.toJson()));
    preferences().sync();

    RcloneManager &manager = RcloneManager::instance();
    manager.options() = options(freeRange(1));
    QVERIFY(QCoro::waitFor(initEmbeddedRclone(preferences())));
    track(manager.processId());
    QTest::qWait(200); // a selection started without waiting would have run by now

    const auto selected = connectionControllerProvider().currentConnection();
    QVERIFY(selected);
    QCOMPARE(selected->displayName(), QStringLiteral("Office"));
    QCOMPARE(selected->password(), office.password());
    QCOMPARE(selected->os(), QStringLiteral("linux"));
    QCOMPARE(API::serverURL(), office.url());
    // The embedded connection is known to the controller even though it is not selected.
    QVERIFY(connectionControllerProvider().internalConnection());
    QCOMPARE(json::text(json::parse(preferences().value(PreferenceKeys::selectedConnection).toString().toUtf8()),
                 "displayName"),
        QStringLiteral("Office"));
    QVERIFY(preferences().contains(PreferenceKeys::internalConnection));
    QCoro::waitFor(manager.kill());
}

void TestRcloneManager::onlyTheEngineWeStartedIsReused_data()
{
    QTest::addColumn<QString>("record");
    // What is on record of the engine on the saved port.
    QTest::newRow("nothing") << "none";
    // Here the recorded pid is alive and does hold the saved port, but it runs this test program
    // and not the recorded rclone.
    QTest::newRow("the squatter itself") << "squatter";
    // Here the pid is a real rclone, but it listens on a port other than the recorded one.
    QTest::newRow("an engine of ours on another port") << "other port";
}

// Each row saves a connection that points at the squatter, together with a record that does not
// prove the engine there is ours. The start-up has to leave that port alone and start an engine of
// its own.
void TestRcloneManager::onlyTheEngineWeStartedIsReused()
{
    QFETCH(QString, record);
    // Whatever took the saved port answers like an engine and names this test's process.
    FakeEngine squatter;
    QVERIFY(squatter.listen());
    // Gives believable answers, so a start-up that trusted the replies instead of the record would
    // reuse the squatter.
    squatter.script(QStringLiteral("core/version"), 200, R"({"version":"v1.60.1","os":"linux"})");
    squatter.script(QStringLiteral("core/pid"), 200,
        QStringLiteral(R"({"pid":%1})").arg(QCoreApplication::applicationPid()).toUtf8());

    // A genuine engine whose pid the third row borrows. It is started in the other rows as well,
    // but there its pid is not put on record.
    RcloneManager elsewhere(options(freeRange(1)));
    connectEngineManager(elsewhere, connectionControllerProvider());
    QVERIFY(QCoro::waitFor(elsewhere.start({})));
    track(elsewhere.processId());

    ConnectionInfo::Fields f;
    f.isInternal = true;
    f.displayName = ConnectionInfo::kEmbeddedDisplayName;
    f.remoteAddress = squatter.url();
    f.os = QStringLiteral("linux");
    const QString saved = json::dump(ConnectionInfo(f).toJson());
    preferences().setValue(PreferenceKeys::internalConnection, saved);
    preferences().setValue(PreferenceKeys::selectedConnection, saved);
    // The executable and the port look right in both rows that store a record; what differs is the
    // pid. The first row removes the key instead.
    EngineIdentity identity;
    identity.executable = QStandardPaths::findExecutable(QStringLiteral("rclone"));
    identity.port = squatter.port();
    identity.pid = record == QLatin1String("squatter") ? QCoreApplication::applicationPid() : elsewhere.processId();
    if (record == QLatin1String("none"))
        preferences().remove(PreferenceKeys::internalEngine);
    else
        preferences().setValue(PreferenceKeys::internalEngine, identity.toText());
    preferences().sync();

    RcloneManager &manager = RcloneManager::instance();
    manager.options() = options(freeRange(1));
    QVERIFY(QCoro::waitFor(initEmbeddedRclone(preferences())));
    track(manager.processId());
    QVERIFY(manager.processId() > 0);
    QVERIFY(manager.port() != squatter.port() && manager.port() != elsewhere.port());
    QTRY_COMPARE(API::serverURL(), QStringLiteral("http://127.0.0.1:%1").arg(manager.port()));
    // Leaves time for a late request to reach the squatter before its list is checked.
    QTest::qWait(200);
    // Not a single request went to the squatter, with or without the credential.
    QVERIFY2(squatter.requests().isEmpty(), qPrintable(squatter.requests().value(0).path));
    // The doubtful record has been replaced by one of the new engine, which the next start can go
    // by.
    const auto stored = EngineIdentity::fromText(preferences().value(PreferenceKeys::internalEngine).toString());
    QVERIFY(stored);
    QCOMPARE(stored->pid, manager.processId());
    QCOMPARE(stored->port, manager.port());
    QCoro::waitFor(manager.kill());
    QCoro::waitFor(elsewhere.kill());
}

void TestRcloneManager::pidAnswerWithoutThePidFailsTheStart()
{
    // Answers core/version like the engine, and core/pid without a pid.
    RcloneManager::Options o = options(freeRange(1));
    // Ten steps of 150 ms come to 1.5 seconds, which keeps the wait short for an engine that does
    // not become ready.
    o.startSteps = 10;
    o.startStep = std::chrono::milliseconds(150);
    RcloneManager manager(o);
    connectEngineManager(manager, connectionControllerProvider());
    QVERIFY(!QCoro::waitFor(manager.start({ .rclonePath = QStringLiteral(TARNWICK_FAKE_RCD_PATH) })));
    QCOMPARE(manager.port(), -1);
    // A valid version reply is not enough: without a pid the start counts as failed, and the
    // reason says that the engine did not answer.
    QVERIFY2(manager.lastFailure().contains(QLatin1String("did not answer")), qPrintable(manager.lastFailure()));
}

void TestRcloneManager::portTakenAtTheStartMovesToTheNextPort()
{
    // The first start finds its port taken the moment it binds, as when another program
    // got there between the choice and the start.
    const QString marker = m_dir->filePath(QStringLiteral("bound-once"));
    // On its first run the script leaves the marker, prints the engine's bind error and fails; on
    // the second it finds the marker and becomes the real rclone with the same arguments. Through
    // exec the pid the manager knows is then the engine's own.
    const QString engine = script(QStringLiteral("racing-rclone"),
        QStringLiteral("if [ ! -e %1 ]; then touch %1; echo \"2024/01/01 10:00:00 Failed to start remote control: "
                       "start server failed: listen tcp 127.0.0.1:1: bind: address already in use\" >&2; exit 1; fi\n"
                       "exec rclone \"$@\"")
            .arg(marker));
    // Two ports: base is lost to the pretended conflict, and base + 1 is where the second attempt
    // must land.
    const int base = freeRange(2);
    RcloneManager manager(options(base));
    connectEngineManager(manager, connectionControllerProvider());
    QVERIFY(QCoro::waitFor(manager.start({ .configPath = configFile(), .rclonePath = engine })));
    track(manager.processId());
    QCOMPARE(manager.port(), base + 1);
    // The message has to name the port the manager chose, not the port 1 in the script's fixed
    // text.
    QVERIFY(logText().contains(QStringLiteral("Port %1 was taken before rclone could listen on it").arg(base)));
    QCoro::waitFor(manager.kill());
}

void TestRcloneManager::engineLogFolder_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<bool>("starts");
    QTest::newRow("missing: created") << "fresh/Documents" << true;
    // A folder cannot be made below a regular file, so this path fails whatever the permissions
    // are.
    QTest::newRow("cannot be made: the engine says why") << "a-file/Documents" << false;
}

void TestRcloneManager::engineLogFolder()
{
    QFETCH(QString, folder);
    QFETCH(bool, starts);
    // Created in both rows, though only the second has a path that leads through it.
    QFile(m_dir->filePath(QStringLiteral("a-file"))).open(QIODevice::WriteOnly);
    const QString logFile = m_dir->filePath(folder + QStringLiteral("/rclone.log"));
    preferences().setValue(PreferenceKeys::rcloneLogEnabled, true);
    preferences().setValue(PreferenceKeys::rcloneLogFolder, m_dir->filePath(folder));
    // Stored as empty instead of left out, because the default flags contain the marker flag,
    // which can cause a retry of its own.
    preferences().setValue(PreferenceKeys::rcloneGlobalFlags, QString());
    preferences().sync();
    RcloneManager &manager = RcloneManager::instance();
    manager.options() = options(freeRange(1));
    QCOMPARE(QCoro::waitFor(initEmbeddedRclone(preferences())), starts);
    track(manager.processId());
    if (starts) {
        // The running engine writes this file, so its presence shows that the missing folders were
        // made before the start.
        QTRY_VERIFY(QFileInfo(logFile).isFile());
        QCOMPARE(engineStateProvider().value().phase, EngineState::Phase::running);
        QCoro::waitFor(manager.kill());
        return;
    }
    // The failure has to reach the user with the engine's own words: the reason begins with its
    // message, and the application log repeats it.
    QCOMPARE(engineStateProvider().value().phase, EngineState::Phase::failed);
    QVERIFY2(engineStateProvider().value().reason.startsWith(QLatin1String("Failed to open log file: ")),
        qPrintable(engineStateProvider().value().reason));
    QVERIFY(logText().contains(QStringLiteral("Rclone did not start: Failed to open log file: ")));
}

void TestRcloneManager::storedGarbageFallsBackAndTheEngineStarts_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QByteArray>("stored"); // as a hand-edited file holds it
    QTest::addColumn<QString>("levelArgument"); // empty: none given, the engine's own
    QTest::addColumn<QString>("logFileName"); // empty: no log file
    QTest::addColumn<bool>("logged");
    // An unknown level is dropped and reported, but logging itself stays on.
    QTest::newRow("unknown log level") << PreferenceKeys::rcloneLogLevel << QByteArray("garbage") << ""
                                       << "rclone.log" << true;
    // Only the case is off, so the value is accepted in capitals and nothing is reported.
    QTest::newRow("log level in small letters")
        << PreferenceKeys::rcloneLogLevel << QByteArray("debug") << "--log-level=DEBUG"
        << "rclone.log" << false;
    // An unreadable switch counts as off, so no log file is passed even though the folder is set.
    QTest::newRow("log switch neither true nor false")
        << PreferenceKeys::rcloneLogEnabled << QByteArray("sometimes") << ""
        << "" << true;
    QTest::newRow("empty log file name") << PreferenceKeys::rcloneLogFileName << QByteArray("") << ""
                                         << "rclone.log" << true;
    // QSettings reads an unquoted value with a comma as a list of strings, so the setting does not
    // arrive as the text that is expected.
    QTest::newRow("flags as a list") << PreferenceKeys::rcloneGlobalFlags << QByteArray("--a, --b") << ""
                                     << "rclone.log" << true;
}

// Spoils one setting in an otherwise usable preferences file. The engine must start all the same,
// with the fallback visible in its arguments and a message in the log where the row asks for one.
void TestRcloneManager::storedGarbageFallsBackAndTheEngineStarts()
{
    QFETCH(QString, key);
    QFETCH(QByteArray, stored);
    QFETCH(QString, levelArgument);
    QFETCH(QString, logFileName);
    QFETCH(bool, logged);
    const QString logFolder = m_dir->filePath(QStringLiteral("logs"));
    QMap<QString, QByteArray> lines { { PreferenceKeys::rcloneConfigLocation, configFile().toUtf8() },
        { PreferenceKeys::rcloneLogEnabled, "true" }, { PreferenceKeys::rcloneLogFolder, logFolder.toUtf8() },
        { PreferenceKeys::rcloneGlobalFlags, "" } };
    // Replaces the usable value when the key is already in the map and adds a line otherwise: the
    // log switch turns from true to sometimes, while a log level becomes a fifth entry.
    lines.insert(key, stored);
    const QString file = m_dir->filePath(QStringLiteral("Tarnwick.conf"));
    {
        // Written as plain text because QSettings would quote or escape the values on its own. The
        // block closes the file, so the content is complete before the preferences open it.
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // QSettings keeps keys without a group in this section, so they are read back under their
        // bare names.
        out.write("[General]\n");
        for (auto it = lines.cbegin(); it != lines.cend(); ++it)
            out.write(it.key().toUtf8() + '=' + it.value() + '\n');
    }
    setPreferencesFile(file);

    RcloneManager &manager = RcloneManager::instance();
    manager.options() = options(freeRange(1));
    QVERIFY2(QCoro::waitFor(initEmbeddedRclone(preferences())), qPrintable(logText()));
    track(manager.processId());
    QCOMPARE(engineStateProvider().value().phase, EngineState::Phase::running);
    const QStringList args = processCommandLine(manager.processId());
    const QStringList levels = args.filter(QStringLiteral("--log-level"));
    // An empty expectation demands that no level argument is there at all, not one with an empty
    // value.
    QCOMPARE(levels, levelArgument.isEmpty() ? QStringList() : QStringList { levelArgument });
    const QStringList logFiles = args.filter(QStringLiteral("--log-file="));
    QCOMPARE(logFiles,
        logFileName.isEmpty() ? QStringList()
                              : QStringList { QStringLiteral("--log-file=") + QDir(logFolder).filePath(logFileName) });
    // Compared with the row in both directions, so a needless message about an acceptable value
    // fails as well.
    QCOMPARE(logText().contains(QStringLiteral("The stored setting %1 holds").arg(key)), logged);
    QCoro::waitFor(manager.kill());
}

QTEST_GUILESS_MAIN(TestRcloneManager)
#include "tst_rclone_manager.moc"
