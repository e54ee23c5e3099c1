#pragma once

#include "controller/secret_store.h"

#include <QString>

#include <memory>

// Points the process's shared state at `folder`, empty: the preference file
// (folder/Tarnwick.conf), the job database, protected storage (in memory, returned) and no
// selected connection, with the engine requests following that selection.
std::shared_ptr<MemorySecretStore> resetProcessState(const QString &folder);
