#pragma once

#include "controller/job_state_log_sink.h"
#include "controller/provider/job_list_change.h"
#include "model/job_state_log_item.h"

#include <QList>

// The job-state log: one immutable list, newest row first, replaced whole on every change.
// Beside changed(), rowsChanged() tells which rows came or went (see JobListChange; the
// rows carry no job id): a new row is inserted at 0, clearing removes every row.
class JobStateLogNotifier : public JobStateLogSink
{
    Q_OBJECT
public:
    using JobStateLogSink::JobStateLogSink;

    QList<JobStateLogItem> value() const { return m_value; }
    void addLog(const JobStateLogItem &item) override;
    void clear();

Q_SIGNALS:
    // Right after value() changed, before changed().
    void rowsChanged(const JobListChange &change);
    void changed();

private:
    QList<JobStateLogItem> m_value;
};

// The process's one job-state log, created on first use; the engine client's calls report
// into it from then on (API::setJobStateLog).
JobStateLogNotifier &jobStateLogProvider();
