#include "controller/file_operation.h"

#include "controller/api_job_calls.h"
#include "controller/api_listing.h"
#include "controller/api_object_calls.h"
#include "controller/failed_transfer_cleanup.h"
#include "controller/fetch_remote_list.h"
#include "controller/file_job_queue.h"
#include "controller/provider/engine_state_notifier.h"
#include "controller/rclone_manager.h"
#include "controller/selected_connection.h"
#include "controller/settings_controller.h"
#include "l10n/localization_notifier.h"
#include "util/app_log.h"
#include "util/engine_paths.h"
#include "util/fire_and_forget.h"

#include <QFileInfo>
#include <QHostAddress>
#include <QUrl>

#include <QCoroSignal>
#include <QCoroTimer>

#include <chrono>
#include <exception>
#include <vector>

#include <l10n/app_localizations.h>

namespace
{

// An engine address as the client posts to it; a bare "host:port" is read as http.
QUrl engineUrl(const QString &address)
{
    const QString text = address.trimmed();
    return QUrl(text.contains(QLatin1String("://")) ? text : QStringLiteral("http://") + text);
}

using Environment = std::shared_ptr<const FileOperationEnvironment>;
using Outcome = FileOperationResult::Outcome;

std::optional<ConnectionInfo> connectionOf(const Environment &env)
{
    return env->connection ? env->connection() : std::nullopt;
}

// The engine host's OS, as the engine reported it; never this machine's. Empty when
// nothing is selected.
QString engineOsOf(const Environment &env)
{
    const std::optional<ConnectionInfo> connection = connectionOf(env);
    return connection ? connection->os() : QString();
}

QString engineAddressOf(const Environment &env)
{
    const std::optional<ConnectionInfo> connection = connectionOf(env);
    return connection ? connection->remoteAddress() : QString();
}

bool windowsEngine(const Environment &env)
{
    return engineOsOf(env) == QLatin1String("windows");
}

SettingsStatePtr settingsOf(const Environment &env)
{
    SettingsStatePtr settings = env->settings ? env->settings() : nullptr;
    return settings ? settings : std::make_shared<const SettingsState>();
}

QString remoteOf(const FileItem &item)
{
    return item.Remote.value_or(QString());
}

// The single "fs" text of a whole-folder job: a local root followed directly by the path,
// any other remote by ":" and the path.
QString fsString(const QString &remote, const QString &path)
{
    return enginePaths::isLocalFs(remote) ? remote + path : remote + QLatin1Char(':') + path;
}

// A folder to reload, as the tab views read it: the remote unchanged (also a local root),
// ":" and the folder's path.
QString finishedPath(const QString &remote, const QString &path)
{
    return remote + QLatin1Char(':') + path;
}

QString parentPathOf(const FileItem &item)
{
    return item.Parent ? item.Parent->Path : QString();
}

QString joinPath(const QString &folder, const QString &name)
{
    return folder.isEmpty() ? name : folder + QLatin1Char('/') + name;
}

bool isBucketType(const QString &type)
{
    return type == QLatin1String("s3") || type == QLatin1String("swift");
}

// One hand-over to the watcher. Built before the co_await that passes it, by name: GCC 12
// destroys temporaries of a co_await expression twice (a conditional or braced argument
// above all), so the coroutines here await only calls on named values.
struct HandOver {
    qint64 jobId = -1;
    QStringList paths;
    QString dstRemote;
    JobGroupType type = JobGroupType::copy;
    QString srcRemote;
    JobFetchOptions options;
};

HandOver handOverOf(qint64 jobId, QStringList paths, QString dstRemote, JobGroupType type, QString srcRemote,
    QString dstPath, QString srcPath, JobFinishedCallback onJobFinished = {})
{
    HandOver out;
    out.jobId = jobId;
    out.paths = std::move(paths);
    out.dstRemote = std::move(dstRemote);
    out.type = type;
    out.srcRemote = std::move(srcRemote);
    out.options.dstPath = std::move(dstPath);
    out.options.srcPath = std::move(srcPath);
    out.options.onJobFinished = std::move(onJobFinished);
    return out;
}

QCoro::Task<> handOver(Environment env, HandOver h)
{
    QPointer<JobStatusNotifier> watcher = env->watcher;
    if (!watcher)
        co_return;
    co_await watcher->addJobStatusFetch(h.jobId, h.paths, h.dstRemote, h.type, h.srcRemote, h.options);
}

// The completion step of a folder move or of a folder rename on a bucket remote: the
// source folder goes only after a move that succeeded (a failed one keeps all it still
// holds), and only while it is still there (a move within one local disk renames the whole
// folder, and "sync/move" removes the emptied folders itself). rmdir removes only an empty
// folder, so a move that left files behind keeps them.
QCoro::Task<> removeMovedFolder(QString fs, QString path, QString logLine, JobGroupInfoPtr info)
{
    if (!logLine.isEmpty())
        appLogDebug(logLine);
    if (!info || !info->finishedWithSuccess()) {
        appLogDebug(QStringLiteral("The source folder %1 stays: its move did not succeed").arg(path));
        co_return;
    }
    const API::ObjectStat source = co_await API::statObject(fs, path);
    if (!source.answered || !source.exists || !source.isDir)
        co_return;
    co_await API::deleteEmptyDirectoryJob(std::move(fs), std::move(path));
}

JobFinishedCallback removeFolderWhenDone(const std::pair<QString, QString> &fsPath, QString logLine = {})
{
    return [fs = fsPath.first, path = fsPath.second, logLine = std::move(logLine)](
               JobGroupInfoPtr info) { return removeMovedFolder(fs, path, logLine, std::move(info)); };
}

// Waits for every started request's task in the items' order; the tasks already run side
// by side, each handing its own job over as its answer arrives.
QCoro::Task<FileOperationResult> collect(std::vector<QCoro::Task<qint64>> pending)
{
    FileOperationResult result;
    result.jobIds.reserve(qsizetype(pending.size()));
    for (QCoro::Task<qint64> &task : pending) {
        qint64 jobId = -1;
        try {
            jobId = co_await std::move(task);
        } catch (const std::exception &e) {
            appLogError(QStringLiteral("FileOperation - Error: ") + QString::fromUtf8(e.what()));
        }
        result.jobIds.append(jobId);
    }
    co_return result;
}

// Starts the request of item i and hands its job over when it answers.
using StartRequest = std::function<QCoro::Task<qint64>(qsizetype i)>;

// Starts `count` requests in order, letting the event loop run between batches, and waits
// for them all. Starting one costs this thread a few tenths of a millisecond (its body,
// log lines and job-state row), so a thousand at once would hold the window still for a
// third of a second. Yielding is no wait for an answer: the requests still go out one
// after another, as fast as the loop allows.
QCoro::Task<FileOperationResult> issueAll(qsizetype count, StartRequest start)
{
    constexpr qsizetype kBatch = 16;
    constexpr std::chrono::milliseconds kYield { 0 };
    std::vector<QCoro::Task<qint64>> pending;
    pending.reserve(size_t(count));
    for (qsizetype i = 0; i < count; ++i) {
        if (i > 0 && i % kBatch == 0)
            co_await QCoro::sleepFor(kYield);
        pending.push_back(start(i));
    }
    co_return co_await collect(std::move(pending));
}

FileOperationResult withOutcome(Outcome outcome)
{
    FileOperationResult result;
    result.outcome = outcome;
    return result;
}

// Leaves out what must never be deleted, moved or renamed, and says so in the log.
FileItemList withoutRoots(const FileItemList &items, const char *operation)
{
    FileItemList kept;
    kept.reserve(items.size());
    for (const FileItemPtr &item : items) {
        if (!item)
            continue;
        if (FileOperation::isListedRoot(*item)) {
            appLogWarning(QStringLiteral("%1: the root \"%2\" of %3 is left out")
                              .arg(QLatin1String(operation), item->Name, remoteOf(*item)));
            continue;
        }
        kept.append(item);
    }
    return kept;
}

// A default folder counts only when it names an existing folder of this machine.
QString existingFolder(const QString &folder)
{
    return !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : QString();
}

void tell(const Environment &env, const QString &message)
{
    appLogInfo(message);
    if (env->prompts.showMessage)
        env->prompts.showMessage(message);
}

// One item of a transfer and where it lands: the name it takes in the target folder, and
// whether it may replace an entry of that name there (only what the user agreed to).
struct Landing {
    FileItemPtr item;
    QString name;
    API::ExistingEntries existing = API::ExistingEntries::keep;
};

// One job of an operation, planned before its request goes out, so that a job that waits
// for a place on its remote shows what it is.
struct PlannedJob {
    std::function<QCoro::Task<API::JobStart>()> request;
    HandOver handOver; // its jobId comes with the answer
    // Asked with the answer: whether a started job is handed over (a setting may have
    // changed while it waited). None: always.
    std::function<bool()> followed;
    // Told every answer (h.jobId set, -1 for a failed start) before the hand-over: what
    // needs the job id.
    std::function<void(HandOver &h)> answered;
    // The remote whose place the job takes; empty: it starts at once.
    QString placeOn;
    // What a copy or move writes: its end looks at what a failure left there, and an item
    // that never started gets a Completed row of its own.
    std::optional<TransferLanding> landing;
    qint64 itemSize = -1; // the item's size as listed; -1 for a folder
};

bool isLocalSide(const Environment &env, const QString &remote)
{
    return remote.isEmpty() || enginePaths::isLocalFs(remote)
        || (env->remoteItem && env->remoteItem(remote).type == QLatin1String("local"));
}

// The remote whose connections a job between `srcRemote` and `dstRemote` opens: the
// destination unless it is this machine's disk, else the source; none between local folders.
QString placeOf(const Environment &env, const QString &srcRemote, const QString &dstRemote)
{
    if (!isLocalSide(env, dstRemote))
        return dstRemote;
    if (!isLocalSide(env, srcRemote))
        return srcRemote;
    return {};
}

JobGroupRegistration queuedRowOf(const HandOver &h)
{
    JobGroupRegistration shown;
    shown.srcRemote = h.srcRemote;
    shown.srcPath = h.options.srcPath;
    shown.dstRemote = h.dstRemote;
    shown.dstPath = h.options.dstPath;
    shown.jobGroupType = h.type;
    shown.startTime = SpeedCalculator::processClock()();
    shown.visible = h.options.jobGroupVisible;
    return shown;
}

// The group a row of an unstarted job shows: its queued row's, else one registered now; one
// of its own where no watcher keeps groups.
QCoro::Task<JobGroupInfoPtr> unstartedRowGroup(QPointer<JobStatusNotifier> watcher, HandOver handOver, QString group)
{
    if (watcher)
        if (JobGroupInfoPtr info = watcher->jobGroups().getJobGroupInfo(group))
            co_return info;
    JobGroupRegistration shown = queuedRowOf(handOver);
    shown.groupName = group;
    if (!watcher) {
        auto info = std::make_shared<JobGroupInfo>();
        static_cast<JobGroupRegistration &>(*info) = std::move(shown);
        co_return info;
    }
    co_await watcher->jobGroups().addJobGroupInfo(std::move(shown));
    co_return watcher ? watcher->jobGroups().getJobGroupInfo(group) : nullptr;
}

// Gives an item that never became an engine job a Completed row naming it (by its source,
// as the engine names a transfer) with the reason, so that the user knows what to transfer
// again: a queued job keeps the id of its queued row, one that did not wait takes an id of
// that series.
QCoro::Task<> rowForUnstarted(Environment env, PlannedJob job, qint64 queuedId, QString reason)
{
    const QPointer<CoreTransferredNotifier> completed = env->completed;
    if (!completed || !job.landing)
        co_return;
    const qint64 rowId = FileJobQueue::isQueuedId(queuedId) ? queuedId : FileJobQueue::newRowId();
    const JobGroupInfoPtr info = co_await unstartedRowGroup(env->watcher, job.handOver, jobGroupName(rowId));
    if (!info || !completed)
        co_return;
    JobStatus status;
    status.id = rowId;
    status.finished = true;
    status.success = false;
    status.error = reason;
    info->finalStatus = status;
    const TransferLanding &landing = *job.landing;
    TransferredItem item;
    item.name = enginePaths::getFsPath(landing.srcRemote, landing.srcPath, engineOsOf(env)).second;
    if (job.itemSize >= 0)
        item.size = job.itemSize;
    item.bytes = 0;
    item.checked = false;
    item.error = reason;
    item.group = jobGroupName(rowId);
    appLogWarning(QStringLiteral("%1 was not transferred: %2").arg(*item.name, reason));
    completed->endWithoutEngine(rowId, info, { item });
}

FailedTransferCleanup::Services cleanupServicesOf(const Environment &env)
{
    FailedTransferCleanup::Services services;
    services.connection = env->connection;
    services.completed = env->completed;
    services.engineAnswersAgain = env->engineAnswersAgain;
    services.jobStateLog = env->jobStateLog;
    return services;
}

// A job that ended with its engine lists the files that were moving; one that had not been
// seen moving its file yet, or one a new engine did not know (its start was answered as
// the old one went), is named by its landing, so that no item goes unnamed.
void nameTheUnfinished(
    const Environment &env, const TransferLanding &landing, qint64 jobId, const JobGroupInfoPtr &info)
{
    const QPointer<CoreTransferredNotifier> completed = env->completed;
    if (!completed)
        return;
    if (const TransferredJob *row = completed->row(jobId); row && row->errorCount() > 0)
        return;
    TransferredItem item;
    item.name = enginePaths::getFsPath(landing.srcRemote, landing.srcPath, engineOsOf(env)).second;
    item.checked = false;
    item.error = info->finalStatus ? info->finalStatus->error.value_or(QString()) : QString();
    if (item.error->isEmpty())
        item.error = QStringLiteral("its outcome is unknown");
    item.group = jobGroupName(jobId);
    completed->endWithoutEngine(jobId, info, { item });
}

// The end of a copy or move: after a failure, what it left is looked at before the
// operation's own step and the reload; after the loss of its engine that waits for the
// next engine, beside the reload, so that the other jobs of the lost engine end meanwhile.
QCoro::Task<> endOfLanding(
    Environment env, TransferLanding landing, qint64 jobId, JobFinishedCallback next, JobGroupInfoPtr info)
{
    if (info && FailedTransferCleanup::endedInError(*info)) {
        const FailedTransferCleanup::Services services = cleanupServicesOf(env);
        if (info->engineGone) {
            // Started first: it takes what the row lists as the job's own transfers at once,
            // before the row names the file for the user.
            fireAndForget(FailedTransferCleanup::afterJob(services, landing, jobId, info),
                QStringLiteral("FailedTransferCleanup"));
            nameTheUnfinished(env, landing, jobId, info);
        } else {
            QCoro::Task<CleanupOutcome> cleanup = FailedTransferCleanup::afterJob(services, landing, jobId, info);
            co_await std::move(cleanup);
            if (info->outcomeUnknown)
                nameTheUnfinished(env, landing, jobId, info);
        }
    }
    if (next)
        co_await next(std::move(info));
}

JobFinishedCallback endingLanding(Environment env, TransferLanding landing, qint64 jobId, JobFinishedCallback next)
{
    return [env = std::move(env), landing = std::move(landing), jobId, next = std::move(next)](
               JobGroupInfoPtr info) { return endOfLanding(env, landing, jobId, next, std::move(info)); };
}

// Takes the job's place (waiting as a queued row while its remote has none free), sends
// its request and hands the job over with the completion step that gives the place back.
QCoro::Task<qint64> runPlanned(Environment env, PlannedJob job)
{
    FileJobQueue::PlacePtr place;
    const QPointer<FileJobQueue> queue = env->queue;
    // Only a followed job gives its place back when it ends.
    if (queue && env->watcher && !job.placeOn.isEmpty()) {
        const QString engine = engineAddressOf(env);
        const JobGroupRegistration shown = queuedRowOf(job.handOver);
        place = co_await queue->take(job.placeOn, shown);
        // A job that waited while another engine was selected would go to that one, where
        // the remote of its name may be another storage: it is not started.
        const bool engineChanged = place && engineAddressOf(env) != engine;
        if (engineChanged) {
            appLogWarning(QStringLiteral("A queued job for %1 was not started: the connection changed while it waited")
                              .arg(job.placeOn));
            place->started(-1, false);
            QCoro::Task<> row = rowForUnstarted(
                env, job, place->queuedId(), QStringLiteral("the connection changed while it waited"));
            co_await std::move(row);
        }
        if (!place || engineChanged) {
            // Cancelled while it waited: counted as a start that failed.
            if (job.answered)
                job.answered(job.handOver);
            co_return -1;
        }
    }
    if (job.landing) {
        job.landing->requestedAt = QDateTime::currentDateTimeUtc();
        job.landing->engineAddress = engineAddressOf(env);
    }
    const API::JobStart start = co_await job.request();
    const qint64 jobId = start.jobId;
    if (jobId < 0) {
        QCoro::Task<> row = rowForUnstarted(env, job, place ? place->queuedId() : 0, start.error);
        co_await std::move(row);
    }
    HandOver h = std::move(job.handOver);
    h.jobId = jobId;
    if (job.answered)
        job.answered(h);
    const bool followed = jobId >= 0 && env->watcher && (!job.followed || job.followed());
    if (place)
        place->started(jobId, followed);
    if (!followed)
        co_return jobId; // a place not handed over goes back with `place`
    if (job.landing)
        h.options.onJobFinished = endingLanding(env, *job.landing, jobId, std::move(h.options.onJobFinished));
    if (place) {
        h.options.onJobFinished = FileJobQueue::Place::releasingBefore(place, std::move(h.options.onJobFinished));
        h.options.othersWait = true;
    }
    co_await handOver(env, std::move(h));
    co_return jobId;
}

// What the end of a transfer job needs of its landing.
TransferLanding landingOf(const Environment &env, const Landing &landing, const QString &srcRemote,
    const QString &srcPath, const QString &dstRemote, const QString &dstPath, JobGroupType type)
{
    TransferLanding out;
    out.targetOnEngineDisk = !dstRemote.isEmpty() && isLocalSide(env, dstRemote);
    out.srcRemote = srcRemote;
    out.srcPath = srcPath;
    out.dstRemote = dstRemote;
    out.dstPath = dstPath;
    out.isDir = landing.item->IsDir;
    out.replaces = landing.existing == API::ExistingEntries::replace;
    out.type = type;
    return out;
}

QCoro::Task<API::JobStart> withoutReason(QCoro::Task<qint64> start)
{
    API::JobStart out;
    out.jobId = co_await std::move(start);
    co_return out;
}

QCoro::Task<qint64> copyOne(Environment env, Landing landing, FileItemPtr target)
{
    const FileItemPtr item = landing.item;
    const QString srcRemote = remoteOf(*item);
    const QString dstRemote = remoteOf(*target);
    const QString destination = joinPath(target->Path, landing.name);
    PlannedJob job;
    if (item->IsDir)
        job.request
            = [srcFs = fsString(srcRemote, item->Path), dstFs = fsString(dstRemote, destination),
                  existing = landing.existing] { return API::syncCopy(srcFs, dstFs, JobGroupType::copy, existing); };
    else
        job.request = [srcRemote, path = item->Path, dstRemote, destination, existing = landing.existing] {
            return API::copyFile(srcRemote, path, dstRemote, destination, JobGroupType::copy, existing);
        };
    const QString srcPath = item->IsDir ? item->Path : parentPathOf(*item);
    job.handOver = handOverOf(-1, QStringList(finishedPath(dstRemote, target->Path)), dstRemote, JobGroupType::copy,
        srcRemote, target->Path, srcPath);
    job.placeOn = placeOf(env, srcRemote, dstRemote);
    job.landing = landingOf(env, landing, srcRemote, item->Path, dstRemote, destination, JobGroupType::copy);
    job.itemSize = item->IsDir ? -1 : item->Size;
    return runPlanned(env, std::move(job));
}

QCoro::Task<qint64> moveOne(Environment env, Landing landing, FileItemPtr target)
{
    const FileItemPtr item = landing.item;
    const QString srcRemote = remoteOf(*item);
    const QString dstRemote = remoteOf(*target);
    const QString destination = joinPath(target->Path, landing.name);
    // Split now, with the engine this request goes to.
    const std::pair<QString, QString> source = enginePaths::getFsPath(srcRemote, item->Path, engineOsOf(env));
    PlannedJob job;
    if (item->IsDir)
        job.request
            = [srcFs = fsString(srcRemote, item->Path), dstFs = fsString(dstRemote, destination),
                  existing = landing.existing] { return API::syncMove(srcFs, dstFs, JobGroupType::move, existing); };
    else
        job.request = [srcRemote, path = item->Path, dstRemote, destination, existing = landing.existing] {
            return API::moveFile(srcRemote, path, dstRemote, destination, JobGroupType::move, existing);
        };
    const QString srcPath = item->IsDir ? item->Path : parentPathOf(*item);
    // Both folders change; each is listed again once the last job that changes it has ended.
    const QStringList changed { finishedPath(dstRemote, target->Path),
        finishedPath(srcRemote, enginePaths::getParentPath(item->Path)) };
    job.handOver = handOverOf(-1, changed, dstRemote, JobGroupType::move, srcRemote, target->Path, srcPath);
    job.answered = [isDir = item->IsDir, source](HandOver &h) {
        appLogDebug(QStringLiteral("moveFileItem: jobId: %1").arg(h.jobId));
        if (isDir && h.jobId >= 0)
            h.options.onJobFinished
                = removeFolderWhenDone(source, QStringLiteral("moveFileItem: onJobFinished: %1").arg(h.jobId));
    };
    job.placeOn = placeOf(env, srcRemote, dstRemote);
    job.landing = landingOf(env, landing, srcRemote, item->Path, dstRemote, destination, JobGroupType::move);
    job.itemSize = item->IsDir ? -1 : item->Size;
    return runPlanned(env, std::move(job));
}

QCoro::Task<qint64> deleteOne(Environment env, FileItemPtr item)
{
    const QString remote = remoteOf(*item);
    const std::pair<QString, QString> fsPath = enginePaths::getFsPath(remote, item->Path, engineOsOf(env));
    PlannedJob job;
    if (item->IsDir)
        job.request = [fsPath] { return withoutReason(API::deleteDirectoryJob(fsPath.first, fsPath.second)); };
    else
        job.request = [fsPath] { return withoutReason(API::deleteFileJob(fsPath.first, fsPath.second)); };
    // Every job is followed, so a failed item shows in the monitor; the parent folder is
    // listed again once the last of them has ended.
    const QString parent = enginePaths::getParentPath(item->Path);
    job.handOver = handOverOf(
        -1, QStringList(finishedPath(remote, parent)), remote, JobGroupType::delete_, remote, parent, parent);
    job.placeOn = placeOf(env, remote, remote);
    return runPlanned(env, std::move(job));
}

// `landing.item` is the picked file of this machine: its local path and its name.
QCoro::Task<qint64> uploadOne(Environment env, Landing landing, FileItemPtr target)
{
    QString localPath = landing.item->Path;
    localPath.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QString localRoot = QStringLiteral("/");
    const QString dstRemote = remoteOf(*target);
    const QString destination = target->Path + QLatin1Char('/') + landing.name;
    PlannedJob job;
    job.request = [localRoot, localPath, dstRemote, destination, existing = landing.existing] {
        return API::copyFile(localRoot, localPath, dstRemote, destination, JobGroupType::upload, existing);
    };
    job.landing = landingOf(env, landing, localRoot, localPath, dstRemote, destination, JobGroupType::upload);
    job.itemSize = landing.item->Size;
    job.handOver = handOverOf(-1, QStringList(finishedPath(dstRemote, target->Path)), dstRemote, JobGroupType::upload,
        QString(), target->Path, enginePaths::getParentPath(localPath));
    job.followed = [env] { return settingsOf(env)->showUploadJobs; };
    // An upload nobody follows never gives a place back.
    if (settingsOf(env)->showUploadJobs)
        job.placeOn = placeOf(env, localRoot, dstRemote);
    return runPlanned(env, std::move(job));
}

QCoro::Task<qint64> downloadOne(Environment env, Landing landing, QString targetFolder)
{
    const FileItemPtr item = landing.item;
    const QString srcRemote = remoteOf(*item);
    const QString localRoot = QStringLiteral("/");
    const QString destination = targetFolder + QLatin1Char('/') + landing.name;
    PlannedJob job;
    if (item->IsDir)
        job.request = [srcFs = fsString(srcRemote, item->Path), destination, existing = landing.existing] {
            return API::syncCopy(srcFs, destination, JobGroupType::download, existing);
        };
    else
        job.request = [srcRemote, path = item->Path, localRoot, destination, existing = landing.existing] {
            return API::copyFile(srcRemote, path, localRoot, destination, JobGroupType::download, existing);
        };
    job.landing = landingOf(env, landing, srcRemote, item->Path, localRoot, destination, JobGroupType::download);
    job.itemSize = item->IsDir ? -1 : item->Size;
    job.handOver = handOverOf(-1, QStringList(QStringLiteral("/:") + targetFolder), QString(), JobGroupType::download,
        srcRemote, destination, parentPathOf(*item));
    job.followed = [env] { return settingsOf(env)->showDownloadJobs; };
    if (settingsOf(env)->showDownloadJobs)
        job.placeOn = placeOf(env, srcRemote, localRoot);
    return runPlanned(env, std::move(job));
}

// What a transfer goes on with once the target folder has been read and, where names
// collide, the user has answered.
struct Plan {
    Outcome outcome = Outcome::started; // started: go on with `landings`
    QList<Landing> landings;
    QStringList skipped;
};

FileOperationResult withPlan(const Plan &plan)
{
    FileOperationResult result;
    result.outcome = plan.outcome;
    result.skipped = plan.skipped;
    return result;
}

// A name as the target's file system compares it: local disks of Windows and macOS
// engines do not tell "A.txt" from "a.txt".
QString nameKey(const QString &name, bool foldCase)
{
    return foldCase ? name.toCaseFolded() : name;
}

bool foldsCase(const Environment &env, const QString &targetRemote)
{
    const QString os = engineOsOf(env);
    return enginePaths::isLocalFs(targetRemote) && (os == QLatin1String("windows") || os == QLatin1String("macos"));
}

QString conflictAnswerName(ConflictAnswer answer)
{
    switch (answer) {
    case ConflictAnswer::replace: return QStringLiteral("replace");
    case ConflictAnswer::skip: return QStringLiteral("skip");
    case ConflictAnswer::cancel: return QStringLiteral("cancel");
    }
    return QString();
}

// The engine's answer for a folder that is not there ("error in ListJSON: directory not
// found"), whatever the backend: a crypt, an alias or a bucket path not made yet.
bool isMissingFolder(const QString &failure)
{
    return failure.contains(QLatin1String("directory not found"), Qt::CaseInsensitive);
}

// Makes the target folder that is not there yet, and waits for it: jobs started side by side
// into a folder none of them finds race to make it, and on some backends one of them loses.
// A failure is logged; the jobs then make the folder themselves or fail with their reason.
QCoro::Task<> makeMissingTarget(Environment env, FileItemPtr folder)
{
    const std::pair<QString, QString> fsPath = enginePaths::getFsPath(remoteOf(*folder), folder->Path, engineOsOf(env));
    appLogInfo(QStringLiteral("%1%2 is not there yet: made before the transfer").arg(fsPath.first, fsPath.second));
    co_await API::createDirectoryJob(fsPath.first, fsPath.second, JobGroupType::newFolder, false);
}

// Lists `folder` on the engine now, asks about the names the landings would take there,
// and gives back what to start. Asked once for the whole batch.
QCoro::Task<Plan> planLandings(Environment env, QList<Landing> wanted, FileItemPtr folder, QString targetName)
{
    Plan plan;
    FolderListing listing = co_await API::fetchFolderListing(folder, false);
    if (listing.failure && isMissingFolder(*listing.failure)) {
        // Nothing can collide in a folder not made yet; the transfer makes it, as the
        // engine's own copy does.
        co_await makeMissingTarget(env, folder);
        plan.landings = std::move(wanted);
        co_return plan;
    }
    if (listing.failure) {
        tell(env, localizationProvider().value()->targetUnreadable(targetName, *listing.failure));
        plan.outcome = Outcome::unreadable;
        co_return plan;
    }
    const bool foldCase = foldsCase(env, remoteOf(*folder));
    QHash<QString, bool> there; // name -> is a folder
    there.reserve(listing.items.size());
    for (const FileItemPtr &entry : std::as_const(listing.items))
        there.insert(nameKey(entry->Name, foldCase), entry->IsDir);
    ConflictQuestion question;
    question.targetName = targetName;
    QList<qsizetype> conflictOf; // per landing: its entry in question.conflicts, or -1
    conflictOf.reserve(wanted.size());
    for (const Landing &landing : std::as_const(wanted)) {
        const auto it = there.constFind(nameKey(landing.name, foldCase));
        conflictOf.append(it != there.cend() ? question.conflicts.size() : -1);
        if (it != there.cend())
            question.conflicts.append({ landing.name, landing.item->IsDir, it.value() });
    }
    if (question.conflicts.isEmpty()) {
        plan.landings = std::move(wanted);
        co_return plan;
    }
    ConflictAnswer answer = ConflictAnswer::skip;
    if (env->prompts.askAboutConflicts)
        answer = co_await env->prompts.askAboutConflicts(question);
    QStringList names;
    for (const NameConflict &conflict : std::as_const(question.conflicts))
        names.append(conflict.name);
    appLogInfo(QStringLiteral("Names already in %1: %2; answer: %3")
                   .arg(targetName, names.join(QStringLiteral(", ")), conflictAnswerName(answer)));
    if (answer == ConflictAnswer::cancel) {
        plan.outcome = Outcome::cancelled;
        co_return plan;
    }
    for (qsizetype i = 0; i < wanted.size(); ++i) {
        Landing landing = wanted.at(i);
        if (const qsizetype conflict = conflictOf.at(i); conflict >= 0) {
            // Replace can only fail onto an entry of the other kind ("is a directory not a
            // file"): the question said it is skipped.
            if (answer == ConflictAnswer::skip || question.conflicts.at(conflict).kindDiffers()) {
                plan.skipped.append(landing.name);
                continue;
            }
            landing.existing = API::ExistingEntries::replace;
        }
        plan.landings.append(std::move(landing));
    }
    if (plan.landings.isEmpty())
        plan.outcome = Outcome::nothingToDo;
    co_return plan;
}

// Starts one landing in the target; copyOne, moveOne, uploadOne or downloadOne bound to it.
using StartLanding = std::function<QCoro::Task<qint64>(const Landing &landing)>;

// The common course of every transfer: the target read and the question asked once, then
// one request per landing that is to go.
QCoro::Task<FileOperationResult> transfer(
    Environment env, QList<Landing> wanted, FileItemPtr folder, QString targetName, StartLanding startOne)
{
    if (wanted.isEmpty())
        co_return withOutcome(Outcome::nothingToDo);
    const Plan plan = co_await planLandings(env, std::move(wanted), std::move(folder), std::move(targetName));
    if (plan.outcome != Outcome::started)
        co_return withPlan(plan);
    const QList<Landing> landings = plan.landings;
    const StartRequest start = [landings, startOne](qsizetype i) { return startOne(landings.at(i)); };
    FileOperationResult result = co_await issueAll(landings.size(), start);
    result.skipped = plan.skipped;
    co_return result;
}

// The target folder as the conflict question names it: its last segment, or the name of
// its remote (or "Local Disk") at a root.
QString targetNameOf(const FileItem &target)
{
    if (target.Path.isEmpty())
        return FileOperation::destinationNameOf(target);
    const qsizetype slash = target.Path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? target.Path : target.Path.mid(slash + 1);
}

// An item that would land on itself: it lies in `target` already (a paste into the folder
// it lies in). There is nothing to do for it, and nothing to ask.
bool liesIn(const FileItem &item, const FileItem &target)
{
    return item.Remote == target.Remote && !FileOperation::isListedRoot(item)
        && enginePaths::getParentPath(item.Path) == target.Path;
}

// The landings of `items` in `target`, leaving out (and telling the user of) the items that
// lie there already. `targetName` is the target as the user knows it.
QList<Landing> landingsOf(const Environment &env, const FileItemList &items, const FileItem &target,
    const QString &targetName, QStringList *alreadyThere)
{
    QList<Landing> out;
    out.reserve(items.size());
    for (const FileItemPtr &item : items) {
        if (liesIn(*item, target)) {
            alreadyThere->append(item->Name);
            continue;
        }
        out.append({ item, FileOperation::destinationNameOf(*item) });
    }
    if (!alreadyThere->isEmpty())
        tell(
            env, localizationProvider().value()->alreadyInFolder(targetName, alreadyThere->join(QStringLiteral(", "))));
    return out;
}

// What a transfer gives back when no landing is left: every item lay in the target already,
// or there was nothing to transfer.
FileOperationResult withoutLandings(const QStringList &alreadyThere)
{
    return withOutcome(alreadyThere.isEmpty() ? Outcome::nothingToDo : Outcome::alreadyThere);
}

// A local folder of the engine's disk as a listing's folder entry.
FileItemPtr localFolderItem(const QString &path, bool windows)
{
    QString remote = QStringLiteral("/");
    QString rest = path;
    if (windows && path.size() >= 3 && path.at(1) == QLatin1Char(':') && path.at(2) == QLatin1Char('/')) {
        remote = path.left(3);
        rest = path.mid(3);
    } else if (rest.startsWith(QLatin1Char('/'))) {
        rest = rest.mid(1);
    }
    return FileItem::create(QString(), true, QString(), QString(), QString(), rest, -1, remote);
}

// A name the engine would read as a path, or as the folder itself or its parent.
NameCheck::Verdict nameShape(const QString &name, bool windows)
{
    if (name.isEmpty())
        return NameCheck::Verdict::empty;
    if (name.contains(QLatin1Char('/')) || (windows && name.contains(QLatin1Char('\\'))))
        return NameCheck::Verdict::separator;
    if (name == QLatin1String(".") || name == QLatin1String(".."))
        return NameCheck::Verdict::dotName;
    return NameCheck::Verdict::ok;
}

// The process's embedded engine after its loss: started again by its manager, and the
// client's requests go to the new one.
QCoro::Task<bool> embeddedEngineAnswersAgain()
{
    // The loss is told before the manager begins its new start; from the next turn of the
    // event loop on, its state says so.
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    EngineStateNotifier &state = engineStateProvider();
    while (true) {
        const EngineState::Phase phase = state.value().phase;
        if (phase == EngineState::Phase::running && !RcloneManager::instance().isBusy())
            break;
        if (phase == EngineState::Phase::stopped || phase == EngineState::Phase::failed
            || phase == EngineState::Phase::idle)
            co_return false;
        co_await qCoro(&state, &EngineStateNotifier::changed);
    }
    // The new engine's connection is selected a moment after it runs.
    for (int look = 0; look < 100; ++look) {
        const int port = RcloneManager::instance().port();
        if (port != -1 && QUrl(API::serverURL()).port() == port)
            co_return true;
        co_await QCoro::sleepFor(std::chrono::milliseconds(50));
    }
    co_return false;
}

} // namespace

