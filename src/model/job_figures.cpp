#include "model/job_figures.h"

#include <QSet>

namespace
{

template <typename T> bool wentBack(const std::optional<T> &previous, const std::optional<T> &fresh)
{
    return previous && fresh && *fresh < *previous;
}

template <typename T> std::optional<T> sum(const std::optional<T> &a, const std::optional<T> &b)
{
    if (!a)
        return b;
    if (!b)
        return a;
    return *a + *b;
}

std::optional<bool> either(const std::optional<bool> &a, const std::optional<bool> &b)
{
    if (!a)
        return b;
    if (!b)
        return a;
    return *a || *b;
}

qint64 remainingOf(const TransferringItem &file)
{
    return std::max<qint64>(0, file.size - file.bytes.value_or(0));
}

QSet<QString> namesOf(const std::optional<QList<TransferringItem>> &files)
{
    QSet<QString> names;
    if (files)
        for (const TransferringItem &file : *files)
            names.insert(file.name);
    return names;
}

// The engine adds up a total from two readings taken one after the other: the progress of
// the files in flight, then the bytes counted so far, and it counts a read into the
// file's progress before the job's bytes. A read landing between the two readings is
// counted twice (160 KB for a single 128 KB file); one the file has and the job's bytes
// not yet is left out (96 KB for the same file, after an answer of 128 KB). The job has
// moved at least what its files in flight have, so a total short of that is raised by
// what the bytes lag behind. Its list of the files in flight is read apart from both, so
// a file it shows at 64 KB may already be at 96 KB in the total's reading (96 KB again):
// a total is never below the sizes of the files it is moving. With nothing queued, the
// job's total is what it moved plus what its files in flight still lack, the very files
// of the same answer; a total above that goes down to it. A queue, which no answer
// itemises, keeps the rest of the total as the engine gave it; a file of unknown size
// leaves the whole total so.
StatsItem withTotalBytesOfItsFiles(StatsItem answer)
{
    if (!answer.totalBytes || !answer.bytes)
        return answer;
    const QList<TransferringItem> moving = answer.transferring.value_or(QList<TransferringItem> {});
    qint64 moved = 0;
    qint64 remaining = 0;
    qint64 sizes = 0;
    for (const TransferringItem &file : moving) {
        if (file.size < 0)
            return answer;
        moved += file.bytes.value_or(0);
        remaining += remainingOf(file);
        sizes += file.size;
    }
    const qint64 lag = std::max<qint64>(0, moved - *answer.bytes);
    answer.totalBytes = std::max(*answer.totalBytes + lag, sizes);
    if (answer.totalTransfers.value_or(0) > answer.transfers.value_or(0) + moving.size())
        return answer;
    const qint64 total = *answer.bytes + lag + remaining;
    if (*answer.totalBytes > total)
        answer.totalBytes = total;
    return answer;
}

} // namespace

bool JobFigures::startedOver(const StatsItem &previous, const StatsItem &fresh)
{
    if (previous.elapsedTime && fresh.elapsedTime)
        return *fresh.elapsedTime < *previous.elapsedTime;
    return wentBack(previous.bytes, fresh.bytes) || wentBack(previous.transfers, fresh.transfers)
        || wentBack(previous.checks, fresh.checks) || wentBack(previous.errors, fresh.errors)
        || wentBack(previous.deletes, fresh.deletes);
}

bool JobFigures::take(const StatsItem &answer)
{
    if (answer == StatsItem {})
        return false;
    const bool over = m_answered && startedOver(m_present, answer);
    if (over)
        endLife(m_present);
    m_present = withTotalBytesOfItsFiles(answer);
    m_answered = true;
    return over;
}

