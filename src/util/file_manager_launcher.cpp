#include "util/file_manager_launcher.h"

#include <QProcess>

QString explorerArgument(const QString &remote, const QString &path)
{
    QString joined = remote + path;
    joined.replace(QLatin1Char('/'), QLatin1Char('\\'));
    return joined;
}

FileManagerCommand fileManagerCommand(const QString &remote, const QString &path)
{
#if defined(Q_OS_WIN)
    return {QStringLiteral("explorer"), {explorerArgument(remote, path)}};
#elif defined(Q_OS_MACOS)
    return {QStringLiteral("open"), {remote + path}};
#else
    return {QStringLiteral("xdg-open"), {remote + path}};
#endif
}

void openInFileManager(const QString &remote, const QString &path)
{
    const FileManagerCommand command = fileManagerCommand(remote, path);
    QProcess::startDetached(command.program, command.arguments);
}
