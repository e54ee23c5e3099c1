#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QSslCertificate>
#include <QString>
#include <QTimer>
#include <QUrl>
#include <QVersionNumber>

#include <QCoroTask>

#include <chrono>
#include <optional>

// One release the update feed offers.
struct AppcastItem {
    QString title;
    QVersionNumber version;
    QString displayVersion; // what the feed shows the user ("shortVersionString"), else the version
    QUrl downloadURL;
};

// The newest release of an appcast (RSS with Sparkle's version attributes). Throws
// std::runtime_error when the text is not such a feed or names no usable version.
AppcastItem parseAppcast(const QByteArray &feed);

// Reads the maker's update feed and says in the application log what it found. It downloads
// and runs nothing. Only the main window's process names a feed.
class AutoUpdater : public QObject
{
    Q_OBJECT
public:
    static AutoUpdater &instance();

    void setFeedURL(const QUrl &feed);
    QUrl feedURL() const { return m_feed; }
    // Checks on this schedule while "qelto.checkForUpdatesAutomatically" is on; 0 stops it.
    void setScheduledCheckInterval(int seconds);
    bool isScheduled() const { return m_schedule.isActive(); }

    // Reads the feed once and logs the outcome. Fails with std::runtime_error when no feed is
    // set, the feed is not https, the peer's certificate does not check out, or the feed cannot
    // be read or understood.
    QCoro::Task<> checkForUpdates();

    // What the last successful check found.
    std::optional<AppcastItem> lastFound() const { return m_lastFound; }
    // Whether the last successful check found a release newer than the one running.
    bool updateAvailable() const;

    // Tests trust their own certificate authority and run against their own version.
    void setExtraCaCertificatesForTesting(const QList<QSslCertificate> &certificates) { m_extraCa = certificates; }
    void setCurrentVersionForTesting(const QString &version) { m_currentVersion = version; }
    void setTimeoutForTesting(std::chrono::milliseconds timeout) { m_timeout = timeout; }

private:
    AutoUpdater();
    void onScheduledCheck();

    QUrl m_feed;
    QTimer m_schedule;
    QList<QSslCertificate> m_extraCa;
    QString m_currentVersion;
    std::chrono::milliseconds m_timeout { 30000 };
    std::optional<AppcastItem> m_lastFound;
};

// The start-up step of the main window: the maker's feed, checked once a day. A build that
// names no maker's site sets nothing and says so in the log.
void setAutoUpdater(int windowId);
