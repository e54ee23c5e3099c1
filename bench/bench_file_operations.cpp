// Copies 1,000 files of 100 KB from one local folder to another as the explorer does:
// the source listed into a file table model, every row selected, FileOperation's
// copyFileItems into the target, the process's job watcher at its real one-second timing,
// and a tab state on the target folder that lists it again when the watcher publishes it.
// Against `rclone copy` of the same folder by the command line in the same run. Prints
//   ops_1000 cli_ms=<n> app_ms=<n> ratio=<n> requests=<n> app_cpu_s=<n> gui_stall_ms_max=<n>
// app_ms: from the copy command until every job is finished and the target table holds
// the 1,000 files after the last reload; requests: every HTTP request the application
// sent meanwhile (counted by a loopback proxy on a thread of its own, whose processor
// time is left out of app_cpu_s); gui_stall_ms_max: the longest gap between ticks of a
// 10 ms timer on the event loop. To stderr: where the time goes (phases, the processor
// time of the engine and of the command line, requests by endpoint) and the check of every
// file on disk with its size.
#include "controller/api_listing.h"
#include "controller/explorer_view_state.h"
#include "controller/file_operation.h"
#include "controller/provider/job_group_registry.h"
#include "controller/provider/job_status_notifier.h"
#include "l10n/localization_notifier.h"
#include "model/file_table_model.h"
#include "support/counting_proxy.h"
#include "support/real_engine.h"
#include "util/fire_and_forget.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QThread>
#include <QTimer>

#include <QCoroTask>

#include <algorithm>
#include <cstdio>
#include <functional>

#include <sys/resource.h>

namespace
{

constexpr int kFiles = 1000;
constexpr qint64 kFileSize = 100 * 1024;

class StallMeter
{
public:
    StallMeter()
    {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const qint64 gap = m_clock.restart();
            const double cpu = threadCpuSeconds(m_thread);
            if (gap > m_longest) {
                m_longest = gap;
                m_longestEndedAt = m_since.elapsed();
                m_longestCpuMs = qint64((cpu - m_lastCpu) * 1000.0);
            }
            m_lastCpu = cpu;
        });
        m_clock.start();
        m_since.start();
        m_timer.start();
    }
    qint64 longestMs() const { return std::max(m_longest, m_clock.elapsed()); }
    // When the longest stall ended, in ms since the meter started.
    qint64 longestEndedAtMs() const { return m_longestEndedAt; }
    // What the event loop's thread ran meanwhile: far below the stall, the machine ran
    // other work (a loaded machine preempts it); near it, the loop itself was busy.
    qint64 longestCpuMs() const { return m_longestCpuMs; }

private:
    Qt::HANDLE m_thread = QThread::currentThreadId();
    double m_lastCpu = threadCpuSeconds(QThread::currentThreadId());
    qint64 m_longestCpuMs = 0;
    QElapsedTimer m_since;
    qint64 m_longestEndedAt = 0;
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_longest = 0;
};

// Runs the event loop until `done` holds, looking every 5 ms.
bool waitUntil(const std::function<bool()> &done, int timeoutMs)
{
    QEventLoop loop;
    QTimer check;
    check.setInterval(5);
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    QTimer::singleShot(timeoutMs, &loop, [&] { loop.exit(1); });
    check.start();
    return done() || loop.exec() == 0;
}

bool makeSource(const QString &path)
{
    if (!QDir().mkpath(path))
        return false;
    QByteArray content(kFileSize, '\0');
    for (int i = 0; i < kFiles; ++i) {
        for (qsizetype b = 0; b < content.size(); b += 64)
            content[b] = char((i * 31 + b) & 0xff);
        QFile file(path + QStringLiteral("/file_%1.bin").arg(i, 4, 10, QLatin1Char('0')));
        if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
            return false;
    }
    return true;
}

// Every source file in the target with its size.
int filesWithTheirSize(const QString &path)
{
    int ok = 0;
    for (const QFileInfo &info : QDir(path).entryInfoList(QDir::Files))
        ok += info.size() == kFileSize ? 1 : 0;
    return ok;
}

