/*
 * Keeps a count of running jobs and a line of waiting coroutines per remote. take() either counts
 * the caller in at once or parks its frame, through a Waiter that lives in that frame, until
 * giveBack() grants it a place or cancel() takes it out. A granted caller holds a Place, whose
 * started() settles the row in the running-jobs list and whose release() passes the place to the
 * next in line. Frames leave the line before they are resumed through the event loop; only the
 * destructor resumes them directly.
 */
#include "controller/file_job_queue.h"

#include "util/app_log.h"
#include "util/fire_and_forget.h"

#include <QMetaObject>

#include <algorithm>
#include <atomic>

namespace
{

// Below zero, one series for the process: the running-jobs list is the process's.
qint64 nextQueuedId()
{
    static std::atomic<qint64> last { 0 };
    // Decremented before use, so the first id is -1 and 0 stays free to mean a job that never
    // waited.
    return --last;
}

} // namespace

// A job waiting for a place, in its take() frame. A frame destroyed while waiting takes
// itself out of the line.
struct FileJobQueue::Waiter {
    FileJobQueue *queue = nullptr;
    QString remote;
    qint64 queuedId = 0;
    std::coroutine_handle<> handle;
    bool granted = false;
    bool cancelled = false;

    ~Waiter()
    {
        // A granted or cancelled waiter has already left the line.
        if (queue && !granted && !cancelled)
            queue->unlink(this);
    }
};

struct FileJobQueue::WaitForPlace {
    Waiter *waiter;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle) { waiter->handle = handle; }
    void await_resume() const noexcept { }
};

FileJobQueue::FileJobQueue(
    JobStatsByJobIdNotifier &running, JobGroupRegistry &groups, int placesPerRemote, QObject *parent)
    : QObject(parent)
    , m_running(&running)
    , m_groups(&groups)
    , m_placesPerRemote(std::max(1, placesPerRemote))
{
}

FileJobQueue::~FileJobQueue()
{
    // Nothing will start the waiting jobs any more; they end as cancelled.
    for (Remote &remote : m_remotes) {
        for (Waiter *waiter : remote.waiting) {
            waiter->cancelled = true;
            waiter->queue = nullptr;
            if (waiter->handle)
                waiter->handle.resume();
        }
        remote.waiting.clear();
    }
}

qint64 FileJobQueue::newRowId()
{
    return nextQueuedId();
}

int FileJobQueue::running(const QString &remote) const
{
    const auto it = m_remotes.constFind(remote);
    return it == m_remotes.cend() ? 0 : it->running;
}

int FileJobQueue::waiting(const QString &remote) const
{
    const auto it = m_remotes.constFind(remote);
    return it == m_remotes.cend() ? 0 : int(it->waiting.size());
}

QCoro::Task<FileJobQueue::PlacePtr> FileJobQueue::take(QString remote, JobGroupRegistration shown)
{
    // Not for use after the co_await: another take() may insert into m_remotes and move its
    // entries.
    Remote &line = m_remotes[remote];
    if (line.running < m_placesPerRemote && line.waiting.empty()) {
        ++line.running;
        // Its row stands ahead of those queued after it, though its start answers later.
        co_return std::make_shared<Place>(this, remote, 0, m_running ? m_running->reserveActivation() : 0);
    }
    const qint64 queuedId = nextQueuedId();
    const QString group = jobGroupName(queuedId);
    shown.groupName = group;
    // The row shows its type and folders from the entry: registered first. With the lock
    // free the entry is stored before this call suspends.
    fireAndForget(m_groups->addJobGroupInfo(std::move(shown)), QStringLiteral("addJobGroupInfo"));
    if (m_running)
        m_running->addQueuedJob(queuedId, m_groups->getJobGroupInfo(group));
    Waiter waiter { this, remote, queuedId };
    line.waiting.push_back(&waiter);
    co_await WaitForPlace { &waiter };
    // A cancelled waiter was never counted in running, so there is nothing to give back.
    if (waiter.cancelled)
        co_return PlacePtr();
    // giveBack() has already counted this job; the Place only takes over the duty to return it.
    co_return std::make_shared<Place>(this, remote, queuedId);
}

