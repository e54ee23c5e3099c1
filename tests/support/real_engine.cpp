/*
 * Runs rclone's remote-control server as a child process on loopback, with its files in a
 * temporary folder, and talks to it through rc(). start() repeats startOnce() until the process
 * started here answers with its own pid, taking a new port and folder for each try. stop() ends
 * the process but leaves the folder, which lasts until the next start or the destructor. The path
 * getters read that folder, so they need a start() before them. select() and selectAsEmbedded()
 * point the application at the running engine.
 */
#include "support/real_engine.h"

#include "controller/api.h"
#include "controller/selected_connection.h"
#include "support/sync_http.h"
#include "util/json.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QThread>

#include <csignal>

#include <sys/prctl.h>
#include <unistd.h>

RealEngine::~RealEngine()
{
    stop();
}

int RealEngine::freePort()
{
    // Below the kernel's ephemeral range (32768 and up on Linux): there a port that is free
    // now is not handed out a moment later to another test's listen(0) or outgoing connection.
    constexpr int kFirst = 20000, kEnd = 32768;
    for (int attempt = 0; attempt < 200; ++attempt) {
        // The upper bound is excluded, so ports run from 20000 to 32767. The probe lets go of the
        // port as it leaves scope, so the port is known to be free only at that moment.
        const int port = kFirst + QRandomGenerator::system()->bounded(kEnd - kFirst);
        QTcpServer probe;
        if (probe.listen(QHostAddress::LocalHost, quint16(port)))
            return port;
    }
    // After 200 misses the system picks a port, which may then lie in the ephemeral range.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

QString RealEngine::randomToken(int length)
{
    // Letters and digits only: a colon in the user name would split the "user:password" pair of
    // rc() in the wrong place.
    static const QString alphabet = QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");
    QString out;
    for (int i = 0; i < length; ++i)
        out += alphabet.at(QRandomGenerator::system()->bounded(alphabet.size()));
    return out;
}

bool RealEngine::start(const Options &options)
{
    // Another test may take a chosen port before the engine binds it; the engine then exits
    // and starts again on another one.
    const int attempts = options.port ? 1 : 5;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        switch (startOnce(options)) {
        case Started::Ready: return true;
        case Started::Failed: return false;
        case Started::PortTaken: break;
        }
    }
    // Reached only when all five tries on chosen ports ended with the engine exiting; a fixed port
    // fails inside the loop.
    return false;
}

RealEngine::Started RealEngine::startOnce(const Options &options)
{
    // The old engine has to be gone before its folder is deleted by the assignment below.
    stop();
    m_dir = std::make_unique<QTemporaryDir>();
    QDir(m_dir->path()).mkpath(QStringLiteral("data"));
    QDir(m_dir->path()).mkpath(QStringLiteral("home"));
    QDir(m_dir->path()).mkpath(QStringLiteral("cache"));
    // An empty config file, so the engine starts without remotes.
    QFile config(configPath());
    config.open(QIODevice::WriteOnly);
    config.close();

    m_withAccount = options.withAccount;
    m_user = m_withAccount ? randomToken() : QString();
    m_password = m_withAccount ? randomToken() : QString();
    m_port = options.port ? options.port : freePort();

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Keeps the engine off the config file and caches in the user's home; the rest of the
    // environment is inherited.
    env.insert(QStringLiteral("RCLONE_CONFIG"), configPath());
    env.insert(QStringLiteral("HOME"), home());
    env.insert(QStringLiteral("XDG_CACHE_HOME"), cacheDir());
    env.insert(QStringLiteral("RCLONE_CACHE_DIR"), cacheDir());
    if (m_withAccount) {
        env.insert(QStringLiteral("RCLONE_RC_USER"), m_user);
        env.insert(QStringLiteral("RCLONE_RC_PASS"), m_password);
    }

    m_process = std::make_unique<QProcess>();
    m_process->setProcessEnvironment(env);
    // The engine's error output appears in the test's own, its standard output is thrown away.
    m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process->setStandardOutputFile(QProcess::nullDevice());
    // The engine dies with the test process, even when that one crashes.
    m_process->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    QStringList args { QStringLiteral("rcd"), QStringLiteral("--rc-addr=127.0.0.1:%1").arg(m_port),
        QStringLiteral("--config"), configPath() };
    if (!m_withAccount)
        args << QStringLiteral("--rc-no-auth"); // else methods that touch remotes are refused
    args += options.extraArgs;
    if (options.launcher.isEmpty()) {
        m_process->start(QStringLiteral("rclone"), args);
    } else {
        // The launcher's own arguments come first, then rclone and its arguments: { "setpriv",
        // "--inh-caps", caps } runs setpriv --inh-caps <caps> rclone rcd and so on.
        QStringList launched = options.launcher.mid(1);
        launched.append(QStringLiteral("rclone"));
        m_process->start(options.launcher.first(), launched + args);
    }
    if (!m_process->waitForStarted(10000)) {
        m_error = QStringLiteral("rclone did not start: ") + m_process->errorString();
        return Started::Failed;
    }
    // A launcher has to replace itself with rclone (exec) rather than start it as a child, or this
    // pid would not match the one core/pid reports.
    const qint64 ownPid = m_process->processId();
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 20000) {
        // Waiting on the process (not sleeping) is what notices that it has exited.
        if (m_process->waitForFinished(50) || m_process->state() != QProcess::Running) {
            m_error = QStringLiteral("rclone exited with %1").arg(m_process->exitCode());
            // Any exit counts as a lost port when the port was chosen here, so start() tries
            // another; a port the caller fixed leaves nothing to try.
            return options.port ? Started::Failed : Started::PortTaken;
        }
        // Whoever holds the port must be this engine, not one another test started there.
        int status = 0;
        // Until the server listens, the request fails and the loop goes round again. is_object()
        // comes before value(), as rc() returns a null Json for a body it cannot parse.
        const Json answer = rc(QStringLiteral("core/pid"), Json::object(), &status);
        if (status == 200 && answer.is_object() && answer.value("pid", qint64(0)) == ownPid)
            return Started::Ready;
    }
    // The process is left running here; stop(), the next start or the destructor ends it.
    m_error = QStringLiteral("rclone did not answer core/pid within 20 s");
    return Started::Failed;
}

