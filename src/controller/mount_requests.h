#pragma once

#include "controller/api_mount_calls.h"
#include "controller/mount_dialog_state.h"
#include "controller/mount_plan.h"

#include <QList>
#include <QString>

#include <QCoroTask>

// The mount requests of the mount dialog and the mount manager, with what they change in
// the explorer's local roots: a mount point that mounted joins them with a "/" after it,
// and one that was unmounted leaves them, so the explorer never offers a vanished drive.
namespace mountRequests
{

// What a mount request ended in.
struct MountOutcome {
    bool mounted = false;
    // Why it failed: the folder creation's or the mount's error text from the engine, or
    // the transport's.
    QString reason;
};

// Sends the plan: makes its folder first (a folder that cannot be made stops the mount,
// with the engine's reason), then "mount/mount" (a refusal comes with the engine's reason).
// A mount point that mounted joins the local roots with a "/" after it.
QCoro::Task<MountOutcome> performMount(MountPlan plan);

// "mount/unmount" of one mount point: ended, or the engine's reason why not.
QCoro::Task<API::UnmountResult> unmount(QString mountPoint);
// "mount/unmountall"; on success every mount point it ended (those the engine listed
// before and no longer lists) leaves the local roots.
QCoro::Task<bool> unmountAll();

// Removes "<mountPoint>/" from the local roots.
void forgetMountPoint(const QString &mountPoint);

} // namespace mountRequests
