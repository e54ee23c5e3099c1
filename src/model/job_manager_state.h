#pragma once

#include "model/connection_info.h"
#include "model/job.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// The child job ids a parent lists in `anotherAddTargetList`, in destination order; empty
// for an unset, empty or unreadable text.
QList<qint64> childJobIds(const Job &parent);
// True for a job whose `isChildJob` is "true".
bool isChildJobRow(const Job &job);

// The title of a duplicate of a job titled `title`: "Backup" → "Backup (1)", "Backup (3)" →
// "Backup (4)", "Backup(2)" → "Backup(3)"; the number goes up while a title of `shownTitles`
// equals the candidate.
QString duplicateJobTitle(const QString &title, const QStringList &shownTitles);

// What the job manager knows of the saved jobs: every job as last read from the store, the
// rows it shows for the connection that was selected when it opened, the selection and the
// expanded parents. No widget: the dialog reads and changes it.
struct JobManagerState {
    QList<Job> allJobs;
    bool isLoading = true;
    qint64 selectedJobId = -1;
    std::optional<Job> selectedJob;
    QList<qint64> expandedJobIds;
    QList<Job> visibleJobs;
    std::optional<ConnectionInfo> currentConnection;

    // Replaces `allJobs` and its id index; the rows are left as they are.
    void setAllJobs(QList<Job> jobs);
    // What a completed read does: the selection cleared, the rows computed afresh (the
    // expanded parents stay expanded), loading over.
    void applyRead(QList<Job> jobs);
    // The rows afresh: the parents of the current connection in store order, each expanded
    // one followed by its children. O(jobs + shown children).
    void computeRows();

    // O(1); null when no job has the id.
    const Job *job(qint64 id) const;
    // The stored jobs a parent lists, in its order; ids without a job are skipped.
    QList<Job> childrenOf(const Job &parent) const;
    // The ids a parent lists (childJobIds), decoded once per read for the stored jobs.
    QList<qint64> childIdsOf(const Job &parent) const;

    // A parent row becomes the selection (child rows are not selectable); false for a child.
    bool select(const Job &row);
    void clearSelection();
    bool isExpanded(qint64 id) const { return expandedJobIds.contains(id); }
    // Expands a collapsed parent or collapses an expanded one, and computes the rows.
    void toggleExpanded(qint64 id);

    // The selected job followed by its stored children; empty without a selection.
    QList<Job> selectedJobGroup() const;
    // Of `runningEngineJobIds` (in that order), the engine jobs that run a job of the
    // selected group: those whose recorded job manager id (`managerJobIdOf`, none for an
    // engine job without a group) is the id of one of them. Each id once.
    QList<qint64> runningEngineJobsOfSelection(const QList<qint64> &runningEngineJobIds,
        const std::function<std::optional<qint64>(qint64 engineJobId)> &managerJobIdOf) const;

    // The title of a duplicate of the selected job, against the titles shown.
    QString duplicateTitle() const;

    // For the history button of `row`: the index of its tab among the parent's jobs (0 the
    // parent; the last child with the row's destination).
    static int historyTabIndex(const QList<Job> &parentAndChildren, const Job &row);

private:
    QString connectionName() const;
    bool ownsRow(const Job &job) const;

    QHash<qint64, qsizetype> m_index; // job id → position in allJobs
    QHash<qint64, QList<qint64>> m_childIds; // parent id → the ids it lists, for parents listing any
};
