#pragma once

#include "controller/embedded_credential.h"
#include "controller/rc_credential.h"
#include "model/connection_info.h"

#include <QObject>
#include <QProcessEnvironment>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <QCoroTask>

#include <chrono>

class EmbeddedConnectionStore;
class EngineLifeWatch;
class EngineStartAttempt;

// The single owner of the embedded engine: the `rclone rcd` that Tarnwick starts on a
// loopback port, or one that an earlier start left running and that is still that engine
// (its process, executable, user and listening socket checked before the credential goes
// anywhere). The rc credential reaches the engine through its environment, never its
// command line, which every local user can read. The engine in use is watched: when it
// ends without being asked, the manager says so and starts it again.
class RcloneManager : public QObject
{
    Q_OBJECT
public:
    // What tests shorten or move; the application keeps the defaults.
    struct Options {
        int firstPort = 5582;
        // The start waits at most startSteps × startStep per attempt, looking every readinessPoll.
        std::chrono::milliseconds startStep { 1000 };
        int startSteps = 10;
        std::chrono::milliseconds readinessPoll { 100 };
        std::chrono::milliseconds selfUpdatePause { 1000 };
        // A start whose port another program took meanwhile moves on this many times.
        int bindAttempts = 10;
        // An engine that ended unexpectedly is started again up to this many times, with
        // restartPause × attempt between attempts.
        int restartAttempts = 3;
        bool restartWhenLost = true;
        std::chrono::milliseconds restartPause { 1000 };
        // A window that reuses another window's engine leaves the new start to that window
        // for this long.
        std::chrono::milliseconds foreignEngineWait { 3000 };
        // How often the engine's process is looked at where the platform cannot tell at once.
        std::chrono::milliseconds lifePoll { 1000 };
        // Where "rclone" (or "rclone.exe") beside the application is looked for; empty:
        // the folder of the application's own executable.
        QString applicationDir;
    };

    // The start settings, as the engine start reads them from the preference store.
    struct StartSettings {
        QString configPath;
        QString globalFlags;
        bool logEnabled = false;
        QString logFilePath;
        QString logLevel;
        QString rclonePath;

        // `defaultLogFolder` stands in for an absent or empty "qelto.rcloneLogFolder".
        static StartSettings fromPreferences(QSettings &prefs, const QString &defaultLogFolder);
    };

    // The one rule for the engine's log file, at start-up and restart alike: an empty
    // folder is the default log folder; the bare name only when that is empty too.
    static QString joinLogFilePath(const QString &folder, const QString &fileName, const QString &defaultLogFolder);

    static RcloneManager &instance();
    RcloneManager();
    explicit RcloneManager(Options options);
    ~RcloneManager() override;

    Options &options() { return m_options; }
    // Where the embedded connection goes and where a stored one is read; none: the manager
    // keeps its engine to itself and reuses none. The store outlives the manager.
    void setConnectionStore(EmbeddedConnectionStore *store);

    int port() const { return m_port; }
    // The id of the engine process this manager started; 0 when none (or it was reused).
    qint64 processId() const { return m_process; }
    // The id of the engine in use, started here or reused; 0 when none.
    qint64 enginePid() const { return m_enginePid; }
    // The flags of the settings that the running engine was started without, because it
    // refused them ("--s3-directory-markers" on engines before 1.63).
    QStringList droppedFlags() const { return m_droppedFlags; }
    // Why the last start failed, in the engine's words where it said anything.
    QString lastFailure() const { return m_lastFailure; }
    // After a restart whose new global flags the engine refused (it runs with the flags it
    // had before): the flag it named, empty when it named none, and its words.
    QString refusedFlag() const { return m_refusedFlag; }
    QString refusal() const { return m_refusal; }
    bool logEnabled() const { return m_settings.logEnabled; }
    QString logFilePath() const { return m_settings.logFilePath; }
    QString logLevel() const { return m_settings.logLevel; }
    QString globalFlags() const { return m_settings.globalFlags; }
    QString configPath() const { return m_settings.configPath; }
    QString rclonePath() const { return m_settings.rclonePath; }
    // Whether a restart() or a selfUpdate() is under way; activityChanged() tells.
    bool isRestarting() const { return m_restarting; }
    bool isSelfUpdating() const { return m_selfUpdating; }
    // A restart or a self-update runs; neither starts while the other does.
    bool isBusy() const { return m_restarting || m_selfUpdating; }
    // What the running engine reported about itself ("linux", "1.60.1-DEV", …).
    QString engineOs() const { return m_engineOs; }
    QString engineVersion() const { return m_engineVersion; }

