/*
 * Builds the page of one monitor tab, a stack of two widgets: the text for an empty list and the
 * job table. The state object supplies the model and says which of the two is on top, and the
 * delegate's button clicks go back to that state or to the cancel dialog. On the log tab a sorting
 * proxy sits between model and table and follows clicks on the time header. On the other tabs a
 * double tap is resolved to a pair of remotes and passed to the callback.
 */
#include "view/jobs/jobs_tab_view.h"

#include "controller/file_job_queue.h"
#include "controller/provider/job_status_notifier.h"
#include "l10n/localization_notifier.h"
#include "model/job_table_roles.h"
#include "util/fire_and_forget.h"
#include "view/components/dialogs.h"
#include "view/jobs/job_table_delegate.h"
#include "view/jobs/jobs_table_view.h"

#include <QHeaderView>
#include <QLabel>
#include <QSortFilterProxyModel>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace
{

// The table calls the returned function with the column indexes of its model, so it must belong to
// the model the state holds for the same kind. The log case leaves the switch for the shared
// return at the end.
JobsTableView::ColumnOf columnsOf(JobsTabViewState::Kind kind)
{
    switch (kind) {
    case JobsTabViewState::Kind::transferring: return &TransferringTableModel::column;
    case JobsTabViewState::Kind::completed: return &CompletedTableModel::column;
    case JobsTabViewState::Kind::log: break;
    }
    return &JobStateLogTableModel::column;
}

} // namespace

JobsTabView::JobsTabView(
    int index, OpenRemotes onOpenRemotes, TransferMonitorLists lists, MonotonicClock clock, QWidget *parent)
    : QWidget(parent)
    , m_state(new JobsTabViewState(index, lists, std::move(clock), this))
    , m_onOpenRemotes(std::move(onOpenRemotes))
{
    setObjectName(QStringLiteral("JobsTabView%1").arg(index));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_stack = new QStackedWidget(this);
    column->addWidget(m_stack);

    // The first widget added to a stack becomes its current one, so the empty text is on top until
    // onShowsTableChanged() runs at the end of the constructor.
    m_emptyLabel = new QLabel(m_stack);
    m_emptyLabel->setObjectName(QStringLiteral("emptyText"));
    m_emptyLabel->setAlignment(Qt::AlignCenter);
    m_stack->addWidget(m_emptyLabel);

    QAbstractItemModel *shown = m_state->model();
    if (m_state->kind() == JobsTabViewState::Kind::log) {
        m_sortedLog = new QSortFilterProxyModel(this);
        // Rows compare by their SortRole data, not by the text shown. Until the first header click
        // no sort column is set and the log keeps its model's order; after that the dynamic sort
        // puts new entries in their sorted place.
        m_sortedLog->setSortRole(SortRole);
        m_sortedLog->setDynamicSortFilter(true);
        m_sortedLog->setSourceModel(m_state->model());
        shown = m_sortedLog;
    }
    m_table = new JobsTableView(shown, columnsOf(m_state->kind()), m_stack);
    m_stack->addWidget(m_table);

    JobTableDelegate *delegate = m_table->delegate();
    connect(delegate, &JobTableDelegate::expandClicked, m_state, &JobsTabViewState::toggleExpand);
    connect(delegate, &JobTableDelegate::deleteClicked, m_state, &JobsTabViewState::removeCompletedJob);
    // The dialog coroutine is static and gets nothing but the job id, so it holds no pointer to
    // this view and can go on after the view is gone.
    connect(delegate, &JobTableDelegate::cancelClicked, this,
        [](qint64 jobId) { fireAndForget(showCancellationDialog(jobId), QStringLiteral("showCancellationDialog")); });
    // JobsTableView turns header clicks off for its tables, and without clickable sections
    // sectionClicked is not emitted; the log therefore turns them on again.
    if (m_state->kind() == JobsTabViewState::Kind::log) {
        QHeaderView *header = m_table->horizontalHeader();
        header->setSectionsClickable(true);
        connect(header, &QHeaderView::sectionClicked, this, &JobsTabView::onLogHeaderClicked);
    } else {
        connect(m_table, &JobsTableView::rowDoubleTapped, this, &JobsTabView::onRowDoubleTapped);
    }

    connect(m_state, &JobsTabViewState::showsTableChanged, this, &JobsTabView::onShowsTableChanged);
    connect(&localizationProvider(), &LocalizationNotifier::changed, this, &JobsTabView::retranslate);
    // The two signals above report later changes, so the first text and the first page are set by
    // hand.
    retranslate();
    onShowsTableChanged();
}