FileOperationEnvironment FileOperationEnvironment::ofProcess(FileOperationPrompts prompts)
{
    FileOperationEnvironment env;
    env.watcher = &jobStatusProvider();
    env.queue = &fileJobQueueProvider();
    env.settings = [] { return settingsControllerProvider().state(); };
    env.connection = [] { return SelectedConnection::instance().value(); };
    env.remoteItem = [](const QString &name) { return fetchRemoteListProvider().getRemoteItem(name); };
    env.completed = &coreTransferredJobProvider();
    env.jobStateLog = &jobStateLogProvider();
    env.engineAnswersAgain = [] { return embeddedEngineAnswersAgain(); };
    env.prompts = std::move(prompts);
    return env;
}

FileOperation::FileOperation(FileOperationEnvironment environment)
    : m_environment(std::make_shared<const FileOperationEnvironment>(std::move(environment)))
{
}

QCoro::Task<FileOperationResult> FileOperation::copyFileItems(FileItemList items, FileItemPtr target)
{
    const Environment env = m_environment;
    items.removeAll(nullptr);
    if (!target || items.isEmpty())
        co_return withOutcome(Outcome::nothingToDo);
    if (const std::optional<QString> refusal = refusalForTransfer(items, *target)) {
        tell(env, *refusal);
        co_return withOutcome(Outcome::refused);
    }
    const QString targetName = targetNameOf(*target);
    QStringList alreadyThere;
    QList<Landing> wanted = landingsOf(env, items, *target, targetName, &alreadyThere);
    if (wanted.isEmpty())
        co_return withoutLandings(alreadyThere);
    const StartLanding startOne = [env, target](const Landing &landing) { return copyOne(env, landing, target); };
    co_return co_await transfer(env, std::move(wanted), target, targetName, startOne);
}

