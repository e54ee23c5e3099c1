#pragma once

#include "controller/api.h"
#include "model/connection_info.h"

#include <QCoroTask>

#include <optional>

// Ending an authorisation for which the engine keeps a remote's create waiting: a backend
// that signs in with OAuth makes "config/create" block while the engine's own web server
// waits on port 53682 of the engine's computer for the browser to come back.

// Whether the engine runs on this computer: the embedded engine, or an address on the
// loopback interface.
bool engineRunsOnThisMachine(const std::optional<ConnectionInfo> &connection);

enum class AuthorisationCancel {
    stoppedByEngine, // the engine's own "config/oauthstop" took it
    sentToLocalListener, // the GET to port 53682 of this computer went out
    finishOnEngineComputer // only the engine's computer can reach its listener
};

// Asks the engine to stop the authorisation where it offers "config/oauthstop" (newer
// engines). Otherwise sends the plain GET that ends it to port 53682 of this computer, but
// only when the engine runs here: for another engine that GET would reach whatever listens
// on this computer, so the caller tells the user to finish or abort it on the engine's
// computer. The GET is not waited for.
QCoro::Task<AuthorisationCancel> cancelPendingAuthorisation(std::optional<ConnectionInfo> connection);

namespace API
{
// "config/oauthstop" with an empty object; 1.60 does not know it and answers 404.
QCoro::Task<EngineReply> configOAuthStop();
} // namespace API
