#pragma once

#include "model/connection_info.h"
#include "util/json.h"

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

// Debian's rclone rcd on a free loopback port with a temp config, temp HOME and cache
// folder and random rc credentials (passed as RCLONE_RC_USER/RCLONE_RC_PASS). Ready once
// core/pid answers with the engine's own pid; started again on another port when a test
// takes the chosen one first. Killed at destruction, also when a test fails, and with the
// test process should that die first.
class RealEngine
{
public:
    struct Options {
        QStringList extraArgs;
        bool withAccount = true;
        int port = 0; // 0: a free port
        // A program and its arguments that start the engine (it ends by running the
        // engine in its own place, so pid() stays the engine's); empty: rclone itself.
        QStringList launcher;
    };

    // A launcher under which the engine reads only what the file permissions let its user
    // read: running as root, it drops the capabilities that let root read every folder.
    static QStringList withoutReadOverride();

    RealEngine() = default;
    ~RealEngine();
    RealEngine(const RealEngine &) = delete;
    RealEngine &operator=(const RealEngine &) = delete;

    // Returns false and fills error() when the engine does not answer within 20 s.
    bool start(const Options &options);
    bool start() { return start(Options {}); }
    void stop();
    bool isRunning() const;

    QString error() const { return m_error; }
    int port() const { return m_port; }
    QString url() const;
    QString user() const { return m_user; }
    QString password() const { return m_password; }
    qint64 pid() const;
    QString configPath() const;
    // A folder for the test's files; engine paths to it are absolute ("/tmp/…").
    QString dataDir() const;
    QString home() const;
    QString cacheDir() const;
    QString tempRoot() const { return m_dir ? m_dir->path() : QString(); }

    // The connection a client would use for this engine (its password filled in).
    ConnectionInfo connection(const QString &displayName = QStringLiteral("Test Engine")) const;
    // Makes this engine the selected connection of the process and rebuilds API's
    // shared address and authorization.
    void select() const;
    // The same as the process's embedded engine, on this (Linux) machine.
    void selectAsEmbedded() const;

    // A blocking call for arranging and checking engine state; *status gets the HTTP
    // status (0 when nothing answered). Returns the parsed body, or null.
    Json rc(const QString &endpoint, const Json &body = Json::object(), int *status = nullptr) const;

    static int freePort();
    static QString randomToken(int length = 24);

private:
    enum class Started { Ready, PortTaken, Failed };
    Started startOnce(const Options &options);

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QProcess> m_process;
    QString m_error;
    QString m_user;
    QString m_password;
    bool m_withAccount = true;
    int m_port = 0;
};
