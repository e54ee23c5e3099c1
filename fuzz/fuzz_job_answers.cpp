// The answers the job and status calls read (job start, job/status, core/stats,
// core/transferred, core/du, config/paths): each decodes or fails with the error the
// calls turn into their fallback value; nothing else may escape.
#include "controller/api_job_calls.h"
#include "controller/api_status_calls.h"
#include "fuzz_input.h"
#include "util/json.h"

#include <cstddef>
#include <cstdint>

namespace
{
template <typename F> void decodeOrFallback(F decode)
{
    try {
        decode();
    } catch (const DecodeError &) {
    } catch (const Json::exception &) {
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::optional<Json> input = parseFuzzInput(data, size);
    if (!input)
        return 0;
    const Json &value = *input;
    decodeOrFallback([&] {
        if (API::decodeJobId(value) < 0)
            __builtin_trap(); // a negative id must never pass as a started job
    });
    decodeOrFallback([&] { (void)API::decodeJobStatusAnswer(value).toString(); });
    decodeOrFallback([&] { (void)API::decodeStatsAnswer(value).toJson().dump(); });
    decodeOrFallback([&] {
        for (const TransferredItem &item : API::decodeTransferredAnswer(value))
            (void)item.getTransferTime();
    });
    decodeOrFallback([&] { (void)API::decodeDiskUsageAnswer(value).toString(); });
    decodeOrFallback([&] { (void)API::decodeConfigPathAnswer(value).size(); });
    return 0;
}
