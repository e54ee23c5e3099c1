#pragma once

#include "util/json_fwd.h"

#include <QString>

// The storage usage of one remote in bytes, one answer of "operations/about"; -1 is
// unknown.
struct RemoteAbout {
    qint64 free = -1;
    qint64 other = -1;
    qint64 used = -1;

    // "free", "other" and "used" are optional JSON integers; "total" must be an integer
    // too when present, though it is not kept. Throws DecodeError.
    static RemoteAbout decode(const Json &object);
    Json toJson() const;
    QString toString() const;

    friend bool operator==(const RemoteAbout &, const RemoteAbout &) = default;
};
