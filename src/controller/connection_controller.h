#pragma once

#include "controller/embedded_connection_store.h"
#include "controller/provider/job_state_log_notifier.h"
#include "model/connection_info.h"

#include <QList>
#include <QObject>
#include <QSettings>
#include <QString>

#include <QCoroTask>

#include <functional>
#include <optional>

// What testing a connection found.
struct ConnectionProbe {
    enum class Outcome {
        answered, // the engine answered (and, where asked, accepted the credential)
        refused, // 401 or 403: the user name or password was refused
        noAnswer, // nothing answered at the address: refused connection, time-out
        failed, // another status, or an answer that is no engine's
    };
    Outcome outcome = Outcome::noAnswer;
    int status = 0;
    QString error; // the log line's error text, without credentials

    bool ok() const { return outcome == Outcome::answered; }
};

// How a connection is tested.
struct ProbeOptions {
    // Job-state rows for the test go here; none without it.
    JobStateLogNotifier *log = nullptr;
    // After core/version, one authenticated call: newer engines answer core/version to
    // anyone, so only this proves that the credential is accepted.
    bool proveAccess = false;
};

// The single store of engine connections of a window process: the connections the user
// added, the embedded engine's and the selected one. It is the one writer of the selected
// connection (SelectedConnection), which every engine request follows. The JSON entries
// in the preference store hold no password; passwords live in protected storage, one
// entry per display name. Listeners learn of every change through changed().
class ConnectionController : public QObject, public EmbeddedConnectionStore
{
    Q_OBJECT
public:
    QSettings *prefs() const { return m_prefs; }
    QList<ConnectionInfo> connections() const { return m_connections; }
    std::optional<ConnectionInfo> currentConnection() const;
    std::optional<ConnectionInfo> internalConnection() const override { return m_internalConnection; }

    // Loads the three entries afresh (moving any plain password of an older entry into
    // protected storage) and probes the embedded and the selected endpoint. No notification.
    QCoro::Task<> init();
    // Stores the embedded connection; selects it (without waiting) when nothing, a nameless
    // connection or the embedded one is selected.
    void setInternalConnection(ConnectionInfo connection) override;
    QCoro::Task<> selectConnection(ConnectionInfo connection);
    QCoro::Task<> addConnection(ConnectionInfo connection);
    // Renames the saved jobs and the protected entry with the connection.
    QCoro::Task<> editConnection(ConnectionInfo oldConnection, ConnectionInfo newConnection);
    // Deletes the connection's saved jobs and protected entry. Removing the selected one
    // leaves nothing selected: no request goes anywhere until the next selection. False
    // when the job database could not be read: the connection is removed all the same and
    // its saved jobs stay in the file, untouched.
    QCoro::Task<bool> removeConnection(ConnectionInfo connection);
    QCoro::Task<> saveConnections();
    // Probes the embedded connection again and stores what the engine reports.
    QCoro::Task<> updateInternalConnectionInfo() override;
    void saveRcloneVersionInternalConnection(ConnectionInfo connection) override;
    // Probes the selected connection (the embedded one as stored now, when that is
    // selected) and selects it again: after a restart the engine may answer differently.
    QCoro::Task<> renewSelection() override;

    // The one connection test: core/version to the address and credential in the
    // connection's edit fields, then (when asked) one authenticated call. On an answer
    // the connection carries the engine's os and version; nothing is stored.
    static QCoro::Task<ConnectionProbe> probe(ConnectionInfoPtr connection, ProbeOptions options = {});
    // The same on a copy of `connection` (its fields, not its edit texts); gives back the
    // copy with what the engine reported.
    static QCoro::Task<std::pair<ConnectionProbe, ConnectionInfo>> probeCopy(
        ConnectionInfo connection, ProbeOptions options = {});

    // The selected engine host's operating system; false while nothing is selected.
    bool isWindows() const;
    bool isLinux() const;
    bool isMacOS() const;
    bool isIOS() const;
    bool isAndroid() const;

    // What a new selection re-initialises without waiting: the remote list, the backend
    // catalogue and the mount defaults register here when they are wired up.
    void addSelectionReinitializer(QString what, std::function<QCoro::Task<>()> reinitialize);

Q_SIGNALS:
    void changed();

private:
    friend ConnectionController &connectionControllerProvider();
    ConnectionController() = default;
    void publishSelection(std::optional<ConnectionInfo> connection);
    // Fills a loaded connection's password; true when an older entry's plain password
    // was moved to protected storage, so the entry must be written again.
    QCoro::Task<bool> loadPassword(ConnectionInfo *connection);
    QCoro::Task<ConnectionInfo> withEmbeddedCredential(ConnectionInfo connection);

    QSettings *m_prefs = nullptr;
    QList<ConnectionInfo> m_connections;
    std::optional<ConnectionInfo> m_internalConnection;
    QList<std::pair<QString, std::function<QCoro::Task<>()>>> m_reinitializers;
};

// The process's one store, created on first use; watchers connect to its changed().
ConnectionController &connectionControllerProvider();
