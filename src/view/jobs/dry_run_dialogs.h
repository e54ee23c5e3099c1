#pragma once

#include "controller/dry_run.h"

#include <QList>
#include <QStringList>

#include <QCoroTask>

#include <functional>
#include <optional>

class DialogOverlay;
class QWidget;

// Dry-runs a job and its child jobs and shows what they would do, over the window of
// `context`: a progress dialog with Cancel while the jobs run one after another, then one
// report for all jobs, or the log of the first job that reports an error, or the reason
// a job could not run. Completes when the dry run has ended; nothing without a job.
QCoro::Task<DryRunOutcome> dryRunSync(
    QWidget *context, std::optional<Job> job, QList<Job> childJobs, DryRunEnvironment environment);
// The same on the selected engine, in the colours of the current theme.
QCoro::Task<DryRunOutcome> dryRunSync(QWidget *context, std::optional<Job> job, QList<Job> childJobs);

// The progress dialog's body: its title names the parent job's kind; Cancel calls
// `onCancel`.
QWidget *buildDryRunProgressDialog(const Job &parent, std::function<void()> onCancel);

// The report: one block per result, naming the destination of the setup at its place.
DialogOverlay *showCombinedDryRunResultDialog(
    QWidget *context, const QList<DryRunResult> &results, const QList<SyncRunPlan> &setups);

// One job's log, coloured.
DialogOverlay *showDryRunDetails(QWidget *context, const QStringList &logDetails);

// The lines of one report block (without the "See details" link).
QStringList dryRunReportLines(const DryRunResult &result, const QString &dstFs);
