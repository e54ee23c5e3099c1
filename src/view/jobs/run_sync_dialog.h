#pragma once

#include "controller/job_runner.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <QCoroTask>

#include <optional>

class DialogOverlay;

// Runs a saved job and its child jobs (one per extra destination) with `runner`, side by
// side, and once the engine has answered every start tells how they went over the window of
// `context`: the "Job started" notice when every start was accepted, else the reason of
// each refused one (the engine's, or the job database's when it cannot be written). A job
// that cannot run (a broken configuration, a limit the engine would refuse) starts nothing
// at all: every job is checked first, and the reason is shown instead. Returns the dialog
// shown and the starts (none without a job).
struct RunSyncOutcome {
    QPointer<DialogOverlay> dialog;
    QList<RunStart> starts;
    bool anyStarted() const;
    bool allStarted() const;
};
QCoro::Task<RunSyncOutcome> runSyncAndShowDialog(QPointer<QWidget> context, JobRunner &runner, std::optional<Job> job,
    QList<Job> childJobs = {}, bool withResync = false);

// Closes the "Job started" notice as soon as one of the runs it announced is refused or ends
// failed, so that it never stands over the failure's alert.
void closeWhenARunFails(DialogOverlay *notice, JobRunner &runner, const QList<Job> &jobs);

// The text shown for a job that cannot run.
QString syncJobConfigErrorText(const SyncJobConfigError &error);
// The text shown for a start that was refused: the job database's reason with its path, or
// the engine's words.
QString runRefusalText(const RunStart &start);
