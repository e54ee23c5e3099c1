/*
 * Shows the saved jobs in a dialog and acts on the selected one: add, edit, duplicate, delete, dry
 * run, run, history. What is read from the store goes into m_state, and showState passes it on to
 * the model, the page stack and the buttons, so a handler changes m_state first and refreshes the
 * view afterwards. Store access, stopping and starting are coroutines that can outlast the widget;
 * they keep a QPointer to it and test that after a suspension before touching members again.
 * m_starting spans a run or dry run from the press to its end and holds off a second one.
 */
#include "view/jobs/job_manager.h"

#include "controller/engine_services.h"
#include "controller/provider/core_transferred_notifier.h"
#include "controller/provider/job_stats_by_job_id_notifier.h"
#include "controller/saved_jobs.h"
#include "controller/selected_connection.h"
#include "db/database.h"
#include "l10n/localization_notifier.h"
#include "model/history.h"
#include "model/saved_job_group.h"
#include "util/app_log.h"
#include "util/fire_and_forget.h"
#include "view/app_theme.h"
#include "view/components/confirm_delete_dialog.h"
#include "view/components/custom_buttons.h"
#include "view/components/custom_dialog.h"
#include "view/components/dialog_overlay.h"
#include "view/components/dialog_title_row.h"
#include "view/components/dialogs.h"
#include "view/components/draggable_dialog.h"
#include "view/components/guarded_call.h"
#include "view/components/progress_ring.h"
#include "view/components/text_label.h"
#include "view/jobs/dry_run_dialogs.h"
#include "view/jobs/job_history_dlg.h"
#include "view/jobs/job_list_model.h"
#include "view/jobs/job_list_table.h"
#include "view/jobs/run_sync_dialog.h"

#include <QDateTime>
#include <QDir>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace
{

constexpr int kSpinnerDiameter = 36;

// A copy of `source` under a new title, as Duplicate stores it: no run yet, no links.
Job duplicateOf(const Job &source, const QString &title, const QString &now, const std::optional<QString> &connection)
{
    // The source's id is not carried over, so the copy does not pass for the row it came from. The
    // setters take the optional values as they are, so a field that is null in the source stays
    // null here.
    Job copy;
    copy.title = title;
    copy.type.set(source.type.value());
    copy.srcRemote.set(source.srcRemote.value());
    copy.srcPath.set(source.srcPath.value());
    copy.dstRemote.set(source.dstRemote.value());
    copy.dstPath.set(source.dstPath.value());
    copy.configJson.set(source.configJson.value());
    // Empty, not NULL: the store writes a null text as NULL.
    copy.lastExecution = QStringLiteral("");
    copy.created = now;
    copy.lastUpdated = now;
    // Without a current connection the name keeps the default of a fresh Job instead of taking
    // over the source's.
    if (connection)
        copy.connectionName = *connection;
    return copy;
}

} // namespace

// Wires the manager to the process-wide services. The pointers are borrowed, not owned. The code
// below tests running, completed, runner and the two callbacks before use, so another environment
// may leave those unset; savedJobs is used untested and must be set.
JobManagerEnvironment JobManagerEnvironment::ofProcess()
{
    JobManagerEnvironment env;
    env.savedJobs = &::savedJobs();
    env.runner = &jobRunner();
    env.running = &jobStatsByJobIdProvider();
    env.completed = &coreTransferredJobProvider();
    env.openEditor = [](QWidget *context, SyncJobDlgType type, std::optional<Job> job, std::function<void()> refresh) {
        SyncJobDlg::show(context, type, std::move(job), std::move(refresh), 0);
    };
    env.dryRun = [](QWidget *context, std::optional<Job> job, QList<Job> children) {
        return dryRunSync(context, std::move(job), std::move(children));
    };
    return env;
}

