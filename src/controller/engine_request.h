#pragma once

#include <QByteArray>

#include <chrono>
#include <optional>

namespace API
{

// One POST to an engine, as the transport sends it.
struct EngineRequest {
    QByteArray url;
    QByteArray authorization; // the whole header value, "Basic …"
    std::optional<QByteArray> body; // none: no body and no Content-Type
    // How long the response may take to start; reading its body is not timed.
    std::optional<std::chrono::milliseconds> timeout;
    // Answered at once from the engine's memory (the status reads): it may be written
    // behind others on one connection.
    bool quick = false;
};

} // namespace API
