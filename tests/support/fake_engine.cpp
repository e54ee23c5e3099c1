/*
 * Plays an HTTP server from the event loop of its thread. onConnection() ties each socket to
 * handle(), which gathers bytes per socket until a request is whole, records it and picks the
 * answer: an answerer for the path if there is one, else next() from the scripts. Writing may be
 * put off by timers, so the event loop has to keep running until the answer is out. Answers have
 * to be set up before the request comes in, or it gets the 404.
 */
#include "support/fake_engine.h"

#include "controller/api.h"
#include "controller/selected_connection.h"

#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

FakeEngine::FakeEngine(QObject *parent)
    : QObject(parent)
{
    connect(&m_server, &QTcpServer::newConnection, this, &FakeEngine::onConnection);
}

FakeEngine::~FakeEngine()
{
    // The server closes its sockets as it goes; their disconnected() must not reach
    // members that are already gone.
    for (QTcpSocket *socket : m_server.findChildren<QTcpSocket *>())
        socket->disconnect(this);
    m_server.close();
}

void FakeEngine::select() const
{
    ConnectionInfo::Fields f;
    f.remoteAddress = url();
    f.useAccount = false;
    SelectedConnection::instance().set(ConnectionInfo(f));
    API::updateConnectionInfo();
}

bool FakeEngine::listen()
{
    return m_server.listen(QHostAddress::LocalHost, 0);
}

bool FakeEngine::listen(int port)
{
    return m_server.listen(QHostAddress::LocalHost, quint16(port));
}

void FakeEngine::script(const QString &endpoint, Response response)
{
    // Keys carry the leading slash of the request line: "core/version" is kept as "/core/version".
    m_scripts[QLatin1Char('/') + endpoint].append(response);
}

void FakeEngine::script(const QString &endpoint, int status, const QByteArray &body, int delayMs)
{
    Response r;
    r.status = status;
    r.body = body;
    r.delayMs = delayMs;
    script(endpoint, r);
}

QList<FakeEngine::Request> FakeEngine::requestsTo(const QString &endpoint) const
{
    QList<Request> out;
    for (const auto &r : m_requests)
        if (r.path == QLatin1Char('/') + endpoint)
            out.append(r);
    return out;
}

void FakeEngine::answer(const QString &endpoint, std::function<Response(const Request &)> answerer)
{
    m_answerers.insert(QLatin1Char('/') + endpoint, std::move(answerer));
}

FakeEngine::Response FakeEngine::next(const QString &path)
{
    auto it = m_scripts.find(path);
    if (it == m_scripts.end() || it->isEmpty()) {
        Response notFound;
        notFound.status = 404;
        notFound.body = "{\"error\":\"couldn't find method\",\"status\":404}";
        return notFound;
    }
    // The last answer stays in the list: scripts of 500, 500 and 200 answer 500, 500, 200, 200 and
    // so on.
    if (it->size() == 1)
        return it->first();
    return it->takeFirst();
}

void FakeEngine::onConnection()
{
    // One newConnection() may stand for several waiting sockets, so all are taken.
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        ++m_connections;
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { handle(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            m_buffers.remove(socket);
            // disconnected() can be emitted from within handle(), so the socket is deleted only
            // once control is back in the event loop.
            socket->deleteLater();
        });
    }
}

void FakeEngine::handle(QTcpSocket *socket)
{
    // Not to be used once an answer has gone out: dropping the connection can run the
    // disconnected() handler, which removes this entry. The check at the end looks the buffer up
    // anew for that reason.
    QByteArray &buffer = m_buffers[socket];
    buffer += socket->readAll();
    const int headerEnd = buffer.indexOf("\r\n\r\n");
    if (headerEnd < 0)
        return;
    Request request;
    // Splitting at the line feed leaves the carriage return, which trimmed() takes off. "POST
    // /core/version HTTP/1.1" gives the method POST and the path /core/version.
    const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    request.method = QString::fromLatin1(first.value(0));
    request.path = QString::fromLatin1(first.value(1));
    for (int i = 1; i < lines.size(); ++i) {
        const int colon = lines[i].indexOf(':');
        if (colon > 0)
            request.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
    }
    // Without the header the length is 0 and the request ends with its headers.
    const int length = request.headers.value("content-length").toInt();
    // The 4 is the blank line: with headerEnd 100 and a body of 20 bytes, 124 bytes must be there.
    if (buffer.size() < headerEnd + 4 + length)
        return; // wait for the rest of the body
    request.body = buffer.mid(headerEnd + 4, length);
    // Takes out this request alone; bytes of a following one stay for the next round.
    buffer.remove(0, headerEnd + 4 + length);
    m_requests.append(request);

    const auto answerer = m_answerers.constFind(request.path);
    const Response response = answerer != m_answerers.constEnd() ? (*answerer)(request) : next(request.path);
    // A delayed answer may find the socket deleted; the guard is null then.
    QPointer<QTcpSocket> guard(socket);
    // Fixed at the time of the request, so a later setKeepAlive() does not change an answer still
    // waiting.
    const bool keepAlive = m_keepAlive;
    auto answer = [this, guard, response, keepAlive] {
        if (!guard)
            return;
        if (response.dropConnection) {
            guard->abort();
            return;
        }
        QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + " Scripted\r\n";
        head += "Content-Type: " + response.contentType + "\r\n";
        head += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
        head += keepAlive ? "\r\n" : "Connection: close\r\n\r\n";
        // Content-Length above names the full body, so the client can tell that this one was cut
        // short.
        if (response.bodyBreaksOffAfter >= 0) {
            guard->write(head + response.body.left(response.bodyBreaksOffAfter));
            guard->flush();
            guard->abort();
            return;
        }
        auto sendBody = [guard, response, keepAlive] {
            if (!guard)
                return;
            guard->write(response.body);
            if (!keepAlive)
                guard->disconnectFromHost();
        };
        guard->write(head);
        if (response.bodyDelayMs > 0)
            QTimer::singleShot(response.bodyDelayMs, this, sendBody);
        else
            sendBody();
    };
    if (response.delayMs > 0)
        QTimer::singleShot(response.delayMs, this, answer);
    else
        answer();
    // A kept-alive connection may already hold the next request.
    if (keepAlive && m_buffers.value(socket).contains("\r\n\r\n"))
        handle(socket);
}
