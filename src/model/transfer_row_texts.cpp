#include "model/transfer_row_texts.h"

#include "util/engine_paths.h"

#include <QStringList>

#include <cmath>
#include <limits>

namespace transferRowTexts
{

namespace
{

bool isType(const QString &typeName, const char *name)
{
    return typeName == QLatin1String(name);
}

// The file's name relative to `folder` (removePrefix). The engine names a local job's files
// from the local root on ("tmp/src/a.bin" for the folder "/tmp/src"), which the folder's own
// text, joined to its root, does not begin; such a name is taken relative to the folder
// without its root too.
QString relativeName(const QString &folder, const QString &name)
{
    const QString relative = enginePaths::removePrefix(folder, name);
    if (relative != name)
        return relative;
    const qsizetype colon = folder.indexOf(QLatin1Char(':'));
    QString rest = colon < 0 ? folder : folder.mid(colon + 1);
    while (rest.startsWith(QLatin1Char('/')))
        rest.remove(0, 1);
    if (!rest.isEmpty() && name.size() > rest.size() && name.startsWith(rest)
        && name.at(rest.size()) == QLatin1Char('/'))
        return name.mid(rest.size() + 1);
    return name;
}

} // namespace

QString lastSegment(const QString &path)
{
    const qsizetype slash = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return slash < 0 ? path : path.mid(slash + 1);
}

QString withoutLeadingColon(const QString &text)
{
    return text.startsWith(QLatin1Char(':')) ? text.mid(1) : text;
}

QString srcRemotePath(const QString &typeName, const QString &source, bool isChild, const QString &fileName)
{
    const QString s = withoutLeadingColon(source);
    if (!isChild)
        return s;
    if (isType(typeName, "Upload"))
        return lastSegment(fileName);
    return relativeName(s, fileName);
}

QString dstRemotePath(const QString &typeName, const QString &destination, bool isChild, const QString &fileName)
{
    const QString d = withoutLeadingColon(destination);
    if (isType(typeName, "Download") || isType(typeName, "Rename"))
        return isChild ? lastSegment(d) : enginePaths::getParentPath(d);
    if (!isChild)
        return d;
    if (isType(typeName, "Delete"))
        return QStringLiteral("(Delete)");
    if (isType(typeName, "Copy") || isType(typeName, "Move") || isType(typeName, "Upload"))
        return QStringLiteral("(New)");
    return relativeName(d, fileName);
}

QString displaySpeed(double bytesPerSecond)
{
    const double speed = std::isfinite(bytesPerSecond) ? bytesPerSecond : 0.0;
    if (speed >= 1048576.0)
        return QString::number(speed / 1048576.0, 'f', 2) + QStringLiteral(" MB/s");
    if (speed >= 1024.0)
        return QString::number(speed / 1024.0, 'f', 2) + QStringLiteral(" kB/s");
    return QString::number(speed, 'f', 2) + QStringLiteral(" B/s");
}

QString clockText(qint64 seconds)
{
    const qint64 s = std::max<qint64>(seconds, 0);
    auto two = [](qint64 v) { return QString::number(v).rightJustified(2, QLatin1Char('0')); };
    return two(s / 3600) + QLatin1Char(':') + two(s / 60 % 60) + QLatin1Char(':') + two(s % 60);
}

std::optional<qint64> remainingSeconds(qint64 done, qint64 total, double speed)
{
    // The difference of two counts can itself leave 64 bits (a corrupt total).
    const double left = double(total) - double(done);
    if (left < 0 || !(speed > 0) || !std::isfinite(speed))
        return 0;
    const double seconds = std::floor(left / speed);
    // 2^63 is exactly representable; anything at or beyond it does not fit.
    if (!std::isfinite(seconds) || seconds >= 9223372036854775808.0)
        return std::nullopt;
    return qint64(seconds);
}

QString remainingTimeText(qint64 done, qint64 total, double speed)
{
    const std::optional<qint64> seconds = remainingSeconds(done, total, speed);
    return seconds ? clockText(*seconds) : QStringLiteral("--:--:--");
}

} // namespace transferRowTexts
