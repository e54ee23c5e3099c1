/*
 * Sends HTTP/1.1 POST requests to numeric addresses over kept connections, several in a row on one
 * socket without waiting for the answers. submit() queues the bytes on a connection and flush()
 * writes them; socket events go to onEvent(), which finishes connects, writes what is left and
 * feeds parse(). Answers are matched to calls by order alone, so the front of a connection's queue
 * is the one being read. Calls left behind by a lost or closing connection may be submitted again,
 * so flush() is also needed after onEvent(). Outside Linux, accepts() turns every request down.
 */
#include "controller/engine_pipeline.h"

#include <QByteArrayView>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>
#include <optional>

#ifdef __linux__
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace API
{

namespace
{

// Enough to keep an engine's cores busy; each connection is served one request after
// another on the engine's side.
constexpr std::size_t kConnectionsPerEndpoint = 8;
// A target, not a hard limit: open() closes one idle connection of another endpoint to make room,
// and opens the new one even when it finds none.
constexpr std::size_t kMaxPipelineConnections = 32;
constexpr qsizetype kReadChunk = 64 * 1024;
// Counts the first send too: append() raises the call's sends to 1, a loss may then submit it
// again, and a loss at 2 makes it fail.
constexpr int kMaxSends = 2;

// The parts of an address the pipeline can reach without a name look-up.
struct ParsedUrl {
    std::string host; // numeric, as written (IPv6 without brackets)
    int port = 80;
    QByteArray hostHeader; // host[:port] as in the URL
    QByteArray target; // "/job/status"
};

// Returns nothing for forms the pipeline does not handle: another scheme, user data before an @, a
// fragment, or a port outside 1 to 65535.
std::optional<ParsedUrl> parseUrl(const QByteArray &url)
{
    static constexpr QByteArrayView kScheme = "http://";
    if (!url.startsWith(kScheme))
        return std::nullopt;
    const qsizetype hostStart = kScheme.size();
    const qsizetype slash = url.indexOf('/', hostStart);
    const QByteArray authority = url.mid(hostStart, slash < 0 ? -1 : slash - hostStart);
    if (authority.isEmpty() || authority.contains('@'))
        return std::nullopt;
    ParsedUrl parsed;
    parsed.hostHeader = authority;
    parsed.target = slash < 0 ? QByteArray("/") : url.mid(slash);
    if (parsed.target.contains('#'))
        return std::nullopt;
    QByteArray host = authority;
    QByteArray port;
    // Brackets keep the colons of an IPv6 address apart from the one before the port. In
    // [::1]:8080 the closing bracket is at 4, so the host is the 3 bytes from 1 and the port
    // starts at 6.
    if (authority.startsWith('[')) {
        const qsizetype close = authority.indexOf(']');
        if (close < 0)
            return std::nullopt;
        host = authority.mid(1, close - 1);
        if (close + 1 < authority.size()) {
            if (authority.at(close + 1) != ':')
                return std::nullopt;
            port = authority.mid(close + 2);
        }
    } else if (const qsizetype colon = authority.lastIndexOf(':'); colon >= 0) {
        host = authority.left(colon);
        port = authority.mid(colon + 1);
    }
    // port stays null when the authority names none, which leaves the default of 80.
    if (!port.isNull()) {
        bool ok = false;
        parsed.port = port.toInt(&ok);
        if (!ok || parsed.port <= 0 || parsed.port > 65535)
            return std::nullopt;
    }
    // inet_pton takes only numeric forms, so this one name is mapped by hand; hostHeader keeps it
    // as written.
    parsed.host = host == "localhost" ? std::string("127.0.0.1") : host.toStdString();
    return parsed;
}

bool equalsNoCase(QByteArrayView a, QByteArrayView b)
{
    return a.size() == b.size() && a.compare(b, Qt::CaseInsensitive) == 0;
}

std::string systemError(int error)
{
    return std::strerror(error);
}

} // namespace

// One host and port with the connections open to it. Connections hold a plain pointer to it, which
// stays valid when the map grows because the map owns the endpoint through a unique_ptr.
struct EnginePipeline::Endpoint {
    std::string key;
    ParsedUrl address;
#ifdef __linux__
    sockaddr_storage socketAddress {};
    socklen_t socketAddressLength = 0;
#endif
    bool reachable = false; // a numeric address that parsed
    std::vector<Connection *> connections;
};

// One socket with its unsent bytes, its calls and the state of the answer being read. open()
// creates it, m_bySocket and the endpoint's list both point to it, and close() or the destructor
// deletes it, so a reference to it is dead once close() has run.
struct EnginePipeline::Connection {
    int socket = -1;
    Endpoint *endpoint = nullptr;
    bool connecting = true;
    bool closing = false; // the engine said it closes after the current answer
    std::uint32_t watched = 0; // the events registered with epoll
    QByteArray out;
    // Bytes of out before this offset have been sent; they are dropped only when all of out is
    // sent.
    qsizetype outOffset = 0;
    // True while the connection is listed in m_unflushed, so that several appends list it once.
    bool unflushed = false;
    // Written or waiting to be, in order; the front is the one being answered.
    std::deque<PipelinedCall *> calls;
    std::size_t answers = 0; // answers read whole on this connection
    QByteArray in;
    qsizetype inOffset = 0;

    // The front answer being read.
    enum class Phase { head, body, chunkSize, chunkData, chunkEnd, trailer, untilClose };
    Phase phase = Phase::head;
    bool started = false; // a byte of the front answer arrived
    int status = 0;
    qint64 remaining = 0; // of the body or the current chunk
    bool closeAfter = false;

    // Covers the state of one answer only: closing and answers belong to the connection and stay.
    void resetAnswer()
    {
        phase = Phase::head;
        started = false;
        status = 0;
        remaining = 0;
        closeAfter = false;
    }
};

EnginePipeline::EnginePipeline(int epollFd, Finished finished)
    : m_epoll(epollFd)
    , m_finished(std::move(finished))
{
}

EnginePipeline::~EnginePipeline()
{
#ifdef __linux__
    // close() would erase from the map during this loop, so its steps are repeated here. Calls
    // still queued get no callback, and the epoll descriptor stays open.
    for (auto &[socket, connection] : m_bySocket) {
        epoll_ctl(m_epoll, EPOLL_CTL_DEL, socket, nullptr);
        ::close(socket);
        delete connection;
    }
#endif
}

// A filter to ask before submit(): append() dereferences request.body without a test, and
// endpointFor() needs a numeric host to mark the endpoint reachable. Requests with a timeout are
// refused, as no code here ends a call by time.
bool EnginePipeline::accepts(const EngineRequest &request)
{
#ifdef __linux__
    if (!request.quick || !request.body || request.timeout)
        return false;
    const std::optional<ParsedUrl> parsed = parseUrl(request.url);
    if (!parsed)
        return false;
    in6_addr v6 {};
    in_addr v4 {};
    return inet_pton(AF_INET, parsed->host.c_str(), &v4) == 1 || inet_pton(AF_INET6, parsed->host.c_str(), &v6) == 1;
#else
    Q_UNUSED(request);
    return false;
#endif
}

EnginePipeline::Endpoint *EnginePipeline::endpointFor(const EngineRequest &request)
{
    const std::optional<ParsedUrl> parsed = parseUrl(request.url);
    if (!parsed)
        return nullptr;
    std::string key = parsed->host + ' ' + std::to_string(parsed->port);
    auto it = m_endpoints.find(key);
    if (it != m_endpoints.end())
        return it->second.get();
    auto endpoint = std::make_unique<Endpoint>();
    endpoint->key = key;
    endpoint->address = *parsed;
#ifdef __linux__
    auto *v4 = reinterpret_cast<sockaddr_in *>(&endpoint->socketAddress);
    auto *v6 = reinterpret_cast<sockaddr_in6 *>(&endpoint->socketAddress);
    if (inet_pton(AF_INET, parsed->host.c_str(), &v4->sin_addr) == 1) {
        v4->sin_family = AF_INET;
        v4->sin_port = htons(quint16(parsed->port));
        endpoint->socketAddressLength = sizeof(sockaddr_in);
        endpoint->reachable = true;
    } else if (inet_pton(AF_INET6, parsed->host.c_str(), &v6->sin6_addr) == 1) {
        v6->sin6_family = AF_INET6;
        v6->sin6_port = htons(quint16(parsed->port));
        endpoint->socketAddressLength = sizeof(sockaddr_in6);
        endpoint->reachable = true;
    }
#endif
    return m_endpoints.emplace(std::move(key), std::move(endpoint)).first->second.get();
}

void EnginePipeline::submit(PipelinedCall *call)
{
    // Only the first submission counts towards m_pending; a call that goes again has sends above 0
    // and is still counted. A fresh call must come in with sends at 0, or complete() would lower a
    // count that was never raised.
    if (call->sends == 0) {
        call->submittedAt = std::chrono::steady_clock::now();
        ++m_pending;
    }
    Endpoint *endpoint = endpointFor(call->request);
    if (!endpoint || !endpoint->reachable) {
        // The callback runs inside submit() here and below, before the caller gets control back.
        fail(call, 0, "URL the pipeline cannot reach");
        return;
    }
    Connection *connection = pick(*endpoint);
    if (!connection) {
        int error = 0;
        connection = open(*endpoint, error);
        if (!connection) {
            fail(call, 0,
                "Failed to connect to " + endpoint->address.host + " port " + std::to_string(endpoint->address.port)
                    + ": " + systemError(error));
            return;
        }
    }
    append(*connection, call);
}

// An idle connection first; a new one while the endpoint has fewer than its share; else
// the one with the fewest requests out.
EnginePipeline::Connection *EnginePipeline::pick(Endpoint &endpoint)
{
    // With 8 connections, the one with 1 call is taken before those with 2 or 3. With fewer than 8
    // and none idle, null tells submit() to open another.
    Connection *best = nullptr;
    for (Connection *connection : endpoint.connections) {
        if (connection->closing)
            continue;
        if (connection->calls.empty())
            return connection;
        if (!best || connection->calls.size() < best->calls.size())
            best = connection;
    }
    // Closing connections count too until close() removes them. If all 8 are closing, best is null
    // and submit() opens one more.
    if (endpoint.connections.size() < kConnectionsPerEndpoint)
        return nullptr;
    return best;
}

EnginePipeline::Connection *EnginePipeline::open(Endpoint &endpoint, int &error)
{
#ifdef __linux__
    // Room first: an idle connection to an engine no longer asked goes.
    if (m_bySocket.size() >= kMaxPipelineConnections) {
        for (auto &[socket, other] : m_bySocket) {
            if (other->endpoint != &endpoint && other->calls.empty()) {
                // close() erases the entry this loop stands on, so the loop must end right after
                // it.
                close(*other);
                break;
            }
        }
    }
    const int socket
        = ::socket(endpoint.socketAddress.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_TCP);
    if (socket < 0) {
        error = errno;
        return nullptr;
    }
    // Without this, Nagle's algorithm could hold back a small request while earlier bytes are
    // unacknowledged.
    const int one = 1;
    setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    // EINPROGRESS is the normal result of a non-blocking connect. Even one that succeeds at once
    // keeps connecting set until onEvent() sees the socket writable.
    if (::connect(socket, reinterpret_cast<const sockaddr *>(&endpoint.socketAddress), endpoint.socketAddressLength)
            != 0
        && errno != EINPROGRESS) {
        error = errno;
        ::close(socket);
        return nullptr;
    }
    auto *connection = new Connection;
    connection->socket = socket;
    connection->endpoint = &endpoint;
    endpoint.connections.push_back(connection);
    m_bySocket.emplace(socket, connection);
    // connecting is still true, so this asks for EPOLLOUT, the event that tells when the connect
    // is done.
    watch(*connection);
    return connection;
#else
    Q_UNUSED(endpoint);
    error = ENOTSUP;
    return nullptr;
#endif
}

// Puts the request behind any unsent bytes and the call at the end of the queue. The two orders
// must agree, as parse() gives each answer to the front call.
void EnginePipeline::append(Connection &connection, PipelinedCall *call)
{
    const EngineRequest &request = call->request;
    const ParsedUrl &address = connection.endpoint->address;
    const QByteArray &body = *request.body;
    QByteArray &out = connection.out;
    // The fixed text takes 93 bytes, which leaves 67 of the 160 for path, host and length before
    // out has to grow again.
    out.reserve(out.size() + 160 + request.authorization.size() + body.size());
    out += "POST ";
    // This request's own path: the endpoint shares only its host and port.
    const qsizetype path = request.url.indexOf('/', qsizetype(sizeof("http://") - 1));
    out += path < 0 ? QByteArrayView("/") : QByteArrayView(request.url).sliced(path);
    out += " HTTP/1.1\r\nHost: ";
    out += address.hostHeader;
    out += "\r\nAuthorization: ";
    out += request.authorization;
    out += "\r\nContent-Type: application/json\r\nContent-Length: ";
    out += QByteArray::number(body.size());
    out += "\r\n\r\n";
    out += body;
    ++call->sends;
    connection.calls.push_back(call);
    if (!connection.unflushed) {
        connection.unflushed = true;
        m_unflushed.push_back(&connection);
    }
}

void EnginePipeline::flush()
{
    // The list is taken first because a loss in writeOut() can submit calls again; the connections
    // they land on wait in the new m_unflushed for the next flush().
    std::vector<Connection *> due;
    due.swap(m_unflushed);
    for (Connection *connection : due) {
        connection->unflushed = false;
        // A connection still connecting is skipped; onEvent() writes its bytes once the connect is
        // done.
        if (!connection->connecting)
            writeOut(*connection);
    }
}

void EnginePipeline::writeOut(Connection &connection)
{
#ifdef __linux__
    while (connection.outOffset < connection.out.size()) {
        // MSG_NOSIGNAL makes a write to a socket closed by the peer fail with EPIPE; SIGPIPE would
        // by default end the process.
        const ssize_t sent = ::send(connection.socket, connection.out.constData() + connection.outOffset,
            size_t(connection.out.size() - connection.outOffset), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent < 0) {
            if (errno == EINTR)
                continue;
            // The socket buffer is full: watch() below asks for EPOLLOUT, and onEvent() comes back
            // for the rest.
            if (errno == EAGAIN || errno == EWOULDBLOCK)
                break;
            // lost() deletes the connection, so nothing may touch it after this, watch() included.
            lost(connection, "Send failure: " + systemError(errno));
            return;
        }
        connection.outOffset += sent;
    }
    if (connection.outOffset == connection.out.size()) {
        connection.out.clear();
        connection.outOffset = 0;
    }
    watch(connection);
#else
    Q_UNUSED(connection);
#endif
}

void EnginePipeline::watch(Connection &connection)
{
#ifdef __linux__
    const bool wantsOut = connection.connecting || connection.outOffset < connection.out.size();
    // The registration is level-triggered, so EPOLLOUT is asked for only while something waits to
    // be written; a socket with room would otherwise wake the loop without end.
    const std::uint32_t wanted = EPOLLIN | EPOLLRDHUP | (wantsOut ? std::uint32_t(EPOLLOUT) : 0u);
    if (wanted == connection.watched)
        return;
    epoll_event event {};
    event.events = wanted;
    event.data.fd = connection.socket;
    // watched is 0 only before the first registration, since every mask contains EPOLLIN.
    epoll_ctl(m_epoll, connection.watched ? EPOLL_CTL_MOD : EPOLL_CTL_ADD, connection.socket, &event);
    connection.watched = wanted;
#else
    Q_UNUSED(connection);
#endif
}

void EnginePipeline::onEvent(int socket, std::uint32_t events)
{
#ifdef __linux__
    // An event can name a socket that was closed while an earlier one was handled; it finds no
    // entry and is dropped.
    const auto it = m_bySocket.find(socket);
    if (it == m_bySocket.end())
        return;
    Connection &connection = *it->second;
    if (connection.connecting) {
        int error = 0;
        socklen_t length = sizeof error;
        // SO_ERROR holds the outcome of a non-blocking connect. A hang-up without an error code is
        // reported as ECONNREFUSED.
        getsockopt(socket, SOL_SOCKET, SO_ERROR, &error, &length);
        if (error != 0 || (events & (EPOLLERR | EPOLLHUP))) {
            const Endpoint &endpoint = *connection.endpoint;
            const std::string why = "Failed to connect to " + endpoint.address.host + " port "
                + std::to_string(endpoint.address.port) + ": " + systemError(error ? error : ECONNREFUSED);
            // Nothing was sent: every request on it fails as one that found no engine.
            std::deque<PipelinedCall *> calls;
            // The calls move out first because close() deletes the connection along with its
            // queue.
            calls.swap(connection.calls);
            close(connection);
            for (PipelinedCall *call : calls)
                fail(call, 0, why);
            return;
        }
        if (!(events & EPOLLOUT))
            return;
        connection.connecting = false;
        writeOut(connection);
        return;
    }
    // Errors and hang-ups go through recv() as well, so that answer bytes still in the buffer are
    // used before the end is seen. An EPOLLOUT in the same event is reported again while it holds.
    if (events & (EPOLLIN | EPOLLERR | EPOLLHUP | EPOLLRDHUP)) {
        readIn(connection);
        return;
    }
    if (events & EPOLLOUT)
        writeOut(connection);
#else
    Q_UNUSED(socket);
    Q_UNUSED(events);
#endif
}

void EnginePipeline::readIn(Connection &connection)
{
#ifdef __linux__
    for (;;) {
        QByteArray &in = connection.in;
        // A fully used buffer starts over from the front. One that still holds part of a head or
        // line is appended to, as parse() needs such a piece in one stretch.
        if (connection.inOffset > 0 && connection.inOffset == in.size()) {
            in.resize(0);
            connection.inOffset = 0;
        }
        const qsizetype used = in.size();
        // Grown for recv() to fill, then cut to what came: with 100 bytes used and 500 received,
        // the size ends at 600.
        in.resize(used + kReadChunk);
        const ssize_t got = ::recv(connection.socket, in.data() + used, size_t(kReadChunk), MSG_DONTWAIT);
        if (got < 0) {
            in.resize(used);
            if (errno == EINTR)
                continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK)
                return;
            lost(connection, "Recv failure: " + systemError(errno));
            return;
        }
        in.resize(used + got);
        if (got == 0) {
            // An answer with neither a length nor chunks ends with the connection, so here the
            // close means success. closing makes answered() drop the socket and submit the calls
            // behind again.
            if (connection.phase == Connection::Phase::untilClose && !connection.calls.empty()) {
                connection.closing = true;
                answered(connection);
                return;
            }
            lost(connection,
                connection.started ? "transfer closed before the answer was whole" : "Empty reply from server");
            return;
        }
        if (!parse(connection))
            return;
    }
#else
    Q_UNUSED(connection);
#endif
}

