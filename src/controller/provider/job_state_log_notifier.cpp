#include "controller/provider/job_state_log_notifier.h"

void JobStateLogNotifier::addLog(const JobStateLogItem &item)
{
    // In place: a reader holding the previous list keeps it (implicit sharing detaches).
    m_value.prepend(item);
    Q_EMIT rowsChanged({ JobListChange::Kind::inserted, 0, 1, {} });
    Q_EMIT changed();
}

void JobStateLogNotifier::clear()
{
    const qsizetype rows = m_value.size();
    m_value = {};
    if (rows > 0)
        Q_EMIT rowsChanged({ JobListChange::Kind::removed, 0, rows, {} });
    Q_EMIT changed();
}

JobStateLogNotifier &jobStateLogProvider()
{
    static JobStateLogNotifier *instance = new JobStateLogNotifier;
    return *instance;
}

void addJobStateLog(JobStateLogNotifier &log, const QString &eventType, const QString &jobType,
    OperationStatus operationStatus, const QString &details)
{
    log.addLog({ QDateTime::currentDateTime(), eventType, jobType, operationStatus, details });
}
