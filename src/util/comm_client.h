#pragma once

#include "util/comm_line_reader.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTcpSocket>

#include <QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

// A client window's end of the window channel.
class CommClient : public QObject
{
    Q_OBJECT
public:
    static constexpr int kRetryLimit = 10;

    struct Hooks {
        // "yes", "no" or "unknown" (while the window has no state yet).
        std::function<QString()> hasJobsRunning;
        std::function<void()> showWindow;
        std::function<void(int exitCode)> exitProcess; // "terminate" → 0, "auth_failed" → 1
        std::function<void()> gaveUp; // shows the alert after the last retry
    };

    struct Timeouts {
        std::chrono::milliseconds retryDelay { 10000 };
        std::chrono::milliseconds answer { 5000 };
    };

    // 127.0.0.1, not "localhost": that may resolve to ::1, where another program may listen.
    CommClient(
        int port, int windowId, Hooks hooks, QString host = QStringLiteral("127.0.0.1"), QObject *parent = nullptr);
    ~CommClient() override;

    // Connects and, with a key, authenticates; a failure retries every retryDelay, at
    // most kRetryLimit times.
    void connect(std::optional<QString> key);
    void sendMessage(const QString &message);
    // Asks the main window "visible_window_count". Throws std::runtime_error when not
    // connected, when an answer is still awaited, or when none comes in time.
    QCoro::Task<QString> sendMessageAndReceiveResponse();
    void disconnect();

    bool isConnected() const { return m_socket && m_socket->state() == QAbstractSocket::ConnectedState; }
    int retryCount() const { return m_retryCount; }
    Timeouts &timeouts() { return m_timeouts; }

Q_SIGNALS:
    void connected();
    void answerArrived(const QString &answer);

private:
    void retryConnection(std::optional<QString> key);
    void handleServerMessage(const QString &message);
    void onReadyRead();

    QString m_host;
    int m_port;
    int m_windowId;
    Hooks m_hooks;
    Timeouts m_timeouts;
    std::unique_ptr<QTcpSocket> m_socket;
    CommLineReader m_reader;
    int m_retryCount = 0;
    bool m_awaitingAnswer = false;
};
