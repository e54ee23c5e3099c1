// Mount defaults: any options/get + mount/types answer decodes to defaults or to an
// error, never to a crash or an exception of another kind.
#include "fuzz_input.h"
#include "model/mount_options.h"
#include "util/json.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::optional<Json> input = parseFuzzInput(data, size);
    if (!input)
        return 0;
    const Json &value = *input;
    if (auto options = MountOptions::fromJson(value)) {
        const MountOptions copy = options->copy();
        (void)copy.vfs.cacheMaxSizeController.size();
    }
    (void)VFSOption::cacheModeFrom(value);
    if (value.is_object() && value.contains("vfs"))
        (void)VFSOption::cacheModeFrom(value["vfs"].is_object() ? value["vfs"].value("CacheMode", Json()) : Json());
    return 0;
}
