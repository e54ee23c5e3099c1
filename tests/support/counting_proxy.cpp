/*
 * Forwards bytes between local clients and an engine while counting the POST request lines that
 * pass, and reads processor times of processes and threads. Each client socket gets an upstream
 * socket of its own; data is scanned on its way to the engine, and answers go back unscanned.
 * CountingProxyThread makes, runs and deletes a proxy on a separate thread, while the mutex lets
 * other threads copy the endpoint table.
 */
#include "counting_proxy.h"

#include "controller/api.h"
#include "controller/selected_connection.h"
#include "support/real_engine.h"

#include <QFile>
#include <QMutexLocker>
#include <QTcpSocket>

#include <memory>

#ifdef Q_OS_UNIX
#include <pthread.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>
#endif

CountingProxy::CountingProxy(int enginePort)
    : m_enginePort(enginePort)
{
    // Port 0 lets the system pick a free port, which port() then reports.
    m_server.listen(QHostAddress::LocalHost, 0);
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        // One signal may stand for several waiting connections, so the queue is emptied.
        while (QTcpSocket *client = m_server.nextPendingConnection())
            attach(client);
    });
}

QHash<QString, qint64> CountingProxy::byEndpoint() const
{
    QMutexLocker lock(&m_mutex);
    return m_byEndpoint;
}

void CountingProxy::attach(QTcpSocket *client)
{
    // As a child of the client, the upstream socket is deleted with it.
    auto *upstream = new QTcpSocket(client);
    // One tail per connection, so that pieces from different clients are never joined.
    auto tail = std::make_shared<QByteArray>();
    upstream->connectToHost(QHostAddress::LocalHost, quint16(m_enginePort));
    connect(client, &QTcpSocket::readyRead, upstream, [this, client, upstream, tail] {
        const QByteArray data = client->readAll();
        // A request line split across two reads is counted once, when it is whole: the
        // tail carries an unfinished line, or the last five bytes (less than "POST /").
        const QByteArray window = *tail + data;
        // After "POST /job/sta" the result is 0 and the whole piece is kept; with "tus HTTP/1.1"
        // added, the next window counts job/status once.
        const qsizetype unfinished = count(window);
        *tail = unfinished >= 0 ? window.mid(unfinished) : window.right(5);
        upstream->write(data);
    });
    connect(upstream, &QTcpSocket::readyRead, client, [client, upstream] { client->write(upstream->readAll()); });
    connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
    connect(upstream, &QTcpSocket::disconnected, client, &QTcpSocket::disconnectFromHost);
}

qsizetype CountingProxy::count(const QByteArray &window)
{
    QMutexLocker lock(&m_mutex);
    qsizetype from = 0;
    while ((from = window.indexOf("POST /", from)) >= 0) {
        const qsizetype end = window.indexOf(' ', from + 6);
        if (end < 0)
            return from;
        ++m_requests;
        // In "POST /job/status HTTP/1.1" the blank is at 16, so 10 characters from 6 on are the
        // endpoint.
        ++m_byEndpoint[QString::fromLatin1(window.mid(from + 6, end - from - 6))];
        from = end;
    }
    return -1;
}

CountingProxyThread::CountingProxyThread(int enginePort)
{
    // The thread has to run before the blocking call below, which waits for that thread's event
    // loop to execute it.
    m_thread.start();
    m_anchor.moveToThread(&m_thread);
    QMetaObject::invokeMethod(
        &m_anchor,
        [this, enginePort] {
            // Made here, the proxy and its server belong to the new thread, and their signals are
            // handled there.
            m_proxy = new CountingProxy(enginePort);
            m_handle = QThread::currentThreadId();
        },
        Qt::BlockingQueuedConnection);
}

CountingProxyThread::~CountingProxyThread()
{
    // Deleted on its own thread, and before quit(), since the call needs the event loop still
    // running.
    QMetaObject::invokeMethod(
        &m_anchor, [this] { delete m_proxy; }, Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
}

double CountingProxyThread::cpuSeconds() const
{
    return threadCpuSeconds(m_handle);
}

ConnectionInfo selectThroughProxy(const RealEngine &engine, const CountingProxy &proxy, const QString &displayName)
{
    ConnectionInfo::Fields fields = engine.connection(displayName).fields();
    fields.remoteAddress = QStringLiteral("http://127.0.0.1:%1").arg(proxy.port());
    fields.os = QStringLiteral("linux");
    const ConnectionInfo connection(fields);
    SelectedConnection::instance().set(connection);
    API::updateConnectionInfo();
    return connection;
}

double processCpuSeconds()
{
#ifdef Q_OS_UNIX
    // Adds user and system time of all the process's threads, a proxy thread's included.
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
#else
    return 0;
#endif
}

double processCpuSecondsOf(qint64 pid)
{
#ifdef Q_OS_LINUX
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray line = stat.readAll();
    // The fields after the command name, which may hold blanks and parentheses itself.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    // Counted from the state after the name, indexes 11 and 12 are the user and system times in
    // clock ticks: 150 + 50 ticks at 100 a second make 2 seconds.
    if (fields.size() <= 12)
        return 0;
    return (fields.at(11).toDouble() + fields.at(12).toDouble()) / double(sysconf(_SC_CLK_TCK));
#else
    Q_UNUSED(pid);
    return 0;
#endif
}

double threadCpuSeconds(Qt::HANDLE thread)
{
#ifdef Q_OS_LINUX
    clockid_t clock {};
    timespec ts {};
    // The handle is used as a pthread_t, so one thread can ask for another's time, as long as that
    // one has not ended.
    if (pthread_getcpuclockid(pthread_t(thread), &clock) != 0 || clock_gettime(clock, &ts) != 0)
        return 0;
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
#else
    Q_UNUSED(thread);
    return 0;
#endif
}
