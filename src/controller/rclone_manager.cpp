#include "controller/rclone_manager.h"

#include "controller/api.h"
#include "controller/connection_controller.h"
#include "controller/engine_process.h"
#include "controller/secret_store.h"
#include "model/preference_keys.h"
#include "model/preferences.h"
#include "util/app_log.h"
#include "util/engine_paths.h"
#include "util/redact.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTcpServer>
#include <QThread>
#include <QUrl>

#include <QCoroProcess>
#include <QCoroSignal>
#include <QCoroTimer>

#ifdef Q_OS_WIN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
// shellapi.h needs windows.h first.
#include <shellapi.h>
#endif

namespace
{

const QString kDirectoryMarkers = QStringLiteral("--s3-directory-markers");
const QString kVersionEndpoint = QStringLiteral("core/version");
const QString kPidEndpoint = QStringLiteral("core/pid");
const QString kQuitEndpoint = QStringLiteral("core/quit");
constexpr std::chrono::milliseconds kRcTimeout { 2000 };

QString randomCredentialText()
{
    static const QString alphabet = QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");
    QString out;
    for (int i = 0; i < 24; ++i)
        out += alphabet.at(QRandomGenerator::system()->bounded(alphabet.size()));
    return out;
}

QString basicAuthorization(const RcCredential &credential)
{
    return QStringLiteral("Basic ")
        + QString::fromLatin1((credential.user + QLatin1Char(':') + credential.password).toUtf8().toBase64());
}

// One rc call to the engine on a loopback port with the embedded credential; nothing logged.
QCoro::Task<API::EngineReply> rcPost(
    int port, QString endpoint, RcCredential credential, std::chrono::milliseconds timeout)
{
    const QUrl url(QStringLiteral("http://127.0.0.1:%1/").arg(port) + endpoint);
    const QString authorization = basicAuthorization(credential);
    const std::optional<QByteArray> body = QByteArrayLiteral("{}");
    const std::optional<std::chrono::milliseconds> limit = timeout;
    API::EngineReply reply = co_await API::postTo(url, authorization, body, limit);
    co_return reply;
}

std::optional<qint64> pidOf(const API::EngineReply &reply)
{
    if (!reply.ok())
        return std::nullopt;
    try {
        return json::optInteger(json::parse(reply.body), "pid");
    } catch (const DecodeError &) {
        return std::nullopt;
    }
}

QString listText(const QStringList &items)
{
    return QLatin1Char('[') + items.join(QStringLiteral(", ")) + QLatin1Char(']');
}

bool isBlank(const QString &text)
{
    return text.trimmed().isEmpty();
}

#ifdef Q_OS_WIN
int runElevatedAndWait(const QString &executable)
{
    const std::wstring verb = L"runas";
    const std::wstring file = executable.toStdWString();
    const std::wstring parameters = L"selfupdate";
    SHELLEXECUTEINFOW info {};
    info.cbSize = sizeof(info);
    info.fMask = SEE_MASK_NOCLOSEPROCESS;
    info.hwnd = nullptr;
    info.lpVerb = verb.c_str();
    info.lpFile = file.c_str();
    info.lpParameters = parameters.c_str();
    info.lpDirectory = nullptr;
    info.nShow = SW_SHOWNORMAL;
    if (!ShellExecuteExW(&info))
        return -2; // declined elevation, among others
    if (!info.hProcess)
        return 0;
    const DWORD wait = WaitForSingleObject(info.hProcess, INFINITE);
    DWORD exitCode = 1;
    const BOOL haveCode = GetExitCodeProcess(info.hProcess, &exitCode);
    CloseHandle(info.hProcess);
    // A failed update is no success: its exit code tells.
    return wait == WAIT_OBJECT_0 && haveCode && exitCode == 0 ? 0 : -2;
}
#endif

} // namespace

