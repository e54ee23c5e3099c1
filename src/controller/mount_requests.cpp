#include "controller/mount_requests.h"

#include "controller/api.h"
#include "controller/api_job_calls.h"
#include "controller/api_mount_calls.h"
#include "controller/sync_items_info.h"
#include "l10n/localization_notifier.h"
#include "util/app_log.h"

#include <QDir>
#include <QHash>
#include <QStorageInfo>

#include <algorithm>

#include <l10n/app_localizations.h>

namespace mountRequests
{

namespace
{

// The mount points this process mounted, by the address of the engine that holds them.
QHash<QString, QString> &mountedHere()
{
    static QHash<QString, QString> points;
    return points;
}

QString withoutTrailingSlashes(QString path)
{
    while (path.size() > 1 && (path.endsWith(QLatin1Char('/')) || path.endsWith(QLatin1Char('\\'))))
        path.chop(1);
    return path;
}

// Whether a folder of this machine is the root of a mounted file system.
bool isMountPointHere(const QString &folder)
{
    const QStorageInfo storage(folder);
    return storage.isValid() && QDir::cleanPath(storage.rootPath()) == QDir::cleanPath(folder);
}

} // namespace

QCoro::Task<MountOutcome> performMount(MountPlan plan)
{
    // A second mount over a mount point hides the first one's files and leaves the first
    // mount where no unmount of this one reaches it; the engine's list knows its own
    // mounts, this machine's mount table those of anyone else.
    const QList<MountPoint> mounts = co_await API::fetchMountList();
    const QString target = withoutTrailingSlashes(plan.mountPoint);
    const bool engineMount = std::any_of(mounts.cbegin(), mounts.cend(),
        [&](const MountPoint &mount) { return withoutTrailingSlashes(mount.mountPoint) == target; });
    if (engineMount || (plan.onThisMachine && isMountPointHere(target))) {
        appLogDebug(QStringLiteral("mount - refused: %1 is already a mount point").arg(plan.mountPoint));
        co_return MountOutcome { false, localizationProvider().value()->folderIsMountPoint() };
    }
    if (!plan.folderToMake.isEmpty()) {
        const API::JobStart made
            = co_await API::createDirectory(QStringLiteral("/"), plan.folderToMake, JobGroupType::newFolder);
        if (made.jobId < 0)
            co_return MountOutcome { false, made.error };
    }
    API::MountResult mounted;
    try {
        mounted = co_await API::mount(plan.fs, plan.mountPoint, plan.mountType, plan.mountOpt, plan.vfsOpt);
    } catch (const std::exception &e) {
        appLogDebug(QStringLiteral("mount - An error occurred: ") + QString::fromUtf8(e.what()));
        mounted.error = QString::fromUtf8(e.what());
    }
    if (!mounted)
        co_return MountOutcome { false, mounted.error };
    QStringList &roots = SyncItemsInfo::instance().localRoots;
    const QString root = plan.mountPoint + QLatin1Char('/');
    if (!roots.contains(root))
        roots.append(root);
    mountedHere().insert(plan.mountPoint, API::serverURL());
    co_return MountOutcome { true, QString() };
}

void forgetMountPoint(const QString &mountPoint)
{
    SyncItemsInfo::instance().localRoots.removeAll(mountPoint + QLatin1Char('/'));
    mountedHere().remove(mountPoint);
}

QCoro::Task<API::UnmountResult> unmount(QString mountPoint)
{
    API::UnmountResult ended = co_await API::unmount(mountPoint);
    if (ended)
        forgetMountPoint(mountPoint);
    co_return ended;
}

QCoro::Task<bool> unmountAll()
{
    // Every mount the engine holds ends, also those no list showed (made while the list was
    // out, or left out of an answer that failed): each leaves the local roots.
    const QString engine = API::serverURL();
    const QList<MountPoint> listed = co_await API::fetchMountList();
    QStringList ending;
    for (const MountPoint &mount : listed)
        ending.append(mount.mountPoint);
    for (auto it = mountedHere().cbegin(); it != mountedHere().cend(); ++it)
        if (it.value() == engine && !ending.contains(it.key()))
            ending.append(it.key());
    const bool ended = co_await API::unmountAllActiveMounts();
    if (!ended)
        co_return false;
    const QList<MountPoint> remaining = co_await API::fetchMountList();
    QStringList left;
    for (const MountPoint &mount : remaining)
        left.append(mount.mountPoint);
    for (const QString &mountPoint : std::as_const(ending))
        if (!left.contains(mountPoint))
            forgetMountPoint(mountPoint);
    co_return true;
}

} // namespace mountRequests