bool FileJobQueue::cancel(qint64 queuedId)
{
    for (Remote &line : m_remotes) {
        const auto it = std::find_if(
            line.waiting.begin(), line.waiting.end(), [&](const Waiter *w) { return w->queuedId == queuedId; });
        if (it == line.waiting.end())
            continue;
        Waiter *waiter = *it;
        // Out of the line before the delayed resume, so that giveBack() cannot grant it a place
        // meanwhile.
        line.waiting.erase(it);
        waiter->cancelled = true;
        appLogInfo(QStringLiteral("Queued job %1 cancelled before it started").arg(queuedId));
        if (m_running)
            m_running->removeQueuedJob(queuedId);
        resumeLater(waiter->handle);
        return true;
    }
    return false;
}

void FileJobQueue::unlink(Waiter *waiter)
{
    const auto line = m_remotes.find(waiter->remote);
    if (line == m_remotes.end())
        return;
    std::erase(line->waiting, waiter);
    if (m_running)
        m_running->removeQueuedJob(waiter->queuedId);
}

void FileJobQueue::giveBack(const QString &remote)
{
    const auto line = m_remotes.find(remote);
    if (line == m_remotes.end())
        return;
    line->running = std::max(0, line->running - 1);
    // With 4 places taken and 2 jobs waiting, running drops to 3, the front job raises it to 4
    // again and the loop stops with one still waiting.
    while (!line->waiting.empty() && line->running < m_placesPerRemote) {
        Waiter *next = line->waiting.front();
        line->waiting.pop_front();
        next->granted = true;
        // Counted at the grant, not at the resume, so a take() in between finds the place
        // occupied.
        ++line->running;
        // Not from here: a place comes back inside a completion step, which runs under the
        // watcher's lock that the next job's hand-over needs.
        resumeLater(next->handle);
    }
}

void FileJobQueue::resumeLater(std::coroutine_handle<> handle)
{
    QMetaObject::invokeMethod(
        this, [handle] { handle.resume(); }, Qt::QueuedConnection);
}

FileJobQueue::Place::Place(FileJobQueue *queue, QString remote, qint64 queuedId, quint64 activation)
    : m_queue(queue)
    , m_remote(std::move(remote))
    , m_queuedId(queuedId)
    , m_activation(activation)
{
}

FileJobQueue::Place::~Place()
{
    release();
}

void FileJobQueue::Place::started(qint64 jobId, bool followed)
{
    // The first call decides the row. After started(17, true), the started(-1, false) made by
    // release() changes nothing.
    if (std::exchange(m_rowHandled, true) || !m_queue || !m_queue->m_running)
        return;
    if (m_queuedId == 0) {
        if (followed && jobId >= 0 && m_activation != 0)
            m_queue->m_running->addActiveJobIdAt(jobId, m_activation);
        return;
    }
    if (followed && jobId >= 0)
        m_queue->m_running->startQueuedJob(m_queuedId, jobId);
    else
        m_queue->m_running->removeQueuedJob(m_queuedId);
}

namespace
{

QCoro::Task<> releaseThen(std::shared_ptr<FileJobQueue::Place> place, JobFinishedCallback next, JobGroupInfoPtr info)
{
    place->release();
    if (next)
        co_await next(std::move(info));
}

} // namespace

JobFinishedCallback FileJobQueue::Place::releasingBefore(std::shared_ptr<Place> place, JobFinishedCallback next)
{
    // The callback shares ownership: dropped without being called, it lets go of the place, and
    // the last holder's destructor returns it. Both captures are copied into releaseThen()'s own
    // frame, which may outlive the callback.
    return [place = std::move(place), next = std::move(next)](
               JobGroupInfoPtr info) { return releaseThen(place, next, std::move(info)); };
}

void FileJobQueue::Place::release()
{
    // Removes a queued row whose start was never answered; without effect once the row is settled.
    started(-1, false);
    // The destructor calls release() again after an explicit one; the flag keeps running from
    // being lowered twice.
    if (std::exchange(m_released, true) || !m_queue)
        return;
    m_queue->giveBack(m_remote);
}

FileJobQueue &fileJobQueueProvider()
{
    static FileJobQueue *instance = new FileJobQueue(jobStatsByJobIdProvider(), jobStatusProvider().jobGroups());
    return *instance;
}
