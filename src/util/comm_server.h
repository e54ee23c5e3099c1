#pragma once

#include "util/comm_line_reader.h"

#include <QDeadlineTimer>
#include <QHostAddress>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>

#include <QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class AsyncMutex;

// The main window's end of the window channel: a line protocol on 127.0.0.1 that client
// windows join with the run's launch key.
class CommServer : public QObject
{
    Q_OBJECT
public:
    static constexpr int kRetryLimit = 10;
    // Connections that have not signed in yet, at most: a flood from another local program
    // drops its own oldest connections and never fills the process's file descriptors.
    static constexpr int kMaxStrangers = 32;

    // One connection as the server knows it.
    struct ChildWindow {
        QPointer<QTcpSocket> socket;
        std::optional<int> windowId; // set once authenticated
        bool activateOnly = false; // a second start's "activate_app": never counted or asked
        CommLineReader reader;
        QDeadlineTimer grace; // until then a flood does not push it out before it could sign in
    };

    struct Hooks {
        std::function<void()> activateApp; // show the main window
        std::function<bool()> mainWindowVisible; // counts in "visible_window_count"
    };

    struct Timeouts {
        // A client window signs in with its first message, right after connecting.
        std::chrono::milliseconds authentication { 2000 };
        std::chrono::milliseconds answer { 5000 };
        // After an accept error (no descriptor free) the server pauses this long, then accepts again.
        std::chrono::milliseconds acceptPause { 100 };
        // A new connection's time to sign in before newer ones may push it out.
        std::chrono::milliseconds strangerGrace { 250 };
    };

    CommServer(int port, QString authKey, Hooks hooks, QObject *parent = nullptr);
    ~CommServer() override;

    // Binds the first free port from `port` on (at most 11 tried) and accepts connections.
    // False when no port could be bound; the application runs on without a channel.
    bool start();
    int port() const { return m_port; }
    Timeouts &timeouts() { return m_timeouts; }

    void sendMessageToClient(int connection, const QString &message);
    void broadcastMessage(const QString &message);
    // Asks one connection "has_jobs_running". Throws std::runtime_error for an unknown
    // connection or one with an answer still awaited; a silent or vanished window
    // answers "unknown" after the answer time-out.
    QCoro::Task<QString> sendMessageAndReceiveResponse(int connection);
    // The authenticated client windows, in the order they connected.
    QList<int> getClients() const;

Q_SIGNALS:
    void started(int port);
    // A pending answer arrived or was given up; internal to the awaiting.
    void answerArrived(int connection, const QString &answer);

private:
    std::unique_ptr<QTcpServer> bindWithRetry(int port, int retries);
    void onNewConnection();
    void onAcceptError(QAbstractSocket::SocketError error);
    // Drops connections without a window id until at most `keep` are left: first the oldest
    // whose grace is over, then (unless `spareYoung`) the newest, so that a flood cannot push
    // out a client window that connected a moment before it.
    void dropStrangers(int keep, bool spareYoung);
    void handleClientData(int connection);
    void failAuthentication(int connection);
    QCoro::Task<> disconnectClient(int connection);
    void writeTo(int connection, const QString &message);

    int m_port;
    QString m_authKey;
    Hooks m_hooks;
    Timeouts m_timeouts;
    std::unique_ptr<QTcpServer> m_server;
    int m_nextConnection = 1;
    QMap<int, std::shared_ptr<ChildWindow>> m_clients;
    QMap<int, bool> m_pendingAnswers;
    std::unique_ptr<AsyncMutex> m_lock;
    // Until then a repeated warning is not logged again.
    QDeadlineTimer m_floodQuiet { 0 };
    QDeadlineTimer m_acceptErrorQuiet { 0 };
};