QStringList redactedArguments(const QStringList &arguments)
{
    QStringList out;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        if (!argument.startsWith(QLatin1Char('-'))) {
            out.append(argument);
            continue;
        }
        const qsizetype equals = argument.indexOf(QLatin1Char('='));
        const QString name = equals < 0 ? argument : argument.left(equals);
        if (!redact::isSecretKey(name)) {
            out.append(argument);
        } else if (equals >= 0) {
            out.append(name + QStringLiteral("=***"));
        } else {
            out.append(argument);
            // "--flag value" as two pieces: the value is the next one.
            if (i + 1 < arguments.size() && !arguments.at(i + 1).startsWith(QLatin1Char('-'))) {
                out.append(QStringLiteral("***"));
                ++i;
            }
        }
    }
    return out;
}

RcloneManager::StartSettings RcloneManager::StartSettings::fromPreferences(
    QSettings &prefs, const QString &defaultLogFolder)
{
    prefs.sync();
    StartSettings s;
    s.logEnabled = prefs.value(PreferenceKeys::rcloneLogEnabled, PreferenceDefaults::rcloneLogEnabled).toBool();
    if (s.logEnabled) {
        const QString folder = prefs.value(PreferenceKeys::rcloneLogFolder).toString();
        const QString name
            = prefs.value(PreferenceKeys::rcloneLogFileName, PreferenceDefaults::rcloneLogFileName).toString();
        s.logFilePath = joinLogFilePath(folder, name, defaultLogFolder);
        s.logLevel = prefs.value(PreferenceKeys::rcloneLogLevel).toString();
    }
    s.globalFlags = prefs.value(PreferenceKeys::rcloneGlobalFlags, PreferenceDefaults::rcloneGlobalFlags).toString();
    s.configPath = prefs.value(PreferenceKeys::rcloneConfigLocation).toString();
    s.rclonePath = prefs.value(PreferenceKeys::rcloneLocation).toString();
    return s;
}

QString RcloneManager::joinLogFilePath(const QString &folder, const QString &fileName, const QString &defaultLogFolder)
{
    const QString chosen = folder.isEmpty() ? defaultLogFolder : folder;
    return chosen.isEmpty() ? fileName : QDir(chosen).filePath(fileName);
}

RcloneManager &RcloneManager::instance()
{
    static RcloneManager *manager = new RcloneManager;
    return *manager;
}

RcloneManager::RcloneManager()
    : RcloneManager(Options {})
{
}

RcloneManager::RcloneManager(Options options)
    : m_options(std::move(options))
{
}

// A detached engine outlives its manager by design.
RcloneManager::~RcloneManager() = default;

QCoro::Task<RcCredential> RcloneManager::credential()
{
    auto guard = co_await m_credentialLock.lock();
    // A main window without protected storage hands its pair to its client windows.
    const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!env.value(kClientUserVariable).isEmpty() && !env.value(kClientPasswordVariable).isEmpty()) {
        // Named, never a braced temporary: GCC 12 destroys a temporary in a coroutine twice.
        RcCredential inherited;
        inherited.user = env.value(kClientUserVariable);
        inherited.password = env.value(kClientPasswordVariable);
        m_credential = inherited;
        co_return inherited;
    }
    QSettings &prefs = preferences();
    prefs.sync();
    QString user = prefs.value(PreferenceKeys::embeddedRcUserName).toString();
    if (user.isEmpty()) {
        user = randomCredentialText();
        prefs.setValue(PreferenceKeys::embeddedRcUserName, user);
        prefs.sync();
    }
    SecretStore &store = secretStore();
    const QString key = SecretStore::embeddedRcPasswordKey();
    std::optional<QString> password = co_await store.read(key);
    if (!password || password->isEmpty()) {
        password = randomCredentialText();
        const QString value = *password;
        co_await store.write(key, value);
    }
    RcCredential pair;
    pair.user = user;
    pair.password = *password;
    m_credential = pair;
    // A local: QCoro moves from any non-const lvalue that is co_returned.
    co_return pair;
}

QProcessEnvironment RcloneManager::clientWindowEnvironment() const
{
    QProcessEnvironment env;
    if (m_credential && !secretStore().isPersistent()) {
        env.insert(kClientUserVariable, m_credential->user);
        env.insert(kClientPasswordVariable, m_credential->password);
    }
    return env;
}

