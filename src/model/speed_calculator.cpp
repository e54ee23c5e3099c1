/*
 * Estimates a transfer rate from byte totals reported over time. start() clears the samples; each
 * update() may add one, drops those too old and blends the rate across the remaining span into
 * smoothedSpeed.
 */
#include "model/speed_calculator.h"

SpeedCalculator::Clock &SpeedCalculator::processClock()
{
    static Clock clock = [] { return QDateTime::currentDateTime(); };
    return clock;
}

SpeedCalculator::SpeedCalculator(Clock clock)
    : m_clock(std::move(clock))
{
    start(m_clock());
}

void SpeedCalculator::start(const QDateTime &time)
{
    startedTime = time;
    currentBytes = 0;
    sampleBytes.clear();
    sampleTimes.clear();
    smoothedSpeed = 0;
}

void SpeedCalculator::update(qint64 byteCount)
{
    if (!startedTime)
        return;
    currentBytes = byteCount;
    const qint64 elapsed = startedTime->msecsTo(m_clock());
    if (elapsed < 3000)
        return;
    // Also skips readings taken after the clock was set back.
    if (!sampleTimes.isEmpty() && elapsed - sampleTimes.last() < 1000)
        return;
    sampleBytes.append(currentBytes);
    sampleTimes.append(elapsed);
    // A span of exactly the window stays.
    while (sampleTimes.last() - sampleTimes.first() > 10000) {
        sampleTimes.removeFirst();
        sampleBytes.removeFirst();
    }
    if (sampleTimes.size() < 2)
        return;
    const qint64 dt = sampleTimes.last() - sampleTimes.first();
    const qint64 db = sampleBytes.last() - sampleBytes.first();
    const double rate = dt > 0 ? double(db) / (double(dt) / 1000.0) : 0.0;
    // Starting from 0, two rates of 1000 bytes per second give 200, then 360, so a steady rate is
    // approached gradually.
    smoothedSpeed = 0.2 * rate + 0.8 * smoothedSpeed;
}
