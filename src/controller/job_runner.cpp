#include "controller/job_runner.h"

#include "controller/api_status_calls.h"
#include "controller/provider/alert_notifier.h"
#include "controller/provider/job_group_registry.h"
#include "controller/rclone_manager.h"
#include "controller/selected_connection.h"
#include "controller/selected_engine_paths.h"
#include "controller/settings_controller.h"
#include "db/database.h"
#include "l10n/localization_notifier.h"
#include "model/bisync_outcome.h"
#include "model/engine_version.h"
#include "model/speed_calculator.h"
#include "util/ansi_parser.h"
#include "util/app_log.h"
#include "util/engine_log_lines.h"
#include "util/fire_and_forget.h"
#include "util/json.h"

#include <QDateTime>
#include <QFile>

#include <QCoroTimer>

#include <algorithm>
#include <cerrno>
#include <cmath>

#ifdef Q_OS_UNIX
#include <signal.h>
#endif

namespace
{

SyncJobConfigError missingColumn(const char *column)
{
    return SyncJobConfigError(
        SyncJobConfigError::Kind::format, QStringLiteral("the job has no '%1'").arg(QLatin1String(column)));
}

const QString &required(const ColumnField<QString> &field, const char *column)
{
    if (!field.value())
        throw missingColumn(column);
    return *field.value();
}

// "HH:MM:SS" of the registry, hours unbounded, as seconds; 0 for anything else.
qint64 secondsOf(const QString &hms)
{
    const QStringList parts = hms.split(QLatin1Char(':'));
    if (parts.size() != 3)
        return 0;
    return parts[0].toLongLong() * 3600 + parts[1].toLongLong() * 60 + parts[2].toLongLong();
}

bool failed(const std::optional<JobStatus> &status)
{
    return status && (!status->success.value_or(false) || !status->error.value_or(QString()).isEmpty());
}

QString localNowText(const QString &format)
{
    return QDateTime::currentDateTime().toString(format);
}

// How a finished bidirectional run ended, from its final status and the log in it.
struct TwoWayEnd {
    bool failed = false;
    BisyncOutcome outcome;
};

TwoWayEnd readTwoWayEnd(const JobGroupInfoPtr &info, bool viaCommandLine)
{
    TwoWayEnd end;
    if (!info || !info->finalStatus)
        return end;
    const JobStatus &status = *info->finalStatus;
    end.failed = failed(status);
    if (status.output && status.output->is_object()) {
        const Json &output = *status.output;
        // The command form answers {"error": bool, "result": log}; sync/bisync {"output": log}.
        end.outcome = BisyncOutcome::read(json::textOrEmpty(output, viaCommandLine ? "result" : "output"));
        if (viaCommandLine)
            if (const auto error = output.find("error"); error != output.end() && error->is_boolean())
                end.failed = end.failed || error->get<bool>();
    }
    if (end.failed && end.outcome.errors.isEmpty()) {
        const QString error = status.error.value_or(QString());
        end.outcome.errors.append(error.isEmpty() ? QStringLiteral("bisync failed") : error);
        if (end.outcome.kind == BisyncOutcome::Kind::none)
            end.outcome.kind = BisyncOutcome::Kind::failed;
    }
    return end;
}

// The pid bisync wrote into its lock file, when that process still lives on this machine.
std::optional<qint64> liveLockHolder(const QString &lockFile)
{
    QFile file(lockFile);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    bool ok = false;
    const qint64 pid = QString::fromLatin1(file.read(32)).trimmed().toLongLong(&ok);
    if (!ok || pid <= 0)
        return std::nullopt;
#ifdef Q_OS_UNIX
    if (::kill(pid_t(pid), 0) == 0 || errno == EPERM)
        return pid;
#endif
    return std::nullopt;
}

// Where a run went, as the job shows it: a local folder as the engine reads it, a remote
// with its path as typed ("walkalias:/bi_b"), never what an alias resolves to.
QString shownEnd(const std::optional<SyncRunPlan> &plan, const Job &job, bool source)
{
    if (plan && (source ? plan->srcLocal : plan->dstLocal))
        return source ? plan->srcFs : plan->dstFs;
    const QString remote = (source ? job.srcRemote : job.dstRemote).valueOr(QString());
    const QString path = (source ? job.srcPath : job.dstPath).valueOr(QString());
    return remote + QLatin1Char(':') + path;
}

// A notice waiting to be shown is kept: runs to several destinations may fail at once,
// and each names its own.
void raiseAlert(AlertNotifier &alert, const QString &message, std::optional<AlertOffer> offer = std::nullopt)
{
    const AlertState waiting = alert.value();
    if (!waiting.show || waiting.message.isEmpty() || (waiting.offer && offer)) {
        alert.showAlert(message, std::move(offer));
        return;
    }
    alert.showAlert(waiting.message + QStringLiteral("\n\n") + message, offer ? std::move(offer) : waiting.offer);
}

} // namespace