QCoro::Task<ConnectionInfo> RcloneManager::embeddedConnection()
{
    const RcCredential pair = co_await credential();
    ConnectionInfo::Fields f;
    f.isInternal = true;
    f.displayName = ConnectionInfo::kEmbeddedDisplayName;
    f.remoteAddress = QStringLiteral("http://127.0.0.1:%1").arg(m_port);
    f.userName = pair.user;
    f.password = pair.password;
    f.useAccount = true;
    f.os = m_engineOs;
    f.rcloneVersion = m_engineVersion;
    co_return ConnectionInfo(f);
}

QCoro::Task<bool> RcloneManager::start(
    QString configPath, QString globalFlags, bool logEnabled, QString logFilePath, QString logLevel, QString rclonePath)
{
    StartSettings s;
    s.configPath = configPath;
    s.globalFlags = globalFlags;
    s.logEnabled = logEnabled;
    s.logFilePath = logFilePath;
    s.logLevel = logLevel;
    s.rclonePath = rclonePath;
    co_return co_await start(s);
}

QCoro::Task<bool> RcloneManager::start(StartSettings settings)
{
    m_settings = std::move(settings);
    co_return co_await _start();
}

QCoro::Task<bool> RcloneManager::_start()
{
    // Every awaited result is named first: GCC 12 destroys the task of a co_await inside
    // a condition twice.
    const bool reused = co_await prevRcloneProcessExists();
    if (reused) {
        appLogInfo(QStringLiteral("Rclone is already running on port %1").arg(m_port));
        co_return true;
    }
    co_await executeEmbeddedRclone();
    co_return m_port != -1;
}

QCoro::Task<bool> RcloneManager::prevRcloneProcessExists()
{
    const std::optional<ConnectionInfo> stored = ConnectionController::instance().internalConnection();
    if (!stored)
        co_return false;
    auto probe = std::make_shared<ConnectionInfo>(ConnectionInfo::copy(*stored));
    const ConnectionProbe tested = co_await ConnectionController::probe(probe);
    const bool answered = tested.ok();
    if (!answered)
        co_return false;
    const int port = QUrl(stored->remoteAddress()).port();
    if (port <= 0)
        co_return false;
    m_port = port;
    m_process = 0;
    m_engineOs = probe->os();
    m_engineVersion = probe->rcloneVersion();
    co_return true;
}

QString RcloneManager::getRcloneExecutablPath() const
{
    const QString dir
        = m_options.applicationDir.isEmpty() ? QCoreApplication::applicationDirPath() : m_options.applicationDir;
#ifdef Q_OS_WIN
    const QString path = QDir(dir).filePath(QStringLiteral("rclone.exe"));
#else
    QString path = QDir(dir).filePath(QStringLiteral("rclone"));
    if (!QFileInfo::exists(path)) {
        const QString onPath = QStandardPaths::findExecutable(QStringLiteral("rclone"));
        if (!onPath.isEmpty())
            path = onPath;
    }
#endif
    const bool exists = QFileInfo::exists(path);
    appLogInfo(QStringLiteral("embeddedRclonePath = %1, exists = %2")
                   .arg(path, exists ? QStringLiteral("true") : QStringLiteral("false")));
    if (!exists)
        appLogDebug(QStringLiteral("rclone path = ") + path);
    return path;
}

bool RcloneManager::isPortInUse(int port)
{
    QTcpServer probe;
    const bool bound = probe.listen(QHostAddress::LocalHost, quint16(port));
    probe.close();
    return !bound;
}

int RcloneManager::getAvailablePort() const
{
    for (int port = m_options.firstPort; port <= 65535; ++port)
        if (!isPortInUse(port))
            return port;
    return -1;
}

