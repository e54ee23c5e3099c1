#pragma once

#include "util/app_log.h"

#include <QList>
#include <QObject>
#include <QStringList>

// Records the application-log entries written while it lives.
class LogCapture : public QObject
{
    Q_OBJECT
public:
    LogCapture();

    QList<AppLogEntry> entries() const { return m_entries; }
    QStringList messages() const;
    QStringList messages(const QString &level) const;
    bool contains(const QString &message) const { return messages().contains(message); }
    // True when any entry contains `needle` anywhere in its text.
    bool mentions(const QString &needle) const;
    void clear() { m_entries.clear(); }

private:
    QList<AppLogEntry> m_entries;
};
