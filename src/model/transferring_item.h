#pragma once

#include "util/json_fwd.h"

#include <QString>

#include <optional>

// One file in transfer, an element of "transferring" in "core/stats".
struct TransferringItem {
    std::optional<qint64> bytes;
    std::optional<qint64> eta;
    std::optional<QString> group;
    QString name; // required
    std::optional<qint64> percentage;
    qint64 size = 0; // required
    std::optional<double> speed;
    std::optional<double> speedAvg;
    bool isWaiting = false; // absent or null gives false

    // Throws DecodeError for a wrong type or a missing required key.
    static TransferringItem decode(const Json &object);
    static std::optional<TransferringItem> fromJson(const Json &object, QString *error = nullptr);
    Json toJson() const;
    QString toString() const;

    friend bool operator==(const TransferringItem &, const TransferringItem &) = default;
};

size_t qHash(const TransferringItem &item, size_t seed = 0);
