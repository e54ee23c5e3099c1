#pragma once

#include "controller/job_runner.h"
#include "model/engine_version.h"
#include "util/ansi_parser.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

// Everything a dry run reads of the rest of the process; tests give their own.
struct DryRunEnvironment {
    // (fs string, local flag) of a job's endpoint on the engine the run goes to.
    std::function<std::pair<QString, bool>(const QString &remote, const QString &path)> fsString;
    // The engine's version text ("v1.60.1-DEV"); empty when it cannot be told.
    std::function<QCoro::Task<QString>()> engineVersion;
    bool darkTheme = false;
    // Told before job `index` (0 the parent) is sent (tests).
    std::function<void(int index)> jobStarting;

    // The selected engine; the engine's own version answer.
    static DryRunEnvironment ofProcess(bool darkTheme);
};

// What one job's dry-run log says.
struct DryRunResult {
    bool error = false; // a line of level "error", or a part that is no JSON
    qint64 bytes = 0;
    qint64 transfers = 0;
    qint64 totalFiles = 0;
    qint64 deletedDirs = 0;
    qint64 deletes = 0;
    double elapsedTime = 0;
    QStringList logDetails; // every line's "msg", after its file's name when it names one, in log order
    QList<AnsiSpan> spans; // the messages styled, each followed by a line break
};

// Reads the engine's JSON log of a dry run; the counters come from the last "stats".
DryRunResult collectDryRunResult(const QString &output, bool darkTheme);

// The setup of one job's dry run: its endpoints and the dry run's own reading of its
// configuration. Throws SyncJobConfigError as SyncRunPlan::of.
SyncRunPlan prepareSyncSetup(
    const Job &job, const std::function<std::pair<QString, bool>(const QString &, const QString &)> &fsString);

// The styled log of one job's messages, each followed by a line break.
QList<AnsiSpan> styledLog(const QStringList &messages, bool darkTheme);

// How a dry run of a job group ended.
struct DryRunOutcome {
    enum class End {
        report, // every job ran without an error: results and setups, in job order
        errorLog, // a job's log reported an error: `errorResult` holds that log
        failure, // a job could not be run or its command failed: `failureText`
        cancelled, // nothing is shown
    };
    End end = End::report;
    QList<DryRunResult> results;
    QList<SyncRunPlan> setups;
    DryRunResult errorResult;
    QString failureText;
    std::optional<SyncJobConfigError> configError; // for `failure`: the job could not run
    // The jobs whose command was sent, in order.
    int commandsSent = 0;
};

// One dry run of a job and its child jobs, one after another through the engine's
// command endpoint with "--dry-run": nothing changes on the storage. The first job whose
// log reports an error, or that cannot run, ends it. cancel() stops it at once for the
// caller; the command under way still finishes on the engine and its output is dropped,
// and no further job is sent.
class DryRunSession : public QObject
{
    Q_OBJECT
public:
    explicit DryRunSession(DryRunEnvironment environment, QObject *parent = nullptr);

    QCoro::Task<DryRunOutcome> run(Job job, QList<Job> children);
    void cancel();
    bool isCancelled() const { return *m_cancelled; }

private:
    DryRunEnvironment m_environment;
    std::shared_ptr<bool> m_cancelled = std::make_shared<bool>(false);
};