// The processor time of the child processes that have ended (the command line's).
double endedChildrenCpuSeconds()
{
    rusage usage {};
    getrusage(RUSAGE_CHILDREN, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

FileItemPtr localFolder(const QString &absolutePath)
{
    const QString path = absolutePath.mid(1); // a path of the local root "/"
    return FileItem::create(
        path, true, QString(), QString(), path.section(QLatin1Char('/'), -1), path, -1, QStringLiteral("/"));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    RealEngine engine;
    if (!engine.start()) {
        std::fprintf(stderr, "engine: %s\n", qPrintable(engine.error()));
        return 1;
    }
    const QString source = engine.dataDir() + QStringLiteral("/source");
    const QString cliTarget = engine.dataDir() + QStringLiteral("/cli");
    const QString appTarget = engine.dataDir() + QStringLiteral("/app");
    if (!makeSource(source) || !QDir().mkpath(appTarget)) {
        std::fprintf(stderr, "could not create the folders\n");
        return 1;
    }

    // The command line, as a user would run it beside the engine.
    QElapsedTimer cliClock;
    const double cliCpu0 = endedChildrenCpuSeconds();
    cliClock.start();
    QProcess cli;
    cli.start(QStringLiteral("rclone"),
        { QStringLiteral("copy"), source, cliTarget, QStringLiteral("--config"), engine.configPath() });
    if (!cli.waitForFinished(600000) || cli.exitCode() != 0) {
        std::fprintf(stderr, "rclone copy failed: %s\n", cli.readAllStandardError().constData());
        return 1;
    }
    const qint64 cliMs = cliClock.elapsed();
    const double cliCpu = endedChildrenCpuSeconds() - cliCpu0;
    if (filesWithTheirSize(cliTarget) != kFiles) {
        std::fprintf(stderr, "rclone copy left %d of %d files\n", filesWithTheirSize(cliTarget), kFiles);
        return 1;
    }

    CountingProxyThread proxyThread(engine.port());
    CountingProxy *proxy = &proxyThread.proxy();
    selectThroughProxy(engine, *proxy, QStringLiteral("bench"));

    // The source table: listed, then every row selected.
    FileTableModel sourceTable(localizationProvider().value());
    const FileItemPtr sourceFolder = localFolder(source);
    sourceTable.setListing(sourceFolder, QCoro::waitFor(fetchChildFileItems(sourceFolder, false)));
    sourceTable.setSelectAll(Qt::Checked);
    const FileItemList selected = sourceTable.selectedItems();
    if (selected.size() != kFiles) {
        std::fprintf(stderr, "the table selected %lld of %d files\n", qint64(selected.size()), kFiles);
        return 1;
    }

    // The target tab: its state watches the finished paths and asks for a reload.
    JobStatusNotifier &watcher = jobStatusProvider();
    const FileItemPtr targetFolder = localFolder(appTarget);
    ExplorerViewState targetTab(
        { RemoteItem(QStringLiteral("/"), QStringLiteral("local"), true, targetFolder->Path) }, 1, &watcher);
    FileTableModel targetTable(localizationProvider().value());
    int reloadsStarted = 0;
    int reloadsDone = 0;
    qint64 lastReloadStart = -1;
    qint64 lastReloadedRows = 0;
    QElapsedTimer clock;
    QObject::connect(&targetTab, &ExplorerViewState::reloadRequested, [&] {
        const int number = ++reloadsStarted;
        lastReloadStart = clock.elapsed();
        fireAndForget(
            [](FileTableModel *table, FileItemPtr folder, int number, int *done, qint64 *rows) -> QCoro::Task<> {
                FileItemList entries = co_await fetchChildFileItems(folder, false);
                table->setListing(folder, std::move(entries));
                *done = number;
                *rows = table->numFiles();
            }(&targetTable, targetTab.selectedFolder(), number, &reloadsDone, &lastReloadedRows),
            QStringLiteral("reload"));
    });

    FileOperation operation(FileOperationEnvironment::ofProcess());
    const qint64 requests0 = proxy->requests();
    const QHash<QString, qint64> byEndpoint0 = proxy->byEndpoint();
    const double proxyCpu0 = proxyThread.cpuSeconds();
    const double cpu0 = processCpuSeconds();
    const double engineCpu0 = processCpuSecondsOf(engine.pid());
    const QDateTime wallStart = QDateTime::currentDateTimeUtc();
    StallMeter stalls;
    clock.start();
    bool answered = false;
    qint64 answeredMs = 0;
    qint64 answerStallMs = 0;
    FileOperationResult result;
    fireAndForget(
        [](FileOperation *op, FileItemList items, FileItemPtr target, FileOperationResult *out, bool *done,
            qint64 *doneMs, QElapsedTimer *clock, const StallMeter *stalls, qint64 *stallMs) -> QCoro::Task<> {
            *out = co_await op->copyFileItems(std::move(items), std::move(target));
            *done = true;
            *doneMs = clock->elapsed();
            *stallMs = stalls->longestMs();
        }(&operation, selected, targetFolder, &result, &answered, &answeredMs, &clock, &stalls, &answerStallMs),
        QStringLiteral("copyFileItems"));
    const qint64 issuedMs = clock.elapsed();
    // The meter's timer could not tick while the requests were being issued.
    const qint64 issueStallMs = stalls.longestMs();

    // Done: every answer handed over, every job seen finished, and the reloads that the
    // publications started have shown their rows. A publication comes 100 ms at most
    // after a job's end is seen, so the table is read once nothing changed for 300 ms.
    qint64 followedDoneMs = -1;
    qint64 settledSince = -1;
    int settledReloads = -1;
    // When the watcher's status requests began and last grew, and when half the jobs
    // were no longer followed: where the watcher's time went.
    const QString statusEndpoint = QStringLiteral("job/status");
    qint64 statusRequests = byEndpoint0.value(statusEndpoint);
    qint64 firstStatusMs = -1;
    qint64 lastStatusMs = -1;
    qint64 halfUnfollowedMs = -1;
    const bool finished = waitUntil(
        [&] {
            if (const qint64 now = proxy->byEndpoint().value(statusEndpoint); now != statusRequests) {
                statusRequests = now;
                lastStatusMs = clock.elapsed();
                if (firstStatusMs < 0)
                    firstStatusMs = lastStatusMs;
            }
            if (halfUnfollowedMs < 0 && answered && watcher.followedJobIds().size() <= kFiles / 2)
                halfUnfollowedMs = clock.elapsed();
            if (!answered || !watcher.followedJobIds().isEmpty() || reloadsDone != reloadsStarted)
                return false;
            if (followedDoneMs < 0)
                followedDoneMs = clock.elapsed();
            if (lastReloadedRows == kFiles)
                return true;
            if (settledReloads != reloadsStarted) {
                settledReloads = reloadsStarted;
                settledSince = clock.elapsed();
            }
            return clock.elapsed() - settledSince > 300;
        },
        3600 * 1000);
    const qint64 appMs = clock.elapsed();
    const double cpu = processCpuSeconds() - cpu0 - (proxyThread.cpuSeconds() - proxyCpu0);
    const qint64 requests = proxy->requests() - requests0;
    const double engineCpu = processCpuSecondsOf(engine.pid()) - engineCpu0;
    if (!finished) {
        std::fprintf(stderr, "the copy did not finish: answered=%d followed=%lld reloads=%d/%d rows=%lld\n",
            int(answered), qint64(watcher.followedJobIds().size()), reloadsDone, reloadsStarted, lastReloadedRows);
        return 1;
    }

    // When the engine itself had every job done, from the jobs' own end times.
    qint64 engineDoneMs = 0;
    int started = 0;
    int seenSucceeded = 0;
    for (const qint64 id : std::as_const(result.jobIds)) {
        if (id < 0)
            continue;
        ++started;
        const JobGroupInfoPtr info = watcher.jobGroups().getJobGroupInfo(jobGroupName(id));
        if (!info || !info->finalStatus || !info->finalStatus->endTime)
            continue;
        seenSucceeded += info->finishedWithSuccess() ? 1 : 0;
        const QDateTime end = QDateTime::fromString(*info->finalStatus->endTime, Qt::ISODateWithMs);
        if (end.isValid())
            engineDoneMs = std::max(engineDoneMs, wallStart.msecsTo(end));
    }
    const int onDisk = filesWithTheirSize(appTarget);

    std::printf("ops_1000 cli_ms=%lld app_ms=%lld ratio=%.2f requests=%lld app_cpu_s=%.2f gui_stall_ms_max=%lld\n",
        cliMs, appMs, double(appMs) / double(std::max<qint64>(cliMs, 1)), requests, cpu, stalls.longestMs());
    std::fflush(stdout);
    std::fprintf(stderr,
        "phases: requests_issued_ms=%lld (stall %lld) answers_handed_over_ms=%lld (stall %lld) "
        "engine_jobs_done_ms=%lld "
        "status_requests_ms=%lld..%lld half_unfollowed_ms=%lld watcher_done_ms=%lld last_reload_start_ms=%lld "
        "reloads=%d engine_cpu_s=%.2f cli_cpu_s=%.2f\n",
        issuedMs, issueStallMs, answeredMs, answerStallMs, engineDoneMs, firstStatusMs, lastStatusMs, halfUnfollowedMs,
        followedDoneMs, lastReloadStart, reloadsStarted, engineCpu, cliCpu);
    // A job the watcher reaches after the engine dropped it (60 s after its end) ends
    // as "job not found", a failure in the monitor.
    std::fprintf(stderr, "the longest stall ended at %lld ms; the event loop's thread ran %lld ms of it\n",
        stalls.longestEndedAtMs(), stalls.longestCpuMs());
    std::fprintf(stderr, "jobs the watcher saw succeed: %d of %d\n", seenSucceeded, started);
    QHash<QString, qint64> byEndpoint = proxy->byEndpoint();
    QStringList endpoints = byEndpoint.keys();
    endpoints.sort();
    QStringList counts;
    for (const QString &endpoint : std::as_const(endpoints))
        counts.append(
            endpoint + QLatin1Char('=') + QString::number(byEndpoint.value(endpoint) - byEndpoint0.value(endpoint)));
    std::fprintf(stderr, "requests by endpoint: %s\n", qPrintable(counts.join(QLatin1Char(' '))));
    std::fprintf(stderr, "jobs started=%d of %d; on disk with their size: %d of %d; the target table shows %lld\n",
        started, kFiles, onDisk, kFiles, lastReloadedRows);

    return onDisk == kFiles && started == kFiles && lastReloadedRows == kFiles ? 0 : 1;
}
