#include "model/job_group_info.h"

#include "util/app_log.h"
#include "util/async_mutex.h"
#include "util/engine_paths.h"
#include "util/record_text.h"

#include <QHash>

#include <cmath>

namespace
{

QHash<QString, JobGroupInfoPtr> &jobGroupInfoMap()
{
    static QHash<QString, JobGroupInfoPtr> map;
    return map;
}

AsyncMutex &jobGroupInfoLock()
{
    static AsyncMutex lock;
    return lock;
}

QString remotePath(const QString &remote, const QString &path)
{
    if (path.isEmpty())
        return remote;
    if (enginePaths::isLocalFs(remote))
        return remote + path;
    return remote + QLatin1Char(':') + path;
}

QString twoDigits(qint64 n)
{
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

} // namespace

bool JobGroupInfo::finishedWithSuccess() const
{
    return finalStatus && finalStatus->finished.value_or(false) && finalStatus->success.value_or(false)
        && finalStatus->error.value_or(QString()).isEmpty();
}

QString JobGroupInfo::toString() const
{
    RecordText t(QStringLiteral("JobGroupInfo"));
    t.add("groupName", groupName)
        .add("srcRemote", srcRemote)
        .add("srcPath", srcPath)
        .add("dstRemote", dstRemote)
        .add("dstPath", dstPath)
        .addRaw("jobGroupType", toText(jobGroupType))
        .addRaw("startTime", startTime.toString(Qt::ISODateWithMs))
        .add("totalBytes", totalBytes)
        .add("transfers", transfers)
        .add("totalTransfers", totalTransfers)
        .addRaw("transferTime", RecordText::number(transferTime))
        .add("errors", errors)
        .add("bytes", bytes)
        .add("visible", visible)
        .add("jobManagerJobId", jobManagerJobId)
        .addRaw("speedCalculator", QStringLiteral("Instance of 'SpeedCalculator'"));
    return t.text();
}

QCoro::Task<> addJobGroupInfo(JobGroupRegistration r)
{
    auto guard = co_await jobGroupInfoLock().lock();
    auto info = std::make_shared<JobGroupInfo>();
    info->groupName = r.groupName;
    info->srcRemote = r.srcRemote;
    info->srcPath = r.srcPath;
    info->dstRemote = r.dstRemote;
    info->dstPath = r.dstPath;
    info->jobGroupType = r.jobGroupType;
    info->startTime = r.startTime;
    info->visible = r.visible;
    jobGroupInfoMap().insert(r.groupName, std::move(info));
}

JobGroupInfoPtr getJobGroupInfo(const QString &groupName)
{
    return jobGroupInfoMap().value(groupName);
}

void setJobGroupJobManagerJobId(const QString &groupName, qint64 jobManagerJobId)
{
    if (const JobGroupInfoPtr info = getJobGroupInfo(groupName))
        info->jobManagerJobId = jobManagerJobId;
}

QString getJobGroupTypeName(const QString &groupName)
{
    const JobGroupInfoPtr info = getJobGroupInfo(groupName);
    return info ? displayName(info->jobGroupType) : QStringLiteral("None");
}

std::optional<QString> getJobGroupSrcRemote(const QString &groupName)
{
    const JobGroupInfoPtr info = getJobGroupInfo(groupName);
    if (!info)
        return std::nullopt;
    appLogDebug(QStringLiteral("getJobGroupSrcRemote : jobGroupInfo = ") + info->toString());
    if (!info->srcRemote.isEmpty())
        appLogDebug(QStringLiteral("getJobGroupSrcRemote = ") + info->srcRemote);
    return info->srcRemote;
}

std::optional<QString> getJobGroupDstRemote(const QString &groupName)
{
    const JobGroupInfoPtr info = getJobGroupInfo(groupName);
    if (!info)
        return std::nullopt;
    if (!info->dstRemote.isEmpty())
        appLogDebug(QStringLiteral("getJobGroupDstRemote = ") + info->dstRemote);
    return info->dstRemote;
}

QString getJobGroupSrcRemotePath(const QString &groupName)
{
    const JobGroupInfoPtr info = getJobGroupInfo(groupName);
    return info ? remotePath(info->srcRemote, info->srcPath) : QString();
}

QString getJobGroupDstRemotePath(const QString &groupName)
{
    const JobGroupInfoPtr info = getJobGroupInfo(groupName);
    return info ? remotePath(info->dstRemote, info->dstPath) : QString();
}

QString getJobGroupSrcRemotePath(const JobGroupInfo &info)
{
    return remotePath(info.srcRemote, info.srcPath);
}

QString getJobGroupDstRemotePath(const JobGroupInfo &info)
{
    return remotePath(info.dstRemote, info.dstPath);
}

QString formatTransferTime(double seconds)
{
    // A NaN or negative time from the engine would give nonsense digits.
    const qint64 s = std::isfinite(seconds) && seconds > 0 ? qint64(std::floor(seconds)) : 0;
    const qint64 hours = s / 3600;
    const qint64 minutes = s / 60 - 60 * hours;
    const qint64 secs = s - 60 * (s / 60);
    return twoDigits(hours) + QLatin1Char(':') + twoDigits(minutes) + QLatin1Char(':') + twoDigits(secs);
}

QString getJobGroupTransferTime(const QString &groupName)
{
    const JobGroupInfoPtr info = getJobGroupInfo(groupName);
    return formatTransferTime(info ? info->transferTime : 0.0);
}

double calculateSpeed(const QString &groupName, const StatsItem &stats)
{
    const JobGroupInfoPtr info = getJobGroupInfo(groupName);
    if (!info)
        return 0;
    const qint64 bytes = stats.bytes.value_or(0);
    const qint64 total = stats.totalBytes.value_or(0);
    if (bytes > total || bytes < 0)
        return 0;
    info->speedCalculator.update(bytes);
    if (stats.transferring && stats.transferring->size() == 1)
        return stats.transferring->first().speed.value_or(0.0);
    return info->speedCalculator.smoothedSpeed;
}

void setJobGroupCounters(JobGroupInfo &info, const StatsItem &stats)
{
    info.transferTime = stats.transferTime.value_or(0.0);
    info.totalBytes = stats.totalBytes.value_or(0);
    info.bytes = stats.bytes.value_or(0);
    info.transfers = stats.transfers.value_or(0);
    info.totalTransfers = stats.totalTransfers.value_or(0);
    if (stats.errors)
        info.errors = *stats.errors;
    info.lastError = stats.lastError.value_or(QString());
}

void settleJobGroupCounters(JobGroupInfo &info)
{
    if (info.figures.answered())
        setJobGroupCounters(info, info.figures.atEnd(info.finishedWithSuccess()));
}

QString jobGroupName(qint64 jobId)
{
    return QStringLiteral("job/%1").arg(jobId);
}
