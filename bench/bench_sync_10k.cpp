// A one-way sync job over 10,000 small files in 100 folders on Debian's real engine: run
// through the job runner and followed by the watcher at its real timing until the history
// row is closed, against `rclone sync` of the same tree by the command line; then the
// history viewer opened on a job with 10,000 runs, until its table holds them all.
//
//   sync_10k cli_ms=<n> app_ms=<n> ratio=<n> history_10k_open_ms=<n>
#include "controller/api.h"
#include "controller/job_runner.h"
#include "controller/selected_connection.h"
#include "db/database.h"
#include "support/real_engine.h"
#include "support/sync_job_fixture.h"
#include "util/engine_paths.h"
#include "view/components/dialog_overlay.h"
#include "view/jobs/history_tab_content.h"
#include "view/jobs/history_table_model.h"
#include "view/jobs/job_history_dlg.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <QCoroTask>

#include <cstdio>

namespace
{

// Times the same copy twice, by the command line and by the app's job runner, into separate empty
// targets so that neither finds files already there. The job stored for the app's run then gets a
// long history, which the viewer is timed opening. Each stage checks its outcome after stopping
// its clock, so the checks cost no measured time and a partial result ends the program with exit
// code 1 instead of a figure.
constexpr int kFolders = 100;
constexpr int kFilesPerFolder = 100;
constexpr int kFiles = kFolders * kFilesPerFolder;
constexpr int kHistoryRows = 10000;

// Inserts the runs in one transaction: how they got there is not what is measured.
bool insertRuns(qint64 jobId, int count)
{
    // Blocks until the database task is done; the result is false if an insert or the commit
    // fails.
    return QCoro::waitFor(Database::instance().run<bool>([jobId, count](QSqlDatabase &db) {
        db.transaction();
        QSqlQuery q(db);
        // Prepared once and bound anew for each row. Values are matched by position, so the order
        // of the addBindValue() calls must follow the column list.
        q.prepare(QStringLiteral("INSERT INTO history (jobId, startTime, elapsedTime, status, numFiles, numBytes) "
                                 "VALUES (?, ?, ?, ?, ?, ?)"));
        // The values vary by row number: i = 14 gives second 14, elapsed time 14, status error, 14
        // files and 14000 bytes. Start times repeat after 60 rows, so many runs share one.
        for (int i = 0; i < count; ++i) {
            q.addBindValue(jobId);
            q.addBindValue(QStringLiteral("2024-01-01T00:00:%1.000").arg(i % 60, 2, 10, QLatin1Char('0')));
            q.addBindValue(i % 4000);
            q.addBindValue(i % 7 == 0 ? QStringLiteral("error") : QStringLiteral("completed"));
            q.addBindValue(i % 100);
            q.addBindValue(qint64(i) * 1000);
            if (!q.exec())
                return false;
        }
        return db.commit();
    }));
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dbDir;
    // Set before the first database call, so that the job and its runs go into the temporary
    // folder.
    Database::instance().setFolder(dbDir.path());

    RealEngine engine;
    if (!engine.start()) {
        std::fprintf(stderr, "engine: %s\n", qPrintable(engine.error()));
        return 1;
    }
    engine.select();
    const QString source = engine.dataDir() + QStringLiteral("/src");
    const QString cliTarget = engine.dataDir() + QStringLiteral("/cli");
    const QString appTarget = engine.dataDir() + QStringLiteral("/app");
    for (int d = 0; d < kFolders; ++d)
        for (int f = 0; f < kFilesPerFolder; ++f)
            syncFixture::writeFile(QStringLiteral("%1/d%2/f%3.txt").arg(source).arg(d).arg(f), 100);

    QElapsedTimer cliClock;
    cliClock.start();
    QProcess cli;
    cli.start(QStringLiteral("rclone"),
        { QStringLiteral("sync"), source, cliTarget, QStringLiteral("--config"), engine.configPath() });
    // False covers both a process that could not start and one still running after ten minutes;
    // the exit code means something only once it has finished.
    if (!cli.waitForFinished(600000) || cli.exitCode() != 0) {
        std::fprintf(stderr, "rclone sync failed: %s\n", cli.readAllStandardError().constData());
        return 1;
    }
    const qint64 cliMs = cliClock.elapsed();
    // A zero exit code alone is not accepted: the target must hold exactly the 10,000 files.
    if (syncFixture::filesUnder(cliTarget).size() != kFiles) {
        std::fprintf(stderr, "rclone sync left %lld files\n", qint64(syncFixture::filesUnder(cliTarget).size()));
        return 1;
    }

    JobRunnerEnvironment env = JobRunnerEnvironment::ofProcess();
    // The user's own preference store keeps no record of a benchmark's run.
    env.records = nullptr;
    // Paths are built from a fixed system name and root in place of the environment's own
    // function. This has to happen before env is moved into the runner.
    env.fsString = [](const QString &remote, const QString &path) {
        return enginePaths::makeFsString(remote, path, QStringLiteral("linux"), { QStringLiteral("/") });
    };
    JobRunner runner(std::move(env));
    Job job = syncFixture::localJob(QStringLiteral("bench"), source, appTarget, SyncOptions {});
    // The id is needed before the run starts and again by insertRuns(), which attaches the made-up
    // runs to this same job.
    job.id = QCoro::waitFor(Job::insert(Database::instance(), job));
    bool finished = false;
    History row;
    // Both signals are connected before runSync(), so an outcome reported during that call is not
    // lost.
    QObject::connect(&runner, &JobRunner::runFinished, [&](qint64, qint64, const History &closed) {
        row = closed;
        finished = true;
    });
    bool refused = false;
    QObject::connect(&runner, &JobRunner::runRefused, [&] { refused = true; });
    QElapsedTimer appClock;
    appClock.start();
    runner.runSync(job);
    QDeadlineTimer deadline(600000);
    // A refused run leaves the loop at once rather than waiting out the deadline, and then fails
    // the check below because finished is still false.
    while (!finished && !refused && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    const qint64 appMs = appClock.elapsed();
    // finished is tested first, as row holds a real history entry only after the signal. The file
    // count guards against a run that is marked completed but left files out.
    if (!finished || row.status.value() != QStringLiteral("completed")
        || syncFixture::filesUnder(appTarget).size() != kFiles) {
        std::fprintf(stderr, "the run did not complete: %s, %lld files\n", qPrintable(row.toString()),
            qint64(syncFixture::filesUnder(appTarget).size()));
        return 1;
    }

    // Stored only after the timed sync, so the app's run does not work against a history table of
    // 10,000 rows.
    if (!insertRuns(*job.id.value(), kHistoryRows)) {
        std::fprintf(stderr, "could not store the runs\n");
        return 1;
    }
    QWidget window;
    window.resize(1400, 800);
    window.show();
    // Waiting here keeps the cost of bringing up the window itself out of the history figure.
    if (!QTest::qWaitForWindowExposed(&window)) {
        std::fprintf(stderr, "no window\n");
        return 1;
    }
    QElapsedTimer historyClock;
    historyClock.start();
    DialogOverlay *overlay = JobHistoryDlg::show(&window, { job }, 0);
    // A null overlay and an overlay without the dialog end in the same failure below.
    auto *dlg = overlay ? overlay->findChild<JobHistoryDlg *>() : nullptr;
    if (!dlg) {
        std::fprintf(stderr, "the history viewer did not open\n");
        return 1;
    }
    HistoryTabContent *tab = dlg->tabs().first();
    QDeadlineTimer historyDeadline(60000);
    while (!tab->isRead() && !historyDeadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    // Drawn once with its rows.
    tab->table()->viewport()->repaint();
    // Handles what the repaint and the loading left queued, so that work is still inside the
    // measured time.
    QCoreApplication::processEvents();
    const qint64 historyMs = historyClock.elapsed();
    // The extra row is the real sync run: 10,000 + 1 = 10,001. If the wait above ran out early,
    // the shortfall is caught here.
    if (tab->model()->rowCount() != kHistoryRows + 1) {
        std::fprintf(stderr, "the viewer shows %d runs\n", tab->model()->rowCount());
        return 1;
    }
    // The divisor is at least 1, so a clock reading of 0 can't divide by zero. With 2000 ms for
    // the command line and 5000 ms for the app, the ratio is 2.50.
    std::printf("sync_10k cli_ms=%lld app_ms=%lld ratio=%.2f history_10k_open_ms=%lld\n", cliMs, appMs,
        double(appMs) / double(std::max<qint64>(cliMs, 1)), historyMs);
    return 0;
}
