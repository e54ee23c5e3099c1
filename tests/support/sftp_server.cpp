/*
 * Runs a private OpenSSH server for one SftpServer object. start() asks unavailableReason() first,
 * then writes keys and an sshd_config into a new temp folder, launches sshd on a free port and
 * waits for its SSH greeting. The path getters hang off m_dir and are empty before the first
 * start(); m_jailed, settled before the files are written, decides where home() and root() lie.
 * stop() ends the process but leaves m_dir, so the log and keys stay readable until another
 * start() or destruction.
 */
#include "support/sftp_server.h"

#include "support/real_engine.h"
#include "util/json.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTcpSocket>
#include <QThread>

#include <csignal>

#include <pwd.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace
{

// An absolute path, because sshd re-executes itself and refuses to start when called by a bare
// name.
const QString kSshd = QStringLiteral("/usr/sbin/sshd");

bool runsAsRoot()
{
    return ::geteuid() == 0;
}

// Empty when the user database has no entry for the effective uid, as can happen in a container
// run under an arbitrary uid.
QString accountName()
{
    const passwd *entry = ::getpwuid(::geteuid());
    return entry ? QString::fromLocal8Bit(entry->pw_name) : QString();
}

// Runs a short command; its exit code, or -1 when it did not run or end within 20 s.
int runQuietly(const QString &program, const QStringList &args, QString *output = nullptr)
{
    // Should the wait below give up, the destructor of QProcess kills the child, so a hanging
    // command does not outlive this call.
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, args);
    // waitForFinished() is also false when the program could not be started, so a missing command
    // gives -1 like a crash or a timeout, and `output` stays untouched.
    if (!process.waitForFinished(20000) || process.exitStatus() != QProcess::NormalExit)
        return -1;
    if (output)
        *output = QString::fromLocal8Bit(process.readAll()).trimmed();
    return process.exitCode();
}

bool writeText(const QString &path, const QString &text)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // Both sides count UTF-8 bytes, not characters: a short write is reported as failure.
    return file.write(text.toUtf8()) == text.toUtf8().size();
}

} // namespace

SftpServer::~SftpServer()
{
    stop();
}

QString SftpServer::unavailableReason()
{
    if (!QFileInfo(kSshd).isExecutable())
        return QStringLiteral("no OpenSSH server at %1 (Debian package openssh-server)").arg(kSshd);
    if (QStandardPaths::findExecutable(QStringLiteral("ssh-keygen")).isEmpty())
        return QStringLiteral("no ssh-keygen (Debian package openssh-client)");
    // An ordinary user's sshd needs neither the account nor the namespace checked below.
    if (!runsAsRoot())
        return {};
    // Root's sshd separates privileges through the account "sshd" and the folder /run/sshd,
    // which only a mount namespace of our own can give it without touching the machine.
    if (!::getpwnam("sshd"))
        return QStringLiteral("no account \"sshd\" for sshd's privilege separation");
    // Probed once per process and remembered, since the answer costs a child process.
    static const QString namespaceFailure = [] {
        QString output;
        // The trial mount happens inside the new namespace and vanishes with its shell. If unshare
        // itself is missing, the code is -1 and the output empty, so the reason ends in "exit -1".
        const int code = runQuietly(QStringLiteral("unshare"),
            { QStringLiteral("-m"), QStringLiteral("--"), QStringLiteral("/bin/sh"), QStringLiteral("-c"),
                QStringLiteral("mount -t tmpfs none /mnt") },
            &output);
        return code == 0 ? QString()
                         : QStringLiteral("sshd runs as root here and no mount namespace can give it /run/sshd "
                                          "(unshare -m: %1)")
                               .arg(output.isEmpty() ? QStringLiteral("exit %1").arg(code) : output);
    }();
    return namespaceFailure;
}

QString SftpServer::home() const
{
    if (!m_dir)
        return {};
    // In the jail, run/ is mounted as /run and /run/sftp becomes the client's "/": a file at
    // run/sftp/home/a is "/home/a" to the client.
    return m_jailed ? m_dir->filePath(QStringLiteral("run/sftp/home")) : m_dir->filePath(QStringLiteral("home"));
}

QString SftpServer::root() const
{
    if (!m_dir)
        return {};
    return m_jailed ? m_dir->filePath(QStringLiteral("run/sftp")) : QStringLiteral("/");
}

QString SftpServer::privateKeyPath() const
{
    return m_dir ? m_dir->filePath(QStringLiteral("etc/client_key")) : QString();
}

QString SftpServer::knownHostsPath() const
{
    return m_dir ? m_dir->filePath(QStringLiteral("etc/known_hosts")) : QString();
}

QString SftpServer::log() const
{
    if (!m_dir)
        return {};
    QFile file(m_dir->filePath(QStringLiteral("sshd.log")));
    return file.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(file.readAll()) : QString();
}

