/*
 * Reads a comma-separated drive listing into drive records and writes a record as text.
 */
#include "model/windows_drive.h"

#include <QStringList>

QString WindowsDrive::toString() const
{
    return QStringLiteral("DriveLetter: ") + drive + QStringLiteral(", FreeSpace: ")
        + (freeSpace ? QString::number(*freeSpace) : QStringLiteral("null"));
}

WindowsDrive WindowsDrive::parse(const QString &line)
{
    const QStringList fields = line.split(QLatin1Char(','));
    WindowsDrive d;
    // value() gives an empty string past the end of the list; an empty third field then fails the
    // number conversion and leaves freeSpace unset.
    d.drive = fields.value(1).trimmed();
    bool ok = false;
    const qint64 free = fields.value(2).trimmed().toLongLong(&ok);
    if (ok)
        d.freeSpace = free;
    return d;
}

QList<WindowsDrive> WindowsDrive::parseListing(const QString &output)
{
    QStringList lines;
    for (const QString &raw : output.split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        if (!line.isEmpty())
            lines.append(line);
    }
    QList<WindowsDrive> drives;
    // Blank lines are already gone, so index 0 is the header even if the output began with empty
    // lines.
    for (qsizetype i = 1; i < lines.size(); ++i)
        drives.append(parse(lines.at(i)));
    return drives;
}
