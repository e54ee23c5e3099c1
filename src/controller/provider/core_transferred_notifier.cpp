#include "controller/provider/core_transferred_notifier.h"

#include "controller/api_status_calls.h"
#include "util/app_log.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>

#include <QCoroTimer>

#include <algorithm>
#include <tuple>

void CoreTransferredNotifier::publish(const std::optional<JobListChange> &change)
{
    if (change)
        Q_EMIT rowsChanged(*change);
    Q_EMIT changed();
}

namespace
{
// A shared answer worth its cost carries about what the followed jobs need; beyond this
// many items for each job it served (and this many in all), own-group requests are cheaper.
constexpr qsizetype kSharedItemsPerJob = 200;
constexpr qsizetype kSharedItemsFloor = 2000;
constexpr std::chrono::seconds kOwnGroupsFor { 30 };

// The files that were moving when the engine dropped the job's statistics group are in no
// finished-transfer list: the group that would list them is gone. Once the job has ended
// they are listed as it ended: arrived whole when it succeeded, else cut short where they
// were last seen, with the job's error.
QList<TransferredItem> withLostFiles(QList<TransferredItem> items, const JobGroupInfo &info)
{
    if (!info.finalStatus || info.figures.endedLives() == 0)
        return items;
    QSet<QString> listed;
    for (const TransferredItem &item : std::as_const(items))
        listed.insert(item.name.value_or(QString()));
    const bool arrived = info.finishedWithSuccess();
    for (const TransferringItem &file : info.figures.lostInFlight()) {
        if (listed.contains(file.name))
            continue;
        TransferredItem item;
        item.name = file.name;
        item.size = file.size;
        item.bytes = arrived ? file.size : file.bytes.value_or(0);
        item.checked = false;
        item.error = arrived ? QString() : info.finalStatus->error.value_or(QString());
        item.group = info.groupName;
        items.append(std::move(item));
    }
    return items;
}
} // namespace

std::shared_ptr<CoreTransferredNotifier::SharedAnswer> CoreTransferredNotifier::sharedAnswerFor(qint64 jobId)
{
    const Clock::time_point now = Clock::now();
    if (askingOwnGroups(now))
        return nullptr;
    m_ownGroupsUntil.reset();
    if (m_shared && now - m_shared->askedAt <= sharedAnswerMaxAge) {
        m_shared->served.insert(jobId);
        return m_shared;
    }
    const std::shared_ptr<SharedAnswer> previous = m_shared;
    if (previous && previous->arrived && previous->items > kSharedItemsFloor
        && previous->items > kSharedItemsPerJob * previous->served.size()) {
        appLogDebug(QStringLiteral("The engine's finished transfers hold %1 items for %2 followed jobs: asking each "
                                   "job's group for a while")
                        .arg(previous->items)
                        .arg(previous->served.size()));
        m_shared.reset();
        m_ownGroupsUntil = now + kOwnGroupsFor;
        return nullptr;
    }
    m_shared = std::make_shared<SharedAnswer>();
    m_shared->askedAt = now;
    m_shared->served.insert(jobId);
    return m_shared;
}

void CoreTransferredNotifier::SharedAnswer::arrive()
{
    arrived = true;
    for (const std::coroutine_handle<> waiter : std::exchange(waiters, {}))
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [waiter] { waiter.resume(); }, Qt::QueuedConnection);
}

QCoro::Task<> CoreTransferredNotifier::SharedAnswer::fetch()
{
    const Clock::time_point start = Clock::now();
    byGroup = co_await API::fetchTransferredByGroup();
    took = Clock::now() - start;
    if (byGroup)
        for (const QList<TransferredItem> &list : std::as_const(*byGroup))
            items += list.size();
    arrive();
}