QCoro::Task<FileOperationResult> FileOperation::moveFileItems(FileItemList items, FileItemPtr target)
{
    const Environment env = m_environment;
    const FileItemList kept = withoutRoots(items, "moveFileItems");
    if (!target || kept.isEmpty())
        co_return withOutcome(Outcome::nothingToDo);
    if (const std::optional<QString> refusal = refusalForTransfer(kept, *target)) {
        tell(env, *refusal);
        co_return withOutcome(Outcome::refused);
    }
    const QString targetName = targetNameOf(*target);
    QStringList alreadyThere;
    QList<Landing> wanted = landingsOf(env, kept, *target, targetName, &alreadyThere);
    if (wanted.isEmpty())
        co_return withoutLandings(alreadyThere);
    const StartLanding startOne = [env, target](const Landing &landing) { return moveOne(env, landing, target); };
    co_return co_await transfer(env, std::move(wanted), target, targetName, startOne);
}

QCoro::Task<FileOperationResult> FileOperation::deleteFileItems(FileItemList items)
{
    const Environment env = m_environment;
    const FileItemList kept = withoutRoots(items, "deleteFileItems");
    if (kept.isEmpty())
        co_return withOutcome(Outcome::nothingToDo);
    const StartRequest start = [env, kept](qsizetype i) { return deleteOne(env, kept.at(i)); };
    co_return co_await issueAll(kept.size(), start);
}

