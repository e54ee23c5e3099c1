#pragma once

#include <QString>
#include <QStringList>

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

// Starts the command without waiting and ignores its outcome.
void openInFileManager(const QString &remote, const QString &path);
