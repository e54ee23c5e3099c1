#pragma once

#include <QList>

#include <QCoroTask>

#include <chrono>

// How long a stop may take before a caller gives up waiting, and how often the engine is
// asked in the meantime; tests shorten them.
struct JobStopWait {
    std::chrono::milliseconds timeout { 30000 };
    std::chrono::milliseconds pollInterval { 250 };
};

// Stops engine jobs and waits until the engine reports each of them finished, so that a
// new run of the same job does not meet the old one still holding its files (a
// bidirectional run's lock above all). The stop requests go out in order without waiting
// for their answers (a failed one is only logged); then each job's status is asked until
// it says finished or the engine no longer knows the job. True when every job ended
// within `wait.timeout`.
QCoro::Task<bool> stopEngineJobsAndWait(QList<qint64> engineJobIds, JobStopWait wait = {});
