#include "util/app_log.h"

#include <QLoggingCategory>

#include <stdexcept>

// The same lines on the process's standard error, through Qt's logging: warnings and
// errors by default, more with QT_LOGGING_RULES="tarnwick.info=true" (or .debug).
Q_LOGGING_CATEGORY(lcTarnwick, "tarnwick", QtWarningMsg)

static void mirror(const QString &level, const QString &message)
{
    if (level == QLatin1String("debug") || level == QLatin1String("verbose"))
        qCDebug(lcTarnwick).noquote() << message;
    else if (level == QLatin1String("info"))
        qCInfo(lcTarnwick).noquote() << message;
    else if (level == QLatin1String("warning"))
        qCWarning(lcTarnwick).noquote() << message;
    else
        qCCritical(lcTarnwick).noquote() << message;
}

namespace
{

// The local time of a line. QDateTime::currentDateTime() has the C library look at the
// time zone each time (a stat of /etc/localtime on Linux), which cost the job watcher's
// debug lines more than the rest of their work at a thousand jobs. The zone's offset is
// taken again at each new minute, where every change of a zone's offset falls.
QDateTime localNow()
{
    thread_local qint64 offsetValidUntil = 0;
    thread_local int offsetSeconds = 0;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (now >= offsetValidUntil) {
        offsetSeconds = QDateTime::fromMSecsSinceEpoch(now).offsetFromUtc();
        offsetValidUntil = (now / 60000 + 1) * 60000;
    }
    return QDateTime::fromMSecsSinceEpoch(now, Qt::OffsetFromUTC, offsetSeconds);
}

} // namespace

void AppLogger::write(const QString &level, const QString &message)
{
    AppLogEntry entry { level, message, localNow() };
    if (m_history.size() >= kHistorySize)
        m_history.removeFirst();
    m_history.append(entry);
    Q_EMIT entryAdded(entry);
}

AppLogger &appLogger()
{
    static AppLogger *instance = new AppLogger;
    return *instance;
}

void appLog(const QString &level, const QString &message)
{
    static const QStringList levels { QStringLiteral("debug"), QStringLiteral("info"), QStringLiteral("warning"),
        QStringLiteral("error"), QStringLiteral("verbose"), QStringLiteral("critical") };
    if (!levels.contains(level))
        throw std::invalid_argument(("Invalid log level: " + level).toStdString());
    appLogger().write(level, message);
    mirror(level, message);
}

QString appLogList(const QStringList &items)
{
    return QLatin1Char('[') + items.join(QStringLiteral(", ")) + QLatin1Char(']');
}

void appLogDebug(const QString &message)
{
    appLog(QStringLiteral("debug"), message);
}
void appLogInfo(const QString &message)
{
    appLog(QStringLiteral("info"), message);
}
void appLogWarning(const QString &message)
{
    appLog(QStringLiteral("warning"), message);
}
void appLogError(const QString &message)
{
    appLog(QStringLiteral("error"), message);
}
