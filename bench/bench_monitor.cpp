// The transfer monitor's cost on the GUI thread. Fifty copies run on a real engine slowed
// with core/bwlimit, each expanded with its files in transfer, beside a completed list of
// 10,000 finished transfers (100 finished jobs of 100 files, the engine's most per job, all
// expanded). The watcher polls each running job about once a second, as at its real timing
// once its passes have piled up, without the minute of warm-up.
//
//   monitor_50 refresh_ms_max=<n> completed_10k_ms=<n> gui_stall_ms_max=<n>
//   detail refreshes=<n> refresh_ms_median=<n> completed_changes=<n> completed_change_ms_max=<n>
//          completed_build_ms=<n> refresh_cpu_ms=<n> gui_stall_cpu_ms=<n> running_rows=<n> ...
//
// refresh_ms: one Transferring refresh that passed the throttle, the repaint of its table
// included. completed_10k_ms: the larger of the longest application of the completed
// list's changes to the Completed tab (the monitor takes them once per event-loop turn;
// its repaint included) and a build of the Completed tab over all 10,000 rows from scratch
// (what a change of language or theme costs), painting included. gui_stall_ms: the longest
// delay of a 5 ms timer while both tables update for 10 s; gui_stall_cpu_ms what the GUI
// thread ran during that delay (the rest it waited for a core), refresh_cpu_ms the same for
// the longest refresh.
#include "controller/api.h"
#include "controller/api_job_calls.h"
#include "controller/provider/job_status_notifier.h"
#include "model/preferences.h"
#include "support/real_engine.h"
#include "util/json.h"
#include "view/jobs/jobs_tab_bar_view.h"
#include "view/jobs/jobs_tab_view_content.h"
#include "view/jobs/jobs_table_view.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <QCoroTask>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>

using namespace std::chrono_literals;

