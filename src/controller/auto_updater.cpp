/*
 * Fetches a Sparkle appcast over https, picks the highest version in it and logs whether that is
 * above the running one. setAutoUpdater names the feed and starts the timer on the process-wide
 * instance; each tick reads the user's preference again and, if checks are on, starts
 * checkForUpdates without waiting for it. That coroutine downloads the body under a size and a
 * time limit, hands it to parseAppcast and keeps the result in m_lastFound, which updateAvailable
 * compares with m_currentVersion. A check that fails throws before m_lastFound is touched, so the
 * result of an earlier check stays.
 */
#include "controller/auto_updater.h"

#include "model/app_links.h"
#include "model/preference_keys.h"
#include "model/preferences.h"
#include "util/app_log.h"
#include "util/fire_and_forget.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QXmlStreamReader>

#include <QCoroNetworkReply>

#include <memory>
#include <stdexcept>

namespace
{

// 1048576 bytes: a feed of exactly this size passes, one byte more aborts the download.
constexpr qint64 kMaxFeedBytes = 1024 * 1024;
const QString kSparkleNamespace = QStringLiteral("http://www.andymatuschak.org/xml-namespaces/sparkle");

// Deleter for unique_ptr that leaves the deletion to the event loop, so an object can be released
// from inside one of its own signals.
struct DeleteLater {
    void operator()(QObject *object) const { object->deleteLater(); }
};

[[noreturn]] void failReading(const QString &text)
{
    throw std::runtime_error(text.toStdString());
}

struct ItemReading {
    QString title;
    QString version;
    QString shortVersion;
    QString url;
};

// Sparkle feeds carry the version either as an element of the item or as attributes of its
// enclosure; both are read, the element winning.
ItemReading readItem(QXmlStreamReader &xml)
{
    ItemReading item;
    QString enclosureVersion;
    QString enclosureShort;
    while (xml.readNextStartElement()) {
        // The namespace decides, not the prefix, so a feed may bind the Sparkle namespace to any
        // prefix.
        const bool sparkle = xml.namespaceUri() == kSparkleNamespace;
        const auto name = xml.name();
        if (!sparkle && name == QLatin1String("title")) {
            item.title = xml.readElementText().trimmed();
        } else if (sparkle && name == QLatin1String("version")) {
            item.version = xml.readElementText().trimmed();
        } else if (sparkle && name == QLatin1String("shortVersionString")) {
            item.shortVersion = xml.readElementText().trimmed();
        } else if (!sparkle && name == QLatin1String("enclosure")) {
            const auto attributes = xml.attributes();
            item.url = attributes.value(QLatin1String("url")).toString();
            enclosureVersion = attributes.value(kSparkleNamespace, QLatin1String("version")).toString();
            enclosureShort = attributes.value(kSparkleNamespace, QLatin1String("shortVersionString")).toString();
            xml.skipCurrentElement();
        } else {
            xml.skipCurrentElement();
        }
    }
    // The enclosure's values are held back until all children are read, so the element wins
    // whichever of the two comes first in the item.
    if (item.version.isEmpty())
        item.version = enclosureVersion;
    if (item.shortVersion.isEmpty())
        item.shortVersion = enclosureShort;
    return item;
}

} // namespace

AppcastItem parseAppcast(const QByteArray &feed)
{
    QXmlStreamReader xml(feed);
    std::optional<AppcastItem> newest;
    bool sawChannel = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("channel"))
            sawChannel = true;
        // A namespaced element that happens to be called "item" is not a release.
        if (xml.name() != QLatin1String("item") || !xml.namespaceUri().isEmpty())
            continue;
        const ItemReading reading = readItem(xml);
        // fromString reads leading numeric segments: "2.4.1" gives 2.4.1, while an empty text or
        // "beta" gives a null version and the item is passed over without failing the feed.
        const QVersionNumber version = QVersionNumber::fromString(reading.version);
        if (version.isNull())
            continue;
        // Segments compare as numbers, so 1.10 beats 1.9, and the order of items in the feed does
        // not matter. Of two items with equal versions the first one stays.
        if (!newest || version > newest->version) {
            AppcastItem item;
            item.title = reading.title;
            item.version = version;
            item.displayVersion = reading.shortVersion.isEmpty() ? reading.version : reading.shortVersion;
            item.downloadURL = QUrl(reading.url);
            newest = item;
        }
    }
    // Checked first, because broken XML also ends the loops above and may leave a half-read item
    // in newest.
    if (xml.hasError())
        failReading(QStringLiteral("The update feed is not readable XML: ") + xml.errorString());
    if (!sawChannel)
        failReading(QStringLiteral("The update feed is not an appcast"));
    if (!newest)
        failReading(QStringLiteral("The update feed names no version"));
    return *newest;
}

