#include "model/transferred_job.h"

int TransferredJob::errorCount() const
{
    int n = 0;
    for (const TransferredItem &item : items)
        n += item.error && !item.error->isEmpty() ? 1 : 0;
    return n;
}