void JobFigures::endLife(const StatsItem &last)
{
    ++m_endedLives;
    qint64 remaining = 0;
    qint64 moved = 0;
    qint64 movedBytes = 0;
    for (const TransferringItem &file : last.transferring.value_or(QList<TransferringItem> {})) {
        // Files waiting for a place have moved nothing and go back to the queue, which the
        // next life counts.
        if (file.isWaiting && file.bytes.value_or(0) == 0)
            continue;
        remaining += remainingOf(file);
        movedBytes += file.bytes.value_or(0);
        ++moved;
        m_inFlight.append(file);
    }
    // The life moved at least what its files in flight had, ahead of its bytes or not: a
    // file lost with it counts from there.
    const qint64 bytes = std::max(last.bytes.value_or(0), movedBytes);
    StatsItem &e = m_ended;
    e.bytes = last.bytes ? sum(e.bytes, std::optional<qint64>(bytes)) : e.bytes;
    e.checks = sum(e.checks, last.checks);
    e.deletedDirs = sum(e.deletedDirs, last.deletedDirs);
    e.deletes = sum(e.deletes, last.deletes);
    e.elapsedTime = sum(e.elapsedTime, last.elapsedTime);
    e.errors = sum(e.errors, last.errors);
    e.fatalError = either(e.fatalError, last.fatalError);
    if (last.lastError)
        e.lastError = last.lastError;
    e.renames = sum(e.renames, last.renames);
    e.retryError = either(e.retryError, last.retryError);
    e.serverSideCopies = sum(e.serverSideCopies, last.serverSideCopies);
    e.serverSideCopyBytes = sum(e.serverSideCopyBytes, last.serverSideCopyBytes);
    e.serverSideMoveBytes = sum(e.serverSideMoveBytes, last.serverSideMoveBytes);
    e.serverSideMoves = sum(e.serverSideMoves, last.serverSideMoves);
    e.transferTime = sum(e.transferTime, last.transferTime);
    e.transfers = sum(e.transfers, last.transfers);
    // What the ended life still planned beyond its files in flight went back to the queue,
    // which the next life counts: its totals are what it did and what it was moving.
    e.totalBytes = sum(e.totalBytes, std::optional<qint64>(bytes + remaining));
    e.totalTransfers = sum(e.totalTransfers, std::optional<qint64>(last.transfers.value_or(0) + moved));
    e.totalChecks = sum(e.totalChecks, last.checks);
}

QList<TransferringItem> JobFigures::lostInFlight() const
{
    const QSet<QString> movingNow = namesOf(m_present.transferring);
    QList<TransferringItem> lost;
    for (const TransferringItem &file : m_inFlight)
        if (!movingNow.contains(file.name))
            lost.append(file);
    return lost;
}

StatsItem JobFigures::shown() const
{
    if (m_endedLives == 0)
        return m_present;
    const StatsItem &e = m_ended;
    const StatsItem &p = m_present;
    StatsItem out = p;
    out.bytes = sum(e.bytes, p.bytes);
    out.checks = sum(e.checks, p.checks);
    out.deletedDirs = sum(e.deletedDirs, p.deletedDirs);
    out.deletes = sum(e.deletes, p.deletes);
    out.elapsedTime = sum(e.elapsedTime, p.elapsedTime);
    out.errors = sum(e.errors, p.errors);
    out.fatalError = either(e.fatalError, p.fatalError);
    out.lastError = p.lastError ? p.lastError : e.lastError;
    out.renames = sum(e.renames, p.renames);
    out.retryError = either(e.retryError, p.retryError);
    out.serverSideCopies = sum(e.serverSideCopies, p.serverSideCopies);
    out.serverSideCopyBytes = sum(e.serverSideCopyBytes, p.serverSideCopyBytes);
    out.serverSideMoveBytes = sum(e.serverSideMoveBytes, p.serverSideMoveBytes);
    out.serverSideMoves = sum(e.serverSideMoves, p.serverSideMoves);
    out.totalBytes = sum(e.totalBytes, p.totalBytes);
    out.totalChecks = sum(e.totalChecks, p.totalChecks);
    out.totalTransfers = sum(e.totalTransfers, p.totalTransfers);
    out.transferTime = sum(e.transferTime, p.transferTime);
    out.transfers = sum(e.transfers, p.transfers);
    // A lost file is still moving somewhere: it stays in view, as it was last seen.
    const QList<TransferringItem> lost = lostInFlight();
    if (!lost.isEmpty()) {
        QList<TransferringItem> moving = p.transferring.value_or(QList<TransferringItem> {});
        moving.append(lost);
        out.transferring = std::move(moving);
    }
    return out;
}

StatsItem JobFigures::atEnd(bool succeeded) const
{
    StatsItem out = shown();
    out.transferring = m_present.transferring;
    if (!succeeded)
        return out;
    const QList<TransferringItem> lost = lostInFlight();
    if (lost.isEmpty())
        return out;
    qint64 remaining = 0;
    for (const TransferringItem &file : lost)
        remaining += remainingOf(file);
    out.bytes = out.bytes.value_or(0) + remaining;
    out.transfers = out.transfers.value_or(0) + lost.size();
    out.totalBytes = std::max(out.totalBytes.value_or(0), *out.bytes);
    out.totalTransfers = std::max(out.totalTransfers.value_or(0), *out.transfers);
    return out;
}
