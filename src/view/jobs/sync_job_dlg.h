#pragma once

#include "model/job.h"

#include <QWidget>

#include <functional>
#include <optional>

class DialogOverlay;

// The three forms of the sync-job editor: adding or editing a stored job (the job
// manager), or running and storing one made on the spot for the panes' folders (the
// explorer's Sync).
enum class SyncJobDlgType {
    add,
    edit,
    standalone,
};

// The sync-job editor: a three-step modal dialog (storage, advanced settings, filtering)
// that stores, runs or dry-runs one sync job.
class SyncJobDlg : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kWidth = 800;
    static constexpr int kHeight = 610;

    // Opens over the window of `context`; a click beside it closes it without storing
    // anything. `job` is the stored job of the edit form; `refreshJobs` runs after a Save;
    // `tabIndex` is the explorer pane whose location seeds the source. Returns at once
    // (null without a window).
    static DialogOverlay *show(QWidget *context, SyncJobDlgType dlgType = SyncJobDlgType::add,
        std::optional<Job> job = std::nullopt, std::function<void()> refreshJobs = {}, int tabIndex = 0);
};
