#pragma once

#include <QElapsedTimer>
#include <QString>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <vector>

// What the benchmarks measure the event loop with.

// The longest gap between ticks of a 10 ms timer since the last reset: how long the event
// loop stood still.
class StallMeter
{
public:
    StallMeter();
    void reset();
    qint64 longestMs() const { return std::max(m_longest, m_clock.elapsed()); }
    // What the event loop's thread ran during the longest gap: near the gap, the loop was
    // busy; far below it, the thread waited for a core (a loaded machine) or for the disk.
    qint64 longestCpuMs() const { return m_longestCpuMs; }

private:
    Qt::HANDLE m_thread;
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_longest = 0;
    double m_lastCpu = 0;
    qint64 m_longestCpuMs = 0;
};

// Runs the event loop until `done` holds, checking every millisecond; the loop sleeps in
// between, so the wait takes no processor from the engine or the decoding threads.
bool waitUntil(const std::function<bool()> &done, int timeoutMs = 60000);

// The bare "operations/list" of a folder of the local disk (`enginePath` without its
// leading "/"), until its whole answer is read: what the engine alone takes. False, with
// the reason on stderr, when it fails.
bool rawLocalListing(const QString &enginePath);

// The engine's share of the listings the process sends: libcurl's time from starting each
// "operations/list" request to its last byte. Compared with the whole call that sent the
// request, it tells what the application adds to that same request, whatever the engine
// took for it: the engine alone spreads over a second for one 100,000-entry folder.
struct ListingEngineShare {
    double longestMs = 0;
    int requests = 0;
};
// From now on, for the rest of the process.
void watchListingEngineShare();
// The listings finished since the last call.
ListingEngineShare takeListingEngineShare();

// The rounds of a listing benchmark: in each, the bare listing, then the measured call
// (the application's listing) with the engine's share of its own request.
class ListingRounds
{
public:
    void addBare(double ms) { m_bareMs.push_back(ms); }
    void addCall(double callMs, double engineShareMs);

    // Medians over the rounds.
    double engineMs() const;
    double callMs() const;
    double overheadPct() const;
    // To stderr: the spread of the overhead over the same request, and the bare listings
    // with the best of each side compared. `call` names the measured call in the line.
    void printSpread(const char *call) const;

private:
    std::vector<double> m_bareMs, m_callMs, m_engineMs, m_overheadPct;
};
