// Answers of "config/providers": strict decoding either yields the whole catalogue or
// fails; copies and the parameters of every backend work on whatever decoded.
#include "model/provider_item.h"
#include "util/json.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    try {
        for (const ProviderItem &provider : decodeProviders(bytes))
            (void)ProviderItem::copy(provider).parameters().dump();
    } catch (const DecodeError &) {
    }
    return 0;
}
