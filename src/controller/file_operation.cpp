#include "controller/file_operation.h"

#include "controller/api_job_calls.h"
#include "controller/fetch_remote_list.h"
#include "controller/file_job_queue.h"
#include "controller/selected_connection.h"
#include "controller/settings_controller.h"
#include "util/app_log.h"
#include "util/engine_paths.h"

#include <QFileInfo>
#include <QHostAddress>
#include <QUrl>

#include <QCoroTimer>

#include <algorithm>
#include <chrono>
#include <exception>
#include <vector>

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

QString destinationPath(const FileItem &item, const FileItem &target)
{
    return target.Path.isEmpty() ? item.Name : target.Path + QLatin1Char('/') + item.Name;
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

// The completion step of a folder move or of a folder rename on a bucket remote. rmdir
// removes only an empty folder, so a move that left files behind keeps them.
QCoro::Task<> removeEmptiedFolder(QString fs, QString path, QString logLine)
{
    if (!logLine.isEmpty())
        appLogDebug(logLine);
    co_await API::deleteEmptyDirectoryJob(std::move(fs), std::move(path));
}

JobFinishedCallback removeFolderWhenDone(const std::pair<QString, QString> &fsPath, QString logLine = {})
{
    return [fs = fsPath.first, path = fsPath.second, logLine = std::move(logLine)](
               JobGroupInfoPtr) { return removeEmptiedFolder(fs, path, logLine); };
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

// One job of an operation, planned before its request goes out, so that a job that waits
// for a place on its remote shows what it is.
struct PlannedJob {
    std::function<QCoro::Task<qint64>()> request;
    HandOver handOver; // its jobId comes with the answer
    // Asked with the answer: whether a started job is handed over (a setting may have
    // changed while it waited). None: always.
    std::function<bool()> followed;
    // Told every answer (h.jobId set, -1 for a failed start) before the hand-over: what
    // needs the job id or the order of the answers.
    std::function<void(HandOver &h)> answered;
    // The remote whose place the job takes; empty: it starts at once.
    QString placeOn;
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

// Takes the job's place (waiting as a queued row while its remote has none free), sends
// its request and hands the job over with the completion step that gives the place back.
QCoro::Task<qint64> runPlanned(Environment env, PlannedJob job)
{
    FileJobQueue::PlacePtr place;
    const QPointer<FileJobQueue> queue = env->queue;
    // Only a followed job gives its place back when it ends.
    if (queue && env->watcher && !job.placeOn.isEmpty()) {
        const JobGroupRegistration shown = queuedRowOf(job.handOver);
        place = co_await queue->take(job.placeOn, shown);
        if (!place) {
            // Cancelled while it waited: counted as a start that failed.
            if (job.answered)
                job.answered(job.handOver);
            co_return -1;
        }
    }
    const qint64 jobId = co_await job.request();
    HandOver h = std::move(job.handOver);
    h.jobId = jobId;
    if (job.answered)
        job.answered(h);
    const bool followed = jobId >= 0 && env->watcher && (!job.followed || job.followed());
    if (place)
        place->started(jobId, followed);
    if (!followed)
        co_return jobId; // a place not handed over goes back with `place`
    if (place) {
        h.options.onJobFinished = FileJobQueue::Place::releasingBefore(place, std::move(h.options.onJobFinished));
        h.options.othersWait = true;
    }
    co_await handOver(env, std::move(h));
    co_return jobId;
}

PlannedJob planCopy(const Environment &env, const FileItemPtr &item, const FileItemPtr &target)
{
    const QString srcRemote = remoteOf(*item);
    const QString dstRemote = remoteOf(*target);
    const QString destination = destinationPath(*item, *target);
    const QString srcPath = item->IsDir ? item->Path : parentPathOf(*item);
    PlannedJob job;
    if (item->IsDir)
        job.request = [srcFs = fsString(srcRemote, item->Path), dstFs = fsString(dstRemote, destination)] {
            return API::syncCopyJob(srcFs, dstFs, JobGroupType::copy);
        };
    else
        job.request = [srcRemote, path = item->Path, dstRemote, destination] {
            return API::copyFileJob(srcRemote, path, dstRemote, destination, JobGroupType::copy);
        };
    job.handOver = handOverOf(-1, QStringList(finishedPath(dstRemote, target->Path)), dstRemote, JobGroupType::copy,
        srcRemote, target->Path, srcPath);
    job.placeOn = placeOf(env, srcRemote, dstRemote);
    return job;
}

PlannedJob planMove(const Environment &env, const FileItemPtr &item, const FileItemPtr &target,
    std::shared_ptr<qsizetype> answersToCome)
{
    const QString srcRemote = remoteOf(*item);
    const QString dstRemote = remoteOf(*target);
    const QString destination = destinationPath(*item, *target);
    // Split now, with the engine this request goes to.
    const std::pair<QString, QString> source = enginePaths::getFsPath(srcRemote, item->Path, engineOsOf(env));
    const QString srcPath = item->IsDir ? item->Path : parentPathOf(*item);
    PlannedJob job;
    if (item->IsDir)
        job.request = [srcFs = fsString(srcRemote, item->Path), dstFs = fsString(dstRemote, destination)] {
            return API::syncMoveJob(srcFs, dstFs, JobGroupType::move);
        };
    else
        job.request = [srcRemote, path = item->Path, dstRemote, destination] {
            return API::moveFileJob(srcRemote, path, dstRemote, destination, JobGroupType::move);
        };
    job.handOver = handOverOf(-1, QStringList(finishedPath(dstRemote, target->Path)), dstRemote, JobGroupType::move,
        srcRemote, target->Path, srcPath);
    const QString sourceFolder = finishedPath(srcRemote, enginePaths::getParentPath(item->Path));
    job.answered = [answersToCome, isDir = item->IsDir, source, sourceFolder](HandOver &h) {
        appLogDebug(QStringLiteral("moveFileItem: jobId: %1").arg(h.jobId));
        // The answer that comes last also reloads the folder the items left.
        if (--*answersToCome == 0)
            h.paths.append(sourceFolder);
        if (isDir)
            h.options.onJobFinished
                = removeFolderWhenDone(source, QStringLiteral("moveFileItem: onJobFinished: %1").arg(h.jobId));
    };
    job.placeOn = placeOf(env, srcRemote, dstRemote);
    return job;
}

PlannedJob planDelete(const Environment &env, const FileItemPtr &item, std::shared_ptr<qsizetype> answersToCome)
{
    const QString remote = remoteOf(*item);
    const std::pair<QString, QString> fsPath = enginePaths::getFsPath(remote, item->Path, engineOsOf(env));
    PlannedJob job;
    if (item->IsDir)
        job.request = [fsPath] { return API::deleteDirectoryJob(fsPath.first, fsPath.second); };
    else
        job.request = [fsPath] { return API::deleteFileJob(fsPath.first, fsPath.second); };
    // Every job is followed, so a failed item shows in the monitor; only the one whose
    // answer came last carries the parent folder, which so reloads once.
    const QString parent = enginePaths::getParentPath(item->Path);
    job.handOver = handOverOf(-1, {}, remote, JobGroupType::delete_, remote, parent, parent);
    job.answered = [answersToCome, parentFolder = finishedPath(remote, parent)](HandOver &h) {
        if (--*answersToCome == 0)
            h.paths.append(parentFolder);
    };
    job.placeOn = placeOf(env, remote, remote);
    return job;
}

PlannedJob planUpload(const Environment &env, const QString &localFile, const FileItemPtr &target)
{
    QString localPath = localFile;
    localPath.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QString localRoot = QStringLiteral("/");
    const QString dstRemote = remoteOf(*target);
    const QString destination = target->Path + QLatin1Char('/') + QFileInfo(localFile).fileName();
    PlannedJob job;
    job.request = [localRoot, localPath, dstRemote, destination] {
        return API::copyFileJob(localRoot, localPath, dstRemote, destination, JobGroupType::upload);
    };
    job.handOver = handOverOf(-1, QStringList(finishedPath(dstRemote, target->Path)), dstRemote, JobGroupType::upload,
        QString(), target->Path, enginePaths::getParentPath(localPath));
    job.followed = [env] { return settingsOf(env)->showUploadJobs; };
    // An upload nobody follows never gives a place back.
    if (settingsOf(env)->showUploadJobs)
        job.placeOn = placeOf(env, localRoot, dstRemote);
    return job;
}

PlannedJob planDownload(const Environment &env, const FileItemPtr &item, const QString &targetFolder)
{
    const QString srcRemote = remoteOf(*item);
    const QString localRoot = QStringLiteral("/");
    const QString destination = targetFolder + QLatin1Char('/') + item->Name;
    PlannedJob job;
    if (item->IsDir)
        job.request = [srcFs = fsString(srcRemote, item->Path), destination] {
            return API::syncCopyJob(srcFs, destination, JobGroupType::download);
        };
    else
        job.request = [srcRemote, path = item->Path, localRoot, destination] {
            return API::copyFileJob(srcRemote, path, localRoot, destination, JobGroupType::download);
        };
    job.handOver = handOverOf(-1, QStringList(QStringLiteral("/:") + targetFolder), QString(), JobGroupType::download,
        srcRemote, destination, parentPathOf(*item));
    job.followed = [env] { return settingsOf(env)->showDownloadJobs; };
    if (settingsOf(env)->showDownloadJobs)
        job.placeOn = placeOf(env, srcRemote, localRoot);
    return job;
}

qsizetype filesAmong(const FileItemList &items)
{
    return std::count_if(items.cbegin(), items.cend(), [](const FileItemPtr &item) { return !item->IsDir; });
}

// Files bound for one folder of a remote: the folder is made first. Jobs that run at once
// into a folder that does not exist yet each make it, and on SFTP one of them can fail at
// that ("mkParentDir failed: … SSH_FX_FAILURE"); made once, the folder exists for all. A
// failure is only logged: the copies report their own.
QCoro::Task<> makeTargetFolderFirst(Environment env, qsizetype files, FileItemPtr target, JobGroupType type)
{
    const QString remote = remoteOf(*target);
    if (target->Path.isEmpty() || files < 2 || isLocalSide(env, remote))
        co_return;
    const std::pair<QString, QString> fsPath = enginePaths::getFsPath(remote, target->Path, engineOsOf(env));
    co_await API::createDirectoryJob(fsPath.first, fsPath.second, type, false);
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

} // namespace

FileOperationEnvironment FileOperationEnvironment::ofProcess(FileOperationPrompts prompts)
{
    FileOperationEnvironment env;
    env.watcher = &jobStatusProvider();
    env.queue = &fileJobQueueProvider();
    env.settings = [] { return settingsControllerProvider().state(); };
    env.connection = [] { return SelectedConnection::instance().value(); };
    env.remoteItem = [](const QString &name) { return fetchRemoteListProvider().getRemoteItem(name); };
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
    co_await makeTargetFolderFirst(env, filesAmong(items), target, JobGroupType::copy);
    const StartRequest start
        = [env, items, target](qsizetype i) { return runPlanned(env, planCopy(env, items.at(i), target)); };
    co_return co_await issueAll(items.size(), start);
}

QCoro::Task<FileOperationResult> FileOperation::moveFileItems(FileItemList items, FileItemPtr target)
{
    const Environment env = m_environment;
    const FileItemList kept = withoutRoots(items, "moveFileItems");
    if (!target || kept.isEmpty())
        co_return withOutcome(Outcome::nothingToDo);
    co_await makeTargetFolderFirst(env, filesAmong(kept), target, JobGroupType::move);
    auto answersToCome = std::make_shared<qsizetype>(kept.size());
    const StartRequest start = [env, kept, target, answersToCome](qsizetype i) {
        return runPlanned(env, planMove(env, kept.at(i), target, answersToCome));
    };
    co_return co_await issueAll(kept.size(), start);
}

QCoro::Task<FileOperationResult> FileOperation::deleteFileItems(FileItemList items)
{
    const Environment env = m_environment;
    const FileItemList kept = withoutRoots(items, "deleteFileItems");
    if (kept.isEmpty())
        co_return withOutcome(Outcome::nothingToDo);
    auto answersToCome = std::make_shared<qsizetype>(kept.size());
    const StartRequest start = [env, kept, answersToCome](
                                   qsizetype i) { return runPlanned(env, planDelete(env, kept.at(i), answersToCome)); };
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
        jobId = co_await API::syncMoveJob(srcFs, dstFs, JobGroupType::rename);
    } else {
        jobId = co_await API::moveFileJob(remote, item->Path, remote, newPath, JobGroupType::rename);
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
    co_await makeTargetFolderFirst(env, files.size(), target, JobGroupType::upload);
    const StartRequest start
        = [env, files, target](qsizetype i) { return runPlanned(env, planUpload(env, files.at(i), target)); };
    co_return co_await issueAll(files.size(), start);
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
    const StartRequest start
        = [env, items, target](qsizetype i) { return runPlanned(env, planDownload(env, items.at(i), target)); };
    co_return co_await issueAll(items.size(), start);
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
    case NameCheck::Verdict::exists: return check;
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
