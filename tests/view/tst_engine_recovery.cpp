// ctest-labels: engine;gui
#include "controller/api.h"
#include "controller/api_job_calls.h"
#include "controller/api_listing.h"
#include "controller/connection_controller.h"
#include "controller/engine_process.h"
#include "controller/engine_services.h"
#include "controller/file_operation.h"
#include "controller/job_runner.h"
#include "controller/mount_controller.h"
#include "controller/new_remote_controller.h"
#include "controller/provider/alert_notifier.h"
#include "controller/provider/core_transferred_notifier.h"
#include "controller/provider/engine_state_notifier.h"
#include "controller/provider/job_group_registry.h"
#include "controller/provider/job_state_log_notifier.h"
#include "controller/provider/job_status_notifier.h"
#include "controller/rclone_manager.h"
#include "controller/secret_store.h"
#include "controller/selected_connection.h"
#include "db/database.h"
#include "l10n/localization_notifier.h"
#include "model/preferences.h"
#include "model/transferred_job_content.h"
#include "support/fake_engine.h"
#include "support/process_list.h"
#include "support/process_state.h"
#include "support/real_engine.h"
#include "support/sync_job_fixture.h"
#include "util/engine_paths.h"
#include "util/json.h"
#include "view/jobs/history_table_model.h"
#include "view/status_bar.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMap>
#include <QScopeGuard>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QUrl>

#include <QCoroTask>

#include <algorithm>
#include <csignal>

namespace
{

// Each file under `dir` with its size.
QMap<QString, qint64> sizesUnder(const QString &dir)
{
    QMap<QString, qint64> out;
    for (const QString &name : syncFixture::filesUnder(dir))
        out.insert(name, QFileInfo(dir + QLatin1Char('/') + name).size());
    return out;
}

} // namespace

// The embedded engine killed under a running window: the status bar tells it, a new engine
// answers, the followed job of the old one ends as failed and folders list again.
class TestEngineRecovery : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void killedEngineIsStartedAgain();
    void killedEngineEndsEveryCopyInCompleted();
    void killedEngineDuringAPasteNamesEveryItemAndLeavesNoBrokenFile();
    void killedEngineEndsItsTwoWayRunWithIt();
    void engineThatCannotComeBackStops();

private:
    QString path(const QString &name) const { return m_dir.filePath(name); }

    QTemporaryDir m_dir;
    QTemporaryDir m_home;
};

void TestEngineRecovery::initTestCase()
{
    qputenv("HOME", m_home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (m_home.path() + QStringLiteral("/.config")).toUtf8());
    qputenv("XDG_CACHE_HOME", (m_home.path() + QStringLiteral("/.cache")).toUtf8());
    qputenv("RCLONE_CACHE_DIR", (m_home.path() + QStringLiteral("/.cache/rclone")).toUtf8());
    setPreferencesFile(path(QStringLiteral("Tarnwick.conf")));
    useDatabaseFolder(m_dir.path());
    setSecretStore(std::make_shared<MemorySecretStore>());
    QFile(path(QStringLiteral("rclone.conf"))).open(QIODevice::WriteOnly);
    preferences().setValue(QStringLiteral("qelto.rcloneConfigLocation"), path(QStringLiteral("rclone.conf")));
    preferences().setValue(QStringLiteral("qelto.rcloneGlobalFlags"), QString());
    registerEngineServices();
    RcloneManager &manager = RcloneManager::instance();
    manager.options().firstPort = RealEngine::freePort();
    manager.options().applicationDir = path(QStringLiteral("app"));
    manager.options().restartPause = std::chrono::milliseconds(200);
}

