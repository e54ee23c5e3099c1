#include "model/transferred_job_content.h"

#include "model/job_group_info.h"
#include "model/transfer_row_texts.h"
#include "util/file_size_formatter.h"

#include <cmath>

QString TransferredJobContent::getSrcRemotePath() const
{
    return transferRowTexts::srcRemotePath(jobTypeName, source, isChild, fileName);
}

QString TransferredJobContent::getDstRemotePath() const
{
    return transferRowTexts::dstRemotePath(jobTypeName, destination, isChild, fileName);
}

QString TransferredJobContent::elapsedTime() const
{
    return elapsedSeconds ? transferRowTexts::clockText(*elapsedSeconds) : QString();
}

QString TransferredJobContent::getFormattedStartTime() const
{
    return startTime.toString(QStringLiteral("yyyy/MM/dd HH:mm:ss"));
}

QString TransferredJobContent::getFiles() const
{
    if (files == 0 && totalFiles == 0)
        return QStringLiteral("-");
    return QString::number(files) + QLatin1Char('/') + QString::number(totalFiles);
}

QString TransferredJobContent::displaySize() const
{
    const qint64 size = isChild ? fileBytes : totalBytes;
    return size == 0 ? QStringLiteral("0") : FileSizeFormatter::readableFileSize(std::int64_t(size));
}

QString TransferredJobContent::displaySpeed() const
{
    return transferRowTexts::displaySpeed(speed);
}

QString TransferredJobContent::statusText() const
{
    if (isChild)
        return error.isEmpty() ? QStringLiteral("Success") : error;
    if (errorCount != 0 || groupErrors > 0)
        return QStringLiteral("Error");
    if (outcomeUnknown)
        return QStringLiteral("Unknown");
    return jobError ? QStringLiteral("Error") : QStringLiteral("Success");
}

QString TransferredJobContent::statusToolTip() const
{
    if (!isChild && jobError && !jobError->isEmpty())
        return *jobError;
    if (!isChild && !firstError.isEmpty())
        return firstError;
    if (!isChild && !note.isEmpty())
        return statusText() + QStringLiteral(": ") + note;
    return statusText();
}

namespace
{

// The transfer's duration in microseconds; none when a time is missing or unreadable.
std::optional<qint64> transferMicros(const TransferredItem &item)
{
    if (!item.started_at || !item.completed_at)
        return std::nullopt;
    const std::optional<qint64> start = timetext::parseIsoMicros(*item.started_at);
    const std::optional<qint64> end = timetext::parseIsoMicros(*item.completed_at);
    if (!start || !end)
        return std::nullopt;
    return *end - *start;
}

// The job's time spent in seconds: the engine's transfer time, or its run time once it
// has finished where the engine left the transfer time at 0.
double jobSeconds(const JobGroupInfo &info)
{
    if (info.transferTime > 0)
        return info.transferTime;
    if (info.finalStatus && info.finalStatus->duration && *info.finalStatus->duration > 0)
        return *info.finalStatus->duration;
    return 0;
}

std::optional<QString> jobFailure(const JobGroupInfo &info)
{
    if (!info.finalStatus || info.finishedWithSuccess())
        return std::nullopt;
    return info.finalStatus->error.value_or(QString());
}

} // namespace

QList<TransferredJobContent> buildCompletedRows(const TransferredJob &entry)
{
    // The entry's own job: a later engine may have given its id to another job since.
    const JobGroupInfoPtr &info = entry.jobGroupInfo;
    if (info && !info->visible)
        return {};

    TransferredJobContent job;
    job.jobId = entry.jobId;
    job.engineJobId = entry.engineJobId();
    job.jobTypeName = info ? displayName(info->jobGroupType) : QStringLiteral("None");
    job.source = info ? getJobGroupSrcRemotePath(*info) : QString();
    job.destination = info ? getJobGroupDstRemotePath(*info) : QString();
    // What arrived, not what the engine planned: a job cut short or refused moved less.
    job.totalBytes = entry.jobGroupInfo ? entry.jobGroupInfo->bytes : 0;
    job.isChild = false;
    job.expanded = entry.expanded;
    job.errorCount = entry.errorCount();
    for (const TransferredItem &item : entry.items) {
        if (!item.error.value_or(QString()).isEmpty()) {
            job.firstError = *item.error;
            break;
        }
    }
    if (info) {
        const double seconds = jobSeconds(*info);
        job.startTime = info->startTime;
        // As the registry writes a job's transfer time: whole seconds, rounded down.
        job.elapsedSeconds = std::isfinite(seconds) && seconds > 0 ? qint64(std::floor(seconds)) : 0;
        job.speed = seconds > 0 ? double(job.totalBytes) / seconds : 0;
        job.totalFiles = info->totalTransfers;
        job.files = info->transfers;
        job.jobError = jobFailure(*info);
        job.outcomeUnknown = info->outcomeUnknown;
        job.groupErrors = info->errors;
        if (job.firstError.isEmpty())
            job.firstError = info->lastError;
        job.note = info->note;
    } else {
        job.elapsedSeconds = 0;
    }

    QList<TransferredJobContent> rows;
    rows.reserve(entry.expanded ? 1 + entry.items.size() : 1);
    rows.append(job);
    if (!entry.expanded)
        return rows;
    for (const TransferredItem &item : entry.items) {
        TransferredJobContent row;
        row.jobId = job.jobId;
        row.engineJobId = job.engineJobId;
        row.jobTypeName = job.jobTypeName;
        row.source = job.source;
        row.destination = job.destination;
        row.fileBytes = item.bytes.value_or(0);
        row.totalBytes = job.totalBytes;
        row.startTime = job.startTime;
        // getTransferTime's figure, from one reading of the two times.
        const std::optional<qint64> micros = transferMicros(item);
        if (micros)
            row.elapsedSeconds = *micros / 1000000;
        // What moved, not the file's size: a transfer cut short (stopped, failed) moved
        // less, and a file only compared moved nothing. Whole milliseconds, as seconds.
        const double seconds = micros ? double(*micros / 1000) / 1000.0 : 0.0;
        const qint64 moved = item.bytes.value_or(item.size.value_or(0));
        row.speed = seconds > 0 ? double(moved) / seconds : 0;
        row.error = item.error.value_or(QString());
        row.fileName = item.name.value_or(QString());
        row.isChild = true;
        row.expanded = false;
        const bool checked = item.checked.value_or(false);
        row.totalFiles = checked ? 0 : 1;
        row.files = checked ? 0 : 1;
        rows.append(std::move(row));
    }
    return rows;
}
