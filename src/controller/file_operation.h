#pragma once

#include "controller/file_job_queue.h"
#include "controller/provider/core_transferred_notifier.h"
#include "controller/provider/job_state_log_notifier.h"
#include "controller/provider/job_status_notifier.h"
#include "model/connection_info.h"
#include "model/file_item.h"
#include "model/remote_item.h"
#include "model/settings_state.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>

// An entry of a transfer whose name its target folder holds already.
struct NameConflict {
    QString name;
    bool isDir = false; // the entry that would land there
    bool existingIsDir = false; // the entry there now
    // A folder onto a folder of the same name: the two are merged, and files of the same
    // name inside are replaced.
    bool merges() const { return isDir && existingIsDir; }
    // A folder onto a file or a file onto a folder: neither can replace the other, so the
    // item is skipped whatever the answer.
    bool kindDiffers() const { return isDir != existingIsDir; }
    friend bool operator==(const NameConflict &, const NameConflict &) = default;
};

// The one question a transfer asks when names collide in its target folder.
struct ConflictQuestion {
    QString targetName; // the target folder as the user knows it
    QList<NameConflict> conflicts; // in the items' order
    // Whether Replace means anything: some conflict is of the same kind.
    bool canReplace() const
    {
        return std::any_of(
            conflicts.cbegin(), conflicts.cend(), [](const NameConflict &c) { return !c.kindDiffers(); });
    }
};

// Replace what is there (merging folders), skip the colliding items and transfer only the
// rest, or transfer nothing.
enum class ConflictAnswer { replace, skip, cancel };

// What the file commands ask of the user. The view side provides them (native pickers,
// a message box, the conflict question); tests script them. An unset picker counts as
// cancelled, an unset message sink drops the message (it is logged all the same), and an
// unset conflict question counts as Skip: nothing is replaced without asking.
struct FileOperationPrompts {
    // The native picker for several files, opened at `initialFolder` (empty: the
    // platform's choice) with `title`. Absolute local paths; an empty list when cancelled.
    std::function<QCoro::Task<QStringList>(QString title, QString initialFolder)> pickFiles;
    // The native folder picker (no initial folder, no title); none when cancelled.
    std::function<QCoro::Task<std::optional<QString>>()> pickFolder;
    // A refusal the user must see, as one sentence or two.
    std::function<void(QString message)> showMessage;
    std::function<QCoro::Task<ConflictAnswer>(ConflictQuestion question)> askAboutConflicts;
};

// Everything a file command reads of the rest of the process. Each is read when the
// operation needs it (a setting when an answer arrives, the connection when a request is
// built), so a switch of connection or a changed setting counts from then on.
struct FileOperationEnvironment {
    // Where started jobs are handed over; none: the jobs run unfollowed.
    QPointer<JobStatusNotifier> watcher;
    // Where jobs on a remote wait for a place; none: every job starts at once.
    QPointer<FileJobQueue> queue;
    std::function<SettingsStatePtr()> settings;
    // The selected connection (its engine's OS, whether it is the embedded engine, its
    // address); none when nothing is selected.
    std::function<std::optional<ConnectionInfo>()> connection;
    // A configured remote by name (its backend type); an item with an empty type when
    // the name is not a configured remote.
    std::function<RemoteItem(const QString &name)> remoteItem;
    // Where an item that never became an engine job gets its Completed row, and where the
    // end of a failed transfer reads what its lost engine left listed; none: no such row.
    QPointer<CoreTransferredNotifier> completed;
    // Where the end of a failed transfer tells what it removed or found incomplete.
    QPointer<JobStateLogNotifier> jobStateLog;
    // Waits until a lost embedded engine has been replaced and is selected; false when none
    // will be. Unset: what a lost engine's jobs left is not looked at.
    std::function<QCoro::Task<bool>()> engineAnswersAgain;
    FileOperationPrompts prompts;

    // The process's watcher, settings controller, selected connection and remote list.
    static FileOperationEnvironment ofProcess(FileOperationPrompts prompts = {});
};

