// The streamed output of core/command: any bytes give a verdict (success, or the text of
// a failure) without a crash, an exception or a quadratic scan.
#include "controller/api_status_calls.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const std::optional<QString> failure = API::coreCommandFailure(bytes);
    if (failure && failure->isEmpty())
        __builtin_trap(); // a failure always says what failed
    return 0;
}
