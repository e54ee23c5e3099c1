/*
 * Adds the selected engine's operating system, and for endpoints the local roots, to calls of the
 * enginePaths functions. Both are read anew on each call, so a new selection counts from the next
 * call on.
 */
#include "controller/selected_engine_paths.h"

#include "controller/selected_connection.h"
#include "controller/sync_items_info.h"
#include "util/engine_paths.h"

namespace selectedEngine
{

namespace
{

QString engineOs()
{
    const std::optional<ConnectionInfo> selected = SelectedConnection::instance().value();
    // Without a selection the path rules get an empty system name.
    return selected ? selected->os() : QString();
}

} // namespace

std::pair<QString, QString> getFsPath(const QString &remote, const QString &path)
{
    return enginePaths::getFsPath(remote, path, engineOs());
}

std::pair<QString, bool> makeFsString(const QString &remote, const QString &path)
{
    return enginePaths::makeFsString(remote, path, engineOs(), SyncItemsInfo::instance().localRoots);
}

} // namespace selectedEngine
