#pragma once

#include <QtGlobal>

#include <optional>

// The number of files and sockets the process may hold open. Linux starts programs at a
// soft limit of 1,024 while allowing far more; a process that serves local connections
// takes what the system allows, so that a burst of them cannot leave it without a
// descriptor for its own pipes and files. Qt, GLib and libcurl wait with poll(), which has
// no bound like select()'s 1,024.
namespace descriptorLimit
{

struct Limits {
    quint64 soft = 0;
    quint64 hard = 0;
};

// Once, at start: the soft limit raised to the hard one (on macOS at most OPEN_MAX, the
// most it accepts). Returns the limits now in force; none where the platform has none.
std::optional<Limits> raiseToHard();

} // namespace descriptorLimit
