#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// Opens a local item of the file explorer in the system's file manager.
struct FileManagerCommand {
    QString program;
    QStringList arguments;

    friend bool operator==(const FileManagerCommand &, const FileManagerCommand &) = default;
};

// Windows Explorer's one argument: the remote followed directly by the path, "/" turned into
// "\" ("C:/" and "Users/me" give "C:\Users\me").
QString explorerArgument(const QString &remote, const QString &path);

// "explorer" on Windows; the desktop's opener ("open" on macOS, "xdg-open" elsewhere) with the
// joined path as it is. The argument is passed as such, never through a shell.
FileManagerCommand fileManagerCommand(const QString &remote, const QString &path);

// The commands that show an item, tried in order until one runs without an error. A folder
// opens as itself. A file is never opened or run: the folder that holds it opens with the
// file selected ("explorer /select," on Windows, "open -R" on macOS, the desktop's file
// manager service on Linux and the BSDs), or, where that service is missing, the folder
// alone opens.
QList<FileManagerCommand> fileManagerCommands(const QString &remote, const QString &path, bool isDir);

// Starts the commands without waiting and ignores the last one's outcome once it started;
// `noneStarted` runs (on this thread, maybe later) when no command could be started at all,
// as where the desktop's opener is not installed.
void openInFileManager(
    const QString &remote, const QString &path, bool isDir = true, std::function<void()> noneStarted = {});