void TestEngineRecovery::killedEngineIsStartedAgain()
{
    StatusBar bar;
    QStringList shown;
    connect(&engineStateProvider(), &EngineStateNotifier::changed, &bar,
        [&] { shown.append(bar.connectionLabel()->text()); });
    RcloneManager &manager = RcloneManager::instance();
    QVERIFY(QCoro::waitFor(initEmbeddedRclone(preferences())));
    QTRY_VERIFY(connectionControllerProvider().currentConnection());
    const auto texts = localizationProvider().value();
    QVERIFY(shown.contains(texts->startingRclone()));
    QVERIFY(bar.connectionLabel()->text().startsWith(texts->connectedTo()));
    const qint64 first = manager.enginePid();
    QVERIFY(first > 0);

    // A copy slow enough to be running when the engine goes.
    QVERIFY(QDir().mkpath(path(QStringLiteral("data/dst"))));
    QFile source(path(QStringLiteral("data/f.bin")));
    QVERIFY(source.open(QIODevice::WriteOnly));
    source.write(QByteArray(2 * 1024 * 1024, 'x'));
    source.close();
    QCoro::waitFor(API::post(QStringLiteral("core/bwlimit"), Json { { "rate", "50k" } }));
    const qint64 job = QCoro::waitFor(API::copyFileJob(QStringLiteral("/"), path(QStringLiteral("data/f.bin")),
        QStringLiteral("/"), path(QStringLiteral("data/dst/f.bin")), JobGroupType::copy));
    QVERIFY(job > 0);
    JobGroupInfoPtr ended;
    QCoro::waitFor(jobStatusProvider().addJobStatusFetch(job,
        { QStringLiteral("/:") + path(QStringLiteral("data/dst")) }, QStringLiteral("/"), JobGroupType::copy,
        QStringLiteral("/"), { .onJobFinished = [&ended](JobGroupInfoPtr info) -> QCoro::Task<> {
            ended = info;
            co_return;
        } }));

    auto folder = FileItem::create(std::nullopt, true, QStringLiteral("inode/directory"), {}, QStringLiteral("data"),
        path(QStringLiteral("data")).mid(1), -1, QStringLiteral("/"));

    // The selection's start-up loads are answered before the kill: this test is about what is
    // sent once the engine has gone, not about a request already on its way to it.
    QTRY_VERIFY_WITH_TIMEOUT(!NewRemoteController::instance().providers().isEmpty(), 15000);
    QTRY_VERIFY_WITH_TIMEOUT(MountController::instance().mountOptions().has_value(), 15000);

    QElapsedTimer clock;
    clock.start();
    const int oldPort = manager.port();
    QVERIFY(::kill(pid_t(first), SIGKILL) == 0);
    // Another program takes the freed port before the event loop has heard of the end, and
    // answers like an engine.
    FakeEngine squatter;
    squatter.script(QStringLiteral("core/version"), 200, R"({"version":"v1.60.1","os":"linux"})");
    squatter.script(QStringLiteral("operations/list"), 200, R"({"list":[]})");
    while (!squatter.listen(oldPort) && clock.elapsed() < 5000)
        QThread::msleep(1);
    QVERIFY(squatter.port() == oldPort);
    // A listing now fails, saying why, and is never sent.
    const FolderListing during = QCoro::waitFor(API::fetchFolderListing(folder, false));
    QVERIFY(during.failed());
    QCOMPARE(*during.failure, QStringLiteral("rclone is not running"));
    QTRY_VERIFY_WITH_TIMEOUT(shown.contains(texts->rcloneStoppedRestarting()), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(engineStateProvider().value().phase, EngineState::Phase::running, 10000);
    QVERIFY2(clock.elapsed() < 10000, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(manager.enginePid() > 0 && manager.enginePid() != first);
    QVERIFY(engineProcess::isRunning(manager.enginePid()));
    QVERIFY(bar.connectionLabel()->text().startsWith(texts->connectedTo()));
    const auto selected = connectionControllerProvider().currentConnection();
    QVERIFY(selected && selected->isInternal());
    QCOMPARE(API::serverURL(), QStringLiteral("http://127.0.0.1:%1").arg(manager.port()));

    // The old engine's job is over, as failed.
    QTRY_VERIFY_WITH_TIMEOUT(ended, 5000);
    QVERIFY(ended->finalStatus);
    QVERIFY(!ended->finishedWithSuccess());
    QCOMPARE(ended->finalStatus->error, QStringLiteral("rclone stopped unexpectedly"));
    QVERIFY(jobStatusProvider().followedJobIds().isEmpty());

    // The job-state log has the loss and the new start.
    bool lost = false;
    bool back = false;
    for (const JobStateLogItem &row : jobStateLogProvider().value()) {
        lost = lost
            || (row.eventType == QLatin1String("ERROR") && row.details.contains(QLatin1String("ended unexpectedly")));
        back = back || (row.eventType == QLatin1String("INFO") && row.details.contains(QLatin1String("started again")));
    }
    QVERIFY(lost && back);

    // And a folder lists again, from the new engine.
    const FileItemList listed = QCoro::waitFor(fetchChildFileItems(folder, false));
    QStringList names;
    for (const FileItemPtr &item : listed)
        names.append(item->Name);
    QVERIFY2(names.contains(QStringLiteral("f.bin")), qPrintable(names.join(QLatin1Char(','))));
    QVERIFY(manager.port() != oldPort);
    // Nothing of the job watcher, the listing or the recovery went to the old address.
    QVERIFY2(squatter.requests().isEmpty(), qPrintable(squatter.requests().value(0).path));
    QCoro::waitFor(manager.kill());
}

void TestEngineRecovery::killedEngineEndsEveryCopyInCompleted()
{
    RcloneManager &manager = RcloneManager::instance();
    QVERIFY(QCoro::waitFor(manager.start({ .configPath = path(QStringLiteral("rclone.conf")) })));
    // The next case starts an engine of its own: this one goes whatever happens here.
    const auto ended = qScopeGuard([&manager] {
        (void)QTest::qWaitFor([&manager] { return !manager.isBusy(); }, 15000);
        QCoro::waitFor(manager.kill());
    });
    QCoro::waitFor(manager.publishEmbeddedConnection());
    engineStateProvider().set({ EngineState::Phase::running, {} });
    QTRY_COMPARE(API::serverURL(), QStringLiteral("http://127.0.0.1:%1").arg(manager.port()));

    // Two hundred copies, slowed so that the engine dies with most of them under way.
    const int kFiles = 200;
    const int size = 64 * 1024;
    QVERIFY(QDir().mkpath(path(QStringLiteral("many/src"))));
    QVERIFY(QDir().mkpath(path(QStringLiteral("many/dst"))));
    QCoro::waitFor(API::post(QStringLiteral("core/bwlimit"), Json { { "rate", "2M" } }));
    QHash<qint64, QString> targets;
    for (int i = 0; i < kFiles; ++i) {
        const QString src = path(QStringLiteral("many/src/f%1.bin").arg(i));
        const QString dst = path(QStringLiteral("many/dst/f%1.bin").arg(i));
        QFile file(src);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(size, char('a' + i % 26)));
        file.close();
        const qint64 id
            = QCoro::waitFor(API::copyFileJob(QStringLiteral("/"), src, QStringLiteral("/"), dst, JobGroupType::copy));
        QVERIFY(id > 0);
        targets.insert(id, dst);
        QCoro::waitFor(
            jobStatusProvider().addJobStatusFetch(id, { QStringLiteral("/:") + path(QStringLiteral("many/dst")) },
                QStringLiteral("/"), JobGroupType::copy, QStringLiteral("/"), { .dstPath = dst, .srcPath = src }));
    }
    const auto finishedNow = [&] {
        QSet<qint64> done;
        for (auto it = targets.cbegin(); it != targets.cend(); ++it)
            if (const JobGroupInfoPtr info = jobStatusProvider().jobGroups().getJobGroupInfo(jobGroupName(it.key()));
                info && info->finishedWithSuccess())
                done.insert(it.key());
        return done;
    };
    QTRY_VERIFY_WITH_TIMEOUT(finishedNow().size() >= 5, 30000);
    const QSet<qint64> seenFinished = finishedNow();
    QVERIFY(seenFinished.size() < kFiles);
    QVERIFY(::kill(pid_t(manager.enginePid()), SIGKILL) == 0);

    // Every copy ends: none is followed any more, each has its row in Completed.
    QTRY_VERIFY_WITH_TIMEOUT(std::none_of(targets.keyBegin(), targets.keyEnd(),
                                 [](qint64 id) { return jobStatusProvider().followedJobIds().contains(id); }),
        20000);
    const QString reason = QStringLiteral("rclone stopped unexpectedly");
    int listingUnfinished = 0;
    for (auto it = targets.cbegin(); it != targets.cend(); ++it) {
        // A job seen finished just before the engine died gets its row from a last look
        // that comes a moment after it is no longer followed.
        QTRY_VERIFY2_WITH_TIMEOUT(coreTransferredJobProvider().row(it.key()),
            qPrintable(QStringLiteral("job %1 has no Completed row").arg(it.key())), 5000);
        const TransferredJob *row = coreTransferredJobProvider().row(it.key());
        const TransferredJobContent job = buildCompletedRows(*row).first();
        if (seenFinished.contains(it.key())) {
            QCOMPARE(job.statusText(), QStringLiteral("Success"));
            QCOMPARE(QFileInfo(it.value()).size(), size);
            continue;
        }
        if (job.statusText() == QLatin1String("Success")) {
            // Seen finished after the snapshot, before the engine's end was noticed.
            QVERIFY(jobStatusProvider().jobGroups().getJobGroupInfo(jobGroupName(it.key()))->finishedWithSuccess());
            QCOMPARE(QFileInfo(it.value()).size(), size);
            continue;
        }
        QCOMPARE(job.statusText(), QStringLiteral("Error"));
        QCOMPARE(job.statusToolTip(), reason);
        bool listed = false;
        for (const TransferredItem &item : row->items) {
            if (item.error.value_or(QString()).isEmpty())
                continue;
            QCOMPARE(*item.error, reason);
            QVERIFY(item.name.value_or(QString()).endsWith(QLatin1Char('/') + QFileInfo(it.value()).fileName()));
            listed = true;
        }
        listingUnfinished += listed ? 1 : 0;
    }
    // The files that were moving when the engine died are listed as failed: the user
    // knows which to copy again.
    QVERIFY2(listingUnfinished > 0, "no unfinished file is listed");
    QTRY_COMPARE_WITH_TIMEOUT(engineStateProvider().value().phase, EngineState::Phase::running, 15000);
}

// A paste of 200 files from a remote to this machine, four at a time and slowed, when the
// engine dies: every item, arrived, under way or still waiting for its place, has a row in
// Completed that names it, and once a new engine answers no file is left truncated under a
// name that was new.
void TestEngineRecovery::killedEngineDuringAPasteNamesEveryItemAndLeavesNoBrokenFile()
{
    RcloneManager &manager = RcloneManager::instance();
    QVERIFY(QCoro::waitFor(manager.start({ .configPath = path(QStringLiteral("rclone.conf")) })));
    const auto ended = qScopeGuard([&manager] {
        (void)QTest::qWaitFor([&manager] { return !manager.isBusy(); }, 15000);
        QCoro::waitFor(manager.kill());
    });
    QCoro::waitFor(manager.publishEmbeddedConnection());
    engineStateProvider().set({ EngineState::Phase::running, {} });
    QTRY_COMPARE(API::serverURL(), QStringLiteral("http://127.0.0.1:%1").arg(manager.port()));
    QTRY_VERIFY(connectionControllerProvider().currentConnection());

    const int kFiles = 200;
    const qint64 size = 512 * 1024;
    const QString src = path(QStringLiteral("paste/src"));
    const QString dst = path(QStringLiteral("paste/dst"));
    QVERIFY(QDir().mkpath(src));
    QVERIFY(QDir().mkpath(dst));
    // The source is a remote: its jobs take turns for its four places.
    const API::EngineReply created = QCoro::waitFor(API::post(QStringLiteral("config/create"),
        Json { { "name", "from" }, { "type", "alias" }, { "parameters", { { "remote", src.toStdString() } } } }));
    QCOMPARE(created.status, 200);
    FileItemPtr from = FileItem::create(std::nullopt, true, QStringLiteral("inode/directory"), {},
        QStringLiteral("from"), QString(), -1, QStringLiteral("from"));
    FileItemList items;
    for (int i = 0; i < kFiles; ++i) {
        const QString name = QStringLiteral("f%1.bin").arg(i, 3, 10, QLatin1Char('0'));
        QFile file(src + QLatin1Char('/') + name);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(size, char('a' + i % 26)));
        file.close();
        items.append(FileItem::create(name, false, QStringLiteral("application/octet-stream"), {}, name, name, size,
            QStringLiteral("from"), from));
    }
    const FileItemPtr target = FileItem::create(std::nullopt, true, QStringLiteral("inode/directory"), {},
        QStringLiteral("dst"), dst.mid(1), -1, QStringLiteral("/"));
    QCoro::waitFor(API::post(QStringLiteral("core/bwlimit"), Json { { "rate", "1M" } }));

    FileOperation operation(FileOperationEnvironment::ofProcess());
    QCoro::Task<FileOperationResult> paste = operation.copyFileItems(items, target);
    const auto arrived = [&] {
        int n = 0;
        for (const QFileInfo &info : QDir(dst).entryInfoList(QDir::Files))
            n += info.size() == size ? 1 : 0;
        return n;
    };
    // Killed with files half written under their new names.
    const auto halfWritten = [&] {
        int n = 0;
        for (const QFileInfo &info : QDir(dst).entryInfoList(QDir::Files))
            n += info.size() > 0 && info.size() < size ? 1 : 0;
        return n;
    };
    QTRY_VERIFY_WITH_TIMEOUT(arrived() >= 4 && halfWritten() > 0, 60000);
    QVERIFY(arrived() < kFiles);
    const qint64 pid = manager.enginePid();
    QVERIFY(::kill(pid_t(pid), SIGKILL) == 0);
    QTRY_VERIFY(!engineProcess::isRunning(pid));
    const int halfWrittenAtTheEnd = halfWritten();
    const FileOperationResult result = QCoro::waitFor(std::move(paste));
    QCOMPARE(result.jobIds.size(), kFiles);
    QTRY_COMPARE_WITH_TIMEOUT(engineStateProvider().value().phase, EngineState::Phase::running, 15000);

    // Every item has its row in Completed: a job that arrived its own, one that did not a row
    // that names its file with the reason (under way, or never started).
    const auto failedNames = [&] {
        QSet<QString> out;
        for (const TransferredJob &row : coreTransferredJobProvider().value())
            for (const TransferredItem &item : row.items)
                if (!item.error.value_or(QString()).isEmpty())
                    out.insert(QFileInfo(item.name.value_or(QString())).fileName());
        return out;
    };
    const auto unnamed = [&] {
        const QSet<QString> failed = failedNames();
        QStringList out;
        for (int i = 0; i < kFiles; ++i) {
            const qint64 id = result.jobIds.at(i);
            const JobGroupInfoPtr info
                = id >= 0 ? jobStatusProvider().jobGroups().getJobGroupInfo(jobGroupName(id)) : nullptr;
            if (info && info->finishedWithSuccess() ? !coreTransferredJobProvider().row(id)
                                                    : !failed.contains(items.at(i)->Name))
                out.append(items.at(i)->Name);
        }
        return out;
    };
    QTRY_VERIFY2_WITH_TIMEOUT(unnamed().isEmpty(), qPrintable(unnamed().join(QLatin1Char(','))), 20000);
    int notStarted = 0;
    for (const qint64 id : result.jobIds)
        notStarted += id < 0 ? 1 : 0;
    QVERIFY2(notStarted > 0, "every item had started before the engine died");

    // The new engine removes what the lost one left incomplete under the new names.
    const auto truncated = [&] {
        QStringList out;
        for (const QFileInfo &info : QDir(dst).entryInfoList(QDir::Files))
            if (info.size() != size)
                out.append(QStringLiteral("%1 (%2 bytes)").arg(info.fileName()).arg(info.size()));
        return out;
    };
    QTRY_VERIFY2_WITH_TIMEOUT(truncated().isEmpty(), qPrintable(truncated().join(QLatin1Char(','))), 20000);
    // The Log row comes once the last removal has been answered, a moment after the disk shows it.
    const auto toldRemoved = [] {
        for (const JobStateLogItem &row : jobStateLogProvider().value())
            if (row.details.startsWith(QLatin1String("Removed from")))
                return true;
        return false;
    };
    // A file may have been completed between the look above and the kill.
    if (halfWrittenAtTheEnd > 0)
        QTRY_VERIFY(toldRemoved());
    QVERIFY(arrived() >= 4);
    QCoro::waitFor(API::post(QStringLiteral("core/bwlimit"), Json { { "rate", "off" } }));
}