// What an operation did, once every answer has arrived and been handed over.
struct FileOperationResult {
    enum class Outcome {
        started, // every request was issued (each may still have failed: see jobIds)
        nothingToDo, // no item left after the guards, or an empty name
        cancelled, // a picker or the conflict question was cancelled
        // The engine cannot reach this machine's files, or a storage's top folder would move;
        // the user was told.
        refused,
        unreadable, // what the target folder holds could not be read; the user was told
        alreadyThere, // every item lies in the target folder already; the user was told
    };
    Outcome outcome = Outcome::started;
    // The names the conflict question's Skip left out, in the items' order.
    QStringList skipped;
    // One per issued job request, in the items' order: the engine's job id, or -1 for a
    // start that failed (already logged). The waited-for helper requests (the folder
    // creation before a rename on a bucket remote) are not listed.
    QList<qint64> jobIds;
};

// Why a typed name for a new folder or a rename cannot be used.
struct NameCheck {
    enum class Verdict {
        ok,
        empty, // blanks only: the dialog does nothing, as for an empty field
        separator, // holds "/" (or "\" on a Windows engine): the engine would nest folders
        dotName, // "." or "..": the folder itself or its parent
        exists, // the folder already holds an entry of that name
        unreadable, // what the folder holds could not be read, so the name is not known free
    };
    Verdict verdict = Verdict::ok;
    QString name; // the typed text without surrounding blanks
    QString message; // what the dialog shows; empty for ok and empty

    bool ok() const { return verdict == Verdict::ok; }
};

// Which use of this machine's files is asked of the engine.
enum class LocalFilesUse { upload, download, desktopDrop };

// The explorer's changes to files and folders as engine jobs: copy, move, delete, new
// folder, rename, upload and download. Each operation issues one engine request per item,
// in the items' order and without waiting in between (on a remote other than this
// machine's disk, a job waits in the FileJobQueue while that remote has no place free,
// shown as queued in the monitor), and hands every job that started to
// the watcher with the folders it changes; the watcher shows the job in the transfer
// monitor, runs the completion step and publishes each folder once the last job that
// changes it has ended, and the tab views list the folder again.
//
// Interface for the view side (explorer handlers, menus, drag and drop):
// - Make one FileOperation per window (FileOperationEnvironment::ofProcess with the
//   pickers and the message box); it keeps no state between calls, and every operation
//   may overlap any other.
// - Start an operation and let it run: fireAndForget(op.copyFileItems(items, target), …).
//   The returned task completes when every answer has arrived and been handed over
//   (for tests, benchmarks and a caller that wants the job ids); it never throws.
// - The operations guard what the engine must never be asked: a root or the "." / ".."
//   row (see isListedRoot) is not deleted, moved or renamed; upload and download ask
//   refusalForLocalFiles() first and show its message. A drop from the desktop is the
//   caller's to refuse: ask refusalForLocalFiles(LocalFilesUse::desktopDrop) before
//   deciding copy or move, and show the message instead.
// - New Folder and Rename dialogs call checkNewNameNow with the folder before they close,
//   and show its message when it is not ok.
// - copy/move: `target` is the folder to copy into (a drop on a file row passes the
//   folder it is listed in). delete/rename: the items as listed (their Parent is the
//   folder they are listed in).
// - Nothing is replaced without asking: copy, move, upload and download first list the
//   target folder on the engine, ask the conflict question once for the whole batch when
//   names collide, and start every item that is not to replace anything with the engine
//   told to keep an entry of its name (one that appears meanwhile included). A rename
//   never replaces nor merges. A target the engine does not find is made first and holds
//   nothing to collide with; an item onto an entry of the other kind is always skipped.
// - Items that lie in the target already are left out and the user is told; a folder into
//   itself is refused (refusalForTransfer). Callers that confirm a transfer ask both first.
// - A copy or move that fails or is cut short leaves nothing broken under a new name: see
//   FailedTransferCleanup. Every item of a transfer that never became an engine job (its
//   start failed, or it waited until its engine had gone) gets a Completed row naming it.
class FileOperation
{
public:
    explicit FileOperation(FileOperationEnvironment environment);

