#include "controller/provider/job_state_log_notifier.h"

void JobStateLogNotifier::addLog(const JobStateLogItem &item)
{
    QList<JobStateLogItem> next;
    next.reserve(m_value.size() + 1);
    next.append(item);
    next.append(m_value);
    m_value = std::move(next);
    Q_EMIT changed();
}

void JobStateLogNotifier::clear()
{
    m_value = {};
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
    log.addLog({QDateTime::currentDateTime(), eventType, jobType, operationStatus, details});
}
