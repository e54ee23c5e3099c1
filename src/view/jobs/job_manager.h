#pragma once

#include "controller/dry_run.h"
#include "controller/job_runner.h"
#include "controller/job_stopper.h"
#include "model/job_manager_state.h"
#include "view/jobs/sync_job_dlg.h"

#include <QPointer>
#include <QWidget>

#include <QCoroTask>

#include <functional>
#include <optional>

class CoreTransferredNotifier;
class CustomFilledButton;
class DialogOverlay;
class JobListModel;
class JobListTable;
class JobStatsByJobIdNotifier;
class QLabel;
class QStackedWidget;
class SavedJobs;

// What the job manager reaches of the rest of the process; tests give their own.
struct JobManagerEnvironment {
    // Where the saved jobs are read and written; never null.
    SavedJobs *savedJobs = nullptr;
    QPointer<JobRunner> runner;
    // The running-jobs list (the run button's label) and the completed-jobs list (a
    // finished run's Last execution).
    QPointer<JobStatsByJobIdNotifier> running;
    QPointer<CoreTransferredNotifier> completed;
    // The job editor in its add or edit form; `refreshJobs` runs after it saved.
    std::function<void(
        QWidget *context, SyncJobDlgType type, std::optional<Job> job, std::function<void()> refreshJobs)>
        openEditor;
    std::function<QCoro::Task<DryRunOutcome>(QWidget *context, std::optional<Job> job, QList<Job> children)> dryRun;
    // How long Proceed waits for the stopped runs to end before it gives up.
    JobStopWait stopWait;

    // The process's saved jobs, runner, lists, editor, dry run and job-group registry.
    static JobManagerEnvironment ofProcess();
};

// The job manager: the saved sync jobs of the connection that was selected when it opened,
// in a table where each parent job can show its extra destinations (child jobs) below it,
// and the actions Add Job, Edit Job, Duplicate, Delete, Dry run and Run on the selected
// job. It owns no data: every action reads or writes the local store and the table is
// read again afterwards.
class JobManager : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kWidth = 1140;
    static constexpr int kHeight = 400;
    // Opens the manager over the window of `context`; a click beside it closes it. Returns
    // at once (null without a window).
    static DialogOverlay *show(QWidget *context);
    static DialogOverlay *show(QWidget *context, JobManagerEnvironment environment);

    explicit JobManager(JobManagerEnvironment environment, QWidget *parent = nullptr);

    const JobManagerState &state() const { return m_state; }
    JobListModel *model() const { return m_model; }
    JobListTable *table() const { return m_table; }
    QWidget *titleRow() const { return m_titleRow; }
    QWidget *actionRow() const { return m_actionRow; }
    // Whether the selected job, or one of its child jobs, runs on the engine now.
    bool selectedJobIsRunning() const { return !runningEngineJobs().isEmpty(); }
    // A run or dry run is being started (its buttons are disabled meanwhile).
    bool isStarting() const { return m_starting; }

    // The actions of the buttons and the row cells.
    void selectRow(int row);
    void toggleExpanded(int row);
    void addJob();
    void editJob();
    QCoro::Task<> duplicate();
    // The confirmation; its Delete removes the job, its child jobs and their run history.
    DialogOverlay *confirmDelete();
    QCoro::Task<> dryRun();
    QCoro::Task<> run();
    QCoro::Task<> openHistory(int row);
    // Shows the spinner and reads the jobs again (the editor's refresh after a save).
    void refreshJobs();

Q_SIGNALS:
    // A read of the store was applied: after opening, after a refresh, Duplicate or
    // Delete (selection cleared), or after the completed-jobs list changed (selection
    // kept).
    void jobsRead();
    // A run or dry run start has ended: started, refused, cancelled or failed.
    void startEnded();

private:
    QCoro::Task<> readJobs();
    // The jobs and their runs in one transaction, then the re-read; a database that refuses
    // it is left as it was, and the user is told so.
    QCoro::Task<> deleteJobs(QList<qint64> ids);
    // The database's path and reason, over the dialog.
    void showDatabaseFailure(const QString &reason);
    // Reads every job again without touching the selection; overlapping changes of the
    // completed-jobs list share one read.
    void rereadAfterCompletion();
    QCoro::Task<> rereadAllJobs();
    // The engine jobs of the running-jobs list that run the selected job or a child of it.
    QList<qint64> runningEngineJobs() const;
    QCoro::Task<QList<Job>> readChildJobs(Job parent);
    QCoro::Task<> startRun(Job job, QList<Job> children);
    QCoro::Task<bool> confirmAlreadyRunning();
    // Stops the runs, waiting until the engine reports them ended; false (with a notice)
    // when they outlast the wait.
    QCoro::Task<bool> stopRunning(QList<qint64> engineJobIds);
    void setStarting(bool starting);
    // Holds the run and dry-run buttons disabled while a start is under way, however the
    // start ends (the manager may be gone by then).
    class StartInProgress
    {
    public:
        explicit StartInProgress(JobManager *manager);
        ~StartInProgress();
        StartInProgress(const StartInProgress &) = delete;
        StartInProgress &operator=(const StartInProgress &) = delete;

    private:
        QPointer<JobManager> m_manager;
    };
    // Rows, selection paint, the spinner and the buttons from the state.
    void showState();
    void updateButtons();
    void retranslate();

    JobManagerEnvironment m_environment;
    JobManagerState m_state;
    JobListModel *m_model;
    JobListTable *m_table;
    QStackedWidget *m_stack;
    QPointer<QWidget> m_titleRow;
    QPointer<QLabel> m_title;
    QPointer<QWidget> m_actionRow;
    QList<QPointer<CustomFilledButton>> m_buttons; // in the order of the action row
    QPointer<CustomFilledButton> m_runButton;
    QPointer<CustomFilledButton> m_dryRunButton;
    bool m_starting = false;
    bool m_duplicating = false;
    bool m_rereading = false;
    bool m_rereadAgain = false;
};
