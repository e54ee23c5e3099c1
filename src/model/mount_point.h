#pragma once

#include "util/json_fwd.h"

#include <QList>
#include <QString>

// One active mount of the engine ("mount/listmounts").
struct MountPoint {
    QString fs; // "Fs": the remote and path mounted
    QString mountPoint; // "MountPoint": where

    static MountPoint decode(const Json &object); // throws DecodeError
    // The answer's "mountPoints", in the engine's order.
    static QList<MountPoint> decodeList(const Json &answer); // throws DecodeError
    friend bool operator==(const MountPoint &, const MountPoint &) = default;
};
