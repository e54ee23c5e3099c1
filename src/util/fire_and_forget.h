#pragma once

#include "util/app_log.h"

#include <QString>

#include <QCoroTask>

#include <exception>

namespace detail
{
template <typename T> QCoro::Task<> runLoggingErrors(QCoro::Task<T> task, QString what)
{
    try {
        co_await std::move(task);
    } catch (const std::exception &e) {
        appLogError(what + QStringLiteral(" - Error: ") + QString::fromUtf8(e.what()));
    } catch (...) {
        appLogError(what + QStringLiteral(" - Error: unknown exception"));
    }
}
} // namespace detail

// Lets a started task run on without anyone awaiting it. A task nobody awaits would drop
// its exception silently; this writes it to the application log under `what`.
template <typename T> void fireAndForget(QCoro::Task<T> task, QString what)
{
    // The wrapper's Task object may go at once: QCoro keeps the coroutine alive until
    // it completes.
    detail::runLoggingErrors(std::move(task), std::move(what));
}
