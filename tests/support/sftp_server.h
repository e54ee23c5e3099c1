#pragma once

#include "util/json_fwd.h"

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <memory>

// Debian's OpenSSH server on a free loopback port, serving SFTP only: its own sshd_config,
// host key, client key and authorized key in a temp folder, key login for one user, no
// system service. Sessions start in home(), so an engine path without a leading "/" lands
// there, as on a server with a login home; a path with one is absolute on the server.
//
// Run by an ordinary user, sshd runs as that user and the server's "/" is the machine's.
// Run by root, sshd needs its privilege-separation folder /run/sshd: it then runs in a mount
// namespace of its own that sees a temp folder as /run (the machine's /run is untouched), and
// in a chroot jail there, so that absolute paths stay inside the temp folder (root()).
//
// Killed at destruction, also when a test fails, and with the test process should that die
// first. Shared by tests and benchmarks.
class SftpServer
{
public:
    SftpServer() = default;
    ~SftpServer();
    SftpServer(const SftpServer &) = delete;
    SftpServer &operator=(const SftpServer &) = delete;

    // Why no server can run on this machine (sshd, ssh-keygen or the namespace missing);
    // empty when one can. Tests QSKIP with it.
    static QString unavailableReason();

    // Returns false and fills error() when sshd does not listen within 10 s.
    bool start();
    void stop();
    bool isRunning() const;
    QString error() const { return m_error; }

    int port() const { return m_port; }
    QString host() const { return QStringLiteral("127.0.0.1"); }
    QString user() const { return m_user; }
    // The local folder of the server's login home, and of its "/".
    QString home() const;
    QString root() const;
    QString privateKeyPath() const;
    QString knownHostsPath() const;
    // The lines sshd wrote so far (its -e log).
    QString log() const;

    // Options of an engine "sftp" remote for this server (host, port, user, key_file,
    // known_hosts_file; no shell commands, since the server runs SFTP alone).
    Json remoteParameters() const;
    // A section of an engine configuration file defining such a remote named `name`.
    QString configSection(const QString &name) const;

private:
    bool writeFiles();
    bool waitForBanner();

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QProcess> m_process;
    QString m_error;
    QString m_user;
    int m_port = 0;
    bool m_jailed = false;
};
