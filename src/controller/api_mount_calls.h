#pragma once

#include "model/mount_point.h"
#include "util/json_fwd.h"

#include <QList>
#include <QString>

#include <QCoroTask>

// The engine calls of the mount endpoints. None throws; each gives its fallback value.
namespace API
{

// The "options/get" answer with the "mount/types" answer merged in; an empty object on
// failure.
QCoro::Task<Json> fetchMountOptions();
// The "mount/types" answer, always holding "mountTypes" (empty on failure).
QCoro::Task<Json> fetchMountTypes();
// What a mount request ended in.
struct MountResult {
    bool mounted = false;
    // Why not: the engine's "error" text ("mountpoint does not exist", "directory already
    // mounted", a FUSE message), else the status or the transport's failure.
    QString error;
    explicit operator bool() const { return mounted; }
};
// Mounted when the engine mounted `fs` at `mountPoint`; one "Mount" job-state row.
QCoro::Task<MountResult> mount(QString fs, QString mountPoint, QString mountType, Json mountOpt, Json vfsOpt);
// The active mounts in the engine's order; empty on failure.
QCoro::Task<QList<MountPoint>> fetchMountList();
// What an unmount ended in.
struct UnmountResult {
    bool ended = false;
    // Why not: the engine's "error" text ("mount not found", a FUSE message: "device or
    // resource busy"), else the status or the transport's failure.
    QString error;
    explicit operator bool() const { return ended; }
};
// One "Unmount" job-state row each.
QCoro::Task<UnmountResult> unmount(QString mountPoint);
QCoro::Task<bool> unmountAllActiveMounts();

} // namespace API
