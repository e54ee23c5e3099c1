// Answers of "operations/list": any bytes must decode to entries or to a DecodeError,
// never to a crash; the fast decoder and the record's own JSON form both see them.
// The answer's reader gives what the tree reader before it gave: the same items field
// by field, or a refusal where that one refused.
#include "listing_result.h"
#include "model/file_item.h"
#include "model/listing_reader.h"
#include "tree_listing_reader.h"
#include "util/json.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const ListingResult read = ListingResult::of([&] { return ListingReader().read(bytes, 2); });
    const ListingResult reference = ListingResult::of([&] { return treeListing::decodeWithTree(bytes); });
    if (read != reference)
        std::abort();
    try {
        const Json value = json::parse(bytes);
        if (value.is_object())
            if (auto it = value.find("list"); it != value.end() && it->is_array())
                for (const Json &element : *it)
                    if (const FileItemPtr item = FileItem::fromJson(element))
                        (void)item->toJson().dump();
    } catch (const DecodeError &) {
    }
    return 0;
}
