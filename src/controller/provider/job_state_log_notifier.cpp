#include "controller/provider/job_state_log_notifier.h"

#include "controller/api.h"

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
    static JobStateLogNotifier *instance = [] {
        auto *log = new JobStateLogNotifier;
        // The engine client cannot name the log; it is handed it here, in every process
        // that has one, with or without the window's services.
        API::setJobStateLog(log);
        return log;
    }();
    return *instance;
}
