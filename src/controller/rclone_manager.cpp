#include "controller/rclone_manager.h"

#include "controller/api.h"
#include "controller/embedded_connection_store.h"
#include "controller/engine_identity.h"
#include "controller/engine_life_watch.h"
#include "controller/engine_process.h"
#include "controller/engine_self_update.h"
#include "controller/engine_start_attempt.h"
#include "controller/provider/engine_state_notifier.h"
#include "controller/provider/job_state_log_notifier.h"
#include "model/preference_keys.h"
#include "model/preferences.h"
#include "model/settings_state.h"
#include "model/stored_setting.h"
#include "util/app_log.h"
#include "util/engine_paths.h"
#include "util/fire_and_forget.h"
#include "util/json.h"
#include "util/redact.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPointer>
#include <QStandardPaths>
#include <QTcpServer>
#include <QUrl>

#include <QCoroTimer>

#include <algorithm>

namespace
{

const QString kDirectoryMarkers = QStringLiteral("--s3-directory-markers");
// The engine keeps the statistics of at most this many jobs (1,000 by default) and drops
// the oldest: a user who starts more at once would see their figures vanish. A flag of the
// user's own names a limit of their choice.
const QString kStatsGroupsFlag = QStringLiteral("--max-stats-groups");
const QString kStatsGroupsLimit = QStringLiteral("10000");
const QString kVersionEndpoint = QStringLiteral("core/version");
const QString kPidEndpoint = QStringLiteral("core/pid");
const QString kQuitEndpoint = QStringLiteral("core/quit");
constexpr std::chrono::milliseconds kRcTimeout { 2000 };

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

bool isBlank(const QString &text)
{
    return text.trimmed().isEmpty();
}

// Which of `flags` (the pieces of the global flags) the engine's `reason` for not starting
// names: "unknown flag: --bwlimit 5M", "invalid argument "5Q" for "--bwlimit" flag: …",
// "flag needs an argument: --max-age". Empty when it names none of them.
QString refusedFlagOf(const QStringList &flags, const QString &reason)
{
    for (const QString &piece : flags) {
        const QString flag = piece.trimmed();
        if (!flag.isEmpty() && reason.contains(flag))
            return flag;
    }
    for (const QString &piece : flags) {
        const QString flag = piece.trimmed();
        const QString name = flag.section(QLatin1Char('='), 0, 0).section(QLatin1Char(' '), 0, 0);
        if (name.startsWith(QLatin1Char('-'))
            && (reason.contains(QLatin1Char('"') + name + QLatin1Char('"')) || reason.endsWith(name)))
            return flag;
    }
    return {};
}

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
    // Each value checked first: the engine refuses to start on a level or flag it doesn't know.
    using namespace storedSetting;
    s.logEnabled = readBool(prefs, PreferenceKeys::rcloneLogEnabled).value_or(PreferenceDefaults::rcloneLogEnabled);
    if (s.logEnabled) {
        const QString folder = readText(prefs, PreferenceKeys::rcloneLogFolder).value_or(QString());
        const QString name = readNonEmptyText(prefs, PreferenceKeys::rcloneLogFileName)
                                 .value_or(PreferenceDefaults::rcloneLogFileName);
        s.logFilePath = joinLogFilePath(folder, name, defaultLogFolder);
        s.logLevel = readChoice(prefs, PreferenceKeys::rcloneLogLevel, rcloneLogLevelNames()).value_or(QString());
    }
    s.globalFlags = readText(prefs, PreferenceKeys::rcloneGlobalFlags).value_or(PreferenceDefaults::rcloneGlobalFlags);
    s.configPath = readText(prefs, PreferenceKeys::rcloneConfigLocation).value_or(QString());
    s.rclonePath = readText(prefs, PreferenceKeys::rcloneLocation).value_or(QString());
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

void RcloneManager::setConnectionStore(EmbeddedConnectionStore *store)
{
    m_store = store;
}

RcloneManager::RcloneManager(Options options)
    : m_options(std::move(options))
    , m_lifeWatch(new EngineLifeWatch(m_options.lifePoll, this))
{
    connect(m_lifeWatch, &EngineLifeWatch::exited, this, &RcloneManager::onEngineExited);
}

// A detached engine outlives its manager by design.
RcloneManager::~RcloneManager() = default;

QCoro::Task<RcCredential> RcloneManager::credential()
{
    return m_credential.load();
}

QCoro::Task<RcCredential> RcloneManager::currentCredential()
{
    return m_credential.current();
}

QProcessEnvironment RcloneManager::clientWindowEnvironment() const
{
    return m_credential.clientWindowEnvironment();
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

QCoro::Task<bool> RcloneManager::start(StartSettings settings)
{
    m_settings = std::move(settings);
    co_return co_await reuseOrStart();
}

QCoro::Task<bool> RcloneManager::reuseOrStart()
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

QString RcloneManager::configuredExecutable(bool log) const
{
    if (m_settings.rclonePath.isEmpty())
        return log ? getRcloneExecutablePath() : QFileInfo(getRcloneExecutablePath()).absoluteFilePath();
    // A bare name is looked up the way the process start looks it up.
    if (!m_settings.rclonePath.contains(QLatin1Char('/')) && !m_settings.rclonePath.contains(QLatin1Char('\\'))) {
        const QString found = QStandardPaths::findExecutable(m_settings.rclonePath);
        if (!found.isEmpty())
            return found;
    }
    return m_settings.rclonePath;
}

QCoro::Task<bool> RcloneManager::prevRcloneProcessExists()
{
    const std::optional<ConnectionInfo> stored = m_store ? m_store->internalConnection() : std::nullopt;
    if (!stored)
        co_return false;
    const int port = QUrl(stored->remoteAddress()).port();
    if (port <= 0)
        co_return false;
    // Nothing goes to the stored port before its listener has been shown to be the engine
    // Tarnwick started: after a reboot or a crash any program may listen there.
    QSettings &prefs = preferences();
    prefs.sync();
    const std::optional<EngineIdentity> identity
        = EngineIdentity::fromText(prefs.value(PreferenceKeys::internalEngine).toString());
    // The pair the engine was started with: what its answers are checked with.
    co_await currentCredential();
    if (!identity || identity->port != port) {
        appLogInfo(
            QStringLiteral("Not reusing whatever listens on port %1: no engine started there is on record").arg(port));
        co_return false;
    }
    const QString executable = configuredExecutable(false);
    const engineIdentity::Check check = engineIdentity::check(identity->pid, executable, port);
    if (!check.ok()) {
        appLogInfo(QStringLiteral("Not reusing the engine on port %1: %2")
                       .arg(port)
                       .arg(engineIdentity::describe(check.verdict)));
        co_return false;
    }
    const bool answered = co_await answersAsOurs(port, identity->pid);
    if (!answered)
        co_return false;
    m_port = port;
    m_process = 0;
    useEngine(identity->pid, executable);
    co_return true;
}

QString RcloneManager::getRcloneExecutablePath() const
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
    return getAvailablePortFrom(m_options.firstPort);
}

int RcloneManager::getAvailablePortFrom(int first)
{
    for (int port = std::max(first, 1); port <= 65535; ++port)
        if (!isPortInUse(port))
            return port;
    return -1;
}

QCoro::Task<> RcloneManager::executeEmbeddedRclone()
{
    m_lastFailure.clear();
    m_droppedFlags.clear();
    QString executable;
    if (!m_settings.rclonePath.isEmpty()) {
        executable = m_settings.rclonePath;
        appLogInfo(QStringLiteral("User specified Rclone executable: ") + executable);
    } else {
        executable = getRcloneExecutablePath();
        appLogInfo(QStringLiteral("Embedded Rclone executable: ") + executable);
    }
    if (executable.isEmpty()) {
        appLogError(QStringLiteral("Rclone executable not found - ") + executable);
        m_lastFailure = QStringLiteral("no rclone executable is set");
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

    // The engine refuses to start when its log file cannot be opened; a fresh home has no
    // documents folder yet.
    if (m_settings.logEnabled && !isBlank(m_settings.logFilePath)) {
        const QString folder = QFileInfo(m_settings.logFilePath).absolutePath();
        if (!QFileInfo(folder).isDir()) {
            if (QDir().mkpath(folder))
                appLogInfo(QStringLiteral("Created the rclone log folder ") + folder);
            else
                appLogError(QStringLiteral("Could not create the rclone log folder ") + folder);
        }
    }

    // The credential first: protected storage may take its time, and a port chosen before
    // that wait may be taken by the time the engine starts.
    co_await currentCredential();

    // The rc user and password travel in the environment (see EngineStartAttempt).
    QStringList tail;
    if (!isBlank(m_settings.configPath))
        tail.append(QStringLiteral("--config=") + m_settings.configPath);
    if (m_settings.logEnabled) {
        if (!isBlank(m_settings.logLevel))
            tail.append(QStringLiteral("--log-level=") + m_settings.logLevel);
        if (!isBlank(m_settings.logFilePath))
            tail.append(QStringLiteral("--log-file=") + m_settings.logFilePath);
    }
    const bool ownStatsLimit = std::any_of(
        flags.cbegin(), flags.cend(), [](const QString &flag) { return flag.trimmed().startsWith(kStatsGroupsFlag); });
    if (!ownStatsLimit)
        tail.append(kStatsGroupsFlag + QLatin1Char('=') + kStatsGroupsLimit);
    tail += flags;
    const auto argumentsFor = [&tail](int port) {
        return QStringList { QStringLiteral("rcd"), QStringLiteral("--rc-addr=127.0.0.1:%1").arg(port) } + tail;
    };

    int firstPort = m_options.firstPort;
    int port = -1;
    int bindAttempts = 0;
    bool withoutMarkers = false;
    EngineStartAttempt attempt;
    while (true) {
        // Chosen right before the start, and again after each attempt.
        port = firstPort > 65535 ? -1 : getAvailablePortFrom(firstPort);
        if (port < 0) {
            appLogError(QStringLiteral("Failed to start rclone: no free port from %1 upward").arg(firstPort));
            m_lastFailure = QStringLiteral("no free port from %1 upward").arg(firstPort);
            co_return;
        }
        QStringList arguments = argumentsFor(port);
        if (withoutMarkers)
            arguments.removeAll(kDirectoryMarkers);
        appLogDebug(QStringLiteral("args: ") + appLogList(redactedArguments(arguments)));
        attempt = co_await tryStartProcess(executable, arguments, port);
        if (attempt.started)
            break;
        if (attempt.portTaken && ++bindAttempts < m_options.bindAttempts) {
            appLogWarning(
                QStringLiteral("Port %1 was taken before rclone could listen on it; trying the next free port")
                    .arg(port));
            firstPort = port + 1;
            continue;
        }
        if (!withoutMarkers && m_settings.globalFlags.contains(kDirectoryMarkers)) {
            appLogInfo(QStringLiteral("Retrying without --s3-directory-markers"));
            withoutMarkers = true;
            continue;
        }
        break;
    }
    if (!attempt.started) {
        appLogError(QStringLiteral("Failed to start rclone on port %1").arg(port));
        m_lastFailure = attempt.reason;
        if (!attempt.reason.isEmpty())
            appLogError(QStringLiteral("Rclone did not start: ") + attempt.reason);
        stop();
        co_return;
    }
    if (withoutMarkers) {
        // The flag is the application's own default unless the user's flags are other than
        // the default text: only a flag the user typed is theirs to be told about.
        if (m_settings.globalFlags.trimmed() == PreferenceDefaults::rcloneGlobalFlags) {
            appLogInfo(QStringLiteral("Rclone runs without the default flag it does not know: ") + kDirectoryMarkers);
        } else {
            m_droppedFlags = QStringList { kDirectoryMarkers };
            appLogWarning(QStringLiteral("Rclone runs without the flag it does not know: ") + kDirectoryMarkers);
        }
    }
}

QCoro::Task<EngineStartAttempt> RcloneManager::tryStartProcess(QString executable, QStringList arguments, int port)
{
    EngineStartAttempt out;
    const RcCredential pair = co_await currentCredential();
    const qint64 pid = out.launch(executable, arguments, port, pair, m_settings.configPath);
    if (pid <= 0)
        co_return out;
    m_process = pid;

    // Ready means our process answers with our credential: another program on the port
    // must not count, and an engine that exited ends the wait at once.
    QElapsedTimer clock;
    clock.start();
    const qint64 bound = qint64(m_options.startSteps) * m_options.startStep.count();
    while (true) {
        co_await QCoro::sleepFor(m_options.readinessPoll);
        if (!engineProcess::isRunning(pid)) {
            m_process = 0;
            out.noteEnded();
            co_return out;
        }
        const bool ready = co_await answersAsOurs(port, pid);
        if (ready) {
            m_port = port;
            useEngine(pid, QFileInfo(executable).isRelative() ? configuredExecutable(false) : executable);
            out.started = true;
            co_return out;
        }
        if (clock.elapsed() >= bound)
            break;
    }
    // Never answered: end it before a retry or the failure, so that none is orphaned.
    co_await endHeldProcess();
    out.noteUnanswered(port, bound);
    co_return out;
}

QCoro::Task<bool> RcloneManager::answersAsOurs(int port, qint64 pid)
{
    RcCredential pair;
    if (m_credential.known())
        pair = *m_credential.known();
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
    // An answer without the pid proves nothing: it must name the process we know.
    const API::EngineReply pidReply = co_await rcPost(port, kPidEndpoint, pair, kRcTimeout);
    const std::optional<qint64> answered = pidOf(pidReply);
    if (!answered || *answered != pid)
        co_return false;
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
    if (pid == m_enginePid)
        forgetEngine();
    engineProcess::terminate(pid);
    const bool ended = co_await engineProcess::waitForExit(pid, std::chrono::milliseconds(5000));
    if (!ended) {
        engineProcess::forceKill(pid);
        co_await engineProcess::waitForExit(pid, std::chrono::milliseconds(2000));
    }
    m_group.end();
}

void RcloneManager::useEngine(qint64 pid, QString executable)
{
    m_enginePid = pid;
    m_executable
        = QFileInfo(executable).canonicalFilePath().isEmpty() ? executable : QFileInfo(executable).canonicalFilePath();
    m_lifeWatch->watch(pid);
    m_group.follow(pid);
}

void RcloneManager::forgetEngine()
{
    // Disarmed first: an engine that ends because it was asked to is no loss.
    m_lifeWatch->stop();
    m_enginePid = 0;
}

void RcloneManager::stop()
{
    forgetEngine();
    if (m_process > 0)
        engineProcess::terminate(m_process);
    m_process = 0;
    m_port = -1;
}

QCoro::Task<> RcloneManager::kill()
{
    if (m_port == -1)
        co_return;
    const int port = m_port;
    const qint64 reused = m_enginePid;
    forgetEngine();
    if (m_process > 0) {
        co_await endHeldProcess();
    } else if (reused <= 0) {
        appLogWarning(QStringLiteral("Rclone on port %1 is not known to be ours; it was left running").arg(port));
    } else {
        // A reused engine: only when it is still the engine that was checked at its reuse.
        const engineIdentity::Check check = engineIdentity::check(reused, m_executable, port);
        if (!check.ok()) {
            appLogWarning(QStringLiteral("Rclone on port %1 was left running: %2")
                              .arg(port)
                              .arg(engineIdentity::describe(check.verdict)));
        } else {
            const RcCredential pair = co_await credential();
            const API::EngineReply quit = co_await rcPost(port, kQuitEndpoint, pair, kRcTimeout);
            Q_UNUSED(quit);
            const bool ended = co_await engineProcess::waitForExit(reused, std::chrono::milliseconds(5000));
            if (!ended) {
                engineProcess::forceKill(reused);
                co_await engineProcess::waitForExit(reused, std::chrono::milliseconds(2000));
            }
            m_group.end();
        }
    }
    m_port = -1;
    QSettings &prefs = preferences();
    prefs.remove(PreferenceKeys::internalEngine);
    prefs.sync();
}

void RcloneManager::storeIdentity()
{
    if (m_port == -1 || m_enginePid <= 0)
        return;
    EngineIdentity identity;
    identity.pid = m_enginePid;
    identity.executable = m_executable;
    identity.port = m_port;
    QSettings &prefs = preferences();
    prefs.setValue(PreferenceKeys::internalEngine, identity.toText());
    prefs.sync();
}

QCoro::Task<> RcloneManager::publishEmbeddedConnection()
{
    if (m_port == -1)
        co_return;
    storeIdentity();
    const ConnectionInfo embedded = co_await embeddedConnection();
    if (m_store)
        m_store->setInternalConnection(embedded);
}

void RcloneManager::noticeRequestFailure(const QUrl &url)
{
    if (m_enginePid > 0 && m_port != -1 && url.port() == m_port && !engineProcess::isRunning(m_enginePid))
        onEngineExited(m_enginePid);
}

bool RcloneManager::isEngineAddress(const QUrl &url) const
{
    if (m_enginePid <= 0 || m_port == -1 || url.port() != m_port)
        return false;
    const QString host = url.host();
    if (host != QLatin1String("127.0.0.1") && host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) != 0)
        return false;
    // Asked at once: the end of the engine frees its port before the event loop hears of it.
    return !m_lifeWatch->hasEnded();
}

void RcloneManager::onEngineExited(qint64 pid)
{
    if (pid <= 0 || pid != m_enginePid || isBusy())
        return;
    const bool startedHere = m_process == pid;
    const int port = m_port;
    forgetEngine();
    m_process = 0;
    m_port = -1;
    m_childrenEnded = m_group.end();
    const QString what = QStringLiteral("Rclone (process %1) on port %2 ended unexpectedly").arg(pid).arg(port);
    appLogError(what);
    addJobStateLog(
        jobStateLogProvider(), QStringLiteral("ERROR"), QStringLiteral("Rclone"), OperationStatus::failed, what);
    Q_EMIT engineLost();
    if (m_options.restartWhenLost)
        fireAndForget(recoverEngine(startedHere), QStringLiteral("recoverEngine"));
    else
        setEngineState(EngineState::Phase::stopped, what);
}

QCoro::Task<> RcloneManager::recoverEngine(bool startedHere)
{
    // The manager may be gone at any wait (tests make their own).
    QPointer<RcloneManager> self(this);
    const auto busy = [self](bool on) {
        if (!self)
            return false;
        self->m_restarting = on;
        Q_EMIT self->activityChanged();
        return true;
    };
    busy(true);
    setEngineState(EngineState::Phase::restarting);
    // The window that started the engine starts the next one; this one reuses it then.
    if (!startedHere)
        co_await QCoro::sleepFor(m_options.foreignEngineWait);
    const int attempts = self ? m_options.restartAttempts : 0;
    for (int attempt = 1; attempt <= attempts && self; ++attempt) {
        appLogInfo(QStringLiteral("Starting rclone again (attempt %1 of %2)").arg(attempt).arg(attempts));
        const bool started = co_await reuseOrStart();
        if (!self)
            co_return;
        if (started) {
            co_await publishEmbeddedConnection();
            if (!busy(false))
                co_return;
            const QString what = QStringLiteral("Rclone started again on port %1").arg(m_port);
            appLogInfo(what);
            addJobStateLog(jobStateLogProvider(), QStringLiteral("INFO"), QStringLiteral("Rclone"),
                OperationStatus::success, what);
            setEngineState(EngineState::Phase::running);
            co_return;
        }
        if (attempt < attempts)
            co_await QCoro::sleepFor(m_options.restartPause * attempt);
    }
    if (!busy(false))
        co_return;
    const QString what = QStringLiteral("Rclone could not be started again after %1 attempts").arg(attempts);
    appLogError(what);
    addJobStateLog(jobStateLogProvider(), QStringLiteral("ERROR"), QStringLiteral("Rclone"), OperationStatus::failed,
        m_lastFailure.isEmpty() ? what : what + QStringLiteral(": ") + m_lastFailure);
    setEngineState(EngineState::Phase::stopped, m_lastFailure);
}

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
    setEngineState(EngineState::Phase::starting);
    const bool restarted
        = co_await restartSteps(logEnabled, logFilePath, logLevel, globalFlags, configPath, rclonePath);
    if (restarted)
        setEngineState(EngineState::Phase::running);
    else
        setEngineState(EngineState::Phase::failed, m_lastFailure);
    co_return restarted;
}

