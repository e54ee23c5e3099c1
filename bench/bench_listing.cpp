// Lists a local folder of 100,000 files through the real engine and prints
//   list_100k engine_ms=<n> app_ms=<n> overhead_pct=<n> bytes_per_item=<n>
// app_ms: the whole fetchChildFileItems; engine_ms: the engine's share of that call's own
// request (libcurl's time from starting it to its last byte); overhead_pct: what the call
// adds to the engine's share, against that share. All three are medians of fifteen rounds,
// after a first listing that warms what the application keeps between listings. The engine
// alone takes 1.0 to 2.2 s for this folder from one request to the next, far more than
// what the application adds, so each round compares the call with its own request.
// bytes_per_item: resident memory while holding the first list, less before it, per item,
// with freed blocks and the decoding's buffers given back to the system at both points.
// To stderr: the longest stalls of the event loop, the spread of the overhead, and the
// bare listing (the raw POST through the same client, taken in turns with the call) with
// the best of each side compared as well.
#include "controller/api.h"
#include "controller/api_listing.h"
#include "support/bench_support.h"
#include "support/real_engine.h"
#include "util/heap_reuse.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTimer>

#include <QCoroTask>

#include <algorithm>
#include <cstdio>

#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

namespace
{

constexpr int kFiles = 100000;
constexpr int kRounds = 15;

qint64 residentBytes()
{
    long pages = 0, resident = 0;
    if (FILE *f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return qint64(resident) * sysconf(_SC_PAGESIZE);
}

// Freed blocks of the decoding stay in the allocator until trimmed; they are not the list.
qint64 settledResidentBytes()
{
    malloc_trim(0);
    return residentBytes();
}

bool makeFolder(const QString &path)
{
    if (!QDir().mkpath(path))
        return false;
    const QByteArray base = QFile::encodeName(path) + "/file_";
    for (int i = 0; i < kFiles; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "%06d.txt", i);
        const int fd = ::open((base + name).constData(), O_CREAT | O_WRONLY, 0644);
        if (fd < 0)
            return false;
        ::close(fd);
    }
    return true;
}

// The longest gap between ticks of a 5 ms timer: how long the event loop was blocked.
// The raw POST shows the stall of the engine client's own frame at the end of a 20 MB
// answer; fetchChildFileItems should add nothing to it, as it decodes off this thread.
class FineStallMeter
{
public:
    FineStallMeter()
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { m_longest = std::max(m_longest, m_clock.restart()); });
        m_clock.start();
        m_timer.start();
    }
    // Includes the gap still open: a call's last stall ends only when it has returned.
    qint64 longestMs() const { return std::max(m_longest, m_clock.elapsed()); }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_longest = 0;
};

} // namespace

int main(int argc, char **argv)
{
    heapReuse::keepFreedMemory(); // as the application does at start
    QCoreApplication app(argc, argv);
    RealEngine engine;
    if (!engine.start()) {
        std::fprintf(stderr, "engine: %s\n", qPrintable(engine.error()));
        return 1;
    }
    engine.select();
    const QString folder = engine.dataDir() + QStringLiteral("/big");
    if (!makeFolder(folder)) {
        std::fprintf(stderr, "could not create %s\n", qPrintable(folder));
        return 1;
    }
    // The new folder's metadata is written back in the first half minute; flushed now, the
    // writeback does not fall into the first rounds of only one of the two measurements.
    ::sync();
    const QString enginePath = folder.mid(1);
    const FileItemPtr parent = FileItem::create(
        QString(), true, QString(), QString(), QStringLiteral("/"), QString(), -1, QStringLiteral("/"));
    parent->Path = enginePath;

    // Memory first: later rounds would leave freed blocks resident that the held list
    // could reuse, and the figure would come out too small.
    qint64 bytesPerItem = 0;
    qint64 firstMs = 0;
    qint64 keptMb = 0;
    {
        const qint64 before = settledResidentBytes();
        QElapsedTimer clock;
        clock.start();
        const FileItemList held = QCoro::waitFor(fetchChildFileItems(parent, false));
        firstMs = clock.elapsed();
        // What the decoding keeps for the next listing is not the list.
        const qint64 withKept = settledResidentBytes();
        API::releaseListingBuffers();
        const qint64 after = settledResidentBytes();
        bytesPerItem = (after - before) / std::max<qsizetype>(held.size(), 1);
        keptMb = (withKept - after) / (1024 * 1024);
    }

    watchListingEngineShare();
    takeListingEngineShare();
    ListingRounds rounds;
    qint64 stallMs = 0;
    qint64 rawStallMs = 0;
    qsizetype count = 0;
    for (int round = 0; round < kRounds; ++round) {
        QElapsedTimer clock;
        FineStallMeter rawStalls;
        clock.start();
        if (!rawLocalListing(enginePath))
            return 1;
        rounds.addBare(clock.nsecsElapsed() / 1e6);
        rawStallMs = std::max(rawStallMs, rawStalls.longestMs());
        takeListingEngineShare();

        FineStallMeter stalls;
        clock.restart();
        const FileItemList items = QCoro::waitFor(fetchChildFileItems(parent, false));
        const double callMs = clock.nsecsElapsed() / 1e6;
        stallMs = std::max(stallMs, stalls.longestMs());
        count = items.size();
        const ListingEngineShare share = takeListingEngineShare();
        if (share.requests != 1) {
            std::fprintf(stderr, "the call sent %d listings, expected 1\n", share.requests);
            return 1;
        }
        rounds.addCall(callMs, share.longestMs);
    }
    if (count != kFiles) {
        std::fprintf(stderr, "listed %lld entries, expected %d\n", qlonglong(count), kFiles);
        return 1;
    }

    std::printf("list_100k engine_ms=%.0f app_ms=%.0f overhead_pct=%.1f bytes_per_item=%lld\n", rounds.engineMs(),
        rounds.callMs(), rounds.overheadPct(), qlonglong(bytesPerItem));
    rounds.printSpread("call");
    std::fprintf(stderr, "longest event-loop stall: %lld ms in the raw POST, %lld ms in fetchChildFileItems\n",
        qlonglong(rawStallMs), qlonglong(stallMs));
    std::fprintf(stderr, "first listing of the process: %lld ms; kept for the next listing: %lld MB\n",
        qlonglong(firstMs), qlonglong(keptMb));
    return 0;
}
