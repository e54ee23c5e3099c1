/*
 * Splits a job's side into a tab and a folder by trying its possible forms in a fixed order. The
 * drive test has to precede the search for a colon, or "C:/data" on a Windows engine would become
 * a remote named "C".
 */
#include "controller/job_tab_target.h"

#include "util/engine_paths.h"

namespace
{

QString cleanFolder(QString path)
{
    // Backslashes are turned first, so that the loops below strip them too.
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    while (path.startsWith(QLatin1Char('/')))
        path.remove(0, 1);
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

bool startsWithDrive(const QString &text)
{
    return text.size() >= 3 && text.at(0).isLetter() && text.at(1) == QLatin1Char(':')
        && (text.at(2) == QLatin1Char('/') || text.at(2) == QLatin1Char('\\'));
}

} // namespace

JobTabTarget jobTabTarget(const QString &side, bool windowsEngine)
{
    if (side.isEmpty() || enginePaths::isLocalFs(side))
        return { side, QString() };
    // "c:\data\" gives the tab "C:/" and the folder "data".
    if (windowsEngine && startsWithDrive(side))
        return { side.left(2).toUpper() + QLatin1Char('/'), cleanFolder(side.mid(3)) };
    if (side.startsWith(QLatin1Char('/')))
        return { QStringLiteral("/"), cleanFolder(side) };
    const qsizetype colon = side.indexOf(QLatin1Char(':'));
    // A leading ":" names an on-the-fly backend (":s3:bucket"), not a configured remote.
    if (colon <= 0)
        return { side, QString() };
    return { side.left(colon), cleanFolder(side.mid(colon + 1)) };
}