Json SftpServer::remoteParameters() const
{
    Json parameters = Json::object();
    parameters["host"] = host().toStdString();
    // A string like the other values, because configSection() reads each of them with
    // get<std::string>().
    parameters["port"] = QString::number(m_port).toStdString();
    parameters["user"] = m_user.toStdString();
    parameters["key_file"] = privateKeyPath().toStdString();
    parameters["known_hosts_file"] = knownHostsPath().toStdString();
    // The server runs no shell: the engine must not try remote commands for hashes.
    parameters["shell_type"] = "none";
    parameters["md5sum_command"] = "none";
    parameters["sha1sum_command"] = "none";
    return parameters;
}

QString SftpServer::configSection(const QString &name) const
{
    QString text = QStringLiteral("[%1]\ntype = sftp\n").arg(name);
    const Json parameters = remoteParameters();
    for (auto it = parameters.begin(); it != parameters.end(); ++it)
        text += QStringLiteral("%1 = %2\n")
                    .arg(QString::fromStdString(it.key()), QString::fromStdString(it.value().get<std::string>()));
    return text;
}

// Needs m_dir, m_port, m_user and m_jailed set. Only a failing ssh-keygen fills m_error here; for
// other failures start() supplies a general message.
bool SftpServer::writeFiles()
{
    QDir dir(m_dir->path());
    const QString etc = m_dir->filePath(QStringLiteral("etc"));
    if (!dir.mkpath(QStringLiteral("etc")))
        return false;
    if (m_jailed) {
        // Seen from sshd's namespace: /run/sshd for privilege separation, /run/sftp the
        // jail. Both must be root's and closed to others, as every folder above the jail.
        for (const char *sub : { "run/sshd", "run/sftp/home" })
            if (!dir.mkpath(QLatin1String(sub)))
                return false;
        // Mode 0755. sshd rejects a ChrootDirectory if it or a folder above it is writable by
        // group or others.
        const QFile::Permissions closed = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
            | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;
        // "run" is in the list because, once mounted as /run, it is a parent of the jail.
        for (const char *sub : { "run", "run/sshd", "run/sftp" })
            QFile::setPermissions(m_dir->filePath(QLatin1String(sub)), closed);
    } else if (!dir.mkpath(QStringLiteral("home"))) {
        return false;
    }

    // ssh-keygen writes a pair per name, client_key and client_key.pub. It would ask before
    // overwriting a key, so the folder has to be a new one.
    for (const char *key : { "host_key", "client_key" }) {
        QString output;
        const int code = runQuietly(QStringLiteral("ssh-keygen"),
            { QStringLiteral("-q"), QStringLiteral("-t"), QStringLiteral("ed25519"), QStringLiteral("-N"), QString(),
                QStringLiteral("-C"), QStringLiteral("tarnwick-test"), QStringLiteral("-f"),
                etc + QLatin1Char('/') + QLatin1String(key) },
            &output);
        if (code != 0) {
            m_error = QStringLiteral("ssh-keygen failed: ") + output;
            return false;
        }
    }
    QFile clientPublic(etc + QStringLiteral("/client_key.pub"));
    QFile hostPublic(etc + QStringLiteral("/host_key.pub"));
    if (!clientPublic.open(QIODevice::ReadOnly) || !hostPublic.open(QIODevice::ReadOnly))
        return false;
    const QString hostKey = QString::fromUtf8(hostPublic.readAll()).trimmed();
    if (!writeText(etc + QStringLiteral("/authorized_keys"), QString::fromUtf8(clientPublic.readAll()))
        || !writeText(knownHostsPath(), QStringLiteral("[%1]:%2 %3\n").arg(host()).arg(m_port).arg(hostKey)))
        return false;

    // The session starts after the chroot, so its folder is named as seen from inside the jail.
    const QString sessionHome = m_jailed ? QStringLiteral("/home") : home();
    QString config = QStringLiteral("Port %1\nListenAddress %2\n").arg(m_port).arg(host());
    // sshd reads these files before a session enters the jail, so they keep their paths outside
    // it.
    config += QStringLiteral("HostKey %1/host_key\nAuthorizedKeysFile %1/authorized_keys\n").arg(etc);
    // With StrictModes on, sshd would refuse authorized_keys under a world-writable parent such as
    // /tmp. "prohibit-password" still lets root in by key.
    config += QStringLiteral("PidFile none\nStrictModes no\nPubkeyAuthentication yes\nPasswordAuthentication no\n"
                             "KbdInteractiveAuthentication no\nUsePAM no\nAllowTcpForwarding no\nX11Forwarding no\n"
                             "PermitRootLogin prohibit-password\nLogLevel INFO\n"
                             // An engine opens several connections at once, a benchmark many more.
                             "MaxStartups 200\nMaxSessions 200\n");
    config += QStringLiteral("AllowUsers %1\n").arg(m_user);
    if (m_jailed)
        config += QStringLiteral("ChrootDirectory /run/sftp\n");
    // internal-sftp runs within sshd, so the jail needs no binaries or libraries. ForceCommand
    // puts it in place of whatever command a client asks for.
    config += QStringLiteral("Subsystem sftp internal-sftp -d %1\nForceCommand internal-sftp -d %1\n").arg(sessionHome);
    return writeText(etc + QStringLiteral("/sshd_config"), config);
}

