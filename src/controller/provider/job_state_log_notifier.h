#pragma once

#include "model/job_state_log_item.h"

#include <QList>
#include <QObject>

// The job-state log: one immutable list, newest row first, replaced whole on every change.
class JobStateLogNotifier : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    QList<JobStateLogItem> value() const { return m_value; }
    void addLog(const JobStateLogItem &item);
    void clear();

Q_SIGNALS:
    void changed();

private:
    QList<JobStateLogItem> m_value;
};

// The process's one job-state log, created on first use.
JobStateLogNotifier &jobStateLogProvider();

// Stamps the row with the current local time and adds it to `log`.
void addJobStateLog(JobStateLogNotifier &log, const QString &eventType, const QString &jobType,
                    OperationStatus operationStatus, const QString &details);
