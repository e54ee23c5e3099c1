#pragma once

#include "controller/provider/job_list_change.h"

#include <QHash>
#include <QList>

#include <algorithm>
#include <optional>

// An ordered list of job rows, at most one per job id, with the job id's row found in
// O(1). Changes edit the list in place: readers holding a copy of rows() keep theirs
// (implicit sharing detaches), so the list is still a value replaced whole for them.
// Each change says what it did as a JobListChange.
template <typename Row> class JobRows
{
public:
    enum class NewRowAt { end, front };

    const QList<Row> &rows() const { return m_rows; }
    bool isEmpty() const { return m_rows.isEmpty(); }

    // O(1).
    const Row *find(qint64 jobId) const
    {
        const auto it = m_index.constFind(jobId);
        return it == m_index.constEnd() ? nullptr : &m_rows.at(*it);
    }
    // The job's row index; -1 without a row. O(1).
    qsizetype indexOf(qint64 jobId) const { return m_index.value(jobId, -1); }

    // Replaces the job's row by `fresh` (keeping the old row's `expanded`) or, without
    // one, adds `fresh` at `at`. O(1) for a replacement, O(n) to add at the front.
    JobListChange replaceOrInsert(Row fresh, NewRowAt at)
    {
        const auto it = m_index.constFind(fresh.jobId);
        if (it != m_index.constEnd()) {
            const qsizetype row = *it;
            fresh.expanded = m_rows.at(row).expanded;
            m_rows[row] = std::move(fresh);
            return { JobListChange::Kind::updated, row, 1, { m_rows.at(row).jobId } };
        }
        const qint64 jobId = fresh.jobId;
        if (at == NewRowAt::end) {
            m_rows.append(std::move(fresh));
            m_index.insert(jobId, m_rows.size() - 1);
            return { JobListChange::Kind::inserted, m_rows.size() - 1, 1, { jobId } };
        }
        m_rows.prepend(std::move(fresh));
        reindexFrom(0);
        return { JobListChange::Kind::inserted, 0, 1, { jobId } };
    }

    // As replaceOrInsert, a new row going to the index `position(rows())` gives. O(n) to add.
    template <typename Position> JobListChange replaceOrInsertWhere(Row fresh, Position position)
    {
        const auto it = m_index.constFind(fresh.jobId);
        if (it != m_index.constEnd())
            return replaceOrInsert(std::move(fresh), NewRowAt::end);
        const qint64 jobId = fresh.jobId;
        const qsizetype row = std::clamp<qsizetype>(position(std::as_const(m_rows)), 0, m_rows.size());
        m_rows.insert(row, std::move(fresh));
        reindexFrom(row);
        return { JobListChange::Kind::inserted, row, 1, { jobId } };
    }

    // Replaces the job's row by `edit(row)`; nothing without a row. O(1).
    template <typename Edit> std::optional<JobListChange> update(qint64 jobId, Edit edit)
    {
        const auto it = m_index.constFind(jobId);
        if (it == m_index.constEnd())
            return std::nullopt;
        const qsizetype row = *it;
        m_rows[row] = edit(m_rows.at(row));
        return JobListChange { JobListChange::Kind::updated, row, 1, { jobId } };
    }

    // Removes the job's row; nothing without one. O(n).
    std::optional<JobListChange> remove(qint64 jobId)
    {
        const auto it = m_index.constFind(jobId);
        if (it == m_index.constEnd())
            return std::nullopt;
        const qsizetype row = *it;
        m_index.erase(it);
        m_rows.removeAt(row);
        reindexFrom(row);
        return JobListChange { JobListChange::Kind::removed, row, 1, { jobId } };
    }

    // Removes every row; nothing when there is none. O(n).
    std::optional<JobListChange> clear()
    {
        if (m_rows.isEmpty())
            return std::nullopt;
        JobListChange change { JobListChange::Kind::removed, 0, m_rows.size(), {} };
        change.jobIds.reserve(m_rows.size());
        for (const Row &row : std::as_const(m_rows))
            change.jobIds.append(row.jobId);
        m_rows.clear();
        m_index.clear();
        return change;
    }

private:
    void reindexFrom(qsizetype from)
    {
        for (qsizetype i = from; i < m_rows.size(); ++i)
            m_index.insert(m_rows.at(i).jobId, i);
    }

    QList<Row> m_rows;
    QHash<qint64, qsizetype> m_index;
};