QCoro::Task<FileOperationResult> FileOperation::createDirectory(FileItemPtr folder, QString name)
{
    const Environment env = m_environment;
    name = name.trimmed();
    if (!folder)
        co_return withOutcome(Outcome::nothingToDo);
    const NameCheck::Verdict shape = nameShape(name, windowsEngine(env));
    if (shape != NameCheck::Verdict::ok) {
        appLogWarning(QStringLiteral("createDirectory: refused the name \"%1\"").arg(name));
        co_return withOutcome(Outcome::nothingToDo);
    }
    const QString remote = remoteOf(*folder);
    const std::pair<QString, QString> fsPath = enginePaths::getFsPath(remote, folder->Path, engineOsOf(env));
    const QString newPath = joinPath(fsPath.second, name);
    appLogDebug(QStringLiteral("createDirectory: ") + fsPath.first);
    appLogDebug(QStringLiteral("createDirectory: ") + newPath);
    FileOperationResult result;
    const qint64 jobId = co_await API::createDirectoryJob(fsPath.first, newPath, JobGroupType::newFolder, true);
    result.jobIds.append(jobId);
    if (jobId >= 0) {
        HandOver h = handOverOf(jobId, QStringList(finishedPath(remote, enginePaths::getParentPath(newPath))), remote,
            JobGroupType::newFolder, remote, folder->Path, folder->Path);
        co_await handOver(env, std::move(h));
    }
    co_return result;
}

