#pragma once

#include "controller/provider/core_transferred_notifier.h"
#include "controller/provider/job_group_registry.h"
#include "controller/provider/job_state_log_notifier.h"
#include "controller/provider/job_stats_by_job_id_notifier.h"
#include "model/completed_table_model.h"
#include "model/job_state_log_table_model.h"
#include "model/transferring_table_model.h"

#include <QObject>
#include <QPointer>
#include <QSet>

#include <chrono>
#include <functional>
#include <optional>

// The three lists a transfer monitor shows; the process's own unless a test gives others.
struct TransferMonitorLists {
    JobStatsByJobIdNotifier *running = nullptr;
    CoreTransferredNotifier *completed = nullptr;
    JobStateLogNotifier *log = nullptr;

    static TransferMonitorLists processLists();
};

// A monotonic clock in milliseconds: the refresh throttle must not freeze when the wall
// clock is set back.
using MonotonicClock = std::function<qint64()>;
MonotonicClock steadyClock();

// The Transferring table's refresh rule: a refresh less than 400 ms after the last one is
// skipped. No timer repeats it; the next change of the list brings it.
class RefreshThrottle
{
public:
    static constexpr qint64 kIntervalMs = 400;
    explicit RefreshThrottle(MonotonicClock clock)
        : m_clock(std::move(clock))
    {
    }
    // True (and the time recorded) when a refresh may run now.
    bool admit();
    std::optional<qint64> lastRefresh() const { return m_last; }

private:
    MonotonicClock m_clock;
    std::optional<qint64> m_last;
};

// A job's two sides as registered for its group, for the double tap on its row.
struct JobRemotes {
    QString source;
    QString destination;
    friend bool operator==(const JobRemotes &, const JobRemotes &) = default;
};
// None for a file row and for a job whose group is not registered.
std::optional<JobRemotes> jobRowRemotes(const JobGroupRegistry &groups, bool isChild, qint64 jobId);

// The state of one monitor tab's table, apart from its widgets: it watches its list, keeps
// its table model up to date (the Transferring one through the throttle) and says whether
// the table or the empty text shows. Hidden tabs keep theirs, so switching shows a table at
// once.
//
// The Completed model follows its list once per event-loop turn: the watcher's round lands
// the changes of many jobs together, and each is noted as it comes and applied with the
// others when the turn's events are done, job by job, so a view sees the rows of one list
// state and the cost follows the jobs that changed, not the 10,000 rows. An emptied list
// applies at once ("No jobs completed" shows with it).
class JobsTabViewState : public QObject
{
    Q_OBJECT
public:
    enum class Kind { transferring, completed, log };
    static Kind kindOf(int index) { return index == 0 ? Kind::transferring : index == 1 ? Kind::completed : Kind::log; }

    JobsTabViewState(
        int index, TransferMonitorLists lists, MonotonicClock clock = steadyClock(), QObject *parent = nullptr);

    int index() const { return m_index; }
    Kind kind() const { return m_kind; }
    // False while the tab's list is empty: the tab shows its text ("No jobs", …) instead.
    bool showsTable() const { return m_showsTable; }
    // The model of this tab's kind; the others stay null.
    TransferringTableModel *transferringModel() const { return m_transferring; }
    CompletedTableModel *completedModel() const { return m_completed; }
    JobStateLogTableModel *logModel() const { return m_log; }
    QAbstractItemModel *model() const;
    const RefreshThrottle &throttle() const { return m_throttle; }
    // How many times the Transferring rows were rebuilt.
    int refreshCount() const { return m_refreshCount; }
    // How many times the Completed rows took the changes noted since the last time.
    int completedApplyCount() const { return m_completedApplyCount; }

    // A job row's expand button.
    void toggleExpand(qint64 jobId);
    // A Completed job row's delete button: the job's rows go at once, unconfirmed.
    void removeCompletedJob(qint64 jobId);

Q_SIGNALS:
    void showsTableChanged();

private:
    void setShowsTable(bool shows);
    void onRunningChanged();
    void onCompletedChanged();
    void onCompletedRowsChanged(const JobListChange &change);
    void onLogChanged();
    void refreshCompletedOfFinishedJobs(const JobListChange &change);
    void noteCompletedStale(qint64 jobId);
    void postCompletedApply();
    void applyCompletedChanges();

    int m_index;
    Kind m_kind;
    TransferMonitorLists m_lists;
    RefreshThrottle m_throttle;
    bool m_showsTable = false;
    int m_refreshCount = 0;
    int m_completedApplyCount = 0;
    // Completed changes noted and not yet applied: the jobs whose rows may differ from the
    // list, those of them that left it meanwhile (a job that came back goes to its new
    // place), or the whole list.
    QSet<qint64> m_completedStale;
    QSet<qint64> m_completedLeft;
    bool m_completedWhole = false;
    bool m_completedApplyPosted = false;
    TransferringTableModel *m_transferring = nullptr;
    CompletedTableModel *m_completed = nullptr;
    JobStateLogTableModel *m_log = nullptr;
};