QCoro::Task<QList<TransferredItem>> CoreTransferredNotifier::sharedItems(
    qint64 jobId, std::shared_ptr<SharedAnswer> answer)
{
    QPointer<CoreTransferredNotifier> self(this);
    if (!answer->asked) {
        answer->asked = true;
        co_await answer->fetch();
        if (self)
            answeredForEveryGroup(*answer);
    } else {
        co_await answer->arrival();
    }
    if (!self || !answer->byGroup)
        co_return {};
    co_return answer->byGroup->value(jobGroupName(jobId));
}

QCoro::Task<std::pair<QList<TransferredItem>, CoreTransferredNotifier::Clock::time_point>>
CoreTransferredNotifier::laterSharedItems(qint64 jobId)
{
    QPointer<CoreTransferredNotifier> self(this);
    std::shared_ptr<SharedAnswer> answer = m_later;
    if (!answer) {
        answer = std::make_shared<SharedAnswer>();
        m_later = answer;
        co_await QCoro::sleepFor(laterAnswerWait());
        answer->askedAt = Clock::now();
        answer->asked = true;
        if (!self) {
            // Nobody is left to take the answer: the waiters end with nothing.
            answer->arrive();
            co_return std::make_pair(QList<TransferredItem> {}, answer->askedAt);
        }
        // Refreshes from now on need an answer asked after them.
        if (m_later == answer)
            m_later.reset();
        co_await answer->fetch();
        if (self)
            answeredForEveryGroup(*answer);
    } else {
        co_await answer->arrival();
    }
    if (!self || !answer->byGroup)
        co_return std::make_pair(QList<TransferredItem> {}, answer->askedAt);
    co_return std::make_pair(answer->byGroup->value(jobGroupName(jobId)), answer->askedAt);
}

std::chrono::milliseconds CoreTransferredNotifier::laterAnswerWait() const
{
    const Clock::time_point spaced = m_everyGroupAskedAt + sharedAnswerSpacing * m_everyGroupTook;
    const auto untilSpaced = std::chrono::ceil<std::chrono::milliseconds>(spaced - Clock::now());
    return std::clamp(
        untilSpaced, laterSharedAnswerDelay, std::max(laterSharedAnswerDelay, laterSharedAnswerLongestWait));
}

void CoreTransferredNotifier::answeredForEveryGroup(const SharedAnswer &answer)
{
    // Answers may arrive out of order; the newest asked counts.
    if (answer.askedAt < m_everyGroupAskedAt)
        return;
    m_everyGroupAskedAt = answer.askedAt;
    m_everyGroupTook = answer.took;
}

QCoro::Task<> CoreTransferredNotifier::fetchTransferredByJob(qint64 jobId, JobGroupInfoPtr group, Source source)
{
    appLogDebug(QStringLiteral("Fetching fetchTransferredByJob : jobId = %1").arg(jobId));
    QPointer<CoreTransferredNotifier> self(this);
    const std::shared_ptr<AsyncMutex> lock = m_lock;
    const std::shared_ptr<SharedAnswer> shared = source == Source::sharedAnswer ? sharedAnswerFor(jobId) : nullptr;
    Clock::time_point askedAt = shared ? shared->askedAt : Clock::now();
    QList<TransferredItem> items;
    if (shared) {
        items = co_await sharedItems(jobId, shared);
    } else if (source == Source::laterSharedAnswer && !askingOwnGroups(askedAt)) {
        std::tie(items, askedAt) = co_await laterSharedItems(jobId);
    } else {
        items = co_await API::fetchTransferredJob(jobId);
    }
    if (!self)
        co_return;
    const JobGroupInfoPtr info = std::move(group);
    if (info)
        items = withLostFiles(std::move(items), *info);
    // A job that failed as a whole before any file moved (a missing source, a stop) lists no
    // transfer, and neither does one whose group the engine dropped; without a row of its
    // own the user would never learn how it ended. Its last refresh, once the watcher has
    // its final status, gives it an empty one.
    const bool endedUnseen = items.isEmpty() && info && info->finalStatus
        && (!info->finishedWithSuccess() || info->jobGroupType != JobGroupType::newFolder);
    if (items.isEmpty() && !endedUnseen)
        co_return;
    auto guard = co_await lock->lock();
    if (!self || (items.isEmpty() && m_rows.find(jobId)))
        co_return;
    if (!info) {
        appLogDebug(QStringLiteral("Error fetch transferred by job %1: the job group is not registered").arg(jobId));
        co_return;
    }
    keepEarlierJobsRow(jobId, info);
    const auto asked = m_rowAskedAt.constFind(jobId);
    if (asked != m_rowAskedAt.cend() && askedAt < *asked && m_rows.find(jobId))
        co_return;
    m_rowAskedAt.insert(jobId, askedAt);
    TransferredJob fresh;
    fresh.jobId = jobId;
    fresh.items = std::move(items);
    fresh.jobGroupInfo = info;
    publish(m_rows.replaceOrInsert(std::move(fresh), JobRows<TransferredJob>::NewRowAt::front));
}