AutoUpdater &AutoUpdater::instance()
{
    static AutoUpdater *updater = new AutoUpdater; // lives as long as the process; its timer needs the loop
    return *updater;
}

AutoUpdater::AutoUpdater()
    : m_currentVersion(QCoreApplication::applicationVersion().isEmpty() ? QStringLiteral(TARNWICK_VERSION)
                                                                        : QCoreApplication::applicationVersion())
{
    connect(&m_schedule, &QTimer::timeout, this, &AutoUpdater::onScheduledCheck);
}

void AutoUpdater::setFeedURL(const QUrl &feed)
{
    m_feed = feed;
}

void AutoUpdater::setScheduledCheckInterval(int seconds)
{
    if (seconds <= 0) {
        m_schedule.stop();
        return;
    }
    // Starting a running timer restarts it. The first check comes one full interval after this
    // call, not at once.
    m_schedule.start(std::chrono::seconds(seconds));
}

void AutoUpdater::onScheduledCheck()
{
    // Picks up a change to the setting that another process wrote since the last tick.
    preferences().sync();
    if (!preferences()
             .value(PreferenceKeys::checkForUpdatesAutomatically, PreferenceDefaults::checkForUpdatesAutomatically)
             .toBool())
        return;
    fireAndForget(checkForUpdates(), QStringLiteral("Scheduled update check"));
}

QCoro::Task<> AutoUpdater::checkForUpdates()
{
    const QUrl feed = m_feed;
    if (feed.isEmpty())
        failReading(QStringLiteral("No update feed is set"));
    if (feed.scheme() != QLatin1String("https"))
        failReading(QStringLiteral("The update feed must be read over https: ") + feed.toDisplayString());

    QNetworkRequest request(feed);
    // The default client configuration verifies the peer against the system's authorities.
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
    if (!m_extraCa.isEmpty())
        tls.addCaCertificates(m_extraCa);
    request.setSslConfiguration(tls);
    // Redirects are followed, but not from https to http, which would undo the scheme check above.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setTransferTimeout(int(m_timeout.count()));
    request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("Tarnwick/") + m_currentVersion);

    // The coroutine resumes inside the reply's finished(): neither may be deleted there.
    std::unique_ptr<QNetworkAccessManager, DeleteLater> manager(new QNetworkAccessManager);
    // Declared after the manager and so released before it.
    std::unique_ptr<QNetworkReply, DeleteLater> reply(manager->get(request));
    QNetworkReply *raw = reply.get();
    // Shared with the lambda, which sets it before aborting, so that the code after the wait can
    // tell this abort from a network failure.
    auto tooLarge = std::make_shared<bool>(false);
    connect(raw, &QNetworkReply::downloadProgress, raw, [raw, tooLarge](qint64 received, qint64) {
        if (received > kMaxFeedBytes) {
            *tooLarge = true;
            raw->abort();
        }
    });
    co_await qCoro(raw).waitForFinished();
    // Must come before the error check: abort() also sets an error on the reply, and the user
    // would read about a cancelled operation instead of the size.
    if (*tooLarge)
        failReading(QStringLiteral("The update feed is larger than 1 MB"));
    if (raw->error() != QNetworkReply::NoError)
        failReading(QStringLiteral("Failed to read the update feed: ") + raw->errorString());
    const int status = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Qt already reports 4xx and 5xx as errors above; this catches the remaining answers without a
    // feed, such as 204.
    if (status != 200)
        failReading(QStringLiteral("Failed to read the update feed. Status Code: %1").arg(status));
    const QByteArray body = raw->readAll();

    const AppcastItem newest = parseAppcast(body);
    m_lastFound = newest;
    if (updateAvailable())
        appLogInfo(
            QStringLiteral("Update available: Tarnwick %1 (running %2)").arg(newest.displayVersion, m_currentVersion));
    else
        appLogInfo(QStringLiteral("No update available: Tarnwick %1 is the newest").arg(m_currentVersion));
}

bool AutoUpdater::updateAvailable() const
{
    // False until a check has succeeded. Equal versions are no update: with 2.4.1 running, 2.4.1
    // gives false and 2.4.2 gives true.
    return m_lastFound && m_lastFound->version > QVersionNumber::fromString(m_currentVersion);
}

void setAutoUpdater(int windowId)
{
    if (windowId != 0)
        return;
    const QString feed = AppLinks::updateFeedUrl();
    if (feed.isEmpty()) {
        appLogInfo(QStringLiteral("No update feed in this build"));
        return;
    }
    AutoUpdater::instance().setFeedURL(QUrl(feed));
    // 86400 seconds are 24 hours of 3600 seconds.
    AutoUpdater::instance().setScheduledCheckInterval(86400);
}
