// One listing of 1,500,000 entries from a scripted engine on loopback, read through the
// explorer's own steps (the listing call, the order on the sort threads, the file table
// model), and prints
//   list_1500k answer_mb=<n> shown_ms=<n> peak_rss_mb=<n> kept_rss_mb=<n> peak_ratio=<n>
// answer_mb: the answer's size; shown_ms: from the request to the model holding every row;
// peak_rss_mb: the most resident memory the listing added on the way (the kernel's high
// water mark, reset before the request); kept_rss_mb: what it still adds while the model
// shows the rows, once the listing's freed memory went back to the system; peak_ratio:
// peak_rss_mb over answer_mb. The engine is a second process (its memory is not ours),
// answering in the engine's own layout: tab-indented, the keys in its order, names of 10 to
// 40 characters, sizes, times with nanoseconds and an offset, MIME types, some folders.
#include "controller/api.h"
#include "controller/api_listing.h"
#include "controller/selected_connection.h"
#include "l10n/localization_notifier.h"
#include "model/file_list_sort.h"
#include "model/file_table_model.h"
#include "util/heap_reuse.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <QCoroTask>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>

#include <arpa/inet.h>
#include <malloc.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{

constexpr int kEntries = 1500000;

std::string makeAnswer()
{
    std::mt19937_64 random(42);
    static const char kNameCharacters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_- .";
    static const char *const kMimeTypes[] = { "text/plain; charset=utf-8", "application/octet-stream", "image/jpeg",
        "application/pdf", "video/mp4", "application/zip", "text/html; charset=utf-8", "audio/mpeg" };
    std::string out = "{\n\t\"list\": [\n";
    out.reserve(std::size_t(kEntries) * 240);
    char line[512];
    for (int i = 0; i < kEntries; ++i) {
        std::string name;
        const int length = 10 + int(random() % 31);
        for (int c = 0; c < length - 8; ++c)
            name += kNameCharacters[random() % (sizeof kNameCharacters - 1)];
        std::snprintf(line, sizeof line, "%08d", i); // names are unique, as in a folder
        name += line;
        const bool isDir = random() % 20 == 0;
        const long long size = isDir ? -1 : (long long)(random() % 5000000000LL);
        const unsigned nanos = unsigned(random() % 1000000000U);
        const int day = 1 + int(random() % 28), hour = int(random() % 24), minute = int(random() % 60);
        std::snprintf(line, sizeof line,
            "\t\t{\n\t\t\t\"Path\": \"big/%s\",\n\t\t\t\"Name\": \"%s\",\n\t\t\t\"Size\": %lld,\n"
            "\t\t\t\"MimeType\": \"%s\",\n\t\t\t\"ModTime\": \"2025-%02d-%02dT%02d:%02d:%02d.%09u+01:00\",\n"
            "\t\t\t\"IsDir\": %s\n\t\t}%s\n",
            name.c_str(), name.c_str(), size, isDir ? "inode/directory" : kMimeTypes[random() % 8],
            1 + int(random() % 12), day, hour, minute, int(random() % 60), nanos, isDir ? "true" : "false",
            i + 1 < kEntries ? "," : "");
        out += line;
    }
    out += "\t]\n}\n";
    return out;
}

bool sendAll(int socket, const char *data, std::size_t size)
{
    while (size > 0) {
        const ssize_t sent = ::send(socket, data, size, MSG_NOSIGNAL);
        if (sent <= 0)
            return false;
        data += sent;
        size -= std::size_t(sent);
    }
    return true;
}

// The engine: answers every request on its connection, operations/list with the big
// answer, anything else with "{}".
[[noreturn]] void serve(int listener, int ready)
{
    const std::string answer = makeAnswer();
    const long long size = (long long)answer.size();
    if (::write(ready, &size, sizeof size) != sizeof size)
        _exit(1);
    for (;;) {
        const int socket = ::accept(listener, nullptr, nullptr);
        if (socket < 0)
            _exit(1);
        std::string request;
        char buffer[65536];
        for (;;) {
            const std::size_t headerEnd = request.find("\r\n\r\n");
            if (headerEnd != std::string::npos) {
                std::size_t length = 0;
                const std::size_t at = request.find("Content-Length: ");
                if (at != std::string::npos && at < headerEnd)
                    length = std::strtoul(request.c_str() + at + 16, nullptr, 10);
                if (request.size() >= headerEnd + 4 + length) {
                    const bool listing = request.compare(0, 25, "POST /operations/list HTT") == 0;
                    const std::string &body = listing ? answer : std::string("{}");
                    const std::string head = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: "
                        + std::to_string(body.size()) + "\r\n\r\n";
                    if (!sendAll(socket, head.data(), head.size()) || !sendAll(socket, body.data(), body.size()))
                        break;
                    request.erase(0, headerEnd + 4 + length);
                    continue;
                }
            }
            const ssize_t got = ::recv(socket, buffer, sizeof buffer, 0);
            if (got <= 0)
                break;
            request.append(buffer, std::size_t(got));
        }
        ::close(socket);
    }
}

