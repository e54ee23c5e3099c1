#include "model/windows_drive.h"

#include "controller/api_status_calls.h"

#include <QStringList>

#ifdef Q_OS_WIN
#include <QCoroProcess>
#include <QProcess>
#endif

#include <stdexcept>

QString WindowsDrive::toString() const
{
    return QStringLiteral("DriveLetter: ") + drive + QStringLiteral(", FreeSpace: ")
        + (freeSpace ? QString::number(*freeSpace) : QStringLiteral("null"));
}

WindowsDrive WindowsDrive::parse(const QString &line)
{
    const QStringList fields = line.split(QLatin1Char(','));
    WindowsDrive d;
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
    for (qsizetype i = 1; i < lines.size(); ++i)
        drives.append(parse(lines.at(i)));
    return drives;
}

QCoro::Task<QList<WindowsDrive>> WindowsDrive::getDrives(bool embedded)
{
    if (embedded)
        co_return parseListing(co_await windowsSystem::logicalDiskListing());
    QList<WindowsDrive> drives;
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        const QString name = QString(QLatin1Char(letter)) + QLatin1Char(':');
        const std::optional<DiskUsage> usage = co_await API::getDiskUsage(name);
        if (!usage)
            continue;
        WindowsDrive d { name, std::nullopt };
        if (auto it = usage->info.constFind(QStringLiteral("Free")); it != usage->info.cend())
            d.freeSpace = it.value();
        drives.append(d);
    }
    co_return drives;
}

namespace windowsSystem
{

QCoro::Task<QString> logicalDiskListing()
{
#ifdef Q_OS_WIN
    QProcess process;
    process.start(QStringLiteral("wmic"),
        { QStringLiteral("logicaldisk"), QStringLiteral("get"), QStringLiteral("caption"), QStringLiteral(","),
            QStringLiteral("freespace"), QStringLiteral("/format:csv") });
    if (!co_await qCoro(process).waitForStarted())
        throw std::runtime_error("wmic: " + process.errorString().toStdString());
    co_await qCoro(process).waitForFinished(-1);
    co_return QString::fromLocal8Bit(process.readAllStandardOutput());
#else
    co_return QStringLiteral("Node,Caption,FreeSpace\n");
#endif
}

} // namespace windowsSystem
