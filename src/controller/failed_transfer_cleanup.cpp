#include "controller/failed_transfer_cleanup.h"

#include "controller/api_object_calls.h"
#include "controller/api_status_calls.h"
#include "util/app_log.h"
#include "util/engine_paths.h"

#include <QSet>

#include <algorithm>

namespace
{

using Services = FailedTransferCleanup::Services;

// The names the job's own transfers give (its transferred list and, once its engine has
// gone, the files its last statistics showed moving), less those it only compared.
QSet<QString> namesWritten(const QList<TransferredItem> &items)
{
    QSet<QString> names;
    for (const TransferredItem &item : items)
        if (!item.checked.value_or(false) && item.name)
            names.insert(*item.name);
    return names;
}

// The kernel stamps files with its coarse clock, up to a tick (a few milliseconds) behind
// the precise one the request's time was read from.
constexpr qint64 kFileClockLagMs = 20;

// Written after the request went out, by this machine's clock: the engine that has gone
// ran here, and a file of this machine's disk carries the same clock's time.
bool writtenSince(const QString &modTime, const QDateTime &requestedAt)
{
    if (!requestedAt.isValid() || modTime.isEmpty())
        return false;
    const QDateTime written = QDateTime::fromString(modTime, Qt::ISODateWithMs);
    return written.isValid() && written.toMSecsSinceEpoch() >= requestedAt.toMSecsSinceEpoch() - kFileClockLagMs;
}

void tellRow(const Services &services, const QString &eventType, const TransferLanding &landing, OperationStatus status,
    const QString &details)
{
    if (services.jobStateLog)
        addJobStateLog(*services.jobStateLog, eventType, displayName(landing.type), status, details);
}

QString joined(const QStringList &names)
{
    return names.join(QStringLiteral(", "));
}

QString landingName(const TransferLanding &landing)
{
    const qsizetype slash = landing.dstPath.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? landing.dstPath : landing.dstPath.mid(slash + 1);
}

// One file and its source, and what to do with it.
struct Candidate {
    QString shown; // as the user knows it: the landing's name and the path below it
    std::pair<QString, QString> target; // the engine's fs and remote of the written file
    bool proven = false; // shown to be this job's
};

} // namespace

bool FailedTransferCleanup::endedInError(const JobGroupInfo &info)
{
    return info.finalStatus && !info.finishedWithSuccess();
}

