#pragma once

#include "model/job_state_log_item.h"

#include <QObject>

// Where the engine client leaves its rows of the job-state log. The client sits below the
// log's notifier (JobStateLogNotifier), so it knows the log only by this face; a QObject,
// so that a call that outlives its caller's log can tell that it is gone.
class JobStateLogSink : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    virtual void addLog(const JobStateLogItem &item) = 0;
};

// Stamps the row with the current local time and adds it to `log`.
void addJobStateLog(JobStateLogSink &log, const QString &eventType, const QString &jobType,
    OperationStatus operationStatus, const QString &details);
