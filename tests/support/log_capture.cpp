/*
 * Listens to the application logger's entryAdded() signal and keeps a copy of each entry, from
 * which the queries pick texts. Entries logged before construction are missing, and the connection
 * ends with this object.
 */
#include "support/log_capture.h"

#include "util/app_log.h"

LogCapture::LogCapture()
{
    connect(&appLogger(), &AppLogger::entryAdded, this, [this](const AppLogEntry &e) { m_entries.append(e); });
}

QStringList LogCapture::messages() const
{
    QStringList out;
    for (const auto &e : m_entries)
        out.append(e.message);
    return out;
}

QStringList LogCapture::messages(const QString &level) const
{
    QStringList out;
    for (const auto &e : m_entries)
        if (e.level == level)
            out.append(e.message);
    return out;
}

bool LogCapture::mentions(const QString &needle) const
{
    for (const auto &e : m_entries)
        if (e.message.contains(needle))
            return true;
    return false;
}
