#pragma once

#include <QString>

#include <optional>
#include <utility>

// Text rules between the user interface's (remote, folder) and the engine's "fs" plus
// "remote" arguments. A local root is "/" or a drive root such as "C:/".
namespace enginePaths
{

// Whether the selected engine runs on Windows (its reported os, not this machine's).
bool isWindows();

bool isLocalFs(const std::optional<QString> &remote);
// (fs, remote path) of one item for operations/*.
std::pair<QString, QString> getFsPath(const QString &remote, const QString &path);
// (fs string, local flag) for sync/* and mount endpoints; reads SyncItemsInfo::localRoots.
std::pair<QString, bool> makeFsString(const QString &remote, const QString &path);
// The same two rules for an explicit engine OS, for callers that know it.
std::pair<QString, QString> getFsPath(const QString &remote, const QString &path, bool windows);
std::pair<QString, bool> makeFsString(const QString &remote, const QString &path, bool windows);

QString getParentPath(const QString &path);
QString removePrefix(const QString &prefix, const QString &name);
QString addLeadingSlash(const QString &path);
QString deleteColonInString(const QString &text);
// Default folder of the engine's log: the user's Documents folder of this machine.
QString getDefaultLogFolderPath();

} // namespace enginePaths
