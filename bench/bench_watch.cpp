// The job-status watcher's cost at its real one-second timing: fifty copies (or as many as
// the first argument says, e.g. 1000) followed on a real engine slowed with core/bwlimit,
// then the same process once nothing is followed. Requests are counted by a loopback proxy
// in front of the engine; wake-ups by counting the events the event loop delivers.
//
//   watch_<jobs> requests_per_s=<n> cpu_pct=<n>
//   idle requests=<n> timer_events=<n> events=<n> seconds=<n>
#include "controller/api_job_calls.h"
#include "controller/provider/job_status_notifier.h"
#include "support/counting_proxy.h"
#include "support/real_engine.h"
#include "util/json.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QHash>
#include <QTimer>

#include <QCoroTask>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>

#include <unistd.h>

namespace
{

// Counts every event the loop delivers, by kind.
class CountingApp : public QCoreApplication
{
public:
    using QCoreApplication::QCoreApplication;
    bool notify(QObject *receiver, QEvent *event) override
    {
        ++events;
        if (event->type() == QEvent::Timer)
            ++timerEvents;
        return QCoreApplication::notify(receiver, event);
    }
    std::atomic<qint64> events = 0;
    std::atomic<qint64> timerEvents = 0;
};

// Processor seconds of this process's threads, summed by thread name (Linux only).
QHash<QString, double> threadCpuByName()
{
    QHash<QString, double> out;
#ifdef Q_OS_LINUX
    const double tick = double(sysconf(_SC_CLK_TCK));
    for (const QString &tid : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString base = QStringLiteral("/proc/self/task/") + tid;
        QFile comm(base + QStringLiteral("/comm"));
        QFile stat(base + QStringLiteral("/stat"));
        if (!comm.open(QIODevice::ReadOnly) || !stat.open(QIODevice::ReadOnly))
            continue;
        const QString name = QString::fromUtf8(comm.readAll().trimmed());
        // The fields after the name, which is in parentheses and may hold spaces.
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 12)
            out[name] += (fields.at(11).toDouble() + fields.at(12).toDouble()) / tick;
    }
#endif
    return out;
}

// Runs the event loop for `ms` without spinning: one single-shot timer ends it (one
// timer event per call, counted like any other).
void spin(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

int main(int argc, char **argv)
{
    CountingApp app(argc, argv);
    const int kJobs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 50;
    // A few rounds, so that every job has its running row before the rate is measured.
    const int warmupMs = 5000;
    const int measureMs = 10000;
    const int idleMs = 3000;

    RealEngine engine;
    if (!engine.start()) {
        std::fprintf(stderr, "engine: %s\n", qPrintable(engine.error()));
        return 1;
    }
    // The proxy runs on a thread of its own, so its forwarding is taken out of the figure.
    CountingProxyThread proxyThread(engine.port());
    CountingProxy &proxy = proxyThread.proxy();
    selectThroughProxy(engine, proxy, QStringLiteral("bench"));
    // N × 400 KB at 100 KB/s in total, at least 4 KB/s each: every copy outlasts the
    // measurement. A cancelled copy ends only once the read it has waiting on the limit
    // returns (the engine's wait ignores the cancellation and keeps the rate it started
    // under), about one read of 32 KB a copy: at 100 KB/s for 1,000 copies that is five
    // minutes of a few copies ending a second before the watcher can go idle.
    const int rateKb = std::max(100, 4 * kJobs);
    engine.rc(QStringLiteral("core/bwlimit"), Json { { "rate", QStringLiteral("%1k").arg(rateKb).toStdString() } });

    JobStatusNotifier &watcher = jobStatusProvider();
    QList<qint64> ids;
    for (int i = 0; i < kJobs; ++i) {
        const QString src = engine.dataDir() + QStringLiteral("/src/%1.bin").arg(i);
        QDir().mkpath(engine.dataDir() + QStringLiteral("/src"));
        QFile file(src);
        file.open(QIODevice::WriteOnly);
        file.write(QByteArray(400 * 1024, 'x'));
        file.close();
        const qint64 id = QCoro::waitFor(API::copyFileJob(QStringLiteral("/"), src, QStringLiteral("/"),
            engine.dataDir() + QStringLiteral("/dst/%1.bin").arg(i), JobGroupType::copy));
        if (id <= 0) {
            std::fprintf(stderr, "copy %d did not start\n", i);
            return 1;
        }
        ids.append(id);
        QCoro::waitFor(
            watcher.addJobStatusFetch(id, { QStringLiteral("/:") + engine.dataDir() + QStringLiteral("/dst") },
                QStringLiteral("/"), JobGroupType::copy, QStringLiteral("/")));
    }

    spin(warmupMs);
    std::fprintf(stderr, "measuring\n");
    const QHash<QString, double> threads0 = threadCpuByName();
    const qint64 requests0 = proxy.requests();
    const double cpu0 = processCpuSeconds() - proxyThread.cpuSeconds();
    const double proxyCpu0 = proxyThread.cpuSeconds();
    QElapsedTimer wall;
    wall.start();
    spin(measureMs);
    const double seconds = double(wall.elapsed()) / 1000.0;
    const double rate = double(proxy.requests() - requests0) / seconds;
    const double proxyCpu = proxyThread.cpuSeconds() - proxyCpu0;
    const double cpuPct = 100.0 * (processCpuSeconds() - proxyCpu - proxyCpu0 - cpu0) / seconds;
    std::printf("watch_%d requests_per_s=%.1f cpu_pct=%.2f followed=%lld running_rows=%lld proxy_cpu_pct=%.2f\n", kJobs,
        rate, cpuPct, qint64(watcher.followedJobIds().size()), qint64(jobStatsByJobIdProvider().value().size()),
        100.0 * proxyCpu / seconds);
    // Where our processor time went, by thread (the proxy's is left out above).
    const QHash<QString, double> threads = threadCpuByName();
    QStringList byThread;
    for (auto it = threads.cbegin(); it != threads.cend(); ++it) {
        const double pct = 100.0 * (it.value() - threads0.value(it.key())) / seconds;
        if (pct >= 0.5)
            byThread.append(QStringLiteral("%1=%2").arg(it.key()).arg(pct, 0, 'f', 2));
    }
    byThread.sort();
    std::printf("threads_cpu_pct %s\n", qPrintable(byThread.join(QLatin1Char(' '))));
    std::fflush(stdout);

    // Stop every copy; the watcher sees them finish and lets its timer go.
    for (const qint64 id : std::as_const(ids))
        QCoro::waitFor(API::cancelJob(id));
    QDeadlineTimer deadline(120000);
    while ((watcher.isPolling() || !watcher.followedJobIds().isEmpty()) && !deadline.hasExpired())
        spin(100);
    if (watcher.isPolling()) {
        std::fprintf(stderr, "the watcher did not go idle: followed=%lld round_out=%d running_rows=%lld\n",
            qint64(watcher.followedJobIds().size()), int(watcher.isRoundOut()),
            qint64(jobStatsByJobIdProvider().value().size()));
        return 1;
    }
    // Let the passes still pausing after their last job end, and the removals settle.
    spin(2000);
    const qint64 idleRequests0 = proxy.requests();
    const qint64 events0 = app.events;
    const qint64 timers0 = app.timerEvents;
    spin(idleMs);
    std::printf("idle requests=%lld timer_events=%lld events=%lld seconds=%d\n", proxy.requests() - idleRequests0,
        app.timerEvents - timers0, app.events - events0, idleMs / 1000);
    return 0;
}
