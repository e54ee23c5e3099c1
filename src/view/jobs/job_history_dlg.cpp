/*
 * Builds a strip of tab buttons over a stack of run tables. The job list, the strip's items and
 * the stacked tabs share one index, and m_selected holds the current one for them all. A click on
 * a strip item goes through selectTab(), which switches the stack and builds the strip anew.
 * show() wraps the widget in a dialog with its buttons, and confirmDeleteAll() deletes by job id
 * and then has the tabs reload.
 */
#include "view/jobs/job_history_dlg.h"

#include "controller/engine_services.h"
#include "controller/fetch_remote_list.h"
#include "controller/saved_jobs.h"
#include "l10n/localization_notifier.h"
#include "model/history.h"
#include "util/fire_and_forget.h"
#include "view/components/confirm_delete_dialog.h"
#include "view/components/custom_buttons.h"
#include "view/components/custom_dialog.h"
#include "view/components/custom_tab_item.h"
#include "view/components/delayed_tool_tip.h"
#include "view/components/dialog_overlay.h"
#include "view/components/dialog_title_row.h"
#include "view/components/dialogs.h"
#include "view/components/tree_glyphs.h"
#include "view/jobs/history_tab_content.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace
{

constexpr int kTabIconSize = 23;

} // namespace

QString historyTabLabel(const Job &job)
{
    // An unset part counts as empty but the colon stays: "drive" and "docs" give "drive:docs", and
    // a job with neither gives ":".
    return job.dstRemote.valueOr(QString()) + QLatin1Char(':') + job.dstPath.valueOr(QString());
}

// m_jobs is declared before m_selected, so the clamp counts the jobs already moved in. With 3 jobs
// an index of 5 becomes 2; with none, the inner max turns the upper bound -1 into 0, since
// std::clamp needs its bounds in order.
JobHistoryDlg::JobHistoryDlg(QList<Job> jobs, int initialTabIndex, QWidget *parent)
    : QWidget(parent)
    , m_jobs(std::move(jobs))
    , m_selected(std::clamp(initialTabIndex, 0, std::max(0, int(m_jobs.size()) - 1)))
{
    setObjectName(QStringLiteral("JobHistoryDlg"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_strip = new QWidget;
    m_strip->setObjectName(QStringLiteral("historyTabStrip"));
    m_stripRow = new QHBoxLayout(m_strip);
    m_stripRow->setContentsMargins(0, 0, 0, 0);
    m_stripRow->setSpacing(0);
    auto *stripScroll = new QScrollArea;
    stripScroll->setWidget(m_strip);
    stripScroll->setWidgetResizable(true);
    stripScroll->setFrameShape(QFrame::NoFrame);
    stripScroll->setFixedHeight(kStripHeight);
    stripScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    stripScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    stripScroll->viewport()->setAutoFillBackground(false);
    m_strip->setAutoFillBackground(false);
    column->addWidget(stripScroll);

    m_stack = new QStackedWidget;
    for (const Job &job : std::as_const(m_jobs)) {
        auto *tab = new HistoryTabContent(job);
        m_tabs.append(tab);
        m_stack->addWidget(tab);
    }
    column->addWidget(m_stack, 1);
    rebuildStrip();
    m_stack->setCurrentIndex(m_selected);
}

QStringList JobHistoryDlg::tabLabels() const
{
    QStringList labels;
    for (const Job &job : m_jobs)
        labels.append(historyTabLabel(job));
    return labels;
}

void JobHistoryDlg::selectTab(int index)
{
    // The tab already selected is skipped too, which spares a rebuild of the strip.
    if (index < 0 || index >= m_tabs.size() || index == m_selected)
        return;
    m_selected = index;
    m_stack->setCurrentIndex(index);
    rebuildStrip();
}

void JobHistoryDlg::rebuildStrip()
{
    // Taking an item out of the layout hands it to the caller, so it is deleted here. Its widget
    // goes by deleteLater() because the click handler of that very tab may still be running; the
    // trailing stretch has no widget.
    while (QLayoutItem *item = m_stripRow->takeAt(0)) {
        if (QWidget *w = item->widget())
            w->deleteLater();
        delete item;
    }
    for (int i = 0; i < m_jobs.size(); ++i) {
        const Job &job = m_jobs[i];
        const QString label = historyTabLabel(job);
        const QIcon icon = remoteIconOrQuestionMark(
            fetchRemoteListProvider().getRemoteItem(job.dstRemote.valueOr(QString())), kTabIconSize);
        auto *item = new CustomTabItem(
            label, i, m_selected, i == m_selected, false, [this, i] { selectTab(i); }, {}, kTabWidth, icon);
        item->setObjectName(QStringLiteral("historyTab"));
        item->setToolTip(label);
        DelayedToolTip::install(item);
        m_stripRow->addWidget(item);
    }
    m_stripRow->addStretch();
}

DialogOverlay *JobHistoryDlg::confirmDeleteAll()
{
    const auto texts = localizationProvider().value();
    if (m_selected < 0 || m_selected >= m_jobs.size())
        return nullptr;
    // The job is taken when the confirmation opens, so a later tab change cannot alter which runs
    // are deleted.
    const Job job = m_jobs[m_selected];
    // Guards the reload in case the dialog is gone when the answer arrives; the deletion itself
    // does not depend on it.
    QPointer<JobHistoryDlg> self(this);
    return openConfirmDelete(this, texts->deleteAllHistory(historyTabLabel(job)), [self, jobId = job.id.valueOr(-1)] {
        // Not awaited: the store runs the deletion before the reads issued after it.
        fireAndForget(savedJobs().removeHistoryOf(jobId), QStringLiteral("History.deleteAll"));
        if (self)
            for (HistoryTabContent *tab : std::as_const(self->m_tabs))
                tab->reloadHistory();
    });
}

DialogOverlay *JobHistoryDlg::show(QWidget *context, QList<Job> jobs, int initialTabIndex)
{
    if (jobs.isEmpty())
        return nullptr;
    const auto texts = localizationProvider().value();
    // Read before the list is moved into the widget below.
    const QString jobTitle = jobs.first().title.valueOr(QString());
    auto *history = new JobHistoryDlg(std::move(jobs), initialTabIndex);
    const DialogTitleRow title
        = makeDialogTitleRow(texts->historyOfJobName(jobTitle), "historyTitle", "historyCloseButton");
    auto *body = new CustomContainerInDlg(kBodyWidth, kBodyHeight, QMargins(8, 8, 8, 8), history);
    auto *deleteAll
        = new CustomFilledButton([history] { history->confirmDeleteAll(); }, std::nullopt, texts->deleteAll());
    deleteAll->setObjectName(QStringLiteral("historyDeleteAllButton"));
    // Its own action is empty because the overlay to finish does not exist until open() has taken
    // the finished dialog; the click is connected afterwards.
    auto *close = new CustomFilledButton([] {}, std::nullopt, texts->close());
    close->setObjectName(QStringLiteral("historyCloseActionButton"));
    auto *dialog = new CustomDialog(title.row, body, { deleteAll, close });
    QPointer<DialogOverlay> overlay = DialogOverlay::open(context, dialog);
    if (!overlay)
        return nullptr;
    connect(close, &QPushButton::clicked, overlay, [overlay] { overlay->finish(false); });
    connect(title.close, &QToolButton::clicked, overlay, [overlay] { overlay->finish(false); });
    return overlay;
}
