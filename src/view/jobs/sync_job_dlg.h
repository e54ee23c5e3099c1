#pragma once

#include "controller/add_job_state.h"
#include "model/file_item.h"
#include "model/job.h"
#include "model/sync_job_dlg_type.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class AdvancedSettingsPage;
class ConfigureStoragePage;
class DialogOverlay;
class FilterSettingsPage;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;
class StepIndicator;

// The sync-job editor: a three-step modal dialog (storage, advanced settings, filtering)
// that stores, runs or dry-runs one sync job. The add and edit forms store a job for the
// job manager; the standalone form, opened from the explorer, runs the job for the panes'
// folders or stores it. Nothing is stored before Save or Save to Jobs.
class SyncJobDlg : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kWidth = 800;
    static constexpr int kHeight = 610;
    static constexpr int kPageHeight = 568;

    // Opens over the window of `context`; a click beside it closes it without storing
    // anything. `job` is the stored job of the edit form; `refreshJobs` runs after a Save;
    // `tabIndex` is the explorer pane whose location seeds the source. Returns at once
    // (null without a window).
    static DialogOverlay *show(QWidget *context, SyncJobDlgType dlgType = SyncJobDlgType::add,
        std::optional<Job> job = std::nullopt, std::function<void()> refreshJobs = {}, int tabIndex = 0);

    SyncJobDlg(SyncJobDlgType dlgType, std::optional<Job> job, std::function<void()> refreshJobs, int tabIndex,
        QWidget *parent = nullptr);

    // The remote-and-folder picker behind Select and Add Destination; tests replace it (an
    // empty function restores the real one).
    using FolderPicker
        = std::function<QCoro::Task<FileItemPtr>(QWidget *context, QString remoteName, QString initialPath)>;
    static void setFolderPickerForTesting(FolderPicker picker);

    AddJobState &state() { return *m_state; }
    const AddJobState &state() const { return *m_state; }
    // True once the state is set up (the edit form: once the stored job is read).
    bool isReady() const { return m_ready; }
    // While a Save, Save to Jobs, Run or Dry run is under way.
    bool isBusy() const { return m_busy; }

    // The actions of the button bar.
    QCoro::Task<> save();
    // Opens the name dialog; its Save stores the job and closes the editor.
    DialogOverlay *saveToJobs();
    QCoro::Task<> run();
    QCoro::Task<> dryRun();
    void next();
    void previous();
    // The pages back to their top.
    void resetScrollController();

    // Step 1.
    QCoro::Task<> selectSource() { return selectEndpoint(&AddJobState::source, &AddJobState::sourcePathController); }
    QCoro::Task<> selectTarget() { return selectEndpoint(&AddJobState::target, &AddJobState::targetPathController); }
    // Select on the source or destination row: the picked folder goes to that row's remote
    // and path fields of the state.
    QCoro::Task<> selectEndpoint(std::optional<QString> AddJobState::*remote, QString AddJobState::*path);
    QCoro::Task<> selectExtraDestination(int index);
    QCoro::Task<> addDestination();
    void removeDestination(int index);
    void setSyncDirection(int direction);
    // Step 2: the up (+1) or down (-1) arrow of a number field.
    void stepNumberField(NumberFieldError::Field field, int delta);

    QStackedWidget *pages() const { return m_pages; }
    FilterSettingsPage *filterPage() const { return m_filterPage; }
    QList<StepIndicator *> stepIndicators() const { return m_indicators; }
    QPushButton *saveToJobsButton() const { return m_saveToJobs; }
    QPushButton *dryRunButton() const { return m_dryRun; }
    QPushButton *previousButton() const { return m_previous; }
    QPushButton *nextButton() const { return m_next; }
    QPushButton *saveButton() const { return m_save; }
    QPushButton *runButton() const { return m_run; }
    QPushButton *cancelButton() const { return m_cancel; }
    // Null in the standalone form, which hides the name.
    QLineEdit *jobNameField() const;
    QPushButton *addDestinationButton() const;
    QRadioButton *directionButton(int direction) const;
    QLineEdit *numberField(NumberFieldError::Field field) const;
    // The page of step 2 holds the resync and force boxes only for bidirectional jobs.
    QCheckBox *resyncBox() const;
    QCheckBox *checkSumBox() const;
    QCheckBox *forceBox() const;
    QPushButton *restoreDefaultButton() const;
    // The texts of the storage rows, "remote:path", source first.
    QStringList storageRowTexts() const;

Q_SIGNALS:
    void ready();
    // A Save or Save to Jobs stored the job (its parent's id).
    void stored(qint64 parentId);
    void dryRunFinished();

private:
    QCoro::Task<> initialize(int tabIndex);
    QWidget *buildFrame();
    QWidget *buildStepColumn();
    QWidget *buildButtonBar();
    // Draws the pages of steps 1 and 2 and the frame from the state again.
    void redraw();
    void updateFrame();
    void retranslateFrame();
    // The configuration text, or none after telling the user which field holds no number.
    std::optional<QString> configJsonOrReport();
    // The same for a run or a dry run, and none while an action is under way or before the
    // state is set up.
    std::optional<QString> runnableConfigJson();
    QCoro::Task<bool> storeJob(bool callRefresh);
    void setBusy(bool busy);
    void close();
    QCoro::Task<FileItemPtr> pickFolder(QString remoteName, QString initialPath);

    std::shared_ptr<AddJobState> m_state;
    std::function<void()> m_refreshJobs;
    QPointer<DialogOverlay> m_overlay;
    bool m_ready = false;
    bool m_busy = false;

    QLabel *m_note = nullptr;
    QList<StepIndicator *> m_indicators;
    QStackedWidget *m_pages = nullptr;
    QScrollArea *m_storageScroll = nullptr;
    QScrollArea *m_advancedScroll = nullptr;
    FilterSettingsPage *m_filterPage = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_saveToJobs = nullptr;
    QPushButton *m_dryRun = nullptr;
    QPushButton *m_previous = nullptr;
    QPushButton *m_next = nullptr;
    QPushButton *m_save = nullptr;
    QPushButton *m_run = nullptr;
    // The pages of steps 1 and 2, replaced with every redraw.
    ConfigureStoragePage *m_storagePage = nullptr;
    AdvancedSettingsPage *m_advancedPage = nullptr;
};
