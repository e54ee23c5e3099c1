#pragma once

#include "controller/engine_reply.h"
#include "controller/engine_request.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace API
{

// One request the pipeline carries: what to send, and what came back.
struct PipelinedCall {
    EngineRequest request;
    EngineReply reply;
    // The pipeline's own: when it was handed over, and how often it was written out.
    std::chrono::steady_clock::time_point submittedAt;
    int sends = 0;
};

// Small HTTP/1.1 requests to an engine written back to back on a few kept-alive
// connections and answered in order (HTTP pipelining: the engine's Go server takes it,
// libcurl no longer offers it). The job watcher reads a thousand jobs' status and
// statistics a second; one request a connection costs a write, a read and a wake-up or
// two each, where a burst written in one piece comes back in a few reads. Only for
// requests the engine answers at once from memory: a slow one would hold back every
// answer behind it on its connection.
//
// A request whose connection goes before its answer has begun is written again once on
// another connection, unless it was the first on a new connection (then it is the likely
// cause and fails); a refused connection fails its requests. Everything runs on the
// transport's thread and its epoll set (Linux only).
class EnginePipeline
{
public:
    using Finished = std::function<void(PipelinedCall *)>;

    EnginePipeline(int epollFd, Finished finished);
    // Closes every connection; requests still open are not finished.
    ~EnginePipeline();
    EnginePipeline(const EnginePipeline &) = delete;
    EnginePipeline &operator=(const EnginePipeline &) = delete;

    // Whether the request can go this way: plain HTTP to a numeric address or
    // "localhost", with a body and no time-out.
    static bool accepts(const EngineRequest &request);

    // The call stays the caller's; it is handed back through `finished`, once.
    void submit(PipelinedCall *call);
    // Writes out what was submitted since the last flush; call before waiting for events.
    void flush();
    bool owns(int socket) const { return m_bySocket.count(socket) > 0; }
    void onEvent(int socket, std::uint32_t events);
    // Requests neither answered nor failed yet.
    std::size_t pending() const { return m_pending; }
    // Open connections, for tests and measurements.
    std::size_t connectionCount() const { return m_bySocket.size(); }

private:
    struct Endpoint;
    struct Connection;

    Endpoint *endpointFor(const EngineRequest &request);
    Connection *pick(Endpoint &endpoint);
    Connection *open(Endpoint &endpoint, int &error);
    void append(Connection &connection, PipelinedCall *call);
    void writeOut(Connection &connection);
    void readIn(Connection &connection);
    // Parses what has arrived; false once the connection is gone.
    bool parse(Connection &connection);
    // The front request's answer is whole; false once the connection is gone with it.
    bool answered(Connection &connection);
    void watch(Connection &connection);
    // The connection is gone: its requests are written again or failed.
    void lost(Connection &connection, const std::string &why);
    void close(Connection &connection);
    void fail(PipelinedCall *call, int status, const std::string &why);
    void complete(PipelinedCall *call);

    int m_epoll;
    Finished m_finished;
    std::unordered_map<std::string, std::unique_ptr<Endpoint>> m_endpoints;
    std::unordered_map<int, Connection *> m_bySocket;
    std::vector<Connection *> m_unflushed;
    std::size_t m_pending = 0;
};

} // namespace API