// A two-way run goes through the engine's command line on 1.60: a process of its own, which
// outlives a killed engine unless it is ended with it. Killed in the middle of a slowed run,
// the engine takes the run with it, no file changes after, and the run says how it ended.
void TestEngineRecovery::killedEngineEndsItsTwoWayRunWithIt()
{
    // The command's own engine reads the limit from its environment, which it inherits.
    qputenv("RCLONE_BWLIMIT", "1M");
    RcloneManager &manager = RcloneManager::instance();
    QVERIFY(QCoro::waitFor(manager.start({ .configPath = path(QStringLiteral("rclone.conf")) })));
    qunsetenv("RCLONE_BWLIMIT");
    const auto ended = qScopeGuard([&manager] {
        (void)QTest::qWaitFor([&manager] { return !manager.isBusy(); }, 15000);
        QCoro::waitFor(manager.kill());
    });
    QCoro::waitFor(manager.publishEmbeddedConnection());
    engineStateProvider().set({ EngineState::Phase::running, {} });
    QTRY_COMPARE(API::serverURL(), QStringLiteral("http://127.0.0.1:%1").arg(manager.port()));
    QTRY_VERIFY(connectionControllerProvider().currentConnection());

    const QString a = path(QStringLiteral("two/a"));
    const QString b = path(QStringLiteral("two/b"));
    syncFixture::writeFile(a + QStringLiteral("/first.bin"), 1024);
    QVERIFY(QDir().mkpath(b));
    Job job = syncFixture::localJob(QStringLiteral("two ways"), a, b, SyncOptions {}, Job::kBidirectionalSync);
    job.id = QCoro::waitFor(Job::insert(Database::instance(), job));
    JobRunnerEnvironment environment = JobRunnerEnvironment::ofProcess();
    // The engine's local roots are not listed here; this engine is on Linux.
    environment.fsString = [](const QString &remote, const QString &path) {
        return enginePaths::makeFsString(remote, path, QStringLiteral("linux"), { QStringLiteral("/") });
    };
    JobRunner runner(environment);
    std::optional<History> finished;
    qint64 engineJobId = -1;
    connect(&runner, &JobRunner::runStarted, this, [&](qint64, qint64 id, qint64) { engineJobId = id; });
    connect(&runner, &JobRunner::runFinished, this, [&](qint64, qint64, const History &row) { finished = row; });
    QVERIFY(runner.runSync(job, true));
    QTRY_VERIFY_WITH_TIMEOUT(finished, 30000);
    QCOMPARE(finished->status.value(), QStringLiteral("completed"));

    // 12 MB to carry at 1 MB/s.
    const int kFiles = 24;
    const qint64 size = 512 * 1024;
    for (int i = 0; i < kFiles; ++i)
        syncFixture::writeFile(a + QStringLiteral("/f%1.bin").arg(i, 2, 10, QLatin1Char('0')), size);
    finished.reset();
    globalAlertProvider().clearAlert();
    QVERIFY(runner.runSync(job));
    const auto arrived = [&] { return syncFixture::filesUnder(b).size() - 1; };
    QTRY_VERIFY_WITH_TIMEOUT(arrived() >= 2, 30000);
    const QList<qint64> children = processesWith({ QStringLiteral("bisync"), a, b });
    QCOMPARE(children.size(), 1);
    const qint64 child = children.first();
    const qint64 engine = manager.enginePid();
    QVERIFY(child != engine);
    QVERIFY(::kill(pid_t(engine), SIGKILL) == 0);

    // The run ends, and its process with the engine.
    QTRY_VERIFY_WITH_TIMEOUT(finished, 15000);
    QVERIFY(!engineProcess::isRunning(child));
    QVERIFY(processesWith({ QStringLiteral("bisync"), a, b }).isEmpty());
    QVERIFY(arrived() < kFiles);
    // Nothing writes there any more: at 1 MB/s a run still going would add a file a second.
    const QMap<QString, qint64> after = sizesUnder(b);
    QTest::qWait(2500);
    QCOMPARE(sizesUnder(b), after);

    // Said as it happened: in Completed, in the history and its viewer, and in the notice.
    const auto texts = localizationProvider().value();
    QCOMPARE(finished->status.value(), QStringLiteral("error"));
    QCOMPARE(finished->runNotes().end, History::RunEnd::stoppedWithEngine);
    QTRY_COMPARE(QCoro::waitFor(History::getHistory(Database::instance(), finished->id.valueOr(-1)))->runNotes().end,
        History::RunEnd::stoppedWithEngine);
    HistoryTableModel viewer(true);
    viewer.setRows({ *finished });
    QCOMPARE(viewer.data(viewer.index(0, HistoryTableModel::status), Qt::ToolTipRole).toString(),
        QStringLiteral("error\n") + texts->twoWayStoppedWithEngine());
    QTRY_VERIFY_WITH_TIMEOUT(coreTransferredJobProvider().row(engineJobId), 5000);
    const TransferredJobContent completed = buildCompletedRows(*coreTransferredJobProvider().row(engineJobId)).first();
    QCOMPARE(completed.statusToolTip(), texts->twoWayStoppedWithEngine());
    QTRY_VERIFY(globalAlertProvider().value().show);
    QCOMPARE(globalAlertProvider().value().message, texts->runFailedFor(b, texts->twoWayStoppedWithEngine()));
    globalAlertProvider().clearAlert();
    QTRY_COMPARE_WITH_TIMEOUT(engineStateProvider().value().phase, EngineState::Phase::running, 15000);
}

