#include "util/comm_server.h"

#include "util/app_log.h"
#include "util/async_mutex.h"
#include "util/fire_and_forget.h"

#include <QDeadlineTimer>
#include <QTimer>

#include <QCoroSignal>

#include <stdexcept>

CommServer::CommServer(int port, QString authKey, Hooks hooks, QObject *parent)
    : QObject(parent)
    , m_port(port)
    , m_authKey(std::move(authKey))
    , m_hooks(std::move(hooks))
    , m_lock(std::make_unique<AsyncMutex>())
{
}

CommServer::~CommServer()
{
    for (const auto &child : std::as_const(m_clients))
        if (child->socket)
            child->socket->disconnect(this);
}

std::unique_ptr<QTcpServer> CommServer::bindWithRetry(int port, int retries)
{
    for (;; ++port, --retries) {
        auto server = std::make_unique<QTcpServer>();
        if (server->listen(QHostAddress::LocalHost, quint16(port)))
            return server;
        if (server->serverError() != QAbstractSocket::AddressInUseError) {
            appLogError(QStringLiteral("Failed to start the window channel: ") + server->errorString());
            return nullptr;
        }
        if (retries < 1) {
            appLogError(QStringLiteral("Failed to find a free port after multiple attempts."));
            return nullptr;
        }
    }
}

bool CommServer::start()
{
    m_server = bindWithRetry(m_port, kRetryLimit);
    if (!m_server)
        return false;
    m_port = m_server->serverPort();
    appLogDebug(QStringLiteral("Main window started on port %1").arg(m_port));
    QObject::connect(m_server.get(), &QTcpServer::newConnection, this, &CommServer::onNewConnection);
    QObject::connect(m_server.get(), &QTcpServer::acceptError, this, &CommServer::onAcceptError);
    Q_EMIT started(m_port);
    return true;
}

void CommServer::onNewConnection()
{
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        const int connection = m_nextConnection++;
        auto child = std::make_shared<ChildWindow>();
        child->socket = socket;
        child->grace.setRemainingTime(m_timeouts.strangerGrace);
        m_clients.insert(connection, child);
        appLogInfo(QStringLiteral("Child connected: %1").arg(connection));
        QObject::connect(socket, &QTcpSocket::readyRead, this, [this, connection] { handleClientData(connection); });
        auto drop
            = [this, connection] { fireAndForget(disconnectClient(connection), QStringLiteral("disconnectClient")); };
        QObject::connect(socket, &QTcpSocket::disconnected, this, drop);
        QObject::connect(socket, &QTcpSocket::errorOccurred, this, drop);
        // A connection that has not said who it is within the time limit is dropped, so
        // strangers can't hold connections open.
        QTimer::singleShot(m_timeouts.authentication, this, [this, connection] {
            const auto it = m_clients.constFind(connection);
            if (it != m_clients.constEnd() && !(*it)->windowId && !(*it)->activateOnly)
                failAuthentication(connection);
        });
        dropStrangers(kMaxStrangers, false);
    }
}

void CommServer::dropStrangers(int keep, bool spareYoung)
{
    QList<int> old;
    QList<int> young;
    for (auto it = m_clients.cbegin(); it != m_clients.cend(); ++it)
        if (!(*it)->windowId)
            ((*it)->grace.hasExpired() ? old : young).append(it.key());
    QList<int> doomed;
    qsizetype over = old.size() + young.size() - keep;
    // Oldest first: a client window signs in as soon as it connects, so the connections that
    // have waited longest are the least likely to be one.
    for (qsizetype i = 0; over > 0 && i < old.size(); ++i, --over)
        doomed.append(old[i]);
    for (qsizetype i = young.size() - 1; !spareYoung && over > 0 && i >= 0; --i, --over)
        doomed.append(young[i]);
    if (!doomed.isEmpty() && m_floodQuiet.hasExpired()) {
        appLogWarning(
            QStringLiteral("More than %1 connections to the window channel have not signed in; some are dropped")
                .arg(kMaxStrangers));
        // A flood would fill the log with this line, pushing out everything before it.
        m_floodQuiet.setRemainingTime(std::chrono::minutes(1));
    }
    for (int connection : std::as_const(doomed)) {
        // What it sent already counts: a client window's sign-in or a second start's
        // "activate_app" that came in with the flood is heard before the connection goes.
        if (const auto it = m_clients.constFind(connection); it != m_clients.constEnd() && (*it)->socket)
            (*it)->socket->waitForReadyRead(0); // reads what the system holds, handled at once
        const auto it = m_clients.constFind(connection);
        if (it == m_clients.constEnd() || (*it)->windowId)
            continue;
        const std::shared_ptr<ChildWindow> child = m_clients.take(connection);
        if (child && child->socket) {
            child->socket->disconnect(this);
            // abort(): the descriptor is free at once, not after a goodbye the peer may never read.
            child->socket->abort();
            child->socket->deleteLater();
        }
    }
}