JobRunnerEnvironment JobRunnerEnvironment::ofProcess()
{
    JobRunnerEnvironment env;
    env.database = &Database::instance();
    env.watcher = &jobStatusProvider();
    env.settings = [] { return settingsControllerProvider().state(); };
    env.alert = &globalAlertProvider();
    env.fsString
        = [](const QString &remote, const QString &path) { return selectedEngine::makeFsString(remote, path); };
    env.engineVersion = [] {
        const std::optional<ConnectionInfo> selected = SelectedConnection::instance().value();
        return selected ? selected->rcloneVersion() : QString();
    };
    env.records = SyncRunRecords::ofProcess();
    env.log = &jobStateLogProvider();
    env.lockHolder = [](const QString &lockFile) -> std::optional<qint64> {
        const std::optional<ConnectionInfo> selected = SelectedConnection::instance().value();
        // Only the embedded engine's files and processes are this machine's.
        if (!selected || !selected->isInternal())
            return std::nullopt;
        return liveLockHolder(lockFile);
    };
    env.childrenEndedWithEngine = [] { return RcloneManager::instance().childrenEndedWithLostEngine(); };
    env.stopLockHolder = [](qint64 pid) {
#ifdef Q_OS_UNIX
        // As the user's interrupt: bisync removes its lock and notes that the pair needs a
        // resync, which its next run is then offered.
        if (::kill(pid_t(pid), SIGTERM) != 0)
            appLogError(QStringLiteral("Could not stop process %1: %2").arg(pid).arg(qt_error_string(errno)));
#else
        Q_UNUSED(pid);
#endif
    };
    env.engine = [] {
        SyncRunRecord::Engine engine;
        const std::optional<ConnectionInfo> selected = SelectedConnection::instance().value();
        if (selected) {
            engine.address = selected->remoteAddress();
            if (selected->isInternal())
                engine.pid = RcloneManager::instance().enginePid();
        }
        return engine;
    };
    return env;
}

SyncRunPlan SyncRunPlan::of(const Job &job, SyncConfigReader reader,
    const std::function<std::pair<QString, bool>(const QString &, const QString &)> &fsString, bool withResync)
{
    const QString &srcRemote = required(job.srcRemote, "srcRemote");
    const QString &srcPath = required(job.srcPath, "srcPath");
    const QString &dstRemote = required(job.dstRemote, "dstRemote");
    const QString &dstPath = required(job.dstPath, "dstPath");
    const QString &configJson = required(job.configJson, "configJson");

    SyncRunPlan plan;
    plan.options = SyncJobConfig::fromConfigJson(configJson, reader).options.withEngineLimits();
    std::tie(plan.srcFs, plan.srcLocal) = fsString(srcRemote, srcPath);
    std::tie(plan.dstFs, plan.dstLocal) = fsString(dstRemote, dstPath);
    plan.bidirectional = job.type.valueOr(Job::kOneWaySync) == Job::kBidirectionalSync;
    plan.options.resync = plan.bidirectional && (plan.options.resync || withResync);
    plan.options.force = plan.bidirectional && plan.options.force;
    return plan;
}

