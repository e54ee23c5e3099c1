/*
 * Turns one running job into the rows of the Transferring table and makes their cell texts.
 * buildTransferringRows fills a job row from the entry's statistics and group, then copies it for
 * each file in transfer and overwrites what differs. The text methods work on the stored figures
 * at each call, so nothing has to be kept in step with bytes, totalBytes or speed.
 */
#include "model/job_stats_item_content.h"

#include "model/job_group_info.h"
#include "model/transfer_row_texts.h"
#include "util/file_size_formatter.h"

QString JobStatsItemContent::getSrcRemotePath() const
{
    return transferRowTexts::srcRemotePath(jobTypeName, source, isChild, fileName);
}

QString JobStatsItemContent::getDstRemotePath() const
{
    return transferRowTexts::dstRemotePath(jobTypeName, destination, isChild, fileName);
}

QString JobStatsItemContent::receivedSize() const
{
    return FileSizeFormatter::readableFileSize(std::int64_t(bytes));
}

QString JobStatsItemContent::displaySize() const
{
    return FileSizeFormatter::readableFileSize(std::int64_t(totalBytes));
}

QString JobStatsItemContent::receivedOfTotal() const
{
    return receivedSize() + QStringLiteral("/ ") + displaySize();
}

QString JobStatsItemContent::displaySpeed() const
{
    return transferRowTexts::displaySpeed(speed);
}

double JobStatsItemContent::getProgress() const
{
    return totalBytes == 0 ? 0.0 : double(bytes) / double(totalBytes);
}

QString JobStatsItemContent::displayPercentage() const
{
    if (totalBytes == 0)
        return QStringLiteral("0%");
    // 425 of 1000 bytes give 0.425 * 100, written with one decimal as "42.5%".
    return QString::number(double(bytes) / double(totalBytes) * 100.0, 'f', 1) + QLatin1Char('%');
}

QString JobStatsItemContent::getRemainingTime() const
{
    return transferRowTexts::remainingTimeText(bytes, totalBytes, speed);
}

QList<JobStatsItemContent> buildTransferringRows(const JobStatsItemJobId &entry)
{
    // A job without a group is still shown, named "None" and with empty paths; only a group marked
    // not visible yields no rows.
    const JobGroupInfo *info = entry.group.get();
    if (info && !info->visible)
        return {};
    const StatsItem &stats = entry.stats;
    const double speed = entry.speed;
    JobStatsItemContent job;
    job.jobId = entry.jobId;
    job.jobTypeName = info ? displayName(info->jobGroupType) : QStringLiteral("None");
    job.source = info ? getJobGroupSrcRemotePath(*info) : QString();
    job.destination = info ? getJobGroupDstRemotePath(*info) : QString();
    job.bytes = stats.bytes.value_or(0);
    job.totalBytes = stats.totalBytes.value_or(0);
    job.speed = speed;
    job.isChild = false;
    job.expanded = entry.expanded;
    job.queued = entry.queued;
    // The job row is marked as soon as one of its files has no live figures; file rows are marked
    // one by one below.
    job.figuresUnseen = !entry.unseenFiles.isEmpty();

    QList<JobStatsItemContent> rows;
    if (!entry.expanded || !stats.transferring) {
        rows.append(std::move(job));
        return rows;
    }
    const QList<TransferringItem> &files = *stats.transferring;
    rows.reserve(1 + files.size());
    rows.append(job);
    // A lone file is given the job's own speed, so that both rows show the same rate.
    const bool single = files.size() == 1;
    for (const TransferringItem &file : files) {
        // Starting from the job row gives the file row its job id, type, paths and queued flag.
        JobStatsItemContent row = job;
        row.bytes = file.bytes.value_or(0);
        row.totalBytes = file.size;
        row.speed = single ? speed : file.speed.value_or(0.0);
        row.fileName = file.name;
        row.isChild = true;
        row.expanded = true;
        row.figuresUnseen = entry.unseenFiles.contains(file.name);
        rows.append(std::move(row));
    }
    return rows;
}