QCoro::Task<FileOperationResult> FileOperation::renameFileItem(FileItemPtr item, QString newName)
{
    const Environment env = m_environment;
    newName = newName.trimmed();
    if (!item || withoutRoots(FileItemList { item }, "renameFileItem").isEmpty())
        co_return withOutcome(Outcome::nothingToDo);
    const bool windows = windowsEngine(env);
    if (nameShape(newName, windows) != NameCheck::Verdict::ok) {
        appLogWarning(QStringLiteral("renameFileItem: refused the name \"%1\"").arg(newName));
        co_return withOutcome(Outcome::nothingToDo);
    }
    const QString remote = remoteOf(*item);
    const bool bucket = env->remoteItem && isBucketType(env->remoteItem(remote).type);
    const QString parent = enginePaths::getParentPath(item->Path);
    const QString newPath = joinPath(parent, newName);
    const QString srcFs = fsString(remote, item->Path);
    const QString dstFs = fsString(remote, newPath);
    const QString bucketFs = remote + QLatin1Char(':');
    JobFinishedCallback removeOldFolder;
    qint64 jobId = -1;
    if (item->IsDir) {
        if (bucket) {
            // A bucket store keeps folders only as markers: the new one is made before the
            // move, and the old one stays until it is removed. The result is not needed:
            // the move is what counts.
            co_await API::createDirectoryJob(bucketFs, newPath, JobGroupType::rename, false);
            removeOldFolder = removeFolderWhenDone(enginePaths::getFsPath(remote, item->Path, engineOsOf(env)));
        }
        // Should a folder of the new name appear after the check, no file in it is replaced.
        jobId = co_await API::syncMoveJob(srcFs, dstFs, JobGroupType::rename, API::ExistingEntries::keep);
    } else {
        jobId = co_await API::moveFileJob(
            remote, item->Path, remote, newPath, JobGroupType::rename, API::ExistingEntries::keep);
    }
    FileOperationResult result;
    result.jobIds.append(jobId);
    if (jobId >= 0) {
        HandOver h = handOverOf(jobId, QStringList(finishedPath(remote, parent)), remote, JobGroupType::rename, remote,
            parentPathOf(*item) + QLatin1Char('/') + newName, parentPathOf(*item), std::move(removeOldFolder));
        co_await handOver(env, std::move(h));
    }
    co_return result;
}