void CoreTransferredNotifier::keepEarlierJobsRow(qint64 jobId, const JobGroupInfoPtr &info)
{
    const TransferredJob *row = m_rows.find(jobId);
    if (!row || !row->jobGroupInfo || row->jobGroupInfo == info)
        return;
    // An engine started anew gives its jobs the ids of the earlier engine's: the row of
    // the earlier job 12 stays as it ended, under a key that no engine job has.
    static qint64 lastEarlierKey = kEarlierJobKeys;
    const qsizetype position = m_rows.indexOf(jobId);
    TransferredJob kept = *row;
    kept.jobId = ++lastEarlierKey;
    if (const auto asked = m_rowAskedAt.constFind(jobId); asked != m_rowAskedAt.cend()) {
        m_rowAskedAt.insert(kept.jobId, *asked);
        m_rowAskedAt.remove(jobId);
    }
    publish(m_rows.remove(jobId));
    publish(
        m_rows.replaceOrInsertWhere(std::move(kept), [position](const QList<TransferredJob> &) { return position; }));
}

void CoreTransferredNotifier::endWithoutEngine(
    qint64 jobId, JobGroupInfoPtr info, const QList<TransferredItem> &unfinished)
{
    if (!info)
        return;
    keepEarlierJobsRow(jobId, info);
    TransferredJob fresh;
    fresh.jobId = jobId;
    fresh.jobGroupInfo = info;
    if (const TransferredJob *row = m_rows.find(jobId))
        fresh.items = row->items;
    QSet<QString> listed;
    for (const TransferredItem &item : std::as_const(fresh.items))
        // The comparison the engine lists before a file's transfer does not stand for it.
        if (!item.checked.value_or(false))
            listed.insert(item.name.value_or(QString()));
    for (const TransferredItem &item : unfinished)
        if (!listed.contains(item.name.value_or(QString())))
            fresh.items.append(item);
    // Nothing asked later can replace it: the engine that would answer has gone.
    m_rowAskedAt.insert(jobId, Clock::now());
    publish(m_rows.replaceOrInsert(std::move(fresh), JobRows<TransferredJob>::NewRowAt::front));
}

void CoreTransferredNotifier::removeTransferredItem(qint64 jobId)
{
    m_rowAskedAt.remove(jobId);
    publish(m_rows.remove(jobId));
}

void CoreTransferredNotifier::clear()
{
    publish(m_rows.clear());
}

void CoreTransferredNotifier::toggleExpand(qint64 jobId)
{
    publish(m_rows.update(jobId, [](const TransferredJob &row) { return row.withExpanded(!row.expanded); }));
}

int CoreTransferredNotifier::countErrorsForJob(qint64 jobId) const
{
    const TransferredJob *row = m_rows.find(jobId);
    return row ? row->errorCount() : 0;
}

CoreTransferredNotifier &coreTransferredJobProvider()
{
    static CoreTransferredNotifier *instance = new CoreTransferredNotifier;
    return *instance;
}