QStringList RealEngine::withoutReadOverride()
{
    // File permissions already bind other users, so no launcher is needed for them.
    if (::geteuid() != 0)
        return {};
    // These two capabilities let root pass over file permissions. They leave both the bounding and
    // the inheritable set because root regains on exec whatever either set still holds.
    const QString caps = QStringLiteral("-dac_override,-dac_read_search");
    return { QStringLiteral("setpriv"), QStringLiteral("--bounding-set"), caps, QStringLiteral("--inh-caps"), caps };
}

void RealEngine::stop()
{
    if (m_process) {
        if (m_process->state() != QProcess::NotRunning) {
            // Kills at once, without an orderly shutdown, then waits up to 5 s for the process to
            // be gone.
            m_process->kill();
            m_process->waitForFinished(5000);
        }
        m_process.reset();
    }
}

bool RealEngine::isRunning() const
{
    return m_process && m_process->state() == QProcess::Running;
}

QString RealEngine::url() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_port);
}

qint64 RealEngine::pid() const
{
    // 0 when there is no process.
    return m_process ? m_process->processId() : 0;
}

QString RealEngine::configPath() const
{
    return m_dir->path() + QStringLiteral("/rclone.conf");
}
QString RealEngine::dataDir() const
{
    return m_dir->path() + QStringLiteral("/data");
}
QString RealEngine::home() const
{
    return m_dir->path() + QStringLiteral("/home");
}
QString RealEngine::cacheDir() const
{
    return m_dir->path() + QStringLiteral("/cache");
}

ConnectionInfo RealEngine::connection(const QString &displayName) const
{
    ConnectionInfo::Fields f;
    f.displayName = displayName;
    f.remoteAddress = url();
    f.userName = m_user;
    f.password = m_password;
    f.useAccount = m_withAccount;
    return ConnectionInfo(f);
}

void RealEngine::select() const
{
    SelectedConnection::instance().set(connection());
    API::updateConnectionInfo();
}

void RealEngine::selectAsEmbedded() const
{
    // The same engine, marked on a copy as the application's own on a Linux host; connection()
    // itself sets neither mark.
    ConnectionInfo embedded = connection();
    embedded.setOs(QStringLiteral("linux"));
    embedded.setIsInternal(true);
    SelectedConnection::instance().set(embedded);
    API::updateConnectionInfo();
}

Json RealEngine::rc(const QString &endpoint, const Json &body, int *status) const
{
    // Without an account the authorization stays empty, which fits an engine started with
    // --rc-no-auth.
    const QByteArray auth
        = m_withAccount ? "Basic " + (m_user + QLatin1Char(':') + m_password).toUtf8().toBase64() : QByteArray();
    // Blocks until the reply is in. Endpoints come without their slash: "core/pid" is posted to
    // "/core/pid".
    const SyncHttpReply reply = syncPost(
        QStringLiteral("127.0.0.1"), m_port, QLatin1Char('/') + endpoint, auth, QByteArray::fromStdString(body.dump()));
    // Set before parsing, so the caller learns the status even when the body is not JSON.
    if (status)
        *status = reply.status;
    try {
        return Json::parse(reply.body.constBegin(), reply.body.constEnd());
    } catch (...) {
        return Json();
    }
}