// Builds the widgets, connects the signals, shows the loading state and then starts the first
// read. The title row and the action row are built here but stay out of the manager's own layout,
// because show() places them in the dialog around it.
JobManager::JobManager(JobManagerEnvironment environment, QWidget *parent)
    : QWidget(parent)
    , m_environment(std::move(environment))
    , m_model(new JobListModel(this))
    , m_table(new JobListTable(m_model))
    , m_stack(new QStackedWidget)
{
    setObjectName(QStringLiteral("JobManager"));
    // Duplicate later writes this connection's display name on the copies.
    m_state.currentConnection = SelectedConnection::instance().value();
    const auto texts = localizationProvider().value();

    auto *spinnerPage = new QWidget;
    auto *spinnerLayout = new QVBoxLayout(spinnerPage);
    auto *spinner = new ProgressRing(3, kSpinnerDiameter);
    spinner->setObjectName(QStringLiteral("jobManagerSpinner"));
    spinnerLayout->addWidget(spinner, 0, Qt::AlignCenter);
    // The order of the two pages matters: showState picks index 0 for the spinner and 1 for the
    // table.
    m_stack->addWidget(spinnerPage);
    m_stack->addWidget(m_table);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_stack);

    const DialogTitleRow title = makeDialogTitleRow(texts->jobs(), "jobManagerTitle", "jobManagerCloseButton");
    m_titleRow = title.row;
    m_title = title.title;

    m_actionRow = new QWidget;
    m_actionRow->setObjectName(QStringLiteral("jobManagerActions"));
    m_actionRow->setMinimumWidth(kWidth);
    auto *row = new QHBoxLayout(m_actionRow);
    row->setContentsMargins(0, 0, 0, 0);
    // Appends to m_buttons in the order of the calls below, and two methods rely on those
    // positions: retranslate matches labels by index, and updateButtons treats index 0, the add
    // button, as the one that needs no selection. A new button must keep both in step. The stretch
    // goes in before the button, so with the one after the last button the free width is shared
    // evenly.
    auto button = [&](const char *name, std::function<void()> action) {
        auto *b = new CustomFilledButton(std::move(action), std::nullopt, QString());
        b->setObjectName(QLatin1String(name));
        m_buttons.append(b);
        row->addStretch(1);
        row->addWidget(b);
        return b;
    };
    button("addJobButton", guardedCall(this, &JobManager::addJob));
    button("editJobButton", guardedCall(this, &JobManager::editJob));
    button("duplicateButton", guardedTask(this, &JobManager::duplicate, QStringLiteral("duplicate")));
    button("deleteButton", guardedCall(this, &JobManager::confirmDelete));
    auto *separator = new QFrame;
    separator->setObjectName(QStringLiteral("jobManagerSeparator"));
    separator->setFixedSize(1, 20);
    separator->setStyleSheet(QStringLiteral("background: #9E9E9E;"));
    row->addStretch(1);
    row->addWidget(separator);
    // These two are also kept by name because updateButtons disables them while a start is in
    // progress, on top of the muting they share with the others.
    m_dryRunButton = button("dryRunButton", guardedTask(this, &JobManager::dryRun, QStringLiteral("dryRun")));
    m_runButton = button("runButton", guardedTask(this, &JobManager::run, QStringLiteral("run")));
    row->addStretch(1);

    connect(m_table, &JobListTable::rowTapped, this, &JobManager::selectRow);
    connect(m_table, &JobListTable::expandPressed, this, &JobManager::toggleExpanded);
    // openHistory is a coroutine, so it goes through fireAndForget instead of being connected
    // directly.
    connect(m_table, &JobListTable::historyPressed, this,
        [this](int row) { fireAndForget(openHistory(row), QStringLiteral("openHistory")); });
    if (m_environment.running)
        connect(m_environment.running, &JobStatsByJobIdNotifier::changed, this, &JobManager::updateButtons);
    if (m_environment.completed)
        connect(m_environment.completed, &CoreTransferredNotifier::changed, this, &JobManager::rereadAfterCompletion);
    connect(&localizationProvider(), &LocalizationNotifier::changed, this, &JobManager::retranslate);
    // A theme change needs the full showState because the highlight colour is handed to the model
    // as a value and would otherwise stay that of the old theme.
    connect(&appThemeProvider(), &AppThemeNotifier::changed, this, &JobManager::showState);

    // The buttons were created with empty texts; this gives them their first labels, and must come
    // after they are all in m_buttons.
    retranslate();
    showState();
    fireAndForget(readJobs(), QStringLiteral("readJobs"));
}

