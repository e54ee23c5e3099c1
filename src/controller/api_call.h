#pragma once

#include "controller/api.h"
#include "util/json.h"

#include <QString>

#include <QCoroTask>

#include <utility>

namespace API
{

// The whole convention of an engine call: POST, decode a 200 reply with `decode` (which
// may throw DecodeError), write the log line and job-state row, and return the decoded
// value or `fallback`. Never throws.
template <typename T, typename Decode>
QCoro::Task<T> call(QString endpoint, Json args, CallLog log, T fallback, Decode decode, RequestOptions options = {})
{
    const EngineReply reply = co_await post(std::move(endpoint), std::move(args), options);
    if (reply.outcome == EngineReply::Outcome::status) {
        logStatusFailure(log, reply.status);
        co_return fallback;
    }
    if (reply.outcome == EngineReply::Outcome::error) {
        logError(log, reply.errorText);
        co_return fallback;
    }
    try {
        const Json body = json::parse(reply.body);
        T value = decode(body);
        // The details go only into a job-state row; without one, writing the answer out
        // again would cost more than decoding it.
        if (log.jobType)
            logSuccess(log, log.successDetails == CallLog::SuccessDetails::empty ? QString() : json::dump(body));
        co_return value;
    } catch (const DecodeError &e) {
        logError(log, e.text());
    } catch (const Json::exception &e) {
        logError(log, QString::fromUtf8(e.what()));
    }
    co_return fallback;
}

} // namespace API
