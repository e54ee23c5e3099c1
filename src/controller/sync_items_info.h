#pragma once

#include "model/sync_info.h"

#include <QString>
#include <QStringList>

#include <array>

// Where each explorer pane is and which names count as local roots, for the whole
// process; the sync-job editor, the mount dialog and the path helpers read it.
class SyncItemsInfo
{
public:
    static SyncItemsInfo &instance();

    int viewCount = 2;
    std::array<SyncInfo, 3> panels;
    // Drive roots ("C:/") or "/", plus each mount point followed by "/" after a mount.
    QStringList localRoots;
    // The last location set in a pane whose remote is a local root.
    SyncInfo localSyncInfo;

    // Back to the state the process starts in: two panes, no location, no local root.
    void resetToStart();
    // Throws std::out_of_range for an index other than 0, 1 or 2, changing nothing.
    void setSyncInfo(int index, const QString &remoteName, const QString &path);

private:
    SyncItemsInfo() = default; // the one instance comes from instance()
};