DialogOverlay *JobManager::show(QWidget *context)
{
    return show(context, JobManagerEnvironment::ofProcess());
}

// Returns null when the dialog could not be opened; otherwise the overlay, which the close button
// finishes with false.
DialogOverlay *JobManager::show(QWidget *context, JobManagerEnvironment environment)
{
    auto *manager = new JobManager(std::move(environment));
    // The seven columns take 1130 pixels: narrow side margins keep them all in view.
    auto *body = new CustomContainerInDlg(kWidth, kHeight, QMargins(5, 8, 5, 8), manager);
    auto *dialog = new CustomDialog(manager->titleRow(), body, { manager->actionRow() });
    QPointer<DialogOverlay> overlay = DraggableDialog::open(context, dialog, kWidth, kHeight);
    if (!overlay)
        return nullptr;
    // The button was made inside makeDialogTitleRow, so it is looked up by the object name passed
    // there in the constructor. The two names must stay equal, or the click is left unconnected
    // without any error.
    if (auto *close = dialog->findChild<QToolButton *>(QStringLiteral("jobManagerCloseButton")))
        connect(close, &QToolButton::clicked, overlay, [overlay] { overlay->finish(false); });
    return overlay;
}

void JobManager::retranslate()
{
    const auto texts = localizationProvider().value();
    if (m_title)
        m_title->setText(texts->jobs());
    // Five labels for six buttons: indices 0 to 4 are set here, while index 5, the run button,
    // switches between two texts and gets its own from updateButtons at the end.
    const QStringList labels { texts->addJob(), texts->editJob(), texts->duplicate(), texts->deleteLabel(),
        texts->dryRun() };
    for (int i = 0; i < labels.size() && i < m_buttons.size(); ++i)
        if (m_buttons[i])
            m_buttons[i]->setText(labels[i]);
    m_model->retranslate();
    updateButtons();
}

// Brings the whole view in line with m_state. The selection is set after the rows, so the
// highlight is applied to the list that was just put in.
void JobManager::showState()
{
    m_stack->setCurrentIndex(m_state.isLoading ? 0 : 1);
    m_model->setRows(m_state);
    m_model->setSelectedJobId(m_state.selectedJobId, appThemeProvider().value().colors().secondary);
    updateButtons();
}

void JobManager::updateButtons()
{
    const bool selected = m_state.selectedJob.has_value();
    // Starts at 1 to leave out the add button. With nothing selected, indices 1 to 5 are muted;
    // the handlers behind them test the selection themselves as well.
    for (int i = 1; i < m_buttons.size(); ++i)
        if (m_buttons[i])
            m_buttons[i]->setMuted(!selected);
    const auto texts = localizationProvider().value();
    if (m_runButton) {
        m_runButton->setText(selectedJobIsRunning() ? texts->running() : texts->run());
        // Muting follows the selection, enabling follows m_starting; the two are independent, so a
        // selected job still has its run button disabled while a start is going on.
        m_runButton->setEnabled(!m_starting);
    }
    if (m_dryRunButton)
        m_dryRunButton->setEnabled(!m_starting);
}

// Scope guard around a start: constructing it disables both start buttons, and its destructor
// enables them again on whichever path the coroutine leaves, an early co_return or an exception
// included.
JobManager::StartInProgress::StartInProgress(JobManager *manager)
    : m_manager(manager)
{
    m_manager->setStarting(true);
}

JobManager::StartInProgress::~StartInProgress()
{
    if (m_manager)
        m_manager->setStarting(false);
}

