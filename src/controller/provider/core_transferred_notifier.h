#pragma once

#include "controller/provider/job_list_change.h"
#include "controller/provider/job_rows.h"
#include "model/transferred_job.h"
#include "util/async_mutex.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>

#include <QCoroTask>

#include <chrono>
#include <coroutine>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

// The completed-jobs list: one row of finished transfers per job, newest job first.
// One immutable list, replaced whole on every change. Beside changed(), rowsChanged()
// tells which rows were added, removed or updated (see JobListChange); a job's row is
// found in O(1).
class CoreTransferredNotifier : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    QList<TransferredJob> value() const { return m_rows.rows(); }
    // O(1); null without a row.
    const TransferredJob *row(qint64 jobId) const { return m_rows.find(jobId); }
    // The job's index in value(); -1 without a row. O(1).
    qsizetype position(qint64 jobId) const { return m_rows.indexOf(jobId); }

    // Where a refresh takes the job's finished transfers from.
    enum class Source {
        // "core/transferred" for the job's group, asked now.
        ownGroup,
        // One "core/transferred" answer for every group, shared by the refreshes of all
        // followed jobs within sharedAnswerMaxAge of it: a thousand followed jobs cost
        // about two requests a second instead of a thousand. Where the engine's answer
        // holds far more than the followed jobs need (many old groups), own-group
        // requests are made for a while instead.
        sharedAnswer,
        // One "core/transferred" answer for every group, asked laterSharedAnswerDelay after
        // the first such refresh and shared by those that come meanwhile: the last refresh
        // of a finished job, which must see its last transfers (an answer asked before the
        // call might not), a round's thousand finished jobs costing one request.
        laterSharedAnswer,
    };
    std::chrono::milliseconds sharedAnswerMaxAge { 500 };
    std::chrono::milliseconds laterSharedAnswerDelay { 50 };
    // An answer for every group costs the engine in proportion to all the groups it holds
    // (at a thousand groups about 200 KB and 11 ms of its processor, twenty small requests'
    // worth), and a paste of a thousand files ends a job every millisecond or two: a later
    // shared answer is asked no sooner than this many times as long as the last answer for
    // every group took to arrive after it was asked, and never later than
    // laterSharedAnswerLongestWait after the first refresh that waits for it. A busy engine,
    // which answers late, is asked less often.
    int sharedAnswerSpacing = 10;
    std::chrono::milliseconds laterSharedAnswerLongestWait { 1000 };

    // The "core/transferred" request runs outside the lock; only the list update is inside.
    // Refreshes may come back out of order (a shared answer asked earlier can arrive after
    // a job's own, newer one): a row is only replaced by items asked no earlier than its own.
    //
    // A job the watcher has seen end gets a row also without any finished transfer: one
    // that failed as a whole (a missing source, a stop), and one whose transfers the engine
    // no longer holds (it dropped the job's statistics group); a new folder, which moves
    // nothing, gets none when it succeeded. `group` is the job's registry entry, which the
    // row carries; none gives no row.
    QCoro::Task<> fetchTransferredByJob(qint64 jobId, JobGroupInfoPtr group, Source source = Source::ownGroup);
    // Rows of jobs of an earlier engine, whose ids a later engine gives again, are kept
    // under keys from here up; their job id is their group's (TransferredJob::engineJobId).
    static constexpr qint64 kEarlierJobKeys = qint64(1) << 52;

    // The job's row once its engine has gone: whatever it lists, followed by `unfinished`
    // (the files that were moving, each with its error set) that it does not list yet.
    // Nothing without `group`, the job's registry entry.
    void endWithoutEngine(qint64 jobId, JobGroupInfoPtr group, const QList<TransferredItem> &unfinished);
    void removeTransferredItem(qint64 jobId);
    // Every job's rows at once, as one removal.
    void clear();
    void toggleExpand(qint64 jobId);
    // Errors among the items of the job's row; 0 without a row. O(items).
    int countErrorsForJob(qint64 jobId) const;

Q_SIGNALS:
    // Right after value() changed, before changed().
    void rowsChanged(const JobListChange &change);
    void changed();

private:
    using Clock = std::chrono::steady_clock;
    struct SharedAnswer {
        Clock::time_point askedAt;
        bool asked = false;
        bool arrived = false;
        std::optional<QHash<QString, QList<TransferredItem>>> byGroup; // none: it failed
        qsizetype items = 0;
        Clock::duration took {}; // from asking to the answer
        QSet<qint64> served;
        // The refreshes waiting for the answer; resumed from the event loop once it arrived.
        // Held here rather than behind a signal: a queued signal emitted twice before its
        // first delivery would resume a refresh that has already ended.
        std::vector<std::coroutine_handle<>> waiters;

        struct Arrival {
            SharedAnswer *answer;
            bool await_ready() const noexcept { return answer->arrived; }
            void await_suspend(std::coroutine_handle<> waiter) { answer->waiters.push_back(waiter); }
            void await_resume() const noexcept { }
        };
        Arrival arrival() { return { this }; }
        void arrive();
        // Asks for the answer, counts its items and resumes the waiters.
        QCoro::Task<> fetch();
    };

    void publish(const std::optional<JobListChange> &change);
    // A row of the id made for another job (its registry entry is not `info`) moves aside
    // to a key of its own, in its place: a row belongs to the job it was made for.
    void keepEarlierJobsRow(qint64 jobId, const JobGroupInfoPtr &info);
    // Null: ask the job's own group instead.
    std::shared_ptr<SharedAnswer> sharedAnswerFor(qint64 jobId);
    // The job's items of the answer: the first refresh asks, the others wait for it.
    QCoro::Task<QList<TransferredItem>> sharedItems(qint64 jobId, std::shared_ptr<SharedAnswer> answer);
    // The job's items of the next later shared answer, and when that was asked.
    QCoro::Task<std::pair<QList<TransferredItem>, Clock::time_point>> laterSharedItems(qint64 jobId);
    bool askingOwnGroups(Clock::time_point now) const { return m_ownGroupsUntil && now < *m_ownGroupsUntil; }
    // How long a later shared answer waits before it is asked, from now.
    std::chrono::milliseconds laterAnswerWait() const;
    void answeredForEveryGroup(const SharedAnswer &answer);

    JobRows<TransferredJob> m_rows;
    std::shared_ptr<SharedAnswer> m_shared; // the newest, asked or answered
    std::shared_ptr<SharedAnswer> m_later; // gathering refreshes, not asked yet
    std::optional<Clock::time_point> m_ownGroupsUntil;
    // The newest answer for every group that arrived: when it was asked and what it took.
    Clock::time_point m_everyGroupAskedAt {};
    Clock::duration m_everyGroupTook {};
    // When the items each row holds were asked for.
    QHash<qint64, Clock::time_point> m_rowAskedAt;
    std::shared_ptr<AsyncMutex> m_lock = std::make_shared<AsyncMutex>();
};

// The process's completed-jobs list, created on first use.
CoreTransferredNotifier &coreTransferredJobProvider();
