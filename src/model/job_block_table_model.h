#pragma once

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <memory>

class AppLocalizations;

// The table rows of a job list: one block of rows per job entry (its job row and, while it
// is expanded, a row per file; no rows for a job the monitor hides), blocks in the list's
// order. A change of the list reaches the view as row insertions, removals and dataChanged
// for the rows whose content changed, never as a reset while the jobs keep their order, so a
// refresh that changes three numbers repaints three cells and the view keeps its scroll
// position and selection.
//
// `Row` has `jobId`, `isChild` and `fileName` and compares by value. Subclasses give data()
// and the columns; they call the protected operations with the rows they built.
template <typename Row> class JobBlockTableModel : public QAbstractTableModel
{
public:
    // The header titles come from `texts`; the owner hands in a new catalogue on a switch
    // of language (setTexts).
    explicit JobBlockTableModel(std::shared_ptr<const AppLocalizations> texts, QObject *parent = nullptr)
        : QAbstractTableModel(parent)
        , m_texts(std::move(texts))
    {
    }

    const AppLocalizations &texts() const { return *m_texts; }
    void setTexts(std::shared_ptr<const AppLocalizations> texts)
    {
        m_texts = std::move(texts);
        Q_EMIT headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
    }

    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(m_rows.size()); }
    const QList<Row> &rows() const { return m_rows; }
    // O(1).
    const Row &rowAt(int row) const { return m_rows.at(row); }
    // The job ids of the blocks, in list order.
    QList<qint64> jobIds() const
    {
        QList<qint64> out;
        out.reserve(m_blocks.size());
        for (const Block &block : m_blocks)
            out.append(block.jobId);
        return out;
    }
    // The table row of a job's job row; -1 when it shows none. O(1).
    int jobRow(qint64 jobId) const
    {
        const auto it = m_blockOf.constFind(jobId);
        if (it == m_blockOf.constEnd() || m_blocks.at(*it).count == 0)
            return -1;
        return int(m_blocks.at(*it).start);
    }
    // How many resets the model has made (tests and the benchmark read it).
    int resetCount() const { return m_resetCount; }

protected:
    // setBlocks() over a job list: each entry's rows come from `buildRows(entry)`.
    template <typename Entry, typename BuildRows> void setBlocksOf(const QList<Entry> &entries, BuildRows buildRows)
    {
        QList<std::pair<qint64, QList<Row>>> blocks;
        blocks.reserve(entries.size());
        for (const Entry &entry : entries)
            blocks.append({ entry.jobId, buildRows(entry) });
        setBlocks(std::move(blocks));
    }

    // The whole list, job by job: blocks of jobs that left are removed, blocks of new jobs
    // inserted and kept blocks updated in place. `blocks` holds one (jobId, rows) per entry
    // of the list, in its order. A list whose kept jobs changed their order resets.
    void setBlocks(QList<std::pair<qint64, QList<Row>>> blocks)
    {
        if (blocks.isEmpty()) {
            removeAll(); // a cleared list of thousands of jobs is one removal
            return;
        }
        QHash<qint64, qsizetype> next;
        next.reserve(blocks.size());
        for (qsizetype i = 0; i < blocks.size(); ++i)
            next.insert(blocks.at(i).first, i);
        if (next.size() != blocks.size()) {
            resetTo(std::move(blocks)); // a job listed twice: no job-wise diff
            return;
        }
        qsizetype total = 0;
        for (const auto &block : std::as_const(blocks))
            total += block.second.size();
        m_rows.reserve(std::max(total, m_rows.size()));
        // Blocks of jobs no longer listed go first, from the back so earlier starts hold.
        for (qsizetype b = m_blocks.size() - 1; b >= 0; --b)
            if (!next.contains(m_blocks.at(b).jobId))
                removeBlock(b);
        // The kept jobs must be in the new order.
        qsizetype lastPosition = -1;
        for (const Block &block : std::as_const(m_blocks)) {
            const qsizetype position = next.value(block.jobId);
            if (position < lastPosition) {
                resetTo(std::move(blocks));
                return;
            }
            lastPosition = position;
        }
        for (qsizetype i = 0; i < blocks.size(); ++i) {
            auto &[jobId, rows] = blocks[i];
            if (i < m_blocks.size() && m_blocks.at(i).jobId == jobId)
                updateBlock(i, std::move(rows));
            else
                insertBlock(i, jobId, std::move(rows));
        }
    }

    // One job's block at list position `position`: a new job.
    void insertJob(qsizetype position, qint64 jobId, QList<Row> rows)
    {
        if (m_blockOf.contains(jobId) || position < 0 || position > m_blocks.size()) {
            updateJob(jobId, std::move(rows));
            return;
        }
        insertBlock(position, jobId, std::move(rows));
    }
    void removeJob(qint64 jobId)
    {
        const auto it = m_blockOf.constFind(jobId);
        if (it != m_blockOf.constEnd())
            removeBlock(*it);
    }
    // The job's new rows; nothing for a job without a block.
    void updateJob(qint64 jobId, QList<Row> rows)
    {
        const auto it = m_blockOf.constFind(jobId);
        if (it != m_blockOf.constEnd())
            updateBlock(*it, std::move(rows));
    }
    bool hasJob(qint64 jobId) const { return m_blockOf.contains(jobId); }

    // Every cell of every row may read differently (the language changed).
    void allDataChanged()
    {
        if (!m_rows.isEmpty())
            Q_EMIT dataChanged(index(0, 0), index(int(m_rows.size()) - 1, columnCount() - 1));
    }

