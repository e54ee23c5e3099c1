// ctest-labels: engine
#include "controller/connection_controller.h"
#include "controller/engine_process.h"
#include "controller/engine_services.h"
#include "controller/quit_flow.h"
#include "controller/rclone_manager.h"
#include "controller/secret_store.h"
#include "controller/selected_connection.h"
#include "db/database.h"
#include "model/preference_keys.h"
#include "model/preferences.h"
#include "support/process_state.h"
#include "support/real_engine.h"
#include "util/comm_server.h"
#include "util/fire_and_forget.h"
#include "util/startup.h"
#include "view/app_tray.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <QCoroTask>

// Quitting from the tray's exit item: the main window's end of the channel, the embedded
// engine and a client window are real; the tray is driven through its menu item.
class TestTrayQuit : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void exitItemEndsClientWindowsAndTheEngine_data();
    void exitItemEndsClientWindowsAndTheEngine();

private:
    QProcessEnvironment clientEnvironment(const QString &key) const;

    // Everything the engine, the client window and the settings write goes below this folder,
    // which is deleted with the test object.
    QTemporaryDir m_home;
    std::unique_ptr<QProcess> m_client;
    // Process id of the engine started by init(). At 0 nothing was started, and cleanup() skips
    // the kill.
    qint64 m_engine = 0;
};

// Runs once, before init() starts the first engine. The variables are set on the test process
// itself, so systemEnvironment() later passes them on to the client window.
void TestTrayQuit::initTestCase()
{
    QVERIFY(m_home.isValid());
    qputenv("HOME", m_home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", m_home.filePath(QStringLiteral("config")).toUtf8());
    qputenv("XDG_CACHE_HOME", m_home.filePath(QStringLiteral("cache")).toUtf8());
    qputenv("RCLONE_CACHE_DIR", m_home.filePath(QStringLiteral("cache/rclone")).toUtf8());
    QDir(m_home.path()).mkpath(QStringLiteral("config/Tarnwick"));
    QDir(m_home.path()).mkpath(QStringLiteral("run"));
    // The XDG specification asks for a runtime directory that its owner alone can enter, and the
    // mode mkpath() gives depends on the umask.
    QFile::setPermissions(
        m_home.filePath(QStringLiteral("run")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", m_home.filePath(QStringLiteral("run")).toUtf8());
}

void TestTrayQuit::init()
{
    // The client window reads the same preference file through its XDG_CONFIG_HOME.
    const QString prefs = m_home.filePath(QStringLiteral("config/Tarnwick/Tarnwick.conf"));
    // Removing the file before it is opened as the preference store keeps one row's
    // killRcloneWithApp from reaching the next.
    QFile::remove(prefs);
    setPreferencesFile(prefs);
    const QString config = m_home.filePath(QStringLiteral("rclone.conf"));
    // Opening for writing leaves an empty file behind; the temporary QFile closes it at once.
    QFile(config).open(QIODevice::WriteOnly);
    preferences().setValue(PreferenceKeys::rcloneConfigLocation, config);
    preferences().setValue(PreferenceKeys::rcloneGlobalFlags, QString());
    preferences().sync();
    useDatabaseFolder(m_home.path());
    setSecretStore(std::make_shared<MemorySecretStore>());
    setSelectedConnection(std::nullopt);
    RcloneManager::instance().options().firstPort = RealEngine::freePort();
    QVERIFY(QCoro::waitFor(initEmbeddedRclone(preferences())));
    m_engine = RcloneManager::instance().processId();
    QVERIFY(m_engine > 0);
}

// Also runs after a failed check, so each step allows for a client or an engine that never
// started. After the "engine left running" row this is what ends the engine.
void TestTrayQuit::cleanup()
{
    if (m_client && m_client->state() != QProcess::NotRunning) {
        m_client->kill();
        m_client->waitForFinished(5000);
    }
    m_client.reset();
    if (m_engine > 0 && engineProcess::isRunning(m_engine))
        engineProcess::forceKill(m_engine);
}

// Call it only after init() has started the engine, because the credential variables come from the
// running manager.
QProcessEnvironment TestTrayQuit::clientEnvironment(const QString &key) const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(startup::kLaunchKeyVariable, key);
    // What the main window hands its client windows while protected storage is away.
    const QProcessEnvironment credential = RcloneManager::instance().clientWindowEnvironment();
    for (const QString &name : credential.keys())
        env.insert(name, credential.value(name));
    return env;
}

void TestTrayQuit::exitItemEndsClientWindowsAndTheEngine_data()
{
    QTest::addColumn<bool>("killEngine");
    QTest::newRow("engine ends with the application") << true;
    QTest::newRow("engine left running") << false;
}

void TestTrayQuit::exitItemEndsClientWindowsAndTheEngine()
{
    QFETCH(bool, killEngine);
    preferences().setValue(PreferenceKeys::killRcloneWithApp, killEngine);
    // The client is another process reading the same file, so the value has to be on disk before
    // it starts.
    preferences().sync();

    const QString key = startup::drawLaunchKey();
    // Port 0 leaves the choice to the system; the number handed to the client is read from
    // server.port() after start().
    CommServer server(0, key, {});
    QVERIFY(server.start());

    m_client = std::make_unique<QProcess>();
    m_client->setProcessEnvironment(clientEnvironment(key));
    m_client->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The arguments carry only a placeholder for the key. The key itself travels in the
    // environment that clientEnvironment() built.
    m_client->start(QStringLiteral(TARNWICK_APP_PATH),
        { startup::kClientWindowFlag, QStringLiteral("1"), QString::number(server.port()),
            startup::kLaunchKeyPlaceholder });
    QVERIFY(m_client->waitForStarted(5000));
    // Quitting before the client has connected would leave the server with no window to end, and
    // the case would prove nothing.
    QTRY_COMPARE_WITH_TIMEOUT(server.getClients().size(), 1, 30000);

    QList<int> exitCodes;
    QuitHooks hooks = defaultQuitHooks();
    // Recording the code instead of exiting keeps the test process alive for the checks below.
    hooks.exitProcess = [&exitCodes](int code) { exitCodes.append(code); };
    // The quit runs as a detached coroutine, so trigger() can return before it is done and the
    // results are polled. It uses server and hooks by reference; both must outlive it.
    AppTray tray([] {},
        [&server, &hooks] { fireAndForget(processMainAppQuit(&server, hooks), QStringLiteral("processMainAppQuit")); });
    QAction *exitItem = nullptr;
    for (QAction *action : tray.menu()->actions())
        if (action->objectName() == QLatin1String("exit_app"))
            exitItem = action;
    QVERIFY(exitItem);
    exitItem->trigger();

    // An empty list keeps the poll going; a nonzero code or two recorded exits would not match.
    QTRY_COMPARE_WITH_TIMEOUT(exitCodes, QList<int> { 0 }, 20000);
    // It may have ended while the quit was awaited, when waitForFinished would say false.
    QTRY_COMPARE_WITH_TIMEOUT(m_client->state(), QProcess::NotRunning, 10000);
    QCOMPARE(m_client->exitStatus(), QProcess::NormalExit);
    QCOMPARE(m_client->exitCode(), 0);
    // An engine told to end may need a moment, so that row polls. The other row looks once, after
    // the client has gone.
    if (killEngine)
        QTRY_VERIFY_WITH_TIMEOUT(!engineProcess::isRunning(m_engine), 10000);
    else
        QVERIFY(engineProcess::isRunning(m_engine));
}

QTEST_MAIN(TestTrayQuit)
#include "tst_tray_quit.moc"
