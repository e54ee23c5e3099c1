#pragma once

#include "model/provider_item.h"

#include <QString>

#include <QCoroTask>

// Creates the remote `name` of `backend` like NewRemoteController::createRemote, and when the
// create fails (an aborted authorisation among others) removes a remote of that name that
// the failed create left behind: the engine writes a remote before it asks for its sign-in
// and keeps the half-made one when that fails. A remote that existed before, one whose
// earlier state could not be read, and one that a later save of the same name is working on
// are left alone. True when the remote was created.
QCoro::Task<bool> createRemoteLeavingNothingBroken(QString name, ProviderItem backend);