void JobManager::setStarting(bool starting)
{
    m_starting = starting;
    updateButtons();
    // Emitted after the buttons are updated, so a listener finds them enabled again.
    if (!starting)
        Q_EMIT startEnded();
}

// Reads the list and replaces the state with it. It does not switch to the spinner itself:
// refreshJobs does that beforehand, whereas duplicate and deleteJobs call it directly and leave
// the table in view meanwhile.
QCoro::Task<> JobManager::readJobs()
{
    QPointer<JobManager> self(this);
    QList<Job> jobs;
    try {
        jobs = co_await m_environment.savedJobs->allJobs();
    } catch (const std::exception &e) {
        appLogError(QStringLiteral("readJobs - Error: ") + QString::fromUtf8(e.what()));
        if (!self)
            co_return;
        // Cleared on failure too, or the spinner would keep turning over the rows that are still
        // held in m_state.
        m_state.isLoading = false;
        showState();
        // An empty list would read as if the jobs were gone.
        showDatabaseFailure(QString::fromUtf8(e.what()));
        co_return;
    }
    if (!self)
        co_return;
    m_state.applyRead(std::move(jobs));
    showState();
    Q_EMIT jobsRead();
}

void JobManager::refreshJobs()
{
    m_state.isLoading = true;
    showState();
    fireAndForget(readJobs(), QStringLiteral("readJobs"));
}

// Merges bursts of completions. If three jobs finish while one read is under way, they set the
// same flag and cause one further read, not three overlapping ones.
void JobManager::rereadAfterCompletion()
{
    if (m_rereading) {
        m_rereadAgain = true;
        return;
    }
    fireAndForget(rereadAllJobs(), QStringLiteral("rereadAllJobs"));
}

// Rereads quietly: no spinner, and a failure is logged without a dialog, leaving the rows as they
// were. This suits a read that the user did not ask for.
QCoro::Task<> JobManager::rereadAllJobs()
{
    QPointer<JobManager> self(this);
    m_rereading = true;
    do {
        // Cleared before the read, not after it. A completion that arrives during the await may be
        // missing from the result, and the flag it sets then has to survive until the loop
        // condition.
        m_rereadAgain = false;
        QList<Job> jobs;
        try {
            jobs = co_await m_environment.savedJobs->allJobs();
        } catch (const std::exception &e) {
            appLogError(QStringLiteral("Job.getAll - Error: ") + QString::fromUtf8(e.what()));
            if (self)
                m_rereading = false;
            co_return;
        }
        if (!self)
            co_return;
        m_state.setAllJobs(std::move(jobs));
        m_state.computeRows();
        showState();
        Q_EMIT jobsRead();
    } while (m_rereadAgain);
    m_rereading = false;
}

void JobManager::selectRow(int row)
{
    const Job *job = m_model->rowAt(row);
    // When select returns false, the highlight and the buttons stay untouched.
    if (!job || !m_state.select(*job))
        return;
    appLogDebug(QStringLiteral("Selected job id: ") + QString::number(m_state.selectedJobId));
    // The rows stay as they are: only the highlight and the buttons follow.
    m_model->setSelectedJobId(m_state.selectedJobId, appThemeProvider().value().colors().secondary);
    updateButtons();
}

void JobManager::toggleExpanded(int row)
{
    const Job *job = m_model->rowAt(row);
    // Rows with no stored id or no children have nothing to unfold, so the press is ignored.
    if (!job || !job->id.value() || m_state.childIdsOf(*job).isEmpty())
        return;
    m_state.toggleExpanded(*job->id.value());
    showState();
}

void JobManager::addJob()
{
    if (!m_environment.openEditor)
        return;
    // The editor gets refreshJobs as its callback, which shows the spinner and reads the list
    // again.
    m_environment.openEditor(this, SyncJobDlgType::add, std::nullopt, guardedCall(this, &JobManager::refreshJobs));
}

void JobManager::editJob()
{
    if (!m_state.selectedJob || !m_environment.openEditor)
        return;
    m_environment.openEditor(
        this, SyncJobDlgType::edit, m_state.selectedJob, guardedCall(this, &JobManager::refreshJobs));
}

