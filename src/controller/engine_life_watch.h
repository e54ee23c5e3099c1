#pragma once

#include <QObject>
#include <QPointer>
#include <QtGlobal>

#include <chrono>

class QSocketNotifier;
class QTimer;
class QWinEventNotifier;

// Tells when one process ends. The engine is started detached, so no QProcess reports its
// end: on Linux a pidfd wakes the event loop the moment the process exits; on Windows the
// process handle does; elsewhere the process table is looked at every `pollInterval`.
class EngineLifeWatch : public QObject
{
    Q_OBJECT
public:
    explicit EngineLifeWatch(
        std::chrono::milliseconds pollInterval = std::chrono::milliseconds(1000), QObject *parent = nullptr);
    ~EngineLifeWatch() override;

    // Watches `pid` from now on, in place of any earlier one.
    void watch(qint64 pid);
    void stop();
    qint64 pid() const { return m_pid; }

Q_SIGNALS:
    // Once per watched process.
    void exited(qint64 pid);

private:
    void check();
    void report();

    std::chrono::milliseconds m_pollInterval;
    qint64 m_pid = 0;
    int m_pidFd = -1;
    QPointer<QSocketNotifier> m_notifier;
    QPointer<QTimer> m_timer;
#ifdef Q_OS_WIN
    void *m_handle = nullptr;
    QPointer<QWinEventNotifier> m_event;
#endif
};
