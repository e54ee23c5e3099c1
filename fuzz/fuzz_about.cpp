// Answers of "operations/about": a usage record, "not supported", or a DecodeError.
#include "controller/fetch_remote_list.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    try {
        if (const auto about = decodeAboutAnswer(bytes))
            (void)about->toString();
    } catch (const DecodeError &) {
    }
    return 0;
}
