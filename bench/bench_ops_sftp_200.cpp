// Copies 200 small files (4 to 64 KB, in five folders) from this machine to a real SFTP
// server and back, as the explorer does: each source folder listed, its files pasted
// into a folder on the other side through FileOperation's copyFileItems (the five pastes
// given one after another without waiting), the process's job watcher following every
// job at its real timing into the running and completed lists of the transfer monitor.
// Against `rclone copy` of the same folders by the command line with the engine's default
// flags, in the same run. The server is Debian's OpenSSH on a loopback port of its own
// (SftpServer); the target folders are new on the other side: the application makes them
// before its pastes, `rclone copy` on its own. Prints
//   ops_sftp_200 cli_ms=<n> app_ms=<n> ratio=<n> up_ratio=<n> down_ratio=<n> all_ok=<0|1>
// cli_ms and app_ms: both directions together; app_ms from the first paste until every
// job is finished, no job is followed any more and the monitor's running list is empty.
// all_ok: every file of both sides, the application's and the command line's, arrived
// with its size and MD5 sum, and every job has a row in the Completed list.
// To stderr, per direction: SSH connections the server accepted, engine processor time,
// requests by endpoint, the most engine jobs running at once, and the checks.
#include "controller/api_job_calls.h"
#include "controller/api_listing.h"
#include "controller/file_job_queue.h"
#include "controller/file_operation.h"
#include "controller/provider/job_group_registry.h"
#include "controller/provider/job_status_notifier.h"
#include "support/bench_support.h"
#include "support/counting_proxy.h"
#include "support/real_engine.h"
#include "support/sftp_server.h"
#include "util/engine_paths.h"
#include "util/fire_and_forget.h"
#include "util/json.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>

