// The job-status watcher's cost at its real one-second timing: fifty copies (or as many as
// the first argument says, e.g. 1000) followed on a real engine slowed with core/bwlimit,
// then the same process once nothing is followed. Requests are counted by a loopback proxy
// in front of the engine; wake-ups by counting the events the event loop delivers.
//
//   watch_<jobs> requests_per_s=<n> cpu_pct=<n>
//   idle requests=<n> timer_events=<n> events=<n> seconds=<n>
#include "controller/api.h"
#include "controller/api_job_calls.h"
#include "controller/provider/job_status_notifier.h"
#include "controller/selected_connection.h"
#include "support/real_engine.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <QCoroTask>

#include <QThread>

#include <pthread.h>
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>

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

// Forwards loopback connections to the engine and counts the HTTP requests sent through.
class CountingProxy : public QObject
{
public:
    explicit CountingProxy(int enginePort)
        : m_enginePort(enginePort)
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *client = m_server.nextPendingConnection())
                attach(client);
        });
    }
    int port() const { return m_server.serverPort(); }
    std::atomic<qint64> requests = 0;

private:
    void attach(QTcpSocket *client)
    {
        auto *upstream = new QTcpSocket(client);
        auto tail = std::make_shared<QByteArray>();
        upstream->connectToHost(QHostAddress::LocalHost, quint16(m_enginePort));
        connect(client, &QTcpSocket::readyRead, upstream, [this, client, upstream, tail] {
            const QByteArray data = client->readAll();
            // A request line split across two reads is still seen once.
            const QByteArray window = *tail + data;
            requests += window.count("POST /") - tail->count("POST /");
            *tail = window.right(5);
            upstream->write(data);
        });
        connect(upstream, &QTcpSocket::readyRead, client, [client, upstream] { client->write(upstream->readAll()); });
        connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
        connect(upstream, &QTcpSocket::disconnected, client, &QTcpSocket::disconnectFromHost);
    }
    QTcpServer m_server;
    int m_enginePort;
};

double cpuSeconds()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double threadCpuSeconds(pthread_t thread)
{
    clockid_t clock {};
    timespec ts {};
    if (pthread_getcpuclockid(thread, &clock) != 0 || clock_gettime(clock, &ts) != 0)
        return 0;
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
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
    // A pass over N jobs lasts N pauses, so passes pile up to one per job before the rate
    // is steady.
    const int warmupMs = (kJobs + 5) * 1000;
    const int measureMs = 10000;
    const int idleMs = 3000;

    RealEngine engine;
    if (!engine.start()) {
        std::fprintf(stderr, "engine: %s\n", qPrintable(engine.error()));
        return 1;
    }
    // The proxy runs on a thread of its own, so its forwarding is taken out of the figure.
    QThread proxyThread;
    proxyThread.start();
    CountingProxy *proxyPtr = nullptr;
    pthread_t proxyPthread {};
    QObject anchor;
    anchor.moveToThread(&proxyThread);
    QMetaObject::invokeMethod(
        &anchor,
        [&] {
            proxyPtr = new CountingProxy(engine.port());
            proxyPthread = pthread_self();
        },
        Qt::BlockingQueuedConnection);
    CountingProxy &proxy = *proxyPtr;
    ConnectionInfo::Fields fields;
    fields.displayName = QStringLiteral("bench");
    fields.remoteAddress = QStringLiteral("http://127.0.0.1:%1").arg(proxy.port());
    fields.userName = engine.user();
    fields.password = engine.password();
    SelectedConnection::instance().set(ConnectionInfo(fields));
    API::updateConnectionInfo();
    // N × 400 KB at 100 KB/s in total: the copies outlast the measurement.
    engine.rc(QStringLiteral("core/bwlimit"), Json { { "rate", "100k" } });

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
    const qint64 requests0 = proxy.requests;
    const double cpu0 = cpuSeconds() - threadCpuSeconds(proxyPthread);
    const double proxyCpu0 = threadCpuSeconds(proxyPthread);
    QElapsedTimer wall;
    wall.start();
    spin(measureMs);
    const double seconds = double(wall.elapsed()) / 1000.0;
    const double rate = double(proxy.requests - requests0) / seconds;
    const double proxyCpu = threadCpuSeconds(proxyPthread) - proxyCpu0;
    const double cpuPct = 100.0 * (cpuSeconds() - proxyCpu - proxyCpu0 - cpu0) / seconds;
    std::printf("watch_%d requests_per_s=%.1f cpu_pct=%.2f followed=%lld running_rows=%lld proxy_cpu_pct=%.2f\n", kJobs,
        rate, cpuPct, qint64(watcher.followedJobIds().size()), qint64(jobStatsByJobIdProvider().value().size()),
        100.0 * proxyCpu / seconds);
    std::fflush(stdout);

    // Stop every copy; the watcher sees them finish and lets its timer go.
    for (const qint64 id : std::as_const(ids))
        QCoro::waitFor(API::cancelJob(id));
    QDeadlineTimer deadline(120000);
    while ((watcher.isPolling() || !watcher.followedJobIds().isEmpty()) && !deadline.hasExpired())
        spin(100);
    if (watcher.isPolling()) {
        std::fprintf(stderr, "the watcher did not go idle\n");
        return 1;
    }
    // Let the passes still pausing after their last job end, and the removals settle.
    spin(2000);
    const qint64 idleRequests0 = proxy.requests;
    const qint64 events0 = app.events;
    const qint64 timers0 = app.timerEvents;
    spin(idleMs);
    std::printf("idle requests=%lld timer_events=%lld events=%lld seconds=%d\n", proxy.requests - idleRequests0,
        app.timerEvents - timers0, app.events - events0, idleMs / 1000);
    QMetaObject::invokeMethod(
        &anchor, [proxyPtr] { delete proxyPtr; }, Qt::BlockingQueuedConnection);
    proxyThread.quit();
    proxyThread.wait();
    return 0;
}
