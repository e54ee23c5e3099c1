/*
 * Turns a followed job's registration and statistics into what is shown of it: its two endpoints
 * as single paths, a clock text, a text record, and counters copied out of its JobFigures. The
 * counters are plain copies and do not follow the figures by themselves. settleJobGroupCounters
 * makes the copy for the end of the job; it asks finishedWithSuccess, so finalStatus has to be set
 * before it is called.
 */
#include "model/job_group_info.h"

#include "util/engine_paths.h"
#include "util/record_text.h"

#include <cmath>

namespace
{

QString remotePath(const QString &remote, const QString &path)
{
    if (path.isEmpty())
        return remote;
    // A local path gets no separator, so the root has to bring its own.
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
    // An unset finalStatus, or one without a finished or success value, counts as no success, and
    // so does a success flag that comes with an error text.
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
    // 3725 s gives 1 hour, 62 - 60 = 2 minutes and 3725 - 3720 = 5 seconds: "01:02:05". Hours do
    // not wrap at a day: 360000 s reads "100:00:00".
    const qint64 hours = s / 3600;
    const qint64 minutes = s / 60 - 60 * hours;
    const qint64 secs = s - 60 * (s / 60);
    return twoDigits(hours) + QLatin1Char(':') + twoDigits(minutes) + QLatin1Char(':') + twoDigits(secs);
}

void setJobGroupCounters(JobGroupInfo &info, const StatsItem &stats)
{
    info.transferTime = stats.transferTime.value_or(0.0);
    info.totalBytes = stats.totalBytes.value_or(0);
    info.bytes = stats.bytes.value_or(0);
    info.transfers = stats.transfers.value_or(0);
    info.totalTransfers = stats.totalTransfers.value_or(0);
    // An answer without an error count leaves the earlier count standing, while the other missing
    // counters fall to 0 and a missing last error clears the text.
    if (stats.errors)
        info.errors = *stats.errors;
    info.lastError = stats.lastError.value_or(QString());
}

void settleJobGroupCounters(JobGroupInfo &info)
{
    // Without an answer the figures are empty, and copying them would set the counters to 0.
    if (info.figures.answered())
        setJobGroupCounters(info, info.figures.atEnd(info.finishedWithSuccess()));
}

QString jobGroupName(qint64 jobId)
{
    return QStringLiteral("job/%1").arg(jobId);
}