QCoro::Task<> RcloneManager::executeEmbeddedRclone()
{
    QString executable;
    if (!m_settings.rclonePath.isEmpty()) {
        executable = m_settings.rclonePath;
        appLogInfo(QStringLiteral("User specified Rclone executable: ") + executable);
    } else {
        executable = getRcloneExecutablPath();
        appLogInfo(QStringLiteral("Embedded Rclone executable: ") + executable);
    }
    if (executable.isEmpty()) {
        appLogError(QStringLiteral("Rclone executable not found - ") + executable);
        co_return;
    }

    QStringList flags;
    if (!isBlank(m_settings.globalFlags))
        flags = m_settings.globalFlags.split(QLatin1Char(';'));
    appLogInfo(QStringLiteral("Embedded Rclone Path = %1, logEnabled = %2, logFilePath = %3, logLevel = %4, "
                              "globalFlags = %5, configPath = %6")
                   .arg(executable, m_settings.logEnabled ? QStringLiteral("true") : QStringLiteral("false"),
                       m_settings.logFilePath, m_settings.logLevel, redactedArguments(flags).join(QLatin1Char(';')),
                       m_settings.configPath));

    const int port = getAvailablePort();
    if (port < 0) {
        appLogError(QStringLiteral("Failed to start rclone: no free port from %1 upward").arg(m_options.firstPort));
        co_return;
    }

    // The rc user and password travel in the environment (see _tryStartProcess).
    QStringList arguments { QStringLiteral("rcd"), QStringLiteral("--rc-addr=127.0.0.1:%1").arg(port) };
    if (!isBlank(m_settings.configPath))
        arguments.append(QStringLiteral("--config=") + m_settings.configPath);
    if (m_settings.logEnabled) {
        if (!isBlank(m_settings.logLevel))
            arguments.append(QStringLiteral("--log-level=") + m_settings.logLevel);
        if (!isBlank(m_settings.logFilePath))
            arguments.append(QStringLiteral("--log-file=") + m_settings.logFilePath);
    }
    arguments += flags;
    appLogDebug(QStringLiteral("args: ") + listText(redactedArguments(arguments)));

    bool started = co_await _tryStartProcess(executable, arguments, port);
    if (!started && m_settings.globalFlags.contains(kDirectoryMarkers)) {
        appLogInfo(QStringLiteral("Retrying without --s3-directory-markers"));
        QStringList retry = arguments;
        retry.removeAll(kDirectoryMarkers);
        started = co_await _tryStartProcess(executable, retry, port);
    }
    if (!started) {
        appLogError(QStringLiteral("Failed to start rclone on port %1").arg(port));
        stop();
    }
}

QCoro::Task<bool> RcloneManager::_tryStartProcess(QString executable, QStringList arguments, int port)
{
    const RcCredential pair = co_await credential();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("RCLONE_RC_USER"), pair.user);
    env.insert(QStringLiteral("RCLONE_RC_PASS"), pair.password);
    // The engine's core/command children read their configuration from here, not from
    // the rcd's own --config.
    if (!isBlank(m_settings.configPath))
        env.insert(QStringLiteral("RCLONE_CONFIG"), m_settings.configPath);
    env.remove(kClientUserVariable);
    env.remove(kClientPasswordVariable);

    QProcess process;
    process.setProgram(executable);
    process.setArguments(arguments);
    process.setProcessEnvironment(env);
    process.setStandardInputFile(QProcess::nullDevice());
    qint64 pid = 0;
    // Detached: the engine outlives this window, so client windows and later starts reuse it.
    if (!process.startDetached(&pid) || pid <= 0) {
        appLogError(QStringLiteral("Failed to start rclone process: ") + process.errorString());
        co_return false;
    }
    m_process = pid;

    // Ready means our process answers with our credential: another program on the port
    // must not count, and an engine that exited ends the wait at once.
    QElapsedTimer clock;
    clock.start();
    const qint64 bound = qint64(m_options.startSteps) * m_options.startStep.count();
    while (true) {
        co_await QCoro::sleepFor(m_options.readinessPoll);
        if (!engine_process::isRunning(pid)) {
            m_process = 0;
            co_return false;
        }
        const bool ready = co_await answersAsOurs(port, pid);
        if (ready) {
            m_port = port;
            co_return true;
        }
        if (clock.elapsed() >= bound)
            break;
    }
    // Never answered: end it before a retry or the failure, so that none is orphaned.
    co_await endHeldProcess();
    co_return false;
}

