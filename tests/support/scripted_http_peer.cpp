/*
 * Plays an HTTP server on a loopback port whose answers a test scripts byte by byte. An acceptor
 * thread gives each connection a thread of its own in serve(), which cuts the stream into
 * requests, records them and sends what the script returns. The script runs outside the lock and
 * possibly on several threads at once, so it has to guard its own state. Shutdown depends on its
 * order: wake and join the acceptor, shut the sockets down, join the servers, then close the
 * descriptors.
 */
#include "scripted_http_peer.h"

#ifdef Q_OS_UNIX

#include <QList>
#include <QString>

#include <algorithm>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

ScriptedHttpPeer::ScriptedHttpPeer(Script script)
    : m_script(std::move(script))
{
    // On a failure here or below the constructor returns without an acceptor thread, so nothing is
    // served.
    if (pipe(m_stopPipe) != 0)
        return;
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address {};
    // The port stays 0, which lets the system pick a free one; getsockname() then reads back which
    // it was.
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listener < 0 || bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0
        || listen(listener, 64) != 0 || getsockname(listener, reinterpret_cast<sockaddr *>(&address), &length) != 0) {
        if (listener >= 0)
            ::close(listener);
        return;
    }
    m_listener = listener;
    m_port = ntohs(address.sin_port);
    m_acceptor = std::thread([this] { acceptLoop(); });
}

ScriptedHttpPeer::~ScriptedHttpPeer()
{
    // The byte is not read by anyone, so the pipe stays readable and wakes the acceptor and every
    // trickling connection alike.
    if (m_stopPipe[1] >= 0) [[maybe_unused]]
        const auto written = write(m_stopPipe[1], "x", 1);
    // Once the acceptor has ended, no socket or thread can be added, so the loops below may walk
    // the lists without the lock.
    if (m_acceptor.joinable())
        m_acceptor.join();
    {
        // Shutting down ends a blocked recv(). The lock is released before the joins, because a
        // server thread may need it to record a request.
        const std::lock_guard lock(m_mutex);
        for (const int socket : m_sockets)
            shutdown(socket, SHUT_RDWR);
    }
    for (std::thread &server : m_servers)
        server.join();
    for (const int socket : m_sockets)
        ::close(socket);
    if (m_listener >= 0)
        ::close(m_listener);
    for (const int fd : m_stopPipe)
        if (fd >= 0)
            ::close(fd);
}

QString ScriptedHttpPeer::url() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_port);
}

std::vector<ScriptedHttpPeer::Request> ScriptedHttpPeer::requests() const
{
    const std::lock_guard lock(m_mutex);
    return m_requests;
}

QByteArray ScriptedHttpPeer::answer(int status, const QByteArray &body, const QByteArray &extraHeaders)
{
    // extraHeaders has to end each of its lines with \r\n, as the length header follows directly.
    return "HTTP/1.1 " + QByteArray::number(status) + " X\r\nContent-Type: application/json\r\n" + extraHeaders
        + "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

QByteArray ScriptedHttpPeer::chunkedAnswer(int status, const QByteArray &body, int chunk)
{
    QByteArray out = "HTTP/1.1 " + QByteArray::number(status) + " X\r\nTransfer-Encoding: chunked\r\n\r\n";
    // `chunk` has to be positive or the loop would not advance. A body of 26 bytes with chunk 16
    // goes out in sizes "10" and "a", in hexadecimal, each with an extension the client has to
    // skip.
    for (qsizetype at = 0; at < body.size(); at += chunk) {
        const QByteArray part = body.mid(at, chunk);
        out += QByteArray::number(part.size(), 16) + ";ext=1\r\n" + part + "\r\n";
    }
    return out + "0\r\n\r\n";
}

void ScriptedHttpPeer::acceptLoop()
{
    for (;;) {
        pollfd fds[2] = { { m_listener, POLLIN, 0 }, { m_stopPipe[0], POLLIN, 0 } };
        if (poll(fds, 2, -1) < 0 || (fds[1].revents & POLLIN))
            return;
        const int socket = accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (socket < 0)
            continue;
        const int connection = m_connections++;
        const std::lock_guard lock(m_mutex);
        m_sockets.push_back(socket);
        m_servers.emplace_back([this, socket, connection] { serve(socket, connection); });
    }
}

void ScriptedHttpPeer::serve(int socket, int connection)
{
    QByteArray in;
    int index = 0;
    char buffer[65536];
    for (;;) {
        const ssize_t got = recv(socket, buffer, sizeof buffer, 0);
        if (got <= 0)
            break;
        in.append(buffer, qsizetype(got));
        // Every whole request that this read completed.
        std::vector<Request> whole;
        for (;;) {
            const qsizetype headEnd = in.indexOf("\r\n\r\n");
            if (headEnd < 0)
                break;
            const QByteArray head = in.left(headEnd);
            qsizetype length = 0;
            // Splitting at \n leaves a \r at the end, which trimmed() removes. Without this header
            // the length stays 0.
            for (const QByteArray &line : head.split('\n'))
                if (line.toLower().startsWith("content-length:"))
                    length = line.mid(15).trimmed().toLongLong();
            // The body is incomplete: `in` keeps what has arrived until the next read.
            if (in.size() < headEnd + 4 + length)
                break;
            Request request;
            request.connection = connection;
            request.index = index++;
            request.target = head.left(head.indexOf('\r')).split(' ').value(1);
            request.body = in.mid(headEnd + 4, length);
            whole.push_back(request);
            in.remove(0, headEnd + 4 + length);
        }
        int seen = m_mostInOneRead;
        // Raises the shared maximum without a lock; a failed exchange reloads `seen`, and the loop
        // ends once another thread's value is at least as large.
        while (int(whole.size()) > seen && !m_mostInOneRead.compare_exchange_weak(seen, int(whole.size()))) { }
        for (const Request &request : whole) {
            {
                // Recorded before the answer goes out, so a client that has its answer finds the
                // request in requests().
                const std::lock_guard lock(m_mutex);
                m_requests.push_back(request);
            }
            const Answer answer = m_script(request);
            qsizetype sent = 0;
            while (sent < answer.bytes.size()) {
                const ssize_t n
                    = send(socket, answer.bytes.constData() + sent, size_t(answer.bytes.size() - sent), MSG_NOSIGNAL);
                if (n <= 0)
                    break;
                sent += n;
            }
            if (answer.then == Answer::Then::trickle) {
                for (;;) {
                    pollfd stop = { m_stopPipe[0], POLLIN, 0 };
                    // A result of 0 means the gap passed without a stop, and one more space is
                    // sent.
                    if (poll(&stop, 1, answer.trickleGapMs) != 0 || send(socket, " ", 1, MSG_NOSIGNAL) != 1)
                        return;
                }
            }
            if (answer.then == Answer::Then::close) {
                // As a server that closes: its end first, then whatever the client still
                // sends is read and dropped until the client closes too.
                shutdown(socket, SHUT_WR);
                while (recv(socket, buffer, sizeof buffer, 0) > 0) { }
                return;
            }
        }
    }
}

#endif // Q_OS_UNIX