// Copies the selected job together with its children in one save. The copies share one title and
// one timestamp, taken before the first suspension.
QCoro::Task<> JobManager::duplicate()
{
    // A second press while the copy is stored would store a second copy of the same title.
    if (!m_state.selectedJob || m_duplicating)
        co_return;
    // Everything the copy needs is taken now: the dialog may close while it is stored, and
    // the copy is finished all the same.
    QPointer<JobManager> self(this);
    const Job selected = *m_state.selectedJob;
    const QString title = m_state.duplicateTitle();
    const QString now = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    const std::optional<QString> connection
        = m_state.currentConnection ? std::optional<QString>(m_state.currentConnection->displayName()) : std::nullopt;
    const QList<Job> children = m_state.childrenOf(selected);

    // One transaction, as a save: a failure half-way leaves no child row without a parent.
    SavedJobGroup group;
    for (const Job &child : children) {
        Job copy = duplicateOf(child, title, now, connection);
        // Set by hand because duplicateOf leaves the field alone; it marks the copy as a child,
        // and the parent gets the opposite value below.
        copy.isChildJob = QStringLiteral("true");
        group.children.append(copy);
    }
    group.parent = duplicateOf(selected, title, now, connection);
    group.parent.isChildJob = QStringLiteral("false");
    m_duplicating = true;
    QString failure;
    try {
        co_await m_environment.savedJobs->save(group);
    } catch (const DatabaseError &e) {
        failure = e.text();
    }
    if (!self)
        co_return;
    m_duplicating = false;
    if (!failure.isEmpty()) {
        appLogError(QStringLiteral("duplicate - Error: ") + failure);
        const auto texts = localizationProvider().value();
        showAlertDialog(texts->ok(), texts->jobNotSaved(failure), this, texts->error());
        co_return;
    }
    co_await readJobs();
}

DialogOverlay *JobManager::confirmDelete()
{
    if (!m_state.selectedJob)
        return nullptr;
    const auto texts = localizationProvider().value();
    QPointer<JobManager> self(this);
    const QString message = texts->confirmDeleteThisJob(m_state.selectedJob->title.valueOr(QString()));
    return openConfirmDelete(this, message, [self] {
        if (self) {
            // The ids are gathered on confirmation, from the state as it is then. For job 3 with
            // children 4 and 5 the list is 4, 5, 3: children first, the job itself last. If the
            // job is no longer in the state, its own id is sent alone.
            const qint64 jobId = self->m_state.selectedJobId;
            const Job *job = self->m_state.job(jobId);
            QList<qint64> ids = job ? childJobIds(*job) : QList<qint64>();
            ids.append(jobId);
            fireAndForget(self->deleteJobs(std::move(ids)), QStringLiteral("deleteJobs"));
        }
    });
}

QCoro::Task<> JobManager::deleteJobs(QList<qint64> ids)
{
    QPointer<JobManager> self(this);
    QString failure;
    try {
        co_await m_environment.savedJobs->remove(ids);
    } catch (const DatabaseError &e) {
        failure = e.text();
    }
    if (!self)
        co_return;
    if (!failure.isEmpty()) {
        appLogError(QStringLiteral("Failed to delete the job - Error: ") + failure);
        showDatabaseFailure(failure);
        co_return;
    }
    co_await readJobs();
}

void JobManager::showDatabaseFailure(const QString &reason)
{
    const auto texts = localizationProvider().value();
    showAlertDialog(texts->ok(),
        texts->jobDatabaseLeftAsIs(QDir::toNativeSeparators(m_environment.savedJobs->filePath()), reason), this,
        texts->error());
}

