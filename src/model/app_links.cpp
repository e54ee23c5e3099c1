/*
 * Supplies the addresses from fixed strings and from build settings. Those below the maker's site
 * are joined in one helper, which keeps an unset site from yielding half an address.
 */
#include "model/app_links.h"

namespace
{
QString withoutTrailingSlash(QString address)
{
    // A loop, since the setting may end in several slashes; each path appended later brings its
    // own leading one.
    while (address.endsWith(QLatin1Char('/')))
        address.chop(1);
    return address;
}

QString underMaker(const QString &path)
{
    const QString site = AppLinks::makerWebSite();
    // Without this test an empty site would give a bare "/src/eula.html", which callers could not
    // tell from an address.
    return site.isEmpty() ? QString() : site + path;
}
} // namespace

namespace AppLinks
{

QString makerWebSite()
{
    return withoutTrailingSlash(QStringLiteral(TARNWICK_WEBSITE_URL));
}

QString feedbackMailAddress()
{
    return QStringLiteral(TARNWICK_FEEDBACK_MAIL);
}

QString engineWebSite()
{
    return QStringLiteral("https://rclone.org");
}

QString updateFeedUrl()
{
    return underMaker(QStringLiteral("/appcast/appcast-win.xml"));
}

QString eulaUrl()
{
    return underMaker(QStringLiteral("/src/eula.html"));
}

QString engineDownloadsUrl()
{
    return engineWebSite() + QStringLiteral("/downloads/");
}

QString engineLicenceAuthorUrl()
{
    return QStringLiteral("https://www.craig-wood.com/nick/");
}

QString toolkitDocumentationUrl()
{
    return QStringLiteral("https://doc.qt.io");
}

QString toolkitLicenceUrl()
{
    return QStringLiteral("https://github.com/qt/qtbase/blob/dev/LICENSES/LGPL-3.0-only.txt");
}

} // namespace AppLinks
