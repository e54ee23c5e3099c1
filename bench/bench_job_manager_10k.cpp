// The job manager over 10,000 saved jobs, each with two extra destinations (30,000 rows of
// the job table): opening it until the table shows the parents, selecting a row, expanding one parent in
// the middle, the re-read after a finished run (a change of the completed-jobs list), and
// the longest stall of the event loop meanwhile.
//
//   job_manager_10k open_ms=<n> select_ms=<n> expand_ms=<n> reread_ms=<n> longest_stall_ms=<n>
#include "controller/provider/core_transferred_notifier.h"
#include "controller/provider/job_stats_by_job_id_notifier.h"
#include "controller/selected_connection.h"
#include "db/database.h"
#include "support/bench_support.h"
#include "view/components/dialog_overlay.h"
#include "view/jobs/job_list_model.h"
#include "view/jobs/job_list_table.h"
#include "view/jobs/job_manager.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

namespace
{

constexpr int kParents = 10000;
constexpr int kChildrenEach = 2;

// Every parent is followed by its children; ids are assigned in insertion order from 1.
bool insertJobs()
{
    return QCoro::waitFor(Database::instance().run<bool>([](QSqlDatabase &db) {
        // One transaction holds all 30,000 inserts; without it each insert would commit on its
        // own, and the setup would take far longer.
        db.transaction();
        QSqlQuery q(db);
        // Eleven placeholders, filled by position: the addBindValue calls below must keep the
        // order of this column list, skipping the columns with literal values.
        q.prepare(QStringLiteral("INSERT INTO job (id, title, type, lastUpdated, lastExecution, created, srcRemote, "
                                 "srcPath, dstRemote, dstPath, configJson, anotherAddTargetList, isChildJob, parentId, "
                                 "connectionName) VALUES (?, ?, 7, ?, ?, ?, '/', ?, 'nas', ?, '{}', ?, ?, ?, ?)"));
        qint64 id = 1;
        for (int p = 0; p < kParents; ++p) {
            // Each parent takes three consecutive ids: p = 0 gets id 1 with children 2 and 3, p =
            // 1 gets id 4 with children 5 and 6.
            const qint64 parentId = id;
            // Minutes and seconds come from p and wrap after an hour: p = 3725 gives 00:02:05, the
            // same as p = 125, so timestamps are not unique.
            const QString created = QStringLiteral("2024-01-01 00:%1:%2")
                                        .arg(p / 60 % 60, 2, 10, QLatin1Char('0'))
                                        .arg(p % 60, 2, 10, QLatin1Char('0'));
            // The parent row is inserted before its children, so their ids are worked out ahead.
            // This holds only while id grows by one for each row.
            QStringList childIds;
            for (int c = 1; c <= kChildrenEach; ++c)
                childIds.append(QString::number(parentId + c));
            for (int row = 0; row <= kChildrenEach; ++row) {
                const bool child = row > 0;
                q.addBindValue(id);
                q.addBindValue(QStringLiteral("Job %1").arg(p));
                q.addBindValue(created);
                // Every third parent, and its children with it, gets a null string here instead of
                // a last execution time.
                q.addBindValue(p % 3 == 0 ? QString() : created);
                q.addBindValue(created);
                q.addBindValue(QStringLiteral("/data/%1").arg(p));
                q.addBindValue(QStringLiteral("/backup/%1/%2").arg(p).arg(row));
                // The parent stores its children as a bracketed list, such as [2,3] for the first
                // one; a child stores NULL here and points back through parentId, bound as text.
                q.addBindValue(child ? QVariant() : QVariant(QLatin1Char('[') + childIds.join(',') + QLatin1Char(']')));
                q.addBindValue(child ? QStringLiteral("true") : QStringLiteral("false"));
                q.addBindValue(child ? QVariant(QString::number(parentId)) : QVariant());
                // The same name as the display name of the connection that main selects.
                q.addBindValue(QStringLiteral("Bench"));
                // After exec the next addBindValue starts again at the first placeholder, so the
                // prepared statement serves every row.
                if (!q.exec())
                    return false;
                ++id;
            }
        }
        return db.commit();
    }));
}

} // namespace

int main(int argc, char **argv)
{
    // Has to be set before QApplication is constructed, which picks the platform plugin; a value
    // given by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dbDir;
    // Set before insertJobs, the first use of the database here; the temporary folder is removed
    // when main returns.
    Database::instance().setFolder(dbDir.path());
    if (!insertJobs()) {
        std::fprintf(stderr, "could not store the jobs\n");
        return 1;
    }
    ConnectionInfo::Fields fields;
    fields.displayName = QStringLiteral("Bench");
    SelectedConnection::instance().set(ConnectionInfo(fields));

    QWidget window;
    window.resize(1400, 800);
    window.show();
    // Waiting for exposure here keeps the window's own first appearance out of open_ms.
    if (!QTest::qWaitForWindowExposed(&window))
        return 1;

    // The manager gets these two local notifiers in place of the process's own, so main can emit
    // the completed list's change itself further down.
    JobStatsByJobIdNotifier running;
    CoreTransferredNotifier completed;
    JobManagerEnvironment env = JobManagerEnvironment::ofProcess();
    env.running = &running;
    env.completed = &completed;

    // Started after the inserts and not reset between phases, so its result covers everything from
    // opening to the re-read.
    StallMeter stalls;
    QElapsedTimer clock;
    clock.start();
    DialogOverlay *overlay = JobManager::show(&window, env);
    auto *manager = overlay ? overlay->findChild<JobManager *>() : nullptr;
    if (!manager || !waitUntil([manager] { return !manager->state().isLoading; })) {
        std::fprintf(stderr, "the manager did not load\n");
        return 1;
    }
    // Handles the events still pending after loading, so that their cost counts towards open_ms;
    // the later phases do the same before reading the clock.
    QCoreApplication::processEvents();
    const qint64 openMs = clock.elapsed();
    // All parents start collapsed, so the model has 10,000 rows, not 30,000.
    if (manager->model()->rowCount() != kParents) {
        std::fprintf(stderr, "%d rows instead of %d\n", manager->model()->rowCount(), kParents);
        return 1;
    }

    clock.restart();
    manager->selectRow(kParents / 3);
    QCoreApplication::processEvents();
    const qint64 selectMs = clock.elapsed();
    if (manager->state().selectedJobId < 0)
        return 1;

    clock.restart();
    manager->toggleExpanded(kParents / 2);
    QCoreApplication::processEvents();
    const qint64 expandMs = clock.elapsed();
    // Expanding row 5000 must add exactly its two children, giving 10,002 rows.
    if (manager->model()->rowCount() != kParents + kChildrenEach)
        return 1;

    // A finished run changes the completed-jobs list; the manager reads every job again.
    int reads = 0;
    // Connected only now, so the read made while opening is not counted, and before the signal is
    // emitted, so a read that ends at once is not missed.
    QObject::connect(manager, &JobManager::jobsRead, manager, [&reads] { ++reads; });
    clock.restart();
    Q_EMIT completed.changed();
    if (!waitUntil([&reads] { return reads > 0; }))
        return 1;
    QCoreApplication::processEvents();
    const qint64 rereadMs = clock.elapsed();

    std::printf("job_manager_10k open_ms=%lld select_ms=%lld expand_ms=%lld reread_ms=%lld longest_stall_ms=%lld\n",
        static_cast<long long>(openMs), static_cast<long long>(selectMs), static_cast<long long>(expandMs),
        static_cast<long long>(rereadMs), static_cast<long long>(stalls.longestMs()));
    return 0;
}
