#pragma once

#include "controller/provider/job_group_registry.h"
#include "controller/provider/job_stats_by_job_id_notifier.h"
#include "controller/provider/job_status_notifier.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

#include <QCoroTask>

#include <coroutine>
#include <deque>
#include <memory>

// The engine jobs of the file operations on one remote, at most `placesPerRemote` of them
// running at once; the others wait in order, each shown as a queued row of the running-jobs
// list, and start as running ones end. Every job on a remote opens a connection of its own
// to it (an SSH login each on SFTP), and two hundred opened at once cost the engine and the
// server many times what the transfers do; a few jobs at a time share a few connections, as
// the engine's own folder copies do with their four transfers.
//
// A place is held from take() until the job it started has ended: the job is handed over
// with Place::releasingBefore() as its completion step, which gives the place back before
// the operation's own step runs. A start that failed, or a job nobody follows, gives it
// back at once. A queued row carries an id of its own below zero (isQueuedId), which never
// meets an engine job id; cancel() takes such a job out before it starts.
class FileJobQueue : public QObject
{
    Q_OBJECT
public:
    // Queued rows are registered in `groups`, the watcher's registry.
    FileJobQueue(
        JobStatsByJobIdNotifier &running, JobGroupRegistry &groups, int placesPerRemote = 4, QObject *parent = nullptr);
    ~FileJobQueue() override;

    class Place;
    using PlacePtr = std::shared_ptr<Place>;

    // A place on `remote`: at once while one is free and nobody waits, else once one is
    // given back; none when the job was cancelled while it waited. Until then the queued
    // row shows `shown` (registered under the row's own id).
    QCoro::Task<PlacePtr> take(QString remote, JobGroupRegistration shown);
    // Takes the job waiting under the queued row `queuedId` out: its row goes and it never
    // starts. False when no job waits under that id (it has started, or is gone). O(waiting).
    bool cancel(qint64 queuedId);
    static bool isQueuedId(qint64 jobId) { return jobId < 0; }
    // A fresh id of the queued rows' series, for a row of a job that never got an engine id.
    static qint64 newRowId();

    int placesPerRemote() const { return m_placesPerRemote; }
    int running(const QString &remote) const;
    int waiting(const QString &remote) const;

private:
    struct Waiter;
    struct WaitForPlace;
    struct Remote {
        int running = 0;
        std::deque<Waiter *> waiting;
    };
    void giveBack(const QString &remote);
    void unlink(Waiter *waiter);
    void resumeLater(std::coroutine_handle<> handle);

    QPointer<JobStatsByJobIdNotifier> m_running;
    JobGroupRegistry *m_groups;
    int m_placesPerRemote;
    QHash<QString, Remote> m_remotes;
};

// A job's place on its remote, given back once (release(), or when the last holder lets go).
class FileJobQueue::Place
{
public:
    // `activation`: the row's place reserved for a job that did not wait (queuedId 0).
    Place(FileJobQueue *queue, QString remote, qint64 queuedId, quint64 activation = 0);
    ~Place();
    Place(const Place &) = delete;
    Place &operator=(const Place &) = delete;

    // The job's start answered with `jobId` (-1: it failed). A queued row becomes the row of
    // a job the watcher follows, in the same place; otherwise it goes.
    void started(qint64 jobId, bool followed);
    // The completion step to hand over with the job: the place is given back, then `next`
    // (the operation's own step, or none) runs.
    static JobFinishedCallback releasingBefore(std::shared_ptr<Place> place, JobFinishedCallback next);
    void release();
    // The id of the queued row the job waited under; 0 when it never waited.
    qint64 queuedId() const { return m_queuedId; }

private:
    QPointer<FileJobQueue> m_queue;
    QString m_remote;
    qint64 m_queuedId = 0; // 0: the job never waited
    quint64 m_activation = 0;
    bool m_rowHandled = false;
    bool m_released = false;
};

// The process's queue, on the process's running-jobs list; created on first use.
FileJobQueue &fileJobQueueProvider();