    // Reuses an engine that answers at the stored embedded connection, else starts one.
    // True when an engine runs on port().
    QCoro::Task<bool> start(StartSettings settings);
    // kill(), start() with the new settings and a renewed selection. New global flags the
    // engine refuses: it is started with the previous ones (refusal() tells why) and the
    // result is true when it runs.
    QCoro::Task<bool> restart(bool logEnabled, QString logFilePath, QString logLevel, QString globalFlags,
        QString configPath, QString rclonePath);
    // 0 updated and answering again; -1 no executable; -2 the update failed (the engine
    // was started again all the same); -3 no engine after the update; -4 a restart or another
    // update was running, nothing done.
    QCoro::Task<int> selfUpdate();
    // Ends the process this manager started, if any; port() becomes -1.
    void stop();
    // Ends the embedded engine: the process this manager started, or else the engine that
    // answers with the embedded credential on the embedded port. Never any other engine.
    QCoro::Task<> kill();

    // "rclone.exe" beside the application on Windows; elsewhere "rclone" beside it or on
    // PATH. Returned also when missing.
    QString getRcloneExecutablePath() const;
    // The first free loopback port from Options::firstPort on; -1 when none is free.
    int getAvailablePort() const;
    static int getAvailablePortFrom(int first);
    static bool isPortInUse(int port);

    // The remote-control pair, created and stored on first need.
    QCoro::Task<RcCredential> credential();
    // The pair this manager last read (a start or restart need not ask protected storage
    // again); read now when it has none.
    QCoro::Task<RcCredential> currentCredential();
    // The embedded connection of the running engine: "Embedded Rclone" on its port, with
    // the credential and the operating system and version the engine reported.
    QCoro::Task<ConnectionInfo> embeddedConnection();
    // What a client window's environment needs to reuse this engine: the credential when
    // it lives only in this process's memory, else nothing.
    QProcessEnvironment clientWindowEnvironment() const;
    // Stores the running engine's identity and hands its connection to the connection store.
    QCoro::Task<> publishEmbeddedConnection();
    // A request to `url` found no server there: when that is the engine's address and its
    // process has gone, the loss is handled at once.
    void noticeRequestFailure(const QUrl &url);
    // Whether `url` is on the loopback port of the engine in use, checked to be ours when it
    // started or was reused, and not ended since. One system call on Linux and Windows.
    bool isEngineAddress(const QUrl &url) const;

Q_SIGNALS:
    void activityChanged();
    // The engine in use ended without being asked to; what it was running is lost.
    void engineLost();

private:
    QCoro::Task<bool> restartSteps(bool logEnabled, QString logFilePath, QString logLevel, QString globalFlags,
        QString configPath, QString rclonePath);
    QCoro::Task<int> selfUpdateSteps();
    QCoro::Task<bool> reuseOrStart();
    QCoro::Task<bool> prevRcloneProcessExists();
    QCoro::Task<> executeEmbeddedRclone();
    QCoro::Task<EngineStartAttempt> tryStartProcess(QString executable, QStringList arguments, int port);
    // The engine executable the settings name, resolved; empty when there is none.
    QString configuredExecutable(bool log) const;
    void useEngine(qint64 pid, QString executable);
    void storeIdentity();
    void forgetEngine();
    void onEngineExited(qint64 pid);
    QCoro::Task<> recoverEngine(bool startedHere);
    // Whether the engine on `port` answers with the credential (and, when `pid` is given,
    // is that process); records its os and version.
    QCoro::Task<bool> answersAsOurs(int port, qint64 pid);
    QCoro::Task<> endHeldProcess();

    Options m_options;
    StartSettings m_settings;
    int m_port = -1;
    qint64 m_process = 0;
    qint64 m_enginePid = 0;
    QString m_executable;
    QStringList m_droppedFlags;
    QString m_lastFailure;
    QString m_refusedFlag;
    QString m_refusal;
    EngineLifeWatch *m_lifeWatch;
    EmbeddedConnectionStore *m_store = nullptr;
    QString m_engineOs;
    QString m_engineVersion;
    EmbeddedCredential m_credential;
    bool m_restarting = false;
    bool m_selfUpdating = false;
};

// Flags and arguments safe to log: the value of every flag whose name holds pass,
// secret, key, token or the like is hidden ("--s3-secret-access-key=***").
QStringList redactedArguments(const QStringList &arguments);
