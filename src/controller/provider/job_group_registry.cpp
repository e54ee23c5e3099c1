/*
 * Maps group names to shared job entries and answers lookups with a fallback for an unknown name.
 * Registration alone takes the lock; the getters read the map directly. Calls by name find the
 * entry and pass it to helpers that work on the entry itself, such as the static calculateSpeed(),
 * which also feeds the entry's speed sampler.
 */
#include "controller/provider/job_group_registry.h"

#include "util/app_log.h"

QCoro::Task<> JobGroupRegistry::addJobGroupInfo(JobGroupRegistration registration)
{
    // Declared before the guard, so it is destroyed after it and the mutex outlives the unlock.
    const std::shared_ptr<AsyncMutex> lock = m_lock;
    auto guard = co_await lock->lock();
    auto info = std::make_shared<JobGroupInfo>();
    // Fills only the registration part; the remaining fields of the new entry keep their initial
    // values.
    static_cast<JobGroupRegistration &>(*info) = registration;
    m_groups.insert(registration.groupName, std::move(info));
}

JobGroupInfoPtr JobGroupRegistry::getJobGroupInfo(const QString &groupName) const
{
    return m_groups.value(groupName);
}

void JobGroupRegistry::setJobGroupJobManagerJobId(const QString &groupName, qint64 jobManagerJobId)
{
    // Changes the shared entry in place, so everyone already holding it sees the new id.
    if (const JobGroupInfoPtr info = getJobGroupInfo(groupName))
        info->jobManagerJobId = jobManagerJobId;
}

QString JobGroupRegistry::getJobGroupTypeName(const QString &groupName) const
{
    const JobGroupInfoPtr info = getJobGroupInfo(groupName);
    return info ? displayName(info->jobGroupType) : QStringLiteral("None");
}

std::optional<QString> JobGroupRegistry::getJobGroupSrcRemote(const QString &groupName) const
{
    const JobGroupInfoPtr info = getJobGroupInfo(groupName);
    if (!info)
        return std::nullopt;
    appLogDebug(QStringLiteral("getJobGroupSrcRemote : jobGroupInfo = ") + info->toString());
    if (!info->srcRemote.isEmpty())
        appLogDebug(QStringLiteral("getJobGroupSrcRemote = ") + info->srcRemote);
    // May be an empty string, which differs from nullopt: the group is registered but names no
    // source remote.
    return info->srcRemote;
}

std::optional<QString> JobGroupRegistry::getJobGroupDstRemote(const QString &groupName) const
{
    const JobGroupInfoPtr info = getJobGroupInfo(groupName);
    if (!info)
        return std::nullopt;
    if (!info->dstRemote.isEmpty())
        appLogDebug(QStringLiteral("getJobGroupDstRemote = ") + info->dstRemote);
    return info->dstRemote;
}

QString JobGroupRegistry::getJobGroupSrcRemotePath(const QString &groupName) const
{
    const JobGroupInfoPtr info = getJobGroupInfo(groupName);
    // The leading :: is needed, because this member's name hides the free function.
    return info ? ::getJobGroupSrcRemotePath(*info) : QString();
}

QString JobGroupRegistry::getJobGroupDstRemotePath(const QString &groupName) const
{
    const JobGroupInfoPtr info = getJobGroupInfo(groupName);
    return info ? ::getJobGroupDstRemotePath(*info) : QString();
}

QString JobGroupRegistry::getJobGroupTransferTime(const QString &groupName) const
{
    const JobGroupInfoPtr info = getJobGroupInfo(groupName);
    return formatTransferTime(info ? info->transferTime : 0.0);
}

double JobGroupRegistry::calculateSpeed(const QString &groupName, const StatsItem &stats)
{
    const JobGroupInfoPtr info = getJobGroupInfo(groupName);
    return info ? calculateSpeed(*info, stats) : 0;
}

double JobGroupRegistry::calculateSpeed(JobGroupInfo &info, const StatsItem &stats)
{
    const qint64 bytes = stats.bytes.value_or(0);
    const qint64 total = stats.totalBytes.value_or(0);
    // Missing figures count as 0, so 5 bytes without a total also end here. The sampler is not
    // fed: 150 of 100 bytes gives 0 and leaves the smoothed speed as it was.
    if (bytes > total || bytes < 0)
        return 0;
    info.speedCalculator.update(bytes);
    // The sample above is taken even when one file's own speed is returned, so the smoothed rate
    // is current once several files transfer. A single file without a speed gives 0, not the
    // smoothed rate.
    if (stats.transferring && stats.transferring->size() == 1)
        return stats.transferring->first().speed.value_or(0.0);
    return info.speedCalculator.smoothedSpeed;
}