QCoro::Task<bool> RcloneManager::restartSteps(
    bool logEnabled, QString logFilePath, QString logLevel, QString globalFlags, QString configPath, QString rclonePath)
{
    m_refusedFlag.clear();
    m_refusal.clear();
    const StartSettings previous = m_settings;
    const int previousPort = m_port;
    co_await kill();
    // A multi-threaded engine can be reported ended while its last threads still hold the
    // listening socket; waiting a moment keeps the port the user's clients know.
    if (previousPort > 0) {
        QElapsedTimer clock;
        clock.start();
        while (isPortInUse(previousPort) && clock.elapsed() < 3000)
            co_await QCoro::sleepFor(std::chrono::milliseconds(50));
    }
    StartSettings next;
    next.configPath = configPath;
    next.globalFlags = globalFlags;
    next.logEnabled = logEnabled;
    next.logFilePath = logFilePath;
    next.logLevel = logLevel;
    next.rclonePath = rclonePath;
    bool started = co_await start(next);
    if (!started && globalFlags != previous.globalFlags) {
        // New flags the engine refuses must not leave the application without an engine:
        // it comes back with the flags it ran with, and the refusal is kept to be told.
        m_refusal = m_lastFailure;
        m_refusedFlag = refusedFlagOf(globalFlags.split(QLatin1Char(';')), m_lastFailure);
        appLogError(
            QStringLiteral("Rclone refused the new flags%1: %2; starting it with the previous flags")
                .arg(m_refusedFlag.isEmpty() ? QString() : QStringLiteral(" (") + m_refusedFlag + QLatin1Char(')'),
                    m_refusal));
        next.globalFlags = previous.globalFlags;
        started = co_await start(next);
        if (!started) {
            StartSettings before = previous;
            started = co_await start(std::move(before));
        }
    }
    if (!started) {
        appLogError(QStringLiteral("Failed to restart rclone"));
        co_return false;
    }
    storeIdentity();
    if (!m_store)
        co_return true;
    // The new engine usually gets the old port back; when not, the stored embedded
    // connection follows it, or every request would go to the old port.
    const std::optional<ConnectionInfo> internal = m_store->internalConnection();
    if (internal && QUrl(internal->remoteAddress()).port() != m_port) {
        const ConnectionInfo fresh = co_await embeddedConnection();
        m_store->saveRcloneVersionInternalConnection(fresh);
    }
    co_await m_store->renewSelection();
    co_return true;
}

