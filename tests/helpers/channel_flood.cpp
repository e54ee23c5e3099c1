// Another local program flooding a port on 127.0.0.1: opens <count> connections as fast as
// it can, says "flooded <established>" on stdout, holds them for <hold-ms> and ends.
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

int main(int argc, char *argv[])
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s <port> <count> <hold-ms>\n", argv[0]);
        return 2;
    }
    const int port = std::atoi(argv[1]);
    const int count = std::atoi(argv[2]);
    const int holdMs = std::atoi(argv[3]);
    // The flood needs a descriptor per connection.
    struct rlimit limit {
    };
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
    }
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons(uint16_t(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);

    std::vector<int> open;
    std::vector<pollfd> sockets;
    sockets.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        if (fd < 0)
            break;
        if (connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0 && errno != EINPROGRESS) {
            close(fd);
            continue;
        }
        open.push_back(fd);
        sockets.push_back({ fd, POLLOUT, 0 });
    }
    // Connected is what the kernel completed: the listener's queue takes them whether or
    // not the program behind it ever accepts.
    int established = 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    int settled = 0;
    while (std::chrono::steady_clock::now() < until && settled < int(sockets.size())) {
        if (poll(sockets.data(), sockets.size(), 100) <= 0)
            continue;
        for (size_t i = 0; i < sockets.size(); ++i) {
            if (sockets[i].fd < 0 || !(sockets[i].revents & (POLLOUT | POLLERR | POLLHUP)))
                continue;
            int error = 0;
            socklen_t length = sizeof error;
            if (getsockopt(sockets[i].fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0)
                ++established;
            ++settled;
            sockets[i].fd = -1; // poll() leaves it out from now on
        }
    }
    std::printf("flooded %d\n", established);
    std::fflush(stdout);
    std::this_thread::sleep_for(std::chrono::milliseconds(holdMs));
    for (const int fd : open)
        close(fd);
    return 0;
}