RunLogResult collectRunResult(const QString &output)
{
    RunLogResult result;
    const EngineLogLines log = readEngineLogLines(output, OnMalformedLine::stop);
    result.error = log.malformed;
    for (const Json &line : log.objects) {
        const auto level = line.find("level");
        if (level == line.end() || !level->is_string() || level->get_ref<const std::string &>() != "error")
            continue;
        const auto msg = line.find("msg");
        result.details.append(msg != line.end() && msg->is_string()
                ? QString::fromStdString(msg->get_ref<const std::string &>())
                : QString());
        result.error = true;
    }
    return result;
}

JobRunner::JobRunner(JobRunnerEnvironment environment, QObject *parent)
    : QObject(parent)
    , m_environment(std::move(environment))
{
}

void JobRunner::checkRunnable(const QList<Job> &jobs) const
{
    for (const Job &job : jobs)
        planOf(job);
}

SyncRunPlan JobRunner::planOf(const Job &job, bool withResync, bool withForce) const
{
    SyncRunPlan plan = SyncRunPlan::of(job, SyncConfigReader::runner, m_environment.fsString, withResync);
    if (plan.bidirectional) {
        plan.options.force = plan.options.force || withForce;
        const QString version = m_environment.engineVersion ? m_environment.engineVersion() : QString();
        // Unknown engines too: the command line honours the limit on every version.
        plan.viaCommandLine = !bisyncRcHonoursMaxDelete(version);
    }
    return plan;
}

bool JobRunner::runSync(const std::optional<Job> &job, bool withResync, bool withForce)
{
    if (!job)
        return false;
    SyncRunPlan plan = planOf(*job, withResync, withForce);
    fireAndForget(startRun(*job, std::move(plan)), QStringLiteral("runSync"));
    return true;
}

