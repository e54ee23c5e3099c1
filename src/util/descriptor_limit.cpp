/*
 * Raises the process's soft limit on open descriptors as far as the platform accepts and reports
 * the limits in force.
 */
#include "util/descriptor_limit.h"

#include "util/app_log.h"

#include <QString>

#if defined(Q_OS_UNIX)
#include <cerrno>
#include <climits>
#include <cstring>

#include <sys/resource.h>
#endif

namespace descriptorLimit
{

#if defined(Q_OS_UNIX)

std::optional<Limits> currentLimits()
{
    struct rlimit limit {
    };
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return std::nullopt;
    return Limits { quint64(limit.rlim_cur), quint64(limit.rlim_max) };
}

std::optional<Limits> raiseToHard()
{
    struct rlimit limit {
    };
    // A failed query gives no value, so the caller can tell it from a real limit.
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return std::nullopt;
    rlim_t wanted = limit.rlim_max;
#if defined(Q_OS_MACOS)
    // macOS refuses a soft limit above OPEN_MAX even when the hard one is unlimited.
    if (wanted == RLIM_INFINITY || wanted > rlim_t(OPEN_MAX))
        wanted = rlim_t(OPEN_MAX);
#endif
    // A soft limit already at or above the target is left alone, never lowered. With soft 1024 and
    // hard 4096, both come back as 4096.
    if (limit.rlim_cur < wanted) {
        struct rlimit raised = limit;
        raised.rlim_cur = wanted;
        // A refusal is only logged: limit keeps the old values, and those are returned.
        if (::setrlimit(RLIMIT_NOFILE, &raised) == 0)
            limit = raised;
        else
            appLogWarning(QStringLiteral("The limit of open files stays at %1: %2")
                              .arg(quint64(limit.rlim_cur))
                              .arg(QString::fromLocal8Bit(std::strerror(errno))));
    }
    return Limits { quint64(limit.rlim_cur), quint64(limit.rlim_max) };
}

#else

// Windows has no per-process limit on sockets of this kind.
std::optional<Limits> raiseToHard()
{
    return std::nullopt;
}

#endif

} // namespace descriptorLimit
