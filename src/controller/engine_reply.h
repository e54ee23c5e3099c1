#pragma once

#include <QByteArray>
#include <QString>

namespace API
{

// What one POST brought back; exactly one of the three outcomes.
struct EngineReply {
    enum class Outcome { ok, status, error };
    Outcome outcome = Outcome::error;
    int status = 0; // the HTTP status, when one came (also 200 for a body that broke off)
    QByteArray body; // the body as received (also for a non-200 status); see below
    QString errorText; // the transport error or time-out, without credentials
    bool timedOut = false;
    bool tooLarge = false; // the body passed the request's maxBodyBytes

    bool ok() const { return outcome == Outcome::ok; }
};

// A body read from the engine keeps at least this many spare bytes allocated after its
// end, so simdjson parses it where it lies instead of copying it first.
inline constexpr qsizetype kReplyBodyPadding = 64;

} // namespace API