QCoro::Task<bool> RcloneManager::answersAsOurs(int port, qint64 pid)
{
    RcCredential pair;
    if (m_credential)
        pair = *m_credential;
    const API::EngineReply version = co_await rcPost(port, kVersionEndpoint, pair, kRcTimeout);
    if (!version.ok())
        co_return false;
    QString os;
    QString engineVersion;
    try {
        const Json body = json::parse(version.body);
        json::requireObject(body, QStringLiteral("core/version"));
        os = json::optText(body, "os").value_or(QString());
        engineVersion = json::optText(body, "version").value_or(QString());
    } catch (const DecodeError &) {
        co_return false;
    }
    if (pid > 0) {
        const API::EngineReply pidReply = co_await rcPost(port, kPidEndpoint, pair, kRcTimeout);
        const std::optional<qint64> answered = pidOf(pidReply);
        if (answered && *answered != pid)
            co_return false;
    }
    m_engineOs = os == QLatin1String("darwin") ? QStringLiteral("macos") : os;
    m_engineVersion = engineVersion;
    co_return true;
}

QCoro::Task<> RcloneManager::endHeldProcess()
{
    const qint64 pid = m_process;
    m_process = 0;
    if (pid <= 0)
        co_return;
    engine_process::terminate(pid);
    const bool ended = co_await engine_process::waitForExit(pid, std::chrono::milliseconds(5000));
    if (!ended) {
        engine_process::forceKill(pid);
        co_await engine_process::waitForExit(pid, std::chrono::milliseconds(2000));
    }
}

void RcloneManager::stop()
{
    if (m_process > 0)
        engine_process::terminate(m_process);
    m_process = 0;
    m_port = -1;
}

QCoro::Task<> RcloneManager::kill()
{
    if (m_port == -1)
        co_return;
    const int port = m_port;
    if (m_process > 0) {
        co_await endHeldProcess();
    } else {
        // A reused engine: only the one that answers with our credential on our port.
        const RcCredential pair = co_await credential();
        const API::EngineReply pidReply = co_await rcPost(port, kPidEndpoint, pair, kRcTimeout);
        const std::optional<qint64> pid = pidOf(pidReply);
        if (!pid) {
            appLogWarning(QStringLiteral("Rclone on port %1 did not answer with the embedded credential; "
                                         "it was left running")
                              .arg(port));
        } else {
            const API::EngineReply quit = co_await rcPost(port, kQuitEndpoint, pair, kRcTimeout);
            Q_UNUSED(quit);
            const bool ended = co_await engine_process::waitForExit(*pid, std::chrono::milliseconds(5000));
            if (!ended) {
                engine_process::forceKill(*pid);
                co_await engine_process::waitForExit(*pid, std::chrono::milliseconds(2000));
            }
        }
    }
    m_port = -1;
}

namespace
{
// Sets a flag of the manager for the length of a coroutine and says so at both ends.
class ActivityScope
{
public:
    ActivityScope(RcloneManager *manager, bool *flag)
        : m_manager(manager)
        , m_flag(flag)
    {
        *m_flag = true;
        Q_EMIT m_manager->activityChanged();
    }
    ~ActivityScope()
    {
        *m_flag = false;
        Q_EMIT m_manager->activityChanged();
    }
    ActivityScope(const ActivityScope &) = delete;
    ActivityScope &operator=(const ActivityScope &) = delete;

private:
    RcloneManager *m_manager;
    bool *m_flag;
};
} // namespace

QCoro::Task<bool> RcloneManager::restart(
    bool logEnabled, QString logFilePath, QString logLevel, QString globalFlags, QString configPath, QString rclonePath)
{
    // A restart and a self-update each stop and start the engine: overlapping, either could
    // stop the engine the other just started.
    if (isBusy()) {
        appLogWarning(QStringLiteral("Restart skipped: the engine is being restarted or updated"));
        co_return false;
    }
    const ActivityScope scope(this, &m_restarting);
    const bool restarted
        = co_await restartSteps(logEnabled, logFilePath, logLevel, globalFlags, configPath, rclonePath);
    co_return restarted;
}