QCoro::Task<FileOperationResult> FileOperation::uploadFilesLocalRclone(FileItemPtr target)
{
    const Environment env = m_environment;
    if (!target)
        co_return withOutcome(Outcome::nothingToDo);
    const std::optional<QString> refusal = refusalForLocalFiles(LocalFilesUse::upload);
    if (refusal) {
        tell(env, *refusal);
        co_return withOutcome(Outcome::refused);
    }
    const QString initialFolder = existingFolder(settingsOf(env)->defaultUploadFolder);
    const QString title = QStringLiteral("Select files to upload");
    QStringList files;
    if (env->prompts.pickFiles)
        files = co_await env->prompts.pickFiles(title, initialFolder);
    files.removeAll(QString());
    if (files.isEmpty())
        co_return withOutcome(Outcome::cancelled);
    QList<Landing> wanted;
    for (const QString &file : std::as_const(files)) {
        const QFileInfo info(file);
        wanted.append({ FileItem::create(QString(), false, QString(), QString(), info.fileName(), file, info.size()),
            info.fileName() });
    }
    const QString targetName = targetNameOf(*target);
    const StartLanding startOne = [env, target](const Landing &landing) { return uploadOne(env, landing, target); };
    co_return co_await transfer(env, std::move(wanted), target, targetName, startOne);
}

