#pragma once

#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>

#include <functional>

// What the benchmarks measure the event loop with.

// The longest gap between ticks of a 10 ms timer since the last reset: how long the event
// loop stood still.
class StallMeter
{
public:
    StallMeter();
    void reset();
    qint64 longestMs() const { return std::max(m_longest, m_clock.elapsed()); }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_longest = 0;
};

// Runs the event loop until `done` holds, checking every millisecond; the loop sleeps in
// between, so the wait takes no processor from the engine or the decoding threads.
bool waitUntil(const std::function<bool()> &done, int timeoutMs = 60000);
