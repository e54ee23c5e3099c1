#pragma once

#include "controller/secret_store.h"
#include "model/connection_info.h"

#include <QString>

#include <memory>
#include <optional>

// Points the process's shared state at `folder`, empty: the preference file
// (folder/Tarnwick.conf), the job database, protected storage (in memory, returned) and no
// selected connection, with the engine requests following that selection; and
// resetProcessState() below.
std::shared_ptr<MemorySecretStore> resetProcessState(const QString &folder);
// What a case leaves in memory goes, the files and the selected connection stay: the
// explorer clipboard (and the held keys), the panes' locations, the watcher's job groups
// and the language (English, as the settings start).
void resetProcessState();

// The job database in `folder` (opened there on its next use), the rest left as it is.
void useDatabaseFolder(const QString &folder);
// Selects `connection` (none: no connection selected), the rest left as it is.
void setSelectedConnection(std::optional<ConnectionInfo> connection);
