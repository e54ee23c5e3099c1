#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <QUrl>

#include <QCoroTask>

// Reads the maker's update feed and says in the application log what it found. It downloads
// and runs nothing. Only the main window's process names a feed.
class AutoUpdater : public QObject {
    Q_OBJECT
public:
    static AutoUpdater &instance();

    void setFeedURL(const QUrl &feed);
    QUrl feedURL() const { return m_feed; }
    // Checks on this schedule while automatic checks are switched on in the settings;
    // 0 stops the schedule.
    void setScheduledCheckInterval(int seconds);

    // Reads the feed once. Fails with std::runtime_error when no feed is set, the feed is not
    // https, the peer's certificate does not check out, or the feed cannot be read.
    QCoro::Task<> checkForUpdates();

private:
    AutoUpdater();

    QUrl m_feed;
    QTimer m_schedule;
};
