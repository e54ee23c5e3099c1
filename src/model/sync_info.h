#pragma once

#include <QString>

// One explorer pane's location: the remote (or local root) it shows and the folder in it.
struct SyncInfo {
    QString remoteName;
    QString path;

    friend bool operator==(const SyncInfo &, const SyncInfo &) = default;
};