// Returns the engine's ids of running jobs that belong to the selection. Engine ids and saved-job
// ids are separate numberings: if engine job 12 was started for saved job 3, the hash maps 12 to
// 3, and the state matches the 3 against the selection. A row without a group maps to no saved
// job.
QList<qint64> JobManager::runningEngineJobs() const
{
    if (!m_environment.running || !m_state.selectedJob)
        return {};
    QList<qint64> engineJobIds;
    // The saved job each runs, as the runner recorded it on the group the row carries.
    QHash<qint64, std::optional<qint64>> managerJobIds;
    for (const JobStatsItemJobId &row : m_environment.running->value()) {
        engineJobIds.append(row.jobId);
        managerJobIds.insert(row.jobId, row.group ? row.group->jobManagerJobId : std::nullopt);
    }
    return m_state.runningEngineJobsOfSelection(
        engineJobIds, [&managerJobIds](qint64 engineJobId) { return managerJobIds.value(engineJobId); });
}

// Takes the parent by value so that the coroutine frame owns it; a reference could dangle once the
// caller moves on during an await. The result follows the order of the parent's id list, with ids
// that are not stored left out.
QCoro::Task<QList<Job>> JobManager::readChildJobs(Job parent)
{
    // The manager may be gone while the children are read.
    SavedJobs *const jobs = m_environment.savedJobs;
    QList<Job> children;
    for (const qint64 id : childJobIds(parent)) {
        Job child = co_await jobs->job(id);
        // An id that names no stored job (a row removed by hand) is no destination.
        if (child.id.value())
            children.append(std::move(child));
        else
            appLogWarning(QStringLiteral("Job %1 lists the child job %2, which is not stored")
                              .arg(parent.id.valueOr(-1))
                              .arg(id));
    }
    co_return children;
}

QCoro::Task<> JobManager::dryRun()
{
    if (!m_state.selectedJob || m_starting || !m_environment.dryRun)
        co_return;
    QPointer<JobManager> self(this);
    // Lives until the coroutine ends, so both start buttons stay disabled through the reading of
    // the children and the dry run itself.
    const StartInProgress starting(this);
    // A copy, because a click or a reread may change the selection while the children are read.
    const Job job = *m_state.selectedJob;
    const QList<Job> children = co_await readChildJobs(job);
    if (self)
        co_await m_environment.dryRun(this, job, children);
}

// Reads the children, deals with a run of the same job that is still going, then starts. Declining
// the question or failing to stop the old run ends it without a start.
QCoro::Task<> JobManager::run()
{
    if (!m_state.selectedJob || m_starting)
        co_return;
    QPointer<JobManager> self(this);
    const StartInProgress starting(this);
    const Job job = *m_state.selectedJob;
    QList<Job> children;
    QString failure;
    try {
        children = co_await readChildJobs(job);
    } catch (const DatabaseError &e) {
        failure = e.text();
    }
    if (!self)
        co_return;
    if (!failure.isEmpty()) {
        showDatabaseFailure(failure);
        co_return;
    }
    // Asked after the children are read, so the answer reflects what is running now and not what
    // ran at the press. An empty list skips both dialogs.
    const QList<qint64> running = runningEngineJobs();
    if (!running.isEmpty()) {
        // The order within the condition matters: self is tested after the await, since the
        // manager can go away while the question is open.
        if (!co_await confirmAlreadyRunning() || !self)
            co_return;
        if (!co_await stopRunning(running) || !self)
            co_return;
    }
    co_await startRun(job, children);
}

QCoro::Task<> JobManager::startRun(Job job, QList<Job> children)
{
    if (!m_environment.runner)
        co_return;
    // A two-way run starts as a normal run, its first too: only the engine can tell that the
    // pair's listings are lost ("Must run --resync"), and the run's notice offers the resync
    // then. A resync asked for on the history's word would bring back files deleted on one
    // side and replace newer edits with the other side's older content.
    if (job.type.valueOr(0) == Job::kBidirectionalSync)
        children.clear();
    // Named: GCC 12 destroys a temporary of a co_await expression twice.
    QCoro::Task<RunSyncOutcome> started = runSyncAndShowDialog(this, *m_environment.runner, job, children, false);
    co_await std::move(started);
}