QCoro::Task<int> RcloneManager::selfUpdate()
{
    if (isBusy()) {
        appLogWarning(QStringLiteral("Self update skipped: the engine is being restarted or updated"));
        co_return -4;
    }
    const ActivityScope scope(this, &m_selfUpdating);
    setEngineState(EngineState::Phase::starting);
    const int code = co_await selfUpdateSteps();
    if (m_port != -1)
        setEngineState(EngineState::Phase::running);
    else
        setEngineState(EngineState::Phase::failed, m_lastFailure);
    co_return code;
}

QCoro::Task<int> RcloneManager::selfUpdateSteps()
{
    if (m_port != -1) {
        co_await kill();
        co_await QCoro::sleepFor(m_options.selfUpdatePause);
    }
    const QString executable = getRcloneExecutablePath();
    if (executable.isEmpty()) {
        appLogError(QStringLiteral("Rclone executable path is empty"));
        co_return -1;
    }
    const int code = co_await runEngineSelfUpdate(executable);
    const bool started = co_await reuseOrStart();
    if (!started) {
        appLogError(QStringLiteral("Failed to start rclone after self update"));
        co_return -3;
    }
    // The engine may have come back on another port.
    co_await publishEmbeddedConnection();
    if (m_store)
        co_await m_store->updateInternalConnectionInfo();
    co_return code;
}
