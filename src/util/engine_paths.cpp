/*
 * Converts a remote and a path into the strings the engine takes, and does the slash handling this
 * needs. Of the two conversions, getFsPath asks isLocalFs whether the remote is local, while
 * makeFsString goes by the caller's list of roots, so the two can judge the same name differently.
 * The path helpers work on text alone and never look at the disk.
 */
#include "util/engine_paths.h"

#include <QStandardPaths>
#include <QtGlobal>

namespace enginePaths
{

bool isLocalFs(const std::optional<QString> &remote)
{
    if (!remote)
        return false;
    // A drive root is told by its length and last two characters: "C:/" passes, "C:" and
    // "gdrive:/" do not.
    return *remote == QLatin1String("/") || (remote->size() == 3 && remote->mid(1) == QLatin1String(":/"));
}

std::pair<QString, QString> getFsPath(const QString &remote, const QString &path, const QString &engineOs)
{
    const bool windows = engineOs == QLatin1String("windows");
    QString fs = remote;
    QString rest = path;
    const bool local = isLocalFs(remote);
    // A drive named in the path wins over the remote: "/" with "D:/Music/a" gives "D:/" and
    // "Music/a".
    if (local && windows && rest.size() > 2 && rest.at(1) == QLatin1Char(':') && rest.at(2) == QLatin1Char('/')) {
        fs = rest.left(3);
        rest = rest.mid(3);
    } else if (!local && !fs.endsWith(QLatin1Char(':'))) {
        fs += QLatin1Char(':');
    }
    if (rest.startsWith(QLatin1Char('/')))
        rest.remove(0, 1);
    return { fs, rest };
}

std::pair<QString, bool> makeFsString(
    const QString &remote, const QString &path, const QString &engineOs, const QStringList &localRoots)
{
    if (!localRoots.contains(remote)) {
        // Saved jobs name a remote's folder from the remote's root as the explorer lists it
        // ("/Photos"); on SFTP and the like "remote:/Photos" would be the server's own root.
        return { remote + QLatin1Char(':') + removeLeadingSlashes(path), false };
    }
    if (engineOs == QLatin1String("windows")) {
        QString root = remote;
        // "C:/" is cut to "C", so "/Users/me" gives "C:/Users/me": the slash after the colon comes
        // from the path.
        root.remove(QStringLiteral(":/"));
        return { root + QLatin1Char(':') + path, true };
    }
    // The root "/" adds nothing, or "/home" would become "//home".
    const QString root = remote == QLatin1String("/") ? QString() : remote;
    return { root + path, true };
}

bool isAtOrBelow(const QString &path, const QString &ancestor)
{
    return path == ancestor || isBelow(path, ancestor);
}

bool isBelow(const QString &path, const QString &ancestor)
{
    // Rules out equal paths and also keeps the index in the last test within the path.
    if (path.size() <= ancestor.size())
        return false;
    if (ancestor.isEmpty())
        return true;
    // The slash makes the match end at a whole segment: "a/bc" is not below "a/b".
    return path.startsWith(ancestor) && path[ancestor.size()] == QLatin1Char('/');
}

QString getParentPath(const QString &path)
{
    // POSIX dirname: trailing slashes go, then the last component; "/" and "." count as none.
    QString p = path;
    while (p.size() > 1 && p.endsWith(QLatin1Char('/')))
        p.chop(1);
    const qsizetype slash = p.lastIndexOf(QLatin1Char('/'));
    QString parent;
    if (slash < 0)
        parent = QStringLiteral(".");
    else if (slash == 0)
        parent = QStringLiteral("/");
    else {
        parent = p.left(slash);
        while (parent.size() > 1 && parent.endsWith(QLatin1Char('/')))
            parent.chop(1);
    }
    // A top-level item has no parent to name: "/a" and "a" both give an empty string, while "a/b/"
    // gives "a".
    if (parent == QLatin1String("/") || parent == QLatin1String("."))
        return {};
    return parent;
}

QString removePrefix(const QString &prefix, const QString &name)
{
    // Only the part after the first colon is compared: "gdrive:docs" takes "docs/a.txt" to
    // "a.txt".
    const qsizetype colon = prefix.indexOf(QLatin1Char(':'));
    const QString rest = colon < 0 ? prefix : prefix.mid(colon + 1);
    if (!name.startsWith(rest))
        return name;
    QString out = name.mid(rest.size());
    if (out.startsWith(QLatin1Char('/')))
        out.remove(0, 1);
    return out;
}

QString removeLeadingSlashes(const QString &path)
{
    qsizetype from = 0;
    while (from < path.size() && path.at(from) == QLatin1Char('/'))
        ++from;
    return path.mid(from);
}

QString addLeadingSlash(const QString &path)
{
    return path.startsWith(QLatin1Char('/')) ? path : QLatin1Char('/') + path;
}

QString deleteColonInString(const QString &text)
{
    return text.endsWith(QLatin1Char(':')) ? text.chopped(1) : text;
}

QString getDefaultLogFolderPath()
{
#ifdef Q_OS_WIN
    return QStringLiteral("C:\\Users\\") + qEnvironmentVariable("USERNAME") + QStringLiteral("\\Documents");
#else
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
#endif
}

} // namespace enginePaths
