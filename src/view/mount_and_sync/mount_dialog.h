#pragma once

#include "controller/mount_dialog_state.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <QCoroTask>

#include <functional>
#include <optional>

class DialogOverlay;
class QLabel;
class QVBoxLayout;

// The mount dialog: a folder of a remote mounted through the engine as a drive letter or
// into a local folder of a Windows engine host, or into a new folder on any other host,
// with the engine's mount defaults and the advanced options on a copy of them. It starts
// from an explorer pane's location, checks on opening whether the mounting driver is there
// and sends one mount request per press of Mount.
class MountDialog : public QWidget
{
    Q_OBJECT
public:
    // `paneIndex`: the explorer pane (0 to 2) whose location is mounted; -1 for none.
    MountDialog(int paneIndex, const MountOptions &defaults, QWidget *parent = nullptr);

    // Opens the dialog over the window of `context`; a click beside it closes it. Without
    // the engine's mount defaults it loads them first and says so when they cannot be read
    // (then it returns null).
    static DialogOverlay *show(QWidget *context, int paneIndex);
    // The mount manager's form: no pane, a click beside it does not close it; true after a
    // successful mount.
    static QCoro::Task<bool> showFromManager(QWidget *context);
    // The dialog itself, or null without mount defaults.
    static DialogOverlay *open(QWidget *context, int paneIndex, bool barrierDismissible);

    // The folder picker behind the two Browse buttons; tests replace it (an empty function
    // restores the real one).
    using FolderPicker
        = std::function<QCoro::Task<std::optional<QString>>(QWidget *context, QString remoteName, QString initialPath)>;
    static void setFolderPickerForTesting(FolderPicker picker);

    MountDialogState &state() { return m_state; }
    // True once the pane's location is in and the driver check has run.
    bool isInitialized() const { return m_initialized; }
    bool isMounting() const { return m_mounting; }

    // The Mount button.
    QCoro::Task<> mount();
    QCoro::Task<> browseRemotePath();
    QCoro::Task<> browseTargetPath();
    void setMountToLocalPath(bool on);
    void setShowAdvancedOptions(bool on);

Q_SIGNALS:
    void initialized();
    void drivesFound();
    void mountFinished(bool mounted);

private:
    QCoro::Task<> initialize();
    QCoro::Task<> searchDrives();
    QCoro::Task<> checkDriver();
    // Draws the dialog from its values again: at once, or after the running signal.
    void redraw();
    void redrawNow();
    QWidget *mountRow();
    QWidget *targetRow();
    QWidget *windowsTargetRow();
    QWidget *otherTargetRow();
    QWidget *advancedOptions();
    void updateHints();
    QWidget *mountFolderNameField(int width);

    int m_paneIndex;
    MountDialogState m_state;
    QVBoxLayout *m_layout;
    QWidget *m_content = nullptr;
    QLabel *m_cacheMaxSizeHint = nullptr;
    QLabel *m_cacheMaxAgeHint = nullptr;
    QLabel *m_dirCacheTimeHint = nullptr;
    QLabel *m_nameError = nullptr;
    bool m_initialized = false;
    bool m_mounting = false;
    bool m_redrawQueued = false;
};