// Works through the buffered bytes as a state machine and may finish several answers in one call.
// True means that more bytes are needed; false means that the connection is closed and deleted,
// and the caller must return without touching it.
bool EnginePipeline::parse(Connection &connection)
{
    using Phase = Connection::Phase;
    for (;;) {
        const QByteArray &in = connection.in;
        const qsizetype available = in.size() - connection.inOffset;
        if (available <= 0)
            return true;
        if (connection.calls.empty()) {
            // Nothing was asked: the engine does not speak this protocol as expected.
            lost(connection, "Unexpected data from the engine");
            return false;
        }
        PipelinedCall *call = connection.calls.front();
        connection.started = true;
        const char *data = in.constData() + connection.inOffset;
        switch (connection.phase) {
        case Phase::head: {
            const qsizetype end = in.indexOf("\r\n\r\n", connection.inOffset);
            // inOffset stays where it is, so the next read searches again from the start of this
            // head.
            if (end < 0)
                return true;
            const QByteArrayView head(data, end - connection.inOffset);
            connection.inOffset = end + 4;
            qsizetype lineEnd = head.indexOf("\r\n");
            const QByteArrayView statusLine = lineEnd < 0 ? head : head.first(lineEnd);
            // In "HTTP/1.1 200 OK" the code is the 3 bytes from 9, so the line needs at least 12.
            if (!statusLine.startsWith("HTTP/1.") || statusLine.size() < 12) {
                lost(connection, "Unsupported answer from the engine");
                return false;
            }
            connection.status = QByteArrayView(statusLine.sliced(9, 3)).toInt();
            // HTTP/1.0 closes after an answer by default; for 1.1 a Connection header has to say
            // so.
            connection.closeAfter = statusLine.startsWith("HTTP/1.0");
            bool chunked = false;
            std::optional<qint64> length;
            while (lineEnd >= 0) {
                const qsizetype next = head.indexOf("\r\n", lineEnd + 2);
                const QByteArrayView line = head.sliced(lineEnd + 2, (next < 0 ? head.size() : next) - lineEnd - 2);
                lineEnd = next;
                const qsizetype colon = line.indexOf(':');
                if (colon <= 0)
                    continue;
                const QByteArrayView name = line.first(colon);
                const QByteArrayView value = line.sliced(colon + 1).trimmed();
                if (equalsNoCase(name, "content-length")) {
                    bool ok = false;
                    const qint64 parsed = value.toLongLong(&ok);
                    if (!ok || parsed < 0) {
                        lost(connection, "Unsupported answer from the engine");
                        return false;
                    }
                    length = parsed;
                } else if (equalsNoCase(name, "transfer-encoding")) {
                    chunked = value.toByteArray().toLower().contains("chunked");
                } else if (equalsNoCase(name, "connection")) {
                    if (equalsNoCase(value, "close"))
                        connection.closeAfter = true;
                }
            }
            if (connection.status >= 100 && connection.status < 200) {
                // An interim answer: the real one follows.
                connection.resetAnswer();
                continue;
            }
            if (connection.closeAfter)
                connection.closing = true;
            QByteArray &body = call->reply.body;
            body.clear();
            // Chunked coding overrides a Content-Length when both are present, as HTTP/1.1
            // requires.
            if (chunked) {
                connection.phase = Phase::chunkSize;
            } else if (length) {
                body.reserve(qsizetype(*length) + kReplyBodyPadding);
                connection.remaining = *length;
                connection.phase = Phase::body;
                // An empty body brings no bytes that would run the body phase, so the answer is
                // finished here.
                if (*length == 0 && !answered(connection))
                    return false;
            } else {
                connection.phase = Phase::untilClose;
            }
            continue;
        }
        case Phase::body:
        case Phase::chunkData: {
            // Bytes past the body belong to the next answer: with 10 remaining and 25 available,
            // 10 are taken and the loop reads the other 15 as a new head.
            const qsizetype take = qsizetype(std::min<qint64>(connection.remaining, available));
            QByteArray &body = call->reply.body;
            // Keeps kReplyBodyPadding bytes of spare room behind the body. Growing to at least
            // double the capacity keeps copies few when the full size is not known.
            if (body.data_ptr().freeSpaceAtEnd() < take + kReplyBodyPadding)
                body.reserve(std::max(body.size() + take + kReplyBodyPadding, body.capacity() * 2));
            body.append(data, take);
            connection.inOffset += take;
            connection.remaining -= take;
            if (connection.remaining > 0)
                return true;
            if (connection.phase == Phase::chunkData) {
                connection.phase = Phase::chunkEnd;
                continue;
            }
            if (!answered(connection))
                return false;
            continue;
        }
        case Phase::chunkSize:
        case Phase::chunkEnd:
        case Phase::trailer: {
            const qsizetype end = in.indexOf("\r\n", connection.inOffset);
            if (end < 0)
                return true;
            const QByteArrayView line(data, end - connection.inOffset);
            connection.inOffset = end + 2;
            // Chunk data is followed by a line break of its own, so the line read here must be
            // empty.
            if (connection.phase == Phase::chunkEnd) {
                if (!line.isEmpty()) {
                    lost(connection, "Unsupported answer from the engine");
                    return false;
                }
                connection.phase = Phase::chunkSize;
                continue;
            }
            if (connection.phase == Phase::trailer) {
                // Trailer fields are dropped; the empty line ends the answer.
                if (!line.isEmpty())
                    continue;
                if (!answered(connection))
                    return false;
                continue;
            }
            const qsizetype extension = line.indexOf(';');
            bool ok = false;
            // The size is hexadecimal and anything after a semicolon is ignored: "1a;x=y"
            // announces 26 bytes.
            const qint64 size = (extension < 0 ? line : line.first(extension)).trimmed().toLongLong(&ok, 16);
            if (!ok || size < 0) {
                lost(connection, "Unsupported answer from the engine");
                return false;
            }
            if (size == 0) {
                connection.phase = Phase::trailer;
            } else {
                connection.remaining = size;
                connection.phase = Phase::chunkData;
            }
            continue;
        }
        case Phase::untilClose: {
            // The data never shows where this body ends; readIn() finishes the answer when recv()
            // returns 0.
            QByteArray &body = call->reply.body;
            if (body.data_ptr().freeSpaceAtEnd() < available + kReplyBodyPadding)
                body.reserve(std::max(body.size() + available + kReplyBodyPadding, body.capacity() * 2));
            body.append(data, available);
            connection.inOffset += available;
            return true;
        }
        }
    }
}

