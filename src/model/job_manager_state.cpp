/*
 * Keeps the saved jobs as one flat list and derives the shown rows, the selected group and the
 * duplicate titles from it. setAllJobs builds two lookups, id to position and parent id to child
 * ids, which job() and childIdsOf() rely on, so a change made to allJobs directly leaves them
 * stale. A completed read goes through applyRead. The rows and the selected job are copies of the
 * stored jobs and do not follow later changes to them.
 */
#include "model/job_manager_state.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSet>

#include <limits>

QList<qint64> childJobIds(const Job &parent)
{
    const QString text = parent.anotherAddTargetList.valueOr(QString());
    if (text.isEmpty())
        return {};
    // Text that does not parse gives a null document, whose array is empty, so no ids result. Ids
    // are taken as numbers or as numeric strings: [3, "4", "x", true] gives 3 and 4.
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    QList<qint64> ids;
    for (const QJsonValue &value : document.array()) {
        if (value.isDouble())
            ids.append(value.toInteger());
        else if (value.isString()) {
            bool ok = false;
            const qint64 id = value.toString().toLongLong(&ok);
            if (ok)
                ids.append(id);
        }
    }
    return ids;
}

bool isChildJobRow(const Job &job)
{
    return job.isChildJob.valueOr(QString()) == QLatin1String("true");
}

QString duplicateJobTitle(const QString &title, const QStringList &shownTitles)
{
    static const QRegularExpression trailingNumber(QStringLiteral("\\((\\d+)\\)$"));
    const QRegularExpressionMatch match = trailingNumber.match(title);
    bool numbered = false;
    qint64 number = 1;
    if (match.hasMatch()) {
        // A number too long for 64 bits is text like any other: the count is appended.
        const qint64 n = match.captured(1).toLongLong(&numbered);
        // The largest 64-bit number is left out too, since n + 1 would overflow; such a title gets
        // " (1)" appended.
        if (numbered && n < std::numeric_limits<qint64>::max())
            number = n + 1;
        else
            numbered = false;
    }
    // The stem keeps what stood before the bracket, so a title's own spacing survives. "Photos
    // (9)" gives the stem "Photos " and starts at 10; with "Photos (10)" shown, the result is
    // "Photos (11)".
    const QString stem = numbered ? title.left(match.capturedStart(0)) : title + QLatin1Char(' ');
    const QSet<QString> taken(shownTitles.cbegin(), shownTitles.cend());
    auto candidate = [&stem](qint64 n) { return stem + QLatin1Char('(') + QString::number(n) + QLatin1Char(')'); };
    QString next = candidate(number);
    while (taken.contains(next))
        next = candidate(++number);
    return next;
}

void JobManagerState::setAllJobs(QList<Job> jobs)
{
    allJobs = std::move(jobs);
    m_index.clear();
    m_index.reserve(allJobs.size());
    m_childIds.clear();
    for (qsizetype i = 0; i < allJobs.size(); ++i) {
        const std::optional<qint64> &id = allJobs[i].id.value();
        // A job without an id stays in allJobs and can be a row, but job() cannot find it.
        if (!id)
            continue;
        // When an id occurs twice, the later job replaces the earlier one in the index.
        m_index.insert(*id, i);
        if (!isChildJobRow(allJobs[i])) {
            QList<qint64> children = childJobIds(allJobs[i]);
            // Parents that list nothing get no entry; looking them up yields the same empty list.
            if (!children.isEmpty())
                m_childIds.insert(*id, std::move(children));
        }
    }
}

void JobManagerState::applyRead(QList<Job> jobs)
{
    clearSelection();
    // Has to come before computeRows, which reads allJobs and looks children up through the new
    // index.
    setAllJobs(std::move(jobs));
    computeRows();
    isLoading = false;
}

QString JobManagerState::connectionName() const
{
    return currentConnection ? currentConnection->displayName() : QString();
}

bool JobManagerState::ownsRow(const Job &job) const
{
    // Without a current connection the name is empty, which matches the jobs whose connection name
    // is unset or empty.
    return !isChildJobRow(job) && job.connectionName.valueOr(QString()) == connectionName();
}