    // A folder by "sync/copy", a file by "operations/copyfile", into `target`.
    QCoro::Task<FileOperationResult> copyFileItems(FileItemList items, FileItemPtr target);
    // A folder by "sync/move" (its emptied source folder removed by "operations/rmdir"
    // when the job has succeeded and the folder is still there, before the folders reload),
    // a file by "operations/movefile". Every
    // job changes the target folder and the folder it moves out of.
    QCoro::Task<FileOperationResult> moveFileItems(FileItemList items, FileItemPtr target);
    // A folder with its contents by "operations/purge", a file by "operations/deletefile".
    // Every job is followed; the parent folder reloads once, when the last has ended.
    QCoro::Task<FileOperationResult> deleteFileItems(FileItemList items);
    // "operations/mkdir" of `name` inside `folder`. `name` is used as given: check it
    // with checkNewName first.
    QCoro::Task<FileOperationResult> createDirectory(FileItemPtr folder, QString name);
    // A file by "operations/movefile"; a folder by "sync/move", on a bucket remote (s3,
    // swift) with the new folder made first and the old one removed when the move ends.
    QCoro::Task<FileOperationResult> renameFileItem(FileItemPtr item, QString newName);
    // The picked files of this machine into `target`, one "operations/copyfile" each.
    QCoro::Task<FileOperationResult> uploadFilesLocalRclone(FileItemPtr target);
    // `items` into the default download folder or a picked one of this machine.
    QCoro::Task<FileOperationResult> downloadFilesLocalRclone(FileItemList items);

    // Whether the engine reads and writes this machine's disk: the embedded engine, or an
    // engine at a loopback address. Upload, download and a desktop drop name this
    // machine's files, which an engine elsewhere would look for on its own disk.
    bool engineSharesThisMachine() const;
    // The message that refuses `use` when the engine runs elsewhere; none when it may go on.
    std::optional<QString> refusalForLocalFiles(LocalFilesUse use) const;

    // The check of a name typed for a new folder or a rename, against the entries the
    // listed folder shows (exact names; the "." and ".." rows are skipped). O(n).
    NameCheck checkNewName(const QString &typed, const FileItemList &shown) const;
    static NameCheck checkNewName(const QString &typed, const FileItemList &shown, bool windowsEngine);
    // The same check against what the engine lists in `folder` now, not what a view shows:
    // another program may have made the name since the folder was listed.
    QCoro::Task<NameCheck> checkNewNameNow(QString typed, FileItemPtr folder) const;

    // Why a copy or move of `items` into `target` is refused before anything is asked: a
    // folder (or a root) into itself or a folder below it, within one remote. None when it
    // may go on.
    static std::optional<QString> refusalForTransfer(const FileItemList &items, const FileItem &target);
    // The names of `items` that lie in `target` already, in the items' order: a paste into
    // their own folder (or a download of a local file into its own folder) leaves them out.
    static QStringList namesAlreadyIn(const FileItemList &items, const FileItem &target);

    // A target folder as the messages name it: its last segment, or the name of its remote
    // (or "Local Disk") at a root.
    static QString folderNameOf(const FileItem &folder);

    // The name an item takes in a target folder: its own; for a root (a tab's root, the
    // "." row) the name of its remote, or "Local Disk" for a local root, so that a root is
    // copied into a folder of its own and never merged into the target.
    static QString destinationNameOf(const FileItem &item);

    // A root of a tab or of the listed folder (an empty Path), or the table's "." or ".."
    // row. Deleting one would purge a whole remote or the folder above; moving or renaming
    // one would move a root.
    static bool isListedRoot(const FileItem &item);
    // Whether the engine address names this machine: "localhost" or a loopback address.
    static bool isLoopbackAddress(const QString &address);

private:
    std::shared_ptr<const FileOperationEnvironment> m_environment;
};
