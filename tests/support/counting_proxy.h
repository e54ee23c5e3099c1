#pragma once

#include "model/connection_info.h"

#include <QHash>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QTcpServer>
#include <QThread>

#include <atomic>

class RealEngine;

// A loopback forwarder in front of an engine that counts the HTTP requests sent through
// it, in all and by endpoint. Benchmarks run it on a thread of their own, so that its
// forwarding is not counted as the application's work.
class CountingProxy : public QObject
{
public:
    explicit CountingProxy(int enginePort);
    int port() const { return m_server.serverPort(); }

    qint64 requests() const { return m_requests; }
    // Endpoint ("job/status") to the number of requests to it; safe from any thread.
    QHash<QString, qint64> byEndpoint() const;

private:
    void attach(class QTcpSocket *client);
    // Counts the whole request lines of `window`; the start of an unfinished one, or -1.
    qsizetype count(const QByteArray &window);

    QTcpServer m_server;
    int m_enginePort;
    std::atomic<qint64> m_requests = 0;
    mutable QMutex m_mutex;
    QHash<QString, qint64> m_byEndpoint;
};

// A CountingProxy on a thread of its own, made and deleted there.
class CountingProxyThread
{
public:
    explicit CountingProxyThread(int enginePort);
    ~CountingProxyThread();
    CountingProxyThread(const CountingProxyThread &) = delete;
    CountingProxyThread &operator=(const CountingProxyThread &) = delete;

    CountingProxy &proxy() { return *m_proxy; }
    // The processor time of the proxy's thread, in seconds.
    double cpuSeconds() const;

private:
    QThread m_thread;
    QObject m_anchor;
    CountingProxy *m_proxy = nullptr;
    Qt::HANDLE m_handle = nullptr;
};

// `engine`'s connection with its requests sent through `proxy`, made the selected connection
// of the process. The engine runs on this machine, so its OS is named and never asked for.
ConnectionInfo selectThroughProxy(const RealEngine &engine, const CountingProxy &proxy, const QString &displayName);

// Process and thread processor time, in seconds (0 where the platform does not tell).
double processCpuSeconds();
// Another process's, from /proc (0 where it cannot be read): an engine's, say.
double processCpuSecondsOf(qint64 pid);
double threadCpuSeconds(Qt::HANDLE thread);
