/*
 * Ends a pending sign-in by asking the engine first and falling back to a local GET. The reply
 * from configOAuthStop() decides whether the fallback is needed, and the loopback test decides
 * whether it may be sent.
 */
#include "controller/remote_authorisation.h"

#include "controller/api_status_calls.h"
#include "util/fire_and_forget.h"
#include "util/json.h"

#include <QHostAddress>
#include <QUrl>

bool engineRunsOnThisMachine(const std::optional<ConnectionInfo> &connection)
{
    if (!connection)
        return false;
    if (connection->isInternal())
        return true;
    // Without a scheme, "localhost:5572" parses to an empty host, so the result is false.
    const QString host = QUrl(connection->remoteAddress()).host();
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

QCoro::Task<AuthorisationCancel> cancelPendingAuthorisation(std::optional<ConnectionInfo> connection)
{
    // Status 500 returns stoppedByEngine; 404 or outcome `error` goes on to the fallback.
    const API::EngineReply reply = co_await API::configOAuthStop();
    // Any answer but "no such method" comes from an engine that manages its authorisations
    // itself; an error answer there means that none was waiting any more.
    if (!(reply.outcome == API::EngineReply::Outcome::status && reply.status == 404)
        && reply.outcome != API::EngineReply::Outcome::error)
        co_return AuthorisationCancel::stoppedByEngine;
    if (!engineRunsOnThisMachine(connection))
        co_return AuthorisationCancel::finishOnEngineComputer;
    fireAndForget(API::getRequestOnAuthWebServer(), QStringLiteral("getRequestOnAuthWebServer"));
    co_return AuthorisationCancel::sentToLocalListener;
}

namespace API
{

QCoro::Task<EngineReply> configOAuthStop()
{
    EngineReply reply = co_await post(QStringLiteral("config/oauthstop"), Json::object());
    if (reply.outcome == EngineReply::Outcome::status && reply.status == 404)
        appLogDebug(QStringLiteral("config/oauthstop is not offered by this engine"));
    else if (!reply.ok())
        appLogDebug(QStringLiteral("config/oauthstop - Error: ")
            + (reply.outcome == EngineReply::Outcome::status ? QStringLiteral("Status Code: %1").arg(reply.status)
                                                             : reply.errorText));
    // Failures are only logged; the caller needs the unchanged reply to tell 404 from other
    // statuses.
    co_return reply;
}

} // namespace API