namespace
{

void spin(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

bool writeFile(const QString &path, qint64 size)
{
    QDir().mkpath(path.section(QLatin1Char('/'), 0, -2));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(QByteArray(size, 'x'));
    return true;
}

double ms(qint64 ns)
{
    return double(ns) / 1e6;
}

// The calling thread's CPU time: a stall the thread did not spend running was the machine's
// (other processes held the cores).
double threadCpuMs()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// Times the queued calls the monitor handles: `handled` sees each after its delivery, with
// the clock started before it.
class TimedApplication : public QApplication
{
public:
    using QApplication::QApplication;
    std::function<void(QObject *, const QElapsedTimer &)> handled;

    bool notify(QObject *receiver, QEvent *event) override
    {
        if (!handled)
            return QApplication::notify(receiver, event);
        const QEvent::Type type = event->type();
        QElapsedTimer clock;
        clock.start();
        const bool result = QApplication::notify(receiver, event);
        if (type == QEvent::MetaCall)
            handled(receiver, clock);
        return result;
    }
};

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TimedApplication app(argc, argv);
    QTemporaryDir prefs;
    setPreferencesFile(prefs.filePath(QStringLiteral("Tarnwick.conf")));
    constexpr int kRunning = 50;
    constexpr int kFinishedJobs = 100;
    constexpr int kFilesPerFinishedJob = 100;
    const int measureMs = 10000;

    RealEngine engine;
    if (!engine.start()) {
        std::fprintf(stderr, "engine: %s\n", qPrintable(engine.error()));
        return 1;
    }
    engine.select();
    const QString data = engine.dataDir();

    JobStatsByJobIdNotifier running;
    CoreTransferredNotifier completed;
    JobStatusNotifier watcher(running, completed, JobWatchTiming { .pollInterval = 1000ms });

    // The finished jobs: 100 sync copies of 100 small files each.
    for (int j = 0; j < kFinishedJobs; ++j)
        for (int f = 0; f < kFilesPerFinishedJob; ++f)
            if (!writeFile(data + QStringLiteral("/done/%1/file-%2.txt").arg(j).arg(f), 16))
                return 1;
    for (int j = 0; j < kFinishedJobs; ++j) {
        const QString src = data + QStringLiteral("/done/%1").arg(j);
        const QString dst = data + QStringLiteral("/done-copy/%1").arg(j);
        const qint64 id = QCoro::waitFor(API::syncCopyJob(src, dst, JobGroupType::copy));
        if (id <= 0)
            return 1;
        QCoro::waitFor(watcher.addJobStatusFetch(id, {}, dst, JobGroupType::copy, src));
    }
    QDeadlineTimer finishing(300000);
    const auto transfersListed = [&] {
        qint64 n = 0;
        for (const TransferredJob &entry : completed.value())
            n += entry.items.size();
        return n;
    };
    while ((watcher.isPolling() || transfersListed() < kFinishedJobs * kFilesPerFinishedJob) && !finishing.hasExpired())
        spin(200);
    const qint64 finishedTransfers = transfersListed();
    for (const TransferredJob &entry : completed.value())
        completed.toggleExpand(entry.jobId);

    JobsTabBarView::Sources sources;
    sources.lists = { &running, &completed, nullptr };
    JobStateLogNotifier log;
    sources.lists.log = &log;

    // The probe that opens the running list's emission runs before the monitor's slots, the
    // one that closes it after them.
    QElapsedTimer runningClock;
    double runningCpu = 0;
    QObject::connect(&running, &JobStatsByJobIdNotifier::changed, [&] {
        runningClock.start();
        runningCpu = threadCpuMs();
    });

    JobsTabBarView panel(nullptr, sources);
    panel.resize(1600, 900);
    panel.show();
    spin(200);
    JobsTabView *transfer = panel.contents().at(0)->view();
    JobsTabView *done = panel.contents().at(1)->view();

    // The Completed tab built over the whole list from scratch, and painted.
    double buildMs = 0;
    {
        QWidget host;
        host.resize(1600, 900);
        host.show();
        spin(50);
        QElapsedTimer build;
        build.start();
        JobsTabView rebuilt(1, nullptr, sources.lists, steadyClock(), &host);
        rebuilt.resize(1600, 900);
        rebuilt.show();
        rebuilt.table()->viewport()->repaint();
        buildMs = ms(build.nsecsElapsed());
    }

    QList<double> refreshes;
    double refreshMax = 0;
    double refreshCpuMs = 0; // what the GUI thread ran during the longest refresh
    int lastRefresh = transfer->state()->refreshCount();
    QObject::connect(&running, &JobStatsByJobIdNotifier::changed, [&] {
        const int now = transfer->state()->refreshCount();
        if (now == lastRefresh)
            return;
        lastRefresh = now;
        if (transfer->isVisible())
            transfer->table()->viewport()->repaint();
        refreshes.append(ms(runningClock.nsecsElapsed()));
        if (refreshes.last() >= refreshMax) {
            refreshMax = refreshes.last();
            refreshCpuMs = threadCpuMs() - runningCpu;
        }
    });
    // The Completed tab takes the noted changes in a call queued to its state.
    double completedChangeMax = 0;
    int completedChanges = 0;
    bool measuring = false;
    int appliesSeen = done->state()->completedApplyCount();
    app.handled = [&](QObject *receiver, const QElapsedTimer &clock) {
        if (receiver != done->state() || done->state()->completedApplyCount() == appliesSeen)
            return;
        appliesSeen = done->state()->completedApplyCount();
        if (done->isVisible())
            done->table()->viewport()->repaint();
        if (!measuring)
            return;
        ++completedChanges;
        completedChangeMax = std::max(completedChangeMax, ms(clock.nsecsElapsed()));
    };

    // The running copies: each a folder of two large files and ten small ones, so files keep
    // finishing into the completed list while the large ones move.
    engine.rc(QStringLiteral("core/bwlimit"), Json { { "rate", "2M" } });
    QList<qint64> runningIds;
    for (int j = 0; j < kRunning; ++j) {
        const QString src = data + QStringLiteral("/run/%1").arg(j);
        for (int f = 0; f < 2; ++f)
            writeFile(src + QStringLiteral("/large-%1.bin").arg(f), 8 * 1024 * 1024);
        for (int f = 0; f < 10; ++f)
            writeFile(src + QStringLiteral("/small-%1.bin").arg(f), 64 * 1024);
        const QString dst = data + QStringLiteral("/run-copy/%1").arg(j);
        const qint64 id = QCoro::waitFor(API::syncCopyJob(src, dst, JobGroupType::copy));
        if (id <= 0)
            return 1;
        runningIds.append(id);
        QCoro::waitFor(watcher.addJobStatusFetch(id, {}, dst, JobGroupType::copy, src));
    }
    QDeadlineTimer listed(60000);
    while (running.value().size() < kRunning && !listed.hasExpired())
        spin(100);
    spin(3000);

    // Both tables update for 10 s; the Transfer tab shows for the first half, Completed for
    // the second, so each table's painting counts.
    refreshes.clear();
    refreshMax = 0;
    measuring = true;
    double stallMax = 0;
    double stallCpuMs = 0; // what the GUI thread itself ran during the longest stall
    QElapsedTimer tick;
    tick.start();
    double tickCpu = threadCpuMs();
    QTimer stall;
    stall.setTimerType(Qt::PreciseTimer);
    stall.setInterval(5);
    QObject::connect(&stall, &QTimer::timeout, [&] {
        const double stall = ms(tick.nsecsElapsed()) - 5.0;
        const double cpu = threadCpuMs();
        if (stall > stallMax) {
            stallMax = stall;
            stallCpuMs = cpu - tickCpu;
        }
        tick.restart();
        tickCpu = cpu;
    });
    panel.selectTab(0);
    stall.start();
    spin(measureMs / 2);
    panel.selectTab(1);
    spin(measureMs / 2);
    stall.stop();
    measuring = false;

    QList<double> sorted = refreshes;
    std::sort(sorted.begin(), sorted.end());
    const double refreshMedian = sorted.isEmpty() ? 0 : sorted.at(sorted.size() / 2);
    std::printf("monitor_50 refresh_ms_max=%.2f completed_10k_ms=%.2f gui_stall_ms_max=%.2f\n", refreshMax,
        std::max(buildMs, completedChangeMax), std::max(stallMax, 0.0));
    std::printf("detail refreshes=%lld refresh_ms_median=%.2f completed_changes=%d completed_change_ms_max=%.2f "
                "completed_build_ms=%.2f refresh_cpu_ms=%.2f gui_stall_cpu_ms=%.2f running_rows=%d completed_rows=%d "
                "finished_transfers=%lld resets=%d\n",
        qint64(refreshes.size()), refreshMedian, completedChanges, completedChangeMax, buildMs, refreshCpuMs,
        stallCpuMs, transfer->state()->transferringModel()->rowCount(), done->state()->completedModel()->rowCount(),
        finishedTransfers,
        transfer->state()->transferringModel()->resetCount() + done->state()->completedModel()->resetCount());
    std::fflush(stdout);
    app.handled = nullptr;

    engine.rc(QStringLiteral("core/bwlimit"), Json { { "rate", "off" } });
    for (const qint64 id : std::as_const(runningIds))
        QCoro::waitFor(API::cancelJob(id));
    return 0;
}
