/*
 * Finds drives in one of two ways: by parsing the text of a local command, or by probing 26
 * letters through the engine. Both are coroutines, so the caller's event loop keeps running while
 * a process or an answer is awaited.
 */
#include "controller/drive_listing.h"

#include "controller/api_status_calls.h"

#ifdef Q_OS_WIN
#include <QProcess>

#include <QCoroProcess>
#endif

#include <stdexcept>

namespace driveListing
{

QCoro::Task<QList<WindowsDrive>> getDrives(bool embedded)
{
    if (embedded)
        co_return WindowsDrive::parseListing(co_await logicalDiskListing());
    QList<WindowsDrive> drives;
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        const QString name = QString(QLatin1Char(letter)) + QLatin1Char(':');
        const std::optional<DiskUsage> usage = co_await API::getDiskUsage(name);
        if (!usage)
            continue;
        WindowsDrive d { name, std::nullopt };
        // An answer without "Free" still shows that the drive exists, so it is listed with
        // freeSpace left at nullopt.
        if (auto it = usage->info.constFind(QStringLiteral("Free")); it != usage->info.cend())
            d.freeSpace = it.value();
        drives.append(d);
    }
    co_return drives;
}

QCoro::Task<QString> logicalDiskListing()
{
#ifdef Q_OS_WIN
    QProcess process;
    process.start(QStringLiteral("wmic"),
        { QStringLiteral("logicaldisk"), QStringLiteral("get"), QStringLiteral("caption"), QStringLiteral(","),
            QStringLiteral("freespace"), QStringLiteral("/format:csv") });
    if (!co_await qCoro(process).waitForStarted())
        throw std::runtime_error("wmic: " + process.errorString().toStdString());
    // -1 means no time limit; the output is read after this wait, when the process has finished
    // writing.
    co_await qCoro(process).waitForFinished(-1);
    co_return QString::fromLocal8Bit(process.readAllStandardOutput());
#else
    co_return QStringLiteral("Node,Caption,FreeSpace\n");
#endif
}

} // namespace driveListing
