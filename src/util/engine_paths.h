#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

// Text rules between the user interface's (remote, folder) and the engine's "fs" plus
// "remote" arguments. A local root is "/" or a drive root such as "C:/". Pure functions of
// their arguments: the engine's operating system is the one it reports ("windows",
// "linux", "macos", …; empty when unknown), never this machine's. The forms for the
// selected engine are controller/selected_engine_paths.
namespace enginePaths
{

bool isLocalFs(const std::optional<QString> &remote);
// (fs, remote path) of one item for operations/*.
std::pair<QString, QString> getFsPath(const QString &remote, const QString &path, const QString &engineOs);
// (fs string, local flag) for sync/* and mount endpoints; `localRoots` are the names that
// count as local roots (the panes' drive roots or "/", and mount points). Any other remote's
// path counts from the remote's root, with or without leading slashes.
std::pair<QString, bool> makeFsString(
    const QString &remote, const QString &path, const QString &engineOs, const QStringList &localRoots);

QString getParentPath(const QString &path);
// `path` is `ancestor` or lies below it by whole segments; the empty root path holds all.
bool isAtOrBelow(const QString &path, const QString &ancestor);
// `path` lies below `ancestor` and is not `ancestor` itself: a walk down the tree takes
// only such steps, so it ends whatever paths a listing holds.
bool isBelow(const QString &path, const QString &ancestor);
QString removePrefix(const QString &prefix, const QString &name);
QString addLeadingSlash(const QString &path);
QString removeLeadingSlashes(const QString &path);
QString deleteColonInString(const QString &text);
// Default folder of the engine's log: the user's Documents folder of this machine.
QString getDefaultLogFolderPath();

} // namespace enginePaths
