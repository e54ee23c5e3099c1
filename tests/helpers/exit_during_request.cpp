// A program that ends while an engine request is open, and whose request fails only once
// the process's static objects are being destroyed: its connection waits in a listener's
// queue that is closed then. It ends with 0 when the request no longer matters by then.
#include "controller/engine_transport.h"

#include <QCoreApplication>

#include <QCoroTask>

#include <chrono>
#include <thread>

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace
{

int listener = -1;

// Made before main, so destroyed after every static object made while main ran.
struct ResetsTheRequestLate {
    ~ResetsTheRequestLate()
    {
        if (listener < 0)
            return;
        // Closing the listener resets the connection it never accepted.
        close(listener);
        // The window in which a transport still running would finish the request.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
} resetsTheRequestLate;

// A socket on a loopback port of its own: listening, or only holding the port.
int boundSocket(quint16 &port)
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr *>(&address), length) != 0
        || getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length) != 0)
        return -1;
    port = ntohs(address.sin_port);
    return fd;
}

QCoro::Task<API::EngineReply> send(quint16 port)
{
    API::EngineRequest request;
    request.url = "http://127.0.0.1:" + QByteArray::number(port) + "/core/version";
    request.authorization = "Basic eDp5";
    request.body = QByteArrayLiteral("{}");
    co_return co_await API::EngineTransport::instance().send(std::move(request));
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    quint16 refusedPort = 0;
    const int holder = boundSocket(refusedPort);
    quint16 openPort = 0;
    listener = boundSocket(openPort);
    if (holder < 0 || listener < 0 || listen(listener, 4) != 0)
        return 2;

    // A refused request first: a failed request's error text is redacted, and the process
    // has made what that uses.
    if (QCoro::waitFor(send(refusedPort)).outcome != API::EngineReply::Outcome::error)
        return 3;

    QCoro::Task<API::EngineReply> open = send(openPort);
    pollfd queued { listener, POLLIN, 0 };
    if (poll(&queued, 1, 10000) != 1)
        return 4;
    return 0;
}
