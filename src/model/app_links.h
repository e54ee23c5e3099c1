#pragma once

#include <QString>

// The web addresses the application opens or reads. The maker's own addresses are build
// settings (TARNWICK_WEBSITE_URL, TARNWICK_FEEDBACK_MAIL): a build without them opens and
// reads nothing of the maker's.
namespace AppLinks
{

QString makerWebSite(); // without a trailing "/"; empty when the build names none
QString feedbackMailAddress(); // empty when the build names none
QString engineWebSite(); // the engine's home, "https://rclone.org"

// "<maker>/appcast/appcast-win.xml", or empty without a maker's site.
QString updateFeedUrl();
// "<maker>/src/eula.html", or empty without a maker's site.
QString eulaUrl();
// "<engine>/downloads/".
QString engineDownloadsUrl();
// The page named in the opening line of the engine's licence (its author's home page).
QString engineLicenceAuthorUrl();
// The toolkit's documentation site and its licence file in the toolkit's public repository.
QString toolkitDocumentationUrl();
QString toolkitLicenceUrl();

} // namespace AppLinks