QCoro::Task<FileOperationResult> FileOperation::downloadFilesLocalRclone(FileItemList items)
{
    const Environment env = m_environment;
    items.removeAll(nullptr);
    if (items.isEmpty())
        co_return withOutcome(Outcome::nothingToDo);
    const std::optional<QString> refusal = refusalForLocalFiles(LocalFilesUse::download);
    if (refusal) {
        tell(env, *refusal);
        co_return withOutcome(Outcome::refused);
    }
    QString target = existingFolder(settingsOf(env)->defaultDownloadFolder);
    if (target.isEmpty()) {
        std::optional<QString> picked;
        if (env->prompts.pickFolder)
            picked = co_await env->prompts.pickFolder();
        if (!picked || picked->isEmpty())
            co_return withOutcome(Outcome::cancelled);
        target = *picked;
    }
    target.replace(QLatin1Char('\\'), QLatin1Char('/'));
    appLogDebug(QStringLiteral("Selected directory: ") + target);
    const FileItemPtr folder = localFolderItem(target, windowsEngine(env));
    // A file of this machine's disk downloaded into its own folder would be copied onto itself.
    QStringList alreadyThere;
    QList<Landing> wanted = landingsOf(env, items, *folder, target, &alreadyThere);
    if (wanted.isEmpty())
        co_return withoutLandings(alreadyThere);
    const StartLanding startOne = [env, target](const Landing &landing) { return downloadOne(env, landing, target); };
    co_return co_await transfer(env, std::move(wanted), folder, target, startOne);
}

