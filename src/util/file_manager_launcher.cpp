/*
 * Shows an item in the system's file manager by trying commands in turn. openInFileManager gets
 * the list from fileManagerCommands and gives it to runFrom, which watches each command but the
 * last and calls itself with the next index on failure. That step is driven by QProcess signals,
 * so the calling thread needs a running event loop for the fallback to happen.
 */
#include "util/file_manager_launcher.h"

#include <QObject>
#include <QProcess>
#include <QUrl>

#include <functional>

namespace
{

QString folderPart(const QString &path)
{
    // "docs/a.txt" gives "docs"; a name without a slash gives an empty string, which leaves the
    // remote alone as the folder to open.
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : path.left(slash);
}

// Runs commands.at(i); when it cannot start or ends with an error, the next one. The last
// one runs detached (the file manager outlives the application); `noneStarted` runs when it
// cannot be started either.
void runFrom(const QList<FileManagerCommand> &commands, qsizetype i, const std::function<void()> &noneStarted)
{
    // Reached only with an empty list, since the last command returns below without going on to
    // another index.
    if (i >= commands.size()) {
        if (noneStarted)
            noneStarted();
        return;
    }
    const FileManagerCommand &command = commands.at(i);
    if (i == commands.size() - 1) {
        if (!QProcess::startDetached(command.program, command.arguments) && noneStarted)
            noneStarted();
        return;
    }
    // The process has no parent, so the handlers must delete it. They hold copies of the list and
    // the callback because the caller's own may be gone when they run.
    auto *process = new QProcess;
    QObject::connect(process, &QProcess::finished, process,
        [process, commands, i, noneStarted](int code, QProcess::ExitStatus status) {
            process->deleteLater();
            if (code != 0 || status != QProcess::NormalExit)
                runFrom(commands, i + 1, noneStarted);
        });
    QObject::connect(
        process, &QProcess::errorOccurred, process, [process, commands, i, noneStarted](QProcess::ProcessError error) {
            // Other errors, such as a crash, are followed by finished, which moves on itself;
            // acting here too would run the next command twice. After FailedToStart no finished
            // comes.
            if (error != QProcess::FailedToStart)
                return;
            process->deleteLater();
            runFrom(commands, i + 1, noneStarted);
        });
    process->start(command.program, command.arguments);
}

} // namespace

QString explorerArgument(const QString &remote, const QString &path)
{
    QString joined = remote + path;
    joined.replace(QLatin1Char('/'), QLatin1Char('\\'));
    return joined;
}

FileManagerCommand fileManagerCommand(const QString &remote, const QString &path)
{
#if defined(Q_OS_WIN)
    return { QStringLiteral("explorer"), { explorerArgument(remote, path) } };
#elif defined(Q_OS_MACOS)
    return { QStringLiteral("open"), { remote + path } };
#else
    return { QStringLiteral("xdg-open"), { remote + path } };
#endif
}

QList<FileManagerCommand> fileManagerCommands(const QString &remote, const QString &path, bool isDir)
{
    if (isDir)
        return { fileManagerCommand(remote, path) };
#if defined(Q_OS_WIN)
    return { { QStringLiteral("explorer"), { QStringLiteral("/select,") + explorerArgument(remote, path) } } };
#elif defined(Q_OS_MACOS)
    return { { QStringLiteral("open"), { QStringLiteral("-R"), remote + path } } };
#else
    // A comma would split the one item in two.
    QString uri = QUrl::fromLocalFile(remote + path).toString(QUrl::FullyEncoded);
    // FullyEncoded leaves commas alone, as they are legal in a URL path, so "a,b" is turned into
    // "a%2Cb" by hand.
    uri.replace(QLatin1Char(','), QStringLiteral("%2C"));
    // With --print-reply dbus-send waits for the answer and exits with an error when the service
    // is missing, which is what lets runFrom go on to the folder.
    return {
        { QStringLiteral("dbus-send"),
            { QStringLiteral("--session"), QStringLiteral("--print-reply"),
                QStringLiteral("--dest=org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
                QStringLiteral("org.freedesktop.FileManager1.ShowItems"), QStringLiteral("array:string:") + uri,
                QStringLiteral("string:") } },
        fileManagerCommand(remote, folderPart(path)),
    };
#endif
}

void openInFileManager(const QString &remote, const QString &path, bool isDir, std::function<void()> noneStarted)
{
    runFrom(fileManagerCommands(remote, path, isDir), 0, noneStarted);
}
