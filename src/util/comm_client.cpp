/*
 * Keeps one socket to the main window, cuts its bytes into lines with CommLineReader and acts on
 * each line, reconnecting after a failure. connect() makes a fresh socket whose signals lead to
 * onReadyRead() or to retryConnection(), which discards the socket and later calls connect() again
 * with the same key. Each teardown cuts the socket's signals to this object first, so a deliberate
 * close starts no retry. m_awaitingAnswer links a suspended sendMessageAndReceiveResponse() to the
 * reply that handleServerMessage() picks out.
 */
#include "util/comm_client.h"

#include "util/app_log.h"

#include <QTimer>

#include <QCoroSignal>

#include <stdexcept>

CommClient::CommClient(int port, int windowId, Hooks hooks, QString host, QObject *parent)
    : QObject(parent)
    , m_host(std::move(host))
    , m_port(port)
    , m_windowId(windowId)
    , m_hooks(std::move(hooks))
{
}

CommClient::~CommClient()
{
    // The socket outlives this body and may emit disconnected() while it is destroyed; that must
    // not reach a half-destroyed object.
    if (m_socket)
        m_socket->disconnect(this);
}

void CommClient::connect(std::optional<QString> key)
{
    if (m_socket) {
        m_socket->disconnect(this);
        m_socket.release()->deleteLater();
    }
    // A half-received line or an overflow from the previous socket must not carry over.
    m_reader = CommLineReader();
    m_socket = std::make_unique<QTcpSocket>();
    QTcpSocket *socket = m_socket.get();
    QObject::connect(socket, &QTcpSocket::connected, this, [this, socket, key] {
        appLogInfo(QStringLiteral("Connected to main window at %1:%2").arg(m_host).arg(m_port));
        // Goes out before connected() is emitted, so nothing a listener sends can precede the
        // sign-in.
        if (key)
            socket->write(commLine(QStringLiteral("auth_key:%1:%2").arg(m_windowId).arg(*key)));
        Q_EMIT connected();
    });
    QObject::connect(socket, &QTcpSocket::readyRead, this, &CommClient::onReadyRead);
    // A remote close raises both errorOccurred() and disconnected(). Whichever comes first cuts
    // both links in retryConnection(), so one loss uses one attempt.
    QObject::connect(socket, &QTcpSocket::errorOccurred, this, [this, socket, key](QAbstractSocket::SocketError) {
        if (socket->state() != QAbstractSocket::ConnectedState && !socket->property("wasConnected").toBool())
            appLogError(QStringLiteral("Failed to connect to server: ") + socket->errorString());
        retryConnection(key);
    });
    QObject::connect(socket, &QTcpSocket::connected, socket, [socket] { socket->setProperty("wasConnected", true); });
    QObject::connect(socket, &QTcpSocket::disconnected, this, [this, key] { retryConnection(key); });
    socket->connectToHost(m_host, quint16(m_port));
}

void CommClient::retryConnection(std::optional<QString> key)
{
    if (m_socket) {
        m_socket->disconnect(this);
        m_socket->abort();
        // This can run inside one of the socket's own signals, so deletion waits for the event
        // loop.
        m_socket.release()->deleteLater();
    }
    if (m_awaitingAnswer)
        Q_EMIT answerArrived(QString()); // the question is lost with the connection
    // With a limit of 10, counts 0 to 9 each schedule another attempt; a failure that finds 10
    // resets the count and gives up.
    if (m_retryCount > kRetryLimit - 1) {
        appLogError(QStringLiteral("Failed to connect to server after %1 attempts. Exiting...").arg(kRetryLimit));
        m_retryCount = 0;
        if (m_hooks.gaveUp)
            m_hooks.gaveUp();
        return;
    }
    ++m_retryCount;
    appLogWarning(QStringLiteral("Retrying connection to main window in %1 seconds... (Attempt %2/%3)")
                      .arg(std::chrono::duration_cast<std::chrono::seconds>(m_timeouts.retryDelay).count())
                      .arg(m_retryCount)
                      .arg(kRetryLimit));
    QTimer::singleShot(m_timeouts.retryDelay, this, [this, key] { connect(key); });
}

void CommClient::sendMessage(const QString &message)
{
    if (isConnected())
        m_socket->write(commLine(message));
}

void CommClient::disconnect()
{
    if (!m_socket)
        return;
    m_socket->disconnect(this);
    m_socket->disconnectFromHost();
    m_socket.release()->deleteLater();
}

QCoro::Task<QString> CommClient::sendMessageAndReceiveResponse()
{
    if (m_awaitingAnswer)
        throw std::runtime_error("A pending response already exists");
    if (!isConnected())
        throw std::runtime_error("Not connected to the main window");
    m_awaitingAnswer = true;
    // This object may be destroyed while the coroutine is suspended; the flag is cleared
    // afterwards only if it still exists.
    QPointer<CommClient> self(this);
    sendMessage(QStringLiteral("visible_window_count"));
    const auto answer = co_await qCoro(this, &CommClient::answerArrived, m_timeouts.answer);
    if (self)
        m_awaitingAnswer = false;
    // No value means the time ran out; an empty one comes from retryConnection() when the
    // connection was lost.
    if (!answer || answer->isEmpty())
        throw std::runtime_error("No answer from the main window");
    co_return *answer;
}

void CommClient::onReadyRead()
{
    const QStringList messages = m_reader.feed(m_socket->readAll());
    if (m_reader.overflow()) {
        appLogError(QStringLiteral("The main window sent an over-long message"));
        disconnect();
        return;
    }
    for (const QString &message : messages)
        handleServerMessage(message);
}

void CommClient::handleServerMessage(const QString &message)
{
    appLogInfo(QStringLiteral("Received from main window: ") + message);
    bool isCount = false;
    message.toInt(&isCount);
    // Only a count answers "visible_window_count"; anything else is a message of its own.
    if (m_awaitingAnswer && isCount) {
        m_awaitingAnswer = false;
        Q_EMIT answerArrived(message);
        return;
    }
    if (message == QLatin1String("has_jobs_running")) {
        sendMessage(m_hooks.hasJobsRunning ? m_hooks.hasJobsRunning() : QStringLiteral("unknown"));
    } else if (message == QLatin1String("terminate")) {
        // Closed before the hook runs, so the main window's own exit is not taken for a lost
        // connection.
        disconnect();
        if (m_hooks.exitProcess)
            m_hooks.exitProcess(0);
    } else if (message == QLatin1String("show_window")) {
        if (m_hooks.showWindow)
            m_hooks.showWindow();
    } else if (message == QLatin1String("auth_failed")) {
        appLogError(QStringLiteral("Authentication failed"));
        disconnect();
        if (m_hooks.exitProcess)
            m_hooks.exitProcess(1);
    } else {
        appLogInfo(QStringLiteral("Unexpected message from main window: ") + message);
    }
}