bool FileOperation::engineSharesThisMachine() const
{
    const std::optional<ConnectionInfo> connection = connectionOf(m_environment);
    return connection && (connection->isInternal() || isLoopbackAddress(connection->remoteAddress()));
}

std::optional<QString> FileOperation::refusalForLocalFiles(LocalFilesUse use) const
{
    if (engineSharesThisMachine())
        return std::nullopt;
    const std::optional<ConnectionInfo> connection = connectionOf(m_environment);
    if (!connection)
        return QStringLiteral("No engine is selected.");
    // Host and port only: an address may carry a user name and password.
    const QUrl url = engineUrl(connection->remoteAddress());
    QString where = url.host();
    if (url.port() >= 0)
        where += QStringLiteral(":%1").arg(url.port());
    switch (use) {
    case LocalFilesUse::upload:
        return QStringLiteral("Upload sends files of this computer, but the selected engine runs on another "
                              "computer (%1) and would look for them on its own disk. Connect to an engine on "
                              "this computer to upload.")
            .arg(where);
    case LocalFilesUse::download:
        return QStringLiteral("Download saves into a folder of this computer, but the selected engine runs on "
                              "another computer (%1) and would write into a folder of its own disk. Connect to "
                              "an engine on this computer to download.")
            .arg(where);
    case LocalFilesUse::desktopDrop:
        return QStringLiteral("Files dropped from this computer cannot be transferred: the selected engine runs "
                              "on another computer (%1) and would look for them on its own disk.")
            .arg(where);
    }
    return std::nullopt;
}

NameCheck FileOperation::checkNewName(const QString &typed, const FileItemList &shown) const
{
    return checkNewName(typed, shown, windowsEngine(m_environment));
}

NameCheck FileOperation::checkNewName(const QString &typed, const FileItemList &shown, bool windowsEngine)
{
    NameCheck check;
    check.name = typed.trimmed();
    check.verdict = nameShape(check.name, windowsEngine);
    switch (check.verdict) {
    case NameCheck::Verdict::empty:
    case NameCheck::Verdict::exists:
    case NameCheck::Verdict::unreadable: return check;
    case NameCheck::Verdict::separator:
        check.message = windowsEngine ? QStringLiteral("A name cannot contain \"/\" or \"\\\".")
                                      : QStringLiteral("A name cannot contain \"/\".");
        return check;
    case NameCheck::Verdict::dotName:
        check.message = QStringLiteral("\".\" and \"..\" cannot be used as a name.");
        return check;
    case NameCheck::Verdict::ok: break;
    }
    for (const FileItemPtr &entry : shown) {
        if (!entry || isListedRoot(*entry) || entry->Name != check.name)
            continue;
        check.verdict = NameCheck::Verdict::exists;
        check.message = QStringLiteral("\"%1\" already exists in this folder.").arg(check.name);
        break;
    }
    return check;
}

QCoro::Task<NameCheck> FileOperation::checkNewNameNow(QString typed, FileItemPtr folder) const
{
    const bool windows = windowsEngine(m_environment);
    NameCheck check = checkNewName(typed, {}, windows);
    if (!check.ok() || !folder)
        co_return check;
    const FolderListing listing = co_await API::fetchFolderListing(folder, false);
    if (listing.failure) {
        check.verdict = NameCheck::Verdict::unreadable;
        check.message = localizationProvider().value()->nameCheckUnreadable(*listing.failure);
        co_return check;
    }
    co_return checkNewName(typed, listing.items, windows);
}

std::optional<QString> FileOperation::refusalForTransfer(const FileItemList &items, const FileItem &target)
{
    for (const FileItemPtr &item : items) {
        // A root (an empty path) holds every folder of its remote.
        if (!item || !item->IsDir || item->Remote != target.Remote)
            continue;
        const QString &path = item->Path;
        const bool inside = path.isEmpty() || target.Path == path
            || (target.Path.startsWith(path) && target.Path.at(path.size()) == QLatin1Char('/'));
        if (inside)
            return localizationProvider().value()->cannotPasteIntoItself(destinationNameOf(*item));
    }
    return std::nullopt;
}

QStringList FileOperation::namesAlreadyIn(const FileItemList &items, const FileItem &target)
{
    QStringList names;
    for (const FileItemPtr &item : items)
        if (item && liesIn(*item, target))
            names.append(item->Name);
    return names;
}

QString FileOperation::folderNameOf(const FileItem &folder)
{
    return targetNameOf(folder);
}

QString FileOperation::destinationNameOf(const FileItem &item)
{
    if (!isListedRoot(item))
        return item.Name;
    // The ".." row stands for the folder above: the last segment of its path.
    if (!item.Path.isEmpty())
        return item.Path.mid(item.Path.lastIndexOf(QLatin1Char('/')) + 1);
    const QString remote = remoteOf(item);
    if (!enginePaths::isLocalFs(remote))
        return enginePaths::deleteColonInString(remote);
    const QString localDisk = localizationProvider().value()->localDisk();
    // A drive root "C:/" gives "Local Disk (C)"; "/" gives "Local Disk".
    return remote.size() >= 2 && remote.at(1) == QLatin1Char(':')
        ? localDisk + QStringLiteral(" (") + remote.left(1) + QLatin1Char(')')
        : localDisk;
}

bool FileOperation::isListedRoot(const FileItem &item)
{
    if (item.Path.isEmpty())
        return true;
    // The table's own rows carry no Parent; a listed entry always does.
    return !item.Parent && item.IsDir && (item.Name == QLatin1String(".") || item.Name == QLatin1String(".."));
}

bool FileOperation::isLoopbackAddress(const QString &address)
{
    const QString host = engineUrl(address).host();
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress ip(host);
    return !ip.isNull() && ip.isLoopback();
}
