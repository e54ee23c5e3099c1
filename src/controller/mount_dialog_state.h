#pragma once

#include "model/connection_info.h"
#include "model/mount_options.h"
#include "model/remote_item.h"
#include "model/sync_info.h"
#include "model/windows_drive.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

struct MountPlan;

// The engine host as the mount dialog needs it: the operating system the engine reported
// and whether it is the embedded engine, which runs on this machine.
struct MountEngineHost {
    QString os;
    bool embedded = false;
    // The engine runs on the machine that runs the application: the embedded engine, or
    // an external one at a loopback address. Its mount points are this machine's folders.
    bool onThisMachine = false;

    static MountEngineHost of(const std::optional<ConnectionInfo> &connection);

    bool isWindows() const { return os == QLatin1String("windows"); }
    bool isMacOS() const { return os == QLatin1String("macos"); }
    bool isLinux() const { return os == QLatin1String("linux"); }
};

// The working values of one open mount dialog over its own copy of the engine's mount
// defaults: nothing typed here changes the shared defaults or the next opening.
class MountDialogState
{
public:
    MountDialogState(
        MountEngineHost host, const MountOptions &defaults, QList<RemoteItem> remotes, QStringList localRoots);

    const MountEngineHost &host() const { return m_host; }

    std::optional<QString> selectedRemote;
    // The folder of the selected remote as the explorer lists it: "" is the remote's root,
    // "up200" a folder in it. Never with a leading "/": on backends with a login home or a
    // base folder (SFTP, FTP, …) "/up200" is another folder, outside what the explorer shows.
    QString remotePath;
    QString targetChoice;
    bool mountToLocalPath = false;
    QString targetPath;
    QString mountFolderName;
    QStringList remoteNames;
    QList<RemoteItem> remoteItems;
    bool showAdvancedOptions = false;
    QStringList drives;
    QStringList letters;
    SyncInfo lastLocalLocation;
    MountOptions mountOptions;

    // "Auto:" followed by "A:" to "Z:".
    static QStringList allLetters();

    // The pane's location (empty: no pane) once the dialog shows. `homePath` is the folder
    // of the embedded engine's user on a Linux host, where the mount folder is made;
    // `userName` names the macOS user.
    void setInitialValues(const SyncInfo &location, const QString &userName, const QString &homePath);
    // The drive search's answer: the drives become the roots found, and their letters
    // leave the letters offered.
    void applyDrives(const QList<WindowsDrive> &found);
    // A remote picked in the list: its root is what is mounted until a folder is chosen.
    void chooseRemote(const QString &name);
    // A folder of the selected remote returned by the folder picker, as remotePath holds it.
    static QString pickedRemotePath(const QString &path);
    // The local-path box of a Windows host; ticking it starts on the last local location.
    void setMountToLocalPath(bool on, const SyncInfo &lastLocal);
    // The entries of the target list shown now: the letters, or the drives while mounting
    // into a local folder.
    QStringList targetEntries() const;
    // Keeps the target choice among the entries shown (their first otherwise).
    void normalizeTargetChoice();
    // A folder of the target drive returned by a folder picker, as the target field shows it.
    static QString pickedPath(const QString &path);

    // The fs of the selected remote and the remote path, by the local roots given: a local
    // root with the folder as an absolute path, any other remote with the folder exactly as
    // the explorer lists it ("gdrive:Photos", "gdrive:" for its root).
    QString fs(const QStringList &localRoots) const;
    MountPlan plan(const QStringList &localRoots) const;

private:
    MountEngineHost m_host;
};

// The hints beside the advanced number fields, recomputed from the field's text.
namespace mountHints
{

// "*<description> " and then "(1.00 GB)", "(500.00 MB)", nothing for "-1", "()" for an
// empty field; text that is no whole number counts as 0.
QString sizeHint(const QString &field, const QString &description);
// "*<description> (5.00 minutes)" for 300,000,000,000 ns.
QString durationHint(const QString &field, const QString &description, const QString &minutes);

} // namespace mountHints

// The name of the user that runs the application: the first of LOGNAME, USER, LNAME and
// USERNAME that is set, "Unknown" when none is.
QString currentUserName();