// Resolves to true when Proceed is pressed. An overlay that could not be opened counts as a
// refusal, and so does a result that carries no value, since an invalid QVariant converts to
// false.
QCoro::Task<bool> JobManager::confirmAlreadyRunning()
{
    const auto texts = localizationProvider().value();
    auto *cancel = dialogTextButton(texts->cancel(), "alreadyRunningCancelButton");
    auto *proceed = dialogTextButton(texts->proceed(), "alreadyRunningProceedButton");
    auto *dialog = new StandardDialog(textLabel(texts->warning(), { .name = "alreadyRunningTitle", .wrap = true }),
        textLabel(texts->jobAlreadyProgress(), { .name = "alreadyRunningMessage", .wrap = true }), { cancel, proceed });
    QPointer<DialogOverlay> overlay = DialogOverlay::open(this, dialog);
    if (!overlay)
        co_return false;
    connect(cancel, &QPushButton::clicked, overlay, [overlay] { overlay->finish(false); });
    connect(proceed, &QPushButton::clicked, overlay, [overlay] { overlay->finish(true); });
    const QVariant answer = co_await DialogOverlay::result(overlay);
    co_return answer.toBool();
}

// Stops the given engine jobs behind a progress dialog and tells whether they ended. The dialog
// has no buttons and cannot be dismissed by its barrier; it is finished from here once the wait is
// over.
QCoro::Task<bool> JobManager::stopRunning(QList<qint64> engineJobIds)
{
    QPointer<JobManager> self(this);
    const auto texts = localizationProvider().value();
    auto *content = new QWidget;
    auto *line = new QHBoxLayout(content);
    line->setContentsMargins(0, 0, 0, 0);
    auto *ring = new ProgressRing(2, 20);
    ring->setObjectName(QStringLiteral("stoppingProgress"));
    line->addWidget(ring);
    line->addSpacing(12);
    line->addWidget(textLabel(texts->stoppingRunningJob(), { .name = "stoppingMessage", .wrap = true }), 1);
    auto *dialog
        = new StandardDialog(textLabel(texts->warning(), { .name = "stoppingTitle", .wrap = true }), content, {});
    QPointer<DialogOverlay> progress = DialogOverlay::open(this, dialog, { .barrierDismissible = false });
    const bool stopped = co_await stopEngineJobsAndWait(std::move(engineJobIds), m_environment.stopWait);
    if (progress)
        progress->finish(stopped);
    // The caller gets false either way; the message just needs a living manager as its context.
    if (!stopped && self)
        showAlertDialog(texts->ok(), texts->runningJobDidNotStop(), this, texts->warning());
    co_return stopped;
}

// Opens the history of a whole family, whichever of its rows was pressed. With parent 3 and
// children 4 and 5, a press on 5 first looks up job 3 and then passes 3, 4, 5, with the tab index
// worked out for job 5.
QCoro::Task<> JobManager::openHistory(int row)
{
    const Job *shown = m_model->rowAt(row);
    if (!shown)
        co_return;
    QPointer<JobManager> self(this);
    // Copied before the await, because the pointer refers to a row of the model, and a reread can
    // replace the rows meanwhile.
    const Job pressed = *shown;
    QList<Job> jobs;
    if (isChildJobRow(pressed)) {
        bool ok = false;
        // The parent id is held as text. If it is null, empty or not a number, ok is false, the
        // lookup is skipped and parent keeps no id, which leads to the fallback below.
        const qint64 parentId = pressed.parentId.valueOr(QString()).toLongLong(&ok);
        Job parent;
        if (ok)
            parent = co_await m_environment.savedJobs->job(parentId);
        if (!self)
            co_return;
        // A child whose parent is not stored still has its own runs to show.
        jobs = parent.id.value() ? QList<Job> { parent } : QList<Job> { pressed };
    } else {
        jobs = { pressed };
    }
    jobs.append(m_state.childrenOf(jobs.first()));
    JobHistoryDlg::show(this, jobs, JobManagerState::historyTabIndex(jobs, pressed));
}
