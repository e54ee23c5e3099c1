#pragma once

#include "model/connection_info.h"

#include <QCoroTask>

#include <optional>

// What the engine manager tells the connection store of the embedded engine, and the little
// it asks back. The connection store is one; the manager is handed it where the services
// are wired (engine_services), so that the engine side includes nothing of the store.
class EmbeddedConnectionStore
{
public:
    virtual ~EmbeddedConnectionStore() = default;

    // The embedded connection as the last run stored it: where a running engine may be reused.
    virtual std::optional<ConnectionInfo> internalConnection() const = 0;
    // The running engine's connection; selected (without waiting) when nothing else is.
    virtual void setInternalConnection(ConnectionInfo connection) = 0;
    // Stores the running engine's connection and selects nothing.
    virtual void saveRcloneVersionInternalConnection(ConnectionInfo connection) = 0;
    // Probes the embedded connection again and stores what the engine reports.
    virtual QCoro::Task<> updateInternalConnectionInfo() = 0;
    // Selects the selected connection again, probed on the engine that answers there now.
    virtual QCoro::Task<> renewSelection() = 0;

protected:
    EmbeddedConnectionStore() = default;
    EmbeddedConnectionStore(const EmbeddedConnectionStore &) = default;
    EmbeddedConnectionStore &operator=(const EmbeddedConnectionStore &) = default;
};