// Gives the front call its finished answer and readies the connection for the next one. The result
// has the same meaning as that of parse(): false once the connection is deleted.
bool EnginePipeline::answered(Connection &connection)
{
    PipelinedCall *call = connection.calls.front();
    connection.calls.pop_front();
    ++connection.answers;
    EngineReply &reply = call->reply;
    reply.status = connection.status;
    reply.outcome = connection.status == 200 ? EngineReply::Outcome::ok : EngineReply::Outcome::status;
    const bool closing = connection.closing;
    connection.resetAnswer();
    complete(call);
    if (!closing)
        return true;
    // The engine serves nothing more on it: the requests behind go again elsewhere.
    std::deque<PipelinedCall *> rest;
    rest.swap(connection.calls);
    close(connection);
    for (PipelinedCall *next : rest)
        submit(next);
    return false;
}

// Closes a broken connection and settles each of its calls. If three calls, each sent once, wait
// on a new connection that dies before any byte, the first fails and the other two are submitted
// again; had the connection answered before, all three would be.
void EnginePipeline::lost(Connection &connection, const std::string &why)
{
    std::deque<PipelinedCall *> calls;
    calls.swap(connection.calls);
    const bool started = connection.started;
    // Until the head is whole no status is known, and 0 makes fail() clear the body. Otherwise the
    // status is passed on and the part of the body that came stays in the reply.
    const int status = connection.phase == Connection::Phase::head ? 0 : connection.status;
    const bool wasReused = connection.answers > 0;
    close(connection);
    for (std::size_t i = 0; i < calls.size(); ++i) {
        PipelinedCall *call = calls[i];
        if (i == 0 && started) {
            // Its answer broke off: the status may have come, the body did not.
            fail(call, status, why);
            continue;
        }
        // The first request on a new connection that then went is the likely cause; the
        // others, and any on a kept connection the engine closed meanwhile, go again once.
        const bool likelyCause = i == 0 && !wasReused;
        if (!likelyCause && call->sends < kMaxSends)
            submit(call);
        else
            fail(call, 0, why);
    }
}

