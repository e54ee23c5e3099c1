#pragma once

#include "controller/api_config_calls.h"
#include "model/provider_item.h"

#include <QString>

#include <QCoroTask>

// Creates the remote `name` of `backend` like NewRemoteController::createRemote, on the
// engine selected when it is called, and never over a stored remote of that name: such a
// name is refused (nameTaken) before anything is sent. When the create fails (an aborted
// authorisation among others) it removes a remote of that name that the failed create left
// behind: the engine writes a remote before it asks for its sign-in and keeps the half-made
// one when that fails. Every request goes to the engine the create went to, also after
// another connection has been selected meanwhile. A remote that existed before, one whose
// earlier state could not be read, and one that a later save of the same name on the same
// engine is working on are left alone.
QCoro::Task<RemoteChange> createRemoteLeavingNothingBroken(QString name, ProviderItem backend);
