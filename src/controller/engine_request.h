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
    // A body past this many bytes ends the request, refused whole (EngineReply::tooLarge).
    std::optional<qint64> maxBodyBytes;
    // How long the request may go without hearing from the engine once it is sent, its
    // headers and body included; past it the request ends as timed out. Hearing is
    // `heardBytes` bytes within that time: an answer that trickles in slower is as good
    // as silent, or it would hold its caller for ever.
    std::optional<std::chrono::milliseconds> silenceTimeout;
    qint64 heardBytes = 1;
    // Answered at once from the engine's memory (the status reads): it may be written
    // behind others on one connection.
    bool quick = false;
};

} // namespace API