void CommServer::onAcceptError(QAbstractSocket::SocketError error)
{
    // Qt stops accepting after an error such as "too many open files" and never starts
    // again by itself: without this the channel would be deaf for the rest of the run.
    if (m_acceptErrorQuiet.hasExpired()) {
        appLogError(QStringLiteral("The window channel could not accept a connection (%1): %2; it accepts again "
                                   "shortly")
                        .arg(int(error))
                        .arg(m_server ? m_server->errorString() : QString()));
        // A flood repeats the error many times a second: one line per minute.
        m_acceptErrorQuiet.setRemainingTime(std::chrono::minutes(1));
    }
    // Descriptors held by strangers are the ones to give back first.
    dropStrangers(0, true);
    QTimer::singleShot(m_timeouts.acceptPause, this, [this] {
        if (m_server)
            m_server->resumeAccepting();
    });
}

void CommServer::writeTo(int connection, const QString &message)
{
    const auto it = m_clients.constFind(connection);
    if (it != m_clients.constEnd() && (*it)->socket)
        (*it)->socket->write(commLine(message));
}

void CommServer::sendMessageToClient(int connection, const QString &message)
{
    writeTo(connection, message);
}

void CommServer::broadcastMessage(const QString &message)
{
    QList<int> broken;
    for (auto it = m_clients.cbegin(); it != m_clients.cend(); ++it) {
        if (!(*it)->windowId)
            continue;
        QTcpSocket *socket = (*it)->socket;
        // Flushed at once: "terminate" is followed by the end of this process.
        if (!socket || socket->write(commLine(message)) < 0 || !socket->flush()) {
            appLogError(QStringLiteral("Error sending to child window %1: %2")
                            .arg(it.key())
                            .arg(socket ? socket->errorString() : QStringLiteral("socket closed")));
            broken.append(it.key());
        }
    }
    for (int connection : broken)
        fireAndForget(disconnectClient(connection), QStringLiteral("disconnectClient"));
}

QList<int> CommServer::getClients() const
{
    QList<int> out;
    for (auto it = m_clients.cbegin(); it != m_clients.cend(); ++it)
        if ((*it)->windowId)
            out.append(it.key());
    return out;
}

QCoro::Task<QString> CommServer::sendMessageAndReceiveResponse(int connection)
{
    const auto it = m_clients.constFind(connection);
    if (it == m_clients.constEnd() || !(*it)->windowId)
        throw std::runtime_error(QStringLiteral("Client %1 not found").arg(connection).toStdString());
    if (m_pendingAnswers.contains(connection))
        throw std::runtime_error(
            QStringLiteral("A pending response already exists for client %1").arg(connection).toStdString());
    m_pendingAnswers.insert(connection, true);
    QPointer<CommServer> self(this);
    writeTo(connection, QStringLiteral("has_jobs_running"));
    QDeadlineTimer deadline(m_timeouts.answer);
    QString answer = QStringLiteral("unknown");
    while (!deadline.hasExpired()) {
        const auto arrived = co_await qCoro(
            this, &CommServer::answerArrived, std::chrono::milliseconds(qMax<qint64>(1, deadline.remainingTime())));
        if (!self)
            co_return answer;
        if (!arrived)
            break; // a silent window must not hang the quit
        const auto [from, text] = *arrived;
        if (from == connection) {
            answer = text;
            break;
        }
    }
    m_pendingAnswers.remove(connection);
    co_return answer;
}