QCoro::Task<bool> RcloneManager::restartSteps(
    bool logEnabled, QString logFilePath, QString logLevel, QString globalFlags, QString configPath, QString rclonePath)
{
    co_await kill();
    const bool started = co_await start(configPath, globalFlags, logEnabled, logFilePath, logLevel, rclonePath);
    if (!started) {
        appLogError(QStringLiteral("Failed to restart rclone"));
        co_return false;
    }
    ConnectionController &store = ConnectionController::instance();
    // The new engine usually gets the old port back; when not, the stored embedded
    // connection follows it, or every request would go to the old port.
    const std::optional<ConnectionInfo> internal = store.internalConnection();
    if (internal && QUrl(internal->remoteAddress()).port() != m_port) {
        const ConnectionInfo fresh = co_await embeddedConnection();
        store.saveRcloneVersionInternalConnection(fresh);
    }
    const std::optional<ConnectionInfo> selected = store.currentConnection();
    if (selected) {
        const ConnectionInfo &base
            = selected->isInternal() && store.internalConnection() ? *store.internalConnection() : *selected;
        auto probe = std::make_shared<ConnectionInfo>(ConnectionInfo::copy(base));
        co_await ConnectionController::probe(probe);
        const ConnectionInfo next = *probe;
        co_await store.selectConnection(next);
    }
    co_return true;
}

QCoro::Task<int> RcloneManager::runCommandAsAdminWin(QString executable)
{
#ifdef Q_OS_WIN
    // The wait has no limit; it runs off the event loop.
    auto result = std::make_shared<int>(-2);
    std::unique_ptr<QThread> waiter(
        QThread::create([executable, result] { *result = runElevatedAndWait(executable); }));
    waiter->start();
    co_await qCoro(waiter.get(), &QThread::finished);
    waiter->wait();
    co_return *result;
#else
    // No elevation here: the update runs with the user's rights, and its exit code tells.
    QProcess process;
    process.setProgram(executable);
    process.setArguments({ QStringLiteral("selfupdate") });
    process.setStandardInputFile(QProcess::nullDevice());
    process.start();
    const bool started = co_await qCoro(process).waitForStarted();
    if (!started)
        co_return -2;
    if (process.state() != QProcess::NotRunning)
        co_await qCoro(&process, &QProcess::finished);
    co_return process.exitStatus() == QProcess::NormalExit &&process.exitCode() == 0 ? 0 : -2;
#endif
}

QCoro::Task<int> RcloneManager::selfUpdate()
{
    if (isBusy()) {
        appLogWarning(QStringLiteral("Self update skipped: the engine is being restarted or updated"));
        co_return -4;
    }
    const ActivityScope scope(this, &m_selfUpdating);
    const int code = co_await selfUpdateSteps();
    co_return code;
}

QCoro::Task<int> RcloneManager::selfUpdateSteps()
{
    if (m_port != -1) {
        co_await kill();
        co_await QCoro::sleepFor(m_options.selfUpdatePause);
    }
    const QString executable = getRcloneExecutablPath();
    if (executable.isEmpty()) {
        appLogError(QStringLiteral("Rclone executable path is empty"));
        co_return -1;
    }
    const int code = co_await runCommandAsAdminWin(executable);
    const bool started = co_await _start();
    if (!started) {
        appLogError(QStringLiteral("Failed to start rclone after self update"));
        co_return -3;
    }
    co_await ConnectionController::instance().updateInternalConnectionInfo();
    co_return code;
}

QCoro::Task<bool> initEmbeddedRclone(QSettings &prefs)
{
    co_await ConnectionController::instance().init();
    const RcloneManager::StartSettings settings
        = RcloneManager::StartSettings::fromPreferences(prefs, enginePaths::getDefaultLogFolderPath());
    RcloneManager &manager = RcloneManager::instance();
    const bool started = co_await manager.start(settings);
    if (!started) {
        appLogError(QStringLiteral("Failed to start Embedded Rclone"));
        co_return false;
    }
    appLogInfo(QStringLiteral("Rclone started at port = %1").arg(manager.port()));
    const ConnectionInfo embedded = co_await manager.embeddedConnection();
    ConnectionController::instance().setInternalConnection(embedded);
    co_return true;
}
