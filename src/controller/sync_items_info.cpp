/*
 * Keeps the pane locations and local roots in one process-wide object.
 */
#include "controller/sync_items_info.h"

#include <stdexcept>
#include <string>

SyncItemsInfo &SyncItemsInfo::instance()
{
    static SyncItemsInfo info;
    return info;
}

void SyncItemsInfo::resetToStart()
{
    *this = SyncItemsInfo();
}

void SyncItemsInfo::setSyncInfo(int index, const QString &remoteName, const QString &path)
{
    if (index < 0 || index >= int(panels.size()))
        throw std::out_of_range("pane index out of range: " + std::to_string(index));
    panels[size_t(index)] = SyncInfo { remoteName, path };
    // With "/" as the only root, setting pane 1 to another remote changes panels[1] but leaves
    // localSyncInfo at the last local place.
    if (localRoots.contains(remoteName))
        localSyncInfo = SyncInfo { remoteName, path };
}