QCoro::Task<CleanupOutcome> FailedTransferCleanup::afterJob(
    Services services, TransferLanding landing, qint64 jobId, JobGroupInfoPtr info)
{
    CleanupOutcome out;
    if (!info || !endedInError(*info))
        co_return out;
    const bool engineGone = info->engineGone;
    // Nothing of the engine that ran the job answers for it: it has gone, or a new one
    // does not know the job. What the job's row lists now is all that is left of its
    // transfers; read before any wait.
    const bool lost = engineGone || info->outcomeUnknown;
    QList<TransferredItem> transfers;
    if (lost && services.completed)
        if (const TransferredJob *row = services.completed->row(jobId))
            transfers = row->items;
    if (engineGone) {
        const bool back = services.engineAnswersAgain && co_await services.engineAnswersAgain();
        const std::optional<ConnectionInfo> now = services.connection ? services.connection() : std::nullopt;
        if (!back || !now || !now->isInternal()) {
            appLogWarning(QStringLiteral("What job %1 left in %2 is not looked at: no engine of this machine "
                                         "answers since its own has gone")
                              .arg(jobId)
                              .arg(landing.dstPath));
            co_return out;
        }
    } else {
        // The same remote name on another engine may be another storage; the embedded
        // engine started again after a loss is the same one's successor.
        const std::optional<ConnectionInfo> now = services.connection ? services.connection() : std::nullopt;
        const bool same
            = now && (now->remoteAddress() == landing.engineAddress || (info->outcomeUnknown && now->isInternal()));
        if (!same) {
            appLogWarning(QStringLiteral("What job %1 left in %2 is not looked at: another engine is selected")
                              .arg(jobId)
                              .arg(landing.dstPath));
            co_return out;
        }
        if (!lost)
            transfers = co_await API::fetchTransferredJob(jobId);
    }
    const std::optional<ConnectionInfo> connection = services.connection ? services.connection() : std::nullopt;
    const QString os = connection ? connection->os() : QString();
    const QSet<QString> written = namesWritten(transfers);
    // The embedded engine runs on this machine: the times of its disk's files are this
    // machine's clock, as the request's time is.
    const bool sameClock = lost && landing.targetOnEngineDisk && connection && connection->isInternal();
    const std::pair<QString, QString> dst = enginePaths::getFsPath(landing.dstRemote, landing.dstPath, os);
    const std::pair<QString, QString> src = enginePaths::getFsPath(landing.srcRemote, landing.srcPath, os);

    QList<Candidate> shorter;
    if (!landing.isDir) {
        const API::ObjectStat there = co_await API::statObject(dst.first, dst.second);
        if (!there.answered || !there.exists || there.isDir)
            co_return out;
        const API::ObjectStat source = co_await API::statObject(src.first, src.second);
        // Without its source's size a file cannot be told incomplete.
        if (!source.answered || !source.exists || source.isDir || source.size < 0 || there.size >= source.size)
            co_return out;
        Candidate c { landingName(landing), dst, false };
        // The engine names a single file's transfer by its source's path in the source's fs.
        c.proven = written.contains(src.second) || (sameClock && writtenSince(there.modTime, landing.requestedAt));
        shorter.append(c);
    } else {
        const API::FilesBelow there = co_await API::listFilesBelow(dst.first, dst.second);
        if (!there.folderFound)
            co_return out;
        const API::FilesBelow source = co_await API::listFilesBelow(src.first, src.second);
        if (!source.folderFound)
            co_return out;
        for (auto it = there.sizes.cbegin(); it != there.sizes.cend(); ++it) {
            const qint64 sourceSize = source.sizes.value(it.key(), -1);
            if (sourceSize < 0 || it.value() < 0 || it.value() >= sourceSize)
                continue;
            Candidate c;
            c.shown = landingName(landing) + QLatin1Char('/') + it.key();
            c.target = { dst.first, dst.second.isEmpty() ? it.key() : dst.second + QLatin1Char('/') + it.key() };
            // A folder job names its files by their paths below the folder, the same on both sides.
            c.proven = written.contains(it.key())
                || (sameClock && writtenSince(there.modTimes.value(it.key()), landing.requestedAt));
            shorter.append(c);
        }
        std::sort(
            shorter.begin(), shorter.end(), [](const Candidate &a, const Candidate &b) { return a.shown < b.shown; });
    }

    for (const Candidate &c : std::as_const(shorter)) {
        // A file the user chose to replace; in a folder merged into another, one this job
        // wrote (the others there may be old files it never reached).
        if (landing.replaces) {
            if (!landing.isDir || c.proven)
                out.possiblyIncomplete.append(c.shown);
            continue;
        }
        if (!c.proven) {
            out.kept.append(c.shown);
            continue;
        }
        const QString failure = co_await API::deleteFileNow(c.target.first, c.target.second);
        if (failure.isEmpty())
            out.removed.append(c.shown);
        else {
            appLogWarning(QStringLiteral("The incomplete file %1 could not be removed: %2").arg(c.shown, failure));
            out.kept.append(c.shown);
        }
    }

    const QString where = landing.dstRemote + QLatin1Char(':') + enginePaths::getParentPath(landing.dstPath);
    if (!out.removed.isEmpty()) {
        const QString what = QStringLiteral("Removed from %1 what the failed job left incomplete under new names: %2")
                                 .arg(where, joined(out.removed));
        appLogInfo(what);
        tellRow(services, QStringLiteral("INFO"), landing, OperationStatus::success, what);
    }
    if (!out.possiblyIncomplete.isEmpty()) {
        const QString what = QStringLiteral("Possibly incomplete in %1 after the failed job (they replaced files of "
                                            "the same name): %2")
                                 .arg(where, joined(out.possiblyIncomplete));
        appLogWarning(what);
        tellRow(services, QStringLiteral("ERROR"), landing, OperationStatus::failed, what);
    }
    if (!out.kept.isEmpty()) {
        const QString what = QStringLiteral("Possibly incomplete in %1 after the failed job (kept: the job did not "
                                            "show it wrote them): %2")
                                 .arg(where, joined(out.kept));
        appLogWarning(what);
        tellRow(services, QStringLiteral("ERROR"), landing, OperationStatus::failed, what);
    }
    co_return out;
}