void CommServer::failAuthentication(int connection)
{
    appLogError(QStringLiteral("Child window %1 failed authentication").arg(connection));
    writeTo(connection, QStringLiteral("auth_failed"));
    const auto it = m_clients.constFind(connection);
    if (it != m_clients.constEnd() && (*it)->socket)
        (*it)->socket->flush();
    fireAndForget(disconnectClient(connection), QStringLiteral("disconnectClient"));
}

void CommServer::handleClientData(int connection)
{
    const auto it = m_clients.constFind(connection);
    if (it == m_clients.constEnd() || !(*it)->socket)
        return;
    const std::shared_ptr<ChildWindow> child = *it;
    const QStringList messages = child->reader.feed(child->socket->readAll());
    if (child->reader.overflow()) {
        appLogError(QStringLiteral("Child window %1 sent an over-long message").arg(connection));
        fireAndForget(disconnectClient(connection), QStringLiteral("disconnectClient"));
        return;
    }
    static const QStringList answers { QStringLiteral("yes"), QStringLiteral("no"), QStringLiteral("unknown") };
    for (const QString &message : messages) {
        if (!m_clients.contains(connection))
            return;
        // Only a word of the answer's vocabulary counts as the answer, so that a message
        // crossing the question is not taken for one.
        if (m_pendingAnswers.contains(connection) && answers.contains(message)) {
            Q_EMIT answerArrived(connection, message);
            continue;
        }
        if (message.startsWith(QLatin1String("auth_key:"))) {
            const QStringList parts = message.split(QLatin1Char(':'));
            bool isNumber = false;
            const int windowId = parts.size() == 3 ? parts[1].toInt(&isNumber) : 0;
            if (!isNumber || child->windowId || !constantTimeEquals(parts[2], m_authKey)) {
                failAuthentication(connection);
                return;
            }
            child->windowId = windowId;
            continue;
        }
        if (message == QLatin1String("activate_app")) {
            // A second start can't know the key. Its connection is done after this one
            // message and never counts as a window.
            appLogDebug(QStringLiteral("Activate app"));
            if (!child->windowId) {
                child->activateOnly = true;
                fireAndForget(disconnectClient(connection), QStringLiteral("disconnectClient"));
            }
            if (m_hooks.activateApp)
                m_hooks.activateApp();
            broadcastMessage(QStringLiteral("show_window"));
            return;
        }
        if (!child->windowId) {
            failAuthentication(connection);
            return;
        }
        if (message.startsWith(QLatin1String("child_closing:"))) {
            bool isNumber = false;
            const int id = message.mid(14).trimmed().toInt(&isNumber);
            if (isNumber) {
                appLogInfo(QStringLiteral("Child window %1 is closing").arg(id));
                continue;
            }
        } else if (message == QLatin1String("visible_window_count")) {
            const bool visible = m_hooks.mainWindowVisible && m_hooks.mainWindowVisible();
            writeTo(connection, QString::number(getClients().size() + (visible ? 1 : 0)));
            continue;
        }
        appLogInfo(QStringLiteral("Unexpected message from child window %1: %2").arg(connection).arg(message));
    }
}

QCoro::Task<> CommServer::disconnectClient(int connection)
{
    QPointer<CommServer> self(this);
    auto guard = co_await m_lock->lock();
    if (!self)
        co_return;
    const auto it = m_clients.find(connection);
    if (it == m_clients.end())
        co_return;
    const std::shared_ptr<ChildWindow> child = *it;
    m_clients.erase(it);
    if (m_pendingAnswers.contains(connection))
        Q_EMIT answerArrived(connection, QStringLiteral("unknown"));
    if (child->socket) {
        child->socket->disconnect(this);
        child->socket->disconnectFromHost();
        child->socket->deleteLater();
    }
    if (!child->activateOnly)
        appLogInfo(QStringLiteral("Child window %1 has been disconnected and removed.")
                       .arg(child->windowId ? QString::number(*child->windowId) : QStringLiteral("null")));
}