QCoro::Task<RunStart> JobRunner::startRun(Job job, SyncRunPlan plan)
{
    QPointer<JobRunner> self(this);
    const JobRunnerEnvironment env = m_environment;
    RunStart out;
    out.jobId = job.id.valueOr(-1);
    appLogDebug(QStringLiteral("srcFs = ") + plan.srcFs);
    appLogDebug(QStringLiteral("dstFs = ") + plan.dstFs);
    appLogDebug(
        QStringLiteral("createEmptySrcDirs = ") + QLatin1String(plan.options.createEmptyDir ? "true" : "false"));

    // The row first: a run that no row records could be neither followed nor stopped, and a
    // second Run would start a second sync onto the same destination.
    History row;
    row.jobId = out.jobId;
    row.startTime = localNowText(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    row.status = QStringLiteral("running");
    try {
        out.historyId = co_await History::insert(*env.database, row);
    } catch (const DatabaseError &e) {
        out.refusal = e.text();
    }
    if (out.historyId < 0) {
        out.databaseRefused = true;
        appLogError(
            QStringLiteral("runSync - the run was not started: the job database cannot be written: ") + out.refusal);
        if (self)
            Q_EMIT self->runRefused(out.jobId);
        co_return out;
    }
    row.id = out.historyId;

    API::JobStart answer;
    if (plan.viaCommandLine) {
        API::CoreCommandRequest request;
        request.srcFs = plan.srcFs;
        request.dstFs = plan.dstFs;
        request.options = plan.options;
        const QString version = env.engineVersion ? env.engineVersion() : QString();
        // The command line of bisync before 1.64 refuses the flag and fails every run.
        if (!bisyncKnowsCreateEmptySrcDirs(version))
            request.options.createEmptyDir = false;
        // The command's own engine reads the configuration from the environment unless told.
        if (mayAnswerConfigPaths(version))
            request.configPath = co_await API::getConfigPath();
        request.bidirectional = true;
        request.maxDelete = API::kBisyncMaxDelete;
        request.statsAtEnd = true;
        QStringList arguments = API::coreCommandArguments(request);
        answer = co_await API::bisyncCommand(std::move(arguments));
    } else if (plan.bidirectional) {
        answer = co_await API::syncBisync(plan.srcFs, plan.dstFs, plan.options);
    } else {
        answer = co_await API::syncSync(plan.srcFs, plan.dstFs, plan.options);
    }
    appLogDebug(QString::number(answer.jobId));
    if (answer.jobId < 0) {
        out.refusal = answer.error;
        row.status = QStringLiteral("error");
        row.elapsedTime = 0;
        row.numBytes = 0;
        row.numFiles = 0;
        co_await closeRow(env, row);
        if (self)
            Q_EMIT self->runRefused(out.jobId);
        co_return out;
    }
    out.engineJobId = answer.jobId;
    if (env.records) {
        SyncRunRecord record;
        record.historyId = out.historyId;
        record.jobId = out.jobId;
        record.engineJobId = out.engineJobId;
        if (env.engine)
            record.engine = env.engine();
        record.database = env.database->filePath();
        env.records->add(record);
    }
    if (!self)
        co_return out;
    ++m_live[out.jobId];
    Q_EMIT runStarted(out.jobId, out.engineJobId, out.historyId);
    std::optional<SyncRunPlan> values = std::move(plan);
    co_await follow(std::move(job), std::move(values), out.engineJobId, out.historyId);
    co_return out;
}

QCoro::Task<> JobRunner::adoptRun(Job job, qint64 engineJobId, qint64 historyId)
{
    appLogInfo(QStringLiteral("Following run %1 of job %2 again: its engine job %3 still runs")
                   .arg(historyId)
                   .arg(job.id.valueOr(-1))
                   .arg(engineJobId));
    std::optional<SyncRunPlan> unknown;
    co_await follow(std::move(job), std::move(unknown), engineJobId, historyId);
}

QCoro::Task<> JobRunner::follow(Job job, std::optional<SyncRunPlan> plan, qint64 engineJobId, qint64 historyId)
{
    QPointer<JobRunner> self(this);
    const SettingsStatePtr settings = m_environment.settings ? m_environment.settings() : nullptr;
    const bool visible = settings ? settings->showSyncJobs : true;
    QPointer<JobStatusNotifier> watcher = m_environment.watcher;
    if (!watcher)
        co_return;
    JobFetchOptions options;
    options.jobGroupVisible = visible;
    options.onJobFinished = [self, env = m_environment, job, plan, engineJobId, historyId](JobGroupInfoPtr info) {
        return finish(self, env, job, plan, engineJobId, historyId, std::move(info));
    };
    QString srcFs;
    QString dstFs;
    bool dstLocal = false;
    if (plan) {
        srcFs = plan->srcFs;
        dstFs = plan->dstFs;
        dstLocal = plan->dstLocal;
    } else if (m_environment.fsString) {
        srcFs = m_environment.fsString(job.srcRemote.valueOr(QString()), job.srcPath.valueOr(QString())).first;
        std::tie(dstFs, dstLocal)
            = m_environment.fsString(job.dstRemote.valueOr(QString()), job.dstPath.valueOr(QString()));
    }
    const QStringList paths { dstLocal ? QStringLiteral("/:") + dstFs : dstFs };
    // The group is registered before the hand-over first suspends, so the job manager's id
    // is recorded on it below.
    QCoro::Task<> handOver = watcher->addJobStatusFetch(engineJobId, paths, dstFs, JobGroupType::sync, srcFs, options);
    if (job.id.valueOr(-1) >= 0)
        watcher->jobGroups().setJobGroupJobManagerJobId(jobGroupName(engineJobId), *job.id.value());
    co_await std::move(handOver);
}

QCoro::Task<bool> JobRunner::closeRow(JobRunnerEnvironment environment, History row)
{
    const qint64 historyId = row.id.valueOr(-1);
    for (qsizetype attempt = 0;; ++attempt) {
        QString failure;
        try {
            co_await History::update(*environment.database, row);
        } catch (const DatabaseError &e) {
            failure = e.text();
        }
        if (failure.isEmpty()) {
            if (environment.records)
                environment.records->remove(historyId);
            co_return true;
        }
        appLogError(QStringLiteral("Failed to close run %1 as \"%2\" - Error: %3")
                        .arg(historyId)
                        .arg(row.status.valueOr(QString()), failure));
        if (attempt == 0 && environment.records)
            environment.records->setClosedRow(historyId, row);
        if (attempt >= environment.closeRetryDelays.size())
            co_return false;
        co_await QCoro::sleepFor(environment.closeRetryDelays.at(attempt));
    }
}

QCoro::Task<> JobRunner::finish(QPointer<JobRunner> self, JobRunnerEnvironment environment, Job job,
    std::optional<SyncRunPlan> plan, qint64 engineJobId, qint64 historyId, JobGroupInfoPtr info)
{
    const qint64 jobId = job.id.valueOr(-1);
    // A two-way run's final status names only its last error, and the command form's says
    // success for a command that failed: its log says how it ended.
    TwoWayEnd twoWay;
    History::RunNotes notes;
    if (plan && plan->bidirectional) {
        // The command line's run is a process of its own beside its engine: when the engine is
        // gone, or no longer knows it, the run ended only if its process went with the engine.
        if (plan->viaCommandLine && info && info->finalStatus && (info->engineGone || info->outcomeUnknown)) {
            const bool ended
                = info->engineGone && environment.childrenEndedWithEngine && environment.childrenEndedWithEngine();
            notes.end = ended ? History::RunEnd::stoppedWithEngine : History::RunEnd::unknown;
            const auto texts = localizationProvider().value();
            info->finalStatus->success = false;
            info->finalStatus->error = ended ? texts->twoWayStoppedWithEngine() : texts->twoWayEndUnknown();
        }
        twoWay = readTwoWayEnd(info, plan->viaCommandLine);
        if (twoWay.failed && info && info->finalStatus) {
            // What the transfer monitor shows of the job.
            info->finalStatus->success = false;
            info->finalStatus->error = twoWay.outcome.reason();
        }
        if (info && !twoWay.outcome.changedOnBoth.isEmpty())
            info->note = changedOnBothNote(twoWay.outcome.changedOnBoth);
        // The command line's engine is a process of its own: the run's group holds none of
        // its transfers, and the transfer monitor would show the run as having moved nothing.
        if (plan->viaCommandLine && info) {
            if (twoWay.outcome.bytes)
                info->totalBytes = info->bytes = *twoWay.outcome.bytes;
            if (twoWay.outcome.files)
                info->transfers = info->totalTransfers = *twoWay.outcome.files;
        }
    }

    std::optional<History> stored;
    try {
        stored = co_await History::getHistory(*environment.database, historyId);
    } catch (const DatabaseError &e) {
        appLogError(QStringLiteral("Failed to read run %1 - Error: %2").arg(historyId).arg(e.text()));
        // Closed from what is known of it, as soon as the database takes it again.
        History known;
        known.id = historyId;
        known.jobId = jobId;
        stored = known;
    }
    History row;
    const bool runFailed = (info && (info->errors >= 1 || failed(info->finalStatus))) || twoWay.failed;
    if (stored) {
        row = *stored;
        qint64 elapsed = 0;
        qint64 bytes = 0;
        qint64 files = 0;
        // The watcher refreshed the group's counters with the engine's last statistics
        // before it called this.
        if (info) {
            elapsed = secondsOf(formatTransferTime(info->transferTime));
            // What arrived, not what the engine planned: a run cut short or refused by its
            // destination moved less, down to nothing.
            bytes = info->bytes;
            files = info->transfers;
        }
        // The command line's engine is a process of its own: its counters are in its log.
        if (plan && plan->viaCommandLine) {
            bytes = twoWay.outcome.bytes.value_or(bytes);
            files = twoWay.outcome.files.value_or(files);
        }
        // Engines before 1.64 never fill the transfer time; the job's own run time is
        // the run's time then.
        if (elapsed == 0 && info && info->finalStatus && info->finalStatus->duration)
            elapsed = qint64(std::floor(*info->finalStatus->duration));
        // A run cut off with its engine has no run time from it: it ran from its start
        // until its end was seen.
        if (elapsed == 0 && info && !(info->finalStatus && info->finalStatus->duration) && info->startTime.isValid())
            elapsed = std::max<qint64>(0, info->startTime.secsTo(SpeedCalculator::processClock()()));
        // A job-level failure (missing source, bisync abort) leaves the error count at 0
        // and shows only in the job's final status.
        row.elapsedTime = elapsed;
        row.status = runFailed ? QStringLiteral("error") : QStringLiteral("completed");
        row.numBytes = bytes;
        row.numFiles = files;
        notes.changedOnBoth = twoWay.outcome.changedOnBoth;
        row.setRunNotes(notes);
        // Not awaited to its end: the retries may take minutes, and the watcher waits for
        // this callback before it publishes the job's folders.
        fireAndForget(closeRow(environment, row), QStringLiteral("closeRow"));
    } else if (environment.records) {
        environment.records->remove(historyId);
    }

    if (jobId >= 0) {
        Job stamp;
        stamp.id = jobId;
        stamp.lastExecution = localNowText(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        try {
            co_await Job::update(*environment.database, stamp);
        } catch (const DatabaseError &e) {
            appLogError(
                QStringLiteral("Failed to stamp the last execution of job %1 - Error: %2").arg(jobId).arg(e.text()));
        }
    }

    if (self) {
        auto live = self->m_live.find(jobId);
        if (live != self->m_live.end() && --live.value() <= 0)
            self->m_live.erase(live);
    }
    if (runFailed)
        tellFailure(self, environment, job, plan, info, twoWay.outcome, notes.end);
    if (self)
        Q_EMIT self->runFinished(jobId, engineJobId, stored ? row : History());
}

void JobRunner::tellFailure(QPointer<JobRunner> self, const JobRunnerEnvironment &environment, const Job &job,
    const std::optional<SyncRunPlan> &plan, const JobGroupInfoPtr &info, const BisyncOutcome &outcome,
    History::RunEnd end)
{
    const auto texts = localizationProvider().value();
    const QString destination = shownEnd(plan, job, false);
    const bool twoWay = plan && plan->bidirectional;
    QString reason;
    if (twoWay)
        reason = outcome.reason();
    if (reason.isEmpty() && info && info->finalStatus)
        reason = info->finalStatus->error.value_or(QString());
    if (reason.isEmpty() && info)
        reason = info->lastError;
    if (reason.isEmpty())
        reason = info && info->errors > 0 ? QStringLiteral("%1 errors").arg(info->errors) : QStringLiteral("failed");
    // A run whose end nobody saw is not said to have failed.
    const QString failure = end == History::RunEnd::unknown ? destination + QStringLiteral(": ") + reason
                                                            : texts->runFailedFor(destination, reason);
    if (environment.log)
        addJobStateLog(
            *environment.log, QStringLiteral("ERROR"), QStringLiteral("Sync"), OperationStatus::failed, failure);
    appLogError(QStringLiteral("runSync - ") + failure);
    // A run the user stopped ended as asked: the Log says so, no notice.
    const bool stopped
        = info && info->finalStatus && info->finalStatus->error.value_or(QString()) == JobStatus::stoppedError();
    if (!environment.alert || stopped)
        return;
    AlertNotifier &alert = *environment.alert;
    if (!twoWay) {
        raiseAlert(alert, failure);
        return;
    }
    const auto rerun = [self, job](bool resync, bool force) {
        if (!self)
            return;
        try {
            self->runSync(job, resync, force);
        } catch (const SyncJobConfigError &e) {
            appLogError(QStringLiteral("runSync - Error: ") + e.text());
        }
    };
    switch (outcome.kind) {
    case BisyncOutcome::Kind::safetyAbort: {
        // Nothing changed and the listings stand: a resync here would bring back the files
        // deleted on purpose and replace newer edits. The engine counts the deletions made ON
        // the side it names since the last run; force carries them to the other side.
        const bool deletedOnSource = outcome.side == 1;
        const QString deletedOn = shownEnd(plan, job, deletedOnSource);
        const QString forcedOn = shownEnd(plan, job, !deletedOnSource);
        raiseAlert(alert,
            texts->bisyncSafetyAbort(outcome.deletes, outcome.total, outcome.limitPercent, deletedOn, forcedOn),
            AlertOffer { texts->runWithForceDeleting(outcome.deletes, forcedOn), [rerun] { rerun(false, true); } });
        return;
    }
    case BisyncOutcome::Kind::resyncNeeded:
        raiseAlert(alert, failure, AlertOffer { texts->runWithResync(), [rerun] { rerun(true, false); } });
        return;
    case BisyncOutcome::Kind::locked: {
        // A lock belongs to a run still going as long as its process lives: a run of this
        // job followed here, or the command's own engine, which goes on alone when the
        // engine that started it is gone.
        if (const std::optional<qint64> holder
            = environment.lockHolder ? environment.lockHolder(outcome.lockFile) : std::nullopt) {
            std::optional<AlertOffer> stop;
            if (environment.stopLockHolder)
                stop = AlertOffer { texts->stopProcess(*holder),
                    [stopper = environment.stopLockHolder, pid = *holder] { stopper(pid); } };
            raiseAlert(alert, texts->bisyncLockHeld(outcome.lockFile, *holder), std::move(stop));
            return;
        }
        const qint64 jobId = job.id.valueOr(-1);
        // Only a lock file is removed, whatever else the answer might name.
        if (!self || self->m_live.contains(jobId) || !outcome.lockFile.endsWith(QLatin1String(".lck"))) {
            raiseAlert(alert, failure);
            return;
        }
        const JobRunnerEnvironment env = environment;
        const QString lockFile = outcome.lockFile;
        raiseAlert(alert, texts->bisyncLocked(lockFile),
            AlertOffer { texts->removeLockAndRun(), [=] {
                            fireAndForget(removeLockAndRun(self, env, job, lockFile, destination),
                                QStringLiteral("removeLockAndRun"));
                        } });
        return;
    }
    case BisyncOutcome::Kind::none:
    case BisyncOutcome::Kind::failed: raiseAlert(alert, failure);
    }
}

QCoro::Task<> JobRunner::removeLockAndRun(
    QPointer<JobRunner> self, JobRunnerEnvironment environment, Job job, QString lockFile, QString destination)
{
    // Asked again at the press: a run may have started since the notice came up.
    if (!self || self->m_live.contains(job.id.valueOr(-1)))
        co_return;
    // The lock is a file on the engine's host: its folder as the fs, its name as the remote.
    const qsizetype cut = std::max(lockFile.lastIndexOf(QLatin1Char('/')), lockFile.lastIndexOf(QLatin1Char('\\')));
    const QString folder = cut > 0 ? lockFile.left(cut) : lockFile.left(cut + 1);
    const QString failure = co_await API::deleteFileAndWait(folder, lockFile.mid(cut + 1));
    if (!failure.isEmpty()) {
        if (environment.alert)
            raiseAlert(*environment.alert, localizationProvider().value()->runFailedFor(destination, failure));
        co_return;
    }
    if (!self)
        co_return;
    try {
        self->runSync(job);
    } catch (const SyncJobConfigError &e) {
        appLogError(QStringLiteral("runSync - Error: ") + e.text());
    }
}

JobRunner &jobRunner()
{
    static JobRunner *runner = new JobRunner(JobRunnerEnvironment::ofProcess());
    return *runner;
}