bool SftpServer::waitForBanner()
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 10000) {
        if (m_process->state() != QProcess::Running) {
            m_error = QStringLiteral("sshd exited with %1: %2").arg(m_process->exitCode()).arg(log().trimmed());
            return false;
        }
        QTcpSocket socket;
        socket.connectToHost(host(), quint16(m_port));
        // A bare connection proves little, as another program may hold the port; the greeting,
        // such as "SSH-2.0-OpenSSH...", shows that an SSH server answers. One round can wait 2.5
        // s, so the last may end past the 10 s.
        if (socket.waitForConnected(500) && socket.waitForReadyRead(2000) && socket.readAll().startsWith("SSH-2.0-"))
            return true;
        QThread::msleep(50);
    }
    m_error = QStringLiteral("sshd did not listen within 10 s: ") + log().trimmed();
    return false;
}

bool SftpServer::start()
{
    stop();
    m_error = unavailableReason();
    if (!m_error.isEmpty())
        return false;
    // Set before writeFiles(), which chooses folders and the ChrootDirectory line by it.
    m_jailed = runsAsRoot();
    m_user = accountName();
    // A port taken between the probe and sshd's bind is retried with another.
    for (int attempt = 0; attempt < 3; ++attempt) {
        stop();
        // Replacing m_dir deletes the previous folder with its keys and log, so the old server is
        // stopped first and paths fetched earlier no longer hold.
        m_dir = std::make_unique<QTemporaryDir>();
        // Chosen before writeFiles(), because both sshd_config and known_hosts contain the port.
        m_port = RealEngine::freePort();
        if (!m_dir->isValid() || !writeFiles()) {
            if (m_error.isEmpty())
                m_error = QStringLiteral("could not write the server's files under ") + m_dir->path();
            return false;
        }
        const QString config = m_dir->filePath(QStringLiteral("etc/sshd_config"));
        m_process = std::make_unique<QProcess>();
        // The log is opened twice, for stdout and stderr; appending keeps one stream from
        // overwriting the other.
        m_process->setStandardOutputFile(m_dir->filePath(QStringLiteral("sshd.log")), QIODevice::Append);
        m_process->setStandardErrorFile(m_dir->filePath(QStringLiteral("sshd.log")), QIODevice::Append);
        // Runs in the child before exec, and the setting survives the execs that follow. Linux
        // ties it to the thread that started the child, so calling start() from a short-lived
        // thread would end the server with that thread.
        m_process->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
        // -D keeps sshd in the foreground, so m_process stays the server itself; -e sends its log
        // to stderr, hence to sshd.log.
        const QStringList sshdArgs { QStringLiteral("-D"), QStringLiteral("-e"), QStringLiteral("-f"), config };
        // sh takes the first argument after the script as $0, here the temp run folder, and the
        // rest as "$@", the sshd command. Passed this way, paths with spaces need no quoting.
        if (m_jailed) {
            // unshare and sh exec in place: the process started here is sshd itself.
            m_process->start(QStringLiteral("unshare"),
                QStringList { QStringLiteral("-m"), QStringLiteral("--"), QStringLiteral("/bin/sh"),
                    QStringLiteral("-c"), QStringLiteral("mount --bind \"$0\" /run && exec \"$@\""),
                    m_dir->filePath(QStringLiteral("run")), kSshd }
                    + sshdArgs);
        } else {
            m_process->start(kSshd, sshdArgs);
        }
        if (!m_process->waitForStarted(10000)) {
            m_error = QStringLiteral("sshd did not start: ") + m_process->errorString();
            return false;
        }
        // Drops the message of a failed earlier attempt, so error() is empty after a successful
        // retry.
        m_error.clear();
        if (waitForBanner())
            return true;
        // A different port cures only a bind conflict; other failures would just repeat.
        if (!log().contains(QLatin1String("Address already in use")))
            break;
    }
    stop();
    return false;
}

void SftpServer::stop()
{
    if (!m_process)
        return;
    if (m_process->state() != QProcess::NotRunning) {
        // SIGTERM first, then SIGKILL after 3 s, so a stuck server delays a test by some 6 s at
        // most.
        m_process->terminate();
        if (!m_process->waitForFinished(3000)) {
            m_process->kill();
            m_process->waitForFinished(3000);
        }
    }
    m_process.reset();
}

bool SftpServer::isRunning() const
{
    return m_process && m_process->state() == QProcess::Running;
}