long long statusKb(const char *field)
{
    long long value = -1;
    if (FILE *f = std::fopen("/proc/self/status", "r")) {
        char line[256];
        const std::size_t length = std::strlen(field);
        while (std::fgets(line, sizeof line, f))
            if (std::strncmp(line, field, length) == 0)
                value = std::atoll(line + length);
        std::fclose(f);
    }
    return value;
}

double settledResidentMb()
{
    malloc_trim(0);
    return double(statusKb("VmRSS:")) / 1024;
}

void resetPeak()
{
    if (FILE *f = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", f);
        std::fclose(f);
    }
}

} // namespace

int main(int argc, char **argv)
{
    // The engine is forked before any thread of ours exists.
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t addressLength = sizeof address;
    int pipeFds[2];
    if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0
        || ::listen(listener, 4) != 0
        || ::getsockname(listener, reinterpret_cast<sockaddr *>(&address), &addressLength) != 0
        || ::pipe(pipeFds) != 0) {
        std::perror("scripted engine");
        return 1;
    }
    const pid_t engine = ::fork();
    if (engine == 0)
        serve(listener, pipeFds[1]);
    ::close(listener);
    long long answerBytes = 0;
    if (::read(pipeFds[0], &answerBytes, sizeof answerBytes) != sizeof answerBytes) {
        std::fprintf(stderr, "the scripted engine did not start\n");
        return 1;
    }

    heapReuse::keepFreedMemory(); // as the application does at start
    QCoreApplication app(argc, argv);
    ConnectionInfo::Fields fields;
    fields.remoteAddress = QStringLiteral("http://127.0.0.1:%1").arg(ntohs(address.sin_port));
    fields.useAccount = false;
    SelectedConnection::instance().set(ConnectionInfo(fields));
    API::updateConnectionInfo();

    const FileItemPtr folder = FileItem::create(
        QString(), true, QString(), QString(), QStringLiteral("big"), QStringLiteral("big"), -1, QStringLiteral("/"));
    FileTableModel model(localizationProvider().value());
    // A small listing first: the client's connection and threads are not the listing's.
    (void)QCoro::waitFor(API::fetchFolderListing(nullptr, false));

    const double before = settledResidentMb();
    resetPeak();
    QElapsedTimer clock;
    clock.start();
    qsizetype shown = 0;
    QString failure;
    {
        FolderListing listing = QCoro::waitFor(API::fetchFolderListing(folder, false));
        failure = listing.failure.value_or(QString());
        const FileItemList listingOrder = listing.items;
        FileItemList ordered = QCoro::waitFor(
            sortFileItemsOffThread(std::move(listing.items), std::nullopt, FileTableModel::makeSyntheticRow(*folder)));
        model.setOrderedListing(folder, std::move(ordered), listingOrder);
        shown = model.rows().size() - 1;
    }
    const qint64 shownMs = clock.elapsed();
    const double peakMb = double(statusKb("VmHWM:")) / 1024 - before;
    API::releaseListingBuffers();
    const double keptMb = settledResidentMb() - before;
    ::kill(engine, SIGKILL);
    ::waitpid(engine, nullptr, 0);

    if (shown != kEntries) {
        std::fprintf(
            stderr, "the model shows %lld entries, expected %d: %s\n", qlonglong(shown), kEntries, qPrintable(failure));
        return 1;
    }
    const double answerMb = double(answerBytes) / (1024 * 1024);
    std::printf("list_1500k answer_mb=%.0f shown_ms=%lld peak_rss_mb=%.0f kept_rss_mb=%.0f peak_ratio=%.2f\n", answerMb,
        qlonglong(shownMs), peakMb, keptMb, peakMb / answerMb);
    std::fprintf(stderr, "kept over the answer: %.2f; per entry: %.0f bytes kept, %.0f bytes of answer\n",
        keptMb / answerMb, keptMb * 1024 * 1024 / kEntries, double(answerBytes) / kEntries);
    return 0;
}
