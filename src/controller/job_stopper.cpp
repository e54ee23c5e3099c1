/*
 * Sends the stop requests, then asks the engine about the jobs in rounds until none is left or the
 * time is up. Each round covers the jobs the round before left unfinished, one after another. The
 * deadline is read between rounds, so a call can outlast its timeout by the length of a round.
 */
#include "controller/job_stopper.h"

#include "controller/api_status_calls.h"
#include "controller/provider/job_status_notifier.h"
#include "util/app_log.h"
#include "util/fire_and_forget.h"

#include <QDeadlineTimer>
#include <QStringList>

#include <QCoroTimer>

// The list is taken by value because the coroutine still reads it after its first suspension, when
// a caller's temporary would be gone.
QCoro::Task<bool> stopEngineJobsAndWait(QList<qint64> engineJobIds, JobStopWait wait)
{
    for (const qint64 id : std::as_const(engineJobIds))
        fireAndForget(jobStatusProvider().stopJob(id), QStringLiteral("stopJob"));
    const QDeadlineTimer deadline(wait.timeout);
    QList<qint64> remaining = engineJobIds;
    while (true) {
        QList<qint64> still;
        for (const qint64 id : std::as_const(remaining)) {
            const API::JobStatusAnswer answer = co_await API::getJobStatusAnswer(id);
            // A failed request says nothing about the job: it is asked again.
            const bool ended
                = answer.jobNotFound() || (answer.httpStatus == 200 && answer.status.finished.value_or(false));
            if (!ended)
                still.append(id);
        }
        remaining = still;
        if (remaining.isEmpty())
            co_return true;
        // Tested after the round, so even a timeout of zero asks about each job once.
        if (deadline.hasExpired()) {
            QStringList ids;
            for (const qint64 id : std::as_const(remaining))
                ids.append(QString::number(id));
            appLogWarning(QStringLiteral("Engine jobs still running %1 ms after they were stopped: %2")
                              .arg(wait.timeout.count())
                              .arg(ids.join(QStringLiteral(", "))));
            co_return false;
        }
        co_await QCoro::sleepFor(wait.pollInterval);
    }
}
