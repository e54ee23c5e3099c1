#pragma once

#include "controller/job_runner.h"

#include <QList>

#include <optional>

class DialogOverlay;
class QWidget;

// Runs a saved job and its child jobs (one per extra destination) with `runner`, in list
// order, and shows the "Job started" notice over the window of `context` once every
// request is issued. A job that cannot run (a broken configuration, a maximum age that is
// no duration) starts nothing at all: every job is checked first, and the reason is
// shown instead. Returns the notice (null without a job or when nothing started).
DialogOverlay *runSyncAndShowDialog(QWidget *context, JobRunner &runner, const std::optional<Job> &job,
    const QList<Job> &childJobs = {}, bool withResync = false);

// Closes the "Job started" notice as soon as one of the runs it announced is refused or ends
// failed, so that it never stands over the failure's alert.
void closeWhenARunFails(DialogOverlay *notice, JobRunner &runner, const QList<Job> &jobs);

// The text shown for a job that cannot run.
QString syncJobConfigErrorText(const SyncJobConfigError &error);
