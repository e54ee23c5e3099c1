#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

// What Tarnwick keeps of the engine it started, beside the embedded connection: the
// process, its executable and its port. A later start or another window reuses a running
// engine only when that process is still this engine (engineIdentity).
struct EngineIdentity {
    qint64 pid = 0;
    QString executable;
    int port = -1;

    QString toText() const;
    // Nothing for a text that lacks any of the three.
    static std::optional<EngineIdentity> fromText(const QString &text);
};

// Whether a process is the embedded engine that Tarnwick started: alive, the configured
// engine executable run as "rcd", owned by this user, and the owner of the listening
// socket on the engine's loopback port. Only then may a request carry the embedded
// credential to that port: anything else that listens there (a program that took the
// port after a reboot, another user's engine) would receive the password. The checks read
// the process table and the socket table of the platform (/proc on Linux, libproc on
// macOS, the process and TCP tables on Windows), never the network.
namespace engineIdentity
{

enum class Verdict {
    ours,
    notRunning, // no such process, or it has ended
    otherExecutable, // not the configured engine executable
    notRcd, // the engine, but not in remote-control mode
    otherUser, // another user's process
    notListening, // it does not own the listening socket on the port
    unknown, // the platform would not tell
};

struct Check {
    Verdict verdict = Verdict::unknown;
    bool ok() const { return verdict == Verdict::ours; }
};

// `executable` is the configured engine executable; a link or relative path is resolved.
Check check(qint64 pid, const QString &executable, int port);

// For the log: "the process has ended", "it is not the configured executable", …
QString describe(Verdict verdict);

// The executable of a running process, resolved; empty when the platform does not tell.
QString executableOf(qint64 pid);

} // namespace engineIdentity