// Leaves the calls alone: callers move them out first, or pick a connection that has none. The
// entry in m_unflushed must go too, or the next flush() would use a deleted object.
void EnginePipeline::close(Connection &connection)
{
#ifdef __linux__
    if (connection.watched)
        epoll_ctl(m_epoll, EPOLL_CTL_DEL, connection.socket, nullptr);
    ::close(connection.socket);
#endif
    m_bySocket.erase(connection.socket);
    std::vector<Connection *> &list = connection.endpoint->connections;
    list.erase(std::remove(list.begin(), list.end(), &connection), list.end());
    m_unflushed.erase(std::remove(m_unflushed.begin(), m_unflushed.end(), &connection), m_unflushed.end());
    delete &connection;
}

void EnginePipeline::fail(PipelinedCall *call, int status, const std::string &why)
{
    EngineReply &reply = call->reply;
    reply.outcome = EngineReply::Outcome::error;
    reply.status = status;
    reply.errorText = QString::fromStdString(why);
    if (status == 0)
        reply.body.clear();
    complete(call);
}

// The last step of each call, by answer or by failure. The count drops first, so the callback sees
// m_pending without this call.
void EnginePipeline::complete(PipelinedCall *call)
{
    --m_pending;
    m_finished(call);
}

} // namespace API