private:
    struct Block {
        qint64 jobId = 0;
        qsizetype start = 0;
        qsizetype count = 0;
    };

    // A row's identity inside its block: the job row, or a file by its name and, for a name
    // listed more than once, its occurrence.
    static QString keyOf(const Row &row, QHash<QString, int> &seen)
    {
        if (!row.isChild)
            return QStringLiteral("\x01");
        const int occurrence = seen[row.fileName]++;
        return occurrence == 0 ? row.fileName : row.fileName + QLatin1Char('\x02') + QString::number(occurrence);
    }

    void reindex(qsizetype fromBlock)
    {
        qsizetype start = fromBlock == 0 ? 0 : m_blocks.at(fromBlock - 1).start + m_blocks.at(fromBlock - 1).count;
        for (qsizetype b = fromBlock; b < m_blocks.size(); ++b) {
            m_blocks[b].start = start;
            start += m_blocks.at(b).count;
            m_blockOf.insert(m_blocks.at(b).jobId, b);
        }
    }

    void resetTo(QList<std::pair<qint64, QList<Row>>> blocks)
    {
        beginResetModel();
        ++m_resetCount;
        m_rows.clear();
        m_blocks.clear();
        m_blockOf.clear();
        for (auto &[jobId, rows] : blocks) {
            m_blocks.append({ jobId, m_rows.size(), rows.size() });
            m_rows.append(std::move(rows));
        }
        // A job listed twice keeps its first block reachable.
        for (qsizetype b = m_blocks.size() - 1; b >= 0; --b)
            m_blockOf.insert(m_blocks.at(b).jobId, b);
        endResetModel();
    }

    void insertBlock(qsizetype position, qint64 jobId, QList<Row> rows)
    {
        const qsizetype start = position == 0 ? 0 : m_blocks.at(position - 1).start + m_blocks.at(position - 1).count;
        const qsizetype count = rows.size();
        if (count > 0)
            beginInsertRows({}, int(start), int(start + count - 1));
        m_rows.insert(start, count, Row {});
        std::move(rows.begin(), rows.end(), m_rows.begin() + start);
        m_blocks.insert(position, { jobId, start, count });
        reindex(position);
        if (count > 0)
            endInsertRows();
    }

    void removeAll()
    {
        if (m_blocks.isEmpty())
            return;
        const bool hasRows = !m_rows.isEmpty();
        if (hasRows)
            beginRemoveRows({}, 0, int(m_rows.size()) - 1);
        m_rows.clear();
        m_blocks.clear();
        m_blockOf.clear();
        if (hasRows)
            endRemoveRows();
    }

    void removeBlock(qsizetype b)
    {
        const Block block = m_blocks.at(b);
        if (block.count > 0)
            beginRemoveRows({}, int(block.start), int(block.start + block.count - 1));
        m_rows.remove(block.start, block.count);
        m_blocks.removeAt(b);
        m_blockOf.remove(block.jobId);
        reindex(b);
        if (block.count > 0)
            endRemoveRows();
    }

    // Rows of the block that left go, rows that came are inserted where they stand, rows
    // kept in place are compared and the changed ones reported. Rows that swapped places
    // make the block's rows go and come anew (still no reset).
    void updateBlock(qsizetype b, QList<Row> fresh)
    {
        const qsizetype start = m_blocks.at(b).start;
        const qsizetype oldCount = m_blocks.at(b).count;
        if (sameShape(b, fresh)) {
            reportChanged(start, fresh, QList<bool>(fresh.size(), true));
            return;
        }

        QHash<QString, int> seen;
        QHash<QString, qsizetype> freshAt;
        freshAt.reserve(fresh.size());
        for (qsizetype i = 0; i < fresh.size(); ++i)
            freshAt.insert(keyOf(fresh.at(i), seen), i);
        seen.clear();
        QList<qsizetype> oldTarget(oldCount); // each old row's place in `fresh`, or -1
        bool inOrder = true;
        qsizetype last = -1;
        for (qsizetype i = 0; i < oldCount; ++i) {
            const qsizetype at = freshAt.value(keyOf(m_rows.at(start + i), seen), -1);
            oldTarget[i] = at;
            if (at >= 0) {
                inOrder = inOrder && at > last;
                last = at;
            }
        }
        if (!inOrder) {
            clearBlock(b);
            fillBlock(b, std::move(fresh));
            return;
        }

        // Removals, from the back: runs of old rows that have no place in `fresh`.
        for (qsizetype i = oldCount - 1; i >= 0;) {
            if (oldTarget.at(i) >= 0) {
                --i;
                continue;
            }
            qsizetype first = i;
            while (first > 0 && oldTarget.at(first - 1) < 0)
                --first;
            beginRemoveRows({}, int(start + first), int(start + i));
            m_rows.remove(start + first, i - first + 1);
            m_blocks[b].count -= i - first + 1;
            reindex(b);
            endRemoveRows();
            i = first - 1;
        }
        // Insertions, from the front: the kept rows now stand in the order of `fresh`.
        QList<bool> kept(fresh.size(), false);
        for (qsizetype t : std::as_const(oldTarget))
            if (t >= 0)
                kept[t] = true;
        for (qsizetype i = 0; i < fresh.size();) {
            if (kept.at(i)) {
                ++i;
                continue;
            }
            qsizetype end = i;
            while (end + 1 < fresh.size() && !kept.at(end + 1))
                ++end;
            const qsizetype count = end - i + 1;
            beginInsertRows({}, int(start + i), int(start + end));
            m_rows.insert(start + i, count, Row {});
            for (qsizetype k = i; k <= end; ++k)
                m_rows[start + k] = fresh.at(k);
            m_blocks[b].count += count;
            reindex(b);
            endInsertRows();
            i = end + 1;
        }
        reportChanged(start, fresh, kept);
    }

    // Block b holds the same rows as `fresh`, in the same places.
    bool sameShape(qsizetype b, const QList<Row> &fresh) const
    {
        const Block &block = m_blocks.at(b);
        if (block.count != fresh.size())
            return false;
        for (qsizetype i = 0; i < fresh.size(); ++i) {
            const Row &row = m_rows.at(block.start + i);
            if (row.isChild != fresh.at(i).isChild || row.fileName != fresh.at(i).fileName)
                return false;
        }
        return true;
    }

    // Takes the kept rows of `fresh` into the block at `start` and reports the runs whose
    // content changed.
    void reportChanged(qsizetype start, QList<Row> &fresh, const QList<bool> &kept)
    {
        const int lastColumn = columnCount() - 1;
        qsizetype runStart = -1;
        for (qsizetype i = 0; i <= fresh.size(); ++i) {
            const bool changed = i < fresh.size() && kept.at(i) && !(m_rows.at(start + i) == fresh.at(i));
            if (changed) {
                m_rows[start + i] = std::move(fresh[i]);
                if (runStart < 0)
                    runStart = i;
                continue;
            }
            if (runStart >= 0) {
                Q_EMIT dataChanged(index(int(start + runStart), 0), index(int(start + i - 1), lastColumn));
                runStart = -1;
            }
        }
    }

    // Removes block b's rows as one removal; the block stays, empty.
    void clearBlock(qsizetype b)
    {
        const Block block = m_blocks.at(b);
        if (block.count == 0)
            return;
        beginRemoveRows({}, int(block.start), int(block.start + block.count - 1));
        m_rows.remove(block.start, block.count);
        m_blocks[b].count = 0;
        reindex(b);
        endRemoveRows();
    }

    // Fills the empty block b with `rows` as one insertion.
    void fillBlock(qsizetype b, QList<Row> rows)
    {
        const qsizetype start = m_blocks.at(b).start;
        const qsizetype count = rows.size();
        if (count == 0)
            return;
        beginInsertRows({}, int(start), int(start + count - 1));
        m_rows.insert(start, count, Row {});
        std::move(rows.begin(), rows.end(), m_rows.begin() + start);
        m_blocks[b].count = count;
        reindex(b);
        endInsertRows();
    }

    std::shared_ptr<const AppLocalizations> m_texts;
    QList<Row> m_rows;
    QList<Block> m_blocks;
    QHash<qint64, qsizetype> m_blockOf;
    int m_resetCount = 0;
};
