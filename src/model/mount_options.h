#pragma once

#include "util/json_fwd.h"

#include <QString>
#include <QStringList>

// The engine's mount defaults ("options/get" section "mount"). The edit field holds the
// text the mount dialog edits; a copy starts it again from the value.
struct MountOption {
    bool allowOther = false;
    QString volumeName;
    bool networkMode = false;
    QString volumeNameController;

    static MountOption decode(const Json &object); // throws DecodeError
    MountOption copy() const;
};

// The engine's file-system-cache defaults ("options/get" section "vfs"). Integers must
// be JSON integers: durations are nanoseconds, sizes bytes (-1: no limit).
struct VFSOption {
    bool readOnly = false;
    qint64 dirCacheTime = 0;
    QString cacheMode;
    qint64 cacheMaxAge = 0;
    qint64 cacheMaxSize = 0;
    qint64 dirPerms = 0;
    qint64 filePerms = 0;
    QString cacheMaxAgeController;
    QString cacheMaxSizeController;
    QString dirCacheTimeController;
    QString dirPermsController;
    QString filePermsController;

    static VFSOption decode(const Json &object); // throws DecodeError
    VFSOption copy() const;
    // 0 "off", 1 "minimal", 2 "writes", 3 "full", another integer or no string "writes";
    // a string is kept as it is.
    static QString cacheModeFrom(const Json &value);
};

// The whole set of defaults of the selected engine, with the mount types it offers and
// the choices the mount dialog makes on its own copy.
struct MountOptions {
    MountOption mount;
    VFSOption vfs;
    QStringList mountTypes;
    QString mountType;
    QStringList cacheModes = defaultCacheModes();
    QString cacheMode;

    // Reads "mount", "vfs" and "mountTypes" of the merged options/get and mount/types map.
    static MountOptions decode(const Json &object); // throws DecodeError
    static std::optional<MountOptions> fromJson(const Json &object, QString *error = nullptr);
    // The same map with every value that the defaults read and that is missing or of the
    // wrong kind replaced by the engine's documented default (another engine, or an older
    // one, may leave a block out); `replaced` names them ("mount.AllowOther"). A map that is
    // no object stays as it is.
    static Json withEngineDefaults(const Json &object, QStringList *replaced);
    // Deep copy; the choices and the typed texts of the source are not carried over.
    MountOptions copy() const;
    static QStringList defaultCacheModes();
};
