#pragma once

#include <QDateTime>
#include <QList>

#include <functional>
#include <optional>

// Turns a job group's growing byte count into a smoothed rate: samples at most once a
// second after a three-second warm-up, a ten-second window, weight 0.2 on each new rate.
class SpeedCalculator
{
public:
    using Clock = std::function<QDateTime()>;

    // The clock new calculators and registrations read; tests replace it with a fake.
    static Clock &processClock();

    explicit SpeedCalculator(Clock clock = processClock());

    void start(const QDateTime &time);
    void update(qint64 byteCount);

    const int warmupSeconds = 3;
    const int windowSeconds = 10;
    const double smoothingFactor = 0.2;
    std::optional<QDateTime> startedTime;
    qint64 currentBytes = 0;
    QList<qint64> sampleBytes;
    QList<qint64> sampleTimes; // milliseconds since startedTime
    double smoothedSpeed = 0;

private:
    Clock m_clock;
};