void TestEngineRecovery::engineThatCannotComeBackStops()
{
    // An engine that starts once and refuses every later start, saying why.
    const QString marker = path(QStringLiteral("started-once"));
    const QString script = path(QStringLiteral("once-rclone"));
    QFile file(script);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QStringLiteral("#!/bin/sh\nif [ -e %1 ]; then echo 'Failed to open log file: refused by the test' >&2; "
                              "exit 1; fi\ntouch %1\nexec rclone \"$@\"\n")
                   .arg(marker)
                   .toUtf8());
    file.close();
    file.setPermissions(file.permissions() | QFileDevice::ExeOwner);

    RcloneManager &manager = RcloneManager::instance();
    manager.options().restartAttempts = 2;
    QVERIFY(QCoro::waitFor(manager.start({ .configPath = path(QStringLiteral("rclone.conf")), .rclonePath = script })));
    QCoro::waitFor(manager.publishEmbeddedConnection());
    engineStateProvider().set({ EngineState::Phase::running, {} });
    const int oldPort = manager.port();
    QVERIFY(::kill(pid_t(manager.enginePid()), SIGKILL) == 0);
    QTRY_COMPARE_WITH_TIMEOUT(engineStateProvider().value().phase, EngineState::Phase::stopped, 15000);
    QCOMPARE(engineStateProvider().value().reason, QStringLiteral("Failed to open log file: refused by the test"));
    QCOMPARE(manager.port(), -1);
    StatusBar bar;
    QCOMPARE(bar.connectionLabel()->text(),
        localizationProvider().value()->rcloneStoppedGaveUp(
            QStringLiteral("Failed to open log file: refused by the test")));

    // The embedded connection still names the old address. A program that takes that port
    // gets nothing: not the selection's requests, nor the test of the embedded card.
    FakeEngine squatter;
    QVERIFY(squatter.listen(oldPort));
    squatter.script(QStringLiteral("core/version"), 200, R"({"version":"v1.60.1","os":"linux"})");
    const std::optional<ConnectionInfo> embedded = connectionControllerProvider().internalConnection();
    QVERIFY(embedded);
    QCOMPARE(QUrl(embedded->remoteAddress()).port(), oldPort);
    auto probe = std::make_shared<ConnectionInfo>(ConnectionInfo::copy(*embedded));
    QVERIFY(!QCoro::waitFor(API::getVersion(probe)));
    QCoro::waitFor(connectionControllerProvider().selectConnection(*embedded));
    const API::EngineReply reply = QCoro::waitFor(API::post(QStringLiteral("core/version")));
    QCOMPARE(reply.errorText, QStringLiteral("rclone is not running"));
    QVERIFY2(squatter.requests().isEmpty(), qPrintable(squatter.requests().value(0).path));
}

QTEST_MAIN(TestEngineRecovery)
#include "tst_engine_recovery.moc"
