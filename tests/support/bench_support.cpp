/*
 * Gives benchmarks a meter of event loop stalls, a wait that keeps the loop running, a bare
 * listing as the baseline, a record of the engine's time per listing, and medians over rounds. The
 * record is one shared total behind a mutex: an observer adds to it and takeListingEngineShare()
 * empties it. watchListingEngineShare() has to run before the requests that should be counted.
 */
#include "support/bench_support.h"

#include "controller/api.h"
#include "controller/engine_transport.h"
#include "support/counting_proxy.h"
#include "util/json.h"

#include <QEventLoop>
#include <QThread>

#include <QCoroTask>

#include <cstdio>
#include <mutex>

StallMeter::StallMeter()
    : m_thread(QThread::currentThreadId())
    , m_lastCpu(threadCpuSeconds(m_thread))
{
    m_timer.setInterval(10);
    // A blocked loop shows as a late tick: after a block of 300 ms the next gap is at least 300.
    // Timer and thread handle both belong to the constructing thread, so the meter is made on the
    // thread it measures.
    QObject::connect(&m_timer, &QTimer::timeout, [this] {
        const qint64 gap = m_clock.restart();
        const double cpu = threadCpuSeconds(m_thread);
        if (gap > m_longest) {
            m_longest = gap;
            m_longestCpuMs = qint64((cpu - m_lastCpu) * 1000.0);
        }
        // Updated on short gaps too, so that the processor time of a new longest gap covers that
        // gap alone.
        m_lastCpu = cpu;
    });
    m_clock.start();
    m_timer.start();
}

void StallMeter::reset()
{
    m_longest = 0;
    m_longestCpuMs = 0;
    m_clock.restart();
    m_lastCpu = threadCpuSeconds(m_thread);
}

bool waitUntil(const std::function<bool()> &done, int timeoutMs)
{
    if (done())
        return true;
    QEventLoop loop;
    QTimer check;
    check.setInterval(1);
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    // Exit code 1 marks the timeout, while quit() gives 0. With the loop as its context, the shot
    // is dropped if the loop is gone first.
    QTimer::singleShot(timeoutMs, &loop, [&] { loop.exit(1); });
    check.start();
    return loop.exec() == 0;
}

bool rawLocalListing(const QString &enginePath)
{
    Json body = Json::object();
    body["fs"] = "/";
    body["remote"] = enginePath.toStdString();
    const API::EngineReply reply = QCoro::waitFor(API::post(QStringLiteral("operations/list"), std::move(body)));
    if (!reply.ok())
        std::fprintf(stderr, "raw listing failed: %d %s\n", reply.status, qPrintable(reply.errorText));
    return reply.ok();
}

namespace
{

std::mutex g_shareMutex;
ListingEngineShare g_share; // guarded by g_shareMutex

void noteFinished(const QByteArray &url, std::chrono::microseconds engineTime)
{
    if (!url.endsWith("/operations/list"))
        return;
    const std::lock_guard lock(g_shareMutex);
    // Keeps the longest time, not the sum; 2500 microseconds become 2.5 ms.
    g_share.longestMs = std::max(g_share.longestMs, engineTime.count() / 1000.0);
    ++g_share.requests;
}

} // namespace

void watchListingEngineShare()
{
    API::EngineTransport::setFinishObserver(&noteFinished);
}

ListingEngineShare takeListingEngineShare()
{
    const std::lock_guard lock(g_shareMutex);
    // Reading and clearing under one lock means that no listing finishing in between is lost.
    return std::exchange(g_share, ListingEngineShare {});
}

namespace
{

// Takes a copy, so sorting leaves the caller's rounds in order. {4, 1, 3} gives 3, {1, 2, 3, 10}
// gives 2.5, and no values give 0.
double medianOf(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

} // namespace

void ListingRounds::addCall(double callMs, double engineShareMs)
{
    m_callMs.push_back(callMs);
    m_engineMs.push_back(engineShareMs);
    // A call of 120 ms with an engine share of 100 ms adds 20 %. The share has to be above 0.
    m_overheadPct.push_back((callMs - engineShareMs) * 100 / engineShareMs);
}

double ListingRounds::engineMs() const
{
    return medianOf(m_engineMs);
}

double ListingRounds::callMs() const
{
    return medianOf(m_callMs);
}

// The median of each round's own percentage, not a ratio of medians: calls of 120, 220 and 450 ms
// over 100, 200 and 300 ms give 20 %, where the medians 220 and 200 would give 10 %.
double ListingRounds::overheadPct() const
{
    return medianOf(m_overheadPct);
}

void ListingRounds::printSpread(const char *call) const
{
    // The iterators below are dereferenced, so they need values; the overheads grow together with
    // the calls and need no check of their own.
    if (m_callMs.empty() || m_bareMs.empty())
        return;
    const auto [fewest, most] = std::minmax_element(m_overheadPct.begin(), m_overheadPct.end());
    std::fprintf(stderr, "overhead over the same request: %.1f to %.1f %%\n", *fewest, *most);
    const auto [bareBest, bareWorst] = std::minmax_element(m_bareMs.begin(), m_bareMs.end());
    const double callBest = *std::min_element(m_callMs.begin(), m_callMs.end());
    std::fprintf(stderr, "the bare listing: %.0f to %.0f ms; the best %s against the best bare listing: %+.1f %%\n",
        *bareBest, *bareWorst, call, (callBest - *bareBest) * 100 / *bareBest);
}
