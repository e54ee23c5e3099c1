#pragma once

#include "util/json_fwd.h"
#include "util/optional_json.h"

#include <QString>

#include <optional>

// The state of one engine job, one answer of "job/status".
struct JobStatus {
    qint64 id = 0; // required
    std::optional<QString> startTime;
    std::optional<QString> endTime;
    std::optional<bool> finished;
    std::optional<bool> success;
    std::optional<QString> error;
    std::optional<QString> group;
    // Seconds the job ran (the engine's own run time, also for a job that failed at once).
    std::optional<double> duration;
    OptionalJson output; // a JSON object when present

    // The error text the engine gives a job that "job/stop" ended.
    static QString stoppedError() { return QStringLiteral("context canceled"); }

    static JobStatus decode(const Json &object); // throws DecodeError
    static std::optional<JobStatus> fromJson(const Json &object, QString *error = nullptr);
    Json toJson() const;
    QString toString() const;

    friend bool operator==(const JobStatus &, const JobStatus &) = default;
};

size_t qHash(const JobStatus &status, size_t seed = 0);
