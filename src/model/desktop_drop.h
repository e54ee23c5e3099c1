#pragma once

#include "model/file_item.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

// Paths dragged in from the desktop of the machine Tarnwick runs on, turned into explorer
// entries of the local file system. On Windows a path "C:\Users\me\a.txt" lies on the
// drive "C:/" at "Users/me/a.txt"; elsewhere "/home/me/a.txt" lies on "/" at "home/me/a.txt".
namespace desktopDrop
{

// Where a dropped path lies: its local root, its folder inside that root, and its name.
struct Location {
    QString remote; // "C:/" or "/"
    QString parentPath; // no leading "/"; empty for a path directly in the root
    QString name;
    friend bool operator==(const Location &, const Location &) = default;
};

// Text only, no file system access. A path that is not absolute on this machine gives none.
std::optional<Location> locate(const QString &nativePath);

// A modification time as the entries carry it: local "yyyy-MM-dd HH:mm:ss.zzz", with three
// more digits of microseconds when they are not zero.
QString formatModTime(const QDateTime &localTime, int microseconds = 0);

// What the drop may say about one path (the platform sometimes knows it).
struct DroppedPath {
    QString path;
    std::optional<QDateTime> modified;
    std::optional<qint64> size;
};

// The entries of a drop: the first path gives the root and the parent entry (`IsDir`, empty
// Name, Path the parent path, Size -1); every path gives an entry on that root with the
// parent entry as Parent, `IsDir` from the file system (links followed), `ModTime` and
// `Size` from the drop or the file (a folder: empty and 0), `Path` and `ID` the parent path,
// "/" and the name (the name alone in the root), no MimeType. Paths that are not absolute
// are left out; an empty list when none is.
FileItemList entriesFor(const QList<DroppedPath> &paths);
FileItemList entriesFor(const QStringList &paths);

} // namespace desktopDrop