bool JobsTabView::showsTable() const
{
    return m_stack->currentWidget() == m_table;
}

void JobsTabView::onShowsTableChanged()
{
    // A table pointer and a label pointer have no common type for the conditional; casting one of
    // them to QWidget lets the other convert.
    m_stack->setCurrentWidget(m_state->showsTable() ? static_cast<QWidget *>(m_table) : m_emptyLabel);
}

void JobsTabView::retranslate()
{
    const auto texts = localizationProvider().value();
    switch (m_state->kind()) {
    case JobsTabViewState::Kind::transferring: m_emptyLabel->setText(texts->noJobs()); break;
    case JobsTabViewState::Kind::completed: m_emptyLabel->setText(texts->noJobsCompleted()); break;
    case JobsTabViewState::Kind::log: m_emptyLabel->setText(texts->noLogs()); break;
    }
}

void JobsTabView::onRowDoubleTapped(const QModelIndex &index)
{
    // The remotes are looked up among the job groups as they stand at the tap. An empty result, or
    // a panel built without a callback, leaves the tap without effect.
    const std::optional<JobRemotes> remotes = jobRowRemotes(
        jobStatusProvider().jobGroups(), index.data(IsChildRole).toBool(), index.data(JobIdRole).toLongLong());
    if (remotes && m_onOpenRemotes)
        m_onOpenRemotes(remotes->source, remotes->destination);
}

void JobsTabView::onLogHeaderClicked(int section)
{
    if (section != JobStateLogTableModel::timeColumn)
        return;
    QHeaderView *header = m_table->horizontalHeader();
    // The first click sorts oldest first; each further click turns the order round.
    const bool sorted = m_sortedLog->sortColumn() == JobStateLogTableModel::timeColumn;
    // Before the first sort the proxy's sort column is -1, so `sorted` is false and the order is
    // ascending. The second click finds ascending and gives descending, the third ascending again.
    // It must be read before sort() overwrites it.
    const Qt::SortOrder order
        = sorted && m_sortedLog->sortOrder() == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    m_sortedLog->sort(JobStateLogTableModel::timeColumn, order);
    // The view's own sorting is not switched on here, so the arrow in the header is set by hand to
    // match the proxy.
    header->setSortIndicatorShown(true);
    header->setSortIndicator(JobStateLogTableModel::timeColumn, order);
}

QCoro::Task<> JobsTabView::showCancellationDialog(qint64 jobId)
{
    if (jobId == 0)
        co_return;
    const auto texts = localizationProvider().value();
    ConfirmOptions options;
    options.title = texts->warning();
    options.proceedButtonText = texts->proceed();
    options.cancelButtonText = texts->cancel();
    options.showCloseButton = false;
    // The coroutine is suspended here while the dialog is open; the choice between queue and
    // engine is made after the answer.
    const bool proceed = co_await showConfirmDialog(texts->cancellingJobMsg(), options);
    if (!proceed)
        co_return;
    // A queued job has no engine job yet: it leaves the queue and never starts.
    if (FileJobQueue::isQueuedId(jobId))
        fileJobQueueProvider().cancel(jobId);
    else
        fireAndForget(jobStatusProvider().stopJob(jobId), QStringLiteral("stopJob"));
}
