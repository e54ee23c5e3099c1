/*
 * Turns paths dropped from the desktop into the explorer's file items. locate splits a native path
 * into root, parent folder and name, and entriesFor builds one item per path under a shared parent
 * item. Size and time come from the drop when it carries them, otherwise from the disk. Paths that
 * have no usable root or no name are left out.
 */
#include "model/desktop_drop.h"

#include <QFileInfo>
#include <QTimeZone>

#include <chrono>
#include <filesystem>
#include <system_error>

namespace desktopDrop
{

namespace
{

#ifdef Q_OS_WIN
// "C:\" (or "C:/") at the start of a path: the drive letter, a colon and a separator.
bool hasDriveRoot(const QString &path)
{
    // The length is checked first so that the three index reads stay in range. "C:file", relative
    // to the drive's current folder, does not pass.
    return path.size() >= 3 && path[0].isLetter() && path[1] == QLatin1Char(':')
        && (path[2] == QLatin1Char('\\') || path[2] == QLatin1Char('/'));
}
#endif

// The modification time with its microseconds, which QFileInfo drops.
std::optional<std::pair<QDateTime, int>> fileModified(const QString &path)
{
    // With the error code, a missing or unreadable file gives nullopt where the other overload
    // would throw.
    std::error_code error;
    const auto stamp = std::filesystem::last_write_time(std::filesystem::path(path.toStdU16String()), error);
    if (error)
        return std::nullopt;
    // The file clock's epoch differs between platforms, so the stamp is converted to system time
    // before counting from 1970.
    const auto system = std::chrono::file_clock::to_sys(stamp);
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(system.time_since_epoch()).count();
    // Rounds down also before 1970, which keeps the rest within 0 to 999: -1 microsecond gives -1
    // millisecond and a rest of 999, where plain division would give 0 and -1.
    const qint64 millis = micros >= 0 ? micros / 1000 : (micros - 999) / 1000;
    const int rest = int(micros - millis * 1000);
    return std::pair { QDateTime::fromMSecsSinceEpoch(millis).toLocalTime(), rest };
}

} // namespace

std::optional<Location> locate(const QString &nativePath)
{
#ifdef Q_OS_WIN
    // Network paths such as "\\server\share" have no drive root and are refused here.
    if (!hasDriveRoot(nativePath))
        return std::nullopt;
    // The root prefix is the letter, the colon and the separator; inside it "\" is "/".
    QString rest = nativePath.mid(3);
    rest.replace(QLatin1Char('\\'), QLatin1Char('/'));
    Location location;
    // "C:\docs\a.txt" gives the remote "C:/", the parent path "docs" and the name "a.txt".
    location.remote = nativePath.left(2) + QLatin1Char('/');
    const qsizetype slash = rest.lastIndexOf(QLatin1Char('/'));
    location.name = slash < 0 ? rest : rest.mid(slash + 1);
    location.parentPath = slash < 0 ? QString() : rest.left(slash);
    return location;
#else
    if (!nativePath.startsWith(QLatin1Char('/')))
        return std::nullopt;
    const QString rest = nativePath.mid(1);
    Location location;
    // "/home/docs/a.txt" gives the remote "/", the parent path "home/docs" and the name "a.txt";
    // for "/a.txt" the parent path is empty.
    location.remote = QStringLiteral("/");
    const qsizetype slash = rest.lastIndexOf(QLatin1Char('/'));
    location.name = slash < 0 ? rest : rest.mid(slash + 1);
    location.parentPath = slash < 0 ? QString() : rest.left(slash);
    return location;
#endif
}

QString formatModTime(const QDateTime &localTime, int microseconds)
{
    QString text = localTime.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    // The digits continue the milliseconds, so they are padded to three: 123 ms and 45 µs end in
    // ".123045". A rest of zero adds nothing.
    if (microseconds > 0)
        text += QStringLiteral("%1").arg(microseconds, 3, 10, QLatin1Char('0'));
    return text;
}

FileItemList entriesFor(const QList<DroppedPath> &paths)
{
    FileItemList entries;
    FileItemPtr parent;
    QString remote;
    for (const DroppedPath &dropped : paths) {
        // A drop may end in a separator ("C:\folder\"); the name is the last segment.
        QString path = dropped.path;
        // A lone "/" is kept, but its name is empty and it is skipped below. "C:\" shrinks to
        // "C:", which locate refuses, so a whole drive yields no item either.
        while (path.size() > 1 && (path.endsWith(QLatin1Char('/')) || path.endsWith(QLatin1Char('\\'))))
            path.chop(1);
        const std::optional<Location> location = locate(path);
        if (!location || location->name.isEmpty())
            continue;
        // The first usable path sets the parent and remote for the whole list. Later paths add
        // only their names, so all paths of one call have to lie in the same folder.
        if (!parent) {
            remote = location->remote;
            parent = FileItem::create(
                std::nullopt, true, QString(), QString(), QString(), location->parentPath, -1, remote);
        }
        const QFileInfo info(path); // follows links
        const bool isDir = info.isDir();
        QString modTime;
        qint64 size = 0;
        // Folders keep an empty time and size 0.
        if (!isDir) {
            if (dropped.modified) {
                modTime = formatModTime(dropped.modified->toLocalTime());
            } else if (const auto modified = fileModified(path)) {
                modTime = formatModTime(modified->first, modified->second);
            }
            size = dropped.size ? *dropped.size : info.size();
        }
        // Entries of a path inside a root carry no leading "/" in their Path.
        const QString itemPath
            = parent->Path.isEmpty() ? location->name : parent->Path + QLatin1Char('/') + location->name;
        entries.append(
            FileItem::create(itemPath, isDir, QString(), modTime, location->name, itemPath, size, remote, parent));
    }
    return entries;
}

FileItemList entriesFor(const QStringList &paths)
{
    QList<DroppedPath> dropped;
    dropped.reserve(paths.size());
    // Without a size or time of their own, these paths have both read from the disk.
    for (const QString &path : paths)
        dropped.append(DroppedPath { path, std::nullopt, std::nullopt });
    return entriesFor(dropped);
}

} // namespace desktopDrop
