#pragma once

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

// The developer-facing trace of one window process: every part writes through
// appLog(), and the in-application log viewer reads the newest entries from here.
struct AppLogEntry {
    QString level;
    QString message;
    QDateTime time;
};

class AppLogger : public QObject
{
    Q_OBJECT
public:
    static constexpr int kHistorySize = 1000;

    void write(const QString &level, const QString &message);
    // Oldest first; at most kHistorySize entries.
    QList<AppLogEntry> history() const { return m_history; }
    void clearHistory() { m_history.clear(); }

Q_SIGNALS:
    void entryAdded(const AppLogEntry &entry);

private:
    QList<AppLogEntry> m_history;
};

// The log of this process, created on first use and never destroyed: logging may run
// during exit.
AppLogger &appLogger();

// Throws std::invalid_argument("Invalid log level: <level>") for a name other than
// debug, info, warning, error, verbose or critical; nothing is logged then.
void appLog(const QString &level, const QString &message);
void appLogDebug(const QString &message);
void appLogInfo(const QString &message);
void appLogWarning(const QString &message);
void appLogError(const QString &message);
// A list as log lines write it: "[a, b]".
QString appLogList(const QStringList &items);
