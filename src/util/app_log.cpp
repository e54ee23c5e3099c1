#include "util/app_log.h"

#include <stdexcept>

void AppLogger::write(const QString &level, const QString &message)
{
    AppLogEntry entry{level, message, QDateTime::currentDateTime()};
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
    static const QStringList levels{QStringLiteral("debug"),   QStringLiteral("info"),
                                    QStringLiteral("warning"), QStringLiteral("error"),
                                    QStringLiteral("verbose"), QStringLiteral("critical")};
    if (!levels.contains(level))
        throw std::invalid_argument(("Invalid log level: " + level).toStdString());
    appLogger().write(level, message);
}

void appLogDebug(const QString &message) { appLog(QStringLiteral("debug"), message); }
void appLogInfo(const QString &message) { appLog(QStringLiteral("info"), message); }
void appLogWarning(const QString &message) { appLog(QStringLiteral("warning"), message); }
void appLogError(const QString &message) { appLog(QStringLiteral("error"), message); }
