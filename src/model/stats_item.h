#pragma once

#include "model/transferring_item.h"
#include "util/json_fwd.h"

#include <QList>
#include <QString>

#include <optional>

// The transfer statistics of one job group, one answer of "core/stats". Every field is
// optional; a StatsItem with all of them absent is the empty statistics value.
struct StatsItem {
    std::optional<qint64> bytes;
    std::optional<qint64> checks;
    std::optional<qint64> deletedDirs;
    std::optional<qint64> deletes;
    std::optional<double> elapsedTime;
    std::optional<qint64> errors;
    std::optional<qint64> eta;
    std::optional<bool> fatalError;
    // The group's last error; the engine sends it only once the group counted one.
    std::optional<QString> lastError;
    std::optional<qint64> renames;
    std::optional<bool> retryError;
    std::optional<qint64> serverSideCopies;
    std::optional<qint64> serverSideCopyBytes;
    std::optional<qint64> serverSideMoveBytes;
    std::optional<qint64> serverSideMoves;
    std::optional<double> speed;
    std::optional<qint64> totalBytes;
    std::optional<qint64> totalChecks;
    std::optional<qint64> totalTransfers;
    std::optional<double> transferTime;
    std::optional<QList<TransferringItem>> transferring;
    std::optional<qint64> transfers;

    static StatsItem decode(const Json &object); // throws DecodeError
    static std::optional<StatsItem> fromJson(const Json &object, QString *error = nullptr);
    Json toJson() const;
    QString toString() const;

    friend bool operator==(const StatsItem &, const StatsItem &) = default;
};

size_t qHash(const StatsItem &item, size_t seed = 0);
