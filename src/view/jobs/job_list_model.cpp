/*
 * Turns the visible jobs of a JobManagerState into table rows that hold an index into m_jobs plus
 * display details. setRows() keeps one row list in the store's order and derives the shown list
 * from it; sort() derives the shown list again from that same store-order list. data() and text()
 * reach a job through its row's index, so m_jobs and both row lists must come from the same state.
 * reindex() has to follow a change in which job stands at which row, as rowOf() reads its map.
 */
#include "view/jobs/job_list_model.h"

#include "l10n/localization_notifier.h"
#include "model/job_manager_state.h"

#include <algorithm>

namespace
{

bool listsChildren(const Job &job)
{
    return !job.anotherAddTargetList.valueOr(QString()).isEmpty();
}

// Unset first; texts by code point.
bool lessBy(const std::optional<QString> &a, const std::optional<QString> &b)
{
    // Two unset values give false both ways and so count as equal, as std::stable_sort requires.
    // Set texts are not compared as numbers: "10" comes before "9".
    if (!a || !b)
        return !a && b;
    return *a < *b;
}

} // namespace

int JobListModel::columnWidth(int column)
{
    switch (column) {
    case expand: return 50;
    case jobName: return 230;
    case source:
    case destination: return 220;
    case lastExecution:
    case created: return 170;
    case history: return 70;
    default: return 100;
    }
}

QString JobListModel::columnId(int column)
{
    switch (column) {
    case jobName: return QStringLiteral("jobName");
    case source: return QStringLiteral("src");
    case destination: return QStringLiteral("dst");
    case lastExecution: return QStringLiteral("lastExecution");
    case created: return QStringLiteral("created");
    default: return QString();
    }
}

JobListModel::JobListModel(QObject *parent)
    : QAbstractTableModel(parent)
{
    retranslate();
}

void JobListModel::retranslate()
{
    const auto texts = localizationProvider().value();
    // The order must match the Column enum, since headerData() looks a title up by section number;
    // the expand column has an empty title.
    m_headers = { QString(), texts->jobName(), texts->source(), texts->destination(), texts->lastExecution(),
        texts->createdAt(), texts->history() };
    Q_EMIT headerDataChanged(Qt::Horizontal, 0, kColumns - 1);
}

void JobListModel::setRows(const JobManagerState &state)
{
    // The jobs are shared with the state, not copied: a row holds its job's place.
    const QList<Job> jobs = state.visibleJobs;
    QList<Row> rows;
    rows.reserve(jobs.size());
    for (int i = 0; i < jobs.size(); ++i) {
        const Job &job = jobs.at(i);
        Row row { i };
        row.isChild = isChildJobRow(job);
        if (!row.isChild && !state.childIdsOf(job).isEmpty())
            row.expand
                = job.id.value() && state.isExpanded(*job.id.value()) ? ExpandState::collapse : ExpandState::expand;
        if (listsChildren(job)) {
            row.endpointRemotes = { job.srcRemote.valueOr(QString()), job.dstRemote.valueOr(QString()) };
            // A child id the state cannot resolve is left out: two children with one unresolved
            // give three names, source and destination included.
            for (const qint64 id : state.childIdsOf(job))
                if (const Job *child = state.job(id))
                    row.endpointRemotes.append(child->dstRemote.valueOr(QString()));
        }
        rows.append(std::move(row));
    }
    // Copied before the move into sorted(), because sort() later needs the unsorted order.
    m_storeOrder = rows;
    QList<Row> next = sorted(jobs, std::move(rows));

    // Compares ids place by place. jobOf() still reads the old m_jobs here, so the member may be
    // replaced only after this loop.
    bool sameJobs = next.size() == m_rows.size();
    for (int i = 0; sameJobs && i < next.size(); ++i)
        sameJobs = jobs.at(next[i].index).id.value() == jobOf(m_rows[i]).id.value();
    // Equal ids at equal places leave m_rowOfId valid, so no reindex is needed. An empty table has
    // no index to report, hence the check before the signal.
    if (sameJobs) {
        m_jobs = jobs;
        m_rows = std::move(next);
        if (!m_rows.isEmpty())
            Q_EMIT dataChanged(index(0, 0), index(int(m_rows.size()) - 1, kColumns - 1));
        return;
    }
    beginResetModel();
    m_jobs = jobs;
    m_rows = std::move(next);
    reindex();
    endResetModel();
}

void JobListModel::reindex()
{
    m_rowOfId.clear();
    m_rowOfId.reserve(m_rows.size());
    for (int i = 0; i < m_rows.size(); ++i)
        if (const std::optional<qint64> &id = jobOf(m_rows[i]).id.value())
            m_rowOfId.insert(*id, i);
}

QList<Job> JobListModel::rows() const
{
    QList<Job> jobs;
    jobs.reserve(m_rows.size());
    for (const Row &row : m_rows)
        jobs.append(jobOf(row));
    return jobs;
}

