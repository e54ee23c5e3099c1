// Answers of "operations/list": any bytes must decode to entries or to a DecodeError,
// never to a crash; the fast decoder and the record's own JSON form both see them.
#include "model/file_item.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    try {
        const FileItemList items = decodeFileItemList(bytes);
        for (const FileItemPtr &item : items)
            (void)item->toString();
    } catch (const DecodeError &) {
    }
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
