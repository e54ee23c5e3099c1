#pragma once

#include <QByteArray>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// A loopback HTTP/1.1 peer that reads requests as they arrive, several to a read where a
// client pipelines them, and answers each by a script: what a pipelining client must cope
// with and a real engine does only by chance (a connection closed between answers, an
// answer cut short, a close announced with an answer). POSIX sockets; one thread a
// connection.
class ScriptedHttpPeer
{
public:
    struct Request {
        int connection = 0; // 0, 1, … in the order they were accepted
        int index = 0; // of the request on its connection, from 0
        QByteArray target; // "/core/stats"
        QByteArray body;
    };
    struct Answer {
        QByteArray bytes; // written as they are
        // trickle: then one space every trickleGapMs, until the client goes or the peer ends.
        enum class Then { keepOpen, close, trickle } then = Then::keepOpen;
        int trickleGapMs = 20;
    };
    using Script = std::function<Answer(const Request &)>;

    explicit ScriptedHttpPeer(Script script);
    ~ScriptedHttpPeer();

    bool listening() const { return m_listener >= 0; }
    QString url() const;
    int connections() const { return m_connections; }
    std::vector<Request> requests() const;
    // The most whole requests one read brought: more than one only for a pipelining client.
    int mostInOneRead() const { return m_mostInOneRead; }

    // A complete answer with a Content-Length.
    static QByteArray answer(int status, const QByteArray &body, const QByteArray &extraHeaders = {});
    // The same body in chunks of `chunk` bytes.
    static QByteArray chunkedAnswer(int status, const QByteArray &body, int chunk);

private:
    void acceptLoop();
    void serve(int socket, int connection);

    Script m_script;
    int m_listener = -1;
    int m_port = 0;
    int m_stopPipe[2] = { -1, -1 };
    std::thread m_acceptor;
    std::vector<std::thread> m_servers;
    std::vector<int> m_sockets;
    std::atomic<int> m_connections = 0;
    std::atomic<int> m_mostInOneRead = 0;
    mutable std::mutex m_mutex;
    std::vector<Request> m_requests;
};
