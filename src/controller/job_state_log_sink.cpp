/*
 * Gathers the loose fields of one event into a log row and passes it on.
 */
#include "controller/job_state_log_sink.h"

void addJobStateLog(JobStateLogSink &log, const QString &eventType, const QString &jobType,
    OperationStatus operationStatus, const QString &details)
{
    log.addLog({ QDateTime::currentDateTime(), eventType, jobType, operationStatus, details });
}