#include <QCoroTask>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace
{

constexpr int kFolders = 5;
constexpr int kFilesPerFolder = 40;
constexpr qint64 kMinSize = 4 * 1024;
constexpr qint64 kMaxSize = 64 * 1024;
const QString kRemote = QStringLiteral("sftp");

struct SourceFile {
    QString relativePath; // "f3/file_017.bin"
    qint64 size = 0;
    QByteArray md5;
};

QString folderName(int folder)
{
    return QStringLiteral("f%1").arg(folder);
}

// The same files under each root: random content, sizes spread over the range.
bool makeFiles(const QStringList &roots, QList<SourceFile> *files)
{
    QRandomGenerator random(200);
    for (int folder = 0; folder < kFolders; ++folder) {
        for (const QString &root : roots)
            if (!QDir().mkpath(root + QLatin1Char('/') + folderName(folder)))
                return false;
        for (int i = 0; i < kFilesPerFolder; ++i) {
            SourceFile file;
            file.relativePath = folderName(folder) + QStringLiteral("/file_%1.bin").arg(i, 3, 10, QLatin1Char('0'));
            file.size = kMinSize + qint64(random.bounded(quint32(kMaxSize - kMinSize + 1)));
            QByteArray content(file.size, Qt::Uninitialized);
            for (qsizetype b = 0; b < content.size(); ++b)
                content[b] = char(random.bounded(256));
            file.md5 = QCryptographicHash::hash(content, QCryptographicHash::Md5);
            for (const QString &root : roots) {
                QFile out(root + QLatin1Char('/') + file.relativePath);
                if (!out.open(QIODevice::WriteOnly) || out.write(content) != content.size())
                    return false;
            }
            files->append(file);
        }
    }
    return true;
}

// The files under `root` that arrived with their size and MD5 sum.
int filesIntact(const QString &root, const QList<SourceFile> &files)
{
    int intact = 0;
    for (const SourceFile &file : files) {
        QFile in(root + QLatin1Char('/') + file.relativePath);
        if (!in.open(QIODevice::ReadOnly) || in.size() != file.size)
            continue;
        intact += QCryptographicHash::hash(in.readAll(), QCryptographicHash::Md5) == file.md5 ? 1 : 0;
    }
    return intact;
}

int acceptedConnections(const SftpServer &server)
{
    return int(server.log().count(QLatin1String("Accepted publickey")));
}

FileItemPtr folderItem(const QString &remote, const QString &path)
{
    return FileItem::create(path, true, QString(), QString(), path.section(QLatin1Char('/'), -1), path, -1, remote);
}

// A local folder as the explorer lists it: a path of the local root "/".
FileItemPtr localFolder(const QString &absolutePath)
{
    return folderItem(QStringLiteral("/"), absolutePath.mid(1));
}

struct Run {
    qint64 ms = -1;
    int jobs = 0;
    int failedStarts = 0;
    int succeeded = 0;
    int completedRows = 0;
    qint64 completedLateMs = -1; // after the watcher was done; -1: not all within 3 s
    int mostRunning = 0;
};

// Lists each source folder, pastes its files into the matching target folder (five pastes
// without waiting in between) and waits until the watcher and the monitor are done.
Run pasteEveryFolder(const FileOperationEnvironment &environment, const std::function<FileItemPtr(int)> &source,
    const std::function<FileItemPtr(int)> &target)
{
    QList<FileItemList> selections;
    for (int folder = 0; folder < kFolders; ++folder) {
        FileItemList files;
        for (const FileItemPtr &entry : QCoro::waitFor(fetchChildFileItems(source(folder), false)))
            if (!entry->IsDir)
                files.append(entry);
        if (files.size() != kFilesPerFolder) {
            std::fprintf(stderr, "%s lists %lld files\n", qPrintable(source(folder)->Path), qint64(files.size()));
            return {};
        }
        selections.append(files);
    }

    JobStatusNotifier &watcher = jobStatusProvider();
    JobStatsByJobIdNotifier &running = jobStatsByJobIdProvider();
    FileOperation operation(environment);
    auto results = std::make_shared<QList<FileOperationResult>>();
    int pastesDone = 0;
    Run run;
    QElapsedTimer clock;
    clock.start();
    // A paste goes into a folder the user has open: the target folders are made first
    // (inside the time, as `rclone copy` makes its own).
    for (int folder = 0; folder < kFolders; ++folder) {
        const FileItemPtr into = target(folder);
        const std::pair<QString, QString> fsPath
            = enginePaths::getFsPath(*into->Remote, into->Path, QStringLiteral("linux"));
        if (QCoro::waitFor(API::createDirectoryJob(fsPath.first, fsPath.second, JobGroupType::copy)) < 0) {
            std::fprintf(stderr, "could not make %s\n", qPrintable(into->Path));
            return {};
        }
    }
    for (int folder = 0; folder < kFolders; ++folder)
        fireAndForget(
            [](FileOperation *op, FileItemList items, FileItemPtr into, std::shared_ptr<QList<FileOperationResult>> out,
                int *done) -> QCoro::Task<> {
                out->append(co_await op->copyFileItems(std::move(items), std::move(into)));
                ++*done;
            }(&operation, selections.at(folder), target(folder), results, &pastesDone),
            QStringLiteral("copyFileItems"));
    const bool finished = waitUntil(
        [&] {
            run.mostRunning = std::max(run.mostRunning, int(running.value().size()));
            return pastesDone == kFolders && watcher.followedJobIds().isEmpty() && !running.hasJobs();
        },
        600 * 1000);
    run.ms = clock.elapsed();
    if (!finished) {
        std::fprintf(stderr, "the pastes did not finish: %d of %d returned, %lld jobs followed\n", pastesDone, kFolders,
            qint64(watcher.followedJobIds().size()));
        run.ms = -1;
        return run;
    }
    // The Completed list reads the engine's answer for every group at a pace of its own,
    // up to a second after a job's end: its last rows may come after the watcher is done.
    const CoreTransferredNotifier &completed = coreTransferredJobProvider();
    const auto completedRows = [&] {
        int rows = 0;
        for (const FileOperationResult &result : std::as_const(*results))
            for (const qint64 id : result.jobIds)
                rows += id >= 0 && completed.row(id) ? 1 : 0;
        return rows;
    };
    int started = 0;
    for (const FileOperationResult &result : std::as_const(*results))
        started += int(std::count_if(result.jobIds.cbegin(), result.jobIds.cend(), [](qint64 id) { return id >= 0; }));
    QElapsedTimer late;
    late.start();
    if (waitUntil([&] { return completedRows() == started; }, 3000))
        run.completedLateMs = late.elapsed();
    for (const FileOperationResult &result : std::as_const(*results)) {
        for (const qint64 id : result.jobIds) {
            if (id < 0) {
                ++run.failedStarts;
                continue;
            }
            ++run.jobs;
            const JobGroupInfoPtr info = jobStatusProvider().jobGroups().getJobGroupInfo(jobGroupName(id));
            run.succeeded += info && info->finishedWithSuccess() ? 1 : 0;
            run.completedRows += completed.row(id) ? 1 : 0;
        }
    }
    return run;
}

qint64 runCli(const RealEngine &engine, const QString &from, const QString &to)
{
    QElapsedTimer clock;
    clock.start();
    QProcess cli;
    cli.start(QStringLiteral("rclone"),
        { QStringLiteral("copy"), from, to, QStringLiteral("--config"), engine.configPath() });
    if (!cli.waitForFinished(600000) || cli.exitStatus() != QProcess::NormalExit || cli.exitCode() != 0) {
        std::fprintf(stderr, "rclone copy %s %s failed: %s\n", qPrintable(from), qPrintable(to),
            cli.readAllStandardError().constData());
        return -1;
    }
    return clock.elapsed();
}

struct Direction {
    const char *name;
    qint64 cliMs = -1;
    Run app;
    int cliConnections = 0;
    int connections = 0;
    double engineCpu = 0;
    QString requests;
    int cliIntact = 0;
    int appIntact = 0;
};

struct Bench {
    FileOperationEnvironment environment;
    const SftpServer &server;
    const RealEngine &engine;
    const CountingProxy &proxy;
    const QList<SourceFile> &files;
};

struct Way {
    QString cliFrom, cliTo; // the command line's arguments
    std::function<FileItemPtr(int)> source, target; // the application's folders, by number
    QString cliRoot, appRoot; // where each side's files arrive, on this machine's disk
};

void measure(const Bench &b, const Way &way, Direction &d)
{
    const int cliConnections0 = acceptedConnections(b.server);
    d.cliMs = runCli(b.engine, way.cliFrom, way.cliTo);
    d.cliConnections = acceptedConnections(b.server) - cliConnections0;
    // Each direction starts as a fresh session would: the engine's connections to the
    // server closed (its cache of remotes cleared), then the pane on the server listed, as
    // before any paste onto it.
    int cleared = 0;
    b.engine.rc(QStringLiteral("fscache/clear"), Json::object(), &cleared);
    if (cleared != 200)
        std::fprintf(stderr, "fscache/clear answered %d\n", cleared);
    QCoro::waitFor(fetchChildFileItems(folderItem(kRemote, QString()), false));
    const int connections0 = acceptedConnections(b.server);
    const double cpu0 = processCpuSecondsOf(b.engine.pid());
    const QHash<QString, qint64> byEndpoint0 = b.proxy.byEndpoint();
    d.app = pasteEveryFolder(b.environment, way.source, way.target);
    d.connections = acceptedConnections(b.server) - connections0;
    d.engineCpu = processCpuSecondsOf(b.engine.pid()) - cpu0;
    const QHash<QString, qint64> byEndpoint = b.proxy.byEndpoint();
    QStringList endpoints = byEndpoint.keys();
    endpoints.sort();
    QStringList counts;
    for (const QString &endpoint : std::as_const(endpoints))
        if (const qint64 n = byEndpoint.value(endpoint) - byEndpoint0.value(endpoint))
            counts.append(endpoint + QLatin1Char('=') + QString::number(n));
    d.requests = counts.join(QLatin1Char(' '));
    d.cliIntact = filesIntact(way.cliRoot, b.files);
    d.appIntact = filesIntact(way.appRoot, b.files);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    SftpServer server;
    if (!server.start()) {
        std::fprintf(stderr, "sftp server: %s\n", qPrintable(server.error()));
        return 1;
    }
    RealEngine engine;
    if (!engine.start()) {
        std::fprintf(stderr, "engine: %s\n", qPrintable(engine.error()));
        return 1;
    }
    int status = 0;
    engine.rc(QStringLiteral("config/create"),
        Json { { "name", kRemote.toStdString() }, { "type", "sftp" }, { "parameters", server.remoteParameters() } },
        &status);
    if (status != 200) {
        std::fprintf(stderr, "config/create answered %d\n", status);
        return 1;
    }

    // The same files on this machine and, for the way back, on the server.
    const QString local = engine.dataDir() + QStringLiteral("/local");
    const QString seed = QStringLiteral("seed");
    QList<SourceFile> files;
    if (!makeFiles({ local, server.home() + QLatin1Char('/') + seed }, &files)) {
        std::fprintf(stderr, "could not create the files\n");
        return 1;
    }
    ::sync();

    CountingProxyThread proxyThread(engine.port());
    CountingProxy *proxy = &proxyThread.proxy();
    selectThroughProxy(engine, *proxy, QStringLiteral("bench"));
    // The explorer's own file operation, with the process's queue; or, to see where the time
    // goes, one that lets as many jobs run on the server at once as the argument says (0:
    // every job at once, as without a queue).
    FileOperationEnvironment environment = FileOperationEnvironment::ofProcess();
    std::unique_ptr<FileJobQueue> ownQueue;
    if (argc > 1) {
        const int places = std::atoi(argv[1]);
        if (places > 0)
            ownQueue
                = std::make_unique<FileJobQueue>(jobStatsByJobIdProvider(), jobStatusProvider().jobGroups(), places);
        environment.queue = ownQueue.get();
        std::fprintf(stderr, "jobs at once on the server: %s\n", places > 0 ? argv[1] : "all");
    }
    const Bench bench { environment, server, engine, *proxy, files };
    Direction up { "up" };
    measure(bench,
        { local, kRemote + QStringLiteral(":cli_up"),
            [&](int f) { return localFolder(local + QLatin1Char('/') + folderName(f)); },
            [&](int f) { return folderItem(kRemote, QStringLiteral("app_up/") + folderName(f)); },
            server.home() + QStringLiteral("/cli_up"), server.home() + QStringLiteral("/app_up") },
        up);
    const QString cliDown = engine.dataDir() + QStringLiteral("/cli_down");
    const QString appDown = engine.dataDir() + QStringLiteral("/app_down");
    Direction down { "down" };
    measure(bench,
        { kRemote + QLatin1Char(':') + seed, cliDown,
            [&](int f) { return folderItem(kRemote, seed + QLatin1Char('/') + folderName(f)); },
            [&](int f) { return localFolder(appDown + QLatin1Char('/') + folderName(f)); }, cliDown, appDown },
        down);

    const int total = int(files.size());
    bool allOk = true;
    for (const Direction *d : { &up, &down }) {
        const bool ok = d->cliMs >= 0 && d->app.ms >= 0 && d->cliIntact == total && d->appIntact == total
            && d->app.jobs == total && d->app.succeeded == total && d->app.completedRows == total;
        allOk = allOk && ok;
    }
    const qint64 cliMs = up.cliMs + down.cliMs;
    const qint64 appMs = up.app.ms + down.app.ms;
    const auto ratio = [](qint64 app, qint64 cli) { return double(app) / double(std::max<qint64>(cli, 1)); };
    std::printf("ops_sftp_200 cli_ms=%lld app_ms=%lld ratio=%.2f up_ratio=%.2f down_ratio=%.2f all_ok=%d\n", cliMs,
        appMs, ratio(appMs, cliMs), ratio(up.app.ms, up.cliMs), ratio(down.app.ms, down.cliMs), int(allOk));
    std::fflush(stdout);
    for (const Direction *d : { &up, &down }) {
        std::fprintf(stderr,
            "%s: cli_ms=%lld app_ms=%lld ssh_connections cli=%d app=%d engine_cpu_s=%.2f most_running_rows=%d jobs=%d "
            "failed_starts=%d succeeded=%d completed_rows=%d (all %lld ms after) intact cli=%d app=%d of %d\n",
            d->name, d->cliMs, d->app.ms, d->cliConnections, d->connections, d->engineCpu, d->app.mostRunning,
            d->app.jobs, d->app.failedStarts, d->app.succeeded, d->app.completedRows, qlonglong(d->app.completedLateMs),
            d->cliIntact, d->appIntact, total);
        std::fprintf(stderr, "%s requests: %s\n", d->name, qPrintable(d->requests));
    }
    return allOk ? 0 : 1;
}