void JobListModel::setSelectedJobId(qint64 jobId, const QColor &color)
{
    // Looked up before m_selectedJobId changes, so that the old row is repainted without its
    // colour along with the new one; a job not shown gives -1 and is skipped.
    const int before = rowOf(m_selectedJobId);
    m_selectedJobId = jobId;
    m_selectedColor = color;
    for (const int row : { before, rowOf(jobId) })
        if (row >= 0)
            Q_EMIT dataChanged(index(row, 0), index(row, kColumns - 1), { Qt::BackgroundRole });
}

int JobListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int JobListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : kColumns;
}

QString JobListModel::text(const Row &row, int column) const
{
    const Job &job = jobOf(row);
    switch (column) {
    // Without a target list the title and source stay blank, so such a row shows only its
    // destination and times.
    case jobName: return listsChildren(job) ? job.title.valueOr(QString()) : QString();
    case source:
        if (job.srcRemote.value() && listsChildren(job))
            return *job.srcRemote.value() + QLatin1Char(':') + job.srcPath.valueOr(QString());
        return QString();
    case destination:
        if (job.dstRemote.value())
            return *job.dstRemote.value() + QLatin1Char(':') + job.dstPath.valueOr(QString());
        return QString();
    case lastExecution: return job.lastExecution.valueOr(QString());
    case created: return job.created.valueOr(QString());
    default: return QString();
    }
}

QVariant JobListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const Row &row = m_rows[index.row()];
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole: return text(row, column);
    case Qt::ToolTipRole:
        if (column == jobName || column == source || column == destination) {
            const QString shown = text(row, column);
            return shown.isEmpty() ? QVariant() : QVariant(shown);
        }
        return {};
    case Qt::TextAlignmentRole:
        if (column == created || column == expand || column == history)
            return int(Qt::AlignCenter);
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    case Qt::BackgroundRole:
        if (jobOf(row).id.value() == m_selectedJobId && m_selectedColor.isValid())
            return m_selectedColor;
        return {};
    case ExpandStateRole: return int(row.expand);
    case EndpointRemotesRole: return row.endpointRemotes;
    case JobTypeRole: return jobOf(row).type.value() ? QVariant(*jobOf(row).type.value()) : QVariant();
    case JobIdRole: return jobOf(row).id.value() ? QVariant(*jobOf(row).id.value()) : QVariant();
    default: return {};
    }
}

QVariant JobListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= kColumns)
        return {};
    if (role == Qt::DisplayRole)
        return m_headers.value(section);
    if (role == Qt::TextAlignmentRole)
        return int((section == created || section == expand || section == history ? Qt::AlignHCenter : Qt::AlignLeft)
            | Qt::AlignVCenter);
    return {};
}

QList<JobListModel::Row> JobListModel::sorted(const QList<Job> &jobs, QList<Row> rows) const
{
    // For the other columns the rows return as given, which is the store's order because both
    // callers pass it.
    if (m_sortColumn != lastExecution && m_sortColumn != created)
        return rows;
    // A parent and the child rows after it move as one.
    QList<QList<Row>> groups;
    // Parents P and Q with children p1 and p2 under P form the groups [P, p1, p2] and [Q]. A child
    // at the very start opens a group of its own, so last() has a group to append to.
    for (Row &row : rows) {
        if (!row.isChild || groups.isEmpty())
            groups.append(QList<Row>());
        groups.last().append(std::move(row));
    }
    const bool byLastExecution = m_sortColumn == lastExecution;
    auto key = [byLastExecution, &jobs](const QList<Row> &group) -> const std::optional<QString> & {
        const Job &job = jobs.at(group.first().index);
        return byLastExecution ? job.lastExecution.value() : job.created.value();
    };
    const bool ascending = m_sortOrder == Qt::AscendingOrder;
    std::stable_sort(groups.begin(), groups.end(), [&](const QList<Row> &a, const QList<Row> &b) {
        // Descending swaps the arguments instead of reversing the result, so jobs with equal keys
        // keep the store's order in both directions.
        return ascending ? lessBy(key(a), key(b)) : lessBy(key(b), key(a));
    });
    QList<Row> out;
    out.reserve(rows.size());
    for (QList<Row> &group : groups)
        for (Row &row : group)
            out.append(std::move(row));
    return out;
}

void JobListModel::sort(int column, Qt::SortOrder order)
{
    if (!isSortable(column))
        return;
    m_sortColumn = column;
    m_sortOrder = order;
    beginResetModel();
    // Starting from m_storeOrder rather than m_rows keeps ties independent of earlier sorts. The
    // id map is renewed before the reset ends, so views reacting to it find the right rows.
    m_rows = sorted(m_jobs, m_storeOrder);
    reindex();
    endResetModel();
}
