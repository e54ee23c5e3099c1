#pragma once

#include "util/json_fwd.h"

#include <QMap>
#include <QString>

#include <optional>

// The usage of one folder or drive, one answer of "core/du".
struct DiskUsage {
    QString dir; // required
    QMap<QString, qint64> info; // required; every value a JSON integer ("Free", "Total", …)

    static DiskUsage decode(const Json &object); // throws DecodeError
    static std::optional<DiskUsage> fromJson(const Json &object, QString *error = nullptr);
    Json toJson() const;
    QString toString() const;

    friend bool operator==(const DiskUsage &, const DiskUsage &) = default;
};

size_t qHash(const DiskUsage &usage, size_t seed = 0);
