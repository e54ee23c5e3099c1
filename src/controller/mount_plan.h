#pragma once

#include "util/json.h"

#include <QString>

// What the Mount button leads to, worked out from the dialog's values before anything is
// sent.
struct MountPlan {
    enum class Kind {
        noRemote, // "Remote Selection Required"
        noFreeLetter, // every letter is taken: the dialog closes without a mount
        nameRequired, // the mount folder name is empty
        notAWholeNumber, // an advanced number field holds no whole number
        ready,
    };
    Kind kind = Kind::noRemote;
    QString fs;
    QString mountPoint;
    // The folder made on the engine host (fs "/") before the mount; empty for none.
    QString folderToMake;
    QString mountType;
    Json mountOpt;
    Json vfsOpt;
    QString invalidField; // for notAWholeNumber: "CacheMaxSize", "CacheMaxAge", …
    // The engine runs on this machine: its mount point is a folder here, which the
    // mount's checks can look at.
    bool onThisMachine = false;
};
