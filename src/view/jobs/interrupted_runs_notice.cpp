/*
 * Awaits the settling of open runs, logs the four counts if at least one is not zero, and turns a
 * database failure into an error log entry followed by an alert.
 */
#include "view/jobs/interrupted_runs_notice.h"

#include "controller/engine_services.h"
#include "controller/interrupted_runs.h"
#include "controller/saved_jobs.h"
#include "db/database.h"
#include "l10n/localization_notifier.h"
#include "util/app_log.h"
#include "view/components/dialogs.h"

#include <QDir>

QCoro::Task<> settleInterruptedRunsAndTell(QPointer<QWidget> context)
{
    // Carries the database's reason out of the catch; while it stays empty, the coroutine ends
    // without an alert. Only DatabaseError is caught, so another exception type reaches whoever
    // awaits the task.
    QString failure;
    try {
        const SettledRuns settled = co_await settleInterruptedRuns(InterruptedRunsEnvironment::ofProcess());
        if (settled.interrupted + settled.closed + settled.followed + settled.left > 0)
            appLogInfo(QStringLiteral("Runs left open by an earlier start: %1 interrupted, %2 closed, %3 followed "
                                      "again, %4 on an engine not in use")
                           .arg(settled.interrupted)
                           .arg(settled.closed)
                           .arg(settled.followed)
                           .arg(settled.left));
    } catch (const DatabaseError &e) {
        failure = e.text();
    }
    if (failure.isEmpty())
        co_return;
    appLogError(QStringLiteral("The job database cannot be used: ") + failure);
    const auto texts = localizationProvider().value();
    showAlertDialog(texts->ok(), texts->jobDatabaseLeftAsIs(QDir::toNativeSeparators(savedJobs().filePath()), failure),
        context, texts->error());
}
