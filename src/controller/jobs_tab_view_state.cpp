#include "controller/jobs_tab_view_state.h"

#include "l10n/localization_notifier.h"

#include <algorithm>

TransferMonitorLists TransferMonitorLists::processLists()
{
    return { &jobStatsByJobIdProvider(), &coreTransferredJobProvider(), &jobStateLogProvider() };
}

MonotonicClock steadyClock()
{
    return [] {
        return qint64(
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
                .count());
    };
}

bool RefreshThrottle::admit()
{
    const qint64 now = m_clock();
    if (m_last && now - *m_last < kIntervalMs)
        return false;
    m_last = now;
    return true;
}

std::optional<JobRemotes> jobRowRemotes(const JobGroupRegistry &groups, bool isChild, qint64 jobId)
{
    if (isChild)
        return std::nullopt;
    const QString group = jobGroupName(jobId);
    const std::optional<QString> source = groups.getJobGroupSrcRemote(group);
    const std::optional<QString> destination = groups.getJobGroupDstRemote(group);
    if (!source || !destination)
        return std::nullopt;
    return JobRemotes { *source, *destination };
}

JobsTabViewState::JobsTabViewState(int index, TransferMonitorLists lists, MonotonicClock clock, QObject *parent)
    : QObject(parent)
    , m_index(index)
    , m_kind(kindOf(index))
    , m_lists(lists)
    , m_throttle(std::move(clock))
{
    switch (m_kind) {
    case Kind::transferring:
        m_transferring = new TransferringTableModel(localizationProvider().value(), this);
        connect(m_lists.running, &JobStatsByJobIdNotifier::changed, this, &JobsTabViewState::onRunningChanged);
        onRunningChanged();
        break;
    case Kind::completed:
        m_completed = new CompletedTableModel(localizationProvider().value(), this);
        m_completed->setEntries(m_lists.completed->value());
        connect(
            m_lists.completed, &CoreTransferredNotifier::rowsChanged, this, &JobsTabViewState::onCompletedRowsChanged);
        connect(m_lists.completed, &CoreTransferredNotifier::changed, this, &JobsTabViewState::onCompletedChanged);
        connect(m_lists.running, &JobStatsByJobIdNotifier::rowsChanged, this,
            &JobsTabViewState::refreshCompletedOfFinishedJobs);
        setShowsTable(!m_lists.completed->value().isEmpty());
        break;
    case Kind::log:
        m_log = new JobStateLogTableModel(localizationProvider().value(), this);
        connect(m_lists.log, &JobStateLogNotifier::changed, this, &JobsTabViewState::onLogChanged);
        onLogChanged();
        break;
    }
    // The tables' titles follow the interface language.
    connect(&localizationProvider(), &LocalizationNotifier::changed, this, [this] {
        const auto texts = localizationProvider().value();
        if (m_transferring)
            m_transferring->setTexts(texts);
        if (m_completed)
            m_completed->setTexts(texts);
        if (m_log)
            m_log->setTexts(texts);
    });
}

QAbstractItemModel *JobsTabViewState::model() const
{
    switch (m_kind) {
    case Kind::transferring: return m_transferring;
    case Kind::completed: return m_completed;
    case Kind::log: return m_log;
    }
    return nullptr;
}

void JobsTabViewState::toggleExpand(qint64 jobId)
{
    if (m_kind == Kind::transferring)
        m_lists.running->toggleExpand(jobId);
    else if (m_kind == Kind::completed)
        m_lists.completed->toggleExpand(jobId);
}

void JobsTabViewState::removeCompletedJob(qint64 jobId)
{
    if (m_kind == Kind::completed)
        m_lists.completed->removeTransferredItem(jobId);
}

void JobsTabViewState::setShowsTable(bool shows)
{
    if (shows == m_showsTable)
        return;
    m_showsTable = shows;
    Q_EMIT showsTableChanged();
}

void JobsTabViewState::onRunningChanged()
{
    const QList<JobStatsItemJobId> list = m_lists.running->value();
    // The last job ending shows at once, whatever the throttle; the model keeps its rows.
    if (list.isEmpty()) {
        setShowsTable(false);
        return;
    }
    if (m_throttle.admit()) {
        m_transferring->setEntries(list);
        ++m_refreshCount;
    }
    setShowsTable(true);
}

void JobsTabViewState::onCompletedChanged()
{
    if (m_lists.completed->value().isEmpty())
        applyCompletedChanges();
}

void JobsTabViewState::onCompletedRowsChanged(const JobListChange &change)
{
    // A change without its job ids can only be followed over the whole list; so can many jobs
    // leaving at once (the list cleared), as one difference rather than one by one.
    const bool manyRemoved = change.kind == JobListChange::Kind::removed && change.count > 1;
    if (change.jobIds.size() != change.count || manyRemoved) {
        m_completedWhole = true;
        postCompletedApply();
        return;
    }
    for (const qint64 jobId : change.jobIds) {
        if (change.kind == JobListChange::Kind::removed)
            m_completedLeft.insert(jobId);
        noteCompletedStale(jobId);
    }
}

void JobsTabViewState::noteCompletedStale(qint64 jobId)
{
    if (!m_completedWhole)
        m_completedStale.insert(jobId);
    postCompletedApply();
}

void JobsTabViewState::postCompletedApply()
{
    if (m_completedApplyPosted)
        return;
    m_completedApplyPosted = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_completedApplyPosted = false;
            applyCompletedChanges();
        },
        Qt::QueuedConnection);
}

// Only the jobs noted are built again: a refresh of one job among 10,000 finished transfers
// touches that job's rows. The model's other jobs stand in the list's order, so the noted
// ones still listed go to their list positions from the front.
void JobsTabViewState::applyCompletedChanges()
{
    const CoreTransferredNotifier &list = *m_lists.completed;
    const bool any = m_completedWhole || !m_completedStale.isEmpty();
    if (m_completedWhole) {
        m_completed->setEntries(list.value());
    } else if (any) {
        QList<std::pair<qsizetype, qint64>> listed;
        listed.reserve(m_completedStale.size());
        for (const qint64 jobId : std::as_const(m_completedStale)) {
            const qsizetype position = list.position(jobId);
            if (position < 0 || m_completedLeft.contains(jobId))
                m_completed->removeEntry(jobId);
            if (position >= 0)
                listed.append({ position, jobId });
        }
        std::sort(listed.begin(), listed.end());
        for (const auto &[position, jobId] : std::as_const(listed))
            m_completed->setEntry(position, *list.row(jobId));
    }
    m_completedWhole = false;
    m_completedStale.clear();
    m_completedLeft.clear();
    if (any)
        ++m_completedApplyCount;
    setShowsTable(!list.value().isEmpty());
}

void JobsTabViewState::onLogChanged()
{
    const QList<JobStateLogItem> log = m_lists.log->value();
    m_log->setLog(log);
    setShowsTable(!log.isEmpty());
}

// A job's final status (its failure, its run time) is in its registry entry by the time it
// leaves the running list; its Completed rows are built again to show it, also when the
// engine sends no last list of finished transfers (a job it no longer knows).
void JobsTabViewState::refreshCompletedOfFinishedJobs(const JobListChange &change)
{
    if (change.kind != JobListChange::Kind::removed)
        return;
    for (const qint64 jobId : change.jobIds)
        if (m_lists.completed->row(jobId))
            noteCompletedStale(jobId);
}
