/*
 * Derives a completed job's error count and engine id from its items and group.
 */
#include "model/transferred_job.h"

int TransferredJob::errorCount() const
{
    int n = 0;
    for (const TransferredItem &item : items)
        n += item.error && !item.error->isEmpty() ? 1 : 0;
    return n;
}

qint64 TransferredJob::engineJobId() const
{
    if (jobGroupInfo && jobGroupInfo->groupName.startsWith(QLatin1String("job/"))) {
        bool ok = false;
        const qint64 id = jobGroupInfo->groupName.mid(4).toLongLong(&ok);
        // "job/42" gives 42; a non-numeric or overflowing rest falls back to jobId.
        if (ok)
            return id;
    }
    return jobId;
}
