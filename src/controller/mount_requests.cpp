#include "controller/mount_requests.h"

#include "controller/api_job_calls.h"
#include "controller/api_mount_calls.h"
#include "model/sync_info.h"
#include "util/app_log.h"

namespace mountRequests
{

QCoro::Task<MountOutcome> performMount(MountPlan plan)
{
    if (!plan.folderToMake.isEmpty()) {
        const API::JobStart made
            = co_await API::createDirectory(QStringLiteral("/"), plan.folderToMake, JobGroupType::newFolder);
        if (made.jobId < 0)
            co_return MountOutcome { false, made.error };
    }
    bool mounted = false;
    try {
        mounted = co_await API::mount(plan.fs, plan.mountPoint, plan.mountType, plan.mountOpt, plan.vfsOpt);
    } catch (const std::exception &e) {
        appLogDebug(QStringLiteral("mount - An error occurred: ") + QString::fromUtf8(e.what()));
    }
    if (!mounted)
        co_return MountOutcome {};
    QStringList &roots = SyncItemsInfo::instance().localRoots;
    const QString root = plan.mountPoint + QLatin1Char('/');
    if (!roots.contains(root))
        roots.append(root);
    co_return MountOutcome { true, QString() };
}

void forgetMountPoint(const QString &mountPoint)
{
    SyncItemsInfo::instance().localRoots.removeAll(mountPoint + QLatin1Char('/'));
}

QCoro::Task<bool> unmount(QString mountPoint)
{
    const bool ended = co_await API::unmount(mountPoint);
    if (ended)
        forgetMountPoint(mountPoint);
    co_return ended;
}

QCoro::Task<bool> unmountAll(QStringList mountPoints)
{
    const bool ended = co_await API::unmountAllActiveMounts();
    if (ended)
        for (const QString &mountPoint : mountPoints)
            forgetMountPoint(mountPoint);
    co_return ended;
}

} // namespace mountRequests