void JobManagerState::computeRows()
{
    QList<Job> rows;
    rows.reserve(allJobs.size());
    for (const Job &job : std::as_const(allJobs)) {
        if (!ownsRow(job))
            continue;
        rows.append(job);
        // Children follow their parent whatever connection they name themselves; ownsRow is asked
        // for the parent alone.
        if (job.id.value() && isExpanded(*job.id.value()))
            rows.append(childrenOf(job));
    }
    visibleJobs = std::move(rows);
}

const Job *JobManagerState::job(qint64 id) const
{
    const auto it = m_index.constFind(id);
    // The pointer leads into allJobs and holds until that list is changed or replaced.
    return it == m_index.cend() ? nullptr : &allJobs[*it];
}

QList<qint64> JobManagerState::childIdsOf(const Job &parent) const
{
    // A record that is not the stored one (an edited copy) is decoded afresh.
    const std::optional<qint64> &id = parent.id.value();
    const Job *stored = id ? job(*id) : nullptr;
    if (stored && stored->anotherAddTargetList == parent.anotherAddTargetList)
        return m_childIds.value(*id);
    return childJobIds(parent);
}

QList<Job> JobManagerState::childrenOf(const Job &parent) const
{
    QList<Job> children;
    for (const qint64 id : childIdsOf(parent))
        if (const Job *child = job(id))
            children.append(*child);
    return children;
}

bool JobManagerState::select(const Job &row)
{
    // A refused row leaves the present selection as it was.
    if (isChildJobRow(row) || !row.id.value())
        return false;
    selectedJobId = *row.id.value();
    selectedJob.reset();
    // The copy comes from the shown rows, not from the argument. If none has the id, selectedJob
    // stays empty, and selectedJobGroup with it.
    for (const Job &shown : std::as_const(visibleJobs))
        if (shown.id.value() == row.id.value()) {
            selectedJob = shown;
            break;
        }
    return true;
}

void JobManagerState::clearSelection()
{
    selectedJobId = -1;
    selectedJob.reset();
}

void JobManagerState::toggleExpanded(qint64 id)
{
    if (isExpanded(id))
        expandedJobIds.removeAll(id);
    else
        expandedJobIds.append(id);
    computeRows();
}

QList<Job> JobManagerState::selectedJobGroup() const
{
    if (!selectedJob)
        return {};
    QList<Job> group { *selectedJob };
    group.append(childrenOf(*selectedJob));
    return group;
}

QList<qint64> JobManagerState::runningEngineJobsOfSelection(const QList<qint64> &runningEngineJobIds,
    const std::function<std::optional<qint64>(qint64 engineJobId)> &managerJobIdOf) const
{
    QSet<qint64> groupIds;
    for (const Job &member : selectedJobGroup())
        if (member.id.value())
            groupIds.insert(*member.id.value());
    QList<qint64> engineJobs;
    // Without a selected group the callback is not called at all.
    if (groupIds.isEmpty())
        return engineJobs;
    for (const qint64 engineJobId : runningEngineJobIds) {
        const std::optional<qint64> managerJobId = managerJobIdOf(engineJobId);
        // With the group {5, 6} and running jobs 11, 12, 11 recorded as 6, none, 6, the result is
        // 11 once.
        if (managerJobId && groupIds.contains(*managerJobId) && !engineJobs.contains(engineJobId))
            engineJobs.append(engineJobId);
    }
    return engineJobs;
}

QString JobManagerState::duplicateTitle() const
{
    QStringList shown;
    shown.reserve(visibleJobs.size());
    for (const Job &row : visibleJobs)
        shown.append(row.title.valueOr(QString()));
    // Titles of collapsed children or of other connections are not among the shown ones, so the
    // new title may equal one of those.
    return duplicateJobTitle(selectedJob ? selectedJob->title.valueOr(QString()) : QString(), shown);
}

int JobManagerState::historyTabIndex(const QList<Job> &parentAndChildren, const Job &row)
{
    int index = 0;
    // Starts at 1 because 0 is the parent, which is also the answer when no child matches. The
    // loop goes on after a match: children with destinations A, B, A and a row with A give 3.
    for (int i = 1; i < parentAndChildren.size(); ++i) {
        const Job &child = parentAndChildren[i];
        if (child.dstRemote.value() == row.dstRemote.value() && child.dstPath.value() == row.dstPath.value())
            index = i;
    }
    return index;
}
